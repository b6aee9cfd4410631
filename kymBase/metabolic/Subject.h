#pragma once
// The subject of the current experiment: identity, body data in the units the
// user chose, the maximum heart rate, the calibration of the continuous NIBP
// sensor and the summaries of earlier metabolic tests. A subject file
// (".kymsub") holds exactly one subject block.
#include <wx/datetime.h>
#include <wx/stream.h>
#include <wx/string.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class wxCLocaleTextInputStream;

// How far a read of a subject file got: the number of the line read last and
// the first reason the file is refused (empty while there is none).
struct CSubjectReadState
{
    size_t line = 0;
    size_t tests = 0;
    wxString problem;
};

// The summary of one metabolic test.
struct SubjectTimedData
{
    wxDateTime m_start_time;   // whole seconds; invalid means unset
    int32_t m_age = 0;
    double m_height = 0;       // cm
    double m_weight = 0;       // kg
    double m_vo2_at_at = 0;
    int32_t m_max_hr = 0;
    int32_t m_hr_at_threshold = 0;
    int32_t m_hr_at_base = 0;
    double m_vo2_max = 0;
    double m_vo2_at_base = 0;
    double m_vco2_max = 0;
    double m_vco2_at_threshold = 0;
    double m_vco2_at_base = 0;
    double m_mean_rer = 0;
    double m_mean_ree = 0;
    double m_mean_mets = 0;
    double m_mean_ve = 0;
    int32_t m_hr_rec1 = 0;
    int32_t m_hr_rec2 = 0;

    // Every value 0; the start time stays.
    void ClearValues();
    bool HasStartTime() const { return m_start_time.IsValid(); }
    // Whole seconds since the epoch; equal start times are the same test.
    bool SameStartTime(const wxDateTime& other) const;

    // One timed-data block; false when the stream failed.
    bool WriteFile(wxOutputStream& stream) const;
    // The lines after the block's opening line; whether the block held data.
    bool ReadFile(wxInputStream& stream);
    // The same on a text stream shared with the caller; `last` is the line the
    // reading stopped at.
    bool ReadBlock(wxCLocaleTextInputStream& text, wxString& last);
    // The same, refusing (state.problem set, false) a line beyond the length
    // bound or a field that should be a number and is not.
    bool ReadBlock(wxCLocaleTextInputStream& text, wxString& last, CSubjectReadState& state);

    bool operator==(const SubjectTimedData& other) const;
};

class CSubject
{
public:
    static constexpr size_t BP_PAIRS = 3;
    static constexpr size_t BP_TABLE_SIZE = 512;
    // Bounds of a subject file: far above what the program writes (a line of
    // the calibration table has about 2100 characters, a test about 400 bytes),
    // so that a damaged or hostile file is refused at once.
    static constexpr size_t MAX_FILE_BYTES = size_t{8} << 20;
    static constexpr size_t MAX_LINE_CHARS = 16384;
    static constexpr size_t MAX_TESTS = 10000;

    CSubject();
    CSubject(const CSubject&) = default;
    CSubject& operator=(const CSubject&) = default;
    virtual ~CSubject() = default;

    // The values of a new subject; the current test's start time stays.
    void Reset();
    // The current test's age, height (cm) and weight (kg) from the record.
    void UpdateMetricValues();

    // Writes the subject block; false when the stream failed.
    bool WriteFile(wxOutputStream& stream) const;
    // Replaces the record by the first subject block of the stream. The
    // summary whose start time is `currentTestStart` (whole seconds) is this
    // very test and stays out of the history. False, with the record at its
    // reset values, when the stream holds no subject block.
    bool ReadFile(wxInputStream& stream, const wxDateTime& currentTestStart);
    // The same; false also when the file is refused, with the reason (and its
    // line) in state.problem: a line longer than MAX_LINE_CHARS, more than
    // MAX_TESTS tests, or a number field holding something else ("nan").
    bool ReadFile(wxInputStream& stream, const wxDateTime& currentTestStart, CSubjectReadState& state);

    // The file through a temporary beside it, renamed over it: a failed save
    // keeps the old file. False with the reason in `error`.
    bool SaveFile(const wxString& path, wxString& error) const;
    // Reads a subject file; on failure the record is unchanged and `error`
    // names the problem.
    bool LoadFile(const wxString& path, const wxDateTime& currentTestStart, wxString& error);

    bool operator==(const CSubject& other) const;

    wxString m_name;
    int32_t m_age = 25;
    int32_t m_sex = 0;            // 0 male, 1 female
    float m_weight = 200;
    float m_height = 72;
    int32_t m_weight_units = 1;   // 0 kg, 1 lbs
    int32_t m_height_units = 1;   // 0 cm, 1 in
    int32_t m_max_hr = -1;        // -1: not set
    SubjectTimedData m_current_test;
    std::vector<SubjectTimedData> m_history;
    std::array<int32_t, BP_PAIRS> m_bp_systolic{};
    std::array<int32_t, BP_PAIRS> m_bp_diastolic{};
    std::array<uint8_t, BP_TABLE_SIZE> m_bp_table{};
};

// The document's subject, published at the end of the document's start-up
// (null before); read by device drivers.
extern std::atomic<CSubject*> g_current_subject;
