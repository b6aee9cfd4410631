/*
 * Shows the EEG traces of a selected montage in a chart, and the band values of the selection
 * between the cursors in a table and on a head map. The panel works on its own copy of the data
 * module's montages: UpdateFromDocument fetches them, ApplyMontage hands the selected one to the
 * child windows, and SaveSettingsToDocument writes changes back. Redrawing and recalculation are
 * mostly requested through two pending flags and carried out in OnIdle. Before channel data is
 * used, ChannelsAreCurrent compares the channel generation and refills the copy if the channels
 * were rebuilt.
 */
#include "eeg/EEGDisplay.h"

#include "eeg/MontageSetupDialog.h"
#include "eeg/EEGHeadDisplayDialog.h"
#include "eeg/EEGyAxisPanel.h"
#include "eeg/KymEEGChart.h"
#include "eeg/KymEEGHeadViewGC.h"

#include "charts/ChartEvents.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/DisplaySettings.h"
#include "channels/Mark.h"
#include "datamodule/DataModule.h"
#include "eeg/EEGSettings.h"
#include "eeg/MontageBandPower.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"
#include "foundation/CheckedFile.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "analysis/TextLineReader.h"
#include "analysis/FindDialog.h"
#include "shared/JournalTableText.h"
#include "shared/DialogScale.h"
#include "shared/FrameServices.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/wrapsizer.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <cmath>
#include <limits>

namespace
{
// ---- the three 16 by 16 button pictures

wxBitmap MakePicture(const std::function<void(wxDC&)>& draw)
{
    // Draws a button picture through the given function. The inner block ends the life of the
    // memory DC before the bitmap is returned, because a bitmap should not be used elsewhere while
    // it is still selected into a DC.
    wxBitmap bitmap(16, 16, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.Clear();
        draw(dc);
    }
    return bitmap;
}

wxBitmap MenuPicture()
{
    return MakePicture([](wxDC& dc) {
        const wxPoint triangle[3] = {wxPoint(2, 5), wxPoint(13, 5), wxPoint(7, 11)};
        dc.SetPen(wxPen(wxColour(64, 64, 64)));
        dc.SetBrush(wxBrush(wxColour(160, 160, 160)));
        dc.DrawPolygon(3, triangle);
    });
}

// Two arcs with an arrow head each, running counterclockwise. Angles are in degrees from the three
// o'clock position: the upper arc goes from 20 to 160 and its head points down on the left, the
// lower one from 200 to 340 with its head pointing up on the right.
wxBitmap ApplyPicture()
{
    return MakePicture([](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(0, 150, 0), 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawEllipticArc(2, 2, 12, 12, 20, 160);
        dc.DrawEllipticArc(2, 2, 12, 12, 200, 340);
        dc.SetBrush(wxBrush(wxColour(0, 150, 0)));
        const wxPoint head1[3] = {wxPoint(1, 6), wxPoint(6, 6), wxPoint(3, 10)};
        const wxPoint head2[3] = {wxPoint(10, 9), wxPoint(15, 9), wxPoint(12, 5)};
        dc.DrawPolygon(3, head1);
        dc.DrawPolygon(3, head2);
    });
}

wxBitmap GearPicture()
{
    return MakePicture([](wxDC& dc) {
        dc.SetPen(wxPen(wxColour(180, 0, 0), 2));
        for (int k = 0; k < 8; ++k)
        {
            // Eight teeth, 45 degrees apart, run from radius 4 to radius 7 around the centre (8,
            // 8). For k = 1 the offsets round to 3 and 5, giving a line from (11, 11) to (13, 13).
            // The disc of radius 5 is drawn afterwards and covers the inner ends.
            const double a = k * M_PI / 4.0;
            dc.DrawLine(8 + static_cast<int>(std::lround(4 * std::cos(a))), 8 + static_cast<int>(std::lround(4 * std::sin(a))),
                        8 + static_cast<int>(std::lround(7 * std::cos(a))), 8 + static_cast<int>(std::lround(7 * std::sin(a))));
        }
        dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
        dc.DrawCircle(8, 8, 5);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.SetPen(wxPen(wxColour(90, 90, 90)));
        dc.DrawCircle(8, 8, 2);
    });
}

// A spin control of 0 to 10000, at least 80 pixels wide and wide enough for the
// largest value and the two buttons GTK puts beside it (narrower, GTK squeezes the
// buttons out and complains).
wxSpinCtrlDouble* NewSpin(wxWindow* parent, int id, double value, double increment, int digits)
{
    // The start text is formatted here and passed along with the number. The digits are set after
    // construction, so the best size cached until then has to be dropped before it is asked for.
    auto* spin = new wxSpinCtrlDouble(parent, id, FormatCLocale("%g", value), wxDefaultPosition, wxDefaultSize,
                                      wxSP_ARROW_KEYS, 0.0, 10000.0, value, increment, wxT("wxSpinCtrlDouble"));
    spin->SetDigits(digits);
    // The toolkit's own width counts the widest value of the range and the buttons.
    spin->InvalidateBestSize();
    spin->SetMinSize(wxSize(std::max(ScaledPixels(80), spin->GetBestSize().x), -1));
    return spin;
}

// Sample k of a trace that can be shown (CMontageChannelData::HasTrace): the
// active channel less the reference, in single precision.
float TraceSample(const CMontageChannelData& trace, int32_t k)
{
    // Needs a trace for which HasTrace is true, since the active channel is used without a check.
    // A trace without a reference channel gives the active channel alone. No unit scale is
    // applied: CalculateWindowValues multiplies by it, while WriteMontageFile writes the samples
    // as they are.
    const float active = trace.m_active_channel->GetValueAt(k);
    if (!trace.m_reference_channel)
        return active;
    return active - trace.m_reference_channel->GetValueAt(k);
}

// The column label of fixed band i: alpha, beta, theta or delta power.
wxString GreekPowerLabel(size_t i)
{
    // The order of the letters has to match the order of the fixed bands and of the names in
    // CalculateBandPowers. The index must be below 4.
    static const wxChar greek[4] = {0x03B1, 0x03B2, 0x03B8, 0x03B4};
    return wxString(greek[i]) + _(" pwr");
}
}   // namespace

// Creation by class name uses the default constructor, which leaves the object without a window.
// Create has to be called before any method that touches the controls.
wxIMPLEMENT_DYNAMIC_CLASS(CEEGDisplay, wxPanel);

wxBEGIN_EVENT_TABLE(CEEGDisplay, wxPanel)
    EVT_BUTTON(ID_SETTINGS, CEEGDisplay::OnHeadDisplaySettings)
    EVT_MENU(ID_COPY_MONTAGE_GRAPH, CEEGDisplay::OnCopyMontageGraph)
    EVT_MENU(ID_EXPORT_MONTAGE, CEEGDisplay::OnExportMontage)
    EVT_MENU(ID_COPY_HEAD_GRAPH, CEEGDisplay::OnCopyHeadGraph)
    EVT_MENU(ID_COPY_TABLE, CEEGDisplay::OnCopyTable)
    EVT_MENU(ID_COPY_TO_JOURNAL, CEEGDisplay::OnCopySelectionToJournal)
    EVT_MENU(ID_EXPORT_TABLE, CEEGDisplay::OnExportTable)
    EVT_BUTTON(ID_TABLE_MENU, CEEGDisplay::OnTableMenu)
    EVT_BUTTON(ID_MONTAGE_MENU, CEEGDisplay::OnMontageMenu)
    EVT_BUTTON(ID_RECALCULATE, CEEGDisplay::OnRecalculate)
    EVT_IDLE(CEEGDisplay::OnIdle)
    EVT_CHOICE(ID_MONTAGE_CHOICE, CEEGDisplay::OnMontageSelected)
    EVT_CHOICE(ID_VIEW_CHOICE, CEEGDisplay::OnChartViewSelected)
    EVT_SPINCTRLDOUBLE(ID_YRANGE, CEEGDisplay::OnYRangeChanged)
    EVT_BUTTON(ID_APPLY_RANGE, CEEGDisplay::OnApplyRange)
    EVT_BUTTON(ID_EDIT, CEEGDisplay::OnEditMontages)
    EVT_COMMAND_SCROLL(ID_SCROLL_BAR, CEEGDisplay::OnScroll)
    EVT_MENU(ID_AUTO_FIND, CEEGDisplay::OnAutoFind)
    EVT_MENU(ID_SET_BASELINE, CEEGDisplay::OnSetBaseline)
    EVT_MENU(ID_CLEAR_BASELINE, CEEGDisplay::OnClearBaseline)
    EVT_MENU(ID_NORMALIZE, CEEGDisplay::OnNormalize)
wxEND_EVENT_TABLE()

CEEGDisplay::CEEGDisplay()
{
    Init();
}

CEEGDisplay::CEEGDisplay(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

CEEGDisplay::~CEEGDisplay() = default;

// Runs from both constructors before Create. The band limits set here are start values that
// UpdateFromDocument replaces with those of the data module. The display kind returns to 0 with
// each panel constructed.
void CEEGDisplay::Init()
{
    g_eeg_display_kind = 0;
    m_band_low = {100.0f, 200.0f, 300.0f, 400.0f};
    m_band_high = {200.0f, 300.0f, 400.0f, 500.0f};
    m_doc = nullptr;
    m_mark_labels.clear();
    m_update_pending = true;
    m_recalc_pending = false;
}

// The children need an existing parent window, so the controls are made only after the base class
// has succeeded. The constructor that calls this drops the result, whereas two-step creation can
// check it.
bool CEEGDisplay::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void CEEGDisplay::CreateControls()
{
    const int s90 = ScaledPixels(90);
    auto* panel_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(panel_sizer);

    m_splitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxSize(100, 100),
                                      wxSP_3DBORDER | wxSP_3DSASH | wxSP_LIVE_UPDATE | wxNO_BORDER);
    m_splitter->SetMinimumPaneSize(10);
    m_splitter->SetSashGravity(1.0);

    // ---- the montage pane
    m_montage_pane = new wxPanel(m_splitter, ID_MONTAGE_PANE, wxDefaultPosition, wxDefaultSize,
                                 wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* montage_sizer = new wxBoxSizer(wxVERTICAL);
    m_montage_pane->SetSizer(montage_sizer);

    // The controls go on as a second line when the pane is too narrow for one,
    // rather than being squeezed below the width they need.
    auto* top = new wxWrapSizer(wxHORIZONTAL);
    montage_sizer->Add(top, 0, wxEXPAND | wxALL, 5);
    auto* montage_menu = new wxBitmapButton(m_montage_pane, ID_MONTAGE_MENU, MenuPicture(), wxDefaultPosition,
                                            wxDefaultSize, wxBU_AUTODRAW);
    montage_menu->SetToolTip(_("Copy, export and AutoFind"));
    top->Add(montage_menu, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(new wxStaticText(m_montage_pane, wxID_STATIC, _("Montage")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_montage_choice = new wxChoice(m_montage_pane, ID_MONTAGE_CHOICE);
    top->Add(m_montage_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(new wxButton(m_montage_pane, ID_EDIT, _("Edit"), wxDefaultPosition, wxSize(ScaledPixels(50), -1)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(new wxStaticText(m_montage_pane, wxID_STATIC, _("Yaxis range")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    m_yrange_spin = NewSpin(m_montage_pane, ID_YRANGE, 0.0, 0.001, 3);
    top->Add(m_yrange_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    wxArrayString views;
    // The order of these entries is a contract: the index is passed to the chart as its display
    // mode, and OnApplyRange treats any index above 0 as a power view.
    views.Add(_("EEG") + wxT(" ") + _("Data"));
    views.Add(_("EEG") + wxT(" ") + _("Power"));
    views.Add(_("Alpha") + wxT(" ") + _("Power"));
    views.Add(_("Beta") + wxT(" ") + _("Power"));
    views.Add(_("Theta") + wxT(" ") + _("Power"));
    views.Add(_("Delta") + wxT(" ") + _("Power"));
    m_view_choice = new wxChoice(m_montage_pane, ID_VIEW_CHOICE, wxDefaultPosition, wxDefaultSize, views);
    m_view_choice->SetSelection(0);
    top->Add(m_view_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* apply = new wxBitmapButton(m_montage_pane, ID_APPLY_RANGE, ApplyPicture());
    apply->SetToolTip(_("Apply the Y range"));
    top->Add(apply, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);

    // Names the montage's electrodes that the recording lacks; hidden while it has all.
    m_binding_note = new wxStaticText(m_montage_pane, ID_BINDING_NOTE, wxEmptyString);
    m_binding_note->SetForegroundColour(wxColour(160, 0, 0));
    montage_sizer->Add(m_binding_note, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_binding_note->Hide();

    auto* chart_row = new wxBoxSizer(wxHORIZONTAL);
    montage_sizer->Add(chart_row, 1, wxEXPAND | wxTOP | wxLEFT, 1);
    m_yaxis_panel = new CEEGyAxisPanel(m_montage_pane, ID_YAXIS_PANEL, wxDefaultPosition, wxSize(YAXIS_WIDTH, -1),
                                       wxTAB_TRAVERSAL);
    chart_row->Add(m_yaxis_panel, 0, wxEXPAND, 0);
    m_chart = new CKymEEGChart(m_montage_pane, ID_CHART, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    chart_row->Add(m_chart, 1, wxEXPAND, 0);

    m_mark_strip = new wxPanel(m_montage_pane, ID_MARK_STRIP, wxDefaultPosition, wxDefaultSize, 0);
    m_mark_strip->SetMinSize(wxSize(-1, 15));
    m_mark_strip->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    montage_sizer->Add(m_mark_strip, 0, wxEXPAND, 0);

    auto* time_row = new wxBoxSizer(wxHORIZONTAL);
    montage_sizer->Add(time_row, 0, wxEXPAND, 0);
    // An empty text as wide as the y-axis panel, so that the five time labels start under the
    // chart and not under the trace labels.
    time_row->Add(new wxStaticText(m_montage_pane, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                   wxSize(YAXIS_WIDTH, -1), wxALIGN_LEFT | wxST_NO_AUTORESIZE, wxT("staticText")),
                  0, wxALIGN_CENTER_VERTICAL, 0);
    struct STimeLabel
    {
        int width;
        long align;
        int stretch;
    };
    // Start, middle and end labels keep their widths, while the second and fourth share the
    // remaining space. The widths do not follow the text, so changing times cannot shift the row.
    const STimeLabel layout[5] = {{s90, wxALIGN_LEFT, 0},
                                  {s90, wxALIGN_CENTRE_HORIZONTAL, 1},
                                  {ScaledPixels(180), wxALIGN_CENTRE_HORIZONTAL, 0},
                                  {s90, wxALIGN_CENTRE_HORIZONTAL, 1},
                                  {s90, wxALIGN_RIGHT, 0}};
    for (size_t i = 0; i < 5; ++i)
    {
        m_time_labels[i] = new wxStaticText(m_montage_pane, ID_FIRST_TIME_LABEL + static_cast<int>(i), wxEmptyString,
                                            wxDefaultPosition, wxSize(layout[i].width, -1),
                                            layout[i].align | wxST_NO_AUTORESIZE, wxT("staticText"));
        time_row->Add(m_time_labels[i], layout[i].stretch, wxALIGN_CENTER_VERTICAL, 0);
    }

    m_scroll_bar = new wxScrollBar(m_montage_pane, ID_SCROLL_BAR, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // Start values only. UpdateDisplay has the document set the bar to the real position and
    // range.
    m_scroll_bar->SetScrollbar(0, 1, 10000, 1);
    montage_sizer->Add(m_scroll_bar, 0, wxEXPAND, 0);

    // ---- the table pane
    m_table_pane = new wxPanel(m_splitter, ID_TABLE_PANE, wxDefaultPosition, wxDefaultSize,
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    auto* table_sizer = new wxBoxSizer(wxVERTICAL);
    m_table_pane->SetSizer(table_sizer);
    auto* table_top = new wxBoxSizer(wxHORIZONTAL);
    table_sizer->Add(table_top, 0, wxEXPAND, 0);
    m_table_menu_button = new wxBitmapButton(m_table_pane, ID_TABLE_MENU, MenuPicture(), wxDefaultPosition,
                                             wxDefaultSize, wxBU_AUTODRAW);
    m_table_menu_button->SetToolTip(_("Copy, export and baseline"));
    table_top->Add(m_table_menu_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_value_label = new wxStaticText(m_table_pane, ID_VALUE_LABEL, _("Power") + wxT(": "));
    table_top->Add(m_value_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    m_power_spin = NewSpin(m_table_pane, ID_POWER_SCALE, 20.0, 0.1, 1);
    table_top->Add(m_power_spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    m_recalc_button = new wxBitmapButton(m_table_pane, ID_RECALCULATE, ApplyPicture(), wxDefaultPosition,
                                         wxDefaultSize, wxBU_AUTODRAW);
    m_recalc_button->SetToolTip(_("Recalculate"));
    table_top->Add(m_recalc_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_settings_button = new wxBitmapButton(m_table_pane, ID_SETTINGS, GearPicture(), wxDefaultPosition,
                                           wxDefaultSize, wxBU_AUTODRAW);
    m_settings_button->SetToolTip(_("Display kind and limits"));
    table_top->Add(m_settings_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Says what part of the selection the values come from.
    m_values_note = new wxStaticText(m_table_pane, ID_VALUES_NOTE, wxEmptyString);
    table_sizer->Add(m_values_note, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    const int head = ScaledPixels(400);
    m_head_view = new CKymEEGHeadViewGC(m_table_pane, ID_HEAD_VIEW, wxDefaultPosition, wxSize(head, head), 0);
    // In a short pane the map gives up height to the table, keeping its shape.
    m_head_view->SetMinSize(wxSize(ScaledPixels(120), ScaledPixels(120)));
    table_sizer->Add(m_head_view, 1, wxALL | wxSHAPED | wxALIGN_CENTER_HORIZONTAL, 5);
    m_table = new wxGrid(m_table_pane, ID_TABLE, wxDefaultPosition, wxSize(ScaledPixels(200), ScaledPixels(150)),
                         wxWANTS_CHARS, wxT("wxSheet"));
    // One column for each of the four bands. The rows follow the montage and are made in
    // ApplyMontage.
    m_table->CreateGrid(0, 4);
    m_table->EnableEditing(false);
    m_table->SetRowLabelSize(wxGRID_AUTOSIZE);
    table_sizer->Add(m_table, 1, wxEXPAND | wxALL, 5);

    // The sash is counted from the right: the table pane keeps the head map's
    // width and the traces take the rest, however wide the panel is made.
    m_splitter->SplitVertically(m_montage_pane, m_table_pane, -(head + 20));
    panel_sizer->Add(m_splitter, 1, wxEXPAND | wxALL, 5);

    // Clicks on the trace labels do nothing.
    m_yaxis_panel->Bind(wxEVT_LEFT_DOWN, [](wxMouseEvent&) {});
    // The chart's cursor notification passes here on its way to the frame.
    m_chart->Bind(wxEVT_CHART_CURSOR_MOVED, &CEEGDisplay::OnEEGCursorsChange, this);
}

// ---- document and montages

CVgfDocument* CEEGDisplay::Document()
{
    // The document is looked up on first need and then remembered. Most methods call this and stop
    // on null, so the panel can exist before there is a document.
    if (!m_doc && wxTheApp)
        m_doc = IApplicationDocument::Get();
    return m_doc;
}

// A refill replaces m_montages, so a montage pointer obtained before this call may be invalid
// after it and has to be fetched again. The comparison is repeated at the end because the refill
// may not have brought the generations together.
bool CEEGDisplay::ChannelsAreCurrent()
{
    if (m_channel_generation == DisplayState().m_channel_generation)
        return true;
    // The panel's copies point into channels that the data module has rebuilt.
    if (!Document())
        return false;
    UpdateFromDocument(m_doc);
    return m_channel_generation == DisplayState().m_channel_generation;
}

// Null when the index is outside the list, which includes an empty list with index 0. The pointer
// goes into m_montages and becomes invalid when that list is replaced.
const CEEGMontage* CEEGDisplay::SelectedMontage() const
{
    if (m_montage_index < 0 || m_montage_index >= static_cast<int>(m_montages.size()))
        return nullptr;
    return &m_montages[static_cast<size_t>(m_montage_index)];
}

CEEGMontage* CEEGDisplay::SelectedMontage()
{
    return const_cast<CEEGMontage*>(std::as_const(*this).SelectedMontage());
}

// The order is needed: the band limits come first because ApplyMontage builds column labels from
// them, and the data module updates its montages before UpdateMontageList copies them.
void CEEGDisplay::UpdateFromDocument(CVgfDocument* document)
{
    m_doc = document;
    if (!m_doc)
        return;
    CDataModule& module = m_doc->GetDataModule();
    m_chart->SetDisplayChannels(m_doc->FindDsplChannelByMappedIndex(-1), nullptr);
    const CEEGBandLimits& limits = module.GetBandLimits();
    for (size_t i = 0; i < 4; ++i)
    {
        m_band_low[i] = limits.m_start[i];
        m_band_high[i] = limits.m_stop[i];
    }
    module.UpdateMontages();
    UpdateMontageList();
}

void CEEGDisplay::UpdateMontageList()
{
    if (!Document())
        return;
    CDataModule& module = m_doc->GetDataModule();
    m_montages = module.GetMontages();
    // Noted together with the copy: from here on, a different generation in the display state
    // means that the channel pointers in m_montages are out of date.
    m_channel_generation = DisplayState().m_channel_generation;
    m_montage_index = module.GetCurrentMontage();
    m_montage_choice->Clear();
    for (const CEEGMontage& montage : m_montages)
        m_montage_choice->Append(montage.m_name);
    if (m_montage_index < 0 || m_montage_index >= static_cast<int>(m_montages.size()))
        m_montage_index = 0;
    // An empty control has no valid entry to select. SetSelection sends no choice event, so this
    // does not lead into OnMontageSelected and from there back to saving.
    if (!m_montages.empty())
        m_montage_choice->SetSelection(m_montage_index);
    ApplyMontage();
}

void CEEGDisplay::ApplyMontage()
{
    // The chart and the head map keep pointers into the montage list, which
    // may just have been replaced: they point at the selected montage or at
    // nothing, never at a list that is gone.
    CEEGMontage* montage = SelectedMontage();
    // The head map is cleared first even when a montage follows: values worked out for the former
    // montage must not stay on the map. CalculateBandValues fills it again.
    m_head_view->SetMontageChannels(nullptr, static_cast<float>(m_power_spin->GetValue()));
    if (!montage)
    {
        m_chart->SetMontage(nullptr, static_cast<float>(m_power_spin->GetValue()));
        m_binding_note->Hide();
    }
    m_values_note->SetLabel(wxEmptyString);
    if (montage)
    {
        // A range never chosen fits the channels bound now.
        montage->m_yaxis_range = DisplayedYAxisRange(*montage);
        m_chart->SetMontage(montage, static_cast<float>(m_power_spin->GetValue()));
        m_yrange_spin->SetValue(montage->m_yaxis_range);
        m_yaxis_panel->SetMontageChannels(montage->m_channels);
        UpdateBindingNote(*montage);
        const int rows = static_cast<int>(montage->m_channels.size());
        m_table->ClearGrid();
        // All rows are removed and added anew, so no cell or label of the former montage remains.
        // Row r belongs to channel r of the montage, and the value methods write by that index.
        if (m_table->GetNumberRows() > 0)
            m_table->DeleteRows(0, m_table->GetNumberRows());
        if (rows > 0)
            m_table->AppendRows(rows);
        for (int r = 0; r < rows; ++r)
        {
            const CMontageChannelData& trace = montage->m_channels[static_cast<size_t>(r)];
            m_table->SetRowLabelValue(r, trace.m_active_electrode + wxT("-") + trace.GetReferenceElectrode());
        }
        wxArrayString labels;
        for (size_t i = 0; i < 4; ++i)
        {
            // Display kinds above 0 use the user's limits, so the label shows numbers, such as
            // "100-200" for the start values. Kind 0 has fixed bands with Greek names.
            if (g_eeg_display_kind > 0)
                labels.Add(FormatCLocale("%g-%g", static_cast<double>(m_band_low[i]),
                                         static_cast<double>(m_band_high[i])));
            else
                labels.Add(GreekPowerLabel(i));
        }
        SetColumnLabels(labels);
        m_table->SetRowLabelSize(wxGRID_AUTOSIZE);
        m_table_pane->Layout();
    }
    // The drawing is left to the next idle time, so several changes in a row cost one redraw.
    m_update_pending = true;
}

// Says which electrodes are missing and how many traces have nothing to show. With F3 and F4
// missing in a montage of eight traces, two of them empty, it reads "Not in this recording: F3, F4
// (2 of 8 traces stay empty)".
void CEEGDisplay::UpdateBindingNote(const CEEGMontage& montage)
{
    const std::vector<wxString> missing = MissingMontageElectrodes(montage);
    const size_t empty = static_cast<size_t>(std::count_if(montage.m_channels.begin(), montage.m_channels.end(),
                                                           [](const CMontageChannelData& t) { return !t.HasTrace(); }));
    wxString note;
    if (!missing.empty())
    {
        wxString names;
        for (const wxString& name : missing)
            names << (names.empty() ? wxString() : wxString(wxT(", "))) << name;
        note = wxString::Format(_("Not in this recording: %s (%zu of %zu traces stay empty)"), names, empty,
                                montage.m_channels.size());
    }
    m_binding_note->SetLabel(note);
    m_binding_note->SetToolTip(note);
    // Showing or hiding the line changes the height left for the chart, so the pane has to be laid
    // out again afterwards.
    m_binding_note->Show(!note.empty());
    m_montage_pane->Layout();
}

void CEEGDisplay::SetValuesNote(const wxString& note)
{
    m_values_note->SetLabel(note);
    // Wrap puts line breaks into the label's present text, so it has to follow SetLabel. The lower
    // bound keeps a usable width while the pane is still very narrow or not laid out.
    m_values_note->Wrap(std::max(ScaledPixels(120), m_table_pane->GetClientSize().x - 10));
    m_table_pane->Layout();
}

void CEEGDisplay::SetColumnLabels(const wxArrayString& labels)
{
    for (int i = 0; i < 4 && i < static_cast<int>(labels.size()); ++i)
        m_table->SetColLabelValue(i, labels[static_cast<size_t>(i)]);
}

// Writes the whole list back, not just the selected montage, along with the index. Changes made to
// m_montages are lost at the next refill unless this has been called.
void CEEGDisplay::SaveSettingsToDocument()
{
    if (!Document())
        return;
    CDataModule& module = m_doc->GetDataModule();
    module.SetMontages(m_montages);
    module.SetCurrentMontage(m_montage_index);
}

// Asks for new band values as well as a redraw. The values are worked out at idle time, so a
// cursor being dragged does not start a calculation for each movement.
void CEEGDisplay::RefreshChart()
{
    m_recalc_pending = true;
    // A cursor moved in this chart has the frame refill the display channels,
    // which may repaint the chart while they are empty: it is drawn again at the
    // next idle time, when they are full.
    m_update_pending = true;
    m_chart->Refresh(true);
}

void CEEGDisplay::MarkForUpdate()
{
    if (IsShownOnScreen())
        m_update_pending = true;
}

// ---- what the montage pane shows

void CEEGDisplay::UpdateDisplay()
{
    if (!IsShownOnScreen() || !Document())
        return;
    // Has to come before the drawing, because the chart would otherwise read through pointers to
    // channels that have been rebuilt. A refill in here sets m_update_pending again, and the last
    // line clears it since the new state has then been drawn.
    if (!ChannelsAreCurrent())
        return;
    wxArrayString times;
    m_doc->GetDataModule().GetTimeAxisLabels(times);
    for (size_t i = 0; i < m_time_labels.size() && i < times.size(); ++i)
        m_time_labels[i]->SetLabel(times[i]);
    UpdateMarkLabels();
    m_chart->Redraw();
    m_doc->SetScrollBar(*m_scroll_bar);
    m_update_pending = false;
}

// Marks of no channel get a label over the strip at their place in the display;
// labels are made as needed (at most 64) and reused.
void CEEGDisplay::UpdateMarkLabels()
{
    // Uses m_doc without a check and relies on UpdateDisplay having found the document. The
    // product of sampling rate and display time is the number of samples across the chart.
    const double displayed = static_cast<double>(DisplayState().m_sampling_rate) * m_doc->GetDisplayTime();
    const int32_t samples = static_cast<int32_t>(displayed);
    const int width = m_chart->GetClientSize().x;
    size_t i = 0;
    if (samples > 0)
    {
        for (const CMark& mark : m_doc->GetMarkList())
        {
            // Scales the mark's sample index to the chart's width. With 800 pixels, 200 samples
            // per second and 10 s shown there are 2000 samples, so index 500 gives x = 200.
            const int x = static_cast<int>(static_cast<float>(width) * static_cast<float>(mark.GetDisplayIndex()) /
                                           static_cast<float>(samples));
            if (x < 0 || mark.GetPosition() >= 0.0 || i > m_mark_labels.size())
                continue;
            wxString text;
            // A mark without text uses no label. The counter i moves on only after a label has
            // been placed, so the labels in use are always the first i of the list.
            if (mark.GetDisplayText(text) <= 0)
                continue;
            if (i == m_mark_labels.size())
            {
                if (m_mark_labels.size() >= MAX_MARK_LABELS)
                    break;
                m_mark_labels.push_back(new wxStaticText(m_mark_strip, ID_FIRST_MARK_LABEL + static_cast<int>(i), text,
                                                         wxDefaultPosition, wxDefaultSize, 0, wxT("staticText")));
            }
            wxStaticText* label = m_mark_labels[i];
            label->SetLabel(text);
            label->Show();
            // The strip runs under the trace labels too: the chart starts one
            // border and the label column further right.
            label->Move(YAXIS_WIDTH + 1 + x, 0);
            ++i;
        }
    }
    // Labels left over from an earlier display with more marks are hidden and not destroyed, ready
    // for the next time they are needed.
    for (; i < m_mark_labels.size(); ++i)
        m_mark_labels[i]->Hide();
}

// ---- band values

void CEEGDisplay::CalculateBandValues()
{
    CEEGMontage* montage = SelectedMontage();
    if (!montage || !ChannelsAreCurrent())
        return;
    // ChannelsAreCurrent may have replaced the list the first pointer went into, so the montage is
    // fetched again and checked again.
    montage = SelectedMontage();
    if (!montage)
        return;
    const float rate = DisplayState().m_sampling_rate;
    int32_t start = -1;
    int32_t end = -1;
    DisplayState().GetCursorIndexRange(&start, &end);
    // Without cursors both values may still be -1: the length is then 0, passes this check, and
    // the test of start below shows the hint. A negative length ends the method with the old
    // values in place.
    const int32_t length = end - start;
    if (length < 0)
        return;
    // Without cursors there is no selection: nothing is made up from before the data.
    if (start < 0)
    {
        SetValuesNote(_("Show the two cursors around the data to analyse."));
        return;
    }
    // Kinds 1 and 2 measure amplitudes in time windows that begin at the left cursor. The other
    // kinds take power from the spectrum of the whole selection.
    const int kind = g_eeg_display_kind;
    if (kind == 1 || kind == 2)
        CalculateWindowValues(*montage, kind, rate, start);
    // The short circuit keeps the band powers from running for the window kinds, which always
    // count as having values.
    const bool any = kind == 1 || kind == 2 || CalculateBandPowers(*montage, kind, rate, start, length);
    m_table->AutoSizeColumns(false);
    // No value, no map: dots of 0 would read as no power.
    const CEEGMontage* shown = SelectedMontage();
    m_head_view->SetMontageChannels(shown && any ? &shown->m_channels : nullptr,
                                    static_cast<float>(m_power_spin->GetValue()));
}

void CEEGDisplay::ShowValuesOnHead(const wxArrayString& labels)
{
    wxArrayString all = labels;
    all.Add(wxT("0"));
    all.Add(wxT("0"));
    m_head_view->m_labels = all;
}

// Here the band limits are times in milliseconds after the left cursor, not frequencies. The right
// cursor has no part in it: a window may reach past the selection, though not past the data.
void CEEGDisplay::CalculateWindowValues(CEEGMontage& montage, int kind, float rate, int32_t start)
{
    const int32_t length = DisplayState().m_num_data_points;
    std::array<int32_t, 4> lo{};
    std::array<int32_t, 4> hi{};
    wxArrayString labels;
    for (size_t i = 0; i < 4; ++i)
    {
        // At 500 samples per second with the cursor at sample 1000, a window of 100 to 200 ms
        // becomes samples 1050 to 1100, the upper one excluded.
        lo[i] = static_cast<int32_t>(rate * m_band_low[i] / 1000.0f + static_cast<float>(start));
        hi[i] = static_cast<int32_t>(rate * m_band_high[i] / 1000.0f + static_cast<float>(start));
        // Keeps each index within the recorded samples. A window that lies wholly past the end
        // becomes empty, with both limits equal to the length.
        lo[i] = std::clamp(lo[i], 0, length);
        hi[i] = std::clamp(hi[i], 0, length);
        labels.Add(FormatCLocale("%g-%g", static_cast<double>(m_band_low[i]), static_cast<double>(m_band_high[i])));
    }
    SetColumnLabels(labels);
    ShowValuesOnHead(labels);
    m_value_label->SetLabel(kind == 1 ? _("Mean") + wxT(" ") + _("Amplitude") : _("Max-Min Amplitude"));
    m_table_pane->Layout();
    SetValuesNote(wxEmptyString);
    for (size_t c = 0; c < montage.m_channels.size(); ++c)
    {
        CMontageChannelData& trace = montage.m_channels[c];
        if (!trace.HasTrace())
        {
            ClearRow(static_cast<int>(c));
            continue;
        }
        const double scale = CMontageSpectrum::UnitsScale(*trace.m_active_channel);
        for (size_t i = 0; i < 4; ++i)
        {
            double value = 0.0;
            if (kind == 1)
            {
                double sum = 0.0;
                for (int32_t k = lo[i]; k < hi[i]; ++k)
                    sum += TraceSample(trace, k) * scale;
                // An empty window has no samples to average. The check avoids a division by zero
                // and gives a mean of 0.
                value = hi[i] > lo[i] ? sum / (hi[i] - lo[i]) : 0.0;
            }
            else
            {
                double largest = -10000.0;
                double smallest = 10000.0;
                for (int32_t k = lo[i]; k < hi[i]; ++k)
                {
                    const double v = TraceSample(trace, k) * scale;
                    largest = std::max(largest, v);
                    smallest = std::min(smallest, v);
                }
                value = largest - smallest;
            }
            trace.SetValue(static_cast<int>(i), static_cast<float>(value));
            // The cell shows what the trace gives back, not the local variable. The head map is
            // handed the same traces, so table and map draw on one store.
            m_table->SetCellValue(static_cast<int>(c), static_cast<int>(i),
                                  FormatCLocale("%g", static_cast<double>(trace.GetValue(static_cast<int>(i)))));
        }
    }
}

// Returns whether at least one trace got a value, and the caller uses that to decide if there is a
// map to show. Labels and headings are set before the first early return, so they fit the display
// kind even when nothing can be calculated.
bool CEEGDisplay::CalculateBandPowers(CEEGMontage& montage, int kind, float rate, int32_t start, int32_t length)
{
    CEEGBands bands = EEG_FIXED_BANDS;
    wxArrayString columns;
    wxArrayString heads;
    const wxString names[4] = {wxT("Alpha"), wxT("Beta"), wxT("Theta"), wxT("Delta")};
    for (size_t i = 0; i < 4; ++i)
    {
        // Kind 0 keeps the fixed bands that the array was filled with. The other kinds replace
        // them one by one with the user's limits, read here as frequencies in Hz.
        if (kind == 0)
        {
            columns.Add(GreekPowerLabel(i));
            heads.Add(names[i]);
            continue;
        }
        bands[i] = {static_cast<int>(m_band_low[i]), static_cast<int>(m_band_high[i])};
        const wxString limits =
            FormatCLocale("%g-%g", static_cast<double>(m_band_low[i]), static_cast<double>(m_band_high[i]));
        columns.Add(limits + wxT("Hz pwr"));
        heads.Add(limits + wxT("Hz"));
    }
    SetColumnLabels(columns);
    ShowValuesOnHead(heads);
    m_value_label->SetLabel(_("Power"));
    m_table_pane->Layout();

    // The samples in one second, which is the segment length. The fraction is dropped: 256.4 gives
    // 256. A rate below 1 gives 0, for which no segment can be formed.
    const int32_t n = static_cast<int32_t>(rate);
    if (n < 1)
        return false;
    // Whole seconds of the selection, inside the data and inside one block: a
    // second made up with zeros past the data's end, or joining two blocks,
    // would be a spectrum of the step, not of the EEG. The cursors stay where
    // the user put them; the note says what was left out.
    const CEEGSegmentPlan plan =
        PlanWholeSegments(start, start + length, n, DisplayState().m_num_data_points, DisplayState().GetSweepEnds());
    SetValuesNote(DescribeSegmentPlan(plan, n, rate));
    bool any = false;
    for (size_t c = 0; c < montage.m_channels.size(); ++c)
    {
        CMontageChannelData& trace = montage.m_channels[c];
        std::array<float, 4> values{};
        const int row = static_cast<int>(c);
        // A trace that cannot be shown, or whose every segment touched an
        // artifact, has no value to show.
        if (!trace.HasTrace() || !AverageTraceBandPowers(trace, rate, plan.m_starts, bands, values))
        {
            // Zeros in the trace keep values of an earlier selection from reaching the head map.
            // The table cells are blanked instead, since a 0 there would look like a measured
            // power.
            for (int i = 0; i < 4; ++i)
                trace.SetValue(i, 0.0f);
            ClearRow(row);
            continue;
        }
        any = true;
        for (int i = 0; i < 4; ++i)
        {
            trace.SetValue(i, values[static_cast<size_t>(i)]);
            m_table->SetCellValue(row, i, FormatCLocale("%g", static_cast<double>(trace.GetValue(i))));
        }
    }
    return any;
}

// Turns the plan into one note: what was analysed, what was left over, and what lay past the data.
// Sample counts are shown as seconds.
wxString CEEGDisplay::DescribeSegmentPlan(const CEEGSegmentPlan& plan, int32_t segment, float rate)
{
    const auto seconds = [rate](int32_t samples) {
        return FormatCLocale("%.3f s", static_cast<double>(samples) / static_cast<double>(rate));
    };
    const size_t count = plan.m_starts.size();
    // Samples inside the data that no whole segment covers. At 250 samples per second, with 625
    // selected and 500 of them analysed, 125 remain and the note says "0.500 s".
    const int32_t rest = plan.m_selected - plan.AnalysedSamples(segment);
    wxString note;
    if (count == 0)
        note = plan.m_selected > 0 ? wxString::Format(_("The selection holds no whole second of data (%s): band "
                                                        "powers need a selection of at least 1 s."),
                                                      seconds(plan.m_selected))
                                   : wxString(_("The selection holds no data."));
    else
    {
        // wxPLURAL picks the sentence by the count, so both forms need the same placeholder, and
        // translations can have their own plural rules.
        note = wxString::Format(wxPLURAL("Power of %zu whole second of the selection.",
                                         "Mean power of %zu whole seconds of the selection.", count),
                                count);
        if (rest > 0)
            note << wxT(" ")
                 << wxString::Format(plan.m_seam ? _("%s not analysed (parts shorter than a second, at its end "
                                                     "or before a block boundary).")
                                                 : _("The last %s is shorter than a second and not analysed."),
                                     seconds(rest));
    }
    // Added to either form of the note, because a selection can reach past the end of the data
    // whether or not it holds a whole second.
    if (plan.m_beyond_data > 0)
        note << wxT(" ") << wxString::Format(_("%s of it lies past the end of the data."),
                                             seconds(plan.m_beyond_data));
    return note;
}

void CEEGDisplay::ClearRow(int row)
{
    for (int i = 0; i < m_table->GetNumberCols(); ++i)
        m_table->SetCellValue(row, i, wxEmptyString);
}

// ---- table text, AutoFind lines

void CEEGDisplay::GetSheetAsText(wxString& text, const wxString& separator, int firstRow) const
{
    const int rows = m_table->GetNumberRows();
    const int columns = m_table->GetNumberCols();
    // Row -1 stands for the column headings and column -1 for the row labels. A first row of -1
    // therefore includes the headings, whose first field is empty as it lies over the row labels.
    // With 0 the text starts at the data.
    for (int r = firstRow; r < rows; ++r)
    {
        for (int c = -1; c < columns; ++c)
        {
            if (r < 0)
                text << (c < 0 ? wxString() : m_table->GetColLabelValue(c));
            else
                text << (c < 0 ? m_table->GetRowLabelValue(r) : m_table->GetCellValue(r, c));
            text << separator;
        }
        text << wxT("\n");
    }
}

// Spreads the table over one line. The first header line holds the trace names, the second the
// band names, after one leading field for the time. With two traces the second line begins with
// Time, then the first band twice, then the second band twice.
void CEEGDisplay::FormatAutoFindHeader(wxString& text, wxChar separator) const
{
    const int rows = m_table->GetNumberRows();
    const int columns = m_table->GetNumberCols();
    text << separator;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            text << m_table->GetRowLabelValue(r) << separator;
    text << wxT("\n") << _("Time") << separator;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            text << m_table->GetColLabelValue(c) << separator;
    text << wxT("\n");
}

// One line per region found. The loops must run in the same order as in FormatAutoFindHeader,
// columns outside and rows inside, or the values would stand under the wrong names.
void CEEGDisplay::FormatAutoFindLine(wxString& text, wxChar separator) const
{
    const int rows = m_table->GetNumberRows();
    const int columns = m_table->GetNumberCols();
    text << DisplayState().FormatCursorTimeOfDay() << separator;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            text << m_table->GetCellValue(r, c) << separator;
    text << wxT("\n");
}

// ---- pictures

wxBitmap CEEGDisplay::GetMontageBitmap()
{
    // The picture is copied from the window itself, so everything has to be painted first:
    // UpdateDisplay brings the contents up to date, and Refresh followed by Update paints at once
    // without waiting for the event loop.
    UpdateDisplay();
    Refresh(true);
    Update();
    const wxSize size = m_montage_pane->GetSize();
    // A bitmap needs at least one pixel each way, even when the pane has been given no size.
    wxBitmap bitmap(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1, 24);
    wxClientDC source(m_montage_pane);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    // Takes the bitmap out of the DC before it is returned, so that the caller gets one that is
    // free for use.
    target.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap CEEGDisplay::GetHeadViewBitmap()
{
    Refresh(true);
    Update();
    return m_head_view->CopyToBitmap();
}

void CEEGDisplay::CopyBitmapToClipboard(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk() || !wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here. Open and
    // Close belong together, and nothing between them may return early.
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap));
    wxTheClipboard->Close();
}

void CEEGDisplay::OnCopyMontageGraph(wxCommandEvent&)
{
    CopyBitmapToClipboard(GetMontageBitmap());
}

void CEEGDisplay::OnCopyHeadGraph(wxCommandEvent&)
{
    CopyBitmapToClipboard(GetHeadViewBitmap());
}

void CEEGDisplay::OnCopyTable(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    wxString text;
    // The text holds the headings and all rows, whatever is selected in the grid, with a comma
    // after each field.
    GetSheetAsText(text, wxT(","), -1);
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

// The frame takes the table into its journal.
void CEEGDisplay::OnCopySelectionToJournal(wxCommandEvent& event)
{
    event.Skip();
}

// ---- files

wxString CEEGDisplay::ChooseSaveFile(const wxString& defaultName)
{
    // The overwrite question is ours, so that it is asked the same way for
    // every name, whatever the chooser does.
    wxFileDialog chooser(this, _("Choose a file"), wxEmptyString, defaultName,
                         _("Comma Separated Text File (*.csv)|*.csv"), wxFD_SAVE, wxDefaultPosition, wxDefaultSize,
                         wxT("filedlg"));
    // An empty path means that the user cancelled, and both export handlers test for it before
    // asking about replacing a file.
    if (chooser.ShowModal() != wxID_OK)
        return wxEmptyString;
    return chooser.GetPath();
}

bool CEEGDisplay::ConfirmReplace(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return true;
    wxMessageDialog ask(this, wxString::Format(_("%s already exists.\nDo you want to replace it?"), path),
                        _("Choose a file"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    // Anything but a clear yes keeps the existing file, and No is the default button.
    return ask.ShowModal() == wxID_YES;
}

void CEEGDisplay::ReportWriteFailure(const wxString& error)
{
    wxMessageDialog failed(this, error, _("Message"), wxOK | wxICON_ERROR | wxCENTRE);
    failed.ShowModal();
}

// Opens no window itself: the reason for a failure is handed back in error, and the caller shows
// it. On success error is left alone.
bool CEEGDisplay::WriteTableFile(const wxString& path, wxString& error) const
{
    wxString text;
    GetSheetAsText(text, wxT(","), -1);
    const bool written = SaveFileAtomically(path, [&text](wxOutputStream& out) {
        // Lines in the text end with "\n", which the stream turns into the platform's line end.
        // The file is written as UTF-8, which the Greek column labels need.
        wxCLocaleTextOutputStream stream(out, wxEOL_NATIVE, wxConvUTF8);
        stream << text;
        return out.IsOk();
    });
    if (!written)
        error = wxString::Format(_("The EEG table could not be written to %s."), path);
    return written;
}

// Writes every recorded sample, not just the displayed part, one line each. Without a selected
// montage it returns false with no error text, so OnExportMontage checks for one beforehand.
bool CEEGDisplay::WriteMontageFile(const wxString& path, wxString& error) const
{
    const CEEGMontage* montage = SelectedMontage();
    if (!montage)
        return false;
    const int32_t points = DisplayState().m_num_data_points;
    const float rate = DisplayState().m_sampling_rate;
    const bool written = SaveFileAtomically(path, [&](wxOutputStream& out) {
        wxCLocaleTextOutputStream stream(out, wxEOL_NATIVE, wxConvUTF8);
        wxString line = _("Time") + wxT(",");
        for (const CMontageChannelData& trace : montage->m_channels)
            line << trace.m_active_electrode << wxT("-") << trace.GetReferenceElectrode() << wxT(",");
        stream << line << wxT("\n");
        // The stream is tested for each line, so a write error ends the export early instead of
        // formatting the rest of a long recording.
        for (int32_t i = 0; i < points && out.IsOk(); ++i)
        {
            // The time in seconds from the start of the data: sample 125 at 250 samples per second
            // gives "0.5,". The C locale keeps the decimal sign a point, so it cannot be mistaken
            // for the field separator.
            line = FormatCLocale("%g,", static_cast<double>(static_cast<float>(i) / rate));
            for (const CMontageChannelData& trace : montage->m_channels)
            {
                // A trace that cannot be shown is a blank column, not a flat line.
                if (trace.HasTrace())
                    line << FormatCLocale("%g", static_cast<double>(TraceSample(trace, i)));
                // Stands outside the condition, so a trace without data still takes its column and
                // the following ones stay under their names.
                line << wxT(",");
            }
            stream << line << wxT("\n");
        }
        return out.IsOk();
    });
    if (!written)
        error = wxString::Format(_("The EEG montage data could not be written to %s."), path);
    return written;
}

void CEEGDisplay::OnExportTable(wxCommandEvent&)
{
    const wxString path = ChooseSaveFile(_("EEGTableExport"));
    if (path.empty() || !ConfirmReplace(path))
        return;
    wxString error;
    bool written = false;
    {
        // The busy cursor lives in this inner block and is gone before a message box asks the user
        // to click.
        wxBusyCursor busy;
        written = WriteTableFile(path, error);
    }
    if (!written)
        ReportWriteFailure(error);
}

void CEEGDisplay::OnExportMontage(wxCommandEvent&)
{
    if (!SelectedMontage() || !ChannelsAreCurrent())
        return;
    const wxString path = ChooseSaveFile(_("Export EEG Montage"));
    if (path.empty() || !ConfirmReplace(path))
        return;
    wxString error;
    bool written = false;
    {
        // Ends with the block, as in OnExportTable, before either the failure or the success
        // message appears.
        wxBusyCursor busy;
        written = WriteMontageFile(path, error);
    }
    if (!written)
    {
        ReportWriteFailure(error);
        return;
    }
    wxMessageDialog done(this, _("EEG Montage Data Exported"), _("Message"), wxOK | wxCENTRE);
    done.ShowModal();
}

// ---- menus and controls

void CEEGDisplay::OnTableMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_HEAD_GRAPH, _("Copy Graph"));
    menu.Append(ID_COPY_TABLE, _("Copy Table"));
    menu.Append(ID_COPY_TO_JOURNAL, _("Copy Selection to Journal"));
    menu.Append(ID_EXPORT_TABLE, _("Export Table..."));
    menu.AppendSeparator();
    menu.Append(ID_SET_BASELINE, _("Set Baseline"));
    menu.Append(ID_CLEAR_BASELINE, _("Clear Baseline"));
    menu.AppendCheckItem(ID_NORMALIZE, _("Normalize"));
    // The check mark is set from g_eeg_percent_change each time, since the menu is built anew on
    // every click.
    menu.Check(ID_NORMALIZE, g_eeg_percent_change);
    // PopupMenu returns only after the menu has closed, so a menu on the stack is enough. The
    // commands arrive at this panel through its event table.
    PopupMenu(&menu);
}

void CEEGDisplay::OnMontageMenu(wxCommandEvent&)
{
    wxMenu menu;
    menu.Append(ID_COPY_MONTAGE_GRAPH, _("Copy Graph"));
    menu.Append(ID_EXPORT_MONTAGE, _("Export Montage"));
    menu.Append(ID_AUTO_FIND, _("AutoFind"));
    PopupMenu(&menu);
}

void CEEGDisplay::OnRecalculate(wxCommandEvent&)
{
    CalculateBandValues();
}

void CEEGDisplay::OnIdle(wxIdleEvent& event)
{
    if (m_update_pending)
        UpdateDisplay();
    // Cleared even if UpdateDisplay returned early, so a hidden panel does not try again at each
    // idle event. It has to come before the calculation below: a refill in there sets the flag
    // again, and that request must last until the next idle event.
    m_update_pending = false;
    if (m_recalc_pending)
    {
        // Reset before the work, so that a request made during the calculation is kept for the
        // next idle time.
        m_recalc_pending = false;
        CalculateBandValues();
    }
    event.Skip();
}

void CEEGDisplay::OnMontageSelected(wxCommandEvent&)
{
    m_montage_index = m_montage_choice->GetSelection();
    // Applied before saving, because ApplyMontage may fit a y-axis range to the montage, and that
    // range is then saved with it.
    ApplyMontage();
    // The frame refills the list from the data module when a recording starts
    // or the settings change: the choice must be there too, or it is lost.
    SaveSettingsToDocument();
}

void CEEGDisplay::OnChartViewSelected(wxCommandEvent&)
{
    m_chart->SetDisplayMode(m_view_choice->GetSelection());
}

// The range takes effect with the apply button.
void CEEGDisplay::OnYRangeChanged(wxSpinDoubleEvent&) {}

void CEEGDisplay::OnApplyRange(wxCommandEvent&)
{
    if (CEEGMontage* montage = SelectedMontage())
    {
        montage->m_yaxis_range = m_yrange_spin->GetValue();
        // The first view shows the samples themselves and needs no spectrum. The power views have
        // their values worked out anew before the chart is given the montage.
        if (m_view_choice->GetSelection() > 0 && ChannelsAreCurrent())
        {
            montage = SelectedMontage();
            ComputeMontageBandPowers(*montage);
            m_chart->SetMontage(montage, static_cast<float>(m_power_spin->GetValue()));
        }
        // Kept by the data module, so that a refill of the list keeps it.
        SaveSettingsToDocument();
    }
    UpdateDisplay();
}

void CEEGDisplay::OnEditMontages(wxCommandEvent&)
{
    if (!Document())
        return;
    // On OK the data module has taken the edited list and the selection.
    if (!CMontageSetupDialog::EditMontages(this, *m_doc, m_montages, m_montage_index))
        return;
    // Fetches everything again, since the edited list now in the data module replaces the panel's
    // copy and all pointers into it.
    UpdateFromDocument(m_doc);
}

void CEEGDisplay::OnScroll(wxScrollEvent& event)
{
    if (Document())
    {
        // The document moves the display first, and the redraw follows at once so that the traces
        // keep up with the bar. Skip then lets other handlers see the event.
        m_doc->OnScroll(event);
        UpdateDisplay();
    }
    event.Skip();
}

void CEEGDisplay::OnEEGCursorsChange(wxCommandEvent& event)
{
    // SetStatusText needs a status bar, so both the frame and its bar are checked. The
    // notification is passed on with Skip in either case, because the frame acts on it further up.
    if (auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this)); frame && frame->GetStatusBar())
        frame->SetStatusText(wxT("CEEGDisplay::OnEEGCursorsChange"), 0);
    event.Skip();
}

void CEEGDisplay::OnHeadDisplaySettings(wxCommandEvent&)
{
    if (!Document())
        return;
    CEEGHeadDisplayDialog dialog(this, 10000, _("EEGHeadDisplayDialog"), wxDefaultPosition, wxSize(400, 300),
                                 wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // A reference into the data module: the assignment at the end of this method is what changes
    // the stored limits.
    CEEGBandLimits& limits = m_doc->GetDataModule().GetBandLimits();
    dialog.SetSettings(limits);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Starts from the present limits, so whatever the dialog does not set keeps its value. The
    // stored limits are replaced in one step after the panel has taken its own copy.
    CEEGBandLimits edited = limits;
    dialog.GetSettings(edited);
    for (size_t i = 0; i < 4; ++i)
    {
        m_band_low[i] = edited.m_start[i];
        m_band_high[i] = edited.m_stop[i];
    }
    limits = edited;
}

// The baselines are kept in the traces of the montage, so the list has to be saved to the data
// module or the next refill would lose them. OnClearBaseline saves for the same reason.
void CEEGDisplay::OnSetBaseline(wxCommandEvent&)
{
    if (CEEGMontage* montage = SelectedMontage())
    {
        SetMontageBaselines(*montage);
        SaveSettingsToDocument();
    }
}

void CEEGDisplay::OnClearBaseline(wxCommandEvent&)
{
    if (CEEGMontage* montage = SelectedMontage())
    {
        ClearMontageBaselines(*montage);
        SaveSettingsToDocument();
    }
}

void CEEGDisplay::OnNormalize(wxCommandEvent&)
{
    // Only flips the setting. Values already in the table stay as they are until something
    // recalculates or rewrites them.
    g_eeg_percent_change = !g_eeg_percent_change;
}

void CEEGDisplay::OnAutoFind(wxCommandEvent&)
{
    // Written as a negated comparison so that a total time that is not a number also ends here.
    if (!Document() || !(m_doc->GetTotalTime() > 0.0))
        return;
    CFindDialog dialog(this, 10000, _("Find Dialog"), wxDefaultPosition, wxSize(700, 600),
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFULL_REPAINT_ON_RESIZE);
    dialog.m_show_repeat = 1;
    dialog.ReadSettingsFromDocument(m_doc);
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.SaveSettingsToDocument(m_doc);
    wxBusyCursor busy;
    const wxChar separator = journal_text::SeparatorForChoice(m_doc->GetDataModule().GetDisplaySettings().m_data_separator);
    wxString journal;
    wxString header;
    FormatAutoFindHeader(header, separator);
    CCheckedFile file;
    // Captures by reference, so the path and the file's error text are read when the failure is
    // reported, not when the function is defined.
    const auto failed = [&] {
        ReportWriteFailure(wxString::Format(_("The AutoFind results could not be written to %s."),
                                            dialog.m_export_path) +
                           "\n" + file.GetErrorText());
    };
    // Nothing is searched for results that would go nowhere.
    if (dialog.m_export_to_file && !(file.Open(dialog.m_export_path, "a") && file.Write(header, wxConvUTF8)))
    {
        file.Close();
        failed();
        return;
    }
    if (!dialog.m_export_to_file)
        journal = header;
    // A result of 0 means that a region was found and shown. The search moves the cursors, and the
    // loop runs without returning to the event loop, so the values are calculated directly here
    // instead of waiting for OnIdle.
    while (m_doc->FindAndShow(true) == 0)
    {
        CalculateBandValues();
        wxString line;
        FormatAutoFindLine(line, separator);
        if (!dialog.m_export_to_file)
            journal << line;
        else if (file.IsOpened())
            file.Write(line, wxConvUTF8);
    }
    // The display and the cursors moved with each region found: the windows
    // show where the search ended.
    auto* frame = dynamic_cast<IFrameServices*>(wxGetTopLevelParent(this));
    if (frame)
        frame->RedrawActiveWindow(false);
    m_update_pending = true;
    if (file.IsOpened())
    {
        // Closing can bring up a write error that was still held back in a buffer, so the result
        // is checked and reported. Results that went to a file are not added to the journal as
        // well.
        if (!file.Close())
            failed();
        return;
    }
    if (!frame)
        return;
    const int cells = m_table->GetNumberRows() * m_table->GetNumberCols();
    // The journal table is widened when needed and never narrowed, so wider tables already in the
    // journal keep their columns. With eight traces and four bands there are 32 cells.
    if (cells < frame->GetJournalTableColumns())
        frame->SetJournalTableColumns(cells);
    frame->AddTextToJournal(journal);
}
