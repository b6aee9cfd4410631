// The web report of the metabolic analysis window: the Report page and its
// sections, the logo the user chooses, one JPEG picture per graph, the page, and
// "Save as HTML" with its image folder, opened in the default browser.
#include "analysis/metabolic/MetabolicCalculationsDialog.h"

#include "analysis/MetabolicSettings.h"

#include "analysis/MetabolicNormativeData.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/MetabolicReportFiles.h"
#include "shared/ResultsSheet.h"
#include "analysis/ResultsStatistics.h"
#include "channels/DisplayChannel.h"
#include "metabolic/MetabolicCalculationsTable.h"
#include "analysis/metabolic/MetabolicReportPrinting.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"
#include "foundation/HtmlEscape.h"
#include "foundation/TruncateToInt.h"
#include "shared/DefaultApplication.h"
#include "shared/HtmlPrinter.h"
#include "shared/DialogScale.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cmath>

namespace
{
// The position in this array is the heading number used throughout: CreateReport's replace calls,
// its graph table, the item choice of the editor and the [MT-...] markers all refer to it. A new
// entry in the middle shifts them all, and the size 26 is repeated in the loops and range checks.
// The strings are translated when they are read, through ReportHeading, not here.
const char* const REPORT_HEADINGS[26] = {
    "Your Logo", "Date", "Subject Information", "Test Conditions", "Zones", "Calculations", "Table",
    "Normative Data", "Graph: Metabolic: RER, Rel.Vo2, Rel VCO2 vs Time", "Graph: VCO2 vs VO2",
    "Graph: VE vs VO2", "Graph: VE vs VCO2", "Graph: HR,VCO2 vs VO2", "Graph: TV vs VE", "Graph: VE vs Watts",
    "Graph: HR,VO2 vs Watts", "Graph: VO2,VCO2 vs Watts", "Graph: VE,VO2,VCO2 vs Watts", "Graph: REE vs Watts",
    "Graph: % Fat & Carb", "Graph: % Fat vs HR", "Graph: Custom1", "Graph: Custom2", "Graph: Trend MaxHR",
    "Graph: Trend VO2Max", "Graph: Trend VCO2Max"};

// The graph sections of the web page: section bit, graph kind, file, condition.
// Section 16 ("% Fat") shows the fat and carbohydrate graph, 17 ("% Fat vs HR")
// the fat against heart rate, so that each title names its picture.
struct SGraphSection
{
    // The section's number in CMetabolicReport, which is also its row in the checklist and its bit
    // in m_section_flags. It is not a REPORT_HEADINGS index: the zones are section 2 here and
    // heading 4 there.
    int bit;
    // The value CaptureGraph puts in m_current_graph; -1 stands for whichever custom graph
    // m_custom_graph_index selects when the page is built.
    int kind;
    const char* file;
    int needs; // 0 nothing, 1 a heart-rate channel, 2 watts, 3 breath by breath
};
// The loop in CreateWebReport walks this table from front to back, so the order of the rows is the
// order of the pictures on the page. File names have to differ between rows, since the pictures
// share one folder and a repeated name would overwrite the earlier picture.
const SGraphSection GRAPH_SECTIONS[] = {
    {5, 0, "metabolic.jpg", 0},        {6, 1, "vco2_vo2.jpg", 0},         {7, 2, "ve_vo2.jpg", 0},
    {8, 3, "ve_vco2.jpg", 0},          {9, 4, "hrvco2_vo2.jpg", 1},       {10, 5, "tv_ve.jpg", 3},
    {11, 6, "ve_watts.jpg", 2},        {12, 7, "hrvo2_watts.jpg", 2},     {13, 8, "vo2vco2_watts.jpg", 2},
    {14, 9, "vevo2vco2_watts.jpg", 2}, {15, 10, "ree_watts.jpg", 2},      {16, 11, "pct_fat.jpg", 0},
    {17, 12, "fat_hr.jpg", 1},        {18, -1, "custom_graph.jpg", 0},   {19, 13, "trend_hr_graph.jpg", 0},
    {20, 14, "trend_VO2_graph.jpg", 0}, {21, 15, "trend_VCO2_graph.jpg", 0},
};

// A built-in picture of the given size: a blue field with a white frame.
wxImage ReportPicture(int width, int height)
{
    // The blue 66, 139, 202 is the #428bca of the page's panels and of the zones notice cell. The
    // frame is three pixels wide on each side: at width 85 it covers x 0 to 2 and 82 to 84.
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool frame = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
            image.SetRGB(x, y, frame ? 255 : 66, frame ? 255 : 139, frame ? 255 : 202);
        }
    return image;
}

void EnsureJpegHandler()
{
    // Saving as JPEG fails in wxImage while no handler for the type is registered. The handler
    // passed to AddHandler belongs to wxImage afterwards and must not be deleted here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}
} // namespace

wxString CMetabolicCalculationsDialog::ReportHeading(int index)
{
    // The translation is looked up on each call, so the text follows the language in force. An
    // index outside the table gives an empty string instead of reading past the array.
    return index >= 0 && index < 26 ? wxGetTranslation(REPORT_HEADINGS[index]) : wxString();
}

// Copies the report into the controls, the reverse of StoreReportPage and StoreReportSection;
// edits not yet stored are overwritten. It does nothing until both the page's controls and the
// report exist.
void CMetabolicCalculationsDialog::FillReportPage()
{
    if (!m_sections_list || !m_report)
        return;
    m_address_text->ChangeValue(m_report->m_address);
    m_title_text->ChangeValue(m_report->m_title);
    m_graph_width_spin->SetValue(m_report->m_graph_width);
    m_sections_list->Clear();
    // Rows are added in section order and the list is cleared first, so that row number and
    // section number agree. StoreReportPage and OnReportSectionSelected rely on that when they
    // turn a row back into a section.
    for (int i = 0; i < m_report->SectionCount(); ++i)
    {
        m_sections_list->Append(m_report->m_sections[static_cast<size_t>(i)].m_name);
        m_sections_list->Check(static_cast<unsigned>(i), m_report->IsSectionOn(i));
    }
    // Selecting a row from code sends no selection event, so the texts have to be brought up by
    // the explicit ShowReportSection call below. LoadReportTemplateFrom sets the section index to
    // 0 beforehand, which makes the texts match the row selected here.
    if (m_sections_list->GetCount() > 0)
        m_sections_list->SetSelection(0);
    ShowReportSection();
}

void CMetabolicCalculationsDialog::ShowReportSection()
{
    if (!m_report || !m_section_texts[0])
        return;
    // An index left over from a report with more sections falls back to the first one. With no
    // sections at all it is 0 as well, and the empty static section below is shown with its
    // controls hidden.
    if (m_report_section_index < 0 || m_report_section_index >= m_report->SectionCount())
        m_report_section_index = 0;
    const bool any = m_report->SectionCount() > 0;
    static const CMetabolicReportSection none;
    const CMetabolicReportSection& s = any ? m_report->m_sections[static_cast<size_t>(m_report_section_index)] : none;
    // The order before, beside, after is the order of m_section_texts and m_section_labels, and
    // StoreReportSection reads the controls back by the same positions.
    const wxString* texts[3] = {&s.m_text_before, &s.m_text_beside, &s.m_text_after};
    const bool offers[3] = {s.m_offers_text_before, s.m_offers_text_beside, s.m_offers_text_after};
    for (size_t k = 0; k < 3; ++k)
    {
        // The text is set even for a box that is then hidden. StoreReportSection reads all three
        // boxes without asking which are offered, so a hidden box must hold this section's own
        // text or the previous section's text would be written into it.
        m_section_texts[k]->ChangeValue(*texts[k]);
        m_section_texts[k]->Show(any && offers[k]);
        m_section_labels[k]->Show(any && offers[k]);
    }
    // A page the notebook has not sized yet still has the toolkit's stand-in
    // size, and a layout there squeezes its controls below what GTK needs to
    // draw them: it is laid out at least at its best size (the notebook gives
    // it its own size when it is shown).
    if (m_report_page)
    {
        wxSize size = m_report_page->GetSize();
        size.IncTo(m_report_page->GetBestSize());
        m_report_page->SetSize(size);
        m_report_page->Layout();
    }
}

// Writes the three text boxes into the section named by m_report_section_index. It must run before
// that index changes, or the texts on screen would land in another section. Unlike
// ShowReportSection it does not correct an index out of range but leaves the report alone.
void CMetabolicCalculationsDialog::StoreReportSection()
{
    if (!m_report || !m_section_texts[0])
        return;
    if (m_report_section_index < 0 || m_report_section_index >= m_report->SectionCount())
        return;
    CMetabolicReportSection& s = m_report->m_sections[static_cast<size_t>(m_report_section_index)];
    s.m_text_before = m_section_texts[0]->GetValue();
    s.m_text_beside = m_section_texts[1]->GetValue();
    s.m_text_after = m_section_texts[2]->GetValue();
}

void CMetabolicCalculationsDialog::OnReportSectionSelected(wxCommandEvent& event)
{
    // The order matters: the boxes are stored under the old index, then the index moves, then the
    // new section's texts replace them. A selection of -1 or beyond the sections keeps the old
    // index, and the same section is shown again.
    StoreReportSection();
    const int i = event.GetSelection();
    if (i >= 0 && m_report && i < m_report->SectionCount())
        m_report_section_index = i;
    ShowReportSection();
}

// Takes the address, title, graph width and ticks from the controls into the report. The texts of
// the selected section are not part of it, so callers that need those too call StoreReportSection
// as well.
void CMetabolicCalculationsDialog::StoreReportPage()
{
    if (!m_report || !m_sections_list)
        return;
    m_report->m_address = m_address_text->GetValue();
    m_report->m_title = m_title_text->GetValue();
    m_report->m_graph_width = m_graph_width_spin->GetValue();
    // The flags are handled as 32 bits, and shifting 1u by 32 or more would be undefined, hence
    // the limit. Row 5 sets or clears the value 32 and leaves the other bits as they are,
    // including those without a row.
    for (unsigned i = 0; i < 32u && i < m_sections_list->GetCount(); ++i)
    {
        if (m_sections_list->IsChecked(i))
            m_report->m_section_flags |= 1u << i;
        else
            m_report->m_section_flags &= ~(1u << i);
    }
}

bool CMetabolicCalculationsDialog::SaveReportTemplateAs(const wxString& path, wxString& error)
{
    // Edits still sitting in the controls are stored first, since the file is written from
    // m_report and not from the window.
    StoreReportSection();
    StoreReportPage();
    const bool ok = m_report->SaveFile(path, error);
    // Writing turned the address's line breaks into <br>: the page shows what was stored.
    m_address_text->ChangeValue(m_report->m_address);
    return ok;
}

bool CMetabolicCalculationsDialog::LoadReportTemplateFrom(const wxString& path, wxString& error)
{
    // On failure the controls are not refilled, and the caller shows the error text.
    if (!m_report->LoadFile(path, error))
        return false;
    // The template's logo is used only when it still names a picture and the
    // user agrees to publish it; it is copied beside the page as "logo.jpg".
    // Otherwise the template names no logo, and the logo shown stays as it was.
    const wxString named = m_report->m_logo_file;
    m_report->m_logo_file.clear();
    wxString ignored;
    // The tests run from left to right, so the user is asked only about an existing picture file,
    // and nothing is copied before the answer is yes. A failed copy goes into the ignored text: a
    // logo problem does not make loading the template fail.
    if (!named.empty() && wxFileExists(named) && MetabolicReportFiles::IsImageFile(named) &&
        AskUseTemplateLogo(named) && UseLogoFile(named, ignored))
        m_logo_hint_text->SetLabel(wxS("logo.jpg"));
    // Reset before FillReportPage, because the old index may point to another section, or to none,
    // in the newly loaded report.
    m_report_section_index = 0;
    FillReportPage();
    return true;
}

namespace
{
// One question for the whole process, shared by all windows of this class. As a static inside a
// function it is constructed at the first call, so it can be set before any window exists.
CMetabolicCalculationsDialog::LogoQuestion& LogoHook()
{
    static CMetabolicCalculationsDialog::LogoQuestion hook;
    return hook;
}
} // namespace

// Replaces the message box of AskUseTemplateLogo by a callable that gets the path and returns the
// answer. An empty one brings the message box back.
void CMetabolicCalculationsDialog::SetLogoQuestion(LogoQuestion question)
{
    LogoHook() = std::move(question);
}

bool CMetabolicCalculationsDialog::AskUseTemplateLogo(const wxString& path)
{
    if (LogoHook())
        return LogoHook()(path);
    return wxMessageBox(wxString::Format(_("The report template names the logo %s. Use it in the report?"), path),
                        _("Metabolic Report Template"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

void CMetabolicCalculationsDialog::OnLoadReportTemplate(wxCommandEvent&)
{
    SFileRequest request;
    request.save = false;
    request.message = _("Metabolic Report Template");
    request.wildcard = _("Metabolic Report Template(*.kymmrt)|*.kymmrt");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok)
        return;
    wxString error;
    if (!LoadReportTemplateFrom(choice.path, error))
        ShowMessage(error);
}

void CMetabolicCalculationsDialog::OnSaveReportTemplate(wxCommandEvent&)
{
    // Stored before the file dialog opens, so the edits are in m_report even if the user cancels.
    // SaveReportTemplateAs stores them again for callers that come without this handler.
    StoreReportSection();
    StoreReportPage();
    SFileRequest request;
    request.save = true;
    request.message = _("Save Metabolic Report Template");
    request.default_name = wxS("Metabolic Report Template");
    request.wildcard = _("Metabolic Report Template(*.kymmrt)|*.kymmrt");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok)
        return;
    wxString path = choice.path;
    // Added only when the name has no extension: "clinic" becomes "clinic.kymmrt", while
    // "clinic.v2" already has the extension "v2" and stays as typed.
    if (wxFileName(path).GetExt().empty())
        path += wxS(".kymmrt");
    wxString error;
    if (!SaveReportTemplateAs(path, error))
        ShowMessage(error);
}

// Checks the picture, copies it as "logo.jpg" and only then records it in the report, so a failure
// leaves the former logo in force. The reason for a failure is returned in error, and showing it
// is left to the caller.
bool CMetabolicCalculationsDialog::UseLogoFile(const wxString& path, wxString& error)
{
    // Only a picture the user chose goes into the page.
    if (!wxFileExists(path) || !MetabolicReportFiles::IsImageFile(path))
    {
        error = wxString::Format(_("%s is not a JPEG or PNG picture."), path);
        return false;
    }
    // wxFileName takes the last part of a path without a closing separator as a file name, so for
    // "/tmp/run/results" this is "/tmp/run", the folder that contains the results folder. An empty
    // result means there is no place for a copy, and the picture is then used where it lies.
    const wxString working = wxFileName(m_results_folder).GetPath();
    const wxString copy = working + wxFileName::GetPathSeparator() + wxS("logo.jpg");
    // The user may pick the very "logo.jpg" made by an earlier choice. Comparing full paths avoids
    // copying that file onto itself.
    if (!working.empty() && wxFileName(path).GetFullPath() != wxFileName(copy).GetFullPath())
    {
        // Keeps wxWidgets from reporting the failed copy in its own log window; the user gets the
        // message built below instead.
        wxLogNull quiet;
        if (!wxCopyFile(path, copy, true))
        {
            error = wxString::Format(_("Could not copy the logo to %s."), copy);
            return false;
        }
    }
    m_report->m_logo_image_path = working.empty() ? path : copy;
    m_report->m_logo_file = path;
    return true;
}

// The files are tested again at each call, because a picture chosen earlier may have been moved or
// deleted since. An empty result tells the caller that there is no logo to copy.
wxString CMetabolicCalculationsDialog::ReportLogoSource() const
{
    if (!m_report)
        return wxString();
    // The chosen picture, else its copy beside the page (which a template
    // without a usable logo leaves in force).
    for (const wxString* path : {&m_report->m_logo_file, &m_report->m_logo_image_path})
        if (!path->empty() && wxFileExists(*path) && MetabolicReportFiles::IsImageFile(*path))
            return *path;
    return wxString();
}

void CMetabolicCalculationsDialog::OnSelectLogo(wxCommandEvent&)
{
    SFileRequest request;
    request.save = false;
    request.message = _("Please select your logo in jpg format");
    request.wildcard = _("JPEG files (*.jpg)|*.jpg;*.jpeg");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok)
        return;
    wxString error;
    if (!UseLogoFile(choice.path, error))
    {
        ShowMessage(error);
        return;
    }
    // Reached only after the logo was accepted, so after a refusal the hint still names the
    // previous one. It shows the name of the chosen file, not that of the copy.
    m_logo_hint_text->SetLabel(wxFileName(choice.path).GetFullName());
}

// Makes a picture by turning the window's own graph to the wanted kind, letting it paint and
// saving its bitmap in the images folder. The window stays on that graph afterwards; a caller that
// captures a series sets m_current_graph back to GRAPH_TIME and calls ShowSelectedGraph once at
// the end.
wxString CMetabolicCalculationsDialog::CaptureGraph(int kind, const wxString& file)
{
    EnsureJpegHandler();
    m_current_graph = kind;
    ShowSelectedGraph();
    // Paint and idle events run; the user's input waits.
    wxSafeYield(this, true);
    const wxString path = m_report_images_folder + wxFileName::GetPathSeparator() + file;
    const wxBitmap bitmap = GetGraphBitmap();
    if (bitmap.IsOk())
        bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_JPEG);
    return path;
}

// Builds the page that follows the ticked sections, from top to bottom: header, sections 0 to 4,
// the graphs, and the results table as section 22. The result replaces m_report_page_html, the
// string that CreateReport also fills and that saving, printing and preview use.
void CMetabolicCalculationsDialog::CreateWebReport()
{
    EnsureJpegHandler();
    // Brings in the current ticks, title and address. The texts of the selected section are not
    // stored here; OnCreateAndSaveReport does that before it calls this method.
    StoreReportPage();
    const CMetabolicReport& report = *m_report;
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString logo = m_report_images_folder + sep + wxS("logo.jpg");
    const wxString mark = m_report_images_folder + sep + wxS("bykymra.jpg");
    ReportPicture(85, 71).SaveFile(mark, wxBITMAP_TYPE_JPEG);
    // The page always refers to "logo.jpg" in the images folder, so that file is made on every
    // run: from the user's picture if there is one, else from the built-in picture of 248 by 100
    // pixels.
    const wxString logoSource = ReportLogoSource();
    if (!logoSource.empty())
        wxCopyFile(logoSource, logo, true);
    else
        ReportPicture(248, 100).SaveFile(logo, wxBITMAP_TYPE_JPEG);

    SMetabolicWebHeader header;
    header.logo_path = logo;
    header.mark_path = mark;
    header.address = report.m_address;
    header.title = report.m_title;
    header.name = m_name_text->GetValue();
    header.sex = m_sex_choice->GetValue();
    header.age = m_age_spin->GetValue();
    // The header takes metric values, while the spin controls hold the unit chosen beside them,
    // where selection 1 means inches or pounds. So 70 inches become 177.8 cm, and 165 pounds
    // become 75 kg.
    header.height_cm = m_height_units_choice->GetSelection() == 1 ? m_height_spin->GetValue() * 2.54
                                                                   : m_height_spin->GetValue();
    header.weight_kg = m_weight_units_choice->GetSelection() == 1 ? m_weight_spin->GetValue() / 2.2
                                                                   : m_weight_spin->GetValue();
    header.date = m_test_date.IsValid() ? m_test_date.Format(wxS("%x")) : wxString();
    UpdateSubjectAndConditions();

    wxString page = MetabolicWebPageHead() + MetabolicWebHeaderHtml(header);
    if (report.IsSectionOn(0))
        page << report.GetSectionHtml(0, {}, {}, -1);
    if (report.IsSectionOn(1))
        page << report.GetSectionHtml(1, {}, m_test_conditions_html, -1);
    if (report.IsSectionOn(2))
    {
        // Zones need a heart rate. Without a channel the section stays on the page as a row with a
        // notice, unlike the graphs further down, which are left out when their channel is
        // missing.
        if (m_hr_channel >= 0)
            page << report.GetSectionHtml(2, {}, m_zones.GetZonesWebHtml(), -1);
        else
            page << "<tr>\n<td style='background-color: rgb(66, 139, 202);' colspan='4' rowspan='1' ><big ><big>"
                 << _("Zones: No Heart Rate Channel selected.") << "</big></big></td>\n</tr>";
    }
    if (report.IsSectionOn(3))
    {
        // Run just before m_calculations_html is read, so the table reflects the present rows,
        // ticks and settings.
        UpdateCalculationsTable();
        page << report.GetSectionHtml(3, {}, m_calculations_html, -1);
    }
    if (report.IsSectionOn(4))
        page << CMetabolicNormativeData::GetWebRowsHtml();
    for (const SGraphSection& g : GRAPH_SECTIONS)
    {
        // A graph its builder cannot draw leaves its section out: no notice in the
        // middle of the report, no picture of the graph drawn before it.
        if (!report.IsSectionOn(g.bit) || (g.needs == 1 && m_hr_channel < 0) || (g.needs == 2 && !m_has_watts) ||
            (g.needs == 3 && !BreathByBreath()))
            continue;
        // Evaluated at this point, not in the table, because the custom graph in use can change
        // between two reports.
        const int kind = g.kind >= 0 ? g.kind : GRAPH_CUSTOM_1 + m_custom_graph_index;
        page << report.GetGraphSectionHtml(g.bit, CaptureGraph(kind, g.file), {});
    }
    if (report.IsSectionOn(22))
        page << report.GetSectionHtml(22, {}, GetResultsTableHtml(2), -1);
    page << "</tbody></table></body>\n</html>\n";
    m_report_page_html = page;
    // The captures left the window on the last graph drawn, so it is turned back to the time
    // graph.
    m_current_graph = GRAPH_TIME;
    ShowSelectedGraph();
}

namespace
{
// Written into the page itself, so the page needs no style sheet file beside it. It defines the
// panel and page-header classes that CreateReport and BuildResultsPageHtml put into their blocks;
// renaming a class means changing it in both places.
const char* REPORT_PAGE_STYLE =
    "<style>body{font-family:'Helvetica Neue',Helvetica,Arial,sans-serif;font-size:14px;line-height:1.42857143;"
    "color:#333;}h1 small,h1 .small{font-weight:400;line-height:1;color:#999;}.panel{margin-bottom:20px;"
    "background-color:#fff;border:1px solid transparent;border-radius:4px;box-shadow:0 1px 1px rgba(0,0,0,.05);}"
    ".panel-primary{border-color:#428bca;}.page-header{padding-bottom:9px;margin:40px 0 20px;border-bottom:1px "
    "solid #eee;}.panel-heading{padding:10px 15px;border-bottom:1px solid transparent;border-top-right-radius:3px;"
    "border-top-left-radius:3px;color:#fff;background-color:#428bca;border-color:#428bca;}.panel-title{margin-top:"
    "0;margin-bottom:0;font-size:16px;color:inherit;}.panel-body{padding:15px;}.text-center{text-align:center;}"
    "</style>";
} // namespace

// Builds the page from the editor's text in two passes. The first escapes the text and puts a
// short placeholder where each known marker stood; the second swaps the placeholders for generated
// HTML. Were the blocks inserted before the escaping, their own tags would be escaped with the
// text.
void CMetabolicCalculationsDialog::CreateReport()
{
    const wxString sep = wxFileName::GetPathSeparator();
    // The spelling must equal what OnInsertReportItem writes, character for character. Because the
    // heading is translated, a marker is recognised under the translation in which it was
    // inserted.
    auto marker = [](int h) { return wxS("[MT-") + ReportHeading(h) + wxS("]"); };
    // The template's own text is shown as written (only the editor's bare
    // formatting tags format it): escaped piece by piece between the markers,
    // each marker then replaced by its generated block.
    const wxString source = m_report_text ? m_report_text->GetValue() : wxString();
    wxString text;
    size_t at = 0;
    std::vector<int> order;
    while (at < source.length())
    {
        const size_t open = source.find(wxS("[MT-"), at);
        if (open == wxString::npos)
            break;
        int heading = -1;
        // The closing bracket is part of the comparison, so a heading that merely begins like
        // another cannot match it. If two headings had the same translation, the lower number
        // would win.
        for (int h = 0; h < 26 && heading < 0; ++h)
            if (source.compare(open, marker(h).length(), marker(h)) == 0)
                heading = h;
        if (heading < 0)
        {
            // An unknown marker is ordinary text. The text up to and including the four characters
            // "[MT-" is passed on, and the search resumes right behind them, so the loop moves
            // forward each time and a real marker later in the text is still found.
            text << MetabolicTemplateTextHtml(source.Mid(at, open + 4 - at));
            at = open + 4;
            continue;
        }
        // The placeholder is the heading number between the characters 1 and 2: "Hi [MT-Date]"
        // becomes "Hi " followed by \x01, 1, \x02. The closing character keeps heading 1 from
        // matching the beginning of heading 12.
        text << MetabolicTemplateTextHtml(source.Mid(at, open - at)) << wxS("\x01") << heading << wxS("\x02");
        order.push_back(heading);
        at = open + marker(heading).length();
    }
    text << MetabolicTemplateTextHtml(source.Mid(at));
    auto used = [&](int h) { return std::find(order.begin(), order.end(), h) != order.end(); };
    // Replaces each occurrence, so a marker used twice gets its block twice, and does nothing for
    // a heading that is not in the text. That is why the cheap blocks below are replaced without
    // asking used() first.
    auto replace = [&](int h, const wxString& block) {
        text.Replace(wxS("\x01") + wxString::Format(wxS("%d"), h) + wxS("\x02"), block);
    };
    replace(1, wxS("<div class='page-header'><h1>") + _("Metabolic Results") + wxS("<small>") + _("Date") +
                   wxS(": ") + EscapeHtml(m_test_date.IsValid() ? m_test_date.Format(wxS("%x")) : wxString()) +
                   wxS("</small></h1></div>\n"));
    // Asked first because this block also copies a file, which is needless when the text has no
    // logo marker.
    if (used(0))
    {
        const wxString logo = m_report_images_folder + sep + wxS("logo.jpg");
        const wxString logoSource = ReportLogoSource();
        if (!logoSource.empty())
            wxCopyFile(logoSource, logo, true);
        replace(0, wxS("<img src='") + EscapeHtml(logo) + wxS("'><br>"));
    }
    UpdateSubjectAndConditions();
    replace(2, m_subject_html);
    replace(3, m_test_conditions_html);
    replace(7, CMetabolicNormativeData::GetPanelHtml());
    // Has to precede the next line, which reads the m_calculations_html it writes.
    UpdateCalculationsTable();
    replace(5, m_calculations_html);
    replace(6, GetResultsTableHtml(1));
    replace(4, m_zones.GetZonesHtml(m_hr_channel >= 0));
    // Similar to SGraphSection, but heading is an index into REPORT_HEADINGS, and the codes of
    // needs differ: breath by breath is 4 here and 3 there, so rows cannot be moved between the
    // tables unchanged.
    struct SReportGraph
    {
        int heading, kind;
        const char* file;
        int needs; // 1 heart rate, 2 watts, 3 both, 4 breath by breath
    };
    static const SReportGraph graphs[] = {
        {8, 0, "metabolic.jpg", 0},          {9, 1, "vco2_vo2.jpg", 0},       {10, 2, "ve_vo2.jpg", 0},
        {11, 3, "ve_vco2.jpg", 0},           {12, 4, "hrvco2_vo2.jpg", 1},    {13, 5, "tv_ve.jpg", 4},
        {14, 6, "ve_watts.jpg", 2},          {15, 7, "hrvo2_watts.jpg", 3},   {16, 8, "vo2vco2_watts.jpg", 2},
        {17, 9, "vevo2vco2_watts.jpg", 2},   {18, 10, "ree_watts.jpg", 2},    {20, 12, "fat_hr.jpg", 1},
        {19, 11, "pct_fat.jpg", 0},          {21, 16, "custom_graph1.jpg", 0}, {22, 17, "custom_graph2.jpg", 0},
        {23, 13, "trend_hr_graph.jpg", 0},   {24, 14, "trend_VO2_graph.jpg", 0}, {25, 15, "trend_VCO2_graph.jpg", 0},
    };
    for (const SReportGraph& g : graphs)
    {
        // Drawing and saving a picture takes a repaint, so graphs the text does not mention are
        // skipped before any work is done.
        if (!used(g.heading))
            continue;
        const bool hr = m_hr_channel >= 0;
        const bool ok = g.needs == 0 || (g.needs == 1 && hr) || (g.needs == 2 && m_has_watts) ||
                        (g.needs == 3 && hr && m_has_watts) || (g.needs == 4 && BreathByBreath());
        if (!ok)
        {
            // The placeholder is removed even though there is nothing to show; otherwise its
            // control characters and number would remain in the page.
            replace(g.heading, wxString());
            continue;
        }
        wxString title = ReportHeading(g.heading);
        // A custom graph is titled with what the user typed, not with the heading "Custom1" or
        // "Custom2". The index is set before the capture, and since the title is free text it is
        // escaped below.
        if (g.kind >= GRAPH_CUSTOM_1)
        {
            m_custom_graph_index = g.kind - GRAPH_CUSTOM_1;
            title = m_custom_graph_title[static_cast<size_t>(m_custom_graph_index)]->GetValue();
        }
        const wxString path = CaptureGraph(g.kind, g.file);
        replace(g.heading, wxS("<div class='panel panel-primary'>\n<div class='panel-heading'><h3 "
                               "class='panel-title'>") +
                               EscapeHtml(title) + wxS("</h3></div>\n<img  src='") + EscapeHtml(path) +
                               wxS("'></div><br>\n"));
    }
    m_report_page_html = wxS("<!DOCTYPE html>\n<html><head><meta charset='utf-8'>  <meta content='IE=edge' "
                             "http-equiv='X-UA-Compatible'>  <meta content='width=device-width, initial-scale=1' "
                             "name='viewport'>  <title>Metabolic Results</title>  ") +
                         wxString(REPORT_PAGE_STYLE) + wxS("</head>\n<body>\n") + text +
                         wxS("</body>\n</html>\n");
    // The view is looked up by its id and may not be there. The cast then gives null and the
    // display is skipped, while m_report_page_html is set all the same.
    if (auto* view = dynamic_cast<wxHtmlWindow*>(FindWindow(ID_REPORT_HTML)))
        view->SetPage(m_report_page_html);
    m_current_graph = GRAPH_TIME;
    ShowSelectedGraph();
}

void CMetabolicCalculationsDialog::OnCreateReport(wxCommandEvent&)
{
    wxBusyCursor busy;
    CreateReport();
}

void CMetabolicCalculationsDialog::OnCreateAndSaveReport(wxCommandEvent& event)
{
    wxBusyCursor busy;
    // Needed because CreateWebReport stores the page fields and ticks but not the texts being
    // edited. Without it, changes to the section now on screen would be absent from the page.
    StoreReportSection();
    CreateWebReport();
    OnSaveAsHtml(event);
}

// Saves whichever page was built last, by CreateReport or CreateWebReport, together with the
// images folder. ReportFolderQuestion is handed over as a callback, so that the file code can ask
// the user without knowing this window.
bool CMetabolicCalculationsDialog::SaveWebPageAs(const wxString& path, wxString& error)
{
    return MetabolicReportFiles::SaveWebPage(path, m_report_page_html, m_report_images_folder,
                                             [this](const wxString& f) { return ReportFolderQuestion(f); }, error);
}

void CMetabolicCalculationsDialog::OnSaveAsHtml(wxCommandEvent&)
{
    // No page has been built yet, so there is nothing to save and no dialog is opened.
    if (m_report_page_html.empty())
        return;
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    // For a document named "run1" the suggestion is "run1_MetabolicResults"; without a document it
    // is the suffix alone.
    request.default_name = (m_document ? m_document->GetFileName() : wxString()) + wxS("_MetabolicResults");
    request.wildcard = _("Results as webpage(*.html)|*.html");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok)
        return;
    wxString path = choice.path;
    if (wxFileName(path).GetExt().empty())
        path += wxS(".html");
    wxBusyCursor busy;
    wxString error;
    if (!SaveWebPageAs(path, error))
    {
        ShowMessage(error);
        return;
    }
    // The opener starts whether or not a browser is there; only its end tells.
    // The window may be closed by then: the user is told all the same.
    wxWeakRef<CMetabolicCalculationsDialog> self(this);
    // The callback can run after this method has returned, so it holds its own copies of the path
    // and the weak reference. That reference turns null when the window is destroyed, and the
    // message then gets the application's top window as its parent.
    default_application::OpenWatched(path, [self, path](int exitCode) {
        if (exitCode == 0)
            return;
        const wxString text = wxString::Format(_("The report was saved as %s; no web browser could be opened."), path);
        if (self)
            self->ShowMessage(text);
        else
            wxMessageBox(text, _("Metabolic Report"), wxOK | wxICON_INFORMATION, wxTheApp->GetTopWindow());
    });
}

namespace
{
// A small picture of one letter for the bold, italic and underline buttons.
wxBitmap LetterBitmap(wxWindow* window, const wxString& letter, wxFontWeight weight, wxFontStyle style,
                      bool underlined)
{
    // Bitmap and font sizes both go through FromDIP, so the letter keeps its proportion to the
    // button on screens with a higher density.
    const int size = window->FromDIP(18);
    wxBitmap bitmap(size, size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxFont font(wxFontInfo(window->FromDIP(11)).Family(wxFONTFAMILY_SWISS));
    font.SetWeight(weight);
    font.SetStyle(style);
    font.SetUnderlined(underlined);
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    const wxSize extent = dc.GetTextExtent(letter);
    // Centres the letter by its measured size: in an 18 pixel bitmap a letter 8 pixels wide starts
    // at x 5.
    dc.DrawText(letter, (size - extent.x) / 2, (size - extent.y) / 2);
    // The bitmap must be released from the drawing context before it is used elsewhere; a bitmap
    // still selected into one may not be drawn or copied on some platforms.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

void CMetabolicCalculationsDialog::CreateReportEditorTools(wxPanel* panel, wxBoxSizer* sizer)
{
    // The item row, then the formatting row: the long item names keep the
    // choice wide, so the buttons get a row of their own.
    auto* items = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(items, 0, wxEXPAND | wxALL, 2);
    wxArrayString names;
    // Filled in heading order and without sorting, because OnInsertReportItem takes the selected
    // row directly as the heading number.
    for (int h = 0; h < 26; ++h)
        names.Add(ReportHeading(h));
    m_report_item_choice =
        new wxChoice(panel, ID_REPORT_FIELD, wxDefaultPosition, wxSize(ScaledPixels(220), -1), names);
    items->Add(m_report_item_choice, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    items->Add(new wxButton(panel, ID_INSERT_FIELD, _("Insert")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(tools, 0, wxALL, 2);
    const wxSize small(ScaledPixels(25), ScaledPixels(20));
    // The first element spells out the pair type so that the type of the whole list can be deduced
    // from it; the other two are converted to it.
    for (auto [id, label] :
         {std::pair<int, const char*>{ID_HEADING_1, "H1"}, {ID_HEADING_2, "H2"}, {ID_HEADING_3, "H3"}})
        tools->Add(new wxButton(panel, id, wxString::FromAscii(label), wxDefaultPosition, small, wxBU_EXACTFIT), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 2);
    struct SLetter
    {
        int id;
        const char* letter;
        wxFontWeight weight;
        wxFontStyle style;
        bool underlined;
        const char* tip;
    };
    const SLetter letters[] = {{ID_BOLD, "B", wxFONTWEIGHT_BOLD, wxFONTSTYLE_NORMAL, false, "Bold"},
                               {ID_ITALIC, "I", wxFONTWEIGHT_NORMAL, wxFONTSTYLE_ITALIC, false, "Italic"},
                               {ID_UNDERLINE, "U", wxFONTWEIGHT_NORMAL, wxFONTSTYLE_NORMAL, true, "Underline"}};
    for (const SLetter& l : letters)
    {
        auto* button = new wxBitmapButton(
            panel, l.id, LetterBitmap(panel, wxString::FromAscii(l.letter), l.weight, l.style, l.underlined));
        // The tips stand as plain literals in the table and are translated here, when the button
        // is made.
        button->SetToolTip(wxGetTranslation(l.tip));
        tools->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    }
}

void CMetabolicCalculationsDialog::OnOpenReportEditor(wxCommandEvent&)
{
    if (!m_notebook || !m_report_editor_panel || !m_report_view_panel)
        return;
    // The two panels join the notebook together at the first opening, so testing one of them is
    // enough. Later calls just turn to the editor page and do not add the pages again.
    if (m_notebook->FindPage(m_report_editor_panel) == wxNOT_FOUND)
    {
        // The toolkit's notebook turns only to a page that is shown.
        m_report_editor_panel->Show();
        m_report_view_panel->Show();
        m_notebook->AddPage(m_report_editor_panel, _("Report Editor"), false);
        m_notebook->AddPage(m_report_view_panel, _("Report View"), false);
    }
    m_notebook->SetSelection(static_cast<size_t>(m_notebook->FindPage(m_report_editor_panel)));
}

// Puts a pair of tags around the selected text, or at the caret if nothing is selected. With "VO2"
// selected, bold gives "<b>VO2</b>".
void CMetabolicCalculationsDialog::WrapReportSelection(const wxString& open, const wxString& close)
{
    if (!m_report_text)
        return;
    long from = 0, to = 0;
    m_report_text->GetSelection(&from, &to);
    // Read before Replace, which removes the selected text from the control.
    const wxString selected = m_report_text->GetStringSelection();
    if (from != to)
        m_report_text->Replace(from, to, open + selected + close);
    else
    {
        const long at = m_report_text->GetInsertionPoint();
        m_report_text->Replace(at, at, open + close);
        // The caret between the tags, where the text goes.
        m_report_text->SetInsertionPoint(at + static_cast<long>(open.length()));
    }
    // Typing goes on in the editor, not on the button just pressed.
    m_report_text->SetFocus();
}

void CMetabolicCalculationsDialog::OnHeading1(wxCommandEvent&)
{
    WrapReportSelection(wxS("<h1>"), wxS("</h1>"));
}

void CMetabolicCalculationsDialog::OnHeading2(wxCommandEvent&)
{
    WrapReportSelection(wxS("<h2>"), wxS("</h2>"));
}

void CMetabolicCalculationsDialog::OnHeading3(wxCommandEvent&)
{
    WrapReportSelection(wxS("<h3>"), wxS("</h3>"));
}

void CMetabolicCalculationsDialog::OnBold(wxCommandEvent&)
{
    WrapReportSelection(wxS("<b>"), wxS("</b>"));
}

void CMetabolicCalculationsDialog::OnItalic(wxCommandEvent&)
{
    WrapReportSelection(wxS("<i>"), wxS("</i>"));
}

void CMetabolicCalculationsDialog::OnUnderline(wxCommandEvent&)
{
    WrapReportSelection(wxS("<u>"), wxS("</u>"));
}

void CMetabolicCalculationsDialog::OnInsertReportItem(wxCommandEvent&)
{
    if (!m_report_text || !m_report_item_choice)
        return;
    const int item = m_report_item_choice->GetSelection();
    // No tag can be formed before an item is chosen.
    if (item < 0 || item >= 26)
    {
        ShowMessage(_("Choose a report item first."));
        return;
    }
    // The same spelling as the marker that CreateReport looks for. The line break ends the line,
    // so the next item or text starts on a new one.
    m_report_text->WriteText(wxS("[MT-") + ReportHeading(item) + wxS("]\n"));
    m_report_text->SetFocus();
}

void CMetabolicCalculationsDialog::OnPrintReport(wxCommandEvent&)
{
    // There may be no printer object, and the user is then told so. What is printed is the page
    // built last, not the editor's present text.
    IHtmlPrinter* printer = IHtmlPrinter::Get();
    if (!printer)
    {
        ShowMessage(_("Printing is not available."));
        return;
    }
    printer->PrintHtml(m_report_page_html, m_report_images_folder);
}

void CMetabolicCalculationsDialog::OnPreviewReport(wxCommandEvent&)
{
    wxString error;
    if (!MetabolicReportPrinting::ShowPreview(this, m_report_page_html, m_report_images_folder, error))
        ShowMessage(error);
}

bool CMetabolicCalculationsDialog::PrintReportToFile(const wxString& path, wxString& error)
{
    return MetabolicReportPrinting::PrintToFile(m_report_page_html, m_report_images_folder, path, error);
}

namespace
{
// "%g" whatever the locale.
wxString GNumber(double v)
{
    // Six significant digits without trailing zeros: 177.8 stays "177.8" and 75.0 becomes "75".
    // The replacement covers locales in which the decimal sign is a comma.
    wxString s = wxString::Format(wxS("%g"), v);
    s.Replace(wxS(","), wxS("."));
    return s;
}
} // namespace

// Returns null without a document or a chosen volume channel. BuildResultsPageHtml accepts null
// and then leaves out the rows that come from the channel's settings.
const CDisplayChannel* CMetabolicCalculationsDialog::VolumeDisplayChannel() const
{
    const int n = ChosenChannel(CH_VOLUME);
    return m_document && n >= 0 ? m_document->FindDsplChannelByMappedIndex(n) : nullptr;
}

// Writes three pieces for the pages: m_results_heading, m_subject_html and m_test_conditions_html.
// It also brings m_subject up to date from the controls and may set m_stpd_to_btps, so calling it
// changes more than the HTML.
void CMetabolicCalculationsDialog::BuildResultsPageHtml(const CDisplayChannel* volume)
{
    // The controls are read into the subject first, since the metric values are to be derived from
    // the current entries.
    UpdateSubjectFromControls();
    m_subject.UpdateMetricValues();
    const bool inches = m_height_units_choice->GetSelection() == 1;
    const bool pounds = m_weight_units_choice->GetSelection() == 1;
    // Everything is first brought to centimetres and kilograms, then shown in both units. The same
    // factors are used in both directions, so an entry of 70 inches appears as 177.8 (cm) and
    // again as 70 (in).
    const double heightCm = inches ? m_height_spin->GetValue() * 2.54 : m_height_spin->GetValue();
    const double weightKg = pounds ? m_weight_spin->GetValue() / 2.2 : m_weight_spin->GetValue();
    m_results_heading = _("<h1>Metabolic Results <small>Date: ") +
                        (m_test_date.IsValid() ? m_test_date.Format(wxS("%x")) : wxString()) +
                        wxS("</small></h1>\n");

    wxString s = wxS("<div class='panel panel-primary'>\n<div class='panel-heading'><h3 class='panel-title'>") +
                 _("Patient Information") +
                 wxS("</h3></div>\n<div class='panel-body'><table style='width: 100%;' border='1' cellpadding='1' "
                     "cellspacing='1'>\n");
    // Label and cells go into the table as they are, so a caller must pass free text through
    // EscapeHtml, as the name and sex rows do.
    auto row = [&s](const wxString& label, const wxString& cells) {
        s << "<tr><td>" << label << "</td><td>" << cells << "</td></tr>\n";
    };
    row(_("Name"), EscapeHtml(m_name_text->GetValue()));
    row(_("Age"), wxString::Format(wxS("%d"), m_age_spin->GetValue()));
    row(_("Sex"), EscapeHtml(m_sex_choice->GetValue()));
    row(_("Height"), GNumber(heightCm) + wxS(" (cm) ") + GNumber(heightCm / 2.54) + wxS(" (in)"));
    row(_("Weight"), GNumber(weightKg) + wxS(" (kg) ") + GNumber(weightKg * 2.2) + wxS(" (lb)"));
    const int systolic = m_bp_systolic_spin->GetValue(), diastolic = m_bp_diastolic_spin->GetValue();
    // The row appears only if both values exceed 10; 120 and 80 give "120 / 80", while a value
    // left at 10 or below omits it.
    if (systolic > 10 && diastolic > 10)
        row(_("Blood Pressure"), GNumber(systolic) + wxS(" / ") + GNumber(diastolic) + wxS(" "));
    s << "</table></div></div>\n";
    m_subject_html = s;

    wxString t;
    t << _("Protocol") << ":\t" << EscapeHtml(m_protocol_text->GetValue()) << "<br>\n";
    t << _("Average every") << wxString::Format(wxS(":\t%d (sec)<br>\n"), m_average_spin->GetValue());
    t << "<table border='1' cellpadding='1' cellspacing='1'>\n";
    auto cell = [&t](const wxString& label, const wxString& value) {
        t << "<tr><td>" << label << "</td><td>" << value << "</td></tr>\n";
    };
    cell(_("Inspired") + wxS(" ") + _("O2"), FormatFixedCLocale(m_inspired_o2_spin->GetValue(), 2) + wxS(" %"));
    cell(_("Inspired") + wxS(" ") + _("CO2"), FormatFixedCLocale(m_inspired_co2_spin->GetValue(), 2) + wxS(" %"));
    // The flow control may not exist in this window and then counts as 0. The test uses the whole
    // part, so 0.9 gives no row and 1.0 does.
    const double flow = m_analyzer_flow_spin ? m_analyzer_flow_spin->GetValue() : 0.0;
    if (static_cast<int>(flow) > 0)
        cell(_("Gas Analyzer flow rate"), FormatFixedCLocale(flow, 0) + wxS(" (ml/min)"));
    const CCompChannelSettings* settings = volume ? volume->GetCompSettings() : nullptr;
    // The settings must hold at least three values, because the entries 1 and 2 are read below as
    // temperature and humidity.
    if (settings && settings->m_extraParameters.size() > 2)
    {
        const std::vector<double>& p = settings->m_extraParameters;
        const double pb = MetabolicSettings::BarometricPressure(p, settings->m_contextBarometricPressure);
        cell(_("Barometric Pressure"), FormatFixedCLocale(pb, 1) + wxS(" mmHg"));
        const wxString where = BreathByBreath() ? _("Inspired") : _("Chamber");
        cell(where + wxS(" ") + _("Temperature"), FormatFixedCLocale(p[1], 1) + wxS(" deg "));
        cell(where + wxS(" ") + _("Humidity"), FormatFixedCLocale(p[2], 1) + wxS(" mmHg"));
        // A pressure at or below the water vapour's 47 mmHg gives no factor.
        if (std::isfinite(pb) && pb > 47)
        {
            m_stpd_to_btps = MetabolicSettings::BtpsFactor(p, settings->m_contextBarometricPressure, m_stpd_to_btps);
            cell(_("STPD to BTPS"), FormatFixedCLocale(m_stpd_to_btps, 3));
        }
    }
    t << "</table>\n";
    m_test_conditions_html = t;
}

// Collects the rows, means and thresholds, has BuildMetabolicCalculationsTable make the HTML and
// takes the changed state back into the members. m_columns must be set, since it is used without a
// test.
void CMetabolicCalculationsDialog::UpdateCalculationsTable()
{
    const CMetabolicColumns& c = *m_columns;
    SMetabolicCalculationsInput in;
    const int n = static_cast<int>(m_results.size());
    for (int r = 0; r < n; ++r)
    {
        in.rel_vo2.push_back(Value(r, c.rel_vo2));
        in.rel_vco2.push_back(Value(r, c.rel_vco2));
        in.hr.push_back(Value(r, c.hr));
        // The zone list may be shorter than the results; rows beyond its end get -1.
        in.zone.push_back(static_cast<size_t>(r) < m_zones.row_zone.size() ? m_zones.row_zone[static_cast<size_t>(r)]
                                                                           : -1);
        // Keeps the first row that reaches the maximum, since the index is no longer negative
        // after a match. The heart rate is compared by its whole part: 181.7 counts as a maximum
        // of 181.
        if (in.max_hr_row < 0 && TruncateToInt32(Value(r, c.hr)) == m_max_hr)
            in.max_hr_row = r;
    }
    in.has_hr_channel = ChosenChannel(CH_HR) >= 0;
    in.at_value = m_at.at_x;
    in.lower_slope = m_at.pre_slope;
    in.lower_intercept = m_at.pre_intercept;
    in.average_seconds = m_average_spin->GetValue();
    in.max_hr = m_max_hr;
    in.max_rel_vo2 = m_max_rel_vo2;
    in.max_rel_vco2 = m_max_rel_vco2;
    in.test_start = m_test_date;
    // The means of the ticked rows, formatted as the results' "Mean" row shows them.
    std::vector<bool> ticked(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        ticked[static_cast<size_t>(r)] = IsRowTicked(r);
    const std::vector<SParameterStatistics> stats =
        ComputeResultStatistics(m_results, ticked, m_columns->count, m_blank_if_minus_one);
    // Gives an empty text when the column is out of range or has no mean. A negative column
    // becomes a very large size_t in the cast, so the one comparison covers it too.
    auto mean = [&](int column) {
        const size_t col = static_cast<size_t>(column);
        return col < stats.size() && stats[col].mean ? FormatValueCell(column, *stats[col].mean) : wxString();
    };
    in.mean_rer = mean(c.rer);
    in.mean_ree = mean(c.ree);
    // This column is given as a fixed number while its neighbours come from CMetabolicColumns, so
    // a change to the column order has to be followed here by hand.
    in.mean_mets = mean(8);
    in.mean_ve = mean(c.ve);
    // The state goes in and out: the builder gets the values of the previous run and may replace
    // them, and the lines after the call store them again. The heart rates enter as whole numbers,
    // 92.6 as 92. A field added to the state needs a line on both sides of the call, or its value
    // is lost between runs.
    SMetabolicCalculationsState state;
    state.hr_at_base = TruncateToInt32(m_hr_at_base);
    state.vo2_at_base = m_vo2_at_base;
    state.vco2_at_base = m_vco2_at_base;
    state.hr_at_threshold = TruncateToInt32(m_hr_at_at_table);
    state.vco2_at_threshold = m_vco2_at_at;
    m_calculations_html = BuildMetabolicCalculationsTable(in, state, m_subject);
    m_hr_at_base = state.hr_at_base;
    m_vo2_at_base = state.vo2_at_base;
    m_vco2_at_base = state.vco2_at_base;
    m_hr_at_at_table = state.hr_at_threshold;
    m_vco2_at_at = state.vco2_at_threshold;
}
