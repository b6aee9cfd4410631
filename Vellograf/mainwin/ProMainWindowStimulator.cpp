// The stimulator tool panel's commands, which the panel lets travel on to this
// window: apply the panel's list through the document with an output mask and
// a start flag, stop outputs through the data module, and edit the outputs on
// the preferences dialog's stimulator page.
#include "mainwin/ProMainWindow.h"

#include "channels/DacChannelSettings.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "mainwin/StimToolBarPanel.h"
#include "prefs/PrefDialog.h"

#include <wx/intl.h>
#include <wx/utils.h>

namespace
{
// Every output, across all devices.
constexpr int ALL_OUTPUTS = -1;
// Channel numbers of the outputs start here.
constexpr int FIRST_OUTPUT_CHANNEL = 65;
} // namespace

bool CProMainWindow::IsShiftHeld() const
{
    return m_shift_state ? m_shift_state() : wxGetKeyState(WXK_SHIFT);
}

int CProMainWindow::SelectedOutputBit() const
{
    const int index = m_stim_toolbar_panel ? m_stim_toolbar_panel->GetSelectedOutputIndex() : -1;
    // An output past the mask's 32 bits, or none, starts and stops nothing.
    if (index < 0 || index >= 32)
        return 0;
    return static_cast<int>(1u << index);
}

void CProMainWindow::ApplyStimulators(int mask, bool start)
{
    CStimToolBarPanel* panel = GetStimToolbarPanel();
    const std::vector<CDacChannelSettings>& outputs = panel->GetSettingsFromControls();
    if (m_stim_commands.apply)
        m_stim_commands.apply(outputs, mask, start);
    else if (m_doc)
        m_doc->SetOutputSettings(outputs, mask, start);
    panel->UpdateProtocolBar();
}

void CProMainWindow::StopStimulators(int mask)
{
    if (m_stim_commands.stop)
        m_stim_commands.stop(mask);
    else if (m_doc)
        m_doc->GetDataModule().RequestStopDacs(mask);
}

void CProMainWindow::OnStimApply(wxCommandEvent&)
{
    ApplyStimulators(IsShiftHeld() ? ALL_OUTPUTS : SelectedOutputBit(), true);
    // The mark names the selected output, also when Shift fired them all.
    if (m_doc && m_recording_state == STATE_RECORDING)
    {
        const CStimToolBarPanel* panel = GetStimToolbarPanel();
        m_doc->AddMarkAt(panel->GetSelectedStimulatorName() + _(" Fired"),
                         FIRST_OUTPUT_CHANNEL + panel->GetSelectedOutputIndex(), -1, 0);
    }
}

void CProMainWindow::OnStimStop(wxCommandEvent&)
{
    StopStimulators(SelectedOutputBit());
}

void CProMainWindow::OnStimApplyAll(wxCommandEvent&)
{
    ApplyStimulators(ALL_OUTPUTS, false);
}

void CProMainWindow::OnStimStopAll(wxCommandEvent&)
{
    StopStimulators(ALL_OUTPUTS);
}

void CProMainWindow::OnStimApplyNow(wxCommandEvent&)
{
    ApplyStimulators(IsShiftHeld() ? ALL_OUTPUTS : SelectedOutputBit(), true);
}

void CProMainWindow::OnStimApplyAllNow(wxCommandEvent&)
{
    ApplyStimulators(ALL_OUTPUTS, true);
}

void CProMainWindow::OnStimEdit(wxCommandEvent&)
{
    if (!m_doc)
        return;
    if (CPrefDialog::EditStimulators(this, *m_doc))
        Refresh();
}
