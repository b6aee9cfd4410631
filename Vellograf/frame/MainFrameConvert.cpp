// Data files of the first product version ("kyd") are turned into current data
// files by an outside converter that the administrator installs beside the
// program. The frame runs it with an argument vector, shows its progress lines
// and counts a conversion as done only when the converter wrote the output
// file during this run.
#include "frame/MainFrame.h"

#include "foundation/DiagnosticLog.h"
#include "platform/LineReadingProcess.h"

#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace
{
// A converter that says nothing for this long is taken to hang and is ended.
constexpr auto CONVERTER_SILENCE_LIMIT = std::chrono::seconds(120);
// After "Done" the converter may still be closing its file.
constexpr auto CONVERTER_EXIT_WAIT = std::chrono::seconds(30);

std::optional<std::filesystem::file_time_type> WriteTime(const wxString& path)
{
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path.utf8_string()), ec);
    if (ec)
        return std::nullopt;
    return time;
}
}   // namespace

const wxString CMainFrame::CONVERTER_NAME = wxT("kYmFileConverter.exe");

wxString CMainFrame::DefaultConverterPath()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + wxFileName::GetPathSeparator() +
           CONVERTER_NAME;
}

bool CMainFrame::ConverterAvailable()
{
    if (wxFileName(m_converter_path).IsAbsolute() && wxFileExists(m_converter_path))
        return true;
    wxLogMessage(_("Error: Unable to find kYmFileConverter.exe to convert Vellograf1 files"));
    return false;
}

void CMainFrame::ShowConversionProgress(int count)
{
    if (m_status_gauge)
        m_status_gauge->SetValue(std::clamp(count, 0, m_status_gauge->GetRange()));
}

bool CMainFrame::RunConverter(const wxString& input, const wxString& output_folder, const wxString& output,
                              bool name_input)
{
    const auto before = WriteTime(output);
    CLineReadingProcess converter;
    int count = 0;
    SetStatusText(_("Converting File"), 0);
    ShowConversionProgress(0);
    if (converter.Start({m_converter_path, input, output_folder}))
    {
        wxString current = wxT("None");
        auto last_output = std::chrono::steady_clock::now();
        while (!current.StartsWith(wxT("Done")) && converter.IsRunning())
        {
            for (const wxString& line : converter.ReadLines(10))
            {
                current = line;
                last_output = std::chrono::steady_clock::now();
                if (line.Contains(wxT("Creating blk")))
                    count = 0;
                SetStatusText(name_input ? input + wxT(" : ") + line : line, 0);
                ShowConversionProgress(++count);
                if (current.StartsWith(wxT("Done")))
                    break;
            }
            // Windows stay disabled meanwhile: no command may close the frame or
            // start a second conversion under this one.
            wxSafeYield(nullptr, true);
            if (std::chrono::steady_clock::now() - last_output > CONVERTER_SILENCE_LIMIT)
                break;
        }
        const auto done_at = std::chrono::steady_clock::now();
        while (converter.IsRunning() && std::chrono::steady_clock::now() - done_at < CONVERTER_EXIT_WAIT)
        {
            converter.ReadLines(10);
            wxSafeYield(nullptr, true);
        }
        converter.Kill();
    }
    // A file left by an earlier run is no proof that this one worked.
    const auto after = WriteTime(output);
    return after && (!before || *after != *before);
}

bool CMainFrame::ConvertVG1File(const wxString& input, const wxString& output_folder)
{
    WriteDiagnosticLog(wxT("CMainFrame::ConvertVG1File enter:") + input + wxT(": Output Dir: ") + output_folder +
                    wxT("\n"));
    if (!ConverterAvailable())
        return false;
    wxBusyCursor busy;
    const wxString output =
        output_folder + wxFileName::GetPathSeparator() + wxFileName(input).GetName() + wxT(".kymdata");
    if (RunConverter(input, output_folder, output, true))
    {
        SetStatusText(wxString::Format(_("VelloGraf1 file has been converted to %s"), output), 0);
        ShowConversionProgress(0);
        return true;
    }
    wxLogMessage(_("Error: Unable to convert %s"), input);
    return false;
}

void CMainFrame::ConvertVG1FilesInDir(const wxString& folder, const wxString& output_folder)
{
    WriteDiagnosticLog(wxT("CMainFrame::ConvertVG1FilesInDir enter:") + folder + wxT(": Output Dir: ") +
                    output_folder + wxT("\n"));
    if (!wxDirExists(folder))
        return;
    wxDir dir;
    {
        wxLogNull quiet;
        if (!dir.Open(folder))
            return;
    }
    std::vector<wxString> entries;
    wxString name;
    // Links to folders are not followed: one pointing back up would never end.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN | wxDIR_NO_FOLLOW);
         more; more = dir.GetNext(&name))
        entries.push_back(name);
    for (const wxString& entry : entries)
    {
        const wxString path = folder + wxFileName::GetPathSeparator() + entry;
        const bool has_ext = entry.Contains(wxT("."));
        if (has_ext && entry.AfterLast('.').IsSameAs(wxT("kyd"), false))
        {
            ConvertVG1File(path, output_folder);
            continue;
        }
        std::error_code ec;
        if (!has_ext && !std::filesystem::is_symlink(std::filesystem::path(path.utf8_string()), ec))
            ConvertVG1FilesInDir(path, output_folder);
    }
}

void CMainFrame::OnBatchConvertVG1Files(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnBatchConvertVG1Files enter: \n"));
    if (!ConverterAvailable())
        return;
    const wxString from = ChooseFolder(_("Choose the directory containing v1.x files"), true);
    if (from.empty())
        return;
    const wxString to = ChooseFolder(_("Choose the directory to save converted files"), false);
    if (to.empty())
        return;
    ConvertVG1FilesInDir(from, to);
    SetStatusText(_("Done Converting Files."), 0);
    ShowConversionProgress(0);
}

wxString CMainFrame::ChooseFolder(const wxString& message, bool must_exist)
{
    wxDirDialog dialog(this, message, wxEmptyString,
                       wxDD_DEFAULT_STYLE | (must_exist ? wxDD_DIR_MUST_EXIST : 0), wxDefaultPosition,
                       wxDefaultSize, wxT("wxDirCtrl"));
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

// Opening a version-1 file converts it beside itself, then loads the result.
int CMainFrame::OpenVersion1File(wxString& path)
{
    if (!ConverterAvailable())
        return -1;
    wxBusyCursor busy;
    wxFileName converted(path);
    converted.SetExt(wxT("kymdata"));
    if (!RunConverter(path, wxFileName(path).GetPath(), converted.GetFullPath(), false))
        return -1;
    path = converted.GetFullPath();
    wxLogMessage(_("VelloGraf1 file has been converted to %s"), path);
    return 0;
}
