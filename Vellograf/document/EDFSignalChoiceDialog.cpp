/*
 * Shows a tick list of a file's usable signals and lets OK through only while the number ticked is
 * from one to the limit. Create stores its arguments and then builds the controls, which fills the
 * list and m_entries side by side, so that a row leads back to the signal's index in the file. The
 * buttons change ticks through SetChosen, and clicks, buttons and the first filling all end in
 * UpdateCount. The ticks in the list are the only record of the choice, and the caller reads them
 * with GetChosen.
 */
#include "document/EDFSignalChoiceDialog.h"

#include "data/EDFFile.h"
#include "foundation/CFormat.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CEDFSignalChoiceDialog, wxDialog);

// Import and Cancel have no entry because wxDialog itself handles wxID_OK and wxID_CANCEL.
wxBEGIN_EVENT_TABLE(CEDFSignalChoiceDialog, wxDialog)
    EVT_CHECKLISTBOX(CEDFSignalChoiceDialog::ID_LIST, CEDFSignalChoiceDialog::OnToggled)
    EVT_BUTTON(CEDFSignalChoiceDialog::ID_UNTICK_ALL, CEDFSignalChoiceDialog::OnUntickAll)
    EVT_BUTTON(CEDFSignalChoiceDialog::ID_TICK_FIRST, CEDFSignalChoiceDialog::OnTickFirst)
wxEND_EVENT_TABLE()

CEDFSignalChoiceDialog::CEDFSignalChoiceDialog() = default;

CEDFSignalChoiceDialog::CEDFSignalChoiceDialog(wxWindow* parent, const wxString& path,
                                               const std::vector<SEDFSignalSummary>& signals, int limit)
{
    Create(parent, path, signals, limit);
}

// After the default constructor this has to run before GetChosen or SetChosen, as m_list is null
// until then. The members are set first because CreateControls reads them.
bool CEDFSignalChoiceDialog::Create(wxWindow* parent, const wxString& path,
                                    const std::vector<SEDFSignalSummary>& signals, int limit)
{
    m_path = path;
    m_signals = signals;
    m_limit = limit;
    // Stops the command events of the controls at this dialog, so they don't travel on to the
    // parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, ID_DIALOG, _("Choose the Signals to Import"), wxDefaultPosition,
                          ScaledDialogSize(wxSize(520, 600)), DEFAULT_STYLE, wxT("dialog")))
        return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

// Meant to run once, from Create: it appends to m_entries, and a second run would put the rows and
// the indexes out of step.
void CEDFSignalChoiceDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    wxArrayString entries;
    wxString slow;
    for (const SEDFSignalSummary& signal : m_signals)
    {
        if (!signal.refusal.empty())
        {
            // Numbers shown to the user start at 1, while signal.signal counts from 0.
            slow += (slow.empty() ? wxString() : wxString(", ")) +
                    wxString::Format(wxT("%d (\"%s\")"), signal.signal + 1, signal.label);
            continue;
        }
        // Must grow together with `entries`. With signals 0, 1, 2 and 1 refused, the list shows
        // "1" and "3" and m_entries is {0, 2}, so row 1 means signal 2.
        m_entries.push_back(signal.signal);
        entries.Add(wxString::Format(wxT("%d   %s   (%s%s%s samples/s)"), signal.signal + 1, signal.label, signal.unit,
                                     signal.unit.empty() ? wxString() : wxString(", "),
                                     FormatSamplingRate(signal.rate)));
    }
    // Built after the loop because it needs the final m_entries. The number it gives leaves out
    // the refused signals: 40 signals with 3 refused are announced as 37.
    wxString intro = wxString::Format(_("%s holds %zu signals; a document holds %d. Tick those to import (the first "
                                        "%d are ticked); the others are left out, and the import names them."),
                                      wxFileName(m_path).GetFullName(), m_entries.size(), m_limit, m_limit);
    if (!slow.empty())
        intro += wxT("\n") + wxString::Format(_("Left out in any case, with less than one sample a second: %s."), slow);
    auto* text = new wxStaticText(this, wxID_STATIC, intro);
    text->Wrap(FromDIP(480));
    top->Add(text, 0, wxEXPAND | wxALL, 10);
    m_list = new wxCheckListBox(this, ID_LIST, wxDefaultPosition, FromDIP(wxSize(480, 380)), entries);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(this, ID_UNTICK_ALL, _("Untick All")), 0, wxRIGHT, 5);
    row->Add(new wxButton(this, ID_TICK_FIRST, wxString::Format(_("Tick the First %d"), m_limit)), 0);
    row->AddSpacer(10);
    m_count = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    row->Add(m_count, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxEXPAND | wxALL, 10);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, _("Import"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    // Check sends no event, so the count has to be brought up to date by hand. That call comes
    // last, when the list, the count text and the OK button all exist.
    for (unsigned i = 0; i < m_list->GetCount() && static_cast<int>(i) < m_limit; ++i)
        m_list->Check(i);
    UpdateCount();
}

std::vector<int> CEDFSignalChoiceDialog::GetChosen() const
{
    std::vector<int> chosen;
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        if (m_list->IsChecked(i))
            chosen.push_back(m_entries[i]);
    return chosen;
}

// Sets each row on or off, so earlier ticks don't survive. Indexes that aren't in the list are
// ignored and duplicates tick once. More than m_limit may be ticked this way; UpdateCount then
// disables OK.
void CEDFSignalChoiceDialog::SetChosen(const std::vector<int>& signals)
{
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        m_list->Check(i, std::find(signals.begin(), signals.end(), m_entries[i]) != signals.end());
    UpdateCount();
}

void CEDFSignalChoiceDialog::OnToggled(wxCommandEvent&)
{
    UpdateCount();
}

void CEDFSignalChoiceDialog::OnUntickAll(wxCommandEvent&)
{
    SetChosen({});
}

void CEDFSignalChoiceDialog::OnTickFirst(wxCommandEvent&)
{
    std::vector<int> first;
    // Counts rows and not file indexes: with m_entries {0, 2, 3} and a limit of 2 it picks signals
    // 0 and 2. A shorter list is ticked whole.
    for (size_t i = 0; i < m_entries.size() && static_cast<int>(i) < m_limit; ++i)
        first.push_back(m_entries[i]);
    SetChosen(first);
}

// Counts afresh from the list each time, so no counter can drift from the ticks. With a limit of
// 32, 35 ticked gives "35 ticked: untick 3." and a disabled OK.
void CEDFSignalChoiceDialog::UpdateCount()
{
    const int ticked = static_cast<int>(GetChosen().size());
    const bool usable = ticked >= 1 && ticked <= m_limit;
    if (ticked == 0)
        m_count->SetLabel(_("None ticked: tick at least one."));
    else if (ticked > m_limit)
        m_count->SetLabel(wxString::Format(_("%d ticked: untick %d."), ticked, ticked - m_limit));
    else
        m_count->SetLabel(wxString::Format(_("%d of %d ticked."), ticked, m_limit));
    // The normal colour is set explicitly too, since an earlier call may have left the text red.
    m_count->SetForegroundColour(usable ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT) : *wxRED);
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(usable);
}
