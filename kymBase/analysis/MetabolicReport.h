#pragma once
// The report settings of the metabolic analysis (logo, address, title, graph
// width, 23 sections with three texts each and a flag word) and the rows of the
// web page built from them. Every text that comes from the user or from a file
// (subject, address, title, section texts, image paths) is escaped, so that it
// shows as written and can add no markup or script to the page.
#include <wx/string.h>

#include <array>
#include <cstdint>

struct CMetabolicReportSection
{
    wxString title;
    wxString before;
    wxString side;
    wxString after;
};

class CMetabolicReport
{
public:
    static constexpr int SECTIONS = 23;

    CMetabolicReport() { Reset(); }
    void Reset();

    // The rows of section i: title, texts, then the content (generated HTML,
    // taken as it is) or the image; width below 1 leaves the image its own width.
    wxString GetSectionHtml(int i, const wxString& imagePath, const wxString& content, int width) const;
    wxString GetGraphSectionHtml(int i, const wxString& imagePath, const wxString& content) const
    {
        return GetSectionHtml(i, imagePath, content, m_graph_width);
    }
    bool IsSectionOn(int i) const { return i >= 0 && i < 32 && (m_section_flags >> i) & 1u; }

    wxString m_logo_file;
    wxString m_address;
    wxString m_title;
    std::array<CMetabolicReportSection, SECTIONS> m_sections;
    uint32_t m_section_flags = 0;
    int32_t m_graph_width = 300;
};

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
