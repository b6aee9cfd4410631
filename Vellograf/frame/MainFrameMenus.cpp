// The frame's menu bar, its keys and the names of the external devices.
#include "frame/MainFrame.h"
#include "document/VgfDocument.h"
#include "mainwin/ProMainWindow.h"
#include "peripherals/EyeTrackerDialog.h"
#include "peripherals/PeripheralCommands.h"

#include <wx/artprov.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/stockitem.h>

#include <span>

namespace
{
enum class EItem
{
    Normal,
    Check,
    Checked,     // check item with its mark set at creation
    Separator,
    SubBegin,    // the following items up to SubEnd form a submenu
    SubEnd
};

struct SMenuRow
{
    const char* label;
    int id;
    EItem kind;
    wxArtID icon;
};

const wxArtID NO_ICON;

// Labels are the English source texts; each passes the translation catalog.
const SMenuRow FILE_MENU[] = {
    {"&New   \tCtrl+N", ID_FILE_NEW, EItem::Normal, wxART_NEW},
    {"&Open...   \tCtrl+O", ID_FILE_OPEN, EItem::Normal, wxART_FILE_OPEN},
    {"&Save   \tCtrl+S", ID_FILE_SAVE, EItem::Normal, wxART_FILE_SAVE},
    {"Save As...", ID_FILE_SAVE_AS, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Email...", 11072, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Import", 11083, EItem::SubBegin, NO_ICON},
    {"&Import...", 11068, EItem::Normal, NO_ICON},
    {"Batch Import", 11070, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Import Settings", 11069, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::SubEnd, NO_ICON},
    {"&Export...", 11071, EItem::Normal, NO_ICON},
    {"Document Properties...", 11078, EItem::Normal, NO_ICON},
    {"Batch Convert v1.x Files...", 11079, EItem::Normal, NO_ICON},
    {"Themes", 11134, EItem::SubBegin, NO_ICON},
    {"Save Theme...", 11132, EItem::Normal, NO_ICON},
    {"Load Theme...", 11133, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::SubEnd, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"&Print View", 5010, EItem::Normal, wxART_PRINT},
    {"Print Preview", 5013, EItem::Normal, NO_ICON},
    {"Page Setup...", 5011, EItem::Normal, NO_ICON},
    {"Print Journal", 11076, EItem::Normal, NO_ICON},
    {"Print All", 11077, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Recent Files", ID_RECENT_FILES_MENU, EItem::SubBegin, NO_ICON},
    {nullptr, 0, EItem::SubEnd, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Exit    \tCtrl+Q", ID_FILE_EXIT, EItem::Normal, NO_ICON},
};

const SMenuRow EDIT_MENU[] = {
    {"Preferences", 5022, EItem::Normal, NO_ICON},
    {"Video Capture...", ID_VIDEO_CAPTURE_SETUP, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"&Undo   \tCtrl+Z", ID_EDIT_UNDO, EItem::Normal, NO_ICON},
    {"&Redo   \tCtrl+Y", ID_EDIT_REDO, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"&Cut   \tCtrl+X", ID_EDIT_CUT, EItem::Normal, wxART_CUT},
    {"&Copy   \tCtrl+C", ID_EDIT_COPY, EItem::Normal, wxART_COPY},
    {"&Paste   \tCtrl+V", ID_EDIT_PASTE, EItem::Normal, wxART_PASTE},
};

const SMenuRow VIEW_MENU[] = {
    {"Toolbars", 11082, EItem::SubBegin, NO_ICON},
    {"Main Toolbar", ID_MAIN_TOOLBAR_ITEM, EItem::Check, NO_ICON},
    {"Views Toolbar", ID_VIEWS_TOOLBAR_ITEM, EItem::Check, NO_ICON},
    {"Macro Toolbar", ID_MACRO_TOOLBAR_ITEM, EItem::Check, NO_ICON},
    {nullptr, 0, EItem::SubEnd, NO_ICON},
    {"StatusBar", ID_TOGGLE_STATUS_BAR, EItem::Checked, NO_ICON},
    {"Stimulator Panel", ID_STIMULATOR_PANEL, EItem::Check, NO_ICON},
    {"Meter", ID_METER_PANEL, EItem::Check, NO_ICON},
    {"Channel Bars", 11093, EItem::Checked, NO_ICON},
    {"Image Window", 11095, EItem::Normal, NO_ICON},
    {"Media Window", 11094, EItem::Normal, NO_ICON},
    {"Video Playback", ID_SHOW_VIDEO, EItem::Normal, NO_ICON},
    {"Set Video Offset from Cursors", ID_VIDEO_OFFSET_FROM_CURSORS, EItem::Normal, NO_ICON},
    {"Accelerometer Display", 11155, EItem::Check, NO_ICON},
    {"EEG Impedances", ID_EEG_IMPEDANCE_PANE, EItem::Check, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Main Window", ID_SHOW_MAIN_WINDOW, EItem::Normal, wxART_GO_HOME},
    {"Analysis", ID_SHOW_ANALYSIS, EItem::Normal, wxART_FIND},
    {"FFT (Spectrum)", ID_SHOW_FFT, EItem::Normal, wxART_LIST_VIEW},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"XY View", 11092, EItem::Normal, wxART_REPORT_VIEW},
    {"Journal", ID_TOGGLE_JOURNAL, EItem::Normal, wxART_NORMAL_FILE},
    {"Marks", 11100, EItem::SubBegin, NO_ICON},
    {"Marks", ID_MARKS_DIALOG, EItem::Normal, wxART_ADD_BOOKMARK},
    {"Add Mark", 11103, EItem::Normal, NO_ICON},
    {"Reset Location of Displayed Marks", 11684, EItem::Normal, NO_ICON},
    {"Hide Image Marks", 11685, EItem::Check, NO_ICON},
    {nullptr, 0, EItem::SubEnd, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Reset Channel Size", ID_RESET_CHANNEL_SIZE, EItem::Normal, NO_ICON},
    {"Display", 11101, EItem::SubBegin, NO_ICON},
    {"Half Display time", ID_HALF_DISPLAY_TIME, EItem::Normal, NO_ICON},
    {"Zoom between Cursors", ID_ZOOM_BETWEEN_CURSORS, EItem::Normal, NO_ICON},
    {"Double Display Time", ID_DOUBLE_DISPLAY_TIME, EItem::Normal, NO_ICON},
    {"Undo Zoom between Cursors", 11062, EItem::Normal, NO_ICON},
    {"AutoScale All Channels", 11064, EItem::Normal, NO_ICON},
    {"Online AutoOffset", 11065, EItem::Check, NO_ICON},
    {nullptr, 0, EItem::SubEnd, NO_ICON},
};

const SMenuRow TOOLS_MENU[] = {
    {"Add All Data to Journal \tCtrl+D", 11109, EItem::Normal, NO_ICON},
    {"Add Title to Journal \tCtrl+T", 11110, EItem::Normal, NO_ICON},
    {"Add Image to Journal", 11117, EItem::Normal, NO_ICON},
    {"Add Meter Data To Journal", 11111, EItem::Normal, NO_ICON},
    {"Add Meter Titles To Journal", 11112, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Find Hardware", ID_FIND_HARDWARE, EItem::Normal, NO_ICON},
    {"Find...", 5035, EItem::Normal, NO_ICON},
    {"Find Next \tCTRL+F", 11120, EItem::Normal, NO_ICON},
    {"Auto Find", 11121, EItem::Normal, NO_ICON},
    {"Go To Time...", 11123, EItem::Normal, NO_ICON},
    {"Lock Cursor Separation", 11122, EItem::Check, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
    {"Edit Block...", 11173, EItem::Normal, NO_ICON},
    {"DownSample", 11175, EItem::Normal, NO_ICON},
    {"Crop Data", 11174, EItem::Normal, NO_ICON},
    {"Playback Data", ID_PLAYBACK_DATA, EItem::Normal, NO_ICON},
};

const SMenuRow SETTINGS_MENU[] = {
    {"Load Group...", 11178, EItem::Normal, NO_ICON},
    {"Default Setting", 11177, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
};

const SMenuRow ADVANCED_MENU[] = {
    {"Manage Scripts", ID_MANAGE_SCRIPTS, EItem::Normal, NO_ICON},
};

// The About item (5014) is inserted after the separator: its text is built.
const SMenuRow HELP_MENU_HEAD[] = {
    {"Tip of the day", 11179, EItem::Normal, NO_ICON},
    {"&Help ( Manual )", 5009, EItem::Normal, wxART_HELP},
    {"QuickStart", 11183, EItem::Normal, NO_ICON},
    {"Webpage", 11180, EItem::Normal, NO_ICON},
    {"Tutorial Videos", 11185, EItem::Normal, NO_ICON},
    {"Language", 11186, EItem::Normal, NO_ICON},
    {nullptr, 0, EItem::Separator, NO_ICON},
};

const SMenuRow HELP_MENU_TAIL[] = {
    {"Send a Bug Report...", 11187, EItem::Normal, NO_ICON},
    {"Check for Updates...", 11188, EItem::Normal, NO_ICON},
    {"Set Configuration...", 11074, EItem::Normal, NO_ICON},
    {"Reset to Factory Default", 11073, EItem::Normal, NO_ICON},
};

// External devices that have a submenu of their own.
constexpr int EXTERNAL_MENU_DEVICES[] = {0, 1, WII_REMOTE_DEVICE, EYE_TRACKER_DEVICE, 10};

// A plain id that no item keeps: items of standard ids are built under it.
constexpr int ID_UNSTOCKED_ITEM = 32700;

wxMenuItem* MakeItem(wxMenu* menu, const SMenuRow& row)
{
    const wxString label = wxGetTranslation(row.label);
    const wxItemKind kind = (row.kind == EItem::Check || row.kind == EItem::Checked) ? wxITEM_CHECK : wxITEM_NORMAL;
    // The toolkit gives an item of a standard id (Find, Help, Print, Save As)
    // that standard's key when its label names none, and the menu then shows
    // Ctrl+F beside Find as well as beside Find Next, or F1 beside Help while
    // F1 places a mark. Such an item is made under a plain id and takes its own
    // once it is in the menu: it carries only the key its label names.
    const bool unstocked = wxIsStockID(row.id) && !label.Contains(wxS("\t"));
    auto* item = new wxMenuItem(menu, unstocked ? ID_UNSTOCKED_ITEM : row.id, label, wxEmptyString, kind);
    if (!row.icon.empty())
    {
        // Small icons for the edit and print items, large ones for the rest.
        const bool small = row.id == 5010 || row.id == ID_EDIT_CUT || row.id == ID_EDIT_COPY ||
                           row.id == ID_EDIT_PASTE || row.id == 5009;
        const int edge = small ? 16 : 32;
        item->SetBitmap(wxArtProvider::GetBitmap(row.icon, wxART_MENU, wxSize(edge, edge)));
    }
    return item;
}

// Appends the rows to menu, descending into submenus; returns the row after
// the last consumed one. `found` receives the submenu with id `wanted`.
size_t FillMenu(wxMenu* menu, std::span<const SMenuRow> rows, size_t first, int wanted, wxMenu** found)
{
    size_t i = first;
    while (i < rows.size())
    {
        const SMenuRow& row = rows[i];
        switch (row.kind)
        {
        case EItem::Separator:
            menu->AppendSeparator();
            ++i;
            break;
        case EItem::SubEnd:
            return i + 1;
        case EItem::SubBegin:
        {
            auto* sub = new wxMenu;
            i = FillMenu(sub, rows, i + 1, wanted, found);
            menu->Append(row.id, wxGetTranslation(row.label), sub);
            if (row.id == wanted && found)
                *found = sub;
            break;
        }
        default:
        {
            wxMenuItem* item = menu->Append(MakeItem(menu, row));
            item->SetId(row.id);
            if (row.kind == EItem::Checked)
                item->Check(true);
            ++i;
            break;
        }
        }
    }
    return i;
}

wxMenu* BuildMenu(std::span<const SMenuRow> rows, int wanted = 0, wxMenu** found = nullptr)
{
    auto* menu = new wxMenu;
    FillMenu(menu, rows, 0, wanted, found);
    return menu;
}
}

const wxString& CMainFrame::GetExternalDeviceName(int n)
{
    static const wxString names[EXTERNAL_DEVICE_COUNT] = {
        _("Ant+ HR Sensor"),
        _("Ant+ Bike Power Sensor"),
        _("Wii Balance Board"),
        _("Wii Remote"),
        _("Gazepoint EyeTracker"),
        wxT("CMS50D+ ") + _("PulseOx"),
        _("Serial Port Device"),
        _("Ant+ BP Sensor"),
        _("Trackmaster"),
        _("Video Capture"),
        _("Ant+ Muscle Oxygen Sensor"),
        _("Serial Monitor"),
        _("Serial Port Device"),
        _("Serial Port Device"),
        _("Serial Port Device"),
        _("Serial Port Device"),
        _("Serial Port Device"),
        wxT("CMS50D_BT ") + _("PulseOx"),
    };
    static const wxString none;
    return n >= 0 && n < EXTERNAL_DEVICE_COUNT ? names[n] : none;
}

wxString CMainFrame::GetMenuTitle(EMenu menu)
{
    // Each title has a letter of its own, so that Alt and the letter opens it.
    switch (menu)
    {
    case EMenu::File: return _("&File");
    case EMenu::Edit: return _("&Edit");
    case EMenu::View: return _("&View");
    case EMenu::Tools: return _("&Tools");
    case EMenu::Settings: return _("&Settings");
    case EMenu::Advanced: return _("&Advanced");
    case EMenu::ExternalDevices: return _("E&xternal Devices");
    case EMenu::Help: return _("&Help");
    case EMenu::Experiment: return _("Ex&periment");
    }
    return wxString();
}

void CMainFrame::CreateMenuBar()
{
    auto* bar = new wxMenuBar;
    bar->Append(BuildMenu(FILE_MENU, ID_RECENT_FILES_MENU, &m_recent_files_menu), GetMenuTitle(EMenu::File));
    bar->Append(BuildMenu(EDIT_MENU), GetMenuTitle(EMenu::Edit));
    m_view_menu = BuildMenu(VIEW_MENU);
    bar->Append(m_view_menu, GetMenuTitle(EMenu::View));
    bar->Append(BuildMenu(TOOLS_MENU), GetMenuTitle(EMenu::Tools));
    m_settings_menu = BuildMenu(SETTINGS_MENU);
    bar->Append(m_settings_menu, GetMenuTitle(EMenu::Settings));
    m_advanced_menu = BuildMenu(ADVANCED_MENU);
    bar->Append(m_advanced_menu, GetMenuTitle(EMenu::Advanced));
    m_advanced_menu_index = static_cast<int>(bar->GetMenuCount()) - 1;

    m_external_devices_menu = new wxMenu;
    for (int n : EXTERNAL_MENU_DEVICES)
    {
        auto* device = new wxMenu;
        device->AppendCheckItem(ID_EXTERNAL_ENABLE_FIRST + n, _("Enable"));
        device->Append(ID_EXTERNAL_SETUP_FIRST + n, _("Setup"));
        if (n == EYE_TRACKER_DEVICE)
            device->Append(ID_EYE_TRACKING_WINDOW, _("Eye Tracking Window"));
        m_external_devices_menu->Append(ID_EXTERNAL_MENU_FIRST + n, GetExternalDeviceName(n), device);
    }
    m_external_devices_menu->AppendSeparator();
    m_external_devices_menu->Append(ID_SERIAL_MONITOR, _("Serial Monitor..."));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowSerialMonitor(this); }, ID_SERIAL_MONITOR);
    bar->Append(m_external_devices_menu, GetMenuTitle(EMenu::ExternalDevices));
    m_external_devices_menu_index = static_cast<int>(bar->GetMenuCount()) - 1;

    wxMenu* help = BuildMenu(HELP_MENU_HEAD);
    help->Append(5014, _("About") + wxT(" ") + PRODUCT_NAME);
    FillMenu(help, HELP_MENU_TAIL, 0, 0, nullptr);
    bar->Append(help, GetMenuTitle(EMenu::Help));
    SetMenuBar(bar);
    UpdateSettingsMenu();
}

// The Advanced menu is the document's analysis menu (analysis modules,
// calibrations, panels, Manage Scripts and the scripts) for its present state;
// without a document it keeps "Manage Scripts" and is only put back in place.
void CMainFrame::UpdateAdvancedMenu()
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !m_advanced_menu)
        return;
    if (m_doc && m_advanced_menu_index >= 0)
    {
        // The result bars' check items start from the recording window's bars.
        const CProMainWindow* window = m_pro_main_window;
        wxMenu* menu = m_doc->GetAdvancedMenu(window && window->IsPVLoopPanelShown(),
                                              window ? static_cast<unsigned>(window->GetToolBarsVisibility()) : 0u,
                                              window && window->IsMetabolicPanelShown(),
                                              window && window->IsMixingChamberPanelShown() ? 1 : 0,
                                              window && window->IsOSBPanelShown());
        delete bar->Replace(static_cast<size_t>(m_advanced_menu_index), menu, GetMenuTitle(EMenu::Advanced));
        m_advanced_menu = menu;
    }
    if (m_advanced_menu_index < 0)
    {
        bar->Append(m_advanced_menu, GetMenuTitle(EMenu::Advanced));
        m_advanced_menu_index = static_cast<int>(bar->GetMenuCount()) - 1;
    }
    UpdateScriptMenuItems();
}

std::vector<wxAcceleratorEntry> CMainFrame::GetAcceleratorEntries()
{
    std::vector<wxAcceleratorEntry> keys;
    keys.reserve(24);
    keys.emplace_back(wxACCEL_NORMAL, WXK_LEFT, 13481);
    keys.emplace_back(wxACCEL_NORMAL, WXK_RIGHT, 13482);
    // F10 too places its preset mark: left to the toolkit it opened the menu
    // bar, where the mark text typed next ran menu commands letter by letter
    // (F10, f, s: Save). Alt and a menu's letter open the menus.
    for (int f = 0; f < 12; ++f)
        keys.emplace_back(wxACCEL_NORMAL, WXK_F1 + f, 11946 + f);
    for (int digit = 0; digit < 10; ++digit)
        keys.emplace_back(wxACCEL_CTRL, '0' + digit, 13615 + digit);
    // The toolkit here matches keys by their letter, not by the control
    // character, so Ctrl+R is stored as 'R'.
    keys.emplace_back(wxACCEL_CTRL, 'R', ID_RECORD_TOOL);
    return keys;
}
