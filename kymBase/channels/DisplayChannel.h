#pragma once
// One displayed trace: the samples a chart shows at the moment, the vertical
// range they are drawn in (kept in the channel's units settings so that it is
// saved with the channel) and the texts that go with them. What all traces share
// (display length, cursors, online window, sweeps) is the program-wide display
// state of channels/DisplayState.h.
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/event.h>
#include <wx/font.h>
#include <wx/string.h>

#include <cstdint>
#include <span>
#include <vector>

#include "channels/DisplayRingAccess.h"
#include "foundation/SampleStore.h"
#include "foundation/SummarisedSamples.h"

class CChannelUnitsSettings;
class CCompChannelSettings;
namespace spectrum
{
struct CSegmentUse;
}
class CSweepAverage;

// Posted to a trace when its range changes or the display is scrolled, with the
// trace's channel number as its int; nobody binds it on the trace, so it travels on
// to the application object, which redraws the active window and hands the range to
// a running recording.
wxDECLARE_EXPORTED_EVENT(wxEMPTY_PARAMETER_VALUE, wxEVT_DISPLAY_CHANNEL_CHANGED, wxCommandEvent);

// Channel kinds of a trace.
constexpr int32_t DISPLAY_KIND_ANALOG = 0;
constexpr int32_t DISPLAY_KIND_OUTPUT = 1;
constexpr int32_t DISPLAY_KIND_DIGITAL = 2;
constexpr int32_t DISPLAY_KIND_COMPUTED = 3;
// Base of each kind in the 256-entry channel numbering (outputs start at 65, not 64).
constexpr int32_t DISPLAY_KIND_BASES[4] = {0, 65, 96, 128};

class CDisplayChannel : public wxEvtHandler
{
public:
    CDisplayChannel();
    // Binds the trace to its channel; a number above 255 or a kind above 3 gives an
    // invalid trace (kind 0, number 0, no links). The settings must outlive the trace.
    CDisplayChannel(uint32_t number, int32_t kind, CChannelUnitsSettings* settings,
                    CCompChannelSettings* compSettings = nullptr);
    // Copies identity, links, texts and ranges; never the samples, the mask or the
    // online link.
    CDisplayChannel(const CDisplayChannel& other);
    CDisplayChannel& operator=(const CDisplayChannel& other);
    ~CDisplayChannel() override;

    void Init();

    // Buffer operations.
    void AppendValue(float v) { m_display_buffer.push_back(v); }
    void AppendValue(float v, int n);
    // Room for this many display samples, so that filling them does not move the buffer.
    void ReserveDisplayBuffer(size_t n) { m_display_buffer.reserve(n); }
    // Appends samples [from, from + n) of a store, as far as the store holds them.
    void AppendValues(const CSampleStore& source, size_t from, size_t n);
    int GetCount() const { return static_cast<int>(m_display_buffer.size()); }
    int ResetDisplayBuffer(int length, int sweeps);
    void SetDisplayLength(int n);
    // The ring and the store belong to the recording block and must outlive the
    // link (or be detached by attaching null).
    int AttachOnlineBuffer(const CDisplayRing* buffer, int points, int size, const CSampleStore* ref);
    void RestartOnlineDisplay();

    // Program-wide display-state operations that act through a trace.
    static void SetBufferStartIndex(int32_t start, int32_t length, bool shift, int32_t markOffset);
    void AddPendingScroll(double samples);

    // Value access; every reader gives 0 outside its bounds.
    float GetValueAt(int i) const;
    double GetDisplayValue(int i) const;
    float GetNormalizedValue(int i) const;
    float GetAveragedNormalizedValue(int i) const;
    float GetOnlineValue(int i) const;
    float GetOnlineNormalizedValue(int i) const;
    double GetBufferValue(int i) const;
    // The live charts' bulk readers: n values of ring positions start, start + 1, ...
    // (wrapping to 0 at ringLength) into `out` (resized to n), each exactly what
    // GetOnlineValue / GetOnlineNormalizedValue gives for its position, with the
    // display state and the range looked at once per call.
    void ReadOnlineValues(int start, int n, int ringLength, std::vector<float>& out) const;
    void ReadOnlineNormalizedValues(int start, int n, int ringLength, std::vector<float>& out) const;
    // When every position of a ring of ringLength holds a stored sample and the range
    // is usable, the normalised values are (value - bottom) / height rounded to float:
    // then the raw values as ReadOnlineValues gives them, with bottom and height, and
    // true. Otherwise false, with nothing read.
    bool ReadOnlineValuesWithScale(int start, int n, int ringLength, std::vector<float>& out, double& bottom,
                                   double& height) const;
    double GetMeanBetween(int a, int b) const;
    void GetCursorValues(bool online, double* first, double* second) const;
    void GetCursorNormalizedValues(bool online, double* first, double* second) const;

    // Calculations on the displayed samples (DisplayChannelCalculations.cpp).
    // The chart function value: kind 0 "V2-V1", 1 "V1", 2 "V2", 3 "Max", 4 "Min",
    // 5 "Mean", 6 "Max-Min" of the recorded display between the cursors, or of the
    // last `seconds` of the online window (kinds 3 to 6); label gets the function's
    // name and "= ", or "Value = " where no function applies. 0 where nothing applies.
    float CalculateFunctionValue(bool online, int kind, wxString& label, int seconds);
    // The value field of the channel's chart function: label, value and units.
    wxString FormatFunctionValue(bool online);
    // The value of a kind, formatted; position gets its place in the range (0 bottom, 1 top).
    wxString FormatFunctionValueScaled(float* value, float* position, int kind, int seconds, bool online);
    // "title:name (units)" of a function kind (0 to 6).
    wxString GetFunctionLabel(int kind) const;
    // The seven chart function names, translated when first asked for.
    static const wxString& GetChartFunctionName(int kind);
    // Amplitude (or power) spectrum of the cursor selection in segments of
    // seconds x rate points, Blackman-windowed and averaged; normalised to a peak of
    // 1 when asked. The vector is resized to half the segment length at once. False
    // when the selection or the display is too short or the length cannot be
    // transformed. Cursors outside the display are moved to its ends. `use`, when
    // given, receives how the selection was cut into segments.
    bool CalculateFFT(std::vector<double>& spectrum, float seconds, bool warn, bool power, bool normalise,
                      spectrum::CSegmentUse* use = nullptr);
    // The live power spectrum while recording: the newest whole segments of the
    // online window, read from the ring as the live charts read it. False, with
    // zeros, while the window holds less than one segment.
    bool CalculateOnlineFFT(std::vector<double>& spectrum, float seconds, bool normalise) const;
    // Averages the sweeps of the display buffer into the averaged buffer; with apply
    // the average becomes the display buffer, a single sweep.
    void AverageSweeps(bool apply);
    // The same for every channel of a display (its sweeps are those of the shared
    // display state): with apply every channel shows its average alone.
    // With `alreadyAveraged` the channels already hold their averages (taken as their
    // sweeps were laid) and only apply is done.
    static void AverageSweeps(std::span<CDisplayChannel> channels, bool apply, bool alreadyAveraged = false);
    // The point-by-point mean of the sweeps (count, ends as the display state keeps
    // them) into the averaged buffer; empty with fewer than two sweeps or no end.
    void ComputeSweepAverage(const std::vector<int32_t>& ends, int32_t sweepCount, int32_t length);
    // The mean of sweeps summed elsewhere into the averaged buffer.
    void TakeSweepAverage(const CSweepAverage& sums);
    // Writes the displayed samples (whole) or those between the cursors as a WAV file
    // scaled to the range; cursors outside the display are moved to its ends. 0; 20
    // for an empty range; 43 without units settings; else the WAV writer's code.
    int ExportSound(const wxString& file, bool whole);
    // Re-centres the range on the mean of the newer half of the online window.
    void CentreOnRecentMean();
    // The measurements of the analysis window's parameter list between the cursors,
    // one text per entry (none when cursor 1 is not on a stored sample). 0.
    int GetCursorParameters(double t1, double t2, int time_mode, const wxDateTime& recording_start,
                            wxArrayString& texts);
    // The cursor pair, a cursor outside the display first placed at a third (cursor
    // 1) or two thirds (cursor 2) of it; the outputs in ascending order.
    static void GetCursorPairOrDefault(int* first, int* second);

    // Range and scaling. The operations that change the range write a log line and
    // post the changed event; they return the post result (false).
    double GetYMax() const;
    double GetYMin() const;
    void SetYMax(double v);
    void SetYMin(double v);
    bool SetScale(double top, double bottom);
    bool SetPreferedScale();
    bool ShiftScale(float d);
    bool ZoomIn();
    bool ZoomOut();
    bool Invert();
    bool IsInverted() const;
    bool AutoScale(bool online);
    // The range that holds lo to hi, a tenth beyond each (as AutoScale makes it).
    bool AutoScaleTo(double lo, double hi);
    bool AutoScaleBetweenCursors(bool online);
    // The smallest and largest value shown (online: in the recording's window),
    // samples without a value left out; false when none has one.
    bool ShownValueRange(bool online, double& lo, double& hi) const;
    bool OnChannelSettingsChanged();

    // Texts, colour and identity.
    wxString GetTitle() const;
    wxString GetLabelWithTitle() const;
    wxString GetTitleWithUnits() const;
    void SetTitle(const wxString& title);
    void SetName(const wxString& name) { m_name = name; }
    const wxString& GetName() const { return m_name; }
    wxString GetRangeText(int which) const;
    wxColour GetColour() const;
    void SetColour(const wxColour& colour);
    bool IsChannel(int kind, int number) const
    {
        return m_kind == kind && static_cast<int64_t>(m_number) == number;
    }
    bool HasValidSettings() const;
    bool HasMarkedInterval(int a, int b) const;
    bool PostChangedEvent();

    // Identity and links.
    int32_t GetChannelIndex() const { return ch_index; }
    // Position in the display order (the key of the data module's lookups); -1 unset.
    int32_t GetMappedIndex() const { return m_mapped_index; }
    void SetMappedIndex(int32_t index) { m_mapped_index = index; }
    int32_t GetKind() const { return m_kind; }
    uint32_t GetNumber() const { return m_number; }
    CChannelUnitsSettings* GetSettings() const { return m_settings; }
    CCompChannelSettings* GetCompSettings() const { return m_comp_settings; }
    uint8_t GetFlag() const { return m_flag; }
    void SetFlag(uint8_t flag) { m_flag = flag; }
    const wxFont& GetFont() const { return m_font; }
    void SetFont(const wxFont& font) { m_font = font; }
    const wxString& GetUnitsText() const { return m_units; }
    double GetRange() const { return m_range; }
    double GetPreferredTop() const { return m_preferred_top; }
    double GetPreferredBottom() const { return m_preferred_bottom; }
    const wxString& GetValueText() const { return m_value_text; }
    const wxString& GetFunctionText() const { return m_function_text; }

    // Stores: the display buffer is read by the recording block to seed its ring;
    // the charts size and clear the sample mask. Both buffers keep their memory from
    // one fill to the next.
    const CSampleStore& GetDisplayBuffer() const { return m_display_buffer.Samples(); }
    // The display buffer with its blocks' extremes, for the charts' pixel columns.
    const CSummarisedSamples& GetSummarisedDisplay() const { return m_display_buffer; }
    const CSampleStore& GetAverageBuffer() const { return m_average_buffer; }
    std::vector<bool>& GetSampleMask() { return m_sample_mask; }
    const std::vector<bool>& GetSampleMask() const { return m_sample_mask; }
    const CDisplayRing* GetOnlineBuffer() const { return m_online_buffer; }
    const CSampleStore* GetOnlineBufferRef() const { return m_online_buffer_ref; }

private:
    void BindChannel(uint32_t number, int32_t kind, CChannelUnitsSettings* settings, CCompChannelSettings* compSettings);
    void CopyFrom(const CDisplayChannel& other);
    void ResetSamples(size_t zeros);
    // Sets ymax/ymin in the units settings (the caller checks they exist).
    void StoreRange(double top, double bottom);
    // Log line and changed event of a range change.
    bool RangeChanged(const char* operation);
    // Widens a too-small span and applies the 10 % margins of the autoscale operations.
    bool ApplyAutoScale(double lo, double hi, bool checkFinite, const char* operation);
    // Newest sample position of the online window, or -1 when there is none stored.
    int NewestOnlinePosition() const;
    float Normalise(double value, double bottom, double height) const;
    // A value through the display state's value format (C locale).
    static wxString FormatValue(double value);

    wxString m_name;
    CChannelUnitsSettings* m_settings = nullptr;
    CCompChannelSettings* m_comp_settings = nullptr;
    int32_t m_kind = DISPLAY_KIND_ANALOG;
    int32_t ch_index = 0;
    int32_t m_mapped_index = -1;
    wxFont m_font;
    uint8_t m_flag = 0;
    uint32_t m_number = 0;
    wxString m_value_text;
    wxString m_function_text;
    wxString m_units;
    double m_range = 10.0;
    CSummarisedSamples m_display_buffer;
    CSampleStore m_average_buffer;
    double m_preferred_top = 5.0;
    double m_preferred_bottom = -5.0;
    const CDisplayRing* m_online_buffer = nullptr;
    // The recording block's growing sample store of the channel. Only its address is
    // kept (the block checks the link); no trace reads it, since the worker appends
    // to it while recording.
    const CSampleStore* m_online_buffer_ref = nullptr;
    std::vector<bool> m_sample_mask;
};
