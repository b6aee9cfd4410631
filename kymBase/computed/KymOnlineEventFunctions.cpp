/*
 * Computes two event-driven channels sample by sample: a peak-to-peak envelope paced by threshold
 * crossings of a trigger source, and the time from a stimulus mark to its digital response. The
 * constructors reduce the definition to thresholds, sample counts and checked channel numbers;
 * Calculate then advances a small state machine by one sample, so it must be called once per
 * sample in recording order. The reaction time also has a block form, CalculateResponses, which
 * walks the mark list instead of keeping state, and both forms share ResponseMask and
 * ReactionTime.
 */
#include "computed/KymOnlineEventFunctions.h"

#include "analysis/ErfApprox.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"

#include <algorithm>

// ---------------------------------------------------------------- envelope

CKymOnlineEnvelopeData::CKymOnlineEnvelopeData(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_upper(definition.GetParameter(1)),
      m_lower(definition.GetParameter(2)),
      m_follow_display(definition.GetParameter(3) > -1.0 && definition.GetParameter(4) > -1.0),
      m_signal(CheckedSourceChannel(definition, 1)),
      m_trigger(CheckedSourceChannel(definition, 2))
{
    // The display range belongs to the window: it is read here, before the worker
    // starts; later changes arrive through TakeDisplayRange.
    const CChannelUnitsSettings* units = definition.m_sourceUnits[1];
    // Without units settings there is no range to follow, so parameters 1 and 2 stay the
    // thresholds.
    m_follow_display = m_follow_display && units != nullptr;
    if (m_follow_display)
        TakeDisplayRange(m_trigger, units->GetTop(), units->GetBottom());
    // The extremes start from the thresholds, so this must follow the call that may replace them.
    m_running_minimum = m_upper;
    m_running_maximum = m_lower;
}

void CKymOnlineEnvelopeData::TakeDisplayRange(int32_t channel, double top, double bottom)
{
    if (!m_follow_display || channel != m_trigger)
        return;
    const CDisplayedThresholds t =
        ThresholdsInRange(top, bottom, m_definition->GetParameter(3), m_definition->GetParameter(4));
    m_upper = t.upper;
    m_lower = t.lower;
}

CKymOnlineEnvelopeData::~CKymOnlineEnvelopeData() = default;

float CKymOnlineEnvelopeData::Calculate(const float* frame)
{
    ++m_calls;
    ++m_sample_counter;
    const double v = FrameValue(frame, m_signal);
    const double t = FrameValue(frame, m_trigger);
    // The extremes take in the current sample before the crossing test, so the sample that closes
    // a cycle still counts towards it.
    m_running_maximum = std::max(m_running_maximum, v);
    m_running_minimum = std::min(m_running_minimum, v);
    if (m_state == 1 && t > m_upper)
    {
        m_state = 2;
        // The first crossing just starts the clock; a period and an amplitude need a second one.
        if (m_last_crossing > 0)
        {
            m_a0 = m_a1;
            m_a1 = m_running_maximum - m_running_minimum;
            m_running_minimum = m_upper;
            m_running_maximum = m_lower;
            m_period = static_cast<double>(m_sample_counter - m_last_crossing);
        }
        m_last_crossing = m_sample_counter;
    }
    // Between the two thresholds the state stays as it is, so ripple around the upper one does not
    // count as a new cycle.
    if (t < m_lower)
        m_state = 1;
    if (t > m_upper)
        m_state = 2;
    if (m_period > 0.0)
    {
        // x runs from -2 at the crossing to 2 one period later. With a period of 1000 samples, 500
        // samples after the crossing give x = 0, halfway between m_a0 and m_a1.
        const double x = 4.0 * static_cast<double>(m_sample_counter - m_last_crossing) / m_period - 2.0;
        m_output = m_a0 + (m_a1 - m_a0) * (1.0 + ErfApprox(x)) / 2.0;
        return static_cast<float>(m_output);
    }
    return 0.0f;
}

// ---------------------------------------------------------------- reaction time

CKymOnlineCorrectResponse::CKymOnlineCorrectResponse(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_response_window(TruncToInt32(definition.GetParameter(1) * definition.m_samplingRate / 1000.0)),
      m_hold_length(TruncToInt32(definition.GetParameter(2) * definition.m_samplingRate / 1000.0)),
      m_rate(definition.m_samplingRate),
      m_source(CheckedSourceChannel(definition, 1))
{
    // An empty field still takes up its number, so the texts after it keep their response bits.
    const wxString& text = definition.m_expression;
    int k = 0;
    size_t start = 0;
    while (k < STIMULUS_COUNT)
    {
        const size_t end = text.find(wxUniChar(MARK_FIELD_SEPARATOR), start);
        m_texts[k++] = text.substr(start, end == wxString::npos ? wxString::npos : end - start);
        if (end == wxString::npos)
            break;
        start = end + 1;
    }
}

CKymOnlineCorrectResponse::~CKymOnlineCorrectResponse() = default;

int32_t CKymOnlineCorrectResponse::ResponseMask(const CMark& mark) const
{
    const wxString& label = mark.GetMarkValue();
    // The first text found wins, and a text may match inside a longer one: "S1" is also found in
    // "S10". Text number 2 gives mask 4.
    for (int k = 0; k < STIMULUS_COUNT; ++k)
        if (!m_texts[k].empty() && label.find(m_texts[k]) != wxString::npos)
            return 1 << k;
    return 0;
}

float CKymOnlineCorrectResponse::ReactionTime(int64_t samples) const
{
    // Milliseconds from the mark; a rate of 0 gives 0 rather than infinity.
    if (!(m_rate > 0.0))
        return 0.0f;
    return static_cast<float>(static_cast<double>(samples * 1000) / m_rate);
}

float CKymOnlineCorrectResponse::Calculate(const float* frame)
{
    // Counted even while there are no marks, so that the counter stays comparable with the marks'
    // datapoint indices.
    ++m_sample_counter;
    const CMarkList* marks = static_cast<const CMarkList*>(m_context);
    if (!marks || marks->empty())
        return 0.0f;
    // While holding, the expectation is cleared and new marks are not looked at; the newest one is
    // picked up after the hold because its id still differs from m_mark_serial.
    if (m_holding)
    {
        m_expected = 0;
        if (m_hold_counter < m_hold_length)
            ++m_hold_counter;
        else
            m_holding = false;
        return m_reaction_time;
    }
    const CMark& newest = marks->back();
    if (newest.GetMarkId() != m_mark_serial)
    {
        // A stimulus still waiting for its response is not replaced by the next one.
        if (m_expected == 0)
            m_expected = ResponseMask(newest);
        m_mark_serial = newest.GetMarkId();
    }
    const int32_t v = TruncToInt32(FrameValue(frame, m_source));
    if ((m_expected & v & 0xFF) != 0)
    {
        m_holding = true;
        m_hold_counter = 0;
        m_reaction_time = ReactionTime(m_sample_counter - newest.GetDatapointIndex());
    }
    return m_reaction_time;
}

int32_t CKymOnlineCorrectResponse::CalculateResponses(const CSampleStore& in, CSampleStore& out, int32_t count)
{
    const CMarkList* marks = static_cast<const CMarkList*>(m_context);
    if (!marks || marks->empty())
        return vgf::RESULT_OK;
    // Never past either store, whatever count says.
    const int64_t n = std::min<int64_t>({count, static_cast<int64_t>(in.size()), static_cast<int64_t>(out.size())});
    for (int64_t j = 0; j < n; ++j)
        out[static_cast<size_t>(j)] = 0.0f;
    for (const CMark& mark : *marks)
    {
        const int32_t mask = ResponseMask(mark);
        if (mask == 0)
            continue;
        const int64_t b = mark.GetDatapointIndex();
        const int64_t e = b + m_response_window;
        // A mark before the block is searched from sample 0, but its time still counts from b.
        for (int64_t j = std::max<int64_t>(b, 0); j < e && j < n; ++j)
        {
            if ((mask & TruncToInt32(in[static_cast<size_t>(j)])) == 0)
                continue;
            const float time = ReactionTime(j - b);
            // At 1000 Hz, a mark at 100 answered at 320 with a hold of 500 samples writes 220 ms
            // to samples 320 to 819, or up to n.
            for (int64_t h = j; h < j + m_hold_length && h < n; ++h)
                out[static_cast<size_t>(h)] = time;
            break;
        }
    }
    return vgf::RESULT_OK;
}
