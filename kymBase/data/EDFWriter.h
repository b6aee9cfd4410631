#pragma once
// An EDF+ file (continuous, 16-bit samples) or a BDF+ file (24-bit samples) written
// in one go. Every signal has the same sampling rate; each sample is rounded to the
// nearest step of its signal's scale, and the scale spans the samples written.
// Annotation texts are kept whole: the annotation signal is made as large as the
// records' lists of them need. A start within a second is kept in the records'
// time-keeping annotations, the header's start time being the whole second.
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
        wxString transducer;   // as another file gave them; empty for none
        wxString prefiltering;
    };
    // The steps a signal's values move by: the recorder's or a file's resolution,
    // which its values are whole multiples of. `step` is 0 when they are on no
    // such grid (computed or filtered values) or flat; `levels` is the number of
    // steps between the smallest and the largest finite value.
    struct SSteps
    {
        double step = 0.0;
        double levels = 0.0;
    };
    // As many signals as readers of other programs open (EDFlib's 640).
    static constexpr size_t MOST_SIGNALS = 640;
    static constexpr int EDF_SAMPLE_BYTES = 2;
    static constexpr int BDF_SAMPLE_BYTES = 3;
    // Steps a sample of that size holds between its scale's ends (65534, 16777214).
    static double HeldLevels(int sampleBytes);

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
    // The patient field of EDF+ ("code sex birthdate name", unknown items "X"):
    // another file's field as it stands where it has that form, else its text as
    // one further item after four unknown ones.
    static std::string PatientField(const wxString& patient);
    // The recording field of EDF+: "Startdate", the date (dd-MMM-yyyy or "X"),
    // then the items another file's field has after its own start date where it
    // has that form, else three unknown items and its text as one more; then the
    // note's words.
    static std::string RecordingField(const std::string& startdate, const wxString& recording, const std::string& note);
    // The signal's steps, read from the changes between neighbouring samples in
    // stretches spread over the whole signal (some sixteen thousand changes at
    // most, whatever its length).
    static SSteps MeasureSteps(const float* samples, int64_t count);
    // The same for samples whose finite values span [low, high], the number of steps
    // counted over that span.
    static SSteps MeasureSteps(const float* samples, int64_t count, double low, double high);

    CEDFWriter(const SLayout& layout, const wxDateTime& start, int sampleBytes = EDF_SAMPLE_BYTES);
    void AddSignal(const SSignal& signal) { m_signals.push_back(signal); }
    // An annotation at `ticks` (100 ns) after the first sample, without duration.
    void AddAnnotation(int64_t ticks, const wxString& text);
    // Free text after the recording field's items (ASCII, cut to fit).
    void SetRecordingNote(const wxString& note) { m_note = HeaderText(note); }
    // Another file's patient and recording identification, carried into the fields.
    void SetIdentity(const wxString& patient, const wxString& recording)
    {
        m_patient = patient;
        m_recording = recording;
    }
    // The header fields of another file's texts that did not fit into their width
    // and were cut ("patient identification", "transducer of signal 2", ...).
    std::vector<wxString> CutFields() const;
    // 0; 15 when the file cannot be written; 19 when the annotations need a larger
    // annotation signal than the header can state.
    int32_t Write(const wxString& path);
    // After Write: each signal's steps, counted over the scale the file states for it
    // (so that a step the file cannot keep apart shows as more levels than it holds).
    const std::vector<SSteps>& MeasuredSteps() const { return m_steps; }

private:
    struct SAnnotation
    {
        int64_t ticks;
        std::string text; // UTF-8
    };
    std::string Header(size_t annotationBytes, const std::vector<std::string>& low,
                       const std::vector<std::string>& high) const;
    // The header's date ("dd.mm.yy"), time ("hh.mm.ss") and EDF+ start date, and the
    // start's fraction of a second in ticks.
    void StartFields(std::string& date, std::string& time, std::string& startdate, int64_t& fraction) const;

    SLayout m_layout;
    wxDateTime m_start;
    int m_sample_bytes;
    std::string m_note;
    wxString m_patient;
    wxString m_recording;
    std::vector<SSignal> m_signals;
    std::vector<SAnnotation> m_annotations;
    std::vector<SSteps> m_steps;
};
