#include "analysis/bloodpressure/BPBarPanel.h"

#include "analysis/BPParameters.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/ResultsSheet.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/KymBitmapButton.h"

#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <charconv>
#include <cmath>

namespace
{
CBPBarPanel::ConfirmExport& Confirmation()
{
    static CBPBarPanel::ConfirmExport confirm;
    return confirm;
}

// "%g" in the C locale, whatever the user's.
wxString GeneralFormat(double v)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return error == std::errc() ? wxString(buffer, static_cast<size_t>(end - buffer)) : wxString();
}

// The 16 x 16 grey picture of a downward-pointing triangle.
wxBitmap MenuPicture()
{
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
    const wxPoint triangle[3] = {{3, 5}, {13, 5}, {8, 11}};
    dc.DrawPolygon(3, triangle);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CBPBarPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CBPBarPanel, wxPanel)
    EVT_BUTTON(ID_MENU_BUTTON, CBPBarPanel::OnMenuButton)
    EVT_MENU(ID_SETUP, CBPBarPanel::OnSetup)
    EVT_MENU(ID_AUTOSIZE, CBPBarPanel::OnAutoSize)
    EVT_MENU(ID_SET_FONT_SIZE, CBPBarPanel::OnSetFontSize)
    EVT_SIZE(CBPBarPanel::OnSize)
    EVT_IDLE(CBPBarPanel::OnIdle)
wxEND_EVENT_TABLE()

CBPBarPanel::CBPBarPanel() = default;

CBPBarPanel::CBPBarPanel(int index, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style)
    : m_index(index)
{
    Create(parent, id, pos, size, style);
}

bool CBPBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    wxPanel::Create(parent, id, pos, size, style, wxS("panel"));
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

void CBPBarPanel::SetExportConfirmation(ConfirmExport confirm)
{
    Confirmation() = std::move(confirm);
}

void CBPBarPanel::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    auto* left = new wxBoxSizer(wxVERTICAL);
    sizer->Add(left, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    left->Add(row, 0, wxEXPAND | wxALL, 5);
    const int side = static_cast<int>(16 * ui_scale_factor);
    m_menu_button = new kymBitmapButton(this, ID_MENU_BUTTON, MenuPicture(), wxDefaultPosition, wxSize(side, side));
    row->Add(m_menu_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_label = new wxStaticText(this, ID_LABEL, _("BP. Calc:"), wxDefaultPosition, wxDefaultSize, 0,
                               wxS("staticText"));
    row->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
    m_scroll_bar = new wxScrollBar(this, ID_SCROLL_BAR, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                   wxDefaultValidator, wxS("scrollBar"));
    m_scroll_bar->SetScrollbar(0, 1, 100, 1);
    left->Add(m_scroll_bar, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    m_sheet = new CResultsSheet(this, ID_SHEET, wxDefaultPosition, wxSize(-1, static_cast<int>(40 * ui_scale_factor)),
                                wxBORDER_NONE);
    m_sheet->CreateTable(1, 0);
    sizer->Add(m_sheet, 1, wxALIGN_CENTER_VERTICAL | wxALL, 0);
}

CKymOnlineCalcData* CBPBarPanel::Record() const
{
    return m_document ? m_document->GetDataModule().GetOnlineCalcData(m_index + 2) : nullptr;
}

void CBPBarPanel::OnCalculationSetup(bool refreshOnly)
{
    const int precision = m_document ? m_document->GetDataModule().GetDisplaySettings().m_data_precision : 3;
    m_value_format = wxString::Format(wxS("%%.%df"), std::clamp(precision, 0, 15));
    if (refreshOnly)
        UpdateFnGrid();
    else
    {
        m_calc_data = Record();
        // The online calculation's setup dialog comes with the online calculations'
        // set-up windows; until then the user is told so and nothing changes.
        wxMessageBox(_("The online calculation setup is not available yet."), _("Online") + wxS(" ") +
                     _("Calculation Setup"), wxOK | wxICON_INFORMATION, this);
        UpdateFnGrid();
    }
    wxString title;
    if (m_calc_data && m_calc_data->m_rangeSettings1)
        title = m_calc_data->m_rangeSettings1->GetTitle();
    m_label->SetLabel(title.empty() ? _("BP. Calc:") : _("BP") + wxS(": ") + title);
    m_fit_pending = true;
    FitGrid();
}

void CBPBarPanel::UpdateFnGrid()
{
    wxLogDebug("CBPBarPanel::UpdateFnGrid entered");
    m_calc_data = Record();
    m_column_count =
        m_calc_data ? std::min(static_cast<int>(m_calc_data->m_selectedResults.size()), MAX_COLUMNS) : 0;
    m_sheet->CreateTable(1, m_column_count);
    m_sheet->SetColLabelSize(static_cast<int>(19 * ui_scale_factor));
    m_sheet->SetRowLabelSize(1);
    m_sheet->SetColMinimalAcceptableWidth(0);
    const auto& names = BPParameterShortNames();
    for (int i = 0; i < m_column_count; ++i)
    {
        const int c = m_calc_data->m_selectedResults[static_cast<size_t>(i)];
        const bool known = c >= 0 && static_cast<size_t>(c) < names.size();
        m_sheet->SetColMinimalWidth(i, 5);
        const bool hasWidth = c >= 0 && static_cast<size_t>(c) < m_calc_data->m_columnWidths.size();
        m_sheet->SetColumnWidth(i, hasWidth ? m_calc_data->m_columnWidths[static_cast<size_t>(c)]
                                            : CKymOnlineCalcData::DEFAULT_COLUMN_WIDTH);
        m_sheet->SetColLabel(i, known ? names[static_cast<size_t>(c)] : wxString(wxS("?")));
    }
    int start = m_scroll_bar->GetThumbPosition();
    int total = 0;
    for (int i = 0; i < m_column_count; ++i)
        total += m_sheet->GetColSize(i);
    const int width = m_sheet->GetClientSize().x;
    int visible = m_column_count;
    if (total > width && total > 0)
    {
        for (int i = 0; i < std::min(start, m_column_count); ++i)
        {
            m_sheet->SetColMinimalWidth(i, 0);
            m_sheet->SetColumnWidth(i, 0);
        }
        visible = m_column_count * width / total;
    }
    else
        start = 0;
    m_scroll_bar->SetScrollbar(start, visible, m_column_count, visible);
    m_scroll_bar->Show();
    ApplyFontSize();
    Refresh();
    wxLogDebug("CBPBarPanel::UpdateFnGrid exited: numcolumn = %d, scroll_start_pos= %d", m_column_count, start);
}

void CBPBarPanel::ApplyFontSize()
{
    wxFont font = m_sheet->GetCellFont(0, 0);
    font.SetPointSize(m_font_size);
    for (int i = 0; i < m_column_count; ++i)
        m_sheet->SetCellFont(0, i, font);
    m_sheet->AutoSizeRow(0);
    const int h = m_sheet->GetRowSize(0);
    m_sheet->SetMinSize(wxSize(-1, static_cast<int>(std::lround((h + 21) * ui_scale_factor))));
}

void CBPBarPanel::UpdateFnValues()
{
    if (!m_calc_data)
        return;
    std::vector<double> values;
    const bool acquiring = m_document && m_document->GetDataModule().IsAcquiring();
    if (acquiring)
        m_calc_data->ReadResults(values);
    else
        values = m_calc_data->m_results;
    const int columns = std::min(m_column_count, m_sheet->GetColCount());
    for (int i = 0; i < columns; ++i)
    {
        const int c = i < static_cast<int>(m_calc_data->m_selectedResults.size())
                          ? m_calc_data->m_selectedResults[static_cast<size_t>(i)]
                          : -1;
        const bool known = c >= 0 && static_cast<size_t>(c) < values.size();
        m_sheet->SetCellText(0, i, known ? wxString::Format(m_value_format, values[static_cast<size_t>(c)]) : wxString());
    }
    if (m_calc_data->m_exportMode <= CKymOnlineCalcData::EXPORT_NONE || values.empty())
        return;
    const double beat = values[0];
    if (beat == static_cast<double>(m_last_beat) && !std::isnan(beat))
        return;
    m_last_beat = static_cast<float>(beat);
    if (m_calc_data->m_exportMode == CKymOnlineCalcData::EXPORT_JOURNAL)
    {
        // After this display update, as an event posted to the frame would arrive.
        const int index = m_index;
        CallAfter([this, index] {
            auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
            if (!frame || !m_document)
                return;
            wxString text;
            m_document->GetDataModule().GetBPResultsLine(text, index);
            if (!text.empty())
                frame->AddTextToJournal(text);
        });
    }
    else if (m_calc_data->m_exportMode == CKymOnlineCalcData::EXPORT_FILE)
        ExportToFile(values);
}

bool CBPBarPanel::MayWriteTo(const wxString& path)
{
    if (path == m_confirmed_path)
        return true;
    if (path == m_refused_path)
        return false;
    const bool yes = Confirmation()
                         ? Confirmation()(this, path)
                         : wxMessageBox(wxString::Format(_("The online blood-pressure results of bar %d are to be "
                                                           "appended to the file\n%s\nnamed in the settings. "
                                                           "Append them there?"),
                                                         m_index + 1, path),
                                        _("Export to File"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    (yes ? m_confirmed_path : m_refused_path) = path;
    return yes;
}

void CBPBarPanel::ExportToFile(const std::vector<double>& values)
{
    const wxString path(m_calc_data->m_exportFile);
    // The path comes from a settings file: only a full path the user agreed to.
    if (path.empty() || !wxFileName(path).IsAbsolute() || !MayWriteTo(path))
        return;
    const auto& names = BPParameterShortNames();
    wxString text;
    const int columns = std::min(m_column_count, static_cast<int>(m_calc_data->m_selectedResults.size()));
    if (m_calc_data->m_switched_on == 1)
    {
        m_calc_data->m_switched_on = 2;
        for (int i = 0; i < columns; ++i)
        {
            const int c = m_calc_data->m_selectedResults[static_cast<size_t>(i)];
            text += (c >= 0 && static_cast<size_t>(c) < names.size() ? names[static_cast<size_t>(c)] : wxString())
                    + wxS(", ");
        }
        text += wxS("\r\n");
    }
    for (int i = 0; i < columns; ++i)
    {
        const int c = m_calc_data->m_selectedResults[static_cast<size_t>(i)];
        if (c >= 0 && static_cast<size_t>(c) < values.size())
            text += GeneralFormat(values[static_cast<size_t>(c)]);
        text += wxS(", ");
    }
    text += wxS("\r\n");
    wxFFile file;
    bool ok = false;
    {
        wxLogNull quiet;
        ok = file.Open(path, wxS("a")) && file.Write(text, wxConvUTF8) && file.Flush() && file.Close();
    }
    // A failed write is said once per file, not at every new result.
    if (!ok && path != m_failed_path)
        wxLogWarning(_("The online results could not be appended to \"%s\"."), path);
    m_failed_path = ok ? wxString() : path;
}

void CBPBarPanel::FitGrid()
{
    if (!m_sheet || m_column_count == 0)
        return;
    m_sheet->AutoSize();
    const int width = m_sheet->GetClientSize().x;
    int total = 0;
    for (int i = 0; i < m_column_count; ++i)
        total += m_sheet->GetColSize(i);
    if (total > 0 && width > total)
    {
        const int extra = (width - total) / m_column_count;
        for (int i = 0; i < m_column_count; ++i)
            m_sheet->SetColSize(i, m_sheet->GetColSize(i) + extra);
    }
    m_sheet->ForceRefresh();
}

void CBPBarPanel::OnMenuButton(wxCommandEvent&)
{
    const std::unique_ptr<wxMenu> menu(AppResources::BuildBarPanelMenu());
    PopupMenu(menu.get());
}

void CBPBarPanel::OnSetup(wxCommandEvent&)
{
    OnCalculationSetup(false);
    FitGrid();
}

void CBPBarPanel::OnAutoSize(wxCommandEvent& event)
{
    FitGrid();
    event.Skip();
}

void CBPBarPanel::OnSetFontSize(wxCommandEvent& event)
{
    event.Skip();
    const wxFont current = m_sheet->GetCellFont(0, 0);
    const long size = wxGetNumberFromUser(_("Set Font Size"), _("Font Size: "), _("Set Font Size Dialog"),
                                          current.GetPointSize(), 10, 200, nullptr);
    if (size < 10)
        return;
    m_font_size = static_cast<int>(size);
    ApplyFontSize();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    FitGrid();
}

void CBPBarPanel::OnSize(wxSizeEvent& event)
{
    m_resized = true;
    event.Skip();
}

void CBPBarPanel::OnIdle(wxIdleEvent& event)
{
    if (m_fit_pending || m_resized)
    {
        m_fit_pending = false;
        m_resized = false;
        FitGrid();
    }
    event.Skip();
}
