// Small services of the data module for the document, the main frame and the
// other windows: journal file paths, the last error's text, the modified test,
// the script entries, the media image hand-over and a stimulator settings file
// loaded into one output.
#include "datamodule/DataModule.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "foundation/Folders.h"
#include "foundation/ResultCodes.h"
#include "channels/StimulatorSettingsFile.h"

#include <wx/filename.h>
#include <wx/menu.h>

namespace
{
constexpr int SERVICES_NO_SCRIPT = 75;
} // namespace

wxString CDataModule::GetJournalFilePath() const
{
    return m_working_folder + wxFileName::GetPathSeparator() + wxS("journal.xml");
}

wxString CDataModule::GetJournalTableFilePath() const
{
    return m_working_folder + wxFileName::GetPathSeparator() + wxS("jrnl_table.txt");
}

wxString CDataModule::GetLastErrorText() const
{
    const wxString text = GetErrorText(m_last_error);
    WriteDiagnosticLog(text);
    return text;
}

bool CDataModule::IsModified() const
{
    return m_total_time > 0.0 && m_modified_flags != 0;
}

int CDataModule::GetScriptInfo(int n, wxString& exportFile, int& points, int& choice) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_scripts.size())
        return SERVICES_NO_SCRIPT;
    const ScriptingInfo& script = m_scripts[static_cast<size_t>(n)];
    exportFile = script.m_exportFilePath;
    points = script.m_numPoints;
    choice = script.m_exportMode - 1;
    return vgf::RESULT_OK;
}

const wxImage& CDataModule::TakeMediaImage(int x, int y)
{
    if (!m_media_path.empty() && IsAcquiring())
    {
        AddMarkAt(wxFileName(m_media_path).GetFullName(), -1, -1, MEDIA_MARK_KIND);
        if (m_eye_link_on)
            SendUserData(wxString::Format(wxS("IMAGE:%d:%d:"), x, y) + m_media_path);
        m_media_path.clear();
    }
    return m_media_bitmap;
}

// The macro's road to a settings file takes the same checks as the stimulator
// page's Import: a damaged file or a mode the output lacks changes nothing.
CDacChannelSettings* CDataModule::LoadOutputSettingsFile(int n, const wxString& path)
{
    std::vector<CDacChannelSettings>& outputs = m_acq_settings.m_output_settings;
    if (n < 0 || static_cast<size_t>(n) >= outputs.size())
        return nullptr;
    CDacChannelSettings& stored = outputs[static_cast<size_t>(n)];
    CDacChannelSettings imported(stored);
    if (ImportStimulatorSettings(stored, path, imported) != StimulatorFileResult::OK)
        return nullptr;
    stored = imported;
    return &stored;
}

int CDataModule::HideChannel(int mappedNumber, bool disable)
{
    WriteDiagnosticLog(wxString::Format(wxT("CDataModule::HideChannel:ch_mapped_index = %d \n"), mappedNumber));
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    if (mappedNumber >= 0 && static_cast<size_t>(mappedNumber) < m_acq_settings.m_displayed.size())
        m_acq_settings.m_displayed.reset(static_cast<size_t>(mappedNumber));
    if (!disable || mappedNumber < 0)
        return vgf::RESULT_OK;
    std::vector<CChannelUnitsSettings>* lists[4] = {
        &m_acq_settings.GetAnalogUnitsSettings(), &m_acq_settings.GetOutputUnitsSettings(),
        &m_acq_settings.GetDigitalInputUnitsSettings(), &m_acq_settings.GetComputedUnitsSettings()};
    for (int kind = 3; kind >= 0; --kind)
    {
        if (mappedNumber < DISPLAY_KIND_BASES[kind])
            continue;
        const size_t index = static_cast<size_t>(mappedNumber - DISPLAY_KIND_BASES[kind]);
        if (index < lists[kind]->size())
            (*lists[kind])[index].SetModeIndex(-1);
        break;
    }
    return vgf::RESULT_OK;
}

int CDataModule::InvertChannel(int kind, int index)
{
    if (IsAcquiring())
        return vgf::RESULT_OK;
    for (COnlineBlock& block : m_block_list)
        block.InvertChannel(kind, index, true);
    PostEvent(wxEVT_REDRAW);
    return vgf::RESULT_OK;
}

void CDataModule::AppendScriptMenuItems(wxMenu* menu, int firstId, int limit) const
{
    if (menu == nullptr)
        return;
    int id = firstId;
    for (const ScriptingInfo& script : m_scripts)
    {
        if (id - firstId >= limit)
            break;
        // A "&" in the user's text would otherwise become a mnemonic.
        wxString label = script.m_menuText;
        label.Replace(wxS("&"), wxS("&&"));
        menu->Append(id++, label, wxEmptyString, wxITEM_NORMAL);
    }
}
