// The function columns of the analysis and spectrum windows, which the data
// module keeps so that they are saved with the settings and shared by all
// windows, and the list of recently used data files.
#include "datamodule/DataModule.h"

#include "analysis/SpectrumValues.h"
#include "foundation/DiagnosticLog.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace
{
// One function group of a window: its first command id and its name list (the
// group title, a semicolon, the names separated by commas).
struct FnColumnGroup
{
    int first_id;
    const wchar_t* list;
};

const FnColumnGroup ANALYSIS_FN_GROUPS[] = {
    {20116, L"General;Value1,Value2,Time1,Time2,V2-V1,T2-T1,Max,Min,Mean,Max-Min,Mark,Unit,RMS,StdDev,"
            L"Events-#Zero Crossings,Time @ Max,Time @ Min,Max-Baseline,Min-Baseline,Tmax-T1,Tmin-T1, Baseline"},
    {20217, L"Derivative;dV1/dt,dV2/dt,Max dV/dt,Min dV/dt,Mean dV/dt,"},
    {20317, L"Integral(Area);Area,Abs. Area,Int,Abs Int,Area-Cursors,Abs. Area-Cursors,"},
    {20417, L"NIBP;Systolic(V1),Mean(V2),Diastolic((3*V2-V1)/2),"},
};
// The id after the last range of each window.
constexpr int ANALYSIS_FN_END = 20818;
constexpr int SPECTRUM_FN_FIRST = 21524;
constexpr int SPECTRUM_FN_SECOND = 21725;
constexpr int SPECTRUM_FN_END = 22226;

// The name at position index of a list: tokens split at every semicolon and
// comma with their blanks kept; the first is the title, and an index beyond
// the list gives its last name.
wxString FnColumnName(const wxString& list, int index)
{
    wxStringTokenizer tokens(list, wxS(";,"), wxTOKEN_STRTOK);
    wxString name = tokens.GetNextToken();
    for (int taken = 0; taken <= index && tokens.HasMoreTokens(); ++taken)
        name = tokens.GetNextToken();
    return name;
}

void ReplaceFnColumn(std::vector<FnColumnInfo>& columns, const FnColumnInfo& column, int at)
{
    if (at < 0 || static_cast<size_t>(at) >= columns.size())
    {
        columns.push_back(column);
        return;
    }
    FnColumnInfo& target = columns[static_cast<size_t>(at)];
    target.fn_group = column.fn_group;
    target.fn_index = column.fn_index;
    target.col_label = column.col_label;
}

void ChangeFnColumns(std::vector<FnColumnInfo>& columns, int fn_id, int column, bool analysis)
{
    if (fn_id == -1)
    {
        if (column >= 0 && static_cast<size_t>(column) < columns.size())
            columns.erase(columns.begin() + column);
        return;
    }
    ReplaceFnColumn(columns, CDataModule::FunctionColumn(fn_id, analysis), column);
}
} // namespace

FnColumnInfo CDataModule::FunctionColumn(int fn_id, bool analysis)
{
    FnColumnInfo column;
    column.fn_group = -1;
    column.fn_index = 0;
    column.col_width = FnColumnInfo::DEFAULT_WIDTH;
    if (analysis)
    {
        const int groups = static_cast<int>(std::size(ANALYSIS_FN_GROUPS));
        for (int g = 0; g < groups; ++g)
        {
            const int first = ANALYSIS_FN_GROUPS[g].first_id;
            const int next = g + 1 < groups ? ANALYSIS_FN_GROUPS[g + 1].first_id : ANALYSIS_FN_END;
            if (fn_id < first || fn_id >= next)
                continue;
            column.fn_group = g;
            column.fn_index = fn_id - first;
            column.col_label = FnColumnName(ANALYSIS_FN_GROUPS[g].list, column.fn_index);
            return column;
        }
        return column;
    }
    // The spectrum window's lists are those of its value table.
    const int firsts[] = {SPECTRUM_FN_FIRST, SPECTRUM_FN_SECOND, SPECTRUM_FN_END};
    for (int g = 0; g < 2; ++g)
    {
        if (fn_id < firsts[g] || fn_id >= firsts[g + 1])
            continue;
        column.fn_group = g;
        column.fn_index = fn_id - firsts[g];
        const std::vector<wxString>& names = spectrum::ParameterNames(g);
        if (!names.empty())
            column.col_label = names[std::min(static_cast<size_t>(column.fn_index), names.size() - 1)];
        return column;
    }
    return column;
}

void CDataModule::AddReplaceAwinFn(int fn_id, int column)
{
    WriteDiagnosticLog(
        wxString::Format(wxT("CDataModule::AddReplaceAwinFn: fn_id = %d  column = %d \n"), fn_id, column));
    ChangeFnColumns(m_awin_fns, fn_id, column, true);
}

int CDataModule::AnalysisFnGroupCount()
{
    return static_cast<int>(std::size(ANALYSIS_FN_GROUPS));
}

int CDataModule::AnalysisFnFirstId(int group)
{
    return group >= 0 && group < AnalysisFnGroupCount() ? ANALYSIS_FN_GROUPS[group].first_id : -1;
}

wxString CDataModule::AnalysisFnGroupTitle(int group)
{
    if (group < 0 || group >= AnalysisFnGroupCount())
        return wxString();
    return wxString(ANALYSIS_FN_GROUPS[group].list).BeforeFirst(wxS(';'));
}

std::vector<wxString> CDataModule::AnalysisFnNames(int group)
{
    std::vector<wxString> names;
    if (group < 0 || group >= AnalysisFnGroupCount())
        return names;
    wxStringTokenizer tokens(wxString(ANALYSIS_FN_GROUPS[group].list).AfterFirst(wxS(';')), wxS(","),
                             wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        names.push_back(tokens.GetNextToken());
    return names;
}

std::vector<std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT>> CDataModule::GetIMUDisplayChannels()
{
    return IMUUnitChannels(m_imu_settings, [this](int mapped) { return FindDsplChannelByMappedIndex(mapped); });
}

void CDataModule::AddReplaceFftFn(int fn_id, int column)
{
    ChangeFnColumns(m_fftwin_fns, fn_id, column, false);
}

void CDataModule::AddRecentFile(const wxString& path)
{
    if (wxFileName(path).GetExt() == wxS("kymdata"))
        AddFileToHistory(path);
}

wxString CDataModule::GetRecentFile(int n) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_recent_files.size())
        return wxString();
    return m_recent_files[static_cast<size_t>(n)];
}
