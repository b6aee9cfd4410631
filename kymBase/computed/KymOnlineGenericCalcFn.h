#pragma once
// One online calculation of a recording: fed the current value of every channel
// once per sample period on the acquisition worker, it finds cycles (beats,
// breaths) or fixed blocks of time and writes averaged result rows into its
// record. Per sample it does a fixed amount of arithmetic and never allocates.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

class CKymOnlineCalcData;
class CChannelUnitsSettings;

class CKymOnlineGenericCalcFn
{
public:
    // Entries of the frame the recording block passes (channel numbers 0 to 255).
    static constexpr int32_t FRAME_SIZE = 256;

    // The record must outlive the object.
    explicit CKymOnlineGenericCalcFn(CKymOnlineCalcData& data);
    virtual ~CKymOnlineGenericCalcFn();
    CKymOnlineGenericCalcFn(const CKymOnlineGenericCalcFn&) = delete;
    CKymOnlineGenericCalcFn& operator=(const CKymOnlineGenericCalcFn&) = delete;

    // frame: FRAME_SIZE current values by channel number. True when the call
    // completed a cycle (or a block).
    virtual bool Calculate(const float* frame);

    // Takes the displayed ranges of the record's range references; called at
    // construction, before the worker starts.
    void RefreshRanges();
    // The displayed range of range reference 1 or 2 is now bottom to top. While
    // recording the worker is handed the values: it never reads a range that the
    // window may be writing.
    void TakeRange(int32_t reference, double top, double bottom);

    const CKymOnlineCalcData& GetData() const { return *m_data; }

protected:
    // frame[channel], or 0 for a channel number outside the frame.
    static double FrameValue(const float* frame, int32_t channel)
    {
        return channel >= 0 && channel < FRAME_SIZE ? static_cast<double>(frame[channel]) : 0.0;
    }
    // The record's channel at position i, or 0 when the list holds fewer than
    // `needed` entries; a number outside the frame also becomes 0 (range checked once).
    int32_t ChannelAt(size_t i, size_t needed) const;
    // The record's parameter i, or fallback when the list is shorter.
    double ParameterAt(size_t i, double fallback) const;
    // Writes the result row's entry i when the row has one (never beyond its length).
    // Entry i of the record's channel list as a frame index; -1 for a channel
    // not chosen (a short list, "None", or any number outside the frame).
    int32_t OptionalChannelAt(size_t i) const;
    void SetResult(size_t i, double value);
    double GetResult(size_t i) const;

    CKymOnlineCalcData* m_data; // not owned
    std::vector<double> m_sums;
    int32_t m_cyclesInWindow = 0;
    bool m_windowByCycles = true;
    int32_t m_windowCycles = -1;
    int32_t m_windowSamples = -1;
    int32_t m_samplesInWindow = 0;

    // Displayed top and bottom of the two range references (0 and 100 when absent).
    double m_rangeTop1 = 100.0;
    double m_rangeBottom1 = 0.0;
    double m_rangeTop2 = 100.0;
    double m_rangeBottom2 = 0.0;
};

// The upward-crossing detector shared by the cycle-finding calculations: a phase
// word (0 at start, 1 below the lower threshold, 2 above the upper), a cycle
// index (-1 before the first crossing) and the rate between crossings.
struct CKymCycleDetector
{
    int32_t phase = 0;
    int32_t index = -1;
    int64_t lastCrossing = -1;

    // True for an upward crossing at this value (the phase was 1 and the value is
    // above upper); then updates the phase.
    bool Step(double value, double upper, double lower)
    {
        const bool crossed = phase == 1 && value > upper;
        if (value < lower)
            phase = 1;
        if (value > upper)
            phase = 2;
        return crossed;
    }
    // Samples since the previous crossing; then remembers this one.
    int64_t TakeInterval(int64_t counter)
    {
        const int64_t interval = counter - lastCrossing;
        lastCrossing = counter;
        return interval;
    }
};

// Derivative over sums of three consecutive samples: (S(n) - S(n-3)) x rate / 9,
// with S(n) = x(n) + x(n-1) + x(n-2); the histories start at zero.
class CKymSmoothedSlope
{
public:
    double Next(double x, double sampleRate)
    {
        m_x[2] = m_x[1];
        m_x[1] = m_x[0];
        m_x[0] = x;
        m_s[3] = m_s[2];
        m_s[2] = m_s[1];
        m_s[1] = m_s[0];
        m_s[0] = m_x[0] + m_x[1] + m_x[2];
        return (m_s[0] - m_s[3]) * (sampleRate / 9.0);
    }

private:
    double m_x[3] = {0.0, 0.0, 0.0};
    double m_s[4] = {0.0, 0.0, 0.0, 0.0};
};

// Upper and lower thresholds from the three leading parameters (0 mode flag, 1
// upper, 2 lower): put in order in the record at construction; in percentage
// mode they follow the parameters and the displayed range at every sample.
class CKymCycleThresholds
{
public:
    // A set-up a bar proposed (the record's m_proposed) with this mode as
    // parameter 0 takes its thresholds from the signal: 60 % and 40 % of the
    // span it covers in its first LEARN_SECONDS. A bar proposes it for a
    // channel whose displayed range says nothing of the signal's.
    static constexpr double MODE_LEARNED = 2.0;
    static constexpr double LEARN_SECONDS = 2.0;

    // Orders parameters 1 and 2 in the record (swapping them there).
    void Setup(CKymOnlineCalcData& data);
    // Percentage mode: upper and lower from the record's parameters and a range.
    void Update(const CKymOnlineCalcData& data, double top, double bottom);
    // Every sample of the detected signal: while a proposed set-up learns,
    // nothing crosses the thresholds; a flat signal learns on.
    void Learn(double value, double rate);

    double upper = 0.0;
    double lower = 0.0;

private:
    bool m_percent = false;
    bool m_learning = false;
    int64_t m_seen = 0;
    double m_lowest = 0.0, m_highest = 0.0;
};

// What a cycle-finding calculation has seen, published every quarter second
// as the record's watch row (CKymOnlineCalcData::WATCH_...), so that its bar
// can say why no row has come.
class CKymCycleWatch
{
public:
    // How long a calculation looks for a cycle before its bar says why none came.
    static constexpr double HINT_SECONDS = 5.0;

    // Starts afresh and publishes at once, so that a new recording's bar no
    // longer reads the watch of the last one.
    void Start(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds);
    // Each sample of the detected signal, after the calculation's own step.
    void See(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds, double value);
    void Crossed() { ++m_crossings; }
    void RowWritten(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds);

    // Why a watch row shows no result row, in the user's words, naming the
    // channel, its units and what is looked for (beats, or breaths); empty
    // once a row came, or under HINT_SECONDS of samples at `rate`.
    static wxString DescribeMissing(const std::vector<double>& watch, double rate, const wxString& channel,
                                    const wxString& units, bool breaths = false);

private:
    void Publish(CKymOnlineCalcData& data, const CKymCycleThresholds& thresholds) const;

    int64_t m_samples = 0;
    int64_t m_every = 1;
    double m_lowest = 0.0, m_highest = 0.0;
    int64_t m_crossings = 0;
    int64_t m_rows = 0;
};

// The inert biofeedback calculation: nothing is calculated and nothing creates one.
class CKymOnlineBioFeedbackCalc : public CKymOnlineGenericCalcFn
{
public:
    using CKymOnlineGenericCalcFn::CKymOnlineGenericCalcFn;
    bool Calculate(const float* frame) override;
};

// The calculation object for a record by its kind (pressure-volume loop, blood
// pressure, metabolic cart, mixing chamber, OSB); null for a kind without one.
// barometricMmHg: the acquisition's barometric pressure (the mixing chamber's
// volume correction).
std::unique_ptr<CKymOnlineGenericCalcFn> CreateOnlineCalculation(CKymOnlineCalcData& data,
                                                                 double barometricMmHg = 760.0);
