#pragma once
// An EDF+ file (continuous, 16-bit samples) written in one go. Every signal has the
// same sampling rate; each sample is rounded to the nearest step of its signal's
// 16-bit scale, and the scale spans the samples written. Annotation texts are kept
// whole: the annotation signal is made as large as the records' lists of them need.
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

class CEDFWriter
{
public:
    // How the samples are cut into data records: `samples` per signal and record, each
    // record lasting `duration` seconds as the header writes it (`ticks` of 100 ns).
    // When the recorded samples do not fill the last record, `padding` zeros follow.
    struct SLayout
    {
        int64_t samples = 0;
        int64_t ticks = 0;
        std::string duration;
        int64_t records = 0;
        int64_t padding = 0;
    };
    struct SSignal
    {
        wxString label;
        wxString units;
        const float* samples = nullptr; // the first `count` samples of the signal; none: zeros
        int64_t count = 0;
    };

    // Records for `count` samples at `rate`: one second long where the samples fill
    // them; otherwise as near one second as a length that divides the samples allows
    // (at least 0.1 s or the whole block, at most 60 s), so that no record is padded.
    // Only where no such length exists is the last record padded. Every record's
    // duration, written with 8 characters, gives the rate back exactly (samples divided
    // by duration). False when no record of at most 60 s holds a whole number of samples.
    static bool ChooseLayout(int64_t count, double rate, size_t signals, SLayout& layout);
    // EDF's standard spelling of a physical unit where it has one ("V", "mV", "uV",
    // "degC", "Ohm" ...); any other unit as it stands, in the header's ASCII.
    static std::string StandardUnits(const wxString& units);
    // A header text in printable ASCII: micro signs become "u", degree signs "deg",
    // umlauts two letters, and any other character "_".
    static std::string HeaderText(const wxString& text);
    // The time of an annotation, as EDF+ writes it: "+2.5" for 25,000,000 ticks.
    static std::string OnsetText(int64_t ticks);

    CEDFWriter(const SLayout& layout, const wxDateTime& start);
    void AddSignal(const SSignal& signal) { m_signals.push_back(signal); }
    // An annotation at `ticks` (100 ns) from the start, without duration.
    void AddAnnotation(int64_t ticks, const wxString& text);
    // Free text after the recording field's standard items (ASCII, cut to fit).
    void SetRecordingNote(const wxString& note) { m_note = HeaderText(note); }
    // 0; 15 when the file cannot be written; 19 when the annotations need a larger
    // annotation signal than the header can state.
    int32_t Write(const wxString& path) const;

private:
    struct SAnnotation
    {
        int64_t ticks;
        std::string text; // UTF-8
    };
    std::string Header(size_t annotationBytes, const std::vector<std::string>& low,
                       const std::vector<std::string>& high) const;

    SLayout m_layout;
    wxDateTime m_start;
    std::string m_note;
    std::vector<SSignal> m_signals;
    std::vector<SAnnotation> m_annotations;
};
