/*
 * Builds the dialog in code and carries values between its controls, the caller's CEEGBandLimits
 * and the global g_eeg_display_kind. Create makes the window and then its controls; SetSettings
 * and GetSettings use those controls directly and so must come after it. SetSettings and every
 * change of the choice end in ApplyKind, which shows or hides the grid, names its units and refits
 * the dialog.
 */
#include "eeg/EEGHeadDisplayDialog.h"

#include "eeg/EEGSettings.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CEEGHeadDisplayDialog, wxDialog);

// OK and Cancel need no entries here, because wxDialog itself handles buttons with these standard
// ids.
wxBEGIN_EVENT_TABLE(CEEGHeadDisplayDialog, wxDialog)
    EVT_CHOICE(CEEGHeadDisplayDialog::ID_KIND, CEEGHeadDisplayDialog::OnDisplayChoice)
wxEND_EVENT_TABLE()

CEEGHeadDisplayDialog::CEEGHeadDisplayDialog()
{
    Init();
}

CEEGHeadDisplayDialog::CEEGHeadDisplayDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool CEEGHeadDisplayDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Command events from the controls stop at this dialog and do not go on to the parent window's
    // handlers.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style, wxT("dialog")))
        return false;
    CreateControls();
    if (GetSizer())
    {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    // Centred last, because Fit has just replaced the size given to wxDialog::Create.
    Centre(wxBOTH);
    return true;
}

// Null pointers let IsWindowGridShown answer false before the controls exist. The value arrays are
// not touched here and keep their initial values from the class.
void CEEGHeadDisplayDialog::Init()
{
    m_kind = nullptr;
    m_grid = nullptr;
    m_start.fill(nullptr);
    m_stop.fill(nullptr);
    m_start_header = nullptr;
    m_stop_header = nullptr;
}

void CEEGHeadDisplayDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* kindRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(kindRow, 0, wxALL, 5);
    kindRow->Add(new wxStaticText(this, wxID_STATIC, _("Display")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The position of an entry is its display kind: the selection index goes to and from
    // g_eeg_display_kind without a table, so these entries must stay in the order of the
    // EEG_DISPLAY_KIND_ constants.
    wxArrayString kinds;
    kinds.Add(_("Power"));
    kinds.Add(_("Mean") + wxT(" ") + _("Amplitude"));
    kinds.Add(_("Max-Min Amplitude"));
    kinds.Add(_("Custom Power"));
    m_kind = new wxChoice(this, ID_KIND, wxDefaultPosition, wxDefaultSize, kinds);
    m_kind->SetSelection(EEG_DISPLAY_KIND_POWER);
    kindRow->Add(m_kind, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // With three columns the sizer fills row by row, so each row must be added as number, start,
    // stop.
    m_grid = new wxFlexGridSizer(3, 0, 0);
    top->Add(m_grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const int cell = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
    m_grid->Add(new wxStaticText(this, wxID_STATIC, _("Graph")), 0, cell, 5);
    m_start_header = new wxStaticText(this, wxID_STATIC, _("Start (msec)"));
    m_grid->Add(m_start_header, 0, cell, 5);
    m_stop_header = new wxStaticText(this, wxID_STATIC, _("Stop (msec)"));
    m_grid->Add(m_stop_header, 0, cell, 5);
    auto spin = [this](int id, double value, double maximum, double increment) {
        auto* control = new wxSpinCtrlDouble(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                             wxSP_ARROW_KEYS, 0.0, maximum, value, increment);
        control->SetDigits(1);
        return control;
    };
    for (int i = 0; i < WINDOWS; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        // The first start is a time within a display: it stays below ten seconds.
        const double startMax = i == 0 ? 10000.0 : 100000.0;
        // The first three rows step by 0.1 and the last by 1.0.
        const double increment = i == WINDOWS - 1 ? 1.0 : 0.1;
        m_grid->Add(new wxStaticText(this, wxID_STATIC, wxString::Format(wxT("%d"), i + 1)), 0, cell, 5);
        // The last row (i = 3) gets the ids 10008 and 10009, so an id added to the enum has to lie
        // outside 10002 to 10009.
        m_start[k] = spin(ID_START_1 + 2 * i, m_start_values[k], startMax, increment);
        m_grid->Add(m_start[k], 0, cell, 5);
        m_stop[k] = spin(ID_START_1 + 2 * i + 1, m_stop_values[k], 100000.0, increment);
        m_grid->Add(m_stop[k], 0, cell, 5);
    }

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
}

void CEEGHeadDisplayDialog::SetSettings(const CEEGBandLimits& limits)
{
    for (int i = 0; i < WINDOWS; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        m_start_values[k] = limits.m_start[k];
        m_stop_values[k] = limits.m_stop[k];
        m_start[k]->SetValue(m_start_values[k]);
        m_stop[k]->SetValue(m_stop_values[k]);
    }
    const int kind = g_eeg_display_kind;
    // A stored kind outside the list, such as -1, is shown as power; the global itself changes
    // only in GetSettings.
    m_kind->SetSelection(kind >= 0 && kind < EEG_DISPLAY_KIND_COUNT ? kind : EEG_DISPLAY_KIND_POWER);
    // SetSelection sends no choice event, so the grid has to be brought into line by hand.
    ApplyKind();
}

// Reads all eight values even when the kind is power and the grid is hidden, so limits entered for
// another kind are still handed over.
void CEEGHeadDisplayDialog::GetSettings(CEEGBandLimits& limits)
{
    const int kind = m_kind->GetSelection();
    // GetSelection gives wxNOT_FOUND, which is -1, when nothing is selected.
    g_eeg_display_kind = kind >= 0 ? kind : EEG_DISPLAY_KIND_POWER;
    for (int i = 0; i < WINDOWS; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        m_start_values[k] = static_cast<float>(m_start[k]->GetValue());
        m_stop_values[k] = static_cast<float>(m_stop[k]->GetValue());
        limits.m_start[k] = m_start_values[k];
        limits.m_stop[k] = m_stop_values[k];
    }
}

bool CEEGHeadDisplayDialog::IsWindowGridShown() const
{
    // One header can answer for the whole grid, because ApplyKind shows or hides all its items
    // together.
    return m_start_header && m_start_header->IsShown();
}

void CEEGHeadDisplayDialog::OnDisplayChoice(wxCommandEvent&)
{
    ApplyKind();
}

void CEEGHeadDisplayDialog::ApplyKind()
{
    const int kind = m_kind->GetSelection();
    // Relies on power having the lowest kind value: each kind above it uses the grid.
    const bool shown = kind > EEG_DISPLAY_KIND_POWER;
    for (wxSizerItem* item : m_grid->GetChildren())
        item->Show(shown);
    // The power kind matches neither branch, so the hidden headers keep their last text until a
    // kind with a grid sets them.
    if (kind == EEG_DISPLAY_KIND_MEAN || kind == EEG_DISPLAY_KIND_MAX_MIN)
    {
        m_start_header->SetLabel(_("Start") + _("(ms)"));
        m_stop_header->SetLabel(_("Stop") + _("(ms)"));
    }
    else if (kind == EEG_DISPLAY_KIND_CUSTOM_POWER)
    {
        // Custom bands are frequencies whatever the values were before.
        m_start_header->SetLabel(_("Start") + _("(Hz)"));
        m_stop_header->SetLabel(_("Stop") + _("(Hz)"));
    }
    // The dialog shrinks with the grid hidden and grows with it shown.
    SetMinSize(wxDefaultSize);
    // SetSizeHints sets a new minimum and also resizes the dialog to it, so a size the user has
    // dragged is lost at each change of kind. Without the reset above, the minimum of the taller
    // layout could remain in force.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // When only the header text changes, the fitted size can stay the same and no size event
    // follows; this call still places the items again.
    Layout();
}

// No pictures are looked up by name here: every name gets the null bitmap.
wxBitmap CEEGHeadDisplayDialog::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon CEEGHeadDisplayDialog::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
