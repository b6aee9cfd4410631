/*
 * Computes a channel sample by sample from a magnitude and a phase channel. RecalcAdmittance
 * builds one CAdmittanceModel from the definition, asks it whether volume can be solved, and then
 * evaluates it for each pair of samples. The model is not changed after it is built. Its results
 * build on each other: the catheter phase gives the muscle conductance, that gives the blood
 * conductance, and that gives the volume.
 */
#include "computed/AdmittanceVolume.h"

#include "computed/ComputedDataChannel.h"
#include "computed/RecomputeContext.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace admittance
{
namespace
{
// The angles and the frequency term use pi to six figures, as the calibration
// values users carry over were made with.
constexpr double PI = 3.14159;
constexpr double RADIANS_PER_DEGREE = PI / 180.0;
constexpr double TWO_PI_FREQUENCY = 120637.056; // 2 pi x 19200 Hz
constexpr double LARGE_ANIMAL_SCALE = 1000.0;
constexpr size_t CONDUCTANCE_PARAMETERS = 2 * CALIBRATION_POINTS;
} // namespace

bool IsAdmittanceFunction(int32_t type, int32_t sub)
{
    return type == FUNCTION_TYPE && sub >= SUB_VOLUME && sub <= SUB_MUSCLE_CONDUCTANCE;
}

bool IsLargeAnimal(double speciesCode)
{
    // The fraction is dropped first, so 19.7 counts as 19 and 9.9 as 9.
    const double code = std::trunc(speciesCode);
    return code >= 10.0 && code <= 19.0;
}

std::optional<CAdmittanceModel> CAdmittanceModel::FromDefinition(const CCompChannelSettings& d)
{
    const std::vector<double>& x = d.m_extraParameters;
    const int32_t sub = d.m_functionOption;
    if (x.size() < (sub == SUB_VOLUME ? EXTRA_COUNT : CONDUCTANCE_PARAMETERS))
        return std::nullopt;
    CAdmittanceModel m;
    m.m_sub = sub;
    std::copy_n(x.begin(), m.m_points.size(), m.m_points.begin());
    m.m_k = d.GetParameter(1) / TWO_PI_FREQUENCY;
    // The conductances need only the table and m_k. Their scale stays 1 for large animals too, and
    // their field factor stays 0.
    if (sub != SUB_VOLUME)
        return m;

    double strokeVolume = x[12];
    const double length = x[13] / 1000.0; // mm -> m
    const double rho = x[14];
    double ges = d.GetParameter(3);
    double ged = d.GetParameter(4);
    if (IsLargeAnimal(d.GetParameter(2)))
    {
        strokeVolume *= LARGE_ANIMAL_SCALE;
        ges *= LARGE_ANIMAL_SCALE;
        ged *= LARGE_ANIMAL_SCALE;
        m.m_scale = LARGE_ANIMAL_SCALE;
    }
    m.m_segment = length * length * rho * 1000.0;
    // The field factor is a root of a g^2 + b g + c = 0, which follows from requiring that Volume
    // at ged less Volume at ges equals the stroke volume. With ges 600, ged 1000, stroke volume
    // 28.125 and segment factor 0.0375, a is 13.125 and the root is 3000. A negative discriminant
    // leaves a NaN here, which FieldFactorProblem reports.
    m.m_a = strokeVolume - (ged - ges) * m.m_segment;
    const double b = -strokeVolume * (ged + ges);
    const double c = strokeVolume * ged * ges;
    m.m_discriminant = b * b - 4.0 * m.m_a * c;
    m.m_gamma = (std::sqrt(m.m_discriminant) - b) / (2.0 * m.m_a);
    return m;
}

int32_t CAdmittanceModel::FieldFactorProblem() const
{
    if (m_sub != SUB_VOLUME)
        return vgf::RESULT_OK;
    // Tested first, since the NaN root of a negative discriminant would otherwise be reported as a
    // division by zero.
    if (m_discriminant < 0.0)
        return ERR_SQUARE_ROOT_OF_NEGATIVE;
    if (!std::isfinite(m_gamma) || m_gamma == 0.0)
        return vgf::ERR_DIVISION_BY_ZERO;
    return vgf::RESULT_OK;
}

double CAdmittanceModel::CatheterPhase(double y) const
{
    // The last segment is the default for y at or above the fifth point. The loop takes the first
    // segment whose upper end exceeds y, so it relies on magnitudes that rise along the table.
    size_t segment = CALIBRATION_POINTS - 2;
    for (size_t k = 0; k + 2 < CALIBRATION_POINTS; ++k)
        if (y < m_points[2 * k + 2])
        {
            segment = k;
            break;
        }
    const double x0 = m_points[2 * segment], y0 = m_points[2 * segment + 1];
    const double x1 = m_points[2 * segment + 2], y1 = m_points[2 * segment + 3];
    // Two points at one magnitude give no slope: the phase of the first holds.
    return x1 == x0 ? y0 : y0 + (y - x0) * (y1 - y0) / (x1 - x0);
}

double CAdmittanceModel::MuscleConductance(double y, double theta) const
{
    // Zero when theta equals the catheter's own phase at y.
    return (y * std::sin(theta * RADIANS_PER_DEGREE) - y * std::sin(CatheterPhase(y) * RADIANS_PER_DEGREE)) * m_k;
}

double CAdmittanceModel::BloodConductance(double y, double theta) const
{
    return y * std::cos(theta * RADIANS_PER_DEGREE) - MuscleConductance(y, theta);
}

double CAdmittanceModel::Volume(double y, double theta) const
{
    // For a large animal the scale turns mS into uS to match m_gamma, and the final division turns
    // uL into mL. With gb 1000, segment factor 0.0375 and field factor 3000, the volume is 37.5 /
    // (2/3) = 56.25.
    const double gb = m_scale * BloodConductance(y, theta);
    return gb * m_segment / (1.0 - gb / m_gamma) / m_scale;
}

double CAdmittanceModel::Value(double y, double theta) const
{
    switch (m_sub)
    {
    case SUB_VOLUME: return Volume(y, theta);
    case SUB_BLOOD_CONDUCTANCE: return BloodConductance(y, theta);
    default: return MuscleConductance(y, theta);
    }
}

int32_t RecalcAdmittance(CComputedChannelJob& job)
{
    const CSampleStore* magnitude = CRecomputeContext::JobSource(job, 1);
    const CSampleStore* phase = CRecomputeContext::JobSource(job, 2);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const std::optional<CAdmittanceModel> model = CAdmittanceModel::FromDefinition(job.definition);
    if (magnitude == nullptr || phase == nullptr || !model)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    if (const int32_t problem = model->FieldFactorProblem())
    {
        out.clear();
        return problem;
    }
    // The shortest of the three bounds the loop, as the sources may differ in length.
    const size_t n = std::min({out.size(), magnitude->size(), phase->size()});
    for (size_t i = 0; i < n; ++i)
    {
        const double value = model->Value((*magnitude)[i], (*phase)[i]);
        // The range is checked in double before the cast, because converting a value beyond
        // float's range is undefined.
        out[i] = std::isfinite(value) && std::fabs(value) <= FLT_MAX ? static_cast<float>(value) : 0.0f;
    }
    return vgf::RESULT_OK;
}
} // namespace admittance
