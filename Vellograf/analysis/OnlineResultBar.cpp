/*
 * Runs a one-row result bar: it builds a sheet from the columns chosen in a calculation record,
 * fills it with the latest row and exports new rows to a file or the journal. CreateBar must come
 * first, as the other methods use its controls. A rebuild goes through BuildColumns and then
 * ShowValues, while an update goes through ShowAndExportLatestRow, which reads, shows, compares
 * and then exports. Rows are indexed by parameter number, and m_selectedResults translates a sheet
 * column into that number. Fitting the columns after a resize is put off to idle time.
 */
#include "analysis/OnlineResultBar.h"
#include "channels/ValueFormatting.h"
#include "foundation/CheckedFile.h"
#include "shared/DialogParent.h"

#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "channels/ChannelUnitsSettings.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "computed/KymOnlineGenericCalcFn.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/KymBitmapButton.h"

#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/menu.h>
#include <wx/numdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace
{
// One callback shared by all bars. Being a local static, it exists from the first call on,
// whichever code asks first.
COnlineResultBar::ConfirmExport& ExportConfirmation()
{
    static COnlineResultBar::ConfirmExport confirm;
    return confirm;
}

// "%g" in the C locale, whatever the user's.
wxString GeneralFormat(double v)
{
    char buffer[64];
    // Six significant digits: 71.25 gives "71.25" and 1234567 gives "1.23457e+06". A decimal comma
    // from the user's locale would clash with the comma that separates the fields of the export
    // file.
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
    // The bitmap has to be released from the drawing context before it can be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

bool COnlineResultBar::CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& label)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxS("panel")))
        return false;
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    auto* left = new wxBoxSizer(wxVERTICAL);
    sizer->Add(left, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    left->Add(row, 0, wxEXPAND | wxALL, 5);
    const int side = static_cast<int>(16 * ui_scale_factor);
    m_menu_button = new kymBitmapButton(this, m_ids.menu_button, MenuPicture(), wxDefaultPosition, wxSize(side, side));
    row->Add(m_menu_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_label = new wxStaticText(this, m_ids.label, label, wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"));
    row->Add(m_label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
    m_scroll_bar = new wxScrollBar(this, m_ids.scroll_bar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                   wxDefaultValidator, wxS("scrollBar"));
    m_scroll_bar->SetScrollbar(0, 1, 100, 1);
    left->Add(m_scroll_bar, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    m_sheet = new CResultsSheet(this, m_ids.sheet, wxDefaultPosition, wxSize(-1, static_cast<int>(40 * ui_scale_factor)),
                                wxBORDER_NONE);
    // One row and no columns until a record is known; BuildColumns makes the real table.
    m_sheet->CreateTable(1, 0);
    sizer->Add(m_sheet, 1, wxALIGN_CENTER_VERTICAL | wxALL, 0);

    // Makes the panel's minimum size follow its contents. OnSetFontSize repeats this when the
    // sheet's height changes.
    sizer->SetSizeHints(this);
    return true;
}

// The hint and the sheet share the same place in the sizer: one is hidden when the other shows.
// The hint control is made at the first text that is not empty, so a bar that has nothing to
// explain does without it.
void COnlineResultBar::ShowHint(const wxString& hint)
{
    if (hint.empty() && !m_hint)
        return;
    if (!m_hint)
    {
        m_hint = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxST_ELLIPSIZE_END,
                                  wxS("hint"));
        m_hint->SetForegroundColour(wxColour(160, 0, 0));
        GetSizer()->Add(m_hint, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    const bool show = !hint.empty();
    // Callers may repeat the same hint at each update; leaving here spares a new layout each time.
    // The visibility is compared as well, because a hidden hint must come back even if its text is
    // the same.
    if (show == m_hint->IsShown() && hint == m_hint->GetLabel())
        return;
    m_hint->SetLabel(hint);
    // The label cuts a long sentence off at the end, so the tooltip carries it in full.
    m_hint->SetToolTip(hint);
    m_hint->Show(show);
    m_sheet->Show(!show);
    Layout();
}

wxString COnlineResultBar::GetHint() const
{
    return m_hint && m_hint->IsShown() ? m_hint->GetLabel() : wxString();
}

void COnlineResultBar::TakeValueFormat()
{
    // The precision comes from a settings file: a huge one must not make a
    // format that prints hundreds of digits, nor a negative one a broken format.
    const int precision = m_document ? m_document->GetDataModule().GetDisplaySettings().m_data_precision : 3;
    // The doubled percent sign leaves a single one in the result: a precision of 2 gives "%.2f",
    // and 40 is limited to "%.15f".
    m_value_format = wxString::Format(wxS("%%.%df"), std::clamp(precision, 0, 15));
}

// Sets m_column_count, on which the other methods rely: it is above 0 only with a record, so loops
// over the columns may use m_calc_data without a further check. The cells come out empty, and the
// caller fills them.
void COnlineResultBar::BuildColumns(std::span<const wxString> headers, int maxColumns)
{
    m_column_count =
        m_calc_data ? std::clamp(static_cast<int>(m_calc_data->m_selectedResults.size()), 0, maxColumns) : 0;
    m_sheet->CreateTable(1, m_column_count);
    m_sheet->SetColLabelSize(static_cast<int>(19 * ui_scale_factor));
    m_sheet->SetRowLabelSize(1);
    // The grid's general lower limit goes first, so that it does not stand in the way of the small
    // minimum widths and the zero widths set below.
    m_sheet->SetColMinimalAcceptableWidth(0);
    for (int i = 0; i < m_column_count; ++i)
    {
        // Parameter numbers come from settings files: each is checked before it
        // indexes the headers or the widths.
        const int c = m_calc_data->m_selectedResults[static_cast<size_t>(i)];
        const bool known = c >= 0 && static_cast<size_t>(c) < headers.size();
        m_sheet->SetColMinimalWidth(i, 5);
        const bool hasWidth = c >= 0 && static_cast<size_t>(c) < m_calc_data->m_columnWidths.size();
        m_sheet->SetColumnWidth(i, hasWidth ? m_calc_data->m_columnWidths[static_cast<size_t>(c)]
                                            : CKymOnlineCalcData::DEFAULT_COLUMN_WIDTH);
        m_sheet->SetColLabel(i, known ? headers[static_cast<size_t>(c)] : wxString(wxS("?")));
    }
    // Read before SetScrollbar below replaces the position and the range.
    int start = m_scroll_bar->GetThumbPosition();
    int total = 0;
    for (int i = 0; i < m_column_count; ++i)
        total += m_sheet->GetColSize(i);
    const int width = m_sheet->GetClientSize().x;
    int visible = m_column_count;
    if (total > width && total > 0)
    {
        // A width of 0 hides a column, which is how the bar scrolls: with the thumb at 3, columns
        // 0 to 2 vanish and column 3 becomes the first to be seen.
        for (int i = 0; i < std::min(start, m_column_count); ++i)
        {
            m_sheet->SetColMinimalWidth(i, 0);
            m_sheet->SetColumnWidth(i, 0);
        }
        // An estimate from the average width: 10 columns of 80 pixels in a width of 400 give 10 *
        // 400 / 800 = 5. Multiplying first keeps the integer division from ending in 0.
        visible = m_column_count * width / total;
    }
    else
        start = 0;
    m_scroll_bar->SetScrollbar(start, visible, m_column_count, visible);
    m_scroll_bar->Show();
    ApplyFontSize();
    Refresh();
}

std::vector<double> COnlineResultBar::ReadValues() const
{
    std::vector<double> values;
    if (!m_calc_data)
        return values;
    // While recording, the row is fetched through ReadResults because the worker may be writing
    // it; otherwise m_results is read directly.
    if (m_document && m_document->GetDataModule().IsAcquiring())
        m_calc_data->ReadResults(values);
    else
        values = m_calc_data->m_results;
    return values;
}

bool COnlineResultBar::ShowMissingCyclesHint(const CChannelUnitsSettings* channel, bool breaths)
{
    if (!m_calc_data)
        return false;
    std::vector<double> watch;
    m_calc_data->ReadWatch(watch);
    // A watch shorter than WATCH_COUNT cannot be judged and is treated like one that has seen a
    // row: the hint goes and the caller carries on with the normal display.
    if (watch.size() < CKymOnlineCalcData::WATCH_COUNT || watch[CKymOnlineCalcData::WATCH_ROWS] >= 1.0)
    {
        ShowHint(wxString());
        return false;
    }
    ShowHint(CKymCycleWatch::DescribeMissing(watch, m_calc_data->m_sampling_rate,
                                             channel ? channel->GetTitle() : wxString(),
                                             channel ? channel->GetUnits() : wxString(), breaths));
    // Empties the cells and m_shown_values too, so that a rebuild during the wait does not bring
    // an old row back.
    ShowValues({});
    return true;
}

// With parameters 0 and 4 chosen and the format "%.1f", a row holding 12 at index 0 and 71.25 at
// index 4 fills the first cell with "12" and the second from index 4 with one decimal. An empty
// row clears the cells.
void COnlineResultBar::ShowValues(const std::vector<double>& values)
{
    // The whole row is kept, not just the chosen values, so RebuildFromRecord can show it again
    // after other columns were chosen.
    m_shown_values = values;
    const int columns = std::min(m_column_count, m_sheet->GetColCount());
    for (int i = 0; i < columns; ++i)
    {
        // The record's choice may have become shorter since the columns were built; a column
        // beyond its end gets -1 and stays empty.
        const int c = i < static_cast<int>(m_calc_data->m_selectedResults.size())
                          ? m_calc_data->m_selectedResults[static_cast<size_t>(i)]
                          : -1;
        // A value the calculation has not got (not a number) leaves its cell empty.
        const bool known =
            c >= 0 && static_cast<size_t>(c) < values.size() && !std::isnan(values[static_cast<size_t>(c)]);
        // The row's first value numbers the results (beats, breaths): a count, whole.
        const wxString& format = c == 0 ? wxS("%.0f") : m_value_format;
        m_sheet->SetCellText(
            0, i, known ? WithoutNegativeZero(wxString::Format(format, values[static_cast<size_t>(c)])) : wxString());
    }
}

// Needs a record; ShowAndExportLatestRow checks for one before the call. With export off,
// m_last_result stays as it is, so the row on display can still count as new once export is
// switched on.
bool COnlineResultBar::ShowLatestRow(std::vector<double>& values)
{
    values = ReadValues();
    ShowValues(values);
    if (m_calc_data->m_exportMode <= CKymOnlineCalcData::EXPORT_NONE || values.empty())
        return false;
    const double first = values[0];
    // NaN is unequal even to itself, so without the second test a row whose number is NaN would be
    // exported at every call.
    if (first == m_last_result || (std::isnan(first) && std::isnan(m_last_result)))
        return false;
    // Noted before the export takes place, so a row is handed out once, whether or not writing it
    // succeeds.
    m_last_result = first;
    return true;
}

void COnlineResultBar::ShowAndExportLatestRow(std::span<const wxString> names, const std::function<void()>& toJournal)
{
    if (!m_calc_data)
        return;
    // One whole row: while recording the worker may be writing the next one.
    std::vector<double> values;
    if (!ShowLatestRow(values))
        return;
    if (m_calc_data->m_exportMode == CKymOnlineCalcData::EXPORT_JOURNAL)
    {
        if (toJournal)
            toJournal();
    }
    else
        AppendToExportFile(values, names);
}

// The returned function holds a bare pointer to the bar and must not be called after the bar is
// gone. Queueing returns at once and hands the event over; it is handled later from the event
// loop.
std::function<void()> COnlineResultBar::QueueJournalEvent(wxEventType type)
{
    return [this, type] { wxQueueEvent(this, new wxCommandEvent(type, wxID_ANY)); };
}

void COnlineResultBar::RebuildFromRecord(int kind, std::span<const wxString> headers, int maxColumns,
                                         const wxString& who, const wxString& blank)
{
    WriteDiagnosticLog(who + wxT("::UpdateFnGrid entered\n"));
    m_column_count = 0;
    // Without a document or a record the pointer becomes null, and BuildColumns then makes a sheet
    // with no columns.
    m_calc_data = m_document ? m_document->GetDataModule().GetOnlineCalcData(kind) : nullptr;
    BuildColumns(headers, maxColumns);
    // A rebuilt bar keeps showing the latest results, in the one format of its
    // values: a placeholder in a format of its own ("0.0" beside "0.000") made
    // the cells change their look at each rebuild, and read as a result.
    if (!m_shown_values.empty())
        ShowValues(std::vector<double>(m_shown_values));
    else
        for (int i = 0; i < m_column_count; ++i)
            m_sheet->SetCellText(0, i, blank);
    WriteDiagnosticLog(who + wxString::Format(wxT("::UpdateFnGrid exited: numcolumn = %d, scroll_start_pos= %d\n"),
                                              m_column_count, m_scroll_bar->GetThumbPosition()));
}

// An update-only request skips `edit` altogether. A cancelled `edit` leaves the columns as they
// were, but the grid is still fitted.
bool COnlineResultBar::RunSetup(bool updateOnly, const std::function<int()>& edit)
{
    TakeValueFormat();
    if (updateOnly || !m_document || !edit)
        UpdateFnGrid();
    else if (edit() == wxID_OK)
        UpdateFnGrid();
    // Asks for a second fit at idle time, when a pending layout may have given the sheet another
    // width than the fit below sees.
    m_fit_pending = true;
    FitGrid();
    return true;
}

void COnlineResultBar::SetExportConfirmation(ConfirmExport confirm)
{
    ExportConfirmation() = std::move(confirm);
}

bool COnlineResultBar::MayWriteTo(const wxString& path)
{
    // The user's choice is tested before the refusal, so a path refused earlier is accepted once
    // it is chosen as the export file.
    if (OnlineCalcSetup::IsChosenExportFile(path) || path == m_confirmed_path)
        return true;
    if (path == m_refused_path)
        return false;
    const wxString what = m_label ? m_label->GetLabel() : wxString();
    // Asked once per path, as results keep coming and each would otherwise raise the question
    // again. One accepted and one refused path are remembered: accepting a second path makes the
    // first one subject to the question again.
    const bool yes =
        ExportConfirmation()
            ? ExportConfirmation()(this, path)
            : wxMessageBox(wxString::Format(_("The online results of \"%s\" are to be appended to the file\n%s\n"
                                              "which was not chosen in this session. Append them there?"),
                                            what, path),
                           _("Export to File"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    (yes ? m_confirmed_path : m_refused_path) = path;
    return yes;
}

void COnlineResultBar::AppendToExportFile(const std::vector<double>& values, std::span<const wxString> names)
{
    const wxString path(m_calc_data->m_exportFile);
    // A relative path would depend on the current directory of the process, so it is turned down
    // before the user is asked anything.
    if (path.empty() || !wxFileName(path).IsAbsolute())
    {
        // Said once per path, not at every new result.
        if (path != m_failed_path)
            wxLogWarning(_("The online results are not exported: \"%s\" is not the full path of a file."), path);
        m_failed_path = path;
        return;
    }
    if (!MayWriteTo(path))
        return;
    // The lambda below indexes the choice without a check; this limit keeps it in range when the
    // choice has become shorter than the sheet.
    const int columns = std::min(m_column_count, static_cast<int>(m_calc_data->m_selectedResults.size()));
    auto result = [&](int i) { return m_calc_data->m_selectedResults[static_cast<size_t>(i)]; };
    // Lines end in a bare line feed, as the file has always been written.
    wxString text;
    // 1 means the header is still to be written, 2 that it has been.
    const bool header = m_calc_data->m_switched_on == 1;
    if (header)
    {
        for (int i = 0; i < columns; ++i)
        {
            const int c = result(i);
            text += (c >= 0 && static_cast<size_t>(c) < names.size() ? names[static_cast<size_t>(c)] : wxString())
                    + wxS(", ");
        }
        text += wxS("\n");
    }
    // Values 5 and 71.25 become "5, 71.25, " with the separator after the last field too. An
    // absent value leaves just its separator, so later fields keep their position under the
    // header.
    for (int i = 0; i < columns; ++i)
    {
        const int c = result(i);
        // A value not got leaves its field empty, as in the bar and the journal.
        if (c >= 0 && static_cast<size_t>(c) < values.size() && !std::isnan(values[static_cast<size_t>(c)]))
            text += GeneralFormat(values[static_cast<size_t>(c)]);
        text += wxS(", ");
    }
    text += wxS("\n");
    const wxScopedCharBuffer bytes = text.utf8_str();
    // Header and row go out in a single call, so one result decides for both. If it fails, the
    // header stays due and is put before the next row.
    const wxString failure = CCheckedFile::WriteWhole(path, std::string_view(bytes.data(), bytes.length()), "a");
    const bool ok = failure.empty();
    // The header counts as written once a line holding it reached the file.
    if (ok && header)
        m_calc_data->m_switched_on = 2;
    if (!ok && path != m_failed_path)
        wxLogWarning(_("The online results could not be appended to \"%s\"; the next result is tried again.\n%s"),
                     path, failure);
    // Cleared on success, so that a later failure on the same path is reported anew.
    m_failed_path = ok ? wxString() : path;
}

void COnlineResultBar::ApplyFontSize()
{
    wxFont font = m_sheet->GetCellFont(0, 0);
    font.SetPointSize(m_font_size);
    for (int i = 0; i < m_column_count; ++i)
        m_sheet->SetCellFont(0, i, font);
    m_sheet->AutoSizeRow(0);
    const int h = m_sheet->GetRowSize(0);
    m_sheet->SetMinSize(wxSize(-1, static_cast<int>(std::lround((h + 21) * ui_scale_factor))));
}

void COnlineResultBar::FitGrid()
{
    if (!m_sheet || m_column_count == 0)
        return;
    // Columns and rows only: the toolkit's AutoSize would also shrink the sheet
    // to its contents, leaving no spare width to share and the bar half empty.
    m_sheet->AutoSizeColumns(false);
    m_sheet->AutoSizeRows(false);
    // The inner grid window is measured, as it leaves out the row labels that the sheet's own
    // width includes.
    const int width = m_sheet->GetGridWindow()->GetClientSize().x;
    int total = 0;
    for (int i = 0; i < m_column_count; ++i)
        total += m_sheet->GetColSize(i);
    if (total > 0 && width > total)
    {
        // The spare width shared out whole: what does not divide evenly goes one
        // pixel each to the last columns.
        const int extra = (width - total) / m_column_count;
        const int odd = (width - total) % m_column_count;
        for (int i = 0; i < m_column_count; ++i)
            m_sheet->SetColSize(i, m_sheet->GetColSize(i) + extra + (i >= m_column_count - odd ? 1 : 0));
    }
    m_sheet->ForceRefresh();
}

void COnlineResultBar::OnMenuButton(wxCommandEvent&)
{
    // PopupMenu returns after the menu has closed, so the menu can be freed at the end of this
    // method. Its commands arrive through the bar's event table.
    const std::unique_ptr<wxMenu> menu(AppResources::BuildBarPanelMenu());
    PopupMenu(menu.get());
}

void COnlineResultBar::OnAutoSize(wxCommandEvent& event)
{
    FitGrid();
    event.Skip();
}

void COnlineResultBar::OnSetFontSize(wxCommandEvent& event)
{
    event.Skip();
    const wxFont current = m_sheet->GetCellFont(0, 0);
    const long size = wxGetNumberFromUser(_("Set Font Size"), _("Font Size: "), _("Set Font Size Dialog"),
                                          current.GetPointSize(), 10, 200, DialogParent(this));
    // A cancelled dialog returns -1, which ends here as well.
    if (size < 10)
        return;
    const int kept = m_font_size;
    m_font_size = static_cast<int>(size);
    ApplyFontSize();
    // A bar that does not keep the size still shows it now, but the next rebuild applies the
    // former one again.
    if (!KeepsChosenFontSize())
        m_font_size = kept;
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // The taller bar takes its room among the window's other rows.
    if (GetParent())
        GetParent()->Layout();
    // Last, because the width to share out is settled by the layout above.
    FitGrid();
}

void COnlineResultBar::OnSize(wxSizeEvent& event)
{
    // Just noted here: the sizer places the sheet in the default handling after Skip, so its new
    // width is not known yet. Several size events before the next idle time also cost a single
    // fit.
    m_resized = true;
    event.Skip();
}

void COnlineResultBar::OnIdle(wxIdleEvent& event)
{
    if (m_fit_pending || m_resized)
    {
        // Both flags are cleared before the fit, so that a size event raised during it asks for
        // another one instead of being lost.
        m_fit_pending = false;
        m_resized = false;
        FitGrid();
    }
    event.Skip();
}
