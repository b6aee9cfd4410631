#include "metabolic/Subject.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/SavingFile.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

std::atomic<CSubject*> g_current_subject{nullptr};

namespace
{
const wxString SUBJECT_BEGIN = wxS("BEGIN_SUBJECT_METABOLIC_DATA:");
const wxString SUBJECT_END = wxS("END_SUBJECT_METABOLIC_DATA:");
const wxString TIMED_BEGIN = wxS("METABOLIC_SUBJECT_TIMED_DATA_BEGIN");
const wxString TIMED_END = wxS("METABOLIC_SUBJECT_TIMED_DATA_END");
const wxString START_TIME_FORMAT = wxS("%Y-%m-%d^%H:%M:%S");

// Markers and keys are whole lines or whole first fields: a name or any other
// text that merely contains one can neither end a block nor start another.
bool IsLine(const wxString& line, const wxString& marker)
{
    return line.Strip(wxString::both) == marker;
}

wxString Field(const std::vector<wxString>& fields, size_t i)
{
    return i < fields.size() ? fields[i].Strip(wxString::both) : wxString();
}

int32_t ToInt(const wxString& text)
{
    long value = 0;
    if (!text.Strip(wxString::both).ToCLong(&value))
        return 0;
    return static_cast<int32_t>(std::clamp<long>(value, std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

// A value too large for a float (or not finite) cannot be a body measure.
double ToDouble(const wxString& text)
{
    const double value = CLocaleStringToDouble(text.Strip(wxString::both), wxT('.'));
    return std::isfinite(value) && std::fabs(value) < 1e30 ? value : 0.0;
}

// A stream that is exhausted or failed gives no more lines.
bool NextLine(wxCLocaleTextInputStream& text, wxString& line)
{
    wxInputStream& stream = text.GetInputStream();
    if (!stream.IsOk())
        return false;
    line = text.ReadLine();
    return !(line.empty() && !stream.IsOk());
}

} // namespace

void SubjectTimedData::ClearValues()
{
    const wxDateTime start = m_start_time;
    *this = SubjectTimedData();
    m_start_time = start;
}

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
    if (m_start_time.IsValid())
        out << "STARTTIME^" << m_start_time.Format(START_TIME_FORMAT) << "\n";
    out << "AGE_HT_WT^" << m_age << "^" << m_height << "^" << m_weight << "^" << "\n";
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
    ClearValues();
    bool hasData = false;
    wxString line;
    while (NextLine(text, line))
    {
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
            const int32_t age = ToInt(Field(f, 1));
            if (age > 0)
                m_age = age;
            m_height = std::max(1.0, ToDouble(Field(f, 2)));
            m_weight = std::max(1.0, ToDouble(Field(f, 3)));
            hasData = true;
        }
        else if (key == wxS("CALCULATIONS"))
        {
            size_t i = 1;
            m_max_hr = ToInt(Field(f, i++));
            m_hr_at_threshold = ToInt(Field(f, i++));
            m_hr_at_base = ToInt(Field(f, i++));
            for (double* d : {&m_vo2_at_at, &m_vo2_max, &m_vo2_at_base, &m_vco2_max, &m_vco2_at_threshold,
                              &m_vco2_at_base, &m_mean_rer, &m_mean_ree, &m_mean_mets, &m_mean_ve})
                *d = ToDouble(Field(f, i++));
            m_hr_rec1 = ToInt(Field(f, i++));
            m_hr_rec2 = ToInt(Field(f, i++));
            hasData = true;
        }
    }
    return hasData;
}

CSubject::CSubject()
{
    Reset();
}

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
    if (!m_current_test.WriteFile(stream))
        return false;
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    out << "BP_CALIBRATION_VALUES:";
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
    Reset();
    wxDateTime thisTest = currentTestStart;
    if (thisTest.IsValid())
        thisTest.SetMillisecond(0);
    wxCLocaleTextInputStream text(stream, wxT(" \t"), wxConvUTF8);
    wxString line;
    bool found = false;
    while (!found && NextLine(text, line))
        found = IsLine(line, SUBJECT_BEGIN);
    if (!found)
    {
        m_max_hr = 220 - m_age;
        return false;
    }
    std::unordered_set<time_t> seen;
    while (NextLine(text, line) && !IsLine(line, SUBJECT_END))
    {
        if (IsLine(line, TIMED_BEGIN))
        {
            SubjectTimedData entry;
            wxString last;
            const bool hasData = entry.ReadBlock(text, last);
            // A set, not a search of the list: a file of many entries reads in linear time.
            if (hasData && entry.HasStartTime() && !entry.SameStartTime(thisTest) &&
                seen.insert(entry.m_start_time.GetTicks()).second)
                m_history.push_back(entry);
            if (IsLine(last, SUBJECT_END))
                break;
            continue;
        }
        const std::vector<wxString> f = SplitFields(line, wxT(':'));
        const wxString key = Field(f, 0);
        if (key == wxS("NAME"))
            // The whole rest of the line: a name with a colon in it keeps its tail.
            m_name = line.AfterFirst(wxT(':')).Strip(wxString::both);
        else if (key == wxS("AGE"))
            m_age = ToInt(Field(f, 1));
        else if (key == wxS("SEX"))
            m_sex = ToInt(Field(f, 1));
        else if (key == wxS("WEIGHT"))
        {
            m_weight_units = ToInt(Field(f, 1));
            m_weight = static_cast<float>(ToDouble(Field(f, 2)));
        }
        else if (key == wxS("HEIGHT"))
        {
            m_height_units = ToInt(Field(f, 1));
            m_height = static_cast<float>(ToDouble(Field(f, 2)));
        }
        else if (key == wxS("MAXHR"))
            m_max_hr = ToInt(Field(f, 1));
        else if (key == wxS("BP_CALIBRATION_VALUES"))
        {
            size_t next = 1;
            for (size_t i = 0; i < BP_PAIRS && next < f.size(); ++i)
            {
                m_bp_systolic[i] = ToInt(Field(f, next++));
                m_bp_diastolic[i] = ToInt(Field(f, next++));
            }
        }
        else if (key == wxS("BP_CALIBRATION_TABLE"))
        {
            for (size_t i = 0; i < BP_TABLE_SIZE && i + 1 < f.size(); ++i)
                m_bp_table[i] = static_cast<uint8_t>(static_cast<uint32_t>(ToInt(Field(f, i + 1))) & 0xFF);
        }
    }
    if (m_max_hr < 1)
        m_max_hr = 220 - m_age;
    return true;
}

bool CSubject::SaveFile(const wxString& path, wxString& error) const
{
    CSavingFile::RemoveStale(path);
    const wxString temporary = CSavingFile::PathFor(path);
    bool ok = false;
    {
        wxLogNull quiet;
        {
            wxFileOutputStream file(temporary);
            ok = file.IsOk() && WriteFile(file);
            ok = file.Close() && ok;
        }
        if (ok)
            ok = wxRenameFile(temporary, path, true);
        if (!ok && wxFileName::FileExists(temporary))
            wxRemoveFile(temporary);
    }
    if (!ok)
        error = wxString::Format(_("Could not write the subject file %s."), path);
    return ok;
}

bool CSubject::LoadFile(const wxString& path, const wxDateTime& currentTestStart, wxString& error)
{
    wxLogNull quiet;
    wxFileInputStream file(path);
    if (!file.IsOk())
    {
        error = wxString::Format(_("Could not open the subject file %s."), path);
        return false;
    }
    CSubject read;
    read.m_current_test.m_start_time = m_current_test.m_start_time;
    if (!read.ReadFile(file, currentTestStart))
    {
        error = wxString::Format(_("%s holds no subject data."), path);
        return false;
    }
    *this = read;
    return true;
}
