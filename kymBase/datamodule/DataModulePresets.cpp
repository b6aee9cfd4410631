// Preset-mark keys, the user's scripts and the column titles of the journal texts.
#include "datamodule/DataModule.h"

#include "platform/ScriptRunner.h"

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/intl.h>

// The title is looked up in order: a preset text stored for the key wins, even an empty one, and
// the names built below serve keys past the end of the stored list. A negative key matches none of
// the ranges and falls through to the last line.
wxString CDataModule::GetPresetMarkText(int key) const
{
    if (key >= 0 && static_cast<size_t>(key) < m_preset_marks.size())
        return m_preset_marks[static_cast<size_t>(key)];
    // Keys 0 to 11 become F1 to F12, so key 4 reads "F5".
    if (key >= 0 && key < 12)
        return wxString::Format(wxS("F%d"), key + 1);
    // Keys 12 to 21 become Alt0 to Alt9; key 15 gives "Alt3".
    if (key >= 12 && key < 22)
        return wxString::Format(wxS("Alt%d"), key - 12);
    return wxString::Format(wxS("%s%d"), _("Mark"), key + 1);
}

int CDataModule::AddPresetMark(int key)
{
    // Resolved once, so the mark and its audit trail entry carry the same wording.
    const wxString text = GetPresetMarkText(key);
    if (IsAcquiring())
        AddMarkAt(text, -1, -1, 0);
    else
        AddMark(text, -1);
    WriteAuditTrail(3, _("Added PresetMark") + wxS(": ") + text);
    return 0;
}

// The test is a case-sensitive substring match on the extension alone, not on the whole path.
bool CDataModule::HasNumberedScriptFiles(const wxString& exportFile)
{
    const wxString ext = wxFileName(exportFile).GetExt();
    return ext.Contains(wxS("txt")) || ext.Contains(wxS("dat"));
}

// The folder is dropped: "/data/run.txt" with m = 2 gives "run2.txt". BuildScriptArguments hands
// the folder back separately, and the names are relative to it.
wxString CDataModule::NumberedScriptFileName(const wxString& exportFile, int m)
{
    const wxFileName file(exportFile);
    return wxString::Format(wxS("%s%d.%s"), file.GetName(), m, file.GetExt());
}

// The order is the program, the user's own words, then the data files. For "/data/run.txt" and a
// count of 3 the files are run1.txt, run2.txt and run3.txt, and folder becomes "/data". An
// extension that matches no branch adds no file, but folder is still set.
std::vector<wxString> CDataModule::BuildScriptArguments(const ScriptingInfo& info, int count, wxString& folder)
{
    std::vector<wxString> argv{info.m_programPath};
    // The user's parameters are split as a shell would split them, but no shell runs.
    for (const wxString& word : wxCmdLineParser::ConvertStringToArgs(info.m_parameters, wxCMD_LINE_SPLIT_UNIX))
        argv.push_back(word);
    // Cleared before the early return, so a script without an export file reports an empty folder,
    // which StartScript accepts.
    folder.clear();
    if (info.m_exportFilePath.empty())
        return argv;
    wxString ext;
    wxFileName::SplitPath(info.m_exportFilePath, &folder, nullptr, &ext);
    auto numbered = [&](int m) { return NumberedScriptFileName(info.m_exportFilePath, m); };
    if (HasNumberedScriptFiles(info.m_exportFilePath))
    {
        for (int m = 1; m <= count; ++m)
            argv.push_back(numbered(m));
    }
    else if (ext.Contains(wxS("mat")))
        argv.push_back(info.m_exportFilePath);
    else if (ext.Contains(wxS("xls")))
    {
        // A single workbook keeps its full path and unnumbered name; several are numbered from 1.
        // The match on "xls" takes in "xlsx" too.
        if (count == 1)
            argv.push_back(info.m_exportFilePath);
        else
            for (int m = 1; m <= count; ++m)
                argv.push_back(numbered(m));
    }
    return argv;
}

int CDataModule::StartScript(int index, int count)
{
    if (index < 0 || static_cast<size_t>(index) >= m_scripts.size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    wxString folder;
    const std::vector<wxString> argv = BuildScriptArguments(m_scripts[static_cast<size_t>(index)], count, folder);
    // The exported files are the script's input: only a folder named in full is used.
    if (!folder.empty() && !wxFileName(folder).IsAbsolute())
        return CScriptRunner::BAD_FOLDER;
    // The runner is created at the first start that passes the checks, which is why
    // GetRunningScriptCount has to allow for a null pointer.
    if (!m_script_runner)
        m_script_runner = std::make_unique<CScriptRunner>();
    return m_script_runner->Start(argv, folder, m_script_time_limit);
}

int CDataModule::RunScript(int index, int count)
{
    StartScript(index, count);
    return 0;
}

int CDataModule::GetRunningScriptCount() const
{
    return m_script_runner ? m_script_runner->GetRunningCount() : 0;
}

wxString CDataModule::GetExportSeparator() const
{
    static const wxChar* const SEPARATORS[] = {wxS("    "), wxS("\t"), wxS(", "), wxS("; "), wxS(": ")};
    const int32_t i = m_display_settings.m_data_separator;
    // A setting outside 0 to 4 falls back to the tab.
    return i >= 0 && i < 5 ? wxString(SEPARATORS[i]) : wxString(SEPARATORS[1]);
}

// Each title is followed by a separator, the last one included. With tabs and the columns Mean and
// Max, mode 0 gives "Title", "Mean" and "Max", each with a tab after it. The mode matters for
// kinds 1 and 2 alone; an unknown kind gives an empty string.
wxString CDataModule::GetFunctionTitlesText(int kind, const wxString& text, int mode) const
{
    const wxString separator = GetExportSeparator();
    wxString out;
    const std::vector<FnColumnInfo>* columns = nullptr;
    if (kind == 1 || kind == 2)
    {
        columns = &m_awin_fns;
        if (mode == 2)
        {
            // Mode 2 repeats the caller's text once per column instead of the labels, so the row
            // has as many fields as there are analysis columns.
            for (size_t i = 0; i < columns->size(); ++i)
                out << text << separator;
            return out;
        }
        if (mode == 0)
            out << _("Title") << separator;
    }
    else if (kind == 3)
        columns = &m_xywin_fns;
    else if (kind == 4)
        columns = &m_fftwin_fns;
    else
        return out;
    for (const FnColumnInfo& column : *columns)
        out << column.col_label << separator;
    return out;
}

wxString CDataModule::GetChannelJournalText(int mappedIndex, int windowKind)
{
    CDisplayChannel* channel = FindDsplChannelByMappedIndex(mappedIndex);
    if (channel == nullptr)
        return wxString();
    const wxString separator = GetExportSeparator();
    wxString out = channel->GetUnitsText() + separator;
    // Kinds 1 to 3 add the cursor values and end the line; for other kinds the text stops after
    // the units and their separator, without a line break.
    if (windowKind >= 1 && windowKind <= 3)
    {
        wxArrayString values;
        UpdateCursorTimes(*channel, values);
        for (const wxString& value : values)
            out << value << separator;
        out << wxS("\n");
    }
    return out;
}
