/*
 * Writes a subject's details, blood-pressure calibration and tests as a marked block of text
 * lines, and reads such a block back with checks on each number. The subject lines split at ":",
 * the lines inside a test block at "^". Reading goes from LoadFile through CSubject::ReadFile,
 * which hands test blocks to SubjectTimedData::ReadBlock on the same text stream. One
 * CSubjectReadState travels through that whole path; it carries the line number, the test count
 * and the first problem, and once a problem is set no further line is read. Saving goes through a
 * temporary file, loading through a temporary object, so a failure of either leaves the earlier
 * data in place.
 */
#include "metabolic/Subject.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/SavingFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <unordered_set>

std::atomic<CSubject*> g_current_subject{nullptr};

namespace
{
// The subject markers include their trailing colon and the test markers have none; the comparison
// takes the whole line, so changing either form makes existing files unreadable.
const wxString SUBJECT_BEGIN = wxS("BEGIN_SUBJECT_METABOLIC_DATA:");
const wxString SUBJECT_END = wxS("END_SUBJECT_METABOLIC_DATA:");
const wxString TIMED_BEGIN = wxS("METABOLIC_SUBJECT_TIMED_DATA_BEGIN");
const wxString TIMED_END = wxS("METABOLIC_SUBJECT_TIMED_DATA_END");
// The "^" between date and time makes them two fields, which ReadBlock takes as fields 1 and 2.
const wxString START_TIME_FORMAT = wxS("%Y-%m-%d^%H:%M:%S");

// Markers and keys are whole lines or whole first fields: a name or any other
// text that merely contains one can neither end a block nor start another.
bool IsLine(const wxString& line, const wxString& marker)
{
    return line.Strip(wxString::both) == marker;
}

// An index past the end gives an empty string, so a line with too few fields reads as if the rest
// were empty, which the number readers turn into 0.
wxString Field(const std::vector<wxString>& fields, size_t i)
{
    return i < fields.size() ? fields[i].Strip(wxString::both) : wxString();
}

// Only the first problem is kept, as later ones may merely follow from it. The result is always
// false, so a caller can return it directly.
bool Refuse(CSubjectReadState& state, const wxString& problem)
{
    if (state.problem.empty())
        state.problem = problem;
    return false;
}

bool NotANumber(CSubjectReadState& state, const wxString& name, const wxString& text)
{
    // Quotes at most 40 characters of the bad text, so that a very long field does not swamp the
    // message.
    const wxString shown = text.length() > 40 ? text.Left(40) + wxT("...") : text;
    return Refuse(state, wxString::Format(_("the %s on line %zu is not a number: \"%s\""), name, state.line, shown));
}

// A whole-number field; an empty or missing one reads as 0.
bool IntField(const std::vector<wxString>& fields, size_t i, const wxString& name, int32_t& value,
              CSubjectReadState& state)
{
    const wxString text = Field(fields, i);
    long number = 0;
    if (text.empty())
        number = 0;
    else if (!text.ToCLong(&number))
        return NotANumber(state, name, text);
    // Where long has 64 bits, a number can parse and still not fit: 3000000000 becomes 2147483647
    // here instead of wrapping to a negative value.
    value = static_cast<int32_t>(std::clamp<long>(number, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
    return true;
}

// A decimal field; an empty or missing one reads as 0. "nan", "inf" and a
// value too large for a float cannot be a body measure.
bool DoubleField(const std::vector<wxString>& fields, size_t i, const wxString& name, double& value,
                 CSubjectReadState& state)
{
    const wxString text = Field(fields, i);
    double number = 0.0;
    // The comparison is negated on purpose: every comparison with NaN is false, so "not below
    // 1e30" catches NaN as well as infinity. The limit also keeps the later casts to float in
    // range.
    if (!text.empty() && (!ParseMemberDouble(text, number) || !(std::fabs(number) < 1e30)))
        return NotANumber(state, name, text);
    value = number;
    return true;
}

// A stream that is exhausted or failed gives no more lines; a line beyond the
// bound stops the read with the file refused.
bool NextLine(wxCLocaleTextInputStream& text, wxString& line, CSubjectReadState& state)
{
    wxInputStream& stream = text.GetInputStream();
    if (!stream.IsOk() || !state.problem.empty())
        return false;
    // Counted before the read, so that a message about this line names it with a count starting at
    // 1.
    ++state.line;
    if (!text.ReadLine(line, CSubject::MAX_LINE_CHARS))
        return Refuse(state, wxString::Format(_("line %zu is longer than %zu characters"), state.line,
                                              CSubject::MAX_LINE_CHARS));
    // A last line without a line end exhausts the stream but still holds text, so it is delivered.
    // An empty line in the middle is delivered too; only an empty line at the end of the stream
    // means there is nothing more.
    return !(line.empty() && !stream.IsOk());
}

} // namespace

// Keeps the start time and puts every other value back to its default, so a block without a
// STARTTIME line leaves the time the object had before.
void SubjectTimedData::ClearValues()
{
    const wxDateTime start = m_start_time;
    *this = SubjectTimedData();
    m_start_time = start;
}

// Compares whole seconds, the precision the file stores. Two invalid times are not the same here,
// whereas operator== treats two tests without a time as equal in that respect.
bool SubjectTimedData::SameStartTime(const wxDateTime& other) const
{
    return m_start_time.IsValid() && other.IsValid() && m_start_time.GetTicks() == other.GetTicks();
}

bool SubjectTimedData::operator==(const SubjectTimedData& o) const
{
    const bool sameTime = m_start_time.IsValid() ? SameStartTime(o.m_start_time) : !o.m_start_time.IsValid();
    return sameTime && m_age == o.m_age && m_height == o.m_height && m_weight == o.m_weight &&
           m_vo2_at_at == o.m_vo2_at_at && m_max_hr == o.m_max_hr && m_hr_at_threshold == o.m_hr_at_threshold &&
           m_hr_at_base == o.m_hr_at_base && m_vo2_max == o.m_vo2_max && m_vo2_at_base == o.m_vo2_at_base &&
           m_vco2_max == o.m_vco2_max && m_vco2_at_threshold == o.m_vco2_at_threshold &&
           m_vco2_at_base == o.m_vco2_at_base && m_mean_rer == o.m_mean_rer && m_mean_ree == o.m_mean_ree &&
           m_mean_mets == o.m_mean_mets && m_mean_ve == o.m_mean_ve && m_hr_rec1 == o.m_hr_rec1 &&
           m_hr_rec2 == o.m_hr_rec2;
}

bool SubjectTimedData::WriteFile(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    out << TIMED_BEGIN << "\n";
    // A test without a valid time gets no STARTTIME line; when the subject is read back, such a
    // block does not enter the history.
    if (m_start_time.IsValid())
        out << "STARTTIME^" << m_start_time.Format(START_TIME_FORMAT) << "\n";
    out << "AGE_HT_WT^" << m_age << "^" << m_height << "^" << m_weight << "^" << "\n";
    // The order of these values is the file format: ReadBlock finds them by position, so a change
    // here needs the same change in its three tables.
    out << "CALCULATIONS^" << m_max_hr << "^" << m_hr_at_threshold << "^" << m_hr_at_base << "^" << m_vo2_at_at
        << "^" << m_vo2_max << "^" << m_vo2_at_base << "^" << m_vco2_max << "^" << m_vco2_at_threshold << "^"
        << m_vco2_at_base << "^" << m_mean_rer << "^" << m_mean_ree << "^" << m_mean_mets << "^" << m_mean_ve << "^"
        << m_hr_rec1 << "^" << m_hr_rec2 << "^" << "\n";
    out << TIMED_END << "\n";
    return stream.IsOk();
}

bool SubjectTimedData::ReadFile(wxInputStream& stream)
{
    wxCLocaleTextInputStream text(stream, wxT(" \t"), wxConvUTF8);
    wxString last;
    return ReadBlock(text, last);
}

bool SubjectTimedData::ReadBlock(wxCLocaleTextInputStream& text, wxString& last)
{
    CSubjectReadState state;
    return ReadBlock(text, last, state);
}

// Reads up to the test's or the subject's end marker, or the end of the input. Lines with unknown
// keys are passed over, including a begin marker still ahead of the data. True needs at least one
// AGE_HT_WT or CALCULATIONS line and no problem; a false result with an empty problem just means a
// block without data.
bool SubjectTimedData::ReadBlock(wxCLocaleTextInputStream& text, wxString& last, CSubjectReadState& state)
{
    ClearValues();
    bool hasData = false;
    wxString line;
    while (NextLine(text, line, state))
    {
        // Handed back so that the caller can tell which marker ended the block; a subject end
        // marker consumed here will not come up again in the stream.
        last = line;
        if (IsLine(line, TIMED_END) || IsLine(line, SUBJECT_END))
            break;
        const std::vector<wxString> f = SplitFields(line, wxT('^'));
        const wxString key = Field(f, 0);
        if (key == wxS("STARTTIME"))
        {
            wxDateTime when;
            if (ParseMemberStartTime(Field(f, 1), Field(f, 2), wxString(), when))
                m_start_time = when;
        }
        else if (key == wxS("AGE_HT_WT"))
        {
            int32_t age = 0;
            double height = 0.0, weight = 0.0;
            // Parsed into locals first, so a refused field leaves the age, height and weight
            // untouched.
            if (!IntField(f, 1, _("test's age"), age, state) || !DoubleField(f, 2, _("test's height"), height, state) ||
                !DoubleField(f, 3, _("test's weight"), weight, state))
                return false;
            // An age of 0, which is also what an empty field gives, keeps the default.
            if (age > 0)
                m_age = age;
            // Height and weight are raised to at least 1, so an empty or zero field cannot leave a
            // value of 0 or less.
            m_height = std::max(1.0, height);
            m_weight = std::max(1.0, weight);
            hasData = true;
        }
        else if (key == wxS("CALCULATIONS"))
        {
            const std::pair<int32_t*, wxString> ints[] = {{&m_max_hr, _("maximum heart rate")},
                                                          {&m_hr_at_threshold, _("heart rate at the threshold")},
                                                          {&m_hr_at_base, _("heart rate at rest")}};
            const std::pair<double*, wxString> doubles[] = {
                {&m_vo2_at_at, _("VO2 at the threshold")}, {&m_vo2_max, _("VO2 max")},
                {&m_vo2_at_base, _("VO2 at rest")},        {&m_vco2_max, _("VCO2 max")},
                {&m_vco2_at_threshold, _("VCO2 at the threshold")}, {&m_vco2_at_base, _("VCO2 at rest")},
                {&m_mean_rer, _("mean RER")},              {&m_mean_ree, _("mean REE")},
                {&m_mean_mets, _("mean METs")},            {&m_mean_ve, _("mean VE")}};
            const std::pair<int32_t*, wxString> recovery[] = {{&m_hr_rec1, _("first recovery heart rate")},
                                                              {&m_hr_rec2, _("second recovery heart rate")}};
            // Field 0 is the key. The index runs on through the three tables: whole numbers in
            // fields 1 to 3, decimals in 4 to 13, recovery rates in 14 and 15.
            size_t i = 1;
            for (const auto& [value, name] : ints)
                if (!IntField(f, i++, name, *value, state))
                    return false;
            for (const auto& [value, name] : doubles)
                if (!DoubleField(f, i++, name, *value, state))
                    return false;
            for (const auto& [value, name] : recovery)
                if (!IntField(f, i++, name, *value, state))
                    return false;
            hasData = true;
        }
    }
    return hasData && state.problem.empty();
}

CSubject::CSubject()
{
    Reset();
}

// Restores the defaults but keeps the current test's start time, which ReadFile and LoadFile rely
// on. The maximum heart rate of -1 stands for "not given"; ReadFile replaces it with a value
// worked out from the age.
void CSubject::Reset()
{
    const wxDateTime start = m_current_test.m_start_time;
    m_name = _("Name");
    m_age = 25;
    m_sex = 0;
    m_weight = 200;
    m_height = 72;
    m_weight_units = 1;
    m_height_units = 1;
    m_max_hr = -1;
    m_current_test = SubjectTimedData();
    m_current_test.m_start_time = start;
    m_history.clear();
    m_bp_systolic = {111, 114, 117};
    m_bp_diastolic = {67, 65, 63};
    m_bp_table.fill(0);
}

// Copies age, height and weight into the current test, converting when the unit code is 1: 72
// inches become 182.88 cm and 200 pounds about 90.9 kg. Any other code takes the number as it is.
// Neither Reset nor ReadFile calls this, so the copies follow a change only after a call.
void CSubject::UpdateMetricValues()
{
    m_current_test.m_age = m_age;
    m_current_test.m_height = m_height_units == 1 ? static_cast<double>(m_height) * 2.54 : m_height;
    m_current_test.m_weight = m_weight_units == 1 ? static_cast<double>(m_weight) / 2.2 : m_weight;
}

bool CSubject::operator==(const CSubject& o) const
{
    return m_name == o.m_name && m_age == o.m_age && m_sex == o.m_sex && m_weight == o.m_weight &&
           m_height == o.m_height && m_weight_units == o.m_weight_units && m_height_units == o.m_height_units &&
           m_max_hr == o.m_max_hr && m_current_test == o.m_current_test && m_history == o.m_history &&
           m_bp_systolic == o.m_bp_systolic && m_bp_diastolic == o.m_bp_diastolic && m_bp_table == o.m_bp_table;
}

bool CSubject::WriteFile(wxOutputStream& stream) const
{
    if (!stream.IsOk())
        return false;
    {
        // The inner scope ends this text stream before the tests open their own on the same
        // underlying stream.
        wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
        out << SUBJECT_BEGIN << "\n";
        // A name is one line of the file.
        out << "NAME: " << OneLineField(m_name, wxString()) << "\n";
        out << "AGE: " << m_age << "\n";
        out << "SEX: " << m_sex << "\n";
        out << "WEIGHT: " << m_weight_units << ": " << m_weight << "\n";
        out << "HEIGHT: " << m_height_units << ": " << m_height << "\n";
        out << "MAXHR: " << m_max_hr << "\n";
    }
    for (const SubjectTimedData& entry : m_history)
        if (!entry.WriteFile(stream))
            return false;
    // The current test is written last, as a block like those of the history. On reading, only its
    // start time tells it apart from them.
    if (!m_current_test.WriteFile(stream))
        return false;
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    out << "BP_CALIBRATION_VALUES:";
    // Written as systolic:diastolic pairs, so the defaults give 111:67:114:65:117:63:.
    for (size_t i = 0; i < BP_PAIRS; ++i)
        out << m_bp_systolic[i] << ":" << m_bp_diastolic[i] << ":";
    out << "\n" << "BP_CALIBRATION_TABLE:";
    for (uint8_t entry : m_bp_table)
        out << static_cast<int32_t>(entry) << ":";
    out << "\n" << SUBJECT_END << "\n";
    return stream.IsOk();
}

bool CSubject::ReadFile(wxInputStream& stream, const wxDateTime& currentTestStart)
{
    CSubjectReadState state;
    return ReadFile(stream, currentTestStart, state);
}

// Skips to the begin marker, then reads keyed lines and test blocks up to the end marker. Tests go
// into the history only; the current test keeps its start time and otherwise gets defaults. On
// false the subject holds defaults, and an empty state.problem means that no begin marker was
// found.
bool CSubject::ReadFile(wxInputStream& stream, const wxDateTime& currentTestStart, CSubjectReadState& state)
{
    Reset();
    wxDateTime thisTest = currentTestStart;
    // The file holds whole seconds, so the time to compare with is cut to the same precision.
    if (thisTest.IsValid())
        thisTest.SetMillisecond(0);
    wxCLocaleTextInputStream text(stream, wxT(" \t"), wxConvUTF8);
    wxString line;
    bool found = false;
    while (!found && NextLine(text, line, state))
        found = IsLine(line, SUBJECT_BEGIN);
    if (!found)
    {
        m_max_hr = 220 - m_age;
        return false;
    }
    std::unordered_set<time_t> seen;
    // A lambda, so that every refusal inside it leaves through one place, where the half-read
    // values are discarded.
    const auto read = [&]() -> bool {
        while (NextLine(text, line, state) && !IsLine(line, SUBJECT_END))
        {
            if (IsLine(line, TIMED_BEGIN))
            {
                // Counts every block, also those left out of the history below, so the bound
                // limits the work done and not just the entries kept. Exactly MAX_TESTS blocks are
                // still accepted.
                if (++state.tests > MAX_TESTS)
                    return Refuse(state, wxString::Format(_("it holds more than %zu tests"), MAX_TESTS));
                SubjectTimedData entry;
                wxString last;
                // A false result needs no check for a refusal here: the problem stays in the
                // state, which stops the next NextLine and makes the final return false. A block
                // enters the history only with data and a start time that is neither the current
                // test's nor one already seen; of duplicates, the first stays.
                const bool hasData = entry.ReadBlock(text, last, state);
                // A set, not a search of the list: a file of many entries reads in linear time.
                if (hasData && entry.HasStartTime() && !entry.SameStartTime(thisTest) &&
                    seen.insert(entry.m_start_time.GetTicks()).second)
                    m_history.push_back(entry);
                // The block ended at the subject's own end marker, which is now consumed; reading
                // on would run into whatever follows the subject.
                if (IsLine(last, SUBJECT_END))
                    break;
                continue;
            }
            const std::vector<wxString> f = SplitFields(line, wxT(':'));
            const wxString key = Field(f, 0);
            bool ok = true;
            double number = 0.0;
            if (key == wxS("NAME"))
                // The whole rest of the line: a name with a colon in it keeps its tail.
                m_name = line.AfterFirst(wxT(':')).Strip(wxString::both);
            else if (key == wxS("AGE"))
                ok = IntField(f, 1, _("age"), m_age, state);
            else if (key == wxS("SEX"))
                ok = IntField(f, 1, _("sex"), m_sex, state);
            else if (key == wxS("WEIGHT"))
            {
                // The unit comes before the number, as WriteFile puts it: "WEIGHT: 1: 200" is unit
                // 1, weight 200.
                ok = IntField(f, 1, _("weight unit"), m_weight_units, state) &&
                     DoubleField(f, 2, _("weight"), number, state);
                m_weight = static_cast<float>(number);
            }
            else if (key == wxS("HEIGHT"))
            {
                ok = IntField(f, 1, _("height unit"), m_height_units, state) &&
                     DoubleField(f, 2, _("height"), number, state);
                m_height = static_cast<float>(number);
            }
            else if (key == wxS("MAXHR"))
                ok = IntField(f, 1, _("maximum heart rate"), m_max_hr, state);
            else if (key == wxS("BP_CALIBRATION_VALUES"))
            {
                // Pair i sits in fields 2i+1 and 2i+2, so the pair with index 2 comes from fields
                // 5 and 6.
                size_t next = 1;
                for (size_t i = 0; ok && i < BP_PAIRS && next < f.size(); ++i)
                    ok = IntField(f, next++, _("blood-pressure calibration value"), m_bp_systolic[i], state) &&
                         IntField(f, next++, _("blood-pressure calibration value"), m_bp_diastolic[i], state);
            }
            else if (key == wxS("BP_CALIBRATION_TABLE"))
            {
                // Entry i is in field i+1, after the key. Entries beyond the last field keep the 0
                // from Reset, and fields beyond the table's size are ignored.
                for (size_t i = 0; ok && i < BP_TABLE_SIZE && i + 1 < f.size(); ++i)
                {
                    int32_t entry = 0;
                    ok = IntField(f, i + 1, _("blood-pressure calibration table entry"), entry, state);
                    // Only the low byte is kept: 300 is stored as 44 and -1 as 255.
                    m_bp_table[i] = static_cast<uint8_t>(static_cast<uint32_t>(entry) & 0xFF);
                }
            }
            if (!ok)
                return false;
        }
        // The loop also ends when a line is too long or a block was refused, so the recorded
        // problem decides the result.
        return state.problem.empty();
    };
    if (!read())
    {
        // Drops what was read before the refusal. The age is then the default 25, which gives a
        // maximum heart rate of 195.
        Reset();
        m_max_hr = 220 - m_age;
        return false;
    }
    // Covers a missing MAXHR line, which leaves -1, as well as a stored 0 or negative value. An
    // age of 40 gives 180.
    if (m_max_hr < 1)
        m_max_hr = 220 - m_age;
    return true;
}

// Writes a temporary file first and renames it over the target, so a failed write leaves the
// previous subject file as it was.
bool CSubject::SaveFile(const wxString& path, wxString& error) const
{
    CSavingFile::RemoveStale(path);
    const wxString temporary = CSavingFile::PathFor(path);
    bool ok = false;
    {
        // Silences the library's own log messages; the caller learns of a failure through the
        // return value and the error text.
        wxLogNull quiet;
        {
            wxFileOutputStream file(temporary);
            ok = file.IsOk() && WriteFile(file);
            // Close comes first in the expression so that it runs even after a failed write. Its
            // result counts, since buffered data may fail to reach the disk only here. The file
            // has to be closed before it is renamed.
            ok = file.Close() && ok;
        }
        if (ok)
            ok = wxRenameFile(temporary, path, true);
        // Reached after a failed write and after a failed rename; either way the temporary file is
        // not left behind.
        if (!ok && wxFileName::FileExists(temporary))
            wxRemoveFile(temporary);
    }
    if (!ok)
        error = wxString::Format(_("Could not write the subject file %s."), path);
    return ok;
}

// Fills a separate object and takes it over only on success, so after any failure this subject is
// unchanged and error says why.
bool CSubject::LoadFile(const wxString& path, const wxDateTime& currentTestStart, wxString& error)
{
    wxLogNull quiet;
    // Binary mode, so that the bytes read match the file's length; text mode may translate line
    // ends and make the size check below fail.
    wxFFile file(path, "rb");
    if (!file.IsOpened())
    {
        error = wxString::Format(_("Could not open the subject file %s."), path);
        return false;
    }
    // Read whole (it is small) and refused at once when it is not.
    const wxFileOffset length = file.Length();
    // The sign is tested before the cast, which would turn a negative length into a huge number.
    // The bound is checked before the buffer is allocated.
    if (length < 0 || static_cast<uint64_t>(length) > MAX_FILE_BYTES)
    {
        error = wxString::Format(_("%s is not a subject file: it is larger than %zu MB."), path, MAX_FILE_BYTES >> 20);
        return false;
    }
    std::string bytes(static_cast<size_t>(length), '\0');
    if (file.Read(bytes.data(), bytes.size()) != bytes.size())
    {
        error = wxString::Format(_("Could not read the subject file %s."), path);
        return false;
    }
    // The memory stream reads straight from bytes without copying, so bytes has to stay alive and
    // unchanged until the read is done.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    CSubject read;
    // ReadFile's Reset keeps this start time, so the running test does not lose its own when the
    // loaded subject replaces this one.
    read.m_current_test.m_start_time = m_current_test.m_start_time;
    CSubjectReadState state;
    if (!read.ReadFile(in, currentTestStart, state))
    {
        error = state.problem.empty() ? wxString::Format(_("%s holds no subject data."), path)
                                      : wxString::Format(_("%s cannot be loaded: %s."), path, state.problem);
        return false;
    }
    *this = read;
    return true;
}
