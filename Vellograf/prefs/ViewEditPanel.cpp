/*
 * Edits a list of views, where each view holds chart channels, meter channels, a display time and
 * the online XY choices. SetSettings takes the views in and fills the controls, and GetSettings
 * hands back a copy. Between those calls the controls hold the working state of the view at
 * m_cur_view: SetCurView loads it from m_views and SaveCurView writes it back. Code that switches
 * views therefore has to save before it loads, or the edits on screen are lost. The view combo and
 * m_views share one index order, and entries whose channel is not in the available list are kept
 * aside and merged back on saving.
 */
#include "prefs/ViewEditPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/MeasurementLists.h"
#include "foundation/DiagnosticLog.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(CViewEditPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CViewEditPanel, wxPanel)
    EVT_COMBOBOX(CViewEditPanel::ID_VIEW_COMBO, CViewEditPanel::OnViewSelected)
    EVT_COMBOBOX(CViewEditPanel::ID_DISPLAY_TIME_COMBO, CViewEditPanel::OnDisplayTimeSelected)
    EVT_BUTTON(CViewEditPanel::ID_RENAME, CViewEditPanel::OnRenameView)
    EVT_BUTTON(CViewEditPanel::ID_NEW_VIEW, CViewEditPanel::OnNewView)
    EVT_BUTTON(CViewEditPanel::ID_DUPLICATE, CViewEditPanel::OnDuplicateView)
    EVT_BUTTON(CViewEditPanel::ID_DELETE, CViewEditPanel::OnDeleteView)
    EVT_BUTTON(CViewEditPanel::ID_CHART_ADD, CViewEditPanel::OnAddChartChannel)
    EVT_BUTTON(CViewEditPanel::ID_SECOND_CHANNEL, CViewEditPanel::OnSecondChannel)
    EVT_BUTTON(CViewEditPanel::ID_CHART_REMOVE, CViewEditPanel::OnRemoveChartChannel)
    EVT_BUTTON(CViewEditPanel::ID_CHART_UP, CViewEditPanel::OnChartChannelUp)
    EVT_BUTTON(CViewEditPanel::ID_CHART_DOWN, CViewEditPanel::OnChartChannelDown)
    EVT_BUTTON(CViewEditPanel::ID_METER_ADD, CViewEditPanel::OnAddMeterChannel)
    EVT_BUTTON(CViewEditPanel::ID_METER_REMOVE, CViewEditPanel::OnRemoveMeterChannel)
    EVT_BUTTON(CViewEditPanel::ID_METER_UP, CViewEditPanel::OnMeterChannelUp)
    EVT_BUTTON(CViewEditPanel::ID_METER_DOWN, CViewEditPanel::OnMeterChannelDown)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// The values are item positions in the display time combo, so they must follow the order of the
// choices array in CreateControls. SetCurView and SaveCurView translate between them and the
// stored display time.
enum EDisplayTimeChoice
{
    KEEP_DISPLAY_TIME = 0,
    SHOW_ALL_DATA = 1,
    SET_DISPLAY_TIME = 2
};

enum class EButtonImage
{
    Plus,
    Minus,
    Up,
    Down
};

// The channel buttons' 32 x 32 images: a blue sign on a transparent ground,
// lighter toward the bottom.
wxBitmap ButtonImage(EButtonImage kind)
{
    // The image centre lies between pixels 15 and 16, hence the 15.5 below, which keeps the signs
    // symmetric at an even size.
    constexpr int SIZE = 32;
    wxImage image(SIZE, SIZE);
    // SetAlpha needs an alpha channel to write to, so it is created before the pixel loop.
    image.InitAlpha();
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
        {
            const double dx = std::fabs(x - 15.5);
            const double dy = std::fabs(y - 15.5);
            // The bar covers rows 12 to 19, since |12 - 15.5| = 3.5, and columns 4 to 27: 24 x 8
            // pixels, leaving a margin of 4 on each side. Plus adds the same bar turned upright.
            const bool bar = dy <= 3.5 && x >= 4 && x <= 27;
            bool inside = false;
            switch (kind)
            {
            case EButtonImage::Plus: inside = bar || (dx <= 3.5 && y >= 4 && y <= 27); break;
            case EButtonImage::Minus: inside = bar; break;
            // The arrow head widens by one pixel per side and row: at y = 4 the limit is 0.5,
            // giving columns 15 and 16, and at y = 16 it is 12.5, giving columns 3 to 28. Below it
            // the stem is 8 pixels wide, columns 12 to 19. Down is this shape mirrored about the
            // centre row.
            case EButtonImage::Up: inside = (y >= 4 && y <= 16 && dx <= (y - 4) + 0.5) || (y > 16 && y <= 27 && dx <= 4); break;
            case EButtonImage::Down:
                inside = (y >= 15 && y <= 27 && dx <= (27 - y) + 0.5) || (y >= 4 && y < 15 && dx <= 4);
                break;
            }
            // The shade runs from 40 in the top row to 40 + 31 * 4 = 164 in the bottom one, so it
            // stays within a byte; red follows at a third of it, 13 to 54. A larger SIZE could
            // overflow the cast.
            const unsigned char shade = static_cast<unsigned char>(40 + y * 4);
            image.SetRGB(x, y, static_cast<unsigned char>(shade / 3), static_cast<unsigned char>(shade), 230);
            // Colour is written for the whole square and only the alpha cuts out the sign, fully
            // opaque or fully transparent with no smoothed edge.
            image.SetAlpha(x, y, inside ? 255 : 0);
        }
    return wxBitmap(image);
}

// The parent window owns the button and deletes it, so callers just place the result in a sizer.
// The width is scaled for the display while the height of -1 leaves the default.
wxButton* ChannelButton(wxWindow* parent, int id, const wxString& label, EButtonImage image)
{
    auto* button = new wxButton(parent, id, label, wxDefaultPosition, wxSize(ScaledPixels(80), -1));
    button->SetBitmap(ButtonImage(image));
    button->SetBitmapPosition(wxTOP);
    return button;
}

// Packs the channel number itself into the untyped client data pointer, so nothing is allocated
// and nothing has to be freed. The pointer must never be dereferenced. It is used for the
// available list and the two XY combos; the chart and meter lists carry real objects instead.
void* ChannelData(int32_t channel)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(channel));
}

// Inverse of ChannelData. Going through intptr_t keeps the sign, so a value of -1 comes back as -1
// on 32 and 64 bit builds.
int32_t DataChannel(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

// Works only on the chart and meter lists, whose items carry client objects. The list keeps
// ownership, so the pointer is valid only until the item is deleted or the list is cleared.
// Callers must handle a null result.
Dspl_Channel_info* EntryOf(const wxListBox* list, int item)
{
    return dynamic_cast<Dspl_Channel_info*>(list->GetClientObject(static_cast<unsigned>(item)));
}
}   // namespace

// Needed for creation through the class information, as in wxWidgets' two-step construction. The
// control pointers stay null until Create is called, so no other method may be used before that.
CViewEditPanel::CViewEditPanel()
{
    Init();
}

CViewEditPanel::CViewEditPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

void CViewEditPanel::Init()
{
    m_view_combo = m_display_time_combo = m_x_channel_combo = m_y_channel_combo = nullptr;
    m_available_list = m_chart_list = m_meter_list = nullptr;
    m_display_time_spin = nullptr;
    m_show_meter_check = m_show_xy_check = nullptr;
    m_online_xy_sizer = nullptr;
}

// Resets the pointers again, so it gives the same start after either constructor. The controls are
// built only once the panel window exists, because they are its children.
bool CViewEditPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    return true;
}

void CViewEditPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* views = new wxBoxSizer(wxHORIZONTAL);
    top->Add(views, 0, 0, 0);
    m_view_combo = new wxComboBox(this, ID_VIEW_COMBO, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_READONLY);
    views->Add(m_view_combo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    views->Add(new wxButton(this, ID_RENAME, _("Rename")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    views->Add(new wxButton(this, ID_NEW_VIEW, _("New View...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    views->Add(new wxButton(this, ID_DUPLICATE, _("Duplicate")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    views->Add(new wxButton(this, ID_DELETE, _("Delete")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* time = new wxBoxSizer(wxHORIZONTAL);
    top->Add(time, 0, 0, 0);
    const wxString choices[] = {_("Don't Modify Display Time"), _("Show All Data In File"),
                                _("Set Display Time in sec to:")};
    m_display_time_combo = new wxComboBox(this, ID_DISPLAY_TIME_COMBO, choices[0], wxDefaultPosition, wxDefaultSize,
                                          3, choices, wxCB_READONLY);
    m_display_time_combo->SetSelection(KEEP_DISPLAY_TIME);
    time->Add(m_display_time_combo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The accepted range is -1 to 1000000 in steps of 0.1. The field counts only while the combo
    // stands on SET_DISPLAY_TIME; SaveCurView ignores its value otherwise.
    m_display_time_spin = new wxSpinCtrlDouble(this, ID_DISPLAY_TIME_SPIN, wxEmptyString, wxDefaultPosition,
                                               wxDefaultSize, wxSP_ARROW_KEYS, -1.0, 1000000.0, -1.0, 0.1);
    SetFieldWidth(m_display_time_spin, 80);
    time->Add(m_display_time_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    top->Add(columns, 1, wxEXPAND, 0);

    auto* available = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Available Channels")), wxVERTICAL);
    columns->Add(available, 1, wxEXPAND | wxALL, 5);
    // Several channels may be selected here, which the handlers treat differently: adding to the
    // chart takes them all, while the meter and second channel buttons use only the topmost one.
    // The chart and meter lists allow a single selection.
    m_available_list = new wxListBox(this, ID_AVAILABLE_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                     wxLB_EXTENDED);
    available->Add(m_available_list, 1, wxEXPAND | wxALL, 2);

    auto* charts = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Channels in Chart Panel")), wxVERTICAL);
    columns->Add(charts, 1, wxEXPAND | wxALL, 5);
    auto* chartButtons = new wxBoxSizer(wxHORIZONTAL);
    charts->Add(chartButtons, 0, 0, 0);
    chartButtons->Add(ChannelButton(this, ID_CHART_ADD, _("Add"), EButtonImage::Plus), 0, wxALL, 2);
    chartButtons->Add(ChannelButton(this, ID_CHART_REMOVE, _("Remove"), EButtonImage::Minus), 0, wxALL, 2);
    chartButtons->Add(ChannelButton(this, ID_CHART_UP, _("Up"), EButtonImage::Up), 0, wxALL, 2);
    chartButtons->Add(ChannelButton(this, ID_CHART_DOWN, _("Down"), EButtonImage::Down), 0, wxALL, 2);
    chartButtons->Add(ChannelButton(this, ID_SECOND_CHANNEL, _("2nd Ch"), EButtonImage::Plus), 0, wxALL, 2);
    m_chart_list = new wxListBox(this, ID_CHART_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    charts->Add(m_chart_list, 1, wxEXPAND | wxALL, 2);

    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 1, wxEXPAND, 0);
    auto* meters = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Channels in Meter Panel")), wxVERTICAL);
    right->Add(meters, 1, wxEXPAND | wxALL, 5);
    m_online_xy_sizer = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Online XY")), wxVERTICAL);
    right->Add(m_online_xy_sizer, 0, wxEXPAND | wxALL, 5);

    m_show_meter_check = new wxCheckBox(this, ID_SHOW_METER, _("Show Meter"));
    meters->Add(m_show_meter_check, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* meterButtons = new wxBoxSizer(wxHORIZONTAL);
    meters->Add(meterButtons, 0, 0, 0);
    meterButtons->Add(ChannelButton(this, ID_METER_ADD, _("Add"), EButtonImage::Plus), 0, wxALL, 2);
    meterButtons->Add(ChannelButton(this, ID_METER_REMOVE, _("Remove"), EButtonImage::Minus), 0, wxALL, 2);
    meterButtons->Add(ChannelButton(this, ID_METER_UP, _("Up"), EButtonImage::Up), 0, wxALL, 2);
    meterButtons->Add(ChannelButton(this, ID_METER_DOWN, _("Down"), EButtonImage::Down), 0, wxALL, 2);
    m_meter_list = new wxListBox(this, ID_METER_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    meters->Add(m_meter_list, 1, wxEXPAND | wxALL, 2);

    m_show_xy_check = new wxCheckBox(this, ID_SHOW_XY, _("Show online XY graph"), wxDefaultPosition,
                                     wxSize(ScaledPixels(100), -1));
    m_online_xy_sizer->Add(m_show_xy_check, 0, wxEXPAND | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    m_online_xy_sizer->Add(grid, 0, 0, 0);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("X-axis")), 0, wxALIGN_CENTER | wxALL, 5);
    // Unlike the other combos these two are not read-only, so the user can type into them.
    // ChosenChannel deals with text that matches no item.
    m_x_channel_combo = new wxComboBox(this, ID_X_CHANNEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                       wxCB_DROPDOWN);
    grid->Add(m_x_channel_combo, 0, wxALIGN_CENTER | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Y-axis")), 0, wxALIGN_CENTER | wxALL, 5);
    m_y_channel_combo = new wxComboBox(this, ID_Y_CHANNEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                       wxCB_DROPDOWN);
    grid->Add(m_y_channel_combo, 0, wxALIGN_CENTER | wxALL, 5);
}

// ---- filling and reading back

void CViewEditPanel::SetSettings(CAcquisitionSettings& settings, std::vector<CMainWinChView> views, int current)
{
    WriteDiagnosticLog(wxT("CViewEditPanel::SetSettings entered\n"));
    m_views = std::move(views);
    m_cur_view = current;
    std::map<int, wxString> titles;
    settings.GetChannelTitleMap(titles);
    m_channel_titles.clear();
    for (const auto& [channel, title] : titles)
        m_channel_titles[static_cast<int32_t>(channel)] = title;

    m_available_list->Clear();
    m_x_channel_combo->Clear();
    m_y_channel_combo->Clear();
    m_x_channel_combo->Append(_("None"), ChannelData(NO_CHANNEL));
    m_y_channel_combo->Append(_("None"), ChannelData(NO_CHANNEL));
    // One loop fills all three controls, so a channel at position n of the available list is at n
    // + 1 in both combos, after "None". SelectChannel relies on this offset.
    for (const auto& [channel, title] : m_channel_titles)
    {
        m_available_list->Append(title, ChannelData(channel));
        m_x_channel_combo->Append(title, ChannelData(channel));
        m_y_channel_combo->Append(title, ChannelData(channel));
    }
    FillViewCombo();
    // An index outside the list falls back to the first view. With no views at all it stays 0, and
    // SetCurView and SaveCurView return without reading an element.
    if (m_cur_view < 0 || m_cur_view >= static_cast<int32_t>(m_views.size()))
        m_cur_view = 0;
    if (!m_views.empty())
        m_view_combo->SetSelection(m_cur_view);
    SetCurView(m_cur_view);
    Layout();
    Refresh();
}

std::vector<CMainWinChView> CViewEditPanel::GetSettings()
{
    WriteDiagnosticLog(wxT("CViewEditPanel::GetSettings: \t"));
    // Without this step the edits made since the last view change would exist only in the controls
    // and be missing from the result.
    SaveCurView();
    WriteDiagnosticLog(wxT(": Saved View\n"));
    return m_views;
}

// Clearing the combo also drops its selection, so the caller has to select m_cur_view again
// afterwards.
void CViewEditPanel::FillViewCombo()
{
    m_view_combo->Clear();
    for (const CMainWinChView& view : m_views)
        m_view_combo->Append(view.m_name);
}

// Returns the position in the available list, not the channel number. Negative channels are
// rejected first, so an unset XY channel of -1 ends up as "None".
int CViewEditPanel::FindAvailable(int32_t channel) const
{
    if (channel < 0)
        return wxNOT_FOUND;
    for (unsigned i = 0; i < m_available_list->GetCount(); ++i)
        if (DataChannel(m_available_list->GetClientData(i)) == channel)
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

wxString CViewEditPanel::ChannelTitle(int32_t channel) const
{
    const auto found = m_channel_titles.find(channel);
    return found != m_channel_titles.end() ? found->second : AppResources::GetChannelLabel(channel);
}

wxString CViewEditPanel::MeterLabel(const wxString& title, const Dspl_Channel_info& entry) const
{
    return title + wxT(":") + CMeasurementLists::ChartFunction(entry.m_meter_function);
}

// Each shown entry is copied to the heap and the list owns the copy, so edits in the list do not
// reach the view until SaveCurView. Clear frees the objects of the view shown before. The index k
// saved with a hidden entry is its place in the full vector, counting shown and hidden entries
// alike.
void CViewEditPanel::FillEntryList(wxListBox* list, const std::vector<Dspl_Channel_info>& entries, bool meters,
                                   HiddenEntries& hidden)
{
    list->Clear();
    hidden.clear();
    for (size_t k = 0; k < entries.size(); ++k)
    {
        const Dspl_Channel_info& entry = entries[k];
        const int available = FindAvailable(entry.m_channel);
        if (available == wxNOT_FOUND)
        {
            // Not in use now: kept aside, and back in its place when stored.
            hidden.emplace_back(k, entry);
            continue;
        }
        const wxString title = m_available_list->GetString(static_cast<unsigned>(available));
        list->Append(meters ? MeterLabel(title, entry) : title, new Dspl_Channel_info(entry));
    }
}

// Rebuilds the full vector. For stored entries A, B, C with B hidden, the list shows A, C and
// hidden holds B at place 1; inserting at 1 restores A, B, C. If C had stood hidden at place 2 and
// only one entry were left, min(2, 1) = 1 would append it. The ascending order matters, since each
// place counts the hidden entries before it.
std::vector<Dspl_Channel_info> CViewEditPanel::ListEntries(const wxListBox* list, const HiddenEntries& hidden)
{
    std::vector<Dspl_Channel_info> entries;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        if (const Dspl_Channel_info* entry = EntryOf(list, static_cast<int>(i)))
            entries.push_back(*entry);
    // In ascending order of their old places, each goes back where it stood
    // (or at the end when the list has become shorter).
    for (const auto& [place, entry] : hidden)
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min(place, entries.size())), entry);
    return entries;
}

void CViewEditPanel::SelectChannel(wxComboBox* combo, int available)
{
    combo->SetSelection(available == wxNOT_FOUND ? 0 : available + 1);
}

// Has a side effect: typed text that differs from the selected item resets the combo to "None", so
// the screen agrees with the -1 returned. FindAvailable turns that -1 back into "None" on the next
// load.
int32_t CViewEditPanel::ChosenChannel(wxComboBox* combo)
{
    const int selected = combo->GetSelection();
    // A text typed over the list names no item.
    if (selected == wxNOT_FOUND || combo->GetValue() != combo->GetString(static_cast<unsigned>(selected)))
    {
        combo->SetSelection(0);
        return -1;
    }
    return DataChannel(combo->GetClientData(static_cast<unsigned>(selected)));
}

// Loads only and saves nothing; what the controls held is overwritten. Since m_cur_view changes at
// once, SaveCurView has to run before this call to reach the previous view. The view combo is not
// touched, so callers keep its selection in step.
void CViewEditPanel::SetCurView(int index)
{
    WriteDiagnosticLog(wxString::Format(wxT("CViewEditPanel::SetCurView %d entered\n"), index));
    m_cur_view = index;
    if (m_views.empty() || index < 0 || index >= static_cast<int>(m_views.size()))
        return;
    const CMainWinChView& view = m_views[static_cast<size_t>(index)];
    FillEntryList(m_chart_list, view.m_chart_channels, false, m_hidden_charts);
    FillEntryList(m_meter_list, view.m_meter_channels, true, m_hidden_meters);

    // A positive value is a time in seconds. The two special settings are stored as values that
    // are not positive, so the spin field is disabled for them and the combo alone shows the
    // choice.
    if (view.m_display_time > 0.0)
    {
        m_display_time_spin->Enable(true);
        m_display_time_combo->SetSelection(SET_DISPLAY_TIME);
        m_display_time_spin->SetValue(view.m_display_time);
    }
    else
    {
        m_display_time_spin->Enable(false);
        if (view.m_display_time == CMainWinChView::DISPLAY_TIME_UNCHANGED)
            m_display_time_combo->SetSelection(KEEP_DISPLAY_TIME);
        else if (view.m_display_time == CMainWinChView::DISPLAY_TIME_SHOW_ALL)
            m_display_time_combo->SetSelection(SHOW_ALL_DATA);
    }
    m_show_meter_check->SetValue((view.m_shown_panels & CMainWinChView::PANEL_METERS) != 0);
    m_show_xy_check->SetValue((view.m_shown_panels & CMainWinChView::PANEL_XY) != 0);
    SelectChannel(m_x_channel_combo, FindAvailable(view.m_xy_channel_x));
    SelectChannel(m_y_channel_combo, FindAvailable(view.m_xy_channel_y));
}

// Counterpart of SetCurView. It writes to whatever m_cur_view names, so it must run before that
// index changes, and it does nothing when the index is out of range.
void CViewEditPanel::SaveCurView()
{
    if (m_views.empty() || m_cur_view < 0 || m_cur_view >= static_cast<int32_t>(m_views.size()))
        return;
    CMainWinChView& view = m_views[static_cast<size_t>(m_cur_view)];
    view.m_chart_channels = ListEntries(m_chart_list, m_hidden_charts);
    view.m_meter_channels = ListEntries(m_meter_list, m_hidden_meters);
    switch (m_display_time_combo->GetSelection())
    {
    case KEEP_DISPLAY_TIME: view.m_display_time = CMainWinChView::DISPLAY_TIME_UNCHANGED; break;
    case SHOW_ALL_DATA: view.m_display_time = CMainWinChView::DISPLAY_TIME_SHOW_ALL; break;
    case SET_DISPLAY_TIME: view.m_display_time = m_display_time_spin->GetValue(); break;
    // With no item selected the stored display time is left as it is.
    default: break;
    }
    // Changes just the given bit, so flags for other panels in the mask survive. With a mask of 5
    // and bit 4, clearing gives 1 and setting gives 5 again.
    const auto setBit = [&view](uint32_t bit, bool set) {
        view.m_shown_panels = set ? (view.m_shown_panels | bit) : (view.m_shown_panels & ~bit);
    };
    setBit(CMainWinChView::PANEL_METERS, m_show_meter_check->GetValue());
    setBit(CMainWinChView::PANEL_XY, m_show_xy_check->GetValue());
    view.m_xy_channel_x = ChosenChannel(m_x_channel_combo);
    view.m_xy_channel_y = ChosenChannel(m_y_channel_combo);
}

// ---- views

bool CViewEditPanel::RefuseDefaultView()
{
    if (m_cur_view >= 1)
        return false;
    wxMessageDialog(this, _("The Default View cannot be edited"), wxEmptyString, wxOK).ShowModal();
    return true;
}

// The name goes in as the suggestion and comes back as the answer. On false the callers leave the
// views and the combo unchanged.
bool CViewEditPanel::AskViewName(wxString& name)
{
    return AppResources::AskViewName(this, name);
}

void CViewEditPanel::OnViewSelected(wxCommandEvent&)
{
    // m_cur_view still names the old view here although the combo already shows the new one, which
    // is why the save comes first.
    SaveCurView();
    SetCurView(m_view_combo->GetSelection());
}

void CViewEditPanel::OnDisplayTimeSelected(wxCommandEvent&)
{
    m_display_time_spin->Enable(m_display_time_combo->GetSelection() == SET_DISPLAY_TIME);
    Layout();
    Refresh();
}

void CViewEditPanel::OnRenameView(wxCommandEvent&)
{
    if (m_cur_view < 0 || m_cur_view >= static_cast<int32_t>(m_views.size()))
        return;
    // The view combo is read-only, so its text is the name of the selected view and serves as the
    // suggestion.
    wxString name = m_view_combo->GetValue();
    if (!AskViewName(name))
        return;
    m_views[static_cast<size_t>(m_cur_view)].m_name = name;
    FillViewCombo();
    m_view_combo->SetSelection(m_cur_view);
}

// Adds the view at the end of both m_views and the combo, which keeps their indices equal, and
// then shows it. The name is read from m_views.back() because the parameter has been moved from.
// Callers save the current view beforehand, as loading the new one replaces the controls'
// contents.
void CViewEditPanel::AppendView(CMainWinChView view)
{
    m_views.push_back(std::move(view));
    m_view_combo->Append(m_views.back().m_name);
    m_cur_view = static_cast<int32_t>(m_views.size()) - 1;
    m_view_combo->SetSelection(m_cur_view);
    SetCurView(m_cur_view);
}

void CViewEditPanel::OnNewView(wxCommandEvent&)
{
    SaveCurView();
    // The suggested number is one more than the count of views, so with three views the name
    // offered is "View 4".
    wxString name = _("View") + wxString::Format(wxT(" %d"), static_cast<int>(m_views.size()) + 1);
    if (!AskViewName(name))
        return;
    CMainWinChView view;
    view.m_name = name;
    AppendView(std::move(view));
}

void CViewEditPanel::OnDuplicateView(wxCommandEvent&)
{
    if (m_cur_view < 0 || m_cur_view >= static_cast<int32_t>(m_views.size()))
        return;
    // Saving first brings the edits on screen into m_views, so the duplicate contains them as
    // well.
    SaveCurView();
    wxString name = _("View") + wxString::Format(wxT(" %d"), static_cast<int>(m_views.size()) + 1);
    if (!AskViewName(name))
        return;
    // Takes a full copy instead of a reference, because AppendView grows the vector, which may
    // move its elements.
    CMainWinChView view = m_views[static_cast<size_t>(m_cur_view)];
    view.m_name = name;
    AppendView(std::move(view));
}

void CViewEditPanel::OnDeleteView(wxCommandEvent&)
{
    if (RefuseDefaultView() || m_cur_view >= static_cast<int32_t>(m_views.size()))
        return;
    wxMessageDialog ask(this, _("Are you sure you want to delete this View?"), _("Delete View"),
                        wxYES_NO | wxICON_QUESTION);
    if (ask.ShowModal() != wxID_YES)
        return;
    // The view is not saved first, since its edits go with it. The erase and the combo's Delete
    // must use the same index. Because that index is at least 1, the step down below lands on a
    // valid view: deleting index 2 shows index 1.
    m_views.erase(m_views.begin() + m_cur_view);
    m_view_combo->Delete(static_cast<unsigned>(m_cur_view));
    --m_cur_view;
    m_view_combo->SetSelection(m_cur_view);
    SetCurView(m_cur_view);
}

// ---- chart list

void CViewEditPanel::OnAddChartChannel(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    wxArrayInt selected;
    m_available_list->GetSelections(selected);
    // Sorted so that the channels are appended in the order of the available list, however the
    // selections are reported. A channel already in the chart list is not filtered out and is
    // added again.
    std::sort(selected.begin(), selected.end());
    for (int item : selected)
    {
        const int32_t channel = DataChannel(m_available_list->GetClientData(static_cast<unsigned>(item)));
        if (channel < 0 || channel == NO_CHANNEL)
            continue;
        // Ownership passes to the list with Append, which is why there is no delete here.
        auto* entry = new Dspl_Channel_info(channel);
        entry->m_size_factor = 1.0f;
        m_chart_list->Append(m_available_list->GetString(static_cast<unsigned>(item)), entry);
    }
}

void CViewEditPanel::OnSecondChannel(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int chart = m_chart_list->GetSelection();
    wxArrayInt selected;
    m_available_list->GetSelections(selected);
    if (chart == wxNOT_FOUND || selected.empty())
        return;
    // Only the topmost selected channel becomes the second channel; further selections are
    // ignored.
    const int first = *std::min_element(selected.begin(), selected.end());
    const int32_t second = DataChannel(m_available_list->GetClientData(static_cast<unsigned>(first)));
    Dspl_Channel_info* entry = EntryOf(m_chart_list, chart);
    if (second < 0 || second == NO_CHANNEL || !entry)
        return;
    // The list's own object is changed in place, so SaveCurView picks up the second channel.
    // Clearing the pointer with it keeps one set for an earlier second channel from staying
    // behind.
    entry->m_second_channel = second;
    entry->m_second_display_channel = nullptr;
    m_chart_list->SetString(static_cast<unsigned>(chart),
                            ChannelTitle(entry->m_channel) + wxT(" & ") + ChannelTitle(second));
}

// The position "to" counts after the removal. In A, B, C, moving 1 to 2 deletes B, leaving A, C,
// and inserts at 2, giving A, C, B. Carrying the label over keeps a text set by OnSecondChannel.
void CViewEditPanel::MoveItem(wxListBox* list, int from, int to)
{
    const Dspl_Channel_info* entry = EntryOf(list, from);
    if (!entry)
        return;
    // Deleting the item also destroys its entry, so the copy and the label must be taken before
    // that; the entry pointer is invalid afterwards.
    auto* copy = new Dspl_Channel_info(*entry);
    const wxString label = list->GetString(static_cast<unsigned>(from));
    list->Delete(static_cast<unsigned>(from));
    list->Insert(label, static_cast<unsigned>(to), copy);
    list->SetSelection(to);
}

void CViewEditPanel::OnRemoveChartChannel(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int item = m_chart_list->GetSelection();
    if (item != wxNOT_FOUND)
        m_chart_list->Delete(static_cast<unsigned>(item));
}

void CViewEditPanel::OnChartChannelUp(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int item = m_chart_list->GetSelection();
    // This one test covers both the first item and no selection, as wxNOT_FOUND is -1. The move
    // counts shown entries only; hidden ones go back to their stored places.
    if (item > 0)
        MoveItem(m_chart_list, item, item - 1);
}

void CViewEditPanel::OnChartChannelDown(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int item = m_chart_list->GetSelection();
    // The last item has no place below it, and wxNOT_FOUND needs its own test here because -1 + 1
    // would pass the comparison in a list that is not empty.
    if (item != wxNOT_FOUND && item + 1 < static_cast<int>(m_chart_list->GetCount()))
        MoveItem(m_chart_list, item, item + 1);
}

// ---- meter list

void CViewEditPanel::OnAddMeterChannel(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    wxArrayInt selected;
    m_available_list->GetSelections(selected);
    int32_t channel = 0;
    wxString title;
    if (!selected.empty())
    {
        const int first = *std::min_element(selected.begin(), selected.end());
        channel = DataChannel(m_available_list->GetClientData(static_cast<unsigned>(first)));
        title = m_available_list->GetString(static_cast<unsigned>(first));
    }
    else if (m_available_list->GetCount() > 0)
    {
        channel = DataChannel(m_available_list->GetClientData(0));
        title = m_available_list->GetString(0);
    }
    else
        return;   // no channel in use: nothing a meter could show
    // The entry lives on the stack during the dialog, so cancelling leaves nothing to free. A heap
    // copy is made for the list only after it is accepted.
    Dspl_Channel_info entry(channel);
    // A cancelled set-up adds nothing.
    if (!AppResources::ShowAddMeterDialog(this, entry, title))
        return;
    entry.m_display_channel = nullptr;
    // The label is built after the dialog, so it names the meter function the entry holds by then.
    m_meter_list->Append(MeterLabel(title, entry), new Dspl_Channel_info(entry));
}

void CViewEditPanel::OnRemoveMeterChannel(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int item = m_meter_list->GetSelection();
    if (item != wxNOT_FOUND)
        m_meter_list->Delete(static_cast<unsigned>(item));
}

void CViewEditPanel::OnMeterChannelUp(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int item = m_meter_list->GetSelection();
    if (item > 0)
        MoveItem(m_meter_list, item, item - 1);
}

// Follows the same rules as the chart list: MoveItem replaces the entry by a copy and keeps the
// moved item selected, so the button can be pressed repeatedly until the item reaches the end.
void CViewEditPanel::OnMeterChannelDown(wxCommandEvent&)
{
    if (RefuseDefaultView())
        return;
    const int item = m_meter_list->GetSelection();
    if (item != wxNOT_FOUND && item + 1 < static_cast<int>(m_meter_list->GetCount()))
        MoveItem(m_meter_list, item, item + 1);
}
