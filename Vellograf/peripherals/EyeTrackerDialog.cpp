/*
 * Builds the eye-tracking set-up window in code, copies a settings record into its controls and,
 * on request, copies the controls back into a record. The controls hold the user's edits in
 * between, so a cancelled dialog leaves the record as it was. CreateControls makes every control
 * once; UpdateAOIRow then shows, hides and relabels the coordinate fields of one area whenever its
 * shape changes, and refits the window. ShowEyeTrackerSetup runs the whole round on the program's
 * shared record: fill, show modally, read back, save the address, and last switch the device if
 * the tick differs from its present state.
 */
#include "peripherals/EyeTrackerDialog.h"

#include "datamodule/DataModule.h"
#include "peripherals/EyeTrackerSession.h"
#include "shared/DialogScale.h"
#include "shared/HtmlMsgDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

wxIMPLEMENT_DYNAMIC_CLASS(CEyeTrackingSetupDialog, wxDialog);

namespace
{
// The number a text begins with (blanks before it skipped), read in the C locale
// whatever the user's; 0 when it begins with none.
double LeadingNumber(const wxString& text)
{
    // The buffer has to stay a named local, because p and end point into it until the parse is
    // done.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const char* p = utf8.data();
    const char* end = p + utf8.length();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand. The text "  +12.5px" thus gives 12.5: parsing starts at the 1 and stops at the p.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, end, v);
    // An empty text, a text without a number and a number too large for a double all end here as
    // 0. The words "inf" and "nan" do parse, so the caller has to test for a finite result.
    return r.ec == std::errc() ? v : 0.0;
}
} // namespace

// Each area row has its own entry, and all lead to one handler that works out the row from the id.
// The entries cover rows 0 to 3 only; a further row would need another entry, or its shape choice
// would change nothing on screen.
wxBEGIN_EVENT_TABLE(CEyeTrackingSetupDialog, wxDialog)
    EVT_BUTTON(wxID_HELP, CEyeTrackingSetupDialog::OnHelp)
    EVT_CHOICE(CEyeTrackingSetupDialog::ID_AOI_SHAPE + 0, CEyeTrackingSetupDialog::OnAOIShapeSelected)
    EVT_CHOICE(CEyeTrackingSetupDialog::ID_AOI_SHAPE + 1, CEyeTrackingSetupDialog::OnAOIShapeSelected)
    EVT_CHOICE(CEyeTrackingSetupDialog::ID_AOI_SHAPE + 2, CEyeTrackingSetupDialog::OnAOIShapeSelected)
    EVT_CHOICE(CEyeTrackingSetupDialog::ID_AOI_SHAPE + 3, CEyeTrackingSetupDialog::OnAOIShapeSelected)
wxEND_EVENT_TABLE()

CEyeTrackingSetupDialog::CEyeTrackingSetupDialog()
{
    // No window exists after this constructor. Create must succeed before SetSettings, GetSettings
    // or UpdateAOIRow is called, since they use the control pointers without a null test.
    Init();
}

CEyeTrackingSetupDialog::CEyeTrackingSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    // wxDefaultSize is (-1, -1), a marker for "no size given", so it is passed on unscaled;
    // multiplying it would turn it into a meaningless size.
    Create(parent, id, caption, pos, size == wxDefaultSize ? size : ScaledDialogSize(size), style);
}

CEyeTrackingSetupDialog::~CEyeTrackingSetupDialog() = default;

void CEyeTrackingSetupDialog::Init()
{
    m_enable = nullptr;
    m_host = nullptr;
    m_port = nullptr;
    m_gaze_duration = m_outlier_filter = m_time_offset = nullptr;
    m_display_scaling = m_fixation_size = m_heatmap_max = nullptr;
    m_show_fixations = m_show_heatmap = m_show_aoi = nullptr;
    m_row_sizer.fill(nullptr);
    m_row_label.fill(nullptr);
    m_shape.fill(nullptr);
    for (auto& pair : m_coord_label)
        pair.fill(nullptr);
    for (auto& pair : m_coord_field)
        pair.fill(nullptr);
}

// The title is joined from two separately translated pieces, so their order is the same in every
// language.
wxString CEyeTrackingSetupDialog::DefaultTitle()
{
    return _("Eye Tracking") + wxS(" ") + _("Setup Dialog");
}

bool CEyeTrackingSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    // Stops command events of the dialog's controls from travelling on to the parent window, whose
    // handlers could otherwise react to them.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    // The order matters: SetSizeHints needs the finished sizer tree to fit the window and set its
    // minimum size, and centring comes last because the fit changes the size.
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CEyeTrackingSetupDialog::CreateControls()
{
    // Controls belong to their parent window and sizers to the window or sizer they are added to,
    // so nothing created with new here is deleted by hand. The values set here are starting
    // values, which SetSettings replaces.
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_enable = new wxCheckBox(this, ID_ENABLE, _("Enable"));
    m_enable->SetValue(true);
    top->Add(m_enable, 0, wxALL, 5);

    // Where the tracker's server listens ("simulated": the program's own tracker).
    auto* address = new wxBoxSizer(wxHORIZONTAL);
    address->Add(new wxStaticText(this, wxID_STATIC, _("Tracker host:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_host = new wxTextCtrl(this, ID_TRACKER_HOST, wxS("127.0.0.1"));
    m_host->SetToolTip(_("The computer that runs the eye tracker's server; \"simulated\" for a simulated tracker."));
    SetFieldWidth(m_host, 160);
    address->Add(m_host, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    address->Add(new wxStaticText(this, wxID_STATIC, _("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_port = new wxSpinCtrl(this, ID_TRACKER_PORT, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                            1, 65535, CGazeDisplaySettings::DEFAULT_TRACKER_PORT);
    SetFieldWidth(m_port, 80);
    address->Add(m_port, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(address, 0, wxEXPAND | wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // Adds one row to the two-column grid: the label must go in before the field, since the grid
    // fills from left to right. Low and high are in the unit the label names. GetSettings turns
    // the milliseconds into seconds, so a Time Offset of -10000 to 10000 is stored as -10 to 10.
    auto spin = [&](int id, const wxString& label, int low, int high, int value) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER | wxALL, 5);
        auto* field = new wxSpinCtrl(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low,
                                     high, value);
        SetFieldWidth(field, 80);
        grid->Add(field, 0, wxALIGN_CENTER | wxALL, 5);
        return field;
    };
    m_gaze_duration = spin(ID_GAZE_DURATION, _("Gaze Duration (msec)"), 0, 10000, 3000);
    m_outlier_filter = spin(ID_OUTLIER_FILTER, _("Outlier Filter (msec)"), 0, 1000, 0);
    m_time_offset = spin(ID_TIME_OFFSET, _("Time Offset (msec)"), -10000, 10000, 0);
    m_display_scaling = spin(ID_DISPLAY_SCALING, _("Display Scaling (%)"), 1, 100, 25);
    m_fixation_size = spin(ID_FIXATION_SIZE, _("Fixation Size ( px/sec)"), 5, 500, 30);
    m_heatmap_max = spin(ID_HEATMAP_MAX, _("Heatmap max (msec)"), 1, 100000, 100);
    top->Add(grid, 1, wxALL, 5);

    m_show_fixations = new wxCheckBox(this, ID_SHOW_FIXATIONS, _("Show Fixation Circles"));
    m_show_fixations->SetValue(true);
    top->Add(m_show_fixations, 0, wxALL, 5);
    m_show_heatmap = new wxCheckBox(this, ID_SHOW_HEATMAP, _("Show Heatmap"));
    top->Add(m_show_heatmap, 0, wxALL, 5);

    // The controls of this group are children of the static box, not of the dialog. Their command
    // events still reach the dialog's event table, because they climb from the box to its parent.
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("Area of Interest"));
    m_show_aoi = new wxCheckBox(group->GetStaticBox(), ID_SHOW_AOI, _("Show in Eye Tracking Window (Blue)"));
    m_show_aoi->SetValue(true);
    group->Add(m_show_aoi, 0, wxALL, 5);
    // The position in this list is the shape number kept in the settings: 0 none, 1 circle, 2
    // rectangle. Reordering the entries would change the meaning of stored areas and break the
    // tests in UpdateAOIRow.
    wxArrayString shapes;
    shapes.Add(_("None"));
    shapes.Add(_("Circle"));
    shapes.Add(_("Rect"));
    const wxString firstLabels[4] = {_("X:"), _("Y:"), _("Radius:"), _("Radius:")};
    for (int r = 0; r < AOI_ROWS; ++r)
    {
        const size_t i = static_cast<size_t>(r);
        wxWindow* box = group->GetStaticBox();
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_row_sizer[i] = row;
        m_row_label[i] = new wxStaticText(box, ID_AOI_LABEL + r, _("AOI#1"));
        m_row_label[i]->SetLabel(wxString::Format(wxS("AOI#%d"), r + 1));
        row->Add(m_row_label[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_shape[i] = new wxChoice(box, ID_AOI_SHAPE + r, wxDefaultPosition, wxDefaultSize, shapes);
        m_shape[i]->SetSelection(0);
        row->Add(m_shape[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        for (size_t pair = 0; pair < 4; ++pair)
        {
            // Each pair takes a block of eight ids, four for labels and four for fields, so the
            // two ranges interleave without meeting. Pair 1 of row 2 has offset 10: label 10031
            // and field 10035.
            const int offset = 8 * static_cast<int>(pair) + r;
            m_coord_label[pair][i] = new wxStaticText(box, ID_COORD_LABEL + offset, firstLabels[pair]);
            row->Add(m_coord_label[pair][i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
            m_coord_field[pair][i] = new wxTextCtrl(box, ID_COORD_FIELD + offset, wxEmptyString);
            SetFieldWidth(m_coord_field[pair][i], 80);
            row->Add(m_coord_field[pair][i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        }
        group->Add(row, 0, 0, 0);
    }
    top->Add(group, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    // Realize puts the buttons in the platform's usual order, so it has to follow the last
    // AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    // Done only now because UpdateAOIRow refits the whole dialog and needs the complete layout.
    // All shapes are still None, so this hides every coordinate label and field.
    for (int r = 0; r < AOI_ROWS; ++r)
        UpdateAOIRow(r);
}

// Looks up only the six spin controls of the grid; any other id gives null, the port's included,
// which has its own getter. Before Create the known ids give null as well.
wxSpinCtrl* CEyeTrackingSetupDialog::GetSpin(int id) const
{
    switch (id)
    {
    case ID_GAZE_DURATION: return m_gaze_duration;
    case ID_OUTLIER_FILTER: return m_outlier_filter;
    case ID_TIME_OFFSET: return m_time_offset;
    case ID_DISPLAY_SCALING: return m_display_scaling;
    case ID_FIXATION_SIZE: return m_fixation_size;
    case ID_HEATMAP_MAX: return m_heatmap_max;
    default: return nullptr;
    }
}

// Only reads the record; nothing is written back until GetSettings. Needs a created dialog.
int CEyeTrackingSetupDialog::SetSettings(const UserEyeTrackerSetting& settings, bool enabled)
{
    m_enable->SetValue(enabled);
    m_host->SetValue(settings.tracker_host);
    m_port->SetValue(settings.tracker_port);
    // Seconds shown as whole milliseconds: the product in single precision, truncated.
    auto ms = [](float seconds) {
        // 2.5 seconds shows as 2500, and 0.0029 as 2, since the fraction is cut off towards zero.
        // NaN and infinity show as 0, because converting them to int is undefined.
        const float product = seconds * 1000.0f;
        return std::isfinite(product) ? static_cast<int>(std::trunc(product)) : 0;
    };
    m_gaze_duration->SetValue(ms(settings.gaze_duration));
    m_outlier_filter->SetValue(ms(settings.outlier_filter));
    m_time_offset->SetValue(ms(settings.time_offset));
    m_display_scaling->SetValue(settings.scaling);
    m_fixation_size->SetValue(settings.circle_size);
    m_heatmap_max->SetValue(settings.heatmap_max);
    for (int r = 0; r < AOI_ROWS; ++r)
    {
        const size_t i = static_cast<size_t>(r);
        const CGazeAreaOfInterest& a = settings.aoi[i];
        const float values[4] = {a.m_a, a.m_b, a.m_c, a.m_d};
        // %g drops trailing zeros and keeps at most six significant digits, so 320.0 appears as
        // 320.
        for (size_t pair = 0; pair < 4; ++pair)
            m_coord_field[pair][i]->SetValue(wxString::Format(wxS("%g"), static_cast<double>(values[pair])));
        // A shape number outside 0 to 2 is shown as None, so a stored 7 selects entry 0.
        m_shape[i]->SetSelection(a.m_shape >= 0 && a.m_shape <= 2 ? a.m_shape : 0);
        // Setting a selection from code sends no choice event, so the row must be refreshed
        // explicitly, and after the selection it reads.
        UpdateAOIRow(r);
    }
    m_show_aoi->SetValue(settings.show_aoi);
    m_show_fixations->SetValue(settings.show_fixations);
    m_show_heatmap->SetValue(settings.show_heatmap);
    return 0;
}

// Overwrites the caller's record in place, field by field; the dialog itself is unchanged, so it
// can be called again.
int CEyeTrackingSetupDialog::GetSettings(UserEyeTrackerSetting& settings, bool& enabled) const
{
    enabled = m_enable->GetValue();
    // Blanks around the host are dropped, so " simulated " is stored as "simulated".
    settings.tracker_host = m_host->GetValue().Strip(wxString::both);
    settings.tracker_port = m_port->GetValue();
    // Dividing by 1000.0 rather than 1000 keeps the fraction: 250 gives 0.25, where integer
    // division would give 0.
    settings.gaze_duration = static_cast<float>(m_gaze_duration->GetValue() / 1000.0);
    settings.outlier_filter = static_cast<float>(m_outlier_filter->GetValue() / 1000.0);
    settings.time_offset = static_cast<float>(m_time_offset->GetValue() / 1000.0);
    settings.scaling = m_display_scaling->GetValue();
    settings.circle_size = m_fixation_size->GetValue();
    settings.heatmap_max = m_heatmap_max->GetValue();
    settings.show_aoi = m_show_aoi->GetValue();
    settings.show_fixations = m_show_fixations->GetValue();
    settings.show_heatmap = m_show_heatmap->GetValue();
    for (int r = 0; r < AOI_ROWS; ++r)
    {
        const size_t i = static_cast<size_t>(r);
        // All four coordinates are stored whatever the shape, hidden fields included. An area
        // changed from rectangle to circle therefore keeps its fourth value, which shows again if
        // the shape is changed back.
        CGazeAreaOfInterest& a = settings.aoi[i];
        float* values[4] = {&a.m_a, &a.m_b, &a.m_c, &a.m_d};
        // The leading number of each text, in the C locale; no number gives 0.
        for (size_t pair = 0; pair < 4; ++pair)
        {
            // The limit lies just below the largest float, because narrowing a larger double is
            // undefined. A typed 1e39 fits a double but exceeds the limit, so it is stored as 0,
            // as are "inf" and "nan".
            const double v = LeadingNumber(m_coord_field[pair][i]->GetValue());
            *values[pair] = std::isfinite(v) && std::fabs(v) <= 3.4e38 ? static_cast<float>(v) : 0.0f;
        }
        // GetSelection gives -1 when nothing is selected; that is stored as 0, None.
        a.m_shape = std::max(0, m_shape[i]->GetSelection());
    }
    // Both marks are set on every call, without comparing old and new values, and only after all
    // the fields are written.
    settings.changed = true;
    ++settings.generation;
    return 0;
}

// Fits one area row to its chosen shape, then resizes the dialog around the result. It reads the
// shape from the choice control, so the selection must be set beforehand. A row number out of
// range is ignored.
void CEyeTrackingSetupDialog::UpdateAOIRow(int row)
{
    if (row < 0 || row >= AOI_ROWS)
        return;
    const size_t i = static_cast<size_t>(row);
    const int shape = m_shape[i]->GetSelection();
    static const wxString circle[4] = {wxS("X:"), wxS("Y:"), wxS("Radius:"), wxString()};
    static const wxString rect[4] = {wxS("X1:"), wxS("Y1:"), wxS("X2:"), wxS("Y2")};
    for (size_t pair = 0; pair < 4; ++pair)
    {
        // A circle shows pairs 0 to 2 (X, Y, radius), a rectangle all four, and None, or no
        // selection, shows nothing. Hidden labels keep their last text.
        const bool shown = shape == 2 || (shape == 1 && pair < 3);
        if (shape == 1)
            m_coord_label[pair][i]->SetLabel(circle[pair]);
        else if (shape == 2)
            m_coord_label[pair][i]->SetLabel(rect[pair]);
        m_coord_label[pair][i]->Show(shown);
        m_coord_field[pair][i]->Show(shown);
    }
    // Clears the minimum size left by the previous fit. Hidden controls take no room in the sizer,
    // so the dialog can then shrink, for example when a row goes from Rect to None.
    SetMinSize(wxDefaultSize);
    if (GetSizer())
    {
        GetSizer()->SetSizeHints(this);
        SetSize(GetBestSize());
    }
    Layout();
    Refresh();
    Update();
}

void CEyeTrackingSetupDialog::OnAOIShapeSelected(wxCommandEvent& event)
{
    // The shape choices have consecutive ids, so the difference is the row: 10019 - 10017 is row
    // 2.
    UpdateAOIRow(event.GetId() - ID_AOI_SHAPE);
}

wxString CEyeTrackingSetupDialog::HelpPage()
{
    // The whole page is a single translation key. Changing even one character here makes existing
    // translations miss, and the untranslated text is shown until they are updated.
    return _(
        "<html><head><title>Eye Tracking</title></head><body>"
        "<p>Gazepoint Eye Tracker module allows Vellograf to acquire eye tracking data from a Gazepoint Eye Tracker and "
        "integrate it with physiological data acquired with an Kymra Recorder. This is available on Windows operating "
        "systems only. Please refer to the Gazepoint computer specs for minimum computer requirements.</p>"
        "<h3>Setup:</h3><p>Setup the parameters for Eye tracking:</p><ul>"
        "<li>Gaze Duration (msec): The amount of time, in msec, before the current time that fixation information will "
        "be displayed in the Eye Tracking window.</li>"
        "<li>Outlier Filter (msec): The amount of time, in msec, that the eye has to be fixated at a single spot.&nbsp; "
        "If the fixation duration is less than the Outlier Filter value, then the fixation will not be displayed in the "
        "Eye Tracking window.</li>"
        "<li>Time Offset (msec): This can be used to take care of any time offset between the eye tracking data and "
        "Vellograf data.</li>"
        "<li>Display Scaling (%): The Eye Tracker tracks the complete screen. We want to analyze Vellograf data as well "
        "as eye tracking data.&nbsp; Display scaling allows for the eye tracking window to show a scaled version of the "
        "screen.</li>"
        "<li>Fixation&nbsp;Size: The &ldquo;fixation&rdquo; data is shown as a circle whose radius is proportional to "
        "the fixation duration. The circle size is the radius of the circle in pixels corresponding to a 1 second "
        "fixation duration.</li></ul>"
        "<p>Tracker host and Port: the computer and port where the eye tracker's server listens (port 4242 unless the "
        "tracker was set up otherwise). The host \"simulated\" starts a simulated tracker inside Vellograf, so that eye "
        "tracking can be tried without one.</p>"
        "<h4>Area of Interest:</h4>"
        "<p>Four Areas of Interest can be defined. &nbsp;Each AOI can be a circle or a rectangle. &nbsp;The dimensions "
        "of the AOI are with respect to the Image window. The AOI's can be seen in the Eye Tracking Window in Blue.</p>"
        "<p>For each AOI the following regions can be defined.</p>"
        "<p>The top left of the image window is considered to be the origin, the X value increase to the right and Y "
        "values increase to the bottom. </p>"
        "<p>1) None: No AOI region defined</p>"
        "<p>2) Circle: The X, and Y coordinates of the center of the circle and the radius of the circle in pixels is "
        "required. </p>"
        "<p>3) Rectangle: (X1, Y1) are the coordinates of top left corner and (X2, Y2) are the coordinates of the bottom "
        "right corner.</p>"
        "<h3>Channel Functions: </h3>"
        "<p>Eye-tracking channel functions are offered under the Add Function (fx) button of the channel bar: Velocity, "
        "the velocity of the best-eye point of gaze in pixels per second; and Area of Interest, 1 while the gaze is "
        "inside the chosen AOI and 0 outside, optionally only while an image whose name contains a given text is "
        "shown.</p>"
        "<p>To acquire eye tracking data, the GazePoint module has to be enabled in Vellograf and the Gazepoint "
        "application has to be running.</p>"
        "<h3>Typical Use:</h3><ul>"
        "<li>Connect the recorder and start Vellograf.</li>"
        "<li>Load the settings file.</li>"
        "<li>Start the Gazepoint control software and choose the monitor to track.</li>"
        "<li>Place the subject and calibrate the eye tracker.</li>"
        "<li>Open this set-up dialog through External Devices, Gazepoint EyeTracker, Setup.</li>"
        "<li>Build the image sequence with the experiment builder.</li>"
        "<li>With several monitors, move the image window to the second one.</li>"
        "<li>Open the eye-tracking display.</li>"
        "<li>Connect the physiological sensor.</li>"
        "<li>Start recording.</li>"
        "<li>Fixation circles appear once the eyes are detected.</li>"
        "<li>Run the experiment.</li>"
        "<li>Stop recording.</li>"
        "<li>Analyse the data.</li></ul>"
        "</body></html>");
}

void CEyeTrackingSetupDialog::OnHelp(wxCommandEvent&)
{
    const wxString page = HelpPage();
    // The general HTML message dialog serves as a plain help window: its Cancel button and gauge
    // are hidden and its next button becomes OK. The page is set before ShowModal, which does not
    // return until the window is closed.
    auto* help = new CHtmlMsgDialog(GetParent(), ID_HELP_DIALOG, _("Eye Tracking Help"), wxDefaultPosition,
                                    wxSize(800, 700), CHtmlMsgDialog::DEFAULT_STYLE);
    if (help->m_cancel_button)
        help->m_cancel_button->Hide();
    if (help->m_next_button)
        help->m_next_button->SetLabel(_("&OK"));
    help->SetPage(page);
    if (help->m_gauge)
        help->m_gauge->Hide();
    help->ShowModal();
    // ShowModal only hides the window on closing, so the heap-allocated dialog has to be destroyed
    // explicitly.
    help->Destroy();
}

bool ShowEyeTrackerSetup(wxWindow* parent, CDataModule& module)
{
    CEyeTrackingSetupDialog dialog(parent);
    // This is a reference to the shared record, not a copy, so GetSettings below changes the
    // program's settings directly. On Cancel the function returns before that call.
    UserEyeTrackerSetting& settings = CGazePointData::DisplaySettings();
    dialog.SetSettings(settings, module.GetOptionFlag(EYE_TRACKER_DEVICE));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    bool enable = false;
    // Must come before SaveAddress, which is given only the folder and not the address. The
    // enabled state goes into a local, because the device switch is changed separately below.
    dialog.GetSettings(settings, enable);
    wxString failure;
    // A failed save is reported but ends nothing: the new settings stay in force for this run and
    // the device switch is still handled.
    if (!CEyeTrackerSession::SaveAddress(module.GetWorkingFolder(), &failure) && !failure.empty())
        wxMessageBox(_("The eye tracker's address could not be stored.") + "\n" + failure,
                     CEyeTrackingSetupDialog::DefaultTitle(), wxOK | wxICON_ERROR, parent);
    // The call toggles, so it is made only when the wanted state differs from the present one;
    // otherwise it would flip a correct switch. With the device off and Enable ticked, a result of
    // true means it is now on, while false means the switch was refused and brings up the message.
    // The function returns true even then, since OK was pressed.
    if (enable != module.GetOptionFlag(EYE_TRACKER_DEVICE) && module.ToggleExternalDevice(EYE_TRACKER_DEVICE) != enable)
        wxMessageBox(_("Stop recording before switching the eye tracker on or off."),
                     CEyeTrackingSetupDialog::DefaultTitle(), wxOK | wxICON_INFORMATION, parent);
    return true;
}
