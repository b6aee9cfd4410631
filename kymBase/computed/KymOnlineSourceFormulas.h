#pragma once
// Channel functions that are a fixed formula of the current sources and keep no
// state: derived ECG leads, wall stress, sonomicrometry volume, and the channels that
// get their values only from block-wise recomputation (they yield 0 while recording).
// A new function of this shape is a formula and a line in the factory.
#include "computed/KymOnlineSourcedFn.h"

class CKymOnlineSourceFormulaFn : public CKymOnlineSourcedFn
{
public:
    // The formula gets sources 1 to 4 of the frame.
    using Formula = double (*)(const float* sources);

    CKymOnlineSourceFormulaFn(CCompChannelSettings& definition, Formula formula)
        : CKymOnlineSourcedFn(definition), m_formula(formula)
    {
    }
    ~CKymOnlineSourceFormulaFn() override;

    float Calculate(const float* frame) override;

private:
    Formula m_formula; // null yields 0
};

// Function type 11, sub-types 0 to 4: lead III, aVR, aVL, aVF and the electrical
// axis from lead I (source 1, x) and lead II (source 2, y). A negative sub-type has
// no lead and yields 0.
class CKymOnlineCardiacData : public CKymOnlineSourceFormulaFn
{
public:
    explicit CKymOnlineCardiacData(CCompChannelSettings& definition);
    ~CKymOnlineCardiacData() override;
    // The lead of a sub-type from lead I and lead II; 0 for a sub-type without one.
    static double Lead(int32_t sub, double x, double y);
};

// Function type 17, sub-types 5 and up: wall stress, pressure (source 1) times
// dimension (source 2) over twice the wall thickness (source 3).
class CKymOnlinePVLStressData : public CKymOnlineSourceFormulaFn
{
public:
    explicit CKymOnlinePVLStressData(CCompChannelSettings& definition);
    ~CKymOnlinePVLStressData() override;
};

// Function type 20, sub-type 0: ellipsoid volume in millilitres from three diameters
// in millimetres (sources 1 to 3).
class CKymOnlineSonoMicrometryData : public CKymOnlineSourceFormulaFn
{
public:
    // pi / 6 (as 3.14159 / 6) with cubic millimetres turned into millilitres.
    static constexpr double K = 0.0005235983333333333;
    explicit CKymOnlineSonoMicrometryData(CCompChannelSettings& definition);
    ~CKymOnlineSonoMicrometryData() override;
};

// Function type 4, sub-types 3 and 4: oxygen uptake and carbon-dioxide output
// breath by breath. Recomputed block-wise; 0 while recording.
class CKymOnlineV02Data : public CKymOnlineGenericFn
{
public:
    using CKymOnlineGenericFn::CKymOnlineGenericFn;
    ~CKymOnlineV02Data() override;
    bool YieldsWhileRecording() const override { return false; }
};
class CKymOnlineVC02Data : public CKymOnlineGenericFn
{
public:
    using CKymOnlineGenericFn::CKymOnlineGenericFn;
    ~CKymOnlineVC02Data() override;
    bool YieldsWhileRecording() const override { return false; }
};
