#pragma once
// The adaptive beat detector of an ECG (or other pulsatile) signal: large where the
// signal changes steeply for several successive samples, small elsewhere, and deaf
// to isolated jumps far larger than the signal's usual steps. As a computed-channel
// function it detects on its first source; the analyses drive a zeroed one on the
// stack (analysis/BeatDetector.h).
#include "analysis/BeatDetector.h"
#include "computed/KymOnlineGenericFn.h"

class CKymOnlineMOBD_ECGData : public CKymOnlineGenericFn, public CBeatDetector
{
public:
    explicit CKymOnlineMOBD_ECGData(CCompChannelSettings& definition) : CKymOnlineGenericFn(definition) {}
    ~CKymOnlineMOBD_ECGData() override;

    // UpdateBeatDetector on source 1 of the frame.
    float Calculate(const float* frame) override;
    // UpdateBeatDetector on the value.
    float CalculateValue(float value) override;
};
