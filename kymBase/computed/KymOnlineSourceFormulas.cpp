/*
 * Maps the current sources to a value through a plain function pointer, with nothing kept between
 * samples. A class built on the formula base hands over its formula at construction, and Calculate
 * gathers sources 1 to 4 into an array and calls it. The ECG class picks its formula by sub-type,
 * while the stress and volume classes pass a fixed one.
 */
#include "computed/KymOnlineSourceFormulas.h"

#include "analysis/CompChannelSettings.h"

#include <cmath>

CKymOnlineSourceFormulaFn::~CKymOnlineSourceFormulaFn() = default;

float CKymOnlineSourceFormulaFn::Calculate(const float* frame)
{
    if (!m_formula)
        return 0.0f;
    const float sources[4] = {Source(frame, 1), Source(frame, 2), Source(frame, 3), Source(frame, 4)};
    return static_cast<float>(m_formula(sources));
}

namespace sensor_formulas
{
// A quotient whose divisor is 0 is 0, as the expression evaluator gives it: a
// channel never records an infinity for a momentary zero.
double Quotient(double numerator, double divisor)
{
    return divisor == 0.0 ? 0.0 : numerator / divisor;
}

// Binds the sub-type at compile time, because a Formula pointer receives just the sources.
template <int32_t Sub>
double LeadOf(const float* s)
{
    return CKymOnlineCardiacData::Lead(Sub, s[0], s[1]);
}

CKymOnlineSourceFormulaFn::Formula LeadFormula(int32_t sub)
{
    switch (sub)
    {
    case 0: return &LeadOf<0>;
    case 1: return &LeadOf<1>;
    case 2: return &LeadOf<2>;
    case 3: return &LeadOf<3>;
    case 4: return &LeadOf<4>;
    default: return nullptr;
    }
}

double WallStress(const float* s)
{
    // The product is formed in single precision.
    const float product = s[1] * s[0];
    // Pressure 100, dimension 50 and thickness 10 give 5000 × 0.5 / 10 = 250.
    return Quotient(static_cast<double>(product) * 0.5, s[2]);
}

double EllipsoidVolume(const float* s)
{
    // Three diameters of 50 mm give 125000 × K, about 65.4 ml.
    return static_cast<double>(s[0]) * CKymOnlineSonoMicrometryData::K * s[1] * s[2];
}
} // namespace sensor_formulas

double CKymOnlineCardiacData::Lead(int32_t sub, double x, double y)
{
    switch (sub)
    {
    case 0: return y - x;                                 // lead III
    case 1: return (-y - x) * 0.57735;                    // aVR
    case 2: return (2 * x - y) * 0.57735;                 // aVL
    case 3: return (2 * y - x) * 0.57735;                 // aVF
    case 4:                                               // electrical axis in degrees
        // The angle is the arctangent of aVF over lead I: x = y = 1 gives atan(1 / 1.732), 30
        // degrees. With x = 0 the quotient is 0, so the axis reads 0.
        return 57.29578 * std::atan(sensor_formulas::Quotient(2 * y - x, x * 1.7320508));
    default: return 0.0;
    }
}

CKymOnlineCardiacData::CKymOnlineCardiacData(CCompChannelSettings& definition)
    : CKymOnlineSourceFormulaFn(definition, sensor_formulas::LeadFormula(definition.m_functionOption))
{
}
CKymOnlineCardiacData::~CKymOnlineCardiacData() = default;

CKymOnlinePVLStressData::CKymOnlinePVLStressData(CCompChannelSettings& definition)
    : CKymOnlineSourceFormulaFn(definition, &sensor_formulas::WallStress)
{
}
CKymOnlinePVLStressData::~CKymOnlinePVLStressData() = default;

CKymOnlineSonoMicrometryData::CKymOnlineSonoMicrometryData(CCompChannelSettings& definition)
    : CKymOnlineSourceFormulaFn(definition, &sensor_formulas::EllipsoidVolume)
{
}
CKymOnlineSonoMicrometryData::~CKymOnlineSonoMicrometryData() = default;

CKymOnlineV02Data::~CKymOnlineV02Data() = default;
CKymOnlineVC02Data::~CKymOnlineVC02Data() = default;
