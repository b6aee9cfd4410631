/*
 * Builds a scrolling panel of stimulator controls, keeps their state in the record m_stim and
 * passes it to the acquisition settings and, through the route object, to the device. Handlers
 * store a single value or call ReadControls, which takes the values from the controls; the on
 * flags live in m_stim alone. A run state, moving from idle through a chart run or a recording,
 * decides which settings a run gets and when the earlier ones are put back. Create must have made
 * the route and the controls before the panel is used; only the hooks may be set earlier.
 */
#include "erg/ERGStimulatorPanel.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "erg/CalibrateERGStimulator.h"
#include "foundation/ErrorTexts.h"
#include "shared/DialogScale.h"
#include "shared/FrameServices.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <locale>
#include <sstream>

namespace
{
// The document's start mode of a chart-mode run (a preview in chart mode).
constexpr int CHART_RUN_START_MODE = 64;
constexpr int INTENSITY_STEPS = 17;
constexpr double INTENSITY_STEP = 0.3;

// The per-light arrays of the panel and of the record share one order: White at 0, Green at 1, UV
// at 2. Handlers turn a control's id into that index by its place in these tables, so a table in
// another order would set the wrong light. In the record's m_on and m_background, index 3 is the
// NIR light.
const int LED_BUTTON_IDS[] = {CERGStimulatorPanel::ID_WHITE, CERGStimulatorPanel::ID_GREEN, CERGStimulatorPanel::ID_UV};
const int STRENGTH_IDS[] = {CERGStimulatorPanel::ID_STRENGTH_WHITE, CERGStimulatorPanel::ID_STRENGTH_GREEN,
                            CERGStimulatorPanel::ID_STRENGTH_UV};
const int DURATION_IDS[] = {CERGStimulatorPanel::ID_DURATION_WHITE, CERGStimulatorPanel::ID_DURATION_GREEN,
                            CERGStimulatorPanel::ID_DURATION_UV};
const int DELAY_IDS[] = {CERGStimulatorPanel::ID_DELAY_WHITE, CERGStimulatorPanel::ID_DELAY_GREEN,
                         CERGStimulatorPanel::ID_DELAY_UV};
const int LOG_IDS[] = {CERGStimulatorPanel::ID_LOG_WHITE, CERGStimulatorPanel::ID_LOG_GREEN,
                       CERGStimulatorPanel::ID_LOG_UV};
const int BACKGROUND_IDS[] = {CERGStimulatorPanel::ID_BACKGROUND_WHITE, CERGStimulatorPanel::ID_BACKGROUND_GREEN,
                              CERGStimulatorPanel::ID_BACKGROUND_UV};
const int AIMING_IDS[] = {CERGStimulatorPanel::ID_AIMING_WHITE, CERGStimulatorPanel::ID_AIMING_GREEN,
                          CERGStimulatorPanel::ID_AIMING_UV};
const char* const LED_NAMES[] = {"White", "Green", "UV"};
const char* const LOG_VALUES[] = {"0.0123", "0.1345", "0.167"};

wxFont TahomaFont(int points, bool bold)
{
    wxFontInfo info(points);
    info.FaceName(wxS("Tahoma"));
    if (bold)
        info.Bold();
    return wxFont(info);
}

// Translates at the time of the call. For these lists the record stores an item's position and not
// its text, so it means the same in each language.
wxArrayString Items(std::initializer_list<const char*> names)
{
    wxArrayString items;
    for (const char* name : names)
        items.Add(wxGetTranslation(name));
    return items;
}

// Gives "0" to count - 1, the entries a box shows until FillIntensityLists puts the real values
// in.
wxArrayString NumberedItems(int count)
{
    wxArrayString items;
    for (int i = 0; i < count; ++i)
        items.Add(wxString::Format(wxS("%d"), i));
    return items;
}

// The selection of a fixed list, 0 when the user's typing left none.
int SelectionOf(const wxComboBox* box)
{
    // Without a selection GetSelection gives wxNOT_FOUND, which is -1; max turns that into the
    // first entry.
    return std::max(0, box->GetSelection());
}

// A spin field at its font: at least `width` (before scaling), and room for
// the longest value beside GTK's two square buttons, which are cut off when
// the field is narrower or lower than the font needs.
void FitSpin(wxWindow* spin, int width, const wxString& longest)
{
    // The best size may have been cached before the caller set the font; without this the field
    // could be measured for the old one.
    spin->InvalidateBestSize();
    SetFieldWidth(spin, width);
    const wxSize best = spin->GetBestSize();
    // Two buttons and the entry's own frame, about a button's width more.
    const wxSize size(std::max(spin->GetMinSize().x, spin->GetTextExtent(longest).x + 3 * best.y), best.y);
    // The size becomes the minimum too, so that a sizer does not squeeze the field again. With a
    // best height of 34 and a text 70 wide, the field gets at least 70 + 3 * 34 = 172 pixels.
    spin->SetMinSize(size);
    spin->SetSize(size);
}

// The calibration button's picture: a stylised eye under a flash.
wxBitmap CalibrationPicture(int height)
{
    wxBitmap full(300, 190);
    {
        // The inner block ends the device context's life before the bitmap is converted: a bitmap
        // still selected into a wxMemoryDC must not be used elsewhere.
        wxMemoryDC dc(full);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxBLACK, 10));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawEllipse(40, 70, 220, 110);
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawCircle(150, 125, 30);
        const wxPoint flash[] = {{170, 5}, {120, 45}, {150, 45}, {125, 80}, {185, 35}, {155, 35}};
        dc.SetBrush(wxBrush(wxColour(255, 200, 0)));
        dc.SetPen(wxPen(*wxBLACK, 3));
        dc.DrawPolygon(WXSIZEOF(flash), flash);
    }
    // Keeps the 300 by 190 proportions in whole pixels: a height of 40 gives 12000 / 190 = 63. The
    // lower limit of 1 is there because Rescale needs a positive width and height.
    const int width = std::max(1, 300 * height / 190);
    return wxBitmap(full.ConvertToImage().Rescale(width, std::max(1, height), wxIMAGE_QUALITY_HIGH));
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CERGStimulatorPanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CERGStimulatorPanel, wxPanel)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_STIM_TYPE, CERGStimulatorPanel::OnStimType)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_SPECIES, CERGStimulatorPanel::OnSpecies)
    EVT_BUTTON(CERGStimulatorPanel::ID_NIR, CERGStimulatorPanel::OnNirButton)
    EVT_SPINCTRL(CERGStimulatorPanel::ID_NIR_LEVEL, CERGStimulatorPanel::OnNirLevel)
    EVT_BUTTON(CERGStimulatorPanel::ID_WHITE, CERGStimulatorPanel::OnLedButton)
    EVT_BUTTON(CERGStimulatorPanel::ID_GREEN, CERGStimulatorPanel::OnLedButton)
    EVT_BUTTON(CERGStimulatorPanel::ID_UV, CERGStimulatorPanel::OnLedButton)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_STRENGTH_GREEN, CERGStimulatorPanel::OnRefreshRecord)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_STRENGTH_UV, CERGStimulatorPanel::OnRefreshRecord)
    EVT_SPINCTRLDOUBLE(CERGStimulatorPanel::ID_DURATION_WHITE, CERGStimulatorPanel::OnDurationChanged)
    EVT_SPINCTRLDOUBLE(CERGStimulatorPanel::ID_DURATION_GREEN, CERGStimulatorPanel::OnDurationChanged)
    EVT_SPINCTRLDOUBLE(CERGStimulatorPanel::ID_DURATION_UV, CERGStimulatorPanel::OnDurationChanged)
    EVT_BUTTON(CERGStimulatorPanel::ID_APPLY, CERGStimulatorPanel::OnApply)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_AIMING_WHITE, CERGStimulatorPanel::OnAiming)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_AIMING_GREEN, CERGStimulatorPanel::OnAiming)
    EVT_COMBOBOX(CERGStimulatorPanel::ID_AIMING_UV, CERGStimulatorPanel::OnAiming)
    EVT_SPINCTRL(CERGStimulatorPanel::ID_HEATER, CERGStimulatorPanel::OnHeater)
    EVT_BUTTON(CERGStimulatorPanel::ID_CHART_MODE, CERGStimulatorPanel::OnChartMode)
    EVT_BUTTON(CERGStimulatorPanel::ID_RECORD, CERGStimulatorPanel::OnRecord)
    EVT_BUTTON(CERGStimulatorPanel::ID_CALIBRATE, CERGStimulatorPanel::OnCalibrate)
wxEND_EVENT_TABLE()
// clang-format on

CERGStimulatorPanel::CERGStimulatorPanel()
{
    Init();
}

// Runs Init before Create, so that Create starts with the settings objects allocated, just as
// after the default constructor. The result of Create is not passed on to the caller.
CERGStimulatorPanel::CERGStimulatorPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style, CVgfDocument* document)
{
    Init();
    Create(parent, id, pos, size, style, document);
}

// Defined here, where the types held by the unique pointers are complete, as their deletion
// requires.
CERGStimulatorPanel::~CERGStimulatorPanel() = default;

// Allocates the two settings objects once. OnChartMode assigns into them and does not replace
// them, so they must exist before a click arrives. Neither the route nor a control is made here.
void CERGStimulatorPanel::Init()
{
    m_run_state = RUN_IDLE;
    m_saved_settings = std::make_unique<CAcquisitionSettings>();
    m_chart_settings = std::make_unique<CAcquisitionSettings>();
}

// Makes the window, then takes the document, the route and the controls in that order; returns
// false with none of these set up when the base window cannot be created. A null document is
// replaced by the application's own. The methods test m_doc before they use it, so the panel can
// be shown without a document.
bool CERGStimulatorPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 CVgfDocument* document)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    m_run_state = RUN_IDLE;
    m_doc = document ? document : IApplicationDocument::Get();
    MakeRoute();
    CreateControls();
    if (GetSizer())
    {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    SetMinSize(GetSize());
    return true;
}

// Rebuilds the route, because MakeRoute copies hooks into it and a later change would not reach
// the existing one. It may be called before Create, which makes the route again from the same
// hooks.
void CERGStimulatorPanel::SetHooksForTesting(Hooks hooks)
{
    m_hooks = std::move(hooks);
    MakeRoute();
}

// Gives the route its board interface and three callbacks, each taken from the hooks when set and
// otherwise a default. The default lambdas capture this and look at m_doc only when called, so
// they follow the current document; without one, the first two return 0. The route belongs to the
// panel, so it does not outlive the object the lambdas point to.
void CERGStimulatorPanel::MakeRoute()
{
    ERGRouteHost host;
    host.master_model = m_hooks.master_model ? m_hooks.master_model : [this] {
        return m_doc ? m_doc->GetDataModule().GetAcquisitionModule().GetPrimaryModel() : 0;
    };
    host.change_outputs = m_hooks.change_outputs ? m_hooks.change_outputs : [this](OutputParamChangeList& changes) {
        return m_doc ? m_doc->GetDataModule().ChangeOutputSettings(changes) : 0;
    };
    host.inform = m_hooks.inform ? m_hooks.inform : [this](const wxString& text) {
        wxMessageBox(text, _("Message"), wxOK | wxICON_INFORMATION, this);
    };
    m_route = std::make_unique<CERGStimulatorRoute>(m_hooks.d2xx ? *m_hooks.d2xx : ERGBoardD2xx(), std::move(host));
}

// Builds the controls from top to bottom, each row added to the column sizer of the scrolled
// window. The lambdas share the fonts and w, the scrolled window, which is the parent of what they
// create.
void CERGStimulatorPanel::CreateControls()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    SetSizer(outer);
    m_scroll = new wxScrolledWindow(this, ID_SCROLL, wxDefaultPosition, wxSize(100, 100),
                                    wxVSCROLL | wxHSCROLL | wxBORDER_SUNKEN);
    // Steps of 10 pixels: a wheel's notch of single pixels hardly moves it.
    m_scroll->SetScrollRate(10, 10);
    outer->Add(m_scroll, 1, wxEXPAND | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_scroll->SetSizer(column);
    wxWindow* w = m_scroll;

    const wxFont big = TahomaFont(20, true);
    const wxFont spin_font = TahomaFont(15, true);
    const wxFont row_font = TahomaFont(12, true);
    const wxFont log_font = TahomaFont(16, false);
    const wxFont title_font = TahomaFont(8, false);
    const int cell = ScaledPixels(90);
    // GTK's spin buttons need more than 30 pixels at these fonts: their own height.
    const int spin_height = -1;

    auto label = [&](int id, const wxString& text, const wxFont& font) {
        auto* l = new wxStaticText(w, id, text);
        l->SetFont(font);
        l->SetForegroundColour(*wxBLACK);
        return l;
    };
    // The boxes are not read-only, so the user can type into them. Code that reads a box must
    // expect that no entry is selected, as SelectionOf, BackgroundLevel and StrengthOf do.
    auto combo = [&](int id, const wxArrayString& items, const wxString& value, int width) {
        auto* c = new wxComboBox(w, id, value, wxDefaultPosition, wxSize(width, -1), items, wxCB_DROPDOWN);
        c->SetForegroundColour(*wxBLACK);
        return c;
    };
    auto selection_row = [&](const wxString& text, wxComboBox* box) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(wxID_STATIC, text, big), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        box->SetFont(big);
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    };
    // width before scaling
    auto spin_double = [&](int id, double value, int width) {
        auto* s = new wxSpinCtrlDouble(w, id, wxEmptyString, wxDefaultPosition,
                                       wxSize(ScaledPixels(width), spin_height), wxSP_ARROW_KEYS, 0.0, 6000.0, value,
                                       1.0);
        // A step of 1 alone would round what is entered to whole numbers.
        s->SetDigits(1);
        // Set again after the digits: with a step of 1 the value given to the constructor, such as
        // the sweep delay's 0.5, may already have been rounded.
        s->SetValue(value);
        s->SetFont(spin_font);
        // Comes after SetFont, since FitSpin measures the text in the control's own font. 6000.0
        // is the longest text that the range and one decimal allow.
        FitSpin(s, width, wxS("6000.0"));
        return s;
    };
    // Four columns, one for each light and one for the caption: a row must add exactly four items,
    // or the rows after it shift.
    auto grid = [&]() { return new wxFlexGridSizer(4, ScaledPixels(20), ScaledPixels(20)); };

    // Stimulus type, species, eye.
    m_stim_type = combo(ID_STIM_TYPE, Items({"Ganzfeld", "Focal"}), _("Ganzfeld"), -1);
    // Selects by position as well as by text, because the position is what ReadControls stores.
    m_stim_type->SetSelection(0);
    selection_row(_("Stimulus"), m_stim_type);
    m_species = combo(ID_SPECIES, Items({"Mouse", "Rat"}), _("Mouse"), -1);
    m_species->SetSelection(0);
    selection_row(_("Species"), m_species);
    m_eye = combo(ID_EYE, Items({"Right", "Left"}), _("Right"), -1);
    m_eye->SetSelection(0);
    selection_row(_("Eye"), m_eye);

    // Sweeps.
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const wxSize size(ScaledPixels(70), -1);
        row->Add(label(wxID_STATIC, _("Number of Sweeps"), row_font), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_sweeps = new wxSpinCtrl(w, ID_SWEEPS, wxEmptyString, wxDefaultPosition, size, wxSP_ARROW_KEYS, 1, 99, 5);
        m_sweeps->SetFont(spin_font);
        FitSpin(m_sweeps, 70, wxS("99"));
        row->Add(m_sweeps, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        column->Add(row, 0, wxALL, 2);
        // Its own row: both fit the panel's width only one under the other.
        row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(wxID_STATIC, _("Delay between Sweeps"), row_font), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_sweep_delay = spin_double(ID_SWEEP_DELAY, 0.5, 70);
        row->Add(m_sweep_delay, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    }

    // Spot size.
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_spot_label = label(ID_SPOT_LABEL, _("Spot Size"), big);
        row->Add(m_spot_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_spot_size = combo(ID_SPOT_SIZE, Items({"A", "B", "C", "D", "E"}), wxS("A"), -1);
        m_spot_size->SetFont(big);
        m_spot_size->SetSelection(0);
        row->Add(m_spot_size, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    }

    // NIR light.
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_nir_button = new wxButton(w, ID_NIR, _("NIR"), wxDefaultPosition, wxSize(cell, -1));
        m_nir_button->SetFont(big);
        SetToggleColours(m_nir_button, 0);
        row->Add(m_nir_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_nir_level = new wxSpinCtrl(w, ID_NIR_LEVEL, wxEmptyString, wxDefaultPosition, wxSize(cell, spin_height),
                                     wxSP_ARROW_KEYS, 1, 30, 1);
        m_nir_level->SetFont(spin_font);
        FitSpin(m_nir_level, 90, wxS("30"));
        row->Add(m_nir_level, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    }

    // The LED buttons.
    m_grids[0] = grid();
    for (int k = 0; k < LED_COUNT; ++k)
    {
        m_led_buttons[k] = new wxButton(w, LED_BUTTON_IDS[k], wxGetTranslation(LED_NAMES[k]), wxDefaultPosition,
                                        wxSize(cell, -1));
        m_led_buttons[k]->SetFont(big);
        SetToggleColours(m_led_buttons[k], 0);
        m_grids[0]->Add(m_led_buttons[k], 0, wxALIGN_CENTER);
    }
    // This row needs no caption; the empty label only fills its fourth cell.
    m_grids[0]->Add(label(wxID_STATIC, wxEmptyString, row_font), 0, wxALIGN_CENTER_VERTICAL);
    column->Add(m_grids[0], 0, wxALL, 5);

    // Stimuli: flash strength, duration, delay, log value.
    {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, w, _("Stimuli"));
        box->GetStaticBox()->SetFont(title_font);
        m_grids[1] = grid();
        for (int k = 0; k < LED_COUNT; ++k)
        {
            // No entry is chosen yet: until the lists are filled, an empty strength reads as 0.0
            // and an empty background as level 0.
            m_strength[k] = combo(STRENGTH_IDS[k], NumberedItems(INTENSITY_STEPS), wxEmptyString, cell);
            m_strength[k]->SetFont(spin_font);
            m_grids[1]->Add(m_strength[k], 0, wxALIGN_CENTER);
        }
        m_grids[1]->Add(label(wxID_STATIC, _("Flash Strength\nlog(cd/m2)"), row_font), 0, wxALIGN_CENTER_VERTICAL);
        for (int k = 0; k < LED_COUNT; ++k)
        {
            m_duration[k] = spin_double(DURATION_IDS[k], 0.0, 90);
            m_grids[1]->Add(m_duration[k], 0, wxALIGN_CENTER);
        }
        m_grids[1]->Add(label(wxID_STATIC, _("Duration\n (ms)"), row_font), 0, wxALIGN_CENTER_VERTICAL);
        for (int k = 0; k < LED_COUNT; ++k)
        {
            m_delay[k] = spin_double(DELAY_IDS[k], 0.0, 90);
            m_grids[1]->Add(m_delay[k], 0, wxALIGN_CENTER);
        }
        m_delay_label = label(ID_DELAY_LABEL, _("Delay\n (ms)"), row_font);
        m_grids[1]->Add(m_delay_label, 0, wxALIGN_CENTER_VERTICAL);
        for (int k = 0; k < LED_COUNT; ++k)
        {
            m_log_texts[k] = new wxStaticText(w, LOG_IDS[k], LOG_VALUES[k], wxDefaultPosition, wxSize(cell, -1),
                                              wxALIGN_CENTRE_HORIZONTAL);
            m_log_texts[k]->SetFont(log_font);
            m_log_texts[k]->SetForegroundColour(*wxBLACK);
            m_grids[1]->Add(m_log_texts[k], 0, wxALIGN_CENTER);
        }
        m_grids[1]->Add(label(wxID_STATIC, _("log cd sec/m2"), row_font), 0, wxALIGN_CENTER_VERTICAL);
        box->Add(m_grids[1], 0, wxALL, 3);
        column->Add(box, 0, wxALL, 5);
    }

    // Continuous background light and Apply.
    {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, w, wxEmptyString);
        m_grids[2] = grid();
        for (int k = 0; k < LED_COUNT; ++k)
        {
            m_background[k] = combo(BACKGROUND_IDS[k], NumberedItems(INTENSITY_STEPS), wxEmptyString, cell);
            m_background[k]->SetFont(spin_font);
            m_grids[2]->Add(m_background[k], 0, wxALIGN_CENTER);
        }
        m_background_label = label(ID_BACKGROUND_LABEL, _("Cont. BG Light\nlog(cd/m2)"), row_font);
        m_grids[2]->Add(m_background_label, 0, wxALIGN_CENTER_VERTICAL);
        box->Add(m_grids[2], 0, wxALL, 3);
        m_apply_button = new wxButton(w, ID_APPLY, _("Apply"));
        m_apply_button->SetFont(big);
        box->Add(m_apply_button, 0, wxALL, 3);
        column->Add(box, 0, wxALL, 5);
    }

    // Aiming or light-adaptation light.
    {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, w, wxEmptyString);
        m_grids[3] = grid();
        for (int k = 0; k < LED_COUNT; ++k)
        {
            m_aiming[k] = combo(AIMING_IDS[k], NumberedItems(INTENSITY_STEPS), wxS("0"), cell);
            m_aiming[k]->SetFont(spin_font);
            m_aiming[k]->SetSelection(0);
            m_grids[3]->Add(m_aiming[k], 0, wxALIGN_CENTER);
        }
        m_aiming_label = label(ID_AIMING_LABEL, _("Aiming Light\nlog(cd/m2)"), row_font);
        m_grids[3]->Add(m_aiming_label, 0, wxALIGN_CENTER_VERTICAL);
        box->Add(m_grids[3], 0, wxALL, 3);
        column->Add(box, 0, wxALL, 5);
    }

    m_uv_warning = new wxStaticText(w, ID_UV_WARNING, _("Warning!\nUV light requires eye protection!"),
                                    wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    m_uv_warning->SetFont(TahomaFont(18, true));
    m_uv_warning->SetForegroundColour(*wxWHITE);
    m_uv_warning->SetBackgroundColour(*wxBLACK);
    column->Add(m_uv_warning, 0, wxEXPAND | wxALL, 5);

    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(wxID_STATIC, _("Heater (degC)"), row_font), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_heater = new wxSpinCtrl(w, ID_HEATER, wxEmptyString, wxDefaultPosition,
                                  wxSize(ScaledPixels(75), spin_height), wxSP_ARROW_KEYS, 20, 50, 37);
        m_heater->SetFont(spin_font);
        FitSpin(m_heater, 75, wxS("50"));
        row->Add(m_heater, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    }

    // Takes the spare height, so that the buttons below stay at the bottom when the panel is
    // taller than its contents.
    column->AddStretchSpacer(1);

    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_chart_button = new wxButton(w, ID_CHART_MODE, _("Chart Mode"), wxDefaultPosition,
                                      wxSize(ScaledPixels(200), ScaledPixels(40)));
        m_chart_button->SetFont(big);
        row->Add(m_chart_button, 0, wxALL, 3);
        m_record_button = new wxButton(w, ID_RECORD, _("Record"), wxDefaultPosition,
                                       wxSize(ScaledPixels(135), ScaledPixels(40)));
        m_record_button->SetFont(big);
        row->Add(m_record_button, 0, wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    }
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_calibrate_button = new wxBitmapButton(w, ID_CALIBRATE, CalibrationPicture(ScaledPixels(40)),
                                                wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
        m_calibrate_button->SetToolTip(_("Calibration (Shift+Ctrl+click)"));
        row->Add(m_calibrate_button, 0, wxALL, 3);
        // The panel's event table has no entry for this button, so its click travels up to the
        // parent windows.
        m_analysis_button = new wxButton(w, ID_ANALYSIS, _("Analysis"), wxDefaultPosition,
                                         wxSize(ScaledPixels(135), ScaledPixels(40)));
        m_analysis_button->SetFont(big);
        row->Add(m_analysis_button, 0, wxALL, 3);
        column->Add(row, 0, wxALL, 2);
    }

    // The White light belongs to the focal stimulator: hidden until Focal is chosen.
    for (wxWindow* control : {static_cast<wxWindow*>(m_led_buttons[0]), static_cast<wxWindow*>(m_strength[0]),
                              static_cast<wxWindow*>(m_duration[0]), static_cast<wxWindow*>(m_delay[0]),
                              static_cast<wxWindow*>(m_log_texts[0]), static_cast<wxWindow*>(m_background[0]),
                              static_cast<wxWindow*>(m_aiming[0])})
        control->Hide();
    // Comes last, when the controls are all in the sizer and White's are hidden: the scroll range
    // is taken from the sizer's least size at this moment.
    m_scroll->FitInside();
}

// Tests for a value above 0 and not for 1, because the NIR light's on value is NIR_ON.
void CERGStimulatorPanel::SetToggleColours(wxButton* button, int value)
{
    button->SetBackgroundColour(value > 0 ? *wxBLACK : *wxWHITE);
    button->SetForegroundColour(value > 0 ? *wxWHITE : *wxBLACK);
    button->Refresh();
}

void CERGStimulatorPanel::ShowUvWarning()
{
    // The UV light flashes only on the Ganzfeld stimulator.
    const bool show = m_stim.m_on[2] != 0 && m_stim.m_type != TYPE_FOCAL;
    // ReadControls calls this on each read, so the layout is redone only when the warning really
    // appears or goes.
    if (m_uv_warning->IsShown() == show)
        return;
    m_uv_warning->Show(show);
    RelayOut();
}

void CERGStimulatorPanel::RelayOut()
{
    // The virtual size first, so that the layout gives every control its least size.
    m_scroll->FitInside();
    m_scroll->Layout();
    m_scroll->Refresh();
    Layout();
}

// Must follow a change of m_on, which the user sees only through the button colours and the
// enabled fields. Disabled fields keep their values and ReadControls still reads them. The
// background and aiming lists stay enabled whatever the flag.
void CERGStimulatorPanel::UpdateLedControls()
{
    for (int k = 0; k < LED_COUNT; ++k)
    {
        const bool on = m_stim.m_on[k] != 0;
        SetToggleColours(m_led_buttons[k], m_stim.m_on[k]);
        m_strength[k]->Enable(on);
        m_duration[k]->Enable(on);
        m_delay[k]->Enable(on);
    }
}

// Returns "0" followed by 17 rising log values. The first of them is 1.3 for a mouse, or 2.0 with
// Focal; for the other species it is 0.7, or 1.4 with Focal. A mouse on the Ganzfeld gets 0, 1.3,
// 1.6, 1.9 and so on up to 1.3 + 0.3 * 16 = 6.1. FromCDouble prints a decimal point in every
// locale, the form StrengthOf reads.
wxArrayString CERGStimulatorPanel::IntensityList(int species, int type)
{
    const bool focal = type == TYPE_FOCAL;
    const double base = species == SPECIES_MOUSE ? (focal ? 2.0 : 1.3) : (focal ? 1.4 : 0.7);
    wxArrayString list;
    list.Add(wxS("0"));
    for (int k = 0; k < INTENSITY_STEPS; ++k)
        list.Add(wxString::FromCDouble(base + INTENSITY_STEP * k));
    return list;
}

// Keeps each box's position and not its value: index 3 is 1.9 for a mouse on the Ganzfeld and
// becomes 0.7 + 0.3 * 2 = 1.3 for a rat. Species and type come from m_stim, so callers store them
// there first. A box with typed text and no selected entry goes back to "0".
void CERGStimulatorPanel::FillIntensityLists()
{
    const wxArrayString list = IntensityList(m_stim.m_species, m_stim.m_type);
    for (int k = 0; k < LED_COUNT; ++k)
        for (wxComboBox* box : {m_strength[k], m_background[k], m_aiming[k]})
        {
            // Taken before Set, which replaces the entries and drops the selection.
            const int selection = box->GetSelection();
            box->Set(list);
            box->SetSelection(selection >= 0 && selection < static_cast<int>(list.size()) ? selection : 0);
        }
}

// Brings the panel in line with m_stim.m_type, which the caller must have set: the lights shown,
// the captions and the lists first, the layout last. It does not read the controls back into the
// record.
void CERGStimulatorPanel::ApplyStimType()
{
    const bool focal = m_stim.m_type == TYPE_FOCAL;
    for (int k = 0; k < LED_COUNT; ++k)
    {
        // White shows only with Focal, Green and UV only with Ganzfeld: for k = 1 on the Ganzfeld,
        // false == false gives true.
        const bool shown = (k == 0) == focal;
        for (wxWindow* control : {static_cast<wxWindow*>(m_led_buttons[k]), static_cast<wxWindow*>(m_strength[k]),
                                  static_cast<wxWindow*>(m_duration[k]), static_cast<wxWindow*>(m_delay[k]),
                                  static_cast<wxWindow*>(m_log_texts[k]), static_cast<wxWindow*>(m_background[k]),
                                  static_cast<wxWindow*>(m_aiming[k])})
            control->Show(shown);
    }
    m_nir_button->Show(!focal);
    m_nir_level->Show(!focal);
    ShowUvWarning();
    m_aiming_label->SetLabel(focal ? _("Aiming Light\nlog(cd/m2)") : _("Light Adaptation\nlog(cd/m2)"));
    m_spot_label->Show(focal);
    m_spot_size->Show(focal);
    m_delay_label->Show();
    m_background_label->SetLabel(_("Cont. BG Light\nlog(cd/m2)"));
    for (wxFlexGridSizer* g : m_grids)
        g->Layout();
    FillIntensityLists();
    RelayOut();
}

// After the refill the same positions stand for other strengths. ReadControls therefore takes the
// new numbers into the record and, unless a record is being shown, into the acquisition settings.
void CERGStimulatorPanel::ApplySpecies()
{
    FillIntensityLists();
    for (wxComboBox* box : m_background)
        box->SetSelection(std::max(0, box->GetSelection()));
    ReadControls();
}

// A background is stored as its position in the list, unlike a flash strength, which is stored as
// the number itself. In the mouse's Ganzfeld list, the entry 1.9 gives level 3 here and 1.9 from
// StrengthOf.
int CERGStimulatorPanel::BackgroundLevel(const wxComboBox* box)
{
    const int selection = box->GetSelection();
    if (selection >= 0)
        return selection;
    // Typed text: the entry it names, else the list's "0".
    const int named = box->FindString(box->GetValue());
    return named >= 0 ? named : 0;
}

// Reads the text and not the selection, so that a typed value between two entries counts as well:
// "1,95" gives 1.95.
float CERGStimulatorPanel::StrengthOf(const wxComboBox* box)
{
    // The lists print a decimal point; a typed decimal comma means the same.
    wxString text = box->GetValue();
    text.Replace(wxS(","), wxS("."));
    std::istringstream in(text.ToStdString());
    // The classic locale makes the point the decimal sign, whatever the program's global locale
    // says.
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value) || !(value > 0.0))
        return 0.0f;  // no number, or none the board can flash
    return static_cast<float>(value);
}

// Asks the column sizer for its least width, so the result depends on the controls shown and not
// on the panel's present size. It is 0 before Create. The 2 * 5 is the margin that CreateControls
// puts on both sides of the scrolled window; the two must change together.
int CERGStimulatorPanel::GetContentWidth() const
{
    wxSizer* column = m_scroll ? m_scroll->GetSizer() : nullptr;
    if (!column)
        return 0;
    // The scrolled window's border and margin, a vertical scroll bar and the boxes' frames.
    return column->CalcMin().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_scroll) + 2 * 5 + 24;
}

int CERGStimulatorPanel::GetNirLevel() const
{
    return m_nir_level->GetValue();
}

// Copies the controls into m_stim and hands the record to the document. The on flags are not read
// here, because the button handlers write them straight into m_stim. Backgrounds are stored as
// list positions, strengths and times as numbers.
void CERGStimulatorPanel::ReadControls()
{
    m_stim.m_species = SelectionOf(m_species);
    m_stim.m_type = SelectionOf(m_stim_type);
    m_stim.m_eye = SelectionOf(m_eye);
    m_stim.m_spot_size = SelectionOf(m_spot_size);
    m_stim.m_heater_temp = m_heater->GetValue();
    m_stim.m_num_sweeps = m_sweeps->GetValue();
    m_stim.m_sweep_delay = static_cast<float>(m_sweep_delay->GetValue());
    for (int k = 0; k < LED_COUNT; ++k)
    {
        m_stim.m_amplitude[k] = StrengthOf(m_strength[k]);
        m_stim.m_width_ms[k] = static_cast<float>(m_duration[k]->GetValue());
        m_stim.m_delay_ms[k] = static_cast<float>(m_delay[k]->GetValue());
        m_stim.m_background[k] = BackgroundLevel(m_background[k]);
    }
    // The NIR level is the NIR light's continuous level: it has a field of its
    // own and leaves White's flash strength alone.
    m_stim.m_background[3] = m_nir_level->GetValue();
    // The type may just have changed, and the warning depends on it as well as on the UV flag.
    ShowUvWarning();
    // SetStimSettings sets m_showing_record while it rebuilds the lists, which keeps a half-shown
    // record out of the document's settings.
    if (m_doc && !m_showing_record)
        m_doc->GetAcquisitionSettings().SetERGStimParameters(m_stim);
}

// After a chart run this returns a default record and leaves the controls unread, until the next
// run changes the state. Otherwise it reads the controls afresh, so the call also updates m_stim
// and the acquisition settings.
ERGStimSetting CERGStimulatorPanel::GetStimSettings()
{
    if (m_run_state == RUN_AFTER_CHART)
    {
        m_default_stim = ERGStimSetting();
        return m_default_stim;
    }
    ReadControls();
    return m_stim;
}

// Shows a record in three passes: the simple fields, then the lists rebuilt for its type and
// species, then the values that need those lists. Choices outside their list are clamped to it, so
// a spot size of 7 shows as E. A NIR level outside the field's 1 to 30 leaves the field as it is.
void CERGStimulatorPanel::SetStimSettings(const ERGStimSetting& setting)
{
    m_stim = setting;
    m_stim_type->SetSelection(std::clamp<int>(setting.m_type, 0, 1));
    m_species->SetSelection(std::clamp<int>(setting.m_species, 0, 1));
    m_eye->SetSelection(std::clamp<int>(setting.m_eye, 0, 1));
    m_spot_size->SetSelection(std::clamp<int>(setting.m_spot_size, 0, 4));
    if (setting.m_background[3] >= m_nir_level->GetMin() && setting.m_background[3] <= m_nir_level->GetMax())
        m_nir_level->SetValue(setting.m_background[3]);
    m_heater->SetValue(setting.m_heater_temp);
    m_sweeps->SetValue(setting.m_num_sweeps);
    m_sweep_delay->SetValue(setting.m_sweep_delay);

    // The controls still show the previous record while the lists are rebuilt:
    // that record must not reach the acquisition settings.
    m_showing_record = true;
    // Both calls take type and species from m_stim, and ApplySpecies ends in ReadControls, which
    // reads the boxes; so m_stim and the boxes must already hold the new choices.
    ApplyStimType();
    ApplySpecies();
    m_showing_record = false;

    // ReadControls has just filled m_stim from fields that still held the old strengths and times,
    // so the whole record is put back.
    m_stim = setting;
    for (int k = 0; k < LED_COUNT; ++k)
    {
        // Written as text, so a strength that is not in the list is shown too. The float 1.9 is
        // really about 1.89999998, but with six significant digits it prints as 1.9.
        m_strength[k]->SetValue(wxString::FromCDouble(setting.m_amplitude[k]));
        const int level = setting.m_background[k];
        m_background[k]->SetSelection(level >= 0 && level < static_cast<int>(m_background[k]->GetCount()) ? level : 0);
        m_duration[k]->SetValue(setting.m_width_ms[k]);
        m_delay[k]->SetValue(setting.m_delay_ms[k]);
        const bool on = setting.m_on[k] != 0;
        m_strength[k]->Enable(on);
        m_duration[k]->Enable(on);
        m_delay[k]->Enable(on);
    }
}

void CERGStimulatorPanel::OnRecordingStarted(bool /*record*/)
{
}

// During a run Record reads Stop and the chart button is hidden. The same button thus starts and
// stops, and OnRecord tells the two apart by the run state, not by the label.
void CERGStimulatorPanel::ShowRunButtons(bool running)
{
    m_record_button->SetLabel(running ? _("Stop") : _("Record"));
    m_record_button->Show();
    m_chart_button->SetLabel(_("Chart Mode"));
    m_chart_button->Show(!running);
    RelayOut();
}

// A chart run gets the saved settings back and leads to RUN_AFTER_CHART; a recording goes back to
// idle. In the other states only the buttons are reset, so a second call does not restore the
// settings again.
void CERGStimulatorPanel::OnRecordingStopped()
{
    if (m_run_state == RUN_CHART)
    {
        if (m_doc)
            m_doc->SetAcquisitionSettings(*m_saved_settings, false, true);
        m_run_state = RUN_AFTER_CHART;
    }
    else if (m_run_state == RUN_RECORD)
        m_run_state = RUN_IDLE;
    ShowRunButtons(false);
}

// Undoes what OnChartMode or OnRecord set up before the start. The settings are restored while the
// state still says RUN_CHART; then the state returns to m_state_before_run, which may be
// RUN_AFTER_CHART. A code of 0 ends without a message.
void CERGStimulatorPanel::EndFailedRun(int code)
{
    if (m_run_state == RUN_CHART && m_doc)
        m_doc->SetAcquisitionSettings(*m_saved_settings, false, true);
    m_run_state = m_state_before_run;
    ShowRunButtons(false);
    if (code == 0)
        return;
    if (m_hooks.start_failed)
        m_hooks.start_failed(code);
    else
        wxMessageBox(GetErrorText(code), _("Error Dialog"), wxOK, this);
}

// ---- events

void CERGStimulatorPanel::OnStimType(wxCommandEvent&)
{
    m_stim.m_type = SelectionOf(m_stim_type);
    ApplyStimType();
}

void CERGStimulatorPanel::OnSpecies(wxCommandEvent&)
{
    m_stim.m_species = SelectionOf(m_species);
    ApplySpecies();
}

// One handler serves the three buttons: the id's place in LED_BUTTON_IDS is the light's index, so
// ID_GREEN gives k = 1.
void CERGStimulatorPanel::OnLedButton(wxCommandEvent& event)
{
    const auto* id = std::find(std::begin(LED_BUTTON_IDS), std::end(LED_BUTTON_IDS), event.GetId());
    if (id == std::end(LED_BUTTON_IDS))
        return;
    const int k = static_cast<int>(id - std::begin(LED_BUTTON_IDS));
    m_stim.m_on[k] = m_stim.m_on[k] == 1 ? 0 : 1;
    UpdateLedControls();
    // Of the three flags, only UV's decides whether the warning shows.
    if (k == 2)
        ShowUvWarning();
}

// The NIR flag sits at index 3 and uses NIR_ON, not 1, as its on value. The change is sent at
// once, without Apply.
void CERGStimulatorPanel::OnNirButton(wxCommandEvent&)
{
    m_stim.m_on[3] = m_stim.m_on[3] == NIR_ON ? 0 : NIR_ON;
    SetToggleColours(m_nir_button, m_stim.m_on[3]);
    SendNIRinfoToDevice();
}

// Sends the level even while the light is off; the flag goes with it.
void CERGStimulatorPanel::OnNirLevel(wxSpinEvent&)
{
    SendNIRinfoToDevice();
}

void CERGStimulatorPanel::OnRefreshRecord(wxCommandEvent&)
{
    ReadControls();
}

void CERGStimulatorPanel::OnDurationChanged(wxSpinDoubleEvent&)
{
    ReadControls();
}

void CERGStimulatorPanel::OnApply(wxCommandEvent&)
{
    SendERGStimParamToDevice();
}

// An aiming level is sent at once and not stored in m_stim. The send method counts lights from 1,
// so ID_AIMING_GREEN, at place 1 in the table, is sent as 2.
void CERGStimulatorPanel::OnAiming(wxCommandEvent& event)
{
    const auto* id = std::find(std::begin(AIMING_IDS), std::end(AIMING_IDS), event.GetId());
    if (id != std::end(AIMING_IDS))
        SendAiminginfoToDevice(static_cast<int>(id - std::begin(AIMING_IDS)) + 1);
}

void CERGStimulatorPanel::OnHeater(wxSpinEvent&)
{
    m_stim.m_heater_temp = m_heater->GetValue();
    m_route->SendHeater(m_stim.m_heater_temp);
}

// Starts a chart run on an altered copy of the settings. After an earlier chart run the ERG record
// put into them is the default one, otherwise the one the controls show. Saving comes before
// applying the copy, so that OnRecordingStopped or EndFailedRun can bring the earlier settings
// back.
void CERGStimulatorPanel::OnChartMode(wxCommandEvent&)
{
    if (!m_doc)
        return;
    if (m_run_state == RUN_AFTER_CHART)
    {
        m_default_stim = ERGStimSetting();
        m_doc->GetAcquisitionSettings().SetERGStimParameters(m_default_stim);
    }
    else
    {
        ReadControls();
        m_doc->GetAcquisitionSettings().SetERGStimParameters(m_stim);
    }
    // Within a run the method must leave before the copies are taken: during a chart run, the
    // current settings are the altered ones, and saving them would lose those to be restored.
    if (m_run_state != RUN_AFTER_CHART && m_run_state != RUN_IDLE)
    {
        m_doc->Start(CHART_RUN_START_MODE, wxString());
        return;
    }
    *m_saved_settings = m_doc->GetAcquisitionSettings();
    *m_chart_settings = m_doc->GetAcquisitionSettings();
    // Only this copy is changed. m_saved_settings, taken at the same moment, keeps the other modes
    // and already holds the ERG record set above.
    m_chart_settings->m_acquisition_mode = 0;
    m_chart_settings->m_start_mode = 0;
    m_chart_settings->m_stop_mode = 0;
    // Calling front() on an empty list is undefined, hence the test. Only the first output goes to
    // its defaults; the others keep their settings.
    if (!m_chart_settings->m_output_settings.empty())
        m_chart_settings->m_output_settings.front().SetDefaults();
    // Applied with the notification: the data module rebuilds its display
    // channels on every change, and the charts must take the new ones.
    m_doc->SetAcquisitionSettings(*m_chart_settings, false, true);
    // State and buttons are set before Start, so a stop reported while Start is still running
    // finds RUN_CHART and restores the settings. The state is then RUN_AFTER_CHART, and the test
    // after Start keeps EndFailedRun from restoring them a second time.
    m_state_before_run = m_run_state;
    m_run_state = RUN_CHART;
    ShowRunButtons(true);
    const int result = m_doc->Start(CHART_RUN_START_MODE, wxString());
    // A run that did not start gets its settings back at once, not at the
    // next recording's stop.
    if (result != 0 && m_run_state == RUN_CHART)
        EndFailedRun(result);
}

// Marks the run but does not start the recording itself. When a run is already on, the click means
// Stop: state and buttons stay as they are until OnRecordingStopped.
void CERGStimulatorPanel::OnRecord(wxCommandEvent& event)
{
    if (m_run_state == RUN_AFTER_CHART || m_run_state == RUN_IDLE)
    {
        m_state_before_run = m_run_state;
        m_run_state = RUN_RECORD;
        ShowRunButtons(true);
        // The main recording window's handler runs next; when no recording
        // runs after it, the start failed.
        CallAfter(&CERGStimulatorPanel::CheckRecordRunStarted);
    }
    // Needed in both cases: without Skip the click would end here and no parent window would see
    // it.
    event.Skip();
}

// Runs from the event queue, after the click's handlers have finished. If the state has left
// RUN_RECORD by then, the recording has already ended and there is nothing to undo. Passing 0
// means that no message appears here.
void CERGStimulatorPanel::CheckRecordRunStarted()
{
    if (m_run_state == RUN_RECORD && m_doc && !m_doc->GetDataModule().IsAcquiring())
        EndFailedRun(0);
}

// A plain click does nothing; Shift and Ctrl must both be held, as the button's tooltip says.
// Hooks can replace the key test and the dialog separately.
void CERGStimulatorPanel::OnCalibrate(wxCommandEvent&)
{
    const bool keys = m_hooks.shift_and_control ? m_hooks.shift_and_control()
                                                : wxGetKeyState(WXK_SHIFT) && wxGetKeyState(WXK_CONTROL);
    if (!keys)
        return;
    if (m_hooks.calibrate)
    {
        m_hooks.calibrate();
        return;
    }
    CalibrateERGStimulator dialog(m_doc, this, ID_CALIBRATION_DIALOG, _("CalibrateERGStimulator"), wxDefaultPosition,
                                  wxSize(600, 700), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    dialog.ShowModal();
}

// ---- send operations

void CERGStimulatorPanel::SendERGStimParamToDevice()
{
    // Read first, so that fields whose changes have no handler, such as the delays, are sent with
    // their present values.
    ReadControls();
    m_route->SendStimParams(m_stim);
}

// The light is counted from 1, so 2 means Green and m_aiming[1]. A number outside 1 to LED_COUNT
// is ignored, as it would reach past the array.
void CERGStimulatorPanel::SendAiminginfoToDevice(int led)
{
    if (led < 1 || led > LED_COUNT)
        return;
    m_route->SendAiming(led, BackgroundLevel(m_aiming[led - 1]));
}

void CERGStimulatorPanel::SendNIRinfoToDevice()
{
    const int level = m_nir_level->GetValue();
    // Stored as well as sent, so that the record holds the level just sent without a full
    // ReadControls.
    m_stim.m_background[3] = level;
    m_route->SendNir(m_stim.m_on[3], level);
}

// The route answers for each of the three lights, and only those marked true go back to 0. Box and
// record must change together: the next ReadControls takes the level from the box. The NIR level
// at index 3 is left alone.
void CERGStimulatorPanel::TurnOffBackground()
{
    const std::array<bool, 3> off = m_route->TurnOffBackground();
    for (int k = 0; k < LED_COUNT; ++k)
        if (off[k])
        {
            // SetSelection sends no event, so no handler updates the record; the next line does
            // it.
            m_background[k]->SetSelection(0);
            m_stim.m_background[k] = 0;
        }
}
