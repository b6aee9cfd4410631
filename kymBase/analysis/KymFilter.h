#pragma once
// FIR filters: Savitzky-Golay coefficient design from a computed-channel
// record, and windowed-sinc band-pass / low-pass designs with a doubled
// circular delay line (newest first) for per-sample filtering.
#include <cstdint>
#include <vector>

class CCompChannelSettings;

class CKymFilter
{
public:
    // Longest Savitzky-Golay window accepted from a record; longer ones are bad arguments.
    static constexpr int32_t MAX_SAVGOL_WINDOW = 1 << 20;
    // Longest FIR accepted by DesignFIR.
    static constexpr int32_t MAX_FIR_TAPS = 1 << 20;

    CKymFilter(); // empty: no coefficients, filters nothing
    // Designs from the record; kind 8 (Savitzky-Golay) is the one available so far,
    // any other kind leaves the filter empty (IsDesigned() false).
    explicit CKymFilter(const CCompChannelSettings& settings);
    ~CKymFilter();
    CKymFilter(const CKymFilter&) = default;
    CKymFilter& operator=(const CKymFilter&) = default;

    // Type 0: band-pass from f1 to f2 hertz (f1 = 0 gives a low-pass, f2 = rate / 2 a
    // high-pass). An even tap count is raised by one. Returns false (and leaves the
    // filter empty) for another type, a rate not above 0, or taps outside 1..MAX_FIR_TAPS.
    bool DesignFIR(float rate, float f1, float f2, int taps, int type);

    // Filtered value of the designed FIR (the first coefficient list); the line starts at
    // zeros. Without a design the value passes unchanged.
    double FilterSample(double value);
    // Middle of the line less the low-pass at f1 (second list); 0 until more samples
    // than taps have been added, and 0 without a design.
    double FilterSampleHighPass(double x);
    // Empties the delay line.
    void ClearHistory();

    bool IsDesigned() const { return !m_coefficients.empty(); }
    int32_t GetTapCount() const { return m_taps; }
    int32_t GetType() const { return m_type; }
    double GetLowCutoff() const { return m_f1; }  // normalised, 2 f1 / rate
    double GetHighCutoff() const { return m_f2; } // normalised, 2 f2 / rate
    const std::vector<double>& GetCoefficients() const { return m_coefficients; }
    const std::vector<double>& GetHighPassCoefficients() const { return m_lowPassAtF1; }

private:
    // Fills m_coefficients; false (list left at zeros) for arguments out of bounds.
    bool DesignSavitzkyGolay(double degree, double window, double selector);
    void Push(double x);

    int32_t m_type = -1;
    int32_t m_taps = 0;
    double m_f1 = 0.0;
    double m_f2 = 0.0;
    std::vector<double> m_coefficients;  // first list
    std::vector<double> m_lowPassAtF1;   // second list
    std::vector<double> m_line;          // 2 x taps, newest first from m_position
    int32_t m_position = 0;
    int64_t m_added = 0;
};
