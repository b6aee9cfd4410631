#pragma once
// The beat detector of an ECG (or other pulsatile) signal as a computed-channel
// function (type 11, sub-type 8), detecting on its first source; the heart-rate
// function (sub-type 9) drives one too.
//
// A definition made by this program carries the QRS detector (analysis/QrsDetector.h),
// whose output is 1 at its adaptive threshold, with its time scale taken from the
// highest rate the definition accepts. A definition saved before that detector came
// keeps the classic detector (analysis/BeatDetector.h): the thresholds it was given
// were set on that detector's output.
#include "analysis/BeatDetector.h"
#include "analysis/QrsDetector.h"
#include "computed/KymOnlineGenericFn.h"

#include <memory>

class CKymOnlineMOBD_ECGData : public CKymOnlineGenericFn, public CBeatDetector
{
public:
    explicit CKymOnlineMOBD_ECGData(CCompChannelSettings& definition);
    ~CKymOnlineMOBD_ECGData() override;

    // The detector on source 1 of the frame.
    float Calculate(const float* frame) override;
    // The detector on the value.
    float CalculateValue(float value) override;

    // Extra parameter 5 of a beat-detector or heart-rate definition names its detector.
    static constexpr size_t DETECTOR_EXTRA = 5;
    static constexpr double QRS_DETECTOR = 1.0;
    static bool UsesQrsDetector(const CCompChannelSettings& definition);
    // Gives the definition the QRS detector (or the classic one), keeping its other
    // extra parameters.
    static void ChooseDetector(CCompChannelSettings& definition, bool qrs);
    // The QRS detector's settings for a definition: its rate, and the shortest R-R
    // interval its rate limits allow (250 beats/min without limits), from which a
    // typical QRS width of a fifth of that interval, at most 80 ms, follows.
    static CQrsDetectorSettings QrsSettings(const CCompChannelSettings& definition);

    // The QRS detector this function runs, or null for the classic one.
    CQrsDetector* Qrs() { return m_qrs.get(); }

private:
    std::unique_ptr<CQrsDetector> m_qrs;
};
