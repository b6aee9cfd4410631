/*
 * Runs one of two beat detectors on a computed channel's source value. The constructor picks the
 * detector from the definition and keeps that choice for the object's life: m_qrs set means the
 * QRS detector, null means the inherited classic one. ChooseDetector therefore has to act on a
 * definition before the function is built from it.
 */
#include "computed/KymOnlineMOBD_ECGData.h"

#include "analysis/CompChannelSettings.h"

#include <algorithm>
#include <cmath>

CKymOnlineMOBD_ECGData::CKymOnlineMOBD_ECGData(CCompChannelSettings& definition) : CKymOnlineGenericFn(definition)
{
    if (UsesQrsDetector(definition))
        m_qrs = std::make_unique<CQrsDetector>(QrsSettings(definition));
}

CKymOnlineMOBD_ECGData::~CKymOnlineMOBD_ECGData() = default;

float CKymOnlineMOBD_ECGData::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_definition->GetSource(1)));
}

float CKymOnlineMOBD_ECGData::CalculateValue(float value)
{
    if (m_qrs)
        return static_cast<float>(m_qrs->Step(value));
    return static_cast<float>(UpdateBeatDetector(*this, value));
}

bool CKymOnlineMOBD_ECGData::UsesQrsDetector(const CCompChannelSettings& definition)
{
    const std::vector<double>& extra = definition.m_extraParameters;
    return extra.size() > DETECTOR_EXTRA && extra[DETECTOR_EXTRA] == QRS_DETECTOR;
}

void CKymOnlineMOBD_ECGData::ChooseDetector(CCompChannelSettings& definition, bool qrs)
{
    std::vector<double>& extra = definition.m_extraParameters;
    // A definition that keeps the classic detector keeps the extra parameters it had.
    if (extra.size() <= DETECTOR_EXTRA)
    {
        if (!qrs)
            return;
        // The added slots are zero; if slot 1 is among them, QrsSettings sees the rate limits as
        // off.
        extra.resize(DETECTOR_EXTRA + 1, 0.0);
    }
    extra[DETECTOR_EXTRA] = qrs ? QRS_DETECTOR : 0.0;
}

CQrsDetectorSettings CKymOnlineMOBD_ECGData::QrsSettings(const CCompChannelSettings& definition)
{
    CQrsDetectorSettings s;
    s.rate = definition.m_samplingRate;
    // The rate function's limits (extra parameters 1 to 3: limits on, lowest, highest).
    const std::vector<double>& extra = definition.m_extraParameters;
    if (extra.size() > 3 && extra[1] != 0.0 && extra[3] > 0.0 && std::isfinite(extra[3]))
        s.highestRateBpm = extra[3];
    // A fifth of the shortest beat interval: 250 beats/min gives 240 ms and a width of 48 ms; at
    // 150 or below the width stays at 80 ms.
    s.qrsWidthMs = std::clamp(0.2 * 60000.0 / s.highestRateBpm, 8.0, 80.0);
    return s;
}
