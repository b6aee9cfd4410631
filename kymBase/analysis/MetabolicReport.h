#pragma once
// The report settings of the metabolic analysis (logo, address, title, graph
// width, the sections with three texts each and a selection word), the report
// template file (".kymmrt", one report block, CR LF and the C locale) and the
// rows of the web page built from them. Every text that comes from the user or
// from a file (subject, address, title, section texts, image paths) is escaped,
// so that it shows as written and can add no markup or script to the page.
#include <wx/string.h>

#include <cstdint>
#include <vector>

class wxCLocaleTextInputStream;
class wxCLocaleTextOutputStream;
class wxInputStream;
class wxOutputStream;

class CMetabolicReportSection
{
public:
    CMetabolicReportSection() = default;
    CMetabolicReportSection(const CMetabolicReportSection&) = default;
    CMetabolicReportSection& operator=(const CMetabolicReportSection&) = default;
    virtual ~CMetabolicReportSection() = default;

    // 0, or 28 when the stream is not usable (nothing written).
    int WriteFile(wxCLocaleTextOutputStream& out) const;
    // Reads the section whose "BEGIN_METABOLIC_SECTION" line was just read;
    // 0, or 29 when the stream is not usable. The three offers-flags stay.
    int ReadFile(wxCLocaleTextInputStream& in);
    // The section's table rows: title, texts, then the content (generated HTML,
    // taken as it is) or the image; width below 1 leaves the image its own width.
    wxString GetHtml(const wxString& imagePath, const wxString& content, int width) const;

    wxString m_text_before;
    wxString m_text_beside;
    wxString m_text_after;
    wxString m_name;
    bool m_offers_text_before = true;
    bool m_offers_text_beside = true;
    bool m_offers_text_after = true;
};

class CMetabolicReport
{
public:
    // Sections of the default report.
    static constexpr int SECTIONS = 23;
    // A template holds at most this many sections; more are passed over (only
    // the first 32 can be selected anyway).
    static constexpr size_t MAX_SECTIONS = 256;
    static constexpr int MAX_GRAPH_WIDTH = 10000;

    CMetabolicReport() { CreateDefaultReport(); }
    CMetabolicReport(const CMetabolicReport&) = default;
    CMetabolicReport& operator=(const CMetabolicReport&) = default;
    virtual ~CMetabolicReport() = default;

    // The 23 default sections, title, width 300 and selection; the logo file
    // name stays.
    void CreateDefaultReport();
    void Reset() { CreateDefaultReport(); }

    // The report block. Writing turns the address's line breaks into "<br>" in
    // the report itself. 0, or 28 / 29 for an unusable stream.
    int WriteFile(wxOutputStream& stream);
    // `foundBlock`, when given, tells whether a "BEGIN_METABOLIC_REPORT" line was met.
    int ReadFile(wxInputStream& stream, bool* foundBlock = nullptr);
    // The template file, written through a temporary file beside it (the old
    // file stays when writing fails). False with `error` naming the file.
    bool SaveFile(const wxString& path, wxString& error);
    bool LoadFile(const wxString& path, wxString& error);

    // The rows of section i (nothing for a section the report does not have).
    wxString GetSectionHtml(int i, const wxString& imagePath, const wxString& content, int width) const;
    wxString GetGraphSectionHtml(int i, const wxString& imagePath, const wxString& content) const
    {
        return GetSectionHtml(i, imagePath, content, m_graph_width);
    }
    // The rows of the normative VO2max tables.
    static wxString GetNormativeDataHtml();
    bool IsSectionOn(int i) const
    {
        return i >= 0 && i < 32 && static_cast<size_t>(i) < m_sections.size() && ((m_section_flags >> i) & 1u);
    }
    int SectionCount() const { return static_cast<int>(m_sections.size()); }

    wxString m_logo_image_path;
    wxString m_address;
    wxString m_title;
    std::vector<CMetabolicReportSection> m_sections;
    uint32_t m_section_flags = 0xFFFFFFFFu;
    int32_t m_graph_width = 300;
    wxString m_logo_file;
};

// The address as the page shows it: each piece between line breaks or "<br>"
// marks escaped, the pieces joined by "<br>".
wxString MetabolicAddressHtml(const wxString& address);

// A report template's own text as the page shows it: escaped, except for the
// bare formatting tags the report editor writes (<h1> to <h3>, <b>, <i>, <u>
// and their closing tags, without attributes), which format it.
wxString MetabolicTemplateTextHtml(const wxString& text);

// What the web page's header shows of the subject and the test.
struct SMetabolicWebHeader
{
    wxString logo_path;
    wxString mark_path;
    wxString address;
    wxString title;
    wxString name;
    wxString sex;
    int age = 0;
    double height_cm = 0.0;
    double weight_kg = 0.0;
    wxString date;
};

// The page head of the web page (346 characters).
wxString MetabolicWebPageHead();
// The header table rows of the web page, up to and including "<tbody>".
wxString MetabolicWebHeaderHtml(const SMetabolicWebHeader& header);
