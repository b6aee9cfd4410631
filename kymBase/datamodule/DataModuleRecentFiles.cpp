// The function columns of the analysis and spectrum windows, which the data
// module keeps so that they are saved with the settings and shared by all
// windows, and the list of recently used data files.
#include "datamodule/DataModule.h"

#include "analysis/MeasurementLists.h"
#include "foundation/DiagnosticLog.h"

#include <wx/filename.h>

#include <algorithm>

namespace
{
using Lists = CMeasurementLists;

// A position outside the list, such as -1, means append.
void ReplaceFnColumn(std::vector<FnColumnInfo>& columns, const FnColumnInfo& column, int at)
{
    if (at < 0 || static_cast<size_t>(at) >= columns.size())
    {
        columns.push_back(column);
        return;
    }
    // Just the function and its label are exchanged. The column's width and its fit_to_values flag
    // stay as they were, so replacing a function does not undo the layout.
    FnColumnInfo& target = columns[static_cast<size_t>(at)];
    target.fn_group = column.fn_group;
    target.fn_index = column.fn_index;
    target.col_label = column.col_label;
}

// An fn_id of -1 is the request to delete the column; any other id replaces or appends. Deleting
// at a position outside the list changes nothing.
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

// Starts from a column with group -1 and the default width, and returns it in that state, without
// a label, when FromCommand does not recognise the id in the chosen list.
FnColumnInfo CDataModule::FunctionColumn(int fn_id, bool analysis)
{
    FnColumnInfo column;
    column.fn_group = -1;
    column.fn_index = 0;
    column.col_width = FnColumnInfo::DEFAULT_WIDTH;
    column.fit_to_values = true;
    const Lists::EList list = analysis ? Lists::EList::Parameters : Lists::EList::Spectrum;
    int32_t group = 0, index = 0;
    if (!Lists::FromCommand(list, fn_id, group, index))
        return column;
    column.fn_group = group;
    column.fn_index = index;
    // An id beyond the group's names labels its column with the last name.
    const std::vector<wxString>& names = Lists::Category(list, group).names;
    // With five names, index 7 is held to 4. The test for an empty list must come first, because
    // size() - 1 would wrap around to a huge number.
    if (!names.empty())
        column.col_label = names[std::min(static_cast<size_t>(index), names.size() - 1)];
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
    return Lists::CategoryCount(Lists::EList::Parameters);
}

// Gives -1 for a group outside the list, which also keeps the index into PARAMETER_BASES within
// the group count.
int CDataModule::AnalysisFnFirstId(int group)
{
    return group >= 0 && group < AnalysisFnGroupCount() ? Lists::PARAMETER_BASES[group] : -1;
}

wxString CDataModule::AnalysisFnGroupTitle(int group)
{
    return Lists::Category(Lists::EList::Parameters, group).label;
}

std::vector<wxString> CDataModule::AnalysisFnNames(int group)
{
    return Lists::Category(Lists::EList::Parameters, group).names;
}

std::vector<std::array<CDisplayChannel*, IMUSettings::SLOT_COUNT>> CDataModule::GetIMUDisplayChannels()
{
    // The lambda turns the mapped indices of the settings into display channels. The result holds
    // pointers to channels, not copies of them.
    return IMUUnitChannels(m_imu_settings, [this](int mapped) { return FindDsplChannelByMappedIndex(mapped); });
}

void CDataModule::AddReplaceFftFn(int fn_id, int column)
{
    ChangeFnColumns(m_fftwin_fns, fn_id, column, false);
}

void CDataModule::AddRecentFile(const wxString& path)
{
    // The comparison is exact and case-sensitive, so exports and other file types do not enter the
    // history.
    if (wxFileName(path).GetExt() == wxS("kymdata"))
        AddFileToHistory(path);
}

wxString CDataModule::GetRecentFile(int n) const
{
    // Positions count from 0; one outside the list gives an empty string, so a caller can ask
    // without knowing the length.
    if (n < 0 || static_cast<size_t>(n) >= m_recent_files.size())
        return wxString();
    return m_recent_files[static_cast<size_t>(n)];
}
