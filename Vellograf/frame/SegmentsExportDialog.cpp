/*
 * Lets the user pick a channel, the mark texts, an offset and a duration, and hands them back as
 * one settings record. Init clears the pointers, Create builds the window and CreateControls fills
 * it; SetSettings and GetSettings work on the controls, so they need a successful Create first.
 * The record given to SetSettings is kept in m_settings and the control values are written over it
 * on the way out. Pressing OK runs TransferDataFromWindow, which can hold the dialog open.
 */
#include "frame/SegmentsExportDialog.h"

#include "shared/DialogScale.h"

#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(CSegmentsExportDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CSegmentsExportDialog, wxDialog)
wxEND_EVENT_TABLE()

CSegmentsExportDialog::CSegmentsExportDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    // The default size is scaled here; a caller that uses the default constructor and then Create
    // passes a size that is taken as it is.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

// Runs before any window exists, so it may touch plain members only. The control pointers stay
// null until CreateControls has run.
void CSegmentsExportDialog::Init()
{
    m_settings = CSegmentExportData();
    m_channel = nullptr;
    m_start_kind = nullptr;
    m_mark_text = nullptr;
    m_offset = nullptr;
    m_duration = nullptr;
    m_skip_text = nullptr;
}

bool CSegmentsExportDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Set before the window is created: command events of the controls then stop at this dialog
    // and do not travel on to the parent frame's handlers.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    // SetSizeHints fits the window to its contents and makes that the smallest size, so the size
    // passed in gives way to what the translated labels need.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // Centred last, because the fitting above changes the size.
    Centre();
    return true;
}

void CSegmentsExportDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    // GTK shows as few decimals as the increment has unless told: milliseconds need
    // three. Its spin buttons sit inside the control, so the control keeps its own
    // width: 80 pixels would hide the buttons.
    const auto seconds = [&](wxWindow* parent, int id, double low) {
        // Both spin controls end at 100 seconds, start at 0 and step by a millisecond; the lower
        // end is the caller's, -100 for the offset and 0 for the duration.
        auto* spin = new wxSpinCtrlDouble(parent, id, wxT("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low,
                                          100.0, 0.0, 0.001);
        spin->SetDigits(3);
        return spin;
    };

    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(channelRow, 0, wxALL, 5);
    channelRow->Add(new wxStaticText(this, wxID_STATIC, _("Channel")), 0, centred, 5);
    // Left empty here: the channel titles are known only when SetSettings is called.
    m_channel = new wxComboBox(this, ID_CHANNEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);
    channelRow->Add(m_channel, 0, centred, 5);

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Selection")), wxVERTICAL);
    top->Add(group, 0, wxGROW | wxALL, 5);
    // The controls of the group are children of the static box, not of the dialog, as wxWidgets
    // advises for windows laid out in a static box sizer.
    wxWindow* box = group->GetStaticBox();
    auto* startRow = new wxBoxSizer(wxHORIZONTAL);
    group->Add(startRow, 0, wxGROW);
    startRow->Add(new wxStaticText(box, wxID_STATIC, _("Start")), 0, centred, 5);
    wxArrayString kinds;
    kinds.Add(_("Mark beginning with"));
    // The list has a single entry, selected at once, and GetSettings does not read it.
    m_start_kind = new wxComboBox(box, ID_START_KIND, kinds[0], wxDefaultPosition, wxDefaultSize, kinds, wxCB_READONLY);
    m_start_kind->SetSelection(0);
    startRow->Add(m_start_kind, 0, centred, 5);
    m_mark_text = new wxTextCtrl(box, ID_MARK_TEXT, wxEmptyString, wxDefaultPosition, wxSize(ScaledPixels(125), -1));
    startRow->Add(m_mark_text, 1, centred, 5);
    // The dash is a minus sign in front of the offset: the row reads as mark minus so many
    // seconds, so a negative offset stands for a start after the mark.
    startRow->Add(new wxStaticText(box, wxID_STATIC, wxT("-")), 0, centred, 5);
    m_offset = seconds(box, ID_OFFSET, -100.0);
    startRow->Add(m_offset, 0, centred, 5);
    startRow->Add(new wxStaticText(box, wxID_STATIC, _("sec")), 0, centred, 5);

    auto* durationRow = new wxBoxSizer(wxHORIZONTAL);
    group->Add(durationRow, 0, wxGROW);
    durationRow->Add(new wxStaticText(box, wxID_STATIC, _("Duration:")), 0, centred, 5);
    m_duration = seconds(box, ID_DURATION, 0.0);
    durationRow->Add(m_duration, 0, centred, 5);
    durationRow->Add(new wxStaticText(box, wxID_STATIC, _("sec")), 0, centred, 5);

    auto* skipRow = new wxBoxSizer(wxHORIZONTAL);
    group->Add(skipRow, 0, wxALL, 5);
    skipRow->Add(new wxStaticText(box, wxID_STATIC, _("Ignore segment if it contains a mark begining with:")), 0,
                 centred, 5);
    m_skip_text = new wxTextCtrl(box, ID_SKIP_TEXT, wxEmptyString, wxDefaultPosition, wxSize(ScaledPixels(125), -1));
    skipRow->Add(m_skip_text, 1, centred, 5);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxGROW | wxALL, 5);
    SetSizer(top);
}

void CSegmentsExportDialog::SetSettings(const std::map<int, wxString>& titles, const CSegmentExportData& settings)
{
    // The whole record is kept, so that whatever it holds beyond the five values shown here comes
    // back unchanged from GetSettings.
    m_settings = settings;
    m_channel->Clear();
    // Position 0 stands unless the loop finds the wanted channel. With titles for channels 2 and
    // 5, a stored 5 selects position 1 and a stored 3 falls back to position 0, channel 2.
    int selection = titles.empty() ? wxNOT_FOUND : 0;
    for (const auto& [number, title] : titles)
    {
        // The channel number travels as the entry's client data, stored in the pointer value
        // itself: nothing is allocated and the pointer must not be dereferenced. Positions and
        // channel numbers differ as soon as the numbering has gaps.
        const int index = m_channel->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (number == settings.m_channel)
            selection = index;
    }
    m_channel->SetSelection(selection);
    // ChangeValue, unlike SetValue, sends no text event, so filling the dialog does not look like
    // typing.
    m_mark_text->ChangeValue(settings.m_mark_text);
    m_skip_text->ChangeValue(settings.m_skip_text);
    m_offset->SetValue(settings.m_start);
    m_duration->SetValue(settings.m_duration);
}

CSegmentExportData CSegmentsExportDialog::GetSettings()
{
    const int selection = m_channel->GetSelection();
    // Without a selection, as when no titles were given, the channel becomes 0; otherwise the
    // number is unpacked from the client data.
    m_settings.m_channel = selection == wxNOT_FOUND
                               ? 0
                               : static_cast<int32_t>(reinterpret_cast<intptr_t>(m_channel->GetClientData(selection)));
    m_settings.m_mark_text = m_mark_text->GetValue();
    m_settings.m_skip_text = m_skip_text->GetValue();
    m_settings.m_start = m_offset->GetValue();
    m_settings.m_duration = m_duration->GetValue();
    return m_settings;
}

bool CSegmentsExportDialog::TransferDataFromWindow()
{
    // Written as a negated comparison so that a value that is not a number would be refused too.
    // The smallest duration the control can show above 0, 0.001, passes.
    if (!(m_duration->GetValue() > 0.0))
    {
        wxMessageBox(_("Please enter a duration above 0 seconds."), _("Segment Export"), wxOK | wxICON_ERROR, this);
        // False stops wxDialog's handling of OK, so the dialog stays open with the entries as they
        // were.
        return false;
    }
    return wxDialog::TransferDataFromWindow();
}
