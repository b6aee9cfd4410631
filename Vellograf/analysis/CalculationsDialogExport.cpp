// How results leave an analysis window: the clipboard, CSV and tab-separated
// text files, pictures of the graph, the HTML table for reports, and the
// analysis templates. Every file is written beside its target and renamed over
// it only when complete; a failure is shown to the user with its path.
#include "analysis/CalculationsDialogBase.h"

#include "shared/ResultsSheet.h"
#include "analysis/TextLineReader.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "foundation/CsvField.h"
#include "foundation/HtmlEscape.h"
#include "charts/MultiYAxisPanel.h"

#include <wx/busyinfo.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>

namespace
{
// Holds the one file chooser that all analysis windows share. The local static is built on the
// first call, and the returned reference lets SetFileChooser replace it and ChooseFile read it. An
// empty function means that the real file dialog is shown.
CCalculationsDialogBase::FileChooser& FileChooserHook()
{
    static CCalculationsDialogBase::FileChooser chooser;
    return chooser;
}

// The same arrangement for the clipboard: SetClipboardSink writes it, PutOnClipboard reads it, and
// an empty function means the system clipboard.
CCalculationsDialogBase::ClipboardSink& ClipboardHook()
{
    static CCalculationsDialogBase::ClipboardSink sink;
    return sink;
}

// A field of the CSV export: quoted only where a comma, a quote or a line break
// in it (a mark text may hold them) would break its line into other columns;
// blanks stay as the text file has them.
wxString CsvCell(const wxString& text)
{
    return CsvField(text, false);
}

// Free text (title, settings, texts around the table) as CSV lines: each tab,
// which the text file keeps, separates two fields, as in the table.
void AppendCsvText(wxString& out, const wxString& text)
{
    // Empty text adds nothing at all, not even a blank line, so an unused text before or after the
    // table leaves no gap.
    if (text.empty())
        return;
    // Empty tokens are kept so that blank lines survive. "a\n\nb\n" gives "a", "", "b" and a last
    // "" that only marks the final line end; the break below drops that one. Text without a final
    // line end still gets one, because each line is closed here.
    wxStringTokenizer lines(text, wxS("\n"), wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken();
        if (!lines.HasMoreTokens() && line.empty())
            break;   // the text's own last line end
        // Empty fields are kept too, so that later fields stay in their columns: "a\t\tb" becomes
        // "a, , b". An empty line has no fields and comes out as a bare line end.
        wxStringTokenizer fields(line, wxS("\t"), wxTOKEN_RET_EMPTY_ALL);
        bool first = true;
        while (fields.HasMoreTokens())
        {
            if (!first)
                out << wxS(", ");
            out << CsvCell(fields.GetNextToken());
            first = false;
        }
        out << wxS('\n');
    }
}

// Turns "\n" into CR LF and writes the text as UTF-8 without a byte-order mark.
bool WriteTextFile(const wxString& path, const wxString& text, wxString& failure)
{
    wxString crlf = text;
    // CR LF is first reduced to LF, because the next replacement would otherwise turn an existing
    // "\r\n" into "\r\r\n". "a\r\nb\n" becomes "a\nb\n" and then "a\r\nb\r\n". Line breaks inside
    // quoted fields are converted as well.
    crlf.Replace(wxS("\r\n"), wxS("\n"));
    crlf.Replace(wxS("\n"), wxS("\r\n"));
    const wxScopedCharBuffer bytes = crlf.utf8_str();
    return SaveFileAtomically(
        path,
        [&bytes](wxOutputStream& out) {
            out.Write(bytes.data(), bytes.length());
            // The byte count is compared as well as the stream state, so a short write counts as a
            // failure. Empty text passes with 0 bytes on both sides.
            return out.IsOk() && out.LastWrite() == bytes.length();
        },
        &failure);
}

// That the file could not be written, and why when the system said.
wxString NotWritten(const wxString& path, const wxString& failure)
{
    return wxString::Format(_("The file %s could not be written."), path) +
           (failure.empty() ? wxString() : "\n" + failure);
}
} // namespace

void CCalculationsDialogBase::SetFileChooser(FileChooser chooser)
{
    FileChooserHook() = std::move(chooser);
}

void CCalculationsDialogBase::SetClipboardSink(ClipboardSink sink)
{
    ClipboardHook() = std::move(sink);
}

wxString CCalculationsDialogBase::CommaTextWildcard()
{
    // The exports that write commas whatever the type chosen say so in both types.
    return _("Comma Separated Text File") + wxS(" (*.csv)|*.csv|") + _("Comma Separated Text File") +
           wxS(" (*.txt)|*.txt");
}

wxString CCalculationsDialogBase::WithFilterExtension(const wxString& path, const wxString& wildcard, int filter)
{
    // Any extension already there wins, even one that differs from the chosen type, so "RR.txt"
    // stays as it is whatever the filter says.
    if (path.empty() || !wxFileName(path).GetExt().empty())
        return path;
    // The wildcard's patterns stand at its odd places: "Text|*.csv|Other|*.txt".
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    // Filter 0 reads part 1 and filter 1 reads part 3, which is "*.txt" in the example above. A
    // negative filter counts as 0, and one past the last pattern leaves the path alone.
    const size_t at = 2 * static_cast<size_t>(std::max(filter, 0)) + 1;
    if (at >= parts.size())
        return path;
    const wxString pattern = parts[at];
    // Only a plain "*.ext" names a single extension. The search starts after the leading "*.", so
    // "*.*" and "*.jpg;*.jpeg" are turned away and the path is kept.
    if (!pattern.StartsWith(wxS("*.")) || pattern.find_first_of(wxS(";*?"), 2) != wxString::npos)
        return path;
    // Dropping the star leaves the dot in place: "*.csv" gives ".csv", and "RR" becomes "RR.csv".
    return path + pattern.Mid(1);
}

CCalculationsDialogBase::SFileChoice CCalculationsDialogBase::ChooseFile(const SFileRequest& request)
{
    SFileChoice choice;
    // A chooser set by SetFileChooser replaces the dialog only. Its answer still goes through the
    // extension step below, so it may return a bare name just as a user may type one.
    if (FileChooserHook())
        choice = FileChooserHook()(this, request);
    else
    {
        const long style = request.save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
        wxFileDialog dialog(this, request.message, wxEmptyString, request.default_name, request.wildcard, style,
                            wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
        // Cancelling returns the untouched choice, whose ok is false and whose path is empty.
        if (dialog.ShowModal() != wxID_OK)
            return choice;
        choice.ok = true;
        choice.path = dialog.GetPath();
        choice.filter = dialog.GetFilterIndex();
    }
    // A name typed without an extension takes the chosen type's, as the user expects
    // of a save ("RR" saved as "RR.csv").
    if (choice.ok && request.save)
        choice.path = WithFilterExtension(choice.path, request.wildcard, choice.filter);
    return choice;
}

bool CCalculationsDialogBase::PutOnClipboard(const wxString* text, const wxBitmap* bitmap)
{
    // The sink receives both pointers as given, before any check of the bitmap, so it can be
    // handed a bitmap that is not valid.
    if (ClipboardHook())
        return ClipboardHook()(text, bitmap);
    if (!wxTheClipboard->Open())
        return false;
    bool ok = false;
    // The clipboard takes ownership of the data object, so it is not deleted here. Text goes first
    // if both pointers are set; an invalid bitmap stores nothing and the result stays false.
    if (text)
        ok = wxTheClipboard->SetData(new wxTextDataObject(*text));
    else if (bitmap && bitmap->IsOk())
        ok = wxTheClipboard->SetData(new wxBitmapDataObject(*bitmap));
    // Reached whether or not the data was accepted, because a clipboard left open stays blocked
    // for other users.
    wxTheClipboard->Close();
    return ok;
}

// ---- texts of the table

wxString CCalculationsDialogBase::GetResultsTableText()
{
    wxString text;
    // The clamp keeps each index inside the 256 bits of m_shown_columns, whose test() throws
    // beyond them.
    const int count = std::clamp(m_parameter_count, 0, MAX_PARAMETERS);
    // Starts at parameter 1 and puts a tab before each label, so the first column's heading is
    // left to the caller. With 1 and 3 shown the line is a tab, label 1, a tab, label 3.
    for (int i = 1; i < count; ++i)
        if (m_shown_columns.test(static_cast<size_t>(i)))
            text << wxS('\t') << ColumnLabel(i);
    text << wxS('\n');
    if (!m_results_sheet)
        return text;
    m_results_sheet->SelectAllCells();
    std::vector<wxGridCellCoords> cells;
    for (int r = 0; r < m_results_sheet->GetRowCount(); ++r)
        for (int c = 0; c < m_results_sheet->GetColCount(); ++c)
            cells.emplace_back(r, c);
    text << CResultsSheet::CellsToText(*m_results_sheet, cells);
    return text;
}

wxString CCalculationsDialogBase::GetFullTableText()
{
    // "Sel" heads the first column and joins directly to the tab that opens the header line.
    // Nothing is put between m_text_before_table and "Sel", so that text has to bring its own last
    // line end.
    wxString text = GetTitle() + wxS("\n") + m_text_before_table + _("Sel") + GetResultsTableText() + wxS("\n\n");
    if (m_results_text)
        text << m_results_text->GetValue();
    text << m_text_after_table;
    return text;
}

wxString CCalculationsDialogBase::GetResultsTableHtml(int heading)
{
    wxString html;
    if (heading < 2)
        html << wxS("<h3>") << EscapeHtml(_("Results Table")) << wxS("</h3>\n");
    html << wxS("<br><table border='1' style='font-size:10px;'>") << wxS("<tr>\n");
    const int count = std::clamp(m_parameter_count, 0, MAX_PARAMETERS);
    // Column 0 is always headed, whatever the mask says; the others follow the mask, as in the
    // text forms.
    for (int i = 0; i < count; ++i)
        if (i == 0 || m_shown_columns.test(static_cast<size_t>(i)))
            html << wxS("<th>") << EscapeHtml(ColumnLabel(i)) << wxS("</th>");
    html << wxS("</tr>\n");
    if (m_results_sheet)
    {
        for (int r = 0; r < m_results_sheet->GetRowCount(); ++r)
        {
            html << wxS("<tr>");
            for (int c = 0; c < m_results_sheet->GetColCount(); ++c)
                html << wxS("<td>") << EscapeHtml(m_results_sheet->GetCellText(r, c)) << wxS("</td>");
            html << wxS("</tr>\n");
        }
    }
    html << wxS("</table>\n");
    return html;
}

// The CSV form of GetFullTableText: the same lines, every tab turned into a
// comma and a blank, and a field quoted only where its own comma, quote or
// line break would break the line.
static wxString TableTextAsCsv(CCalculationsDialogBase& dialog, const wxString& title, const wxString& before,
                               const wxString& after)
{
    wxString out;
    AppendCsvText(out, title + wxS("\n"));
    AppendCsvText(out, before);
    const int count = std::clamp(dialog.m_parameter_count, 0, CCalculationsDialogBase::MAX_PARAMETERS);
    out << CsvCell(_("Sel"));
    for (int i = 1; i < count; ++i)
        if (dialog.m_shown_columns.test(static_cast<size_t>(i)))
            out << wxS(", ") << CsvCell(dialog.ColumnLabel(i));
    out << wxS('\n');
    if (CResultsSheet* sheet = dialog.m_results_sheet)
    {
        sheet->SelectAllCells();
        // Cells are read one by one instead of splitting the finished text, so that each is quoted
        // on its own and a line break within a cell cannot be taken for the end of a row.
        for (int r = 0; r < sheet->GetRowCount(); ++r)
        {
            for (int c = 0; c < sheet->GetColCount(); ++c)
            {
                if (c > 0)
                    out << wxS(", ");
                out << CsvCell(sheet->GetCellText(r, c));
            }
            out << wxS('\n');
        }
    }
    out << wxS('\n');
    if (dialog.m_results_text)
        AppendCsvText(out, dialog.m_results_text->GetValue());
    AppendCsvText(out, after);
    return out;
}

wxBitmap CCalculationsDialogBase::GetGraphBitmap()
{
    if (!m_graph_panel)
        return wxBitmap();
    Refresh(true);
    Update();
    const wxSize size = m_graph_panel->GetClientSize();
    // An area without pixels gives an invalid bitmap, which ExportTo reports as having no graph
    // and PutOnClipboard does not store.
    if (size.x < 1 || size.y < 1)
        return wxBitmap();
    // Each part draws itself into the picture, so that it shows what the
    // window shows even while the window is covered or off screen.
    wxBitmap bitmap(size.x, size.y, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(m_graph_panel->GetBackgroundColour()));
    dc.Clear();
    for (wxWindow* child : m_graph_panel->GetChildren())
    {
        // Hidden parts are left out, so the picture has only the axis panels in use.
        if (!child->IsShown())
            continue;
        const wxRect rect = child->GetRect();
        if (rect.width < 1 || rect.height < 1)
            continue;
        wxBitmap part;
        // Each known kind of child has its own way of drawing into a bitmap. A child of any other
        // class leaves the part invalid and is missing from the picture.
        if (auto* chart = dynamic_cast<CkymBaseChart*>(child))
            part = chart->RenderBitmap(rect.width, rect.height);
        else if (auto* axis = dynamic_cast<CAxisPanel*>(child))
        {
            part = wxBitmap(rect.width, rect.height, 24);
            // This context ends with the block and so releases the bitmap before it is drawn
            // below; a bitmap still selected into a memory context must not be drawn into another.
            wxMemoryDC axis_dc(part);
            axis_dc.SetBackground(wxBrush(axis->GetBackgroundColour()));
            axis_dc.Clear();
            axis->DrawAxis(axis_dc);
        }
        else if (auto* multi = dynamic_cast<CMultiYAxisPanel*>(child))
            part = multi->Render();
        // A child's position is relative to the panel, whose client area the picture covers, so it
        // serves directly as the place in the picture.
        if (part.IsOk())
            dc.DrawBitmap(part, rect.GetPosition());
    }
    // The bitmap is released from the context before it is handed out, since callers convert it or
    // put it on the clipboard.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// ---- commands

void CCalculationsDialogBase::OnCopyTable(wxCommandEvent&)
{
    const wxString text = GetFullTableText();
    PutOnClipboard(&text, nullptr);
}

void CCalculationsDialogBase::OnCopyGraph(wxCommandEvent&)
{
    const wxBitmap bitmap = GetGraphBitmap();
    PutOnClipboard(nullptr, &bitmap);
}

bool CCalculationsDialogBase::ExportTo(const wxString& path, const wxString& kind, wxString& error)
{
    error.clear();
    if (kind == wxS("png") || kind == wxS("jpg"))
    {
        // Pictures are handled before the check for results, so a graph can be exported while the
        // table is empty.
        const wxBitmap bitmap = GetGraphBitmap();
        if (!bitmap.IsOk())
        {
            error = _("There is no graph to export.");
            return false;
        }
        wxImage image = bitmap.ConvertToImage();
        const wxBitmapType type = kind == wxS("png") ? wxBITMAP_TYPE_PNG : wxBITMAP_TYPE_JPEG;
        // An image can be saved only through a registered handler. The search avoids registering a
        // second one on later exports, and wxImage owns the handler it is given.
        if (!wxImage::FindHandler(type))
        {
            if (type == wxBITMAP_TYPE_PNG)
                wxImage::AddHandler(new wxPNGHandler);
            else
                wxImage::AddHandler(new wxJPEGHandler);
        }
        wxLogNull quiet;   // the failure is reported below, with the path
        wxString failure;
        if (!SaveFileAtomically(
                path, [&image, type](wxOutputStream& out) { return image.SaveFile(out, type); }, &failure))
        {
            error = NotWritten(path, failure);
            return false;
        }
        return true;
    }
    if (m_row_count <= 0 || m_results.empty())
    {
        error = _("There are no results to export.");
        return false;
    }
    // Every kind other than "png", "jpg" and "csv" is written as tab-separated text.
    const wxString text = kind == wxS("csv")
                              ? TableTextAsCsv(*this, GetTitle(), m_text_before_table, m_text_after_table)
                              : GetFullTableText();
    wxLogNull quiet;
    wxString failure;
    if (!WriteTextFile(path, text, failure))
    {
        error = NotWritten(path, failure);
        return false;
    }
    return true;
}

void CCalculationsDialogBase::ReportExportResult(bool ok, const wxString& path, const wxString& error)
{
    if (ok)
        return;
    // The general message covers an export that returns false without giving a reason, as a
    // derived window's own export might.
    wxMessageBox(error.empty() ? wxString::Format(_("The file %s could not be written."), path) : error,
                 _("Export"), wxOK | wxICON_ERROR | wxCENTRE, this);
}

void CCalculationsDialogBase::OnExport(wxCommandEvent&)
{
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    request.default_name = m_analysis_name;
    request.wildcard = _("Comma Separated Text File") + wxS(" (*.csv)|*.csv|") + _("Tab Separated Text File") +
                       wxS(" (*.txt)|*.txt|") + _("Graph image") + wxS(" (*.png)|*.png|") + _("Graph image") +
                       wxS(" (*.jpg)|*.jpg");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return;
    // The order must match the four types of the wildcard above, because the filter index picks
    // the entry: 2 gives "png". An index outside 0 to 3 falls back to "txt". The chosen type
    // decides the format, not the extension in the path.
    static const wxString kinds[] = {wxS("csv"), wxS("txt"), wxS("png"), wxS("jpg")};
    const wxString kind = choice.filter >= 0 && choice.filter < 4 ? kinds[choice.filter] : wxString(wxS("txt"));
    wxString error;
    bool ok = false;
    {
        // The inner block ends the busy cursor before a message box can open.
        wxBusyCursor busy;
        ok = ExportTo(choice.path, kind, error);
    }
    ReportExportResult(ok, choice.path, error);
}

void CCalculationsDialogBase::OnExportAverageData(wxCommandEvent&)
{
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    request.default_name = m_analysis_name;
    request.wildcard = CommaTextWildcard();
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return;
    wxString error;
    // The filter is not passed on, because both types offered write commas.
    const bool ok = ExportAverageData(choice.path, error);
    ReportExportResult(ok, choice.path, error);
}

// ---- templates

namespace
{
wxString TemplateWildcard()
{
    // Description and pattern are one translatable string, so a translation has to keep the bar
    // and the pattern after it; the dialog and WithFilterExtension both split there.
    return _("Kymra Analysis Template file (*.kymatf)|*.kymatf");
}
} // namespace

void CCalculationsDialogBase::OnSaveTemplate(wxCommandEvent&)
{
    // The controls' values are moved into m_calc_data first, so that the template holds what the
    // window shows now. This happens even if the user then cancels.
    SaveParameterData();
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    request.default_name = m_analysis_name;
    request.wildcard = TemplateWildcard();
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return;
    wxString error;
    m_calc_data.m_column_mask.set(COfflineCalcData::TIME_DISPLAY_MODE_BIT, m_time_format != 0);
    if (!m_calc_data.SaveTemplate(choice.path, error))
        wxMessageBox(error, wxS("Message"), wxOK | wxICON_ERROR | wxCENTRE, this);
}

void CCalculationsDialogBase::OnLoadTemplate(wxCommandEvent&)
{
    SFileRequest request;
    request.save = false;
    request.message = _("Choose a file");
    request.wildcard = TemplateWildcard();
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return;
    // The template is read into a copy, so that a failed load leaves the window's record and
    // controls as they were.
    COfflineCalcData record = m_calc_data;
    wxString error;
    if (!record.LoadTemplate(choice.path, m_calc_data.m_analysis_type, error))
    {
        wxMessageBox(error, wxS("Message"), wxOK | wxCENTRE, this);
        return;
    }
    // The record is replaced before LoadParameterData, which fills the controls from m_calc_data
    // and would otherwise show the old settings.
    m_calc_data = record;
    LoadParameterData();
    m_time_format = m_calc_data.m_column_mask.test(COfflineCalcData::TIME_DISPLAY_MODE_BIT) ? 1 : 0;
    OnUpdateTableColumns();
}
