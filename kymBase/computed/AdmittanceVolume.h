#pragma once
// The admittance catheter's channel functions (function type 17, sub-types 2 to
// 4). From the magnitude Y (uS) and phase theta (degrees) of the measured
// admittance: the muscle share of the conductance, from the phase beyond the
// catheter's own phase (read off its six-point calibration table at Y); the blood
// share, Y cos(theta) less the muscle share; and ventricular volume from the
// blood share by the nonlinear field-factor equation, whose field factor comes
// from the stroke volume and the blood conductances at end systole and end
// diastole. Large animals give the conductances in mS and volume in mL, which the
// volume equation works on in uS and uL.
//
// Extra parameters: x0..x11 the calibration points (magnitude, phase) in rows,
// x12 stroke volume, x13 segment length in mm, x14 blood resistivity in ohm.m.
// Parameters: 1 sigma/epsilon, 2 species code (10 to 19: large animal), 3 Gb at
// end systole, 4 Gb at end diastole.
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedChannelRoutines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace admittance
{
constexpr int32_t FUNCTION_TYPE = 17;
constexpr int32_t SUB_VOLUME = 2;
constexpr int32_t SUB_BLOOD_CONDUCTANCE = 3;
constexpr int32_t SUB_MUSCLE_CONDUCTANCE = 4;
constexpr size_t CALIBRATION_POINTS = 6;
// Extra parameters of a channel set up in full.
constexpr size_t EXTRA_COUNT = 15;
// The error texts' "sqrt of a negative value" (ERR_DIVISION_BY_ZERO serves the other case).
constexpr int32_t ERR_SQUARE_ROOT_OF_NEGATIVE = 2;

bool IsAdmittanceFunction(int32_t type, int32_t sub);
// A species code of the large-animal range.
bool IsLargeAnimal(double speciesCode);

class CAdmittanceModel
{
public:
    // The model of a definition; none when its extra parameters hold fewer than
    // the sub-type reads (12 for the conductances, 15 for volume).
    static std::optional<CAdmittanceModel> FromDefinition(const CCompChannelSettings& definition);

    // The catheter's own phase at magnitude y (degrees): linear between the two
    // calibration points of y's segment, the end segments extended.
    double CatheterPhase(double y) const;
    double MuscleConductance(double y, double thetaDegrees) const;
    double BloodConductance(double y, double thetaDegrees) const;
    // Volume from the blood conductance at y and theta.
    double Volume(double y, double thetaDegrees) const;
    // The sample of the model's sub-type.
    double Value(double y, double thetaDegrees) const;

    // 0 when the field factor is a finite real number other than 0 (volume can be
    // computed); ERR_SQUARE_ROOT_OF_NEGATIVE for a negative discriminant;
    // vgf::ERR_DIVISION_BY_ZERO otherwise. Always 0 for the conductances.
    int32_t FieldFactorProblem() const;
    double FieldFactor() const { return m_gamma; }
    // L^2 x rho x 1000.
    double SegmentFactor() const { return m_segment; }

private:
    int32_t m_sub = SUB_VOLUME;
    std::array<double, 2 * CALIBRATION_POINTS> m_points{};
    double m_k = 0.0;          // sigma/epsilon / (2 pi 19200)
    double m_scale = 1.0;      // 1000 for a large animal
    double m_segment = 0.0;
    double m_discriminant = 0.0;
    double m_a = 0.0;
    double m_gamma = 0.0;
};

// The block-wise routine: source 1 the magnitude, source 2 the phase. Without
// both sources or the parameters its sub-type reads the channel is left empty.
// A volume calibration without a usable field factor empties the channel and
// returns FieldFactorProblem's code; a sample whose volume is not finite (its
// conductance equal to the field factor) reads 0.
int32_t RecalcAdmittance(CComputedChannelJob& job);
} // namespace admittance
