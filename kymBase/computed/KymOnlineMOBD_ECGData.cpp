#include "computed/KymOnlineMOBD_ECGData.h"

#include "analysis/CompChannelSettings.h"

CKymOnlineMOBD_ECGData::~CKymOnlineMOBD_ECGData() = default;

float CKymOnlineMOBD_ECGData::Calculate(const float* frame)
{
    return static_cast<float>(UpdateBeatDetector(*this, FrameValue(frame, m_definition->GetSource(1))));
}

float CKymOnlineMOBD_ECGData::CalculateValue(float value)
{
    return static_cast<float>(UpdateBeatDetector(*this, value));
}
