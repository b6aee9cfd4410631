/*
 * Lets the user edit a list of stimuli, a list of responses and the settings that reposition a
 * stimulus start, then hands the result to the caller. Edits collect in m_settings, the dialog's
 * own copy: the Show methods bring the selected entry into the fields and the Save methods write
 * the fields back. The selected indices address both a list box and its vector, so the two must
 * hold the same entries in the same order. Adding or choosing an entry saves the old one first,
 * because its fields are then overwritten. Templates are read into and written from the same
 * m_settings.
 */
#include "analysis/StimulusResponseDialog.h"
#include "foundation/CheckedFileOutputStream.h"
#include "shared/DialogParent.h"

#include "data/ExportParameters.h"
#include "shared/AnalysisCommandUi.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wfstream.h>

wxIMPLEMENT_DYNAMIC_CLASS(CStimulusResponseDialog, wxDialog);

// Calculate and Cancel have no entry here: they carry the standard ids wxID_OK and wxID_CANCEL,
// for which wxDialog itself ends the modal loop.
wxBEGIN_EVENT_TABLE(CStimulusResponseDialog, wxDialog)
    EVT_LISTBOX(CStimulusResponseDialog::ID_STIMULUS_LIST, CStimulusResponseDialog::OnStimulusSelected)
    EVT_BUTTON(CStimulusResponseDialog::ID_ADD_STIMULUS, CStimulusResponseDialog::OnAddStimulus)
    EVT_BUTTON(CStimulusResponseDialog::ID_REMOVE_STIMULUS, CStimulusResponseDialog::OnRemoveStimulus)
    EVT_BUTTON(CStimulusResponseDialog::ID_SAVE_STIMULUS, CStimulusResponseDialog::OnSaveStimulus)
    EVT_LISTBOX(CStimulusResponseDialog::ID_RESPONSE_LIST, CStimulusResponseDialog::OnResponseSelected)
    EVT_BUTTON(CStimulusResponseDialog::ID_ADD_RESPONSE, CStimulusResponseDialog::OnAddResponse)
    EVT_BUTTON(CStimulusResponseDialog::ID_REMOVE_RESPONSE, CStimulusResponseDialog::OnRemoveResponse)
    EVT_BUTTON(CStimulusResponseDialog::ID_SAVE_RESPONSE, CStimulusResponseDialog::OnSaveResponse)
    EVT_BUTTON(CStimulusResponseDialog::ID_LOAD_TEMPLATE, CStimulusResponseDialog::OnLoadTemplate)
    EVT_BUTTON(CStimulusResponseDialog::ID_SAVE_TEMPLATE, CStimulusResponseDialog::OnSaveTemplate)
    EVT_CHOICE(CStimulusResponseDialog::ID_MEASUREMENT, CStimulusResponseDialog::OnMeasurementChanged)
wxEND_EVENT_TABLE()

namespace
{
// wxTRANSLATE only marks the text for the message catalogue. The translation is looked up with
// wxGetTranslation at the time of use, since a static initialiser runs before a locale can be set.
const char* const SR_TEMPLATE_FILTER = wxTRANSLATE("Kymra Stimulus Response Template file (*.kymsrt)|*.kymsrt");
// The position in this array is the number kept in a response's m_kind: "Time to Max" is stored as
// 3. Reordering or inserting texts would change the meaning of stored settings and templates, and
// must stay in step with the STIM_RESP_ constants that OnMeasurementChanged compares with the
// selection.
const char* const SR_MEASUREMENTS[] = {wxTRANSLATE("Mean"),        wxTRANSLATE("Maximum"),
                                    wxTRANSLATE("Minimum"),     wxTRANSLATE("Time to Max"),
                                    wxTRANSLATE("Time to Min"), wxTRANSLATE("Response Time"),
                                    wxTRANSLATE("Correct Response")};
constexpr int SR_FIELD_WIDTH = 80;
constexpr int SR_LIST_WIDTH = 110;

wxSpinCtrlDouble* NewStimRespSpin(wxWindow* parent, int id, double min, double max, bool fixedWidth)
{
    auto* spin = new wxSpinCtrlDouble(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                      min, max, 0.0, 0.001);
    // Three decimals match the step of 0.001, so each click on an arrow shows as a change.
    spin->SetDigits(3);
    if (fixedWidth)
        SetFieldWidth(spin, SR_FIELD_WIDTH);
    return spin;
}

void* StimRespChannelData(intptr_t channel)
{
    // The channel number itself travels in the pointer, which must never be dereferenced. As
    // untyped client data it is not owned by the control, so clearing the control frees nothing.
    return reinterpret_cast<void*>(channel);
}

// The channel of a choice's entry: its client data, the "None" entry none (-1).
int32_t StimRespChannelOf(wxItemContainer& choice, int entry)
{
    // The entry must be a valid index: wxNOT_FOUND would turn into a huge unsigned number here, so
    // callers test for it first.
    const auto data = reinterpret_cast<intptr_t>(choice.GetClientData(static_cast<unsigned>(entry)));
    return data == CStimulusResponseDialog::NO_CHANNEL_ENTRY ? -1 : static_cast<int32_t>(data);
}

// The first entry of a choice holding the channel; wxNOT_FOUND when none does
// (always for no channel, -1, which no entry holds).
int StimRespEntryOf(wxItemContainer& choice, int32_t channel)
{
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        if (reinterpret_cast<intptr_t>(choice.GetClientData(i)) == channel)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

// Names and masks are written unescaped into one line of the template: a line
// break or separator in them would split the line.
wxString StimRespPlainText(const wxString& text)
{
    // Control characters are dropped, not replaced by a space: "A", tab, "B" becomes "AB". Spaces
    // and printable punctuation stay, including the '*' and '?' of a mask.
    wxString clean;
    for (wxChar c : text)
        if (c >= 0x20 && c != 0x7F)
            clean += c;
    return clean;
}

// The "Add", "Remove" and "Save" row of a page.
wxBoxSizer* StimRespEditButtons(wxWindow* page, int add, int remove, int save)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(page, add, _("Add")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(page, remove, _("Remove")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(page, save, _("Save")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

wxStaticText* StimRespLabel(wxWindow* parent, const wxString& text, int id = wxID_STATIC)
{
    return new wxStaticText(parent, id, text);
}
} // namespace

// The frame's stimulus-response command ends here.
EAnalysisDialogResult IAnalysisCommandUi::RunStimulusResponseDialog(wxWindow* parent,
                                                                    const std::map<int, wxString>& titles,
                                                                    CStimRespMeasurementSettings& settings)
{
    // The dialog edits a copy, so the caller's settings stay as they were unless Calculate is
    // pressed; closing the window counts as Cancel.
    CStimulusResponseDialog dialog(parent, CStimulusResponseDialog::ID_DIALOG, _("Stimulus Response Dialog"),
                                   wxDefaultPosition, wxSize(500, 500),
                                   wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    dialog.SetSettings(titles, settings);
    if (dialog.ShowModal() != wxID_OK)
        return EAnalysisDialogResult::Cancel;
    // ShowModal only hides the dialog when it ends, so the controls that GetSettings still reads
    // exist until this function returns.
    settings = dialog.GetSettings();
    return EAnalysisDialogResult::Ok;
}

// The dynamic class macro creates objects through this constructor. Such an object has no window
// or controls yet, so Create must succeed before SetSettings is called.
CStimulusResponseDialog::CStimulusResponseDialog() = default;

CStimulusResponseDialog::CStimulusResponseDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, caption, pos, size, style);
}

bool CStimulusResponseDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    // The dialog's buttons are its own: none travels on to the frame.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    // The controls are children of this window and can only be built once it exists.
    if (!wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style))
        return false;
    CreateControls();
    CentreOnScreen();
    return true;
}

void CStimulusResponseDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_notebook = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(m_notebook, 1, wxEXPAND | wxALL, 5);

    // Both pages scroll, so the small minimum size lets the dialog shrink below the size of its
    // fields without making any unreachable.
    auto newPage = [this](int id) {
        auto* page = new wxScrolledWindow(m_notebook, id, wxDefaultPosition, wxSize(100, 100),
                                          wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
        page->SetScrollRate(1, 1);
        page->SetMinSize(wxSize(100, 100));
        return page;
    };

    // ---- page "Stimulus"
    wxScrolledWindow* stim = newPage(ID_STIMULUS_PAGE);
    auto* stimSizer = new wxBoxSizer(wxVERTICAL);
    stim->SetSizer(stimSizer);
    auto* stimRow = new wxBoxSizer(wxHORIZONTAL);
    stimSizer->Add(stimRow, 0, wxEXPAND | wxALL, 0);
    m_stimulus_list = new wxListBox(stim, ID_STIMULUS_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // Wide enough to read a name before there is any.
    m_stimulus_list->SetMinSize(wxSize(ScaledPixels(SR_LIST_WIDTH), -1));
    stimRow->Add(m_stimulus_list, 0, wxEXPAND | wxALL, 5);
    auto* stimEdit = new wxBoxSizer(wxVERTICAL);
    stimRow->Add(stimEdit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    stimEdit->Add(StimRespEditButtons(stim, ID_ADD_STIMULUS, ID_REMOVE_STIMULUS, ID_SAVE_STIMULUS), 0, wxALL, 0);
    // Two columns filled in order of adding: each label must be followed directly by its field, or
    // all later pairs shift by one cell.
    auto* stimGrid = new wxFlexGridSizer(2);
    stimEdit->Add(stimGrid, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 0);
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL;
    stimGrid->Add(StimRespLabel(stim, _("Stimulus Name")), 0, labelFlags, 5);
    m_stimulus_name = new wxTextCtrl(stim, ID_STIMULUS_NAME);
    stimGrid->Add(m_stimulus_name, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    stimGrid->Add(StimRespLabel(stim, _("Mark Value Matching \n(matches '*' and '?' mask)")), 0, labelFlags, 5);
    m_mask = new wxTextCtrl(stim, ID_MASK);
    stimGrid->Add(m_mask, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    stimGrid->Add(StimRespLabel(stim, _("Correct Response") + " " + _("Channel")), 0, labelFlags, 5);
    m_correct_channel = new wxChoice(stim, ID_CORRECT_RESPONSE_CHANNEL);
    stimGrid->Add(m_correct_channel, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* reposition = new wxStaticBoxSizer(wxVERTICAL, stim, _("Reposition stimulus start based on channel"));
    stimSizer->Add(reposition, 0, wxEXPAND | wxALL, 5);
    // The controls of the group are created as children of the static box, not of the page, as
    // wxWidgets recommends for a wxStaticBoxSizer.
    wxWindow* box = reposition->GetStaticBox();
    auto* repositionGrid = new wxFlexGridSizer(2);
    reposition->Add(repositionGrid, 0, wxALL, 0);
    const int leftLabelFlags = wxALIGN_CENTER_VERTICAL | wxALL;
    repositionGrid->Add(StimRespLabel(box, _("Stimulus Marker") + " " + _("Channel")), 0, leftLabelFlags, 5);
    // Without wxCB_READONLY the user can also type here, so the text may match no entry;
    // StoreRepositionSettings deals with that.
    m_marker_channel = new wxComboBox(box, ID_MARKER_CHANNEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                      nullptr, wxCB_DROPDOWN);
    repositionGrid->Add(m_marker_channel, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    repositionGrid->Add(StimRespLabel(box, _("Threshold"), ID_REPOSITION_THRESHOLD_LABEL), 0, leftLabelFlags, 5);
    m_reposition_threshold = NewStimRespSpin(box, ID_REPOSITION_THRESHOLD, 0.0, 100.0, true);
    repositionGrid->Add(m_reposition_threshold, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    repositionGrid->Add(StimRespLabel(box, _("Maximum Allowed Offset (ms)")), 0, leftLabelFlags, 5);
    m_max_offset = NewStimRespSpin(box, ID_MAX_OFFSET, 0.0, 10000.0, true);
    repositionGrid->Add(m_max_offset, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_notebook->AddPage(stim, _("Stimulus"));

    // ---- page "Response"
    wxScrolledWindow* resp = newPage(ID_RESPONSE_PAGE);
    auto* respSizer = new wxBoxSizer(wxHORIZONTAL);
    resp->SetSizer(respSizer);
    m_response_list = new wxListBox(resp, ID_RESPONSE_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    m_response_list->SetMinSize(wxSize(ScaledPixels(SR_LIST_WIDTH), -1));
    respSizer->Add(m_response_list, 0, wxEXPAND | wxALL, 5);
    auto* respEdit = new wxBoxSizer(wxVERTICAL);
    respSizer->Add(respEdit, 1, wxEXPAND | wxALL, 0);
    respEdit->Add(StimRespEditButtons(resp, ID_ADD_RESPONSE, ID_REMOVE_RESPONSE, ID_SAVE_RESPONSE), 0, wxALL, 0);
    auto* respGrid = new wxFlexGridSizer(2);
    respEdit->Add(respGrid, 0, wxEXPAND | wxALL, 0);
    const int fieldFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL;
    respGrid->Add(StimRespLabel(resp, _("Name")), 0, leftLabelFlags, 5);
    m_response_name = new wxTextCtrl(resp, ID_RESPONSE_NAME);
    respGrid->Add(m_response_name, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    respGrid->Add(StimRespLabel(resp, _("Measurement")), 0, leftLabelFlags, 5);
    m_measurement = new wxChoice(resp, ID_MEASUREMENT);
    for (const char* text : SR_MEASUREMENTS)
        m_measurement->Append(wxGetTranslation(text));
    m_measurement->SetSelection(0);
    respGrid->Add(m_measurement, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    respGrid->Add(StimRespLabel(resp, _("Channel")), 0, leftLabelFlags, 5);
    // This list gets no "None" entry in FillControls, unlike the other two channel lists, so the
    // same channel sits one position lower here than there.
    m_response_channel = new wxChoice(resp, ID_RESPONSE_CHANNEL);
    respGrid->Add(m_response_channel, 0, fieldFlags, 5);
    m_response_threshold_label = StimRespLabel(resp, _("Threshold"), ID_RESPONSE_THRESHOLD_LABEL);
    respGrid->Add(m_response_threshold_label, 0, leftLabelFlags, 5);
    m_response_threshold = NewStimRespSpin(resp, ID_RESPONSE_THRESHOLD, 0.0, 100.0, false);
    respGrid->Add(m_response_threshold, 0, fieldFlags, 5);
    respGrid->Add(StimRespLabel(resp, _("From (s)")), 0, leftLabelFlags, 5);
    // Negative times are allowed because the period is relative to the stimulus: from -0.2 to 0
    // covers the 200 ms before it.
    m_from = NewStimRespSpin(resp, ID_FROM, -100000.0, 100000.0, false);
    respGrid->Add(m_from, 0, fieldFlags, 5);
    respGrid->Add(StimRespLabel(resp, _("To (s)")), 0, leftLabelFlags, 5);
    m_to = NewStimRespSpin(resp, ID_TO, -100000.0, 100000.0, false);
    respGrid->Add(m_to, 0, fieldFlags, 5);
    respEdit->Add(StimRespLabel(resp, _("Measurement period is wrt to the stimulus\nReported Times are in msec")), 0,
                  wxEXPAND | wxALL, 5);
    m_notebook->AddPage(resp, _("Response"));

    // ---- button row
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxEXPAND | wxALL, 0);
    buttons->Add(new wxButton(this, ID_LOAD_TEMPLATE, _("Load Template")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_SAVE_TEMPLATE, _("Save Template")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The spacer takes all spare width and so pushes Calculate and Cancel to the right edge.
    buttons->Add(5, 5, 1);
    auto* standard = new wxStdDialogButtonSizer;
    // The id wxID_OK under another label gives the button the normal OK behaviour, which
    // RunStimulusResponseDialog tests for.
    auto* calculate = new wxButton(this, wxID_OK, _("Calculate"));
    calculate->SetDefault();
    standard->AddButton(calculate);
    standard->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Realize puts the buttons in the platform's order and must come after the last AddButton.
    standard->Realize();
    buttons->Add(standard, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Sets the scrollable area from the finished sizers. Called before the fields were added, it
    // would leave the scrollbars with too small a range.
    stim->FitInside();
    resp->FitInside();
    Layout();
}

void CStimulusResponseDialog::SetSettings(const std::map<int, wxString>& titles,
                                          const CStimRespMeasurementSettings& settings)
{
    // The address tests let the dialog's own members be passed in, in which case only the controls
    // are refilled.
    if (&titles != &m_titles)
        m_titles = titles;
    if (&settings != &m_settings)
        m_settings = settings;
    FillControls();
}

CStimRespMeasurementSettings CStimulusResponseDialog::GetSettings()
{
    // Only the reposition fields are collected here. Edits to a stimulus or response reach
    // m_settings through SaveStimulus and SaveResponse, which run on Save, on Add and when another
    // entry is chosen.
    StoreRepositionSettings();
    return m_settings;
}

void CStimulusResponseDialog::FillControls()
{
    // Everything is rebuilt from m_titles and m_settings, so both selections return to the first
    // entry. Values still in the fields are not saved first; after a template is loaded they
    // belong to the previous settings.
    m_selected_stimulus = 0;
    m_selected_response = 0;
    m_correct_channel->Clear();
    m_response_channel->Clear();
    m_marker_channel->Clear();
    // "None" goes in first so that index 0 means no channel in both lists, which the selections
    // below and ShowStimulus rely on.
    m_marker_channel->Append(_("None"), StimRespChannelData(NO_CHANNEL_ENTRY));
    m_correct_channel->Append(_("None"), StimRespChannelData(NO_CHANNEL_ENTRY));
    m_marker_channel->SetSelection(0);
    m_correct_channel->SetSelection(0);
    for (const auto& [channel, title] : m_titles)
    {
        m_correct_channel->Append(title, StimRespChannelData(channel));
        m_response_channel->Append(title, StimRespChannelData(channel));
        const int entry = static_cast<int>(m_marker_channel->Append(title, StimRespChannelData(channel)));
        // When the stored channel has no title among the current ones, "None" stays selected, and
        // the next StoreRepositionSettings then stores -1.
        if (channel == m_settings.m_reposition_channel)
            m_marker_channel->SetSelection(entry);
    }
    m_stimulus_list->Clear();
    m_response_list->Clear();
    for (const CStimRespStimulus& s : m_settings.m_stimuli)
        m_stimulus_list->Append(s.m_name);
    for (const CStimRespResponse& r : m_settings.m_responses)
        m_response_list->Append(r.m_name);
    m_max_offset->SetValue(m_settings.m_max_offset);
    m_reposition_threshold->SetValue(m_settings.m_reposition_threshold);
    ShowStimulus();
    ShowResponse();
}

void CStimulusResponseDialog::ShowStimulus()
{
    // With no stimulus the fields keep what they show; SaveStimulus ignores them, since no index
    // is valid then.
    if (m_settings.m_stimuli.empty())
        return;
    // An index left over from a list without a selection (-1), or one past the end, falls back to
    // the first entry.
    if (m_selected_stimulus < 0 || static_cast<size_t>(m_selected_stimulus) >= m_settings.m_stimuli.size())
        m_selected_stimulus = 0;
    const CStimRespStimulus& s = m_settings.m_stimuli[static_cast<size_t>(m_selected_stimulus)];
    // Setting the selection from code sends no list event, so this does not lead back into
    // OnStimulusSelected.
    m_stimulus_list->SetSelection(m_selected_stimulus);
    m_stimulus_name->ChangeValue(s.m_name);
    m_mask->ChangeValue(s.m_mark_mask);
    // "None" is chosen first because the search finds no entry for -1 or for a channel without a
    // title; otherwise the previous stimulus's channel would stay on show.
    m_correct_channel->SetSelection(0);
    if (const int entry = StimRespEntryOf(*m_correct_channel, s.m_correct_response_channel); entry != wxNOT_FOUND)
        m_correct_channel->SetSelection(entry);
}

void CStimulusResponseDialog::ShowResponse()
{
    // An empty list leaves the fields alone, as in ShowStimulus, and also guards the fallback to
    // index 0 below.
    if (m_settings.m_responses.empty())
        return;
    if (m_selected_response < 0 || static_cast<size_t>(m_selected_response) >= m_settings.m_responses.size())
        m_selected_response = 0;
    const CStimRespResponse& r = m_settings.m_responses[static_cast<size_t>(m_selected_response)];
    m_response_list->SetSelection(m_selected_response);
    m_response_name->ChangeValue(r.m_name);
    if (const int entry = StimRespEntryOf(*m_response_channel, r.m_channel); entry != wxNOT_FOUND)
        m_response_channel->SetSelection(entry);
    // A kind read from a file may have no entry.
    m_measurement->SetSelection(r.m_kind >= 0 && r.m_kind < static_cast<int32_t>(m_measurement->GetCount())
                                    ? r.m_kind
                                    : wxNOT_FOUND);
    m_response_threshold->SetValue(r.m_threshold);
    m_from->SetValue(r.m_from);
    m_to->SetValue(r.m_to);
}

void CStimulusResponseDialog::StoreRepositionSettings()
{
    m_settings.m_max_offset = m_max_offset->GetValue();
    m_settings.m_reposition_threshold = m_reposition_threshold->GetValue();
    // A typed channel title counts when it is one of the entries; any other text is no channel.
    int entry = m_marker_channel->GetSelection();
    // Typed text can leave the combo box without a selection, so its text is looked up, with case:
    // "ecg" does not match an entry "ECG" and gives -1. The "None" entry gives -1 as well, through
    // StimRespChannelOf.
    if (entry == wxNOT_FOUND)
        entry = m_marker_channel->FindString(m_marker_channel->GetValue(), true);
    m_settings.m_reposition_channel = entry == wxNOT_FOUND ? -1 : StimRespChannelOf(*m_marker_channel, entry);
}

void CStimulusResponseDialog::SaveStimulus()
{
    // The index can be invalid while the list is empty: it is 0 after FillControls and -1 after
    // the last stimulus is removed.
    if (m_selected_stimulus >= 0 && static_cast<size_t>(m_selected_stimulus) < m_settings.m_stimuli.size())
    {
        CStimRespStimulus& s = m_settings.m_stimuli[static_cast<size_t>(m_selected_stimulus)];
        s.m_name = StimRespPlainText(m_stimulus_name->GetValue());
        s.m_mark_mask = StimRespPlainText(m_mask->GetValue());
        const int entry = m_correct_channel->GetSelection();
        s.m_correct_response_channel = entry == wxNOT_FOUND ? -1 : StimRespChannelOf(*m_correct_channel, entry);
        // The list shows the cleaned name, the same one that goes into the settings, so a rename
        // is visible at once.
        if (static_cast<unsigned>(m_selected_stimulus) < m_stimulus_list->GetCount())
            m_stimulus_list->SetString(static_cast<unsigned>(m_selected_stimulus), s.m_name);
    }
    // Runs even when there is no stimulus, because the reposition fields share the page but belong
    // to the settings as a whole.
    StoreRepositionSettings();
}

void CStimulusResponseDialog::SaveResponse()
{
    if (m_selected_response < 0 || static_cast<size_t>(m_selected_response) >= m_settings.m_responses.size())
        return;
    CStimRespResponse& r = m_settings.m_responses[static_cast<size_t>(m_selected_response)];
    r.m_name = StimRespPlainText(m_response_name->GetValue());
    // ShowResponse selects nothing for a kind outside the list, so a kind of 9 read from a
    // template survives a save until the user picks a measurement.
    if (const int kind = m_measurement->GetSelection(); kind != wxNOT_FOUND)
        r.m_kind = kind;
    r.m_threshold = m_response_threshold->GetValue();
    r.m_from = m_from->GetValue();
    r.m_to = m_to->GetValue();
    // With no channel chosen the response keeps its own.
    if (const int entry = m_response_channel->GetSelection(); entry != wxNOT_FOUND)
        r.m_channel = StimRespChannelOf(*m_response_channel, entry);
    if (static_cast<unsigned>(m_selected_response) < m_response_list->GetCount())
        m_response_list->SetString(static_cast<unsigned>(m_selected_response), r.m_name);
}

void CStimulusResponseDialog::AddStimulus()
{
    // Must come before the index moves: ShowStimulus below replaces the fields, and unsaved edits
    // to the old stimulus would be lost.
    SaveStimulus();
    m_settings.m_stimuli.emplace_back();
    m_stimulus_list->Append(m_settings.m_stimuli.back().m_name);
    // The new entry is last in both the vector and the list: with two stimuli present it gets
    // index 2.
    m_selected_stimulus = static_cast<int>(m_settings.m_stimuli.size()) - 1;
    ShowStimulus();
}

void CStimulusResponseDialog::AddResponse()
{
    // Stores the fields under the old index before the new response takes them over.
    SaveResponse();
    m_settings.m_responses.emplace_back();
    m_response_list->Append(m_settings.m_responses.back().m_name);
    m_selected_response = static_cast<int>(m_settings.m_responses.size()) - 1;
    ShowResponse();
}

void CStimulusResponseDialog::OnStimulusSelected(wxCommandEvent&)
{
    // The list already shows the new selection, but m_selected_stimulus still names the old one,
    // which is where the fields belong. Reading the new index first would write the old stimulus's
    // values over the one just clicked.
    SaveStimulus();
    m_selected_stimulus = m_stimulus_list->GetSelection();
    ShowStimulus();
}

void CStimulusResponseDialog::OnResponseSelected(wxCommandEvent&)
{
    // Same order as for stimuli: save under the old index, then move to the clicked one.
    SaveResponse();
    m_selected_response = m_response_list->GetSelection();
    ShowResponse();
}

void CStimulusResponseDialog::OnAddStimulus(wxCommandEvent&)
{
    AddStimulus();
}

void CStimulusResponseDialog::OnAddResponse(wxCommandEvent&)
{
    AddResponse();
}

void CStimulusResponseDialog::OnSaveStimulus(wxCommandEvent&)
{
    SaveStimulus();
}

void CStimulusResponseDialog::OnSaveResponse(wxCommandEvent&)
{
    SaveResponse();
}

namespace
{
// Asks before a definition goes; on Yes removes it and lowers the selection, the
// list then holding the remaining names. False when nothing was removed.
template <class Entry>
bool RemoveStimRespEntry(std::vector<Entry>& entries, wxListBox& list, int& selected, const wxString& caption)
{
    // Takes the index from the list itself; it is -1 when nothing is selected, and the Save and
    // Show methods accept that value.
    selected = list.GetSelection();
    if (selected < 0 || static_cast<size_t>(selected) >= entries.size())
        return false;
    // The name comes from the stored entry, so a name typed but not yet saved does not appear in
    // the question.
    const wxString question =
        _("Are you sure you want to delete") + " " + entries[static_cast<size_t>(selected)].m_name + "?";
    if (wxMessageBox(question, caption, wxYES_NO | wxICON_QUESTION, DialogParent(&list)) != wxYES)
        return false;
    entries.erase(entries.begin() + selected);
    // Moves to the entry before the removed one: removing index 2 selects 1. Removing index 0
    // gives -1, which is raised to 0 while entries remain and stays -1 once the list is empty.
    --selected;
    if (selected < 0 && !entries.empty())
        selected = 0;
    // Clearing the list drops its selection too; the caller's Show method sets it again from the
    // lowered index.
    list.Clear();
    for (const Entry& e : entries)
        list.Append(e.m_name);
    // Removing the last remaining entry also returns false, as there is then nothing for the
    // caller to show.
    return !entries.empty();
}
} // namespace

void CStimulusResponseDialog::OnRemoveStimulus(wxCommandEvent&)
{
    // No save comes first: the fields belong to the removed stimulus, and ShowStimulus fills them
    // from the entry now selected.
    if (RemoveStimRespEntry(m_settings.m_stimuli, *m_stimulus_list, m_selected_stimulus, _("Delete Stimulus")))
        ShowStimulus();
}

void CStimulusResponseDialog::OnRemoveResponse(wxCommandEvent&)
{
    if (RemoveStimRespEntry(m_settings.m_responses, *m_response_list, m_selected_response, _("Delete Response")))
        ShowResponse();
}

void CStimulusResponseDialog::OnMeasurementChanged(wxCommandEvent&)
{
    const int kind = m_measurement->GetSelection();
    m_response_channel->Enable();
    // The threshold can be edited for these two kinds only. A disabled field keeps its value, and
    // SaveResponse stores it all the same.
    const bool threshold = kind == STIM_RESP_RESPONSE_TIME || kind == STIM_RESP_CORRECT_RESPONSE_TIME;
    m_response_threshold_label->Enable(threshold);
    m_response_threshold->Enable(threshold);
    // The correct-response time is taken on the stimulus's own channel.
    if (kind == STIM_RESP_CORRECT_RESPONSE_TIME)
        m_response_channel->Disable();
    Layout();
}

void CStimulusResponseDialog::OnLoadTemplate(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxEmptyString, wxGetTranslation(SR_TEMPLATE_FILTER),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    LoadTemplate(dialog.GetPath());
}

void CStimulusResponseDialog::OnSaveTemplate(wxCommandEvent&)
{
    // SaveTemplate writes m_settings as it stands, so the reposition fields have to be brought in
    // beforehand.
    StoreRepositionSettings();
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, wxEmptyString, wxGetTranslation(SR_TEMPLATE_FILTER),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SaveTemplate(dialog.GetPath());
}

bool CStimulusResponseDialog::LoadTemplate(const wxString& path)
{
    wxString error;
    {
        wxLogNull quiet; // the reason is shown below
        wxFFileInputStream file(path, "rb");
        // ReadTemplate returns 0 on success. FillControls must follow, or the lists and selected
        // indices would still describe the settings before loading.
        if (m_settings.ReadTemplate(file, &error) == 0)
        {
            FillControls();
            return true;
        }
    }
    wxMessageBox(wxString::Format(_("The template \"%s\" cannot be used: %s.\nThe dialog keeps its values."), path,
                                  error),
                 _("Stimulus Response Dialog"), wxOK | wxICON_ERROR, this);
    return false;
}

bool CStimulusResponseDialog::SaveTemplate(const wxString& path)
{
    wxFileName name(path);
    // A name typed without an extension gets one: "study" becomes "study.kymsrt", while
    // "study.txt" is kept.
    if (!name.HasExt())
        name.SetExt(wxS("kymsrt"));
    bool written = false;
    {
        wxLogNull quiet; // the failure is shown below
        CReplacedFile file(name.GetFullPath());
        // Declared after the CReplacedFile, so on every path the stream is destroyed before the
        // object that supplied its path.
        CCheckedFileOutputStream stream(file.GetTemporaryPath(), "wb");
        // The order matters: && stops at the first failure, so Commit is reached only when the
        // stream opened, all data was written and Close succeeded.
        written = stream.IsOk() && m_settings.WriteFile(stream) == 0 && stream.Close() && file.Commit();
    }
    // The inner block has ended by now, so the stream is gone and logging is back on before the
    // message box opens.
    if (!written)
        wxMessageBox(wxString::Format(_("The template \"%s\" could not be written."), name.GetFullPath()),
                     _("Stimulus Response Dialog"), wxOK | wxICON_ERROR, this);
    return written;
}
