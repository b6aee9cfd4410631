#include "computed/KymOnlineGenericCalcFn.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "channels/ChannelUnitsSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineCardioCalcs.h"
#include "computed/KymOnlineMetabolicCalcs.h"

CKymOnlineGenericCalcFn::CKymOnlineGenericCalcFn(CKymOnlineCalcData& data) : m_data(&data)
{
    if (data.m_window > 0)
    {
        m_windowByCycles = true;
        m_windowCycles = data.m_window;
        m_windowSamples = -1;
    }
    else
    {
        m_windowByCycles = false;
        m_windowCycles = -1;
        // Truncated; limited first, so that an absurd rate cannot overflow the conversion.
        const double samples = -static_cast<double>(data.m_window) * data.m_sampling_rate;
        m_windowSamples = std::isfinite(samples) ? static_cast<int32_t>(std::clamp(samples, 0.0, 2.0e9)) : 0;
    }
    RefreshRanges();
}

CKymOnlineGenericCalcFn::~CKymOnlineGenericCalcFn() = default;

bool CKymOnlineGenericCalcFn::Calculate(const float*) { return false; }

void CKymOnlineGenericCalcFn::RefreshRanges()
{
    if (const CChannelUnitsSettings* range = m_data->m_rangeSettings1)
    {
        m_rangeTop1 = range->GetTop();
        m_rangeBottom1 = range->GetBottom();
    }
    if (const CChannelUnitsSettings* range = m_data->m_rangeSettings2)
    {
        m_rangeTop2 = range->GetTop();
        m_rangeBottom2 = range->GetBottom();
    }
}

void CKymOnlineGenericCalcFn::TakeRange(int32_t reference, double top, double bottom)
{
    if (reference == 1)
    {
        m_rangeTop1 = top;
        m_rangeBottom1 = bottom;
    }
    else if (reference == 2)
    {
        m_rangeTop2 = top;
        m_rangeBottom2 = bottom;
    }
}

int32_t CKymOnlineGenericCalcFn::ChannelAt(size_t i, size_t needed) const
{
    const std::vector<int32_t>& channels = m_data->m_channels;
    if (channels.size() < needed || i >= channels.size())
        return 0;
    const int32_t channel = channels[i];
    return channel >= 0 && channel < FRAME_SIZE ? channel : 0;
}

double CKymOnlineGenericCalcFn::ParameterAt(size_t i, double fallback) const
{
    const std::vector<double>& parameters = m_data->m_parameters;
    return i < parameters.size() ? parameters[i] : fallback;
}

void CKymOnlineGenericCalcFn::SetResult(size_t i, double value)
{
    if (i < m_data->m_results.size())
        m_data->m_results[i] = value;
}

double CKymOnlineGenericCalcFn::GetResult(size_t i) const
{
    return i < m_data->m_results.size() ? m_data->m_results[i] : 0.0;
}

void CKymCycleThresholds::Setup(CKymOnlineCalcData& data)
{
    std::vector<double>& p = data.m_parameters;
    if (p.size() < 3)
    {
        // Never produced by the setup dialogs: percentage mode between 60 and 50 %.
        p.resize(3);
        p[0] = 1.0;
        p[1] = 60.0;
        p[2] = 50.0;
    }
    if (p[1] < p[2])
        std::swap(p[1], p[2]);
    upper = p[1];
    lower = p[2];
    // Without a range to take percentages of, the parameters are the thresholds.
    m_percent = p[0] != 0.0 && data.m_rangeSettings1 != nullptr;
}

void CKymCycleThresholds::Update(const CKymOnlineCalcData& data, double top, double bottom)
{
    if (!m_percent)
        return;
    upper = bottom + (top - bottom) * data.m_parameters[1] / 100.0;
    lower = bottom + (top - bottom) * data.m_parameters[2] / 100.0;
}

bool CKymOnlineBioFeedbackCalc::Calculate(const float*) { return false; }

std::unique_ptr<CKymOnlineGenericCalcFn> CreateOnlineCalculation(CKymOnlineCalcData& data, double barometricMmHg)
{
    const int32_t kind = data.m_kind;
    if (kind == CKymOnlineCalcData::KIND_PV_LOOP)
        return std::make_unique<CKymOnlinePVLoopCalc>(data);
    if (kind >= CKymOnlineCalcData::KIND_BP_FIRST && kind <= CKymOnlineCalcData::KIND_BP_LAST)
        return std::make_unique<CKymOnlineBPCalc>(data);
    if (kind == CKymOnlineCalcData::KIND_METABOLIC_CART)
        return std::make_unique<CKymOnlineMBCartCalc>(data);
    if (kind == CKymOnlineCalcData::KIND_MIXING_CHAMBER)
        return std::make_unique<CKymOnlineMixingChamberCalc>(data, barometricMmHg);
    if (kind == CKymOnlineCalcData::KIND_OSB)
    {
        // Its transform arrays grow with the block (minutes x 60 x rate): a block too
        // long for the memory leaves the recording without this calculation.
        try
        {
            return std::make_unique<CKymOnlineOSBCalc>(data);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    return nullptr;
}
