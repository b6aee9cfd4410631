/*
 * Runs the closed-chamber pane: it picks the O2 and CO2 channels, shows live gas readings, lists
 * one result per analysed block, exports that list and drives a two-gas calibration. The channel
 * choice goes into shared online calculation data, which the pane reads back when it fills its
 * lists. Calculate fills one result vector that both the grid and the export read. The calibration
 * is a state machine stepped by a one-shot timer: record room air, show instructions, record
 * calibration gas, then hand over to the gas calibration. Its steps use the cached document
 * pointer directly, so Document() must have run before them.
 */
#include "analysis/metabolic/MetabolicClosedSystem.h"

#include "acquisition/AcquisitionModule.h"
#include "analysis/CalculationsDialogBase.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/MetabolicReportFiles.h"
#include "channels/DisplayChannel.h"
#include "channels/Mark.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"
#include "foundation/ErrorTexts.h"
#include "foundation/HtmlEscape.h"
#include "foundation/SharedConstants.h"
#include "shared/DialogScale.h"
#include "shared/FrameServices.h"
#include "shared/HtmlMsgDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

// Run-time creation uses the default constructor, so an object made that way has no window or
// controls until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(CMetabolicClosedSystem, wxPanel);

wxBEGIN_EVENT_TABLE(CMetabolicClosedSystem, wxPanel)
    EVT_BUTTON(CMetabolicClosedSystem::ID_CALIBRATE, CMetabolicClosedSystem::OnCalibrateGases)
    EVT_BUTTON(CMetabolicClosedSystem::ID_CALCULATE, CMetabolicClosedSystem::OnCalculate)
    EVT_TIMER(CMetabolicClosedSystem::ID_CAL_TIMER, CMetabolicClosedSystem::OnCalibrationTimer)
    EVT_BUTTON(CMetabolicClosedSystem::ID_EXPORT, CMetabolicClosedSystem::OnExport)
wxEND_EVENT_TABLE()

namespace
{
// Only marked for translation here, because a static is built before any locale is loaded. Each
// use has to pass it through wxGetTranslation.
const wxString GAS_CALIBRATION = wxTRANSLATE("Gas Calibration");

wxString LineText(const wxString& translated)
{
    wxString line = translated;
    // The translations carry their own line end; the file's is CR LF.
    while (line.EndsWith(wxS("\n")))
        line.RemoveLast();
    return line + wxS("\r\n");
}

// The date and the time are joined by a comma, so in the export this one value fills both the Date
// and the Time column, while the grid shows it in a single cell. An invalid time gives an empty
// string, since formatting one would assert.
wxString DateAndTime(const wxDateTime& time)
{
    if (!time.IsValid())
        return wxString();
    return time.Format(wxS("%x")) + wxS(", ") + time.Format(wxS("%X"));
}

// Keeps up to six significant digits, against three in the grid. NaN and infinity become an empty
// field, so a spreadsheet sees a missing value and not a word.
wxString ExportNumber(float value)
{
    return std::isfinite(value) ? FormatCLocale("%g", static_cast<double>(value)) : wxString();
}
} // namespace

CMetabolicClosedSystem::CMetabolicClosedSystem()
{
    Init();
}

CMetabolicClosedSystem::CMetabolicClosedSystem(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

bool CMetabolicClosedSystem::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style)
{
    // Set before the window exists, so that from the start command events this panel does not
    // handle stop here and do not travel on to its parent.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxPanel::Create(parent, id, pos, size, style, wxS("panel"));
    CreateControls();
    // Shrinks the panel to the least size its controls need. It has to follow CreateControls,
    // which installs the sizer.
    if (GetSizer())
        GetSizer()->Fit(this);
    Centre();
    return true;
}

CMetabolicClosedSystem::~CMetabolicClosedSystem()
{
    // Deleting the timer also stops it, so no tick can reach a half-destroyed panel.
    delete m_cal_timer;
    m_cal_timer = nullptr;
    CloseProgress();
    // The dialog is created with this panel's parent as its parent, so wxWidgets does not destroy
    // it along with the panel. It has to be released here.
    if (m_html_dialog)
        m_html_dialog->Destroy();
    m_html_dialog = nullptr;
}

// Runs before any window is created, from both constructors. The null pointers matter: the
// destructor, CloseProgress and RestartTimer test or delete them, even if Create was never called.
void CMetabolicClosedSystem::Init()
{
    m_o2_choice = nullptr;
    m_co2_choice = nullptr;
    m_gas_text = nullptr;
    m_grid = nullptr;
    m_rara_data = nullptr;
    m_vgf_doc = nullptr;
    m_o2_dspl_ch = nullptr;
    m_co2_dspl_ch = nullptr;
    m_results.clear();
    m_cal_step = 0;
    m_cal_timer = nullptr;
    m_progress_dialog = nullptr;
    m_progress_value = -1;
    m_tick_count = 0;
    m_room_air_seconds = ROOM_AIR_SECONDS;
    m_html_dialog = nullptr;
    m_cal_gas_seconds = CAL_GAS_SECONDS;
    m_lists_filled = false;
}

void CMetabolicClosedSystem::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* channels = new wxFlexGridSizer(2, 0, 0);
    top->Add(channels, 0, wxALL, 5);
    channels->Add(new wxStaticText(this, wxID_STATIC, _("O2") + wxS(" ") + _("Channel")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_o2_choice = new wxChoice(this, ID_O2_CHOICE);
    channels->Add(m_o2_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    channels->Add(new wxStaticText(this, wxID_STATIC, _("CO2") + wxS(" ") + _("Channel")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_co2_choice = new wxChoice(this, ID_CO2_CHOICE);
    channels->Add(m_co2_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* calibrate = new wxButton(this, ID_CALIBRATE, _("Calibrate Gases"));
    calibrate->SetFont(wxFont(16, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxS("Tahoma")));
    top->Add(calibrate, 0, wxALL, 5);

    m_gas_text = new wxStaticText(this, ID_GAS_TEXT, _("O2 = 20.9%  CO2 = 0.04%"));
    m_gas_text->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxS("Tahoma")));
    top->Add(m_gas_text, 0, wxALL, 5);

    m_grid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxSize(ScaledPixels(200), ScaledPixels(150)),
                        wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    m_grid->SetDefaultColSize(ScaledPixels(75));
    m_grid->SetDefaultRowSize(ScaledPixels(25));
    m_grid->SetColLabelSize(ScaledPixels(25));
    m_grid->SetRowLabelSize(ScaledPixels(25));
    // The five rows are only an empty placeholder. FillGrid removes them and inserts one row for
    // each result.
    m_grid->CreateGrid(5, 6, wxGrid::wxGridSelectCells);
    m_grid->EnableEditing(false);
    const struct
    {
        wxString label;
        int width;
    } columns[] = {{_("Time"), 100}, {_("Ch"), 30},          {_("RER"), 45},
                   {wxS("\u2206O2/m"), 55}, {wxS("\u2206CO2/m"), 55}, {_("Mark"), 75}};
    // The position in this table is the grid column, and FillGrid writes to columns 0 to 5 by
    // number. Reordering entries here means changing the numbers there too.
    for (int c = 0; c < 6; ++c)
    {
        m_grid->SetColLabelValue(c, columns[c].label);
        m_grid->SetColSize(c, ScaledPixels(columns[c].width));
    }
    top->Add(m_grid, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALL, 2);
    buttons->Add(new wxButton(this, ID_CALCULATE, _("Calculate")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_EXPORT, _("Export")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

// The document is looked up on first use and kept from then on. StartSampling, PlaceMark and the
// timer steps read m_vgf_doc without this lookup and rely on StartQuickCalibration having called
// it.
CVgfDocument* CMetabolicClosedSystem::Document()
{
    if (!m_vgf_doc)
        m_vgf_doc = IApplicationDocument::Get();
    return m_vgf_doc;
}

// ---------------------------------------------------------------------------
// Channels

void CMetabolicClosedSystem::GuessChannels(const std::map<int, wxString>& titles, int& o2, int& co2)
{
    // Zero is the answer for a gas that no title matches. The map is walked in ascending channel
    // number, so the first match for a gas is its lowest-numbered one.
    o2 = 0;
    co2 = 0;
    bool o2Found = false;
    bool co2Found = false;
    for (const auto& [number, title] : titles)
    {
        // CO2 has to be tested before O2, because the text "CO2" also contains "O2". With 1 =
        // "CO2" and 2 = "O2", channel 1 is taken as CO2, the continue keeps it from being taken as
        // O2 as well, and channel 2 becomes O2.
        if (!co2Found && (title.Contains(wxS("CO2")) || title.Contains(wxS("co2")) || title.Contains(wxS("dioxide"))))
        {
            co2 = number;
            co2Found = true;
            continue;
        }
        if (!o2Found && (title.Contains(wxS("O2")) || title.Contains(wxS("o2")) || title.Contains(wxS("oxy")) ||
                         title.Contains(wxS("Oxy"))))
        {
            o2 = number;
            o2Found = true;
        }
    }
}

bool CMetabolicClosedSystem::UpdateChannelChoices()
{
    CVgfDocument* document = Document();
    std::map<int, wxString> titles;
    document->GetChannelTitleMap(titles);
    int o2 = 0;
    int co2 = 0;
    GuessChannels(titles, o2, co2);
    m_rara_data = document->GetDataModule().GetOnlineCalcData(RARA_CALC_KIND);
    // A stored selection overrides the guess from the titles. Index 0 is O2 and index 1 is CO2,
    // the order in which StoreChannelSelection writes them.
    if (!m_rara_data->m_channels.empty())
        o2 = m_rara_data->m_channels[0];
    if (m_rara_data->m_channels.size() > 1)
        co2 = m_rara_data->m_channels[1];

    m_o2_choice->Clear();
    m_co2_choice->Clear();
    for (const auto& [number, title] : titles)
    {
        // The channel number travels as the item's client data, since list positions and channel
        // numbers need not agree. Going through intptr_t keeps the conversion to pointer size well
        // defined.
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(number));
        const int o2Item = m_o2_choice->Append(title, data);
        const int co2Item = m_co2_choice->Append(title, data);
        if (number == co2)
            m_co2_choice->SetSelection(co2Item);
        if (number == o2)
            m_o2_choice->SetSelection(o2Item);
    }
    // A stored or guessed number that is not in the title map selects nothing above. The first
    // item is then taken, and an empty list stays without a selection.
    for (wxChoice* choice : {m_o2_choice, m_co2_choice})
        if (choice->GetSelection() == wxNOT_FOUND && choice->GetCount() > 0)
            choice->SetSelection(0);
    Layout();
    Refresh();
    // Writes back what the lists now show, so that a guess or the first-item fallback is also what
    // the calculation data holds.
    StoreChannelSelection();
    return true;
}

// Makes the current list selection the one in use: it updates the shared calculation data and the
// two display channels that UpdatePanel reads. It must run again after a selection changes,
// because nothing else here refreshes those pointers.
void CMetabolicClosedSystem::StoreChannelSelection()
{
    CVgfDocument* document = Document();
    if (!m_rara_data)
        m_rara_data = document->GetDataModule().GetOnlineCalcData(RARA_CALC_KIND);
    const int o2 = ChosenChannel(m_o2_choice, 0);
    const int co2 = ChosenChannel(m_co2_choice, 0);
    m_rara_data->m_channels = {o2, co2};
    // Existing parameters keep their values up to RARA_PARAMETERS entries, and missing ones are
    // added as 0.0.
    m_rara_data->m_parameters.resize(RARA_PARAMETERS, 0.0);
    m_o2_dspl_ch = document->FindDsplChannelByMappedIndex(o2);
    m_co2_dspl_ch = document->FindDsplChannelByMappedIndex(co2);
    m_lists_filled = true;
}

void CMetabolicClosedSystem::UpdatePanel(bool is_recording)
{
    if (!m_lists_filled)
        UpdateChannelChoices();
    // Without a recording, or when either display channel was not found, the reading is skipped
    // and the text keeps its last value.
    if (is_recording && m_o2_dspl_ch && m_co2_dspl_ch)
    {
        wxString label;
        constexpr int MEAN = 5;
        constexpr int SECONDS = 10;
        // The reading asks for the mean over 10 seconds, which smooths the display. The label is
        // an output that the call requires and this method does not use.
        m_o2_value = m_o2_dspl_ch->CalculateFunctionValue(true, MEAN, label, SECONDS);
        m_co2_value = m_co2_dspl_ch->CalculateFunctionValue(true, MEAN, label, SECONDS);
        m_gas_text->SetLabel(FormatCLocale("O2 = %g %% CO2 = %g %%", static_cast<double>(m_o2_value),
                                           static_cast<double>(m_co2_value)));
    }
    Refresh(true);
}

// ---------------------------------------------------------------------------
// Results

wxString CMetabolicClosedSystem::FormatResultValue(float value, const char* format)
{
    // A value that could not be computed, NaN or infinite, leaves the cell blank. With "%.3g",
    // 0.8567 is shown as 0.857.
    return std::isfinite(value) ? FormatCLocale(format, static_cast<double>(value)) : wxString();
}

void CMetabolicClosedSystem::FillGrid()
{
    // All old rows go first, so the row count always equals the number of results and no text of
    // an earlier calculation remains. With no results the grid ends up empty.
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    if (!m_results.empty())
        m_grid->InsertRows(0, static_cast<int>(m_results.size()));
    for (size_t i = 0; i < m_results.size(); ++i)
    {
        const RARAResult& r = m_results[i];
        const int row = static_cast<int>(i);
        m_grid->SetCellValue(row, 0, DateAndTime(r.m_start_time));
        m_grid->SetCellValue(row, 1, wxString::Format(wxS(" %d"), r.m_chamber));
        m_grid->SetCellValue(row, 2, FormatResultValue(r.m_ratio, "%.3g"));
        m_grid->SetCellValue(row, 3, FormatResultValue(r.m_o2_fall, "%.3g"));
        m_grid->SetCellValue(row, 4, FormatResultValue(r.m_co2_rise, "%.3g"));
        m_grid->SetCellValue(row, 5, r.m_name);
    }
    // The date and time and small slopes ("-7.5e-13") are wider than the
    // columns' own widths, which stay the least.
    for (int c = 0; c < m_grid->GetNumberCols(); ++c)
    {
        // The starting width is read from the grid itself, so a column widened by one calculation
        // stays that wide for the next. A column at 100 whose text needs 130 becomes 130, and a
        // later text needing 80 leaves it at 130.
        const int width = m_grid->GetColSize(c);
        // The false argument keeps the fitted width from becoming the column's minimum, so the
        // user can still narrow it.
        m_grid->AutoSizeColumn(c, false);
        m_grid->SetColSize(c, std::max(width, m_grid->GetColSize(c)));
    }
}

void CMetabolicClosedSystem::OnCalculate(wxCommandEvent&)
{
    CVgfDocument* document = Document();
    CDataModule& module = document->GetDataModule();
    // The block being recorded is still written by the acquisition worker.
    if (module.IsAcquiring())
    {
        wxMessageBox(_("Stop the recording before calculating the chamber results."), _("Message"),
                     wxOK | wxCENTRE, this);
        return;
    }
    // Cleared only after the recording check, so a refused calculation leaves the previous results
    // in the grid and available for export.
    m_results.clear();
    wxBusyCursor busy;
    module.AnalyzeClosedChamberBlocks(m_results);
    FillGrid();
}

wxString CMetabolicClosedSystem::BuildExportText(const wxString& documentName, const std::vector<RARAResult>& results)
{
    wxString text = documentName + LineText(_("RARA_data\n"));
    // The heading holds U+2206, which the narrow literal carries as UTF-8.
    text += LineText(wxGetTranslation(wxString::FromUTF8("Date, Time, Chamber, RER, \u2206O2, \u2206CO2, Mark\n")));
    // The field order must follow the heading above. Without results the text consists of the two
    // heading lines alone.
    for (const RARAResult& r : results)
    {
        text += DateAndTime(r.m_start_time) + wxS(",") + wxString::Format(wxS(" %d"), r.m_chamber) + wxS(",") +
                ExportNumber(r.m_ratio) + wxS(",") + ExportNumber(r.m_o2_fall) + wxS(",") +
                ExportNumber(r.m_co2_rise) + wxS(",") + r.m_name + wxS("\r\n");
    }
    return text;
}

bool CMetabolicClosedSystem::WriteExportFile(const wxString& path, const wxString& text, wxString& error)
{
    return MetabolicReportFiles::WriteTextFile(path, text, error);
}

void CMetabolicClosedSystem::OnExport(wxCommandEvent&)
{
    CVgfDocument* document = Document();
    const wxString name = document->GetFileName();
    // The dialog itself asks before an existing file is replaced, so no further check follows.
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, name, CSV_FILE_FILTER,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
    wxString error;
    bool written = false;
    {
        // The inner block ends the busy cursor before either message box opens, so the user does
        // not face a question with an hourglass.
        wxBusyCursor busy;
        // Exports the results of the last calculation as they stand. Nothing is recalculated here,
        // so before the first Calculate only the headings are written.
        written = WriteExportFile(path, BuildExportText(name, m_results), error);
    }
    if (written)
        wxMessageBox(_("Data Exported"), _("Message"), wxOK | wxCENTRE, this);
    else
        wxMessageBox(error + wxS("\n") + _("Nothing was exported."), _("Message"), wxOK | wxICON_ERROR | wxCENTRE,
                     this);
}

// ---------------------------------------------------------------------------
// Quick gas calibration

wxString CMetabolicClosedSystem::BuildInstructionPage(const std::vector<wxString>& items)
{
    wxString page = wxS("<html><body><ul>");
    // Each item is escaped because it is plain, translated text: a "<" or "&" in it would
    // otherwise be read as markup.
    for (const wxString& item : items)
        page += wxS("<li>") + EscapeHtml(item) + wxS("</li>");
    return page + wxS("</ul></body></html>");
}

// Goes together with CalibrationGasInstructions, and both must get the same flag. With modules the
// kit is connected in this first list, without them only in the second, so mixing the two would
// repeat or omit that step.
std::vector<wxString> CMetabolicClosedSystem::RoomAirInstructions(bool modules)
{
    if (modules)
        return {_("Connect the U-ZUN-566 Calibration Kit to the output of your regulator."),
                _("Disconnect the Nafion tubing from the mixing chamber, and Connect the outlet of the U-ZUN-566 to "
                  "the Nafion tubing."),
                _("Make sure the filter and the Nafion tubing are connected to the Gas Analyzer."),
                _("Make sure only the filter is on the Room Air Port .")};
    return {_("Disconnect the Nafion tubing from the mixing chamber and place it on the table so that room air can "
              "be sampled through it."),
            _("Make sure the filter and the Nafion tubing are connected to the Gas Analyzer."),
            _("Allow Room air to be pumped through the Gas Analyzer.")};
}

std::vector<wxString> CMetabolicClosedSystem::CalibrationGasInstructions(bool modules)
{
    // With plug-in modules the kit was connected before the room air was sampled.
    if (modules)
        return {_("Open the valve on the regulator to allow the Calibration Gas to flow."),
                _("The Gas Analyzer will now pull in the Calibration Gas.")};
    return {_("Connect the U-ZUN-566 Calibration Kit to the output of your regulator."),
            _("Connect the outlet of the U-ZUN-566 to the Nafion tubing."),
            _("Open the valve on the regulator to allow the Calibration Gas to flow."),
            _("The Gas Analyzer will now pull in the Calibration Gas.")};
}

std::vector<wxString> CMetabolicClosedSystem::DoneInstructions()
{
    return {_("Done Sampling Calibration Gas."), _("Turn off the Regulator."),
            _("Connect the Nafion tubing back to the mixing chamber.")};
}

// Builds the dialog without showing it and replaces any earlier one, so at most one instruction
// dialog is held at a time. Its parent is the panel's parent, which lets it appear while the panel
// itself is hidden.
void CMetabolicClosedSystem::MakeHtmlDialog(const wxString& html, const wxString& title)
{
    if (m_html_dialog)
        m_html_dialog->Destroy();
    m_html_dialog = new CHtmlMsgDialog(GetParent(), ID_HTML_DIALOG, title, wxDefaultPosition, wxSize(500, 400),
                                       CHtmlMsgDialog::DEFAULT_STYLE);
    m_html_dialog->SetPage(html);
    if (m_html_dialog->m_gauge)
        m_html_dialog->m_gauge->Hide();
}

// Blocks until the user answers. Any answer other than OK counts as a refusal, and the callers
// stop the calibration on it.
bool CMetabolicClosedSystem::ShowHtmlMessage(const wxString& html, const wxString& title)
{
    MakeHtmlDialog(html, title);
    const int answer = m_html_dialog->ShowModal();
    m_html_dialog->Destroy();
    // Cleared so that neither the next MakeHtmlDialog nor the destructor destroys the same dialog
    // again.
    m_html_dialog = nullptr;
    return answer == wxID_OK;
}

// Returns at once and leaves the dialog in m_html_dialog, where it stays until the next
// instruction page or the destructor releases it.
void CMetabolicClosedSystem::ShowHtmlMessageModeless(const wxString& html, const wxString& title)
{
    MakeHtmlDialog(html, title);
    m_html_dialog->Show();
}

// The timer fires once per call, so each step has to rearm it to go on. That is also why no tick
// arrives while a step waits in a modal dialog.
void CMetabolicClosedSystem::RestartTimer(int milliseconds)
{
    if (!m_cal_timer)
        m_cal_timer = new wxTimer(this, ID_CAL_TIMER);
    m_cal_timer->StartOnce(milliseconds);
}

// Also resets the tick count, so it must be called before the step that counts ticks begins. The
// dialog is application modal and has no cancel button. It would hide itself on reaching its
// maximum, but the timed steps stop updating one tick short of that.
void CMetabolicClosedSystem::OpenProgress(const wxString& title, const wxString& message, int maximum,
                                          wxWindow* parent)
{
    CloseProgress();
    m_progress_dialog = new wxProgressDialog(title, message, maximum, parent, wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_progress_value = -1;
    m_tick_count = 0;
    m_progress_dialog->Centre();
}

void CMetabolicClosedSystem::SetProgress(int value)
{
    m_progress_value = value;
    if (m_progress_dialog)
        m_progress_dialog->Update(value);
}

// The application's other windows are disabled while the progress dialog exists, so it has to go
// before a message or an instruction page is shown. Calling this with no dialog open does nothing.
void CMetabolicClosedSystem::CloseProgress()
{
    delete m_progress_dialog;
    m_progress_dialog = nullptr;
}

// Returns the calibration to step 0 from any point and may be called when none is running. The
// mark flags and the sampling lengths are left alone, which FinishCalibration depends on.
void CMetabolicClosedSystem::AbandonCalibration()
{
    // Whatever the line was on, the user puts it back on the chamber.
    if (m_cal_step != 0 && m_vgf_doc)
        m_vgf_doc->GetDataModule().GetAcquisitionModule().NoteSampleLine(EUsbTestConnection::None);
    m_cal_step = 0;
    CloseProgress();
    if (m_cal_timer)
    {
        // The timer may be the one whose event is being handled.
        m_cal_timer->Stop();
        wxTheApp->ScheduleForDestruction(m_cal_timer);
        // With the pointer cleared, the next RestartTimer creates a fresh timer and does not touch
        // the one awaiting destruction.
        m_cal_timer = nullptr;
    }
}

void CMetabolicClosedSystem::ShowCalibrationMessage(const wxString& text)
{
    wxMessageBox(text, wxGetTranslation(GAS_CALIBRATION), wxOK | wxICON_ERROR | wxCENTRE, this);
}

// Starts a recording for one gas. On failure it has already reset the calibration and told the
// user, so the caller only has to return.
bool CMetabolicClosedSystem::StartSampling()
{
    const int result = m_vgf_doc->Start(RECORD_MODE, wxString());
    if (result == vgf::RESULT_OK)
        return true;
    // Comes before the message because it closes the modal progress dialog, which would otherwise
    // still be open over the error.
    AbandonCalibration();
    ShowCalibrationMessage(wxString::Format(_("The recording for the gas calibration could not start (%s). "
                                              "The gases were not calibrated."),
                                            GetErrorText(result).Trim()));
    return false;
}

// Returns true only if a recording is running and the document accepted the mark. The result is
// kept for each gas and decides in FinishCalibration whether the calibration may go ahead.
bool CMetabolicClosedSystem::PlaceMark(const wxString& text, int kind)
{
    return m_vgf_doc->GetDataModule().IsAcquiring() && m_vgf_doc->AddMarkAt(text, -1, -1, kind) == vgf::RESULT_OK;
}

void CMetabolicClosedSystem::OnCalibrateGases(wxCommandEvent&)
{
    CVgfDocument* document = Document();
    // Fetched afresh because StoreChannelSelection looks the data up only while the pointer is
    // null. The selection is stored before the question, so it is kept even if the user answers
    // No.
    m_rara_data = document->GetDataModule().GetOnlineCalcData(RARA_CALC_KIND);
    StoreChannelSelection();
    const wxString caption = wxGetTranslation(GAS_CALIBRATION);
    if (wxMessageBox(_("Would you like to perform the Quick Gas Calibration?\n"), caption,
                     wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    StartQuickCalibration(RARA_CALC_KIND);
}

// Can be entered without the panel's button, so it does not assume the panel is visible. Refusing
// the warm-up question or the instruction page ends it before anything is recorded, with the step
// still 0.
void CMetabolicClosedSystem::StartQuickCalibration(int set)
{
    CVgfDocument* document = Document();
    const wxString caption = wxGetTranslation(GAS_CALIBRATION);
    // Started from the menu the pane may be hidden: its questions go over the frame.
    wxWindow* host = IsShownOnScreen() || !GetParent() ? static_cast<wxWindow*>(this) : GetParent();
    // A calibration started again starts over.
    AbandonCalibration();
    m_calibration_set = set;

    CAcquisitionModule& acquisition = document->GetDataModule().GetAcquisitionModule();
    m_modules = acquisition.GetOstraEnabled() != 0;
    // The warm-up is queried only when modules are enabled. If it succeeds the question is
    // skipped; in every other case the user has to confirm it.
    const bool warm = m_modules && acquisition.WaitForWarmup();
    if (!warm && wxMessageBox(_("Has the Gas Analyzer has warmed up for 15 minutes?\n"), caption,
                              wxYES_NO | wxICON_QUESTION, host) != wxYES)
    {
        wxMessageBox(_("Please wait until the Gas Analyzer is warmed up before performing a calibration \n"), caption,
                     wxOK | wxICON_INFORMATION, host);
        return;
    }
    if (!ShowHtmlMessage(BuildInstructionPage(RoomAirInstructions(m_modules)), caption))
        return;
    acquisition.NoteSampleLine(EUsbTestConnection::SampleRoomAir);

    // No analyser here has a room-air port of its own: the sample inlet is used.
    m_room_air_seconds = ROOM_AIR_SECONDS;
    // Both flags start false, so a mark left over from an earlier run cannot vouch for this one.
    m_room_air_marked = false;
    m_cal_gas_marked = false;
    OpenProgress(_("Calibrating Room Air"), _("The Room Air will be sampled for 20 seconds"), 100, host);
    if (!StartSampling())
        return;
    // Set only once the recording is running. A failed start therefore leaves step 0, at which the
    // timer handler does nothing.
    m_cal_step = 1;
    RestartTimer(1000);
}

// Each tick performs one step and arms the next: 1 counts room air, 2 shows the calibration gas
// instructions, 3 counts calibration gas, 4 stops the recording and shows the closing page, 5
// calculates. A path that returns without rearming the timer ends the sequence.
void CMetabolicClosedSystem::OnCalibrationTimer(wxTimerEvent&)
{
    const wxString caption = wxGetTranslation(GAS_CALIBRATION);
    switch (m_cal_step)
    {
    case 0:
        return;
    case 1:
        ++m_tick_count;
        if (m_tick_count == m_room_air_seconds)
        {
            CloseProgress();
            m_vgf_doc->Stop();
            // The step changes before the timer is armed again, so the instruction page opens from
            // a fresh event 10 ms later and not from within this one.
            m_cal_step = 2;
            RestartTimer(10);
            return;
        }
        // The division comes first and is an integer one. At 20 seconds each tick adds 5, so tick
        // 19 shows 95; at 30 seconds each adds 3, so tick 29 shows only 87.
        SetProgress(100 / m_room_air_seconds * m_tick_count);
        // The mark is set after seven tenths of the period, when the line has had time to fill
        // with room air. For 20 seconds that is 20 * 7 / 10 = tick 14.
        if (m_tick_count == m_room_air_seconds * 7 / 10)
            m_room_air_marked = PlaceMark(_("Room Air"), MARK_KIND_ROOM_AIR);
        RestartTimer(1000);
        return;
    case 2:
        if (!ShowHtmlMessage(BuildInstructionPage(CalibrationGasInstructions(m_modules)), caption))
        {
            AbandonCalibration();
            return;
        }
        m_vgf_doc->GetDataModule().GetAcquisitionModule().NoteSampleLine(EUsbTestConnection::SampleCalibrationGas);
        m_cal_gas_seconds = CAL_GAS_SECONDS;
        // The range is ten units per second, matching the 10 * m_tick_count below: 20 seconds give
        // a range of 200, and the last update is 190.
        OpenProgress(_("Sampling Calibration Gas..."),
                     wxString::Format(_("Sampling the Calibration Gas for %dsec"), m_cal_gas_seconds),
                     10 * m_cal_gas_seconds, nullptr);
        if (!StartSampling())
            return;
        m_cal_step = 3;
        // The first tick comes after only 0.1 s, so tick n falls near n - 0.9 s. With 20 seconds,
        // tick 20 comes at about 19.1 s, and step 4 stops the recording one second later, at about
        // 20.1 s.
        RestartTimer(100);
        return;
    case 3:
        ++m_tick_count;
        if (m_tick_count == m_cal_gas_seconds)
        {
            m_cal_step = 4;
            RestartTimer(1000);
            return;
        }
        SetProgress(10 * m_tick_count);
        // Marks the gas two ticks before the count ends, when it has flowed longest but the
        // recording is still running. With 20 seconds this is tick 18, about three seconds before
        // the stop.
        if (m_tick_count + 2 == m_cal_gas_seconds)
            m_cal_gas_marked = PlaceMark(_("Cal Air"), MARK_KIND_CAL_AIR);
        RestartTimer(1000);
        return;
    case 4:
        CloseProgress();
        m_vgf_doc->Stop();
        m_vgf_doc->GetDataModule().GetAcquisitionModule().NoteSampleLine(EUsbTestConnection::None);
        m_cal_step = 5;
        // Closing this page with anything but OK drops the calibration, although both gases have
        // been recorded by then.
        if (ShowHtmlMessage(BuildInstructionPage(DoneInstructions()), caption))
            RestartTimer(500);
        else
            AbandonCalibration();
        return;
    case 5:
        FinishCalibration();
        return;
    default:
        AbandonCalibration();
        return;
    }
}

void CMetabolicClosedSystem::FinishCalibration()
{
    // Retires the timer and resets the step first, so the sequence is over whichever way this
    // method returns.
    AbandonCalibration();
    // A period without its mark would be read at a guessed place of the display.
    if (!m_room_air_marked || !m_cal_gas_marked)
    {
        ShowCalibrationMessage(_("The room air or the calibration gas period carries no mark: the recording did not "
                                 "take it. The gases were not calibrated."));
        return;
    }
    CDataModule& module = m_vgf_doc->GetDataModule();
    // The display must be wide enough for both periods plus 10 seconds to spare. With 20 seconds
    // each that is 50: a display of 30 is widened to 50, while one of 120 stays at 120.
    const double width =
        std::max(module.GetDisplayWidth(), static_cast<double>(m_cal_gas_seconds + m_room_air_seconds + 10));
    // Places the display so that it ends at the end of the recording, which brings the two periods
    // just sampled into view. The calibration works on this display, so the start and width must
    // be set before it is called.
    m_vgf_doc->SetDisplayStartTime(m_vgf_doc->GetTotalTime() - width);
    m_vgf_doc->SetDisplayTime(width);
    // A runner, if one is set, takes the place of the document's own calibration; the two are
    // never both called.
    if (m_calibration_runner)
        m_calibration_runner(m_calibration_set);
    else
        m_vgf_doc->CalibrateGases(m_calibration_set, GetParent());
}
