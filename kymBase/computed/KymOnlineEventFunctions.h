#pragma once
// Functions that follow events of the recording: the cycle envelope (function type 1,
// sub-type 16), which follows the peak-to-peak amplitude of source 1 over the cycles
// that source 2 marks by crossing two thresholds, and the reaction time (19/4), which
// times the digital-input response to a stimulus mark.
#include "computed/KymOnlineGenericFn.h"
#include "channels/Mark.h"

#include <cstdint>

#include <wx/string.h>

// Envelope: the output moves along an error-function step over one period from the
// previous cycle's peak-to-peak amplitude to the last one; 0 until source 2 has
// risen above the upper threshold (parameter 1) from below the lower one
// (parameter 2) a second time. With parameters 3 and 4 not below 0 the thresholds
// are a band of parameter 4 per cent of source 2's displayed range centred at
// parameter 3 per cent of it, taken when the function is built.
class CKymOnlineEnvelopeData : public CKymOnlineGenericFn
{
public:
    explicit CKymOnlineEnvelopeData(CCompChannelSettings& definition);
    ~CKymOnlineEnvelopeData() override;
    float Calculate(const float* frame) override;
    void TakeDisplayRange(int32_t channel, double top, double bottom) override;

    double GetUpperThreshold() const { return m_upper; }
    double GetLowerThreshold() const { return m_lower; }

private:
    int32_t m_state = 0; // 1 below the lower threshold, 2 above the upper
    int64_t m_sample_counter = 0;
    int64_t m_last_crossing = 0;
    double m_a0 = 0.0;
    double m_a1 = 0.0;
    double m_output = 0.0;
    double m_running_minimum;
    double m_running_maximum;
    double m_upper;
    double m_lower;
    bool m_follow_display;
    int64_t m_calls = 0;
    double m_period = 0.0;
    int32_t m_signal = -1;
    int32_t m_trigger = -1;
};

// Reaction time ("Correct Response"): marks whose label holds one of the stimulus
// texts (the expression text split at U+001D, up to 16) expect the digital-input
// bit of that text's number on source 1; the time from the mark to that bit, in ms,
// is held until the next response. The context is the recording block's mark list.
class CKymOnlineCorrectResponse : public CKymOnlineGenericFn
{
public:
    static constexpr int STIMULUS_COUNT = 16;

    explicit CKymOnlineCorrectResponse(CCompChannelSettings& definition);
    ~CKymOnlineCorrectResponse() override;
    float Calculate(const float* frame) override;

    // Whole block: `in` the digital-input samples, `out` (at least count samples) the
    // channel; each stimulus mark answered within its response window (parameter 1 ms)
    // holds its reaction time for parameter 2 ms from the response. Returns 0.
    int32_t CalculateResponses(const CSampleStore& in, CSampleStore& out, int32_t count);

    const wxString& GetStimulusText(int k) const { return m_texts[k]; }

private:
    // The expected-response mask of a mark's label: bit k of the first stimulus text
    // it holds, 0 for none.
    int32_t ResponseMask(const CMark& mark) const;
    float ReactionTime(int64_t samples) const;

    float m_reaction_time = 0.0f;
    int64_t m_sample_counter = -1;
    int32_t m_response_window;
    int32_t m_hold_length;
    bool m_holding = false;
    int32_t m_hold_counter = 0;
    int32_t m_mark_serial = -1;
    wxString m_texts[STIMULUS_COUNT];
    int32_t m_expected = 0;
    double m_rate;
    int32_t m_source = -1;
};
