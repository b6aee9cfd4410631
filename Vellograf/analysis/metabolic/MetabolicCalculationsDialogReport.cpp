// The web report of the metabolic analysis window: the Report page and its
// sections, the logo the user chooses, one JPEG picture per graph, the page, and
// "Save as HTML" with its image folder, opened in the default browser.
#include "analysis/metabolic/MetabolicCalculationsDialog.h"

#include "analysis/MetabolicNormativeData.h"
#include "analysis/MetabolicReportFiles.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/HtmlEscape.h"

#include <wx/checklst.h>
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

#include <algorithm>

namespace
{
const char* const REPORT_HEADINGS[26] = {
    "Your Logo", "Date", "Subject Information", "Test Conditions", "Zones", "Calculations", "Table",
    "Normative Data", "Graph: Metabolic: RER, Rel.Vo2, Rel VCO2 vs Time", "Graph: VCO2 vs VO2",
    "Graph: VE vs VO2", "Graph: VE vs VCO2", "Graph: HR,VCO2 vs VO2", "Graph: TV vs VE", "Graph: VE vs Watts",
    "Graph: HR,VO2 vs Watts", "Graph: VO2,VCO2 vs Watts", "Graph: VE,VO2,VCO2 vs Watts", "Graph: REE vs Watts",
    "Graph: % Fat & Carb", "Graph: % Fat vs HR", "Graph: Custom1", "Graph: Custom2", "Graph: Trend MaxHR",
    "Graph: Trend VO2Max", "Graph: Trend VCO2Max"};

// The graph sections of the web page: section bit, graph kind, file, condition.
struct SGraphSection
{
    int bit;
    int kind;
    const char* file;
    int needs; // 0 nothing, 1 a heart-rate channel, 2 watts, 3 breath by breath
};
const SGraphSection GRAPH_SECTIONS[] = {
    {5, 0, "metabolic.jpg", 0},        {6, 1, "vco2_vo2.jpg", 0},         {7, 2, "ve_vo2.jpg", 0},
    {8, 3, "ve_vco2.jpg", 0},          {9, 4, "hrvco2_vo2.jpg", 1},       {10, 5, "tv_ve.jpg", 3},
    {11, 6, "ve_watts.jpg", 2},        {12, 7, "hrvo2_watts.jpg", 2},     {13, 8, "vo2vco2_watts.jpg", 2},
    {14, 9, "vevo2vco2_watts.jpg", 2}, {15, 10, "ree_watts.jpg", 2},      {16, 12, "fat_hr.jpg", 1},
    {17, 11, "pct_fat.jpg", 0},        {18, -1, "custom_graph.jpg", 0},   {19, 13, "trend_hr_graph.jpg", 0},
    {20, 14, "trend_VO2_graph.jpg", 0}, {21, 15, "trend_VCO2_graph.jpg", 0},
};

// A built-in picture of the given size: a blue field with a white frame.
wxImage ReportPicture(int width, int height)
{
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
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
}
} // namespace

wxString CMetabolicCalculationsDialog::ReportHeading(int index)
{
    return index >= 0 && index < 26 ? wxGetTranslation(REPORT_HEADINGS[index]) : wxString();
}

void CMetabolicCalculationsDialog::FillReportPage()
{
    if (!m_sections_list || !m_report)
        return;
    m_address_text->ChangeValue(m_report->m_address);
    m_title_text->ChangeValue(m_report->m_title);
    m_graph_width_spin->SetValue(m_report->m_graph_width);
    m_sections_list->Clear();
    for (int i = 0; i < CMetabolicReport::SECTIONS; ++i)
    {
        m_sections_list->Append(m_report->m_sections[static_cast<size_t>(i)].title);
        m_sections_list->Check(static_cast<unsigned>(i), m_report->IsSectionOn(i));
    }
    m_sections_list->SetSelection(m_report_section_index);
    ShowSectionTexts();
}

void CMetabolicCalculationsDialog::ShowSectionTexts()
{
    if (!m_report)
        return;
    const CMetabolicReportSection& s = m_report->m_sections[static_cast<size_t>(m_report_section_index)];
    m_section_texts[0]->ChangeValue(s.before);
    m_section_texts[1]->ChangeValue(s.side);
    m_section_texts[2]->ChangeValue(s.after);
}

void CMetabolicCalculationsDialog::StoreSectionTexts()
{
    if (!m_report || !m_section_texts[0])
        return;
    CMetabolicReportSection& s = m_report->m_sections[static_cast<size_t>(m_report_section_index)];
    s.before = m_section_texts[0]->GetValue();
    s.side = m_section_texts[1]->GetValue();
    s.after = m_section_texts[2]->GetValue();
}

void CMetabolicCalculationsDialog::OnReportSectionSelected(wxCommandEvent& event)
{
    StoreSectionTexts();
    const int i = event.GetSelection();
    if (i >= 0 && i < CMetabolicReport::SECTIONS)
        m_report_section_index = i;
    ShowSectionTexts();
}

void CMetabolicCalculationsDialog::StoreReportSettings()
{
    if (!m_report || !m_sections_list)
        return;
    m_report->m_address = m_address_text->GetValue();
    m_report->m_title = m_title_text->GetValue();
    m_report->m_graph_width = m_graph_width_spin->GetValue();
    for (unsigned i = 0; i < static_cast<unsigned>(CMetabolicReport::SECTIONS) && i < m_sections_list->GetCount(); ++i)
    {
        if (m_sections_list->IsChecked(i))
            m_report->m_section_flags |= 1u << i;
        else
            m_report->m_section_flags &= ~(1u << i);
    }
}

void CMetabolicCalculationsDialog::OnReportTemplate(wxCommandEvent&)
{
    ShowMessage(_("Report templates are not available in this version."));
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
    // Only a picture the user chose goes into the page.
    if (!MetabolicReportFiles::IsImageFile(choice.path))
    {
        ShowMessage(wxString::Format(_("%s is not a JPEG or PNG picture."), choice.path));
        return;
    }
    m_report->m_logo_file = choice.path;
    m_logo_hint_text->SetLabel(wxFileName(choice.path).GetFullName());
}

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

void CMetabolicCalculationsDialog::CreateWebReport()
{
    EnsureJpegHandler();
    StoreReportSettings();
    const CMetabolicReport& report = *m_report;
    const wxString sep = wxFileName::GetPathSeparator();
    const wxString logo = m_report_images_folder + sep + wxS("logo.jpg");
    const wxString mark = m_report_images_folder + sep + wxS("bykymra.jpg");
    ReportPicture(85, 71).SaveFile(mark, wxBITMAP_TYPE_JPEG);
    if (!report.m_logo_file.empty() && wxFileExists(report.m_logo_file) &&
        MetabolicReportFiles::IsImageFile(report.m_logo_file))
        wxCopyFile(report.m_logo_file, logo, true);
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
        if (m_hr_channel >= 0)
            page << report.GetSectionHtml(2, {}, m_zones.GetZonesWebHtml(), -1);
        else
            page << "<tr>\n<td style='background-color: rgb(66, 139, 202);' colspan='4' rowspan='1' ><big ><big>"
                 << _("Zones: No Heart Rate Channel selected.") << "</big></big></td>\n</tr>";
    }
    if (report.IsSectionOn(3))
    {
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
        const int kind = g.kind >= 0 ? g.kind : GRAPH_CUSTOM_1 + m_custom_graph_index;
        page << report.GetGraphSectionHtml(g.bit, CaptureGraph(kind, g.file), {});
    }
    if (report.IsSectionOn(22))
        page << report.GetSectionHtml(22, {}, GetResultsTableHtml(2), -1);
    page << "</tbody></table></body>\n</html>\n";
    m_report_page_html = page;
    m_current_graph = GRAPH_TIME;
    ShowSelectedGraph();
}

namespace
{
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

void CMetabolicCalculationsDialog::CreateReport()
{
    const wxString sep = wxFileName::GetPathSeparator();
    auto marker = [](int h) { return wxS("[MT-") + ReportHeading(h) + wxS("]"); };
    // The template's own text is shown as written: escaped piece by piece
    // between the markers, each marker then replaced by its generated block.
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
        for (int h = 0; h < 26 && heading < 0; ++h)
            if (source.compare(open, marker(h).length(), marker(h)) == 0)
                heading = h;
        if (heading < 0)
        {
            text << EscapeHtml(source.Mid(at, open + 4 - at));
            at = open + 4;
            continue;
        }
        text << EscapeHtml(source.Mid(at, open - at)) << wxS("\x01") << heading << wxS("\x02");
        order.push_back(heading);
        at = open + marker(heading).length();
    }
    text << EscapeHtml(source.Mid(at));
    auto used = [&](int h) { return std::find(order.begin(), order.end(), h) != order.end(); };
    auto replace = [&](int h, const wxString& block) {
        text.Replace(wxS("\x01") + wxString::Format(wxS("%d"), h) + wxS("\x02"), block);
    };
    replace(1, wxS("<div class='page-header'><h1>") + _("Metabolic Results") + wxS("<small>") + _("Date") +
                   wxS(": ") + EscapeHtml(m_test_date.IsValid() ? m_test_date.Format(wxS("%x")) : wxString()) +
                   wxS("</small></h1></div>\n"));
    if (used(0))
    {
        const wxString logo = m_report_images_folder + sep + wxS("logo.jpg");
        if (m_report && !m_report->m_logo_file.empty() && MetabolicReportFiles::IsImageFile(m_report->m_logo_file))
            wxCopyFile(m_report->m_logo_file, logo, true);
        replace(0, wxS("<img src='") + EscapeHtml(logo) + wxS("'><br>"));
    }
    UpdateSubjectAndConditions();
    replace(2, m_subject_html);
    replace(3, m_test_conditions_html);
    replace(7, CMetabolicNormativeData::GetPanelHtml());
    UpdateCalculationsTable();
    replace(5, m_calculations_html);
    replace(6, GetResultsTableHtml(1));
    replace(4, m_zones.GetZonesHtml(m_hr_channel >= 0));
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
        if (!used(g.heading))
            continue;
        const bool hr = m_hr_channel >= 0;
        const bool ok = g.needs == 0 || (g.needs == 1 && hr) || (g.needs == 2 && m_has_watts) ||
                        (g.needs == 3 && hr && m_has_watts) || (g.needs == 4 && BreathByBreath());
        if (!ok)
        {
            replace(g.heading, wxString());
            continue;
        }
        wxString title = ReportHeading(g.heading);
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
    StoreSectionTexts();
    CreateWebReport();
    OnSaveAsHtml(event);
}

bool CMetabolicCalculationsDialog::SaveWebPageAs(const wxString& path, wxString& error)
{
    return MetabolicReportFiles::SaveWebPage(path, m_report_page_html, m_report_images_folder,
                                             [this](const wxString& f) { return ReportFolderQuestion(f); }, error);
}

void CMetabolicCalculationsDialog::OnSaveAsHtml(wxCommandEvent&)
{
    if (m_report_page_html.empty())
        return;
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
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
    // A file URL to the toolkit's browser call: no shell sees the name.
    const wxString url = wxFileName::FileNameToURL(wxFileName(path));
    const bool opened = BrowserHook() ? BrowserHook()(url) : wxLaunchDefaultBrowser(url);
    if (!opened)
        ShowMessage(wxString::Format(_("The report was saved as %s; no web browser could be opened."), path));
}
