// Advanced > EEG > Edit Montages: the montage editor on the data module's list.
// On OK the data module takes the list, binds it and keeps the chosen montage.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "eeg/EEGDisplay.h"
#include "eeg/MontageSetupDialog.h"

void CMainFrame::BindMontageCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnEditMontages, this, CVgfDocument::ID_EEG_EDIT_MONTAGES);
}

void CMainFrame::OnEditMontages(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    CDataModule& module = m_doc->GetDataModule();
    CEEGMontageList montages = module.GetMontages();
    int current = module.GetCurrentMontage();
    if (!CMontageSetupDialog::EditMontages(this, *m_doc, montages, current))
        return;
    if (IsEEGDisplayShown())
        m_eeg_display->UpdateFromDocument(m_doc);
    RedrawActiveWindow(false);
}
