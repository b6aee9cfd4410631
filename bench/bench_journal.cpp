// The journal at 100 pages with 50 pictures (a page: a heading that starts a new
// page and ten paragraphs of about 300 characters with bold and italic runs; a
// picture of 461 x 300 pixels on every second page), in the journal pane of the
// program, saved and typed in as a user does.
//
// BM_SaveOdt: File > Save As of the journal as OpenDocument Text
//   (CJournalPanel::SaveJournalFile with a ".odt" path). Goal: < 1 s.
//   Anchor BM_ZipSameMembers: the same members, read back from the saved package,
//   zipped into a new file at the toolkit zip stream's default level; anchor
//   BM_ScratchFilesThenZip: the same members written as files into a fresh folder,
//   zipped from there and removed, as the package step goes.
// BM_SaveHtml: the same as an HTML page with its pictures in the folder beside it.
//   Goal: < 1 s. Anchor BM_WriteSameFiles: the page and the picture files of that
//   save written again with plain file writes.
// BM_TypeKey: one key typed in the middle of the 100-page journal: the character
//   event handled by the editor (MyRichTextCtrl) and the window repainted
//   (Update), as after a key press. Goal: < 16 ms per key. Anchor BM_TypeKeyOnePage:
//   the same in a journal of one page. BM_TypeKeySimulated: the key sent through
//   the X server (wxUIActionSimulator) and waited for until the editor holds it;
//   its anchor is the same in the one-page journal. Timed from the return of the
//   simulator's call (which takes tens of milliseconds by itself, reported as
//   "send_ms") until the editor holds the key and has repainted.
//
// Each is reported with wall time (the benchmark's time), "cpu_ms" (the process's
// CPU time per iteration) and "within_goal"; a summary gives each figure beside its
// anchor as a ratio, with the load average.
// Checked: every ODT package has the 100 headings, 100 page breaks, 50 picture
// frames whose pictures are members listed in its manifest, and every XML member
// parses (the toolkit's XML reader); every HTML page has the 100 headings and 50
// pictures, each a file in its folder; in both, the text of every heading and
// paragraph, in order, is the one written (worked out here as it was typed); every
// typed key is in the editor's text at the caret's place. A failed check fails the
// program. VGF_BENCH_SPOIL=1 changes the middle paragraph's text as the check reads
// it (--benchmark_filter=^BM_Save keeps that run short).
//
// Run under a display: xvfb-run -a build/test/bench/bench_journal
#include "document/VgfDocument.h"
#include "journal/JournalPanel.h"
#include "journal/MyRichTextCtrl.h"
#include "support/KeyboardGrab.h"

#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "ToolkitMain.h"

#include <wx/filesys.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/sstream.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int PAGES = 100;
constexpr int PICTURES = 50;
constexpr int PARAGRAPHS_PER_PAGE = 10;
constexpr double SAVE_GOAL_S = 1.0;
constexpr double KEY_GOAL_S = 0.016;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string PageHeading(int page) { return "Page " + std::to_string(page + 1); }

// About 300 characters of protocol text.
wxString ParagraphText(int page, int paragraph)
{
    return wxString::Format(wxT("Sweep %d.%d: the preparation was perfused at 37 degrees; baseline tension "
                                "2.5 g, stimulation 1 Hz, 5 ms, 12 V. After 10 minutes of equilibration the "
                                "drug was added in half-log steps from 1 nM to 10 uM and each response was "
                                "read at its plateau, the wash-out taking 15 minutes before the next "
                                "cumulative curve. "),
                            page + 1, paragraph + 1);
}

// A chart-like picture: a background, a grid and a trace, so that it compresses as a chart does.
wxImage ChartPicture(int index)
{
    wxImage image(461, 300);
    image.SetRGB(wxRect(0, 0, 461, 300), 250, 250, 245);
    for (int x = 0; x < 461; x += 46)
        image.SetRGB(wxRect(x, 0, 1, 300), 200, 200, 200);
    for (int x = 0; x < 461; ++x)
    {
        const int y = 150 + static_cast<int>(100.0 * std::sin((x + index * 7) / 20.0));
        image.SetRGB(wxRect(x, y, 1, 3), 20, 20, 160);
    }
    return image;
}

// A document in a folder of its own and the journal pane in a frame, filled
// with `pages` pages (and a picture on every second one when `pictures`).
class CJournalRig
{
public:
    bool Start(const fs::path& root, const wxString& title, int pages, bool pictures, std::string& error)
    {
        m_title = title;
        m_root = root;
        fs::create_directories(m_root / "work");
        setenv("VGF_WORKING_FOLDER", (m_root / "work").c_str(), 1);
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->Initialize();
        m_frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1000, 800));
        m_journal = new CJournalPanel(m_frame, wxID_ANY, m_doc.get());
        m_frame->Show();
        // The editor's page, as a user sees it while writing.
        m_journal->GetNotebook()->SetSelection(1);
        Pump();
        MyRichTextCtrl* e = m_journal->GetEditor();
        e->Freeze();
        e->BeginSuppressUndo();
        // Headings get their level and page break at the end: a new paragraph
        // would take them over from the one before it.
        std::vector<wxRichTextRange> headings;
        for (int page = 0; page < pages; ++page)
        {
            const long start = e->GetLastPosition();
            e->BeginBold();
            e->WriteText(PageHeading(page));
            e->EndBold();
            headings.emplace_back(start, e->GetLastPosition());
            e->Newline();
            for (int p = 0; p < PARAGRAPHS_PER_PAGE; ++p)
            {
                e->WriteText(ParagraphText(page, p));
                e->BeginItalic();
                e->WriteText(wxT("Note."));
                e->EndItalic();
                e->WriteText(wxT(" "));
                e->BeginBold();
                e->WriteText(wxT("Result"));
                e->EndBold();
                e->WriteText(wxT(" within range."));
                e->Newline();
            }
            if (pictures && page % 2 == 0)
            {
                e->EndSuppressUndo();
                e->Thaw();
                m_journal->InsertObject(ChartPicture(page / 2));
                e->Freeze();
                e->BeginSuppressUndo();
            }
        }
        for (size_t page = 0; page < headings.size(); ++page)
        {
            wxRichTextAttr heading;
            heading.SetOutlineLevel(1);
            if (page > 0)
                heading.SetPageBreak(true);
            e->GetBuffer().SetStyle(headings[page], heading, wxRICHTEXT_SETSTYLE_PARAGRAPHS_ONLY);
        }
        e->EndSuppressUndo();
        e->Thaw();
        e->LayoutContent();
        e->SetupScrollbars();
        Pump();
        return true;
    }
    void Stop()
    {
        if (m_frame)
        {
            m_frame->Destroy();
            wxTheApp->ProcessIdle();
            m_frame = nullptr;
        }
        m_doc.reset();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    static void Pump()
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }

    fs::path m_root;
    wxString m_title;
    std::unique_ptr<CVgfDocument> m_doc;
    wxFrame* m_frame = nullptr;
    CJournalPanel* m_journal = nullptr;
};

CJournalRig* g_big = nullptr;   // 100 pages, 50 pictures
CJournalRig* g_small = nullptr; // one page

// Means per iteration of each benchmark, for the summary.
struct Figure
{
    double wall = 0.0;
    double cpu = 0.0;
};
std::map<std::string, Figure> g_figures;

void Record(benchmark::State& state, const std::string& name, double wall, double cpu, double goal)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / n);
    if (goal > 0)
        state.counters["within_goal"] = benchmark::Counter(wall / n < goal ? 1.0 : 0.0);
    g_figures[name] = Figure{wall / n, cpu / n};
}

// One timed stretch of an iteration: its wall time goes to the benchmark and,
// with its CPU time, to the run's totals when the stretch ends.
class CTimedStretch
{
public:
    CTimedStretch(benchmark::State& state, double& wall, double& cpu)
        : m_state(state)
        , m_wall(wall)
        , m_cpu(cpu)
        , m_c0(ProcessCpuSeconds())
        , m_w0(WallSeconds())
    {
    }
    ~CTimedStretch()
    {
        const double w = WallSeconds() - m_w0;
        m_state.SetIterationTime(w);
        m_wall += w;
        m_cpu += ProcessCpuSeconds() - m_c0;
    }
    CTimedStretch(const CTimedStretch&) = delete;
    CTimedStretch& operator=(const CTimedStretch&) = delete;
    double Elapsed() const { return WallSeconds() - m_w0; }

private:
    benchmark::State& m_state;
    double& m_wall;
    double& m_cpu;
    double m_c0;
    double m_w0;
};

// ---- checks of the saved files

// Every heading and paragraph as it was typed, in order: a page's heading, then
// its paragraphs (the protocol text, the italic "Note.", a space, the bold
// "Result", " within range.").
std::vector<std::string> TypedTexts()
{
    std::vector<std::string> texts;
    for (int page = 0; page < PAGES; ++page)
    {
        texts.push_back(PageHeading(page));
        for (int p = 0; p < PARAGRAPHS_PER_PAGE; ++p)
            texts.push_back(std::string(ParagraphText(page, p).utf8_str()) + "Note. Result within range.");
    }
    return texts;
}

// The texts read (empty paragraphs, such as those that hold only a picture, left
// out) against those typed; empty when they agree, else the first that differs.
// With VGF_BENCH_SPOIL=1 the middle text is changed as it is read.
std::string CompareTexts(std::vector<std::string> read)
{
    read.erase(std::remove(read.begin(), read.end(), std::string()), read.end());
    if (!read.empty())
        read[read.size() / 2] = bench::SpoiltText(read[read.size() / 2]);
    const std::vector<std::string> typed = TypedTexts();
    for (size_t i = 0; i < std::min(read.size(), typed.size()); ++i)
        if (read[i] != typed[i])
            return "text " + std::to_string(i) + " differs: \"" + read[i] + "\" instead of \"" + typed[i] + "\"";
    if (read.size() != typed.size())
        return std::to_string(read.size()) + " texts instead of " + std::to_string(typed.size());
    return {};
}

// The text of an element and everything in it; an ODF space element
// (text:s, text:c="n") stands for its spaces, a tab or line break for one character.
// Leading white space is dropped (an empty `text` takes none).
void AppendText(const wxXmlNode* node, std::string& text)
{
    for (; node; node = node->GetNext())
    {
        if (node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE)
        {
            // White space written as characters collapses to one space, as ODF reads it.
            for (const char c : std::string(node->GetContent().utf8_str()))
            {
                const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
                if (!space)
                    text += c;
                else if (!text.empty() && text.back() != ' ')
                    text += ' ';
            }
        }
        else if (node->GetType() == wxXML_ELEMENT_NODE)
        {
            if (node->GetName() == wxT("text:s"))
                text.append(static_cast<size_t>(std::max(1L, wxAtol(node->GetAttribute(wxT("text:c"), wxT("1"))))),
                            ' ');
            else if (node->GetName() == wxT("text:tab"))
                text += '\t';
            else if (node->GetName() == wxT("text:line-break"))
                text += '\n';
            else
                AppendText(node->GetChildren(), text);
        }
    }
}

// The texts of every heading and paragraph of content.xml, in order.
void CollectParagraphTexts(const wxXmlNode* node, std::vector<std::string>& texts)
{
    for (; node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName() == wxT("text:h") || node->GetName() == wxT("text:p"))
        {
            std::string text;
            AppendText(node->GetChildren(), text);
            // White space at a paragraph's end, like that at its start, is not its text.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            texts.push_back(text);
        }
        else
            CollectParagraphTexts(node->GetChildren(), texts);
    }
}

std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every member of a zip file, by name, in order.
bool ReadZip(const fs::path& path, std::vector<std::pair<std::string, std::string>>& members)
{
    members.clear();
    wxFFileInputStream file(path.string());
    if (!file.IsOk())
        return false;
    wxZipInputStream zip(file);
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()})
    {
        std::string data;
        char buffer[65536];
        while (!zip.Eof())
        {
            zip.Read(buffer, sizeof buffer);
            data.append(buffer, zip.LastRead());
            if (zip.LastRead() == 0)
                break;
        }
        members.emplace_back(std::string(entry->GetName(wxPATH_UNIX).utf8_str()), std::move(data));
    }
    return zip.GetLastError() == wxSTREAM_EOF || zip.GetLastError() == wxSTREAM_NO_ERROR;
}

bool ParsesAsXml(const std::string& text)
{
    wxStringInputStream in(wxString::FromUTF8(text.data(), text.size()));
    wxLogNull quiet;
    wxXmlDocument doc;
    return doc.Load(in) && doc.GetRoot();
}

void CollectElements(const wxXmlNode* node, const wxString& name, const wxString& attribute,
                     std::vector<wxString>& values)
{
    for (; node; node = node->GetNext())
    {
        if (node->GetType() == wxXML_ELEMENT_NODE)
        {
            if (node->GetName() == name)
                values.push_back(node->GetAttribute(attribute));
            CollectElements(node->GetChildren(), name, attribute, values);
        }
    }
}

// The package: 100 headings, 100 paragraphs starting a page (the first page
// needs none: 99), 50 frames whose pictures are members and in the manifest.
bool CheckOdt(const fs::path& path, std::string& error)
{
    std::vector<std::pair<std::string, std::string>> members;
    if (!ReadZip(path, members) || members.empty())
    {
        error = "the package cannot be read as a zip file";
        return false;
    }
    std::map<std::string, std::string> byName(members.begin(), members.end());
    if (members.front().first != "mimetype")
    {
        error = "the package does not begin with its mimetype";
        return false;
    }
    for (const auto& [name, data] : members)
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0 && !ParsesAsXml(data))
        {
            error = name + " does not parse";
            return false;
        }
    wxStringInputStream contentIn(wxString::FromUTF8(byName["content.xml"].data(), byName["content.xml"].size()));
    wxXmlDocument content(contentIn);
    std::vector<wxString> headings, images, styles;
    CollectElements(content.GetRoot(), wxT("text:h"), wxT("text:style-name"), headings);
    CollectElements(content.GetRoot(), wxT("draw:image"), wxT("xlink:href"), images);
    wxStringInputStream manifestIn(
        wxString::FromUTF8(byName["META-INF/manifest.xml"].data(), byName["META-INF/manifest.xml"].size()));
    wxXmlDocument manifest(manifestIn);
    std::vector<wxString> listed;
    CollectElements(manifest.GetRoot(), wxT("manifest:file-entry"), wxT("manifest:full-path"), listed);
    if (headings.size() != PAGES || images.size() != PICTURES)
    {
        error = "content.xml has " + std::to_string(headings.size()) + " headings and " +
                std::to_string(images.size()) + " pictures";
        return false;
    }
    // The style of each heading after the first carries the page break (in styles.xml).
    const std::string& stylesXml = byName["styles.xml"];
    size_t breaks = 0;
    for (size_t i = 1; i < headings.size(); ++i)
    {
        const std::string name = std::string(headings[i].utf8_str());
        const size_t at = stylesXml.find("<style:style style:name=\"" + name + "\"");
        const size_t end = at == std::string::npos ? at : stylesXml.find("</style:style>", at);
        if (at != std::string::npos && stylesXml.substr(at, end - at).find("fo:break-before=\"page\"") !=
                                           std::string::npos)
            ++breaks;
    }
    if (breaks != PAGES - 1)
    {
        error = std::to_string(breaks) + " headings start a new page, not " + std::to_string(PAGES - 1);
        return false;
    }
    for (const wxString& image : images)
    {
        const std::string name(image.utf8_str());
        if (!byName.count(name) || byName[name].empty())
        {
            error = "the picture " + name + " is not in the package";
            return false;
        }
        if (std::find(listed.begin(), listed.end(), image) == listed.end())
        {
            error = "the picture " + name + " is not in the manifest";
            return false;
        }
    }
    // A space between two runs is a node of white space alone, which the reader
    // drops unless told to keep it.
    wxStringInputStream textsIn(wxString::FromUTF8(byName["content.xml"].data(), byName["content.xml"].size()));
    wxXmlDocument withSpaces;
    withSpaces.Load(textsIn, wxT("UTF-8"), wxXMLDOC_KEEP_WHITESPACE_NODES);
    std::vector<std::string> texts;
    CollectParagraphTexts(withSpaces.GetRoot(), texts);
    error = CompareTexts(texts);
    return error.empty();
}

// The texts of the page's paragraphs, in order: what stands between each "<p" and
// its "</p>" without the tags and line ends, the entities read as their characters.
std::vector<std::string> HtmlParagraphTexts(const std::string& page)
{
    std::vector<std::string> texts;
    for (size_t at = page.find("<p"); at != std::string::npos; at = page.find("<p", at + 2))
    {
        if (at + 2 < page.size() && page[at + 2] != '>' && page[at + 2] != ' ' && page[at + 2] != '\n')
            continue; // another tag beginning with p
        const size_t end = page.find("</p>", at);
        const std::string inner = page.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string text;
        bool inTag = false;
        for (size_t i = 0; i < inner.size(); ++i)
        {
            const char c = inner[i];
            if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag && c != '\n' && c != '\r')
                text += c;
        }
        for (const auto& [entity, character] : {std::pair<std::string, std::string>{"&nbsp;", " "}, {"&lt;", "<"},
                                                {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
            for (size_t e = text.find(entity); e != std::string::npos; e = text.find(entity, e + character.size()))
                text.replace(e, entity.size(), character);
        texts.push_back(text);
    }
    return texts;
}

// The page: 100 headings and 50 pictures, each a file in the folder beside it.
bool CheckHtml(const fs::path& path, std::string& error)
{
    const std::string page = FileText(path);
    size_t headings = 0;
    for (int p = 0; p < PAGES; ++p)
        headings += page.find(">" + PageHeading(p) + "<") != std::string::npos ? 1 : 0;
    std::vector<std::string> sources;
    for (size_t at = page.find("<img"); at != std::string::npos; at = page.find("<img", at + 4))
    {
        const size_t src = page.find("src=\"", at);
        if (src == std::string::npos)
            break;
        sources.push_back(page.substr(src + 5, page.find('"', src + 5) - src - 5));
    }
    if (headings != PAGES || sources.size() != PICTURES)
    {
        error = "the page has " + std::to_string(headings) + " headings and " + std::to_string(sources.size()) +
                " pictures";
        return false;
    }
    for (const std::string& source : sources)
    {
        // The page names its pictures by file URL.
        const wxString url = wxString::FromUTF8(source.c_str());
        const fs::path file = url.StartsWith(wxT("file:"))
                                  ? fs::path(std::string(wxFileSystem::URLToFileName(url).GetFullPath().utf8_str()))
                                  : path.parent_path() / source;
        if (!fs::exists(file) || fs::file_size(file) == 0)
        {
            error = "the picture " + source + " is not beside the page";
            return false;
        }
    }
    error = CompareTexts(HtmlParagraphTexts(page));
    return error.empty();
}

// ---- saves and their anchors

void SaveAs(benchmark::State& state, const std::string& name, const char* ext, bool (*check)(const fs::path&, std::string&))
{
    CJournalRig& rig = *g_big;
    double wall = 0.0, cpu = 0.0;
    int index = 0;
    for (auto _ : state)
    {
        const fs::path path = rig.m_root / ("journal" + std::to_string(index++) + ext);
        int result = 0;
        {
            CTimedStretch timed(state, wall, cpu);
            result = rig.m_journal->SaveJournalFile(wxString(path.string()));
        }
        state.PauseTiming();
        std::string error;
        if (result != CJournalPanel::SAVE_DONE)
            error = "the save reported failure";
        else
            check(path, error);
        state.ResumeTiming();
        if (!error.empty())
        {
            state.SkipWithError((name + ": " + error).c_str());
            return;
        }
    }
    Record(state, name, wall, cpu, SAVE_GOAL_S);
}

void BM_SaveOdt(benchmark::State& state) { SaveAs(state, "odt", ".odt", CheckOdt); }
void BM_SaveHtml(benchmark::State& state) { SaveAs(state, "html", ".html", CheckHtml); }

// The members of a saved package zipped again: straight from memory, or (as
// the package step goes) written as files into a fresh folder, read back into
// the zip, and removed with their folder.
void ZipAnchor(benchmark::State& state, bool throughFiles, const std::string& name)
{
    CJournalRig& rig = *g_big;
    const fs::path source = rig.m_root / "anchor-source.odt";
    std::vector<std::pair<std::string, std::string>> members;
    if (rig.m_journal->SaveJournalFile(wxString(source.string())) != CJournalPanel::SAVE_DONE ||
        !ReadZip(source, members))
    {
        state.SkipWithError("no package to take the members from");
        return;
    }
    const fs::path folder = rig.m_root / "scratch";
    const fs::path path = rig.m_root / "anchor.zip";
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state)
    {
        bool ok = true;
        {
            CTimedStretch timed(state, wall, cpu);
            if (throughFiles)
            {
                fs::create_directories(folder / "META-INF");
                fs::create_directories(folder / "Pictures");
                for (const auto& [member, data] : members)
                {
                    std::ofstream out(folder / member, std::ios::binary);
                    out.write(data.data(), static_cast<std::streamsize>(data.size()));
                    ok = ok && out.good();
                }
            }
            {
                wxFFileOutputStream file(path.string());
                wxZipOutputStream zip(file);
                for (const auto& [member, data] : members)
                {
                    const std::string bytes = throughFiles ? FileText(folder / member) : std::string();
                    const std::string& written = throughFiles ? bytes : data;
                    zip.PutNextEntry(wxString::FromUTF8(member.c_str()));
                    zip.Write(written.data(), written.size());
                }
                ok = zip.Close() && file.Close() && ok;
            }
            if (throughFiles)
            {
                std::error_code ec;
                fs::remove_all(folder, ec);
            }
        }
        std::vector<std::pair<std::string, std::string>> again;
        if (!ok || !ReadZip(path, again) || again != members)
        {
            state.SkipWithError((name + ": the anchor's zip does not read back").c_str());
            return;
        }
    }
    Record(state, name, wall, cpu, 0);
}

void BM_ZipSameMembers(benchmark::State& state) { ZipAnchor(state, false, "odt-anchor"); }
void BM_ScratchFilesThenZip(benchmark::State& state) { ZipAnchor(state, true, "odt-scratch-anchor"); }

// The page and its pictures written again with plain file writes.
void BM_WriteSameFiles(benchmark::State& state)
{
    CJournalRig& rig = *g_big;
    const fs::path source = rig.m_root / "anchor-source.html";
    if (rig.m_journal->SaveJournalFile(wxString(source.string())) != CJournalPanel::SAVE_DONE)
    {
        state.SkipWithError("no page to take the files from");
        return;
    }
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("page.html", FileText(source));
    for (const auto& entry : fs::directory_iterator(rig.m_root / "anchor-source_files"))
        files.emplace_back(entry.path().filename().string(), FileText(entry.path()));
    const fs::path folder = rig.m_root / "anchor-files";
    fs::create_directories(folder);
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state)
    {
        {
            CTimedStretch timed(state, wall, cpu);
            for (const auto& [name, data] : files)
            {
                FILE* f = std::fopen((folder / name).c_str(), "wb");
                if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0)
                {
                    state.SkipWithError("a plain write failed");
                    return;
                }
            }
        }
    }
    if (files.size() != PICTURES + 1)
    {
        state.SkipWithError("the page's folder does not hold its 50 pictures");
        return;
    }
    Record(state, "html-anchor", wall, cpu, 0);
}

// ---- typing

// Puts the caret in the middle paragraph of the journal, shown.
long PlaceCaretInMiddle(CJournalRig& rig)
{
    MyRichTextCtrl* e = rig.m_journal->GetEditor();
    const long middle = e->GetLastPosition() / 2;
    rig.m_frame->Raise();
    e->SetFocus();
    e->SetInsertionPoint(middle);
    e->ShowPosition(middle);
    for (int i = 0; i < 500 && wxWindow::FindFocus() != e; ++i)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    CJournalRig::Pump();
    e->Update();
    return middle;
}

// The character typed `count` times from `at` on stands there in the text.
bool Typed(MyRichTextCtrl* e, long at, int count, wxChar key)
{
    const wxString text = e->GetRange(at, at + count);
    return text == wxString(static_cast<size_t>(count), key);
}

void TypeByHandler(benchmark::State& state, CJournalRig& rig, const std::string& name, double goal)
{
    MyRichTextCtrl* e = rig.m_journal->GetEditor();
    const long at = PlaceCaretInMiddle(rig);
    if (!e->IsShownOnScreen())
    {
        state.SkipWithError((name + ": the editor is not on the screen").c_str());
        return;
    }
    const wxChar key = wxT('k');
    double wall = 0.0, cpu = 0.0;
    int typed = 0;
    for (auto _ : state)
    {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = key;
        event.m_uniChar = key;
        event.SetEventObject(e);
        event.SetId(e->GetId());
        {
            CTimedStretch timed(state, wall, cpu);
            e->GetEventHandler()->ProcessEvent(event);
            // What the event loop does next: the idle work (the editor lays out
            // there what a change left to lay out) and the repaint.
            wxTheApp->ProcessIdle();
            e->Update();
        }
        ++typed;
    }
    CJournalRig::Pump();
    if (!Typed(e, at, typed, key))
    {
        state.SkipWithError((name + ": the typed keys are not in the text").c_str());
        return;
    }
    // Take them out again (unmeasured) so that every run starts from the same journal.
    e->Remove(at, at + typed);
    Record(state, name, wall, cpu, goal);
}

void TypeSimulated(benchmark::State& state, CJournalRig& rig, const std::string& name, double goal)
{
    MyRichTextCtrl* e = rig.m_journal->GetEditor();
    // The keys come to this frame whatever else holds the display's focus.
    CScopedKeyboardGrab grab(*rig.m_frame);
    if (!grab.IsHeld())
    {
        state.SkipWithError((name + ": the frame could not take the keyboard").c_str());
        return;
    }
    const long at = PlaceCaretInMiddle(rig);
    if (wxWindow::FindFocus() != e || !e->IsShownOnScreen())
    {
        state.SkipWithError((name + ": the editor does not have the keyboard").c_str());
        return;
    }
    // One connection to the display for every key; releasing a key that is
    // not down tells whether it reaches the display at all.
    wxUIActionSimulator sim;
    if (!sim.KeyUp(WXK_SHIFT))
    {
        state.SkipWithError((name + ": the simulator cannot reach the display").c_str());
        return;
    }
    double wall = 0.0, cpu = 0.0;
    double send = 0.0; // of the wall time, the simulator's own call
    int arrived = 0;   // keys in the editor already when that call returned
    int typed = 0;
    for (auto _ : state)
    {
        const long before = e->GetLastPosition();
        // The simulator's own call (tens of milliseconds, a wait of its own,
        // whatever the journal) is left out: the time runs from its return.
        const double s0 = WallSeconds();
        sim.Char('k');
        send += WallSeconds() - s0;
        arrived += e->GetLastPosition() != before ? 1 : 0;
        {
            CTimedStretch timed(state, wall, cpu);
            // Waits for the key with a generous limit; no sleeping, which would round the time.
            while (e->GetLastPosition() == before && timed.Elapsed() < 10.0)
                wxTheApp->Yield(true);
            e->Update();
        }
        if (e->GetLastPosition() == before)
        {
            state.SkipWithError((name + ": the key did not reach the editor").c_str());
            return;
        }
        ++typed;
    }
    if (!Typed(e, at, typed, wxT('k')))
    {
        state.SkipWithError((name + ": the typed keys are not in the text").c_str());
        return;
    }
    e->Remove(at, at + typed);
    Record(state, name, wall, cpu, goal);
    state.counters["send_ms"] = benchmark::Counter(send * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["in_send"] = benchmark::Counter(arrived);
}

void BM_TypeKey(benchmark::State& state) { TypeByHandler(state, *g_big, "key", KEY_GOAL_S); }
void BM_TypeKeyOnePage(benchmark::State& state) { TypeByHandler(state, *g_small, "key-anchor", 0); }
void BM_TypeKeySimulated(benchmark::State& state) { TypeSimulated(state, *g_big, "key-x", KEY_GOAL_S); }
void BM_TypeKeySimulatedOnePage(benchmark::State& state) { TypeSimulated(state, *g_small, "key-x-anchor", 0); }

BENCHMARK(BM_SaveOdt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZipSameMembers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScratchFilesThenZip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveHtml)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WriteSameFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TypeKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TypeKeyOnePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TypeKeySimulated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_TypeKeySimulatedOnePage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void Summary()
{
    struct Line
    {
        const char* what;
        const char* figure;
        const char* anchor;
        double goal;
    };
    const Line lines[] = {{"save as ODT, 100 pages, 50 pictures", "odt", "odt-anchor", SAVE_GOAL_S},
                          {"save as ODT, against its members as scratch files", "odt", "odt-scratch-anchor",
                           SAVE_GOAL_S},
                          {"save as HTML, 100 pages, 50 pictures", "html", "html-anchor", SAVE_GOAL_S},
                          {"key in a 100-page journal (handler + repaint)", "key", "key-anchor", KEY_GOAL_S},
                          {"key in a 100-page journal (through the X server)", "key-x", "key-x-anchor", KEY_GOAL_S}};
    std::printf("\n%-50s %10s %10s %12s %8s %6s\n", "figure", "wall ms", "cpu ms", "anchor ms", "ratio", "goal");
    for (const Line& line : lines)
    {
        if (!g_figures.count(line.figure) || !g_figures.count(line.anchor))
            continue;
        const Figure& f = g_figures[line.figure];
        const Figure& a = g_figures[line.anchor];
        std::printf("%-50s %10.2f %10.2f %12.2f %8.2f %6s\n", line.what, f.wall * 1000.0, f.cpu * 1000.0,
                    a.wall * 1000.0, a.wall > 0 ? f.wall / a.wall : 0.0, f.wall < line.goal ? "met" : "MISSED");
    }
    // The goals, one line each for a script (a figure whose run failed has none:
    // its error fails the program).
    for (const Line& line : lines)
        if (g_figures.count(line.figure) && line.anchor == std::string(line.figure) + "-anchor")
            bench::PrintGoal(std::string("bench_journal/") + line.figure, std::string(line.what) + ", wall ms",
                             g_figures[line.figure].wall * 1000.0, "<", line.goal * 1000.0);
    std::printf("anchors: the same members zipped again, or written as files into a folder, zipped from there "
                "and removed; the same files written plainly; the same key in a one-page journal\n");
}
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_journal",
                       "every ODT and HTML save's headings, page breaks and pictures, every XML member parsed, the text "
                       "of every heading and paragraph against the text typed here, every typed key at the caret; timed "
                       "beside BM_ZipSameMembers and BM_ScratchFilesThenZip (ODT), BM_WriteSameFiles (HTML) and the "
                       "one-page journal (keys), in the same run");
    wxApp::SetInstance(new wxApp);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return 2;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxInitAllImageHandlers();
    const fs::path root = fs::temp_directory_path() / ("vgf-bench-journal-" + std::to_string(getpid()));
    CJournalRig big, small;
    std::string error;
    if (!big.Start(root / "big", wxT("Journal bench: 100 pages"), PAGES, true, error) ||
        !small.Start(root / "small", wxT("Journal bench: one page"), 1, false, error))
    {
        std::fprintf(stderr, "set-up failed: %s\n", error.c_str());
        big.Stop();
        small.Stop();
        return 1;
    }
    g_big = &big;
    g_small = &small;
    const int status = RunInitialisedBenchmarks(argc, argv);
    Summary();
    double load[3] = {0.0, 0.0, 0.0};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    g_big = g_small = nullptr;
    big.Stop();
    small.Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}
