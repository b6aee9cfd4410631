// Writes the help files that lie in the "help" folder beside the application:
// the manual (the README and the architecture notes as one HTML page with a
// table of contents and the README's pictures), the quick start (the README's
// opening and its first recording) and the tips of the day.
//
//   vgf-make-help README.md docs/architecture.md Tips.txt OUT_FOLDER
//
// The Markdown read is the subset these files use: headings, paragraphs,
// nested "-" and "1." lists with indented continuation lines, indented and
// fenced code, `code`, **bold**, images and links.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct SHeading
{
    int level;
    std::string anchor;
    std::string text;
};

struct SPage
{
    std::string body;
    std::vector<SHeading> headings;
    std::vector<std::string> images;   // as written, relative to the Markdown file
};

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Width and height of a PNG file from its header; 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {0, 0};
    auto be = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) |
               uint32_t(head[at + 3]);
    };
    return {be(16), be(20)};
}

class CConverter
{
public:
    CConverter(const fs::path& source_folder, SPage& page) : m_folder(source_folder), m_page(page) {}

    // Bold, code, images and links of one line of text; code spans first, so
    // that nothing inside them is read as markup.
    std::string Inline(const std::string& text)
    {
        std::string out;
        size_t at = 0;
        while (at < text.size())
        {
            const size_t tick = text.find('`', at);
            const size_t end = tick == std::string::npos ? std::string::npos : text.find('`', tick + 1);
            if (tick == std::string::npos || end == std::string::npos)
            {
                out += Markup(text.substr(at));
                break;
            }
            out += Markup(text.substr(at, tick - at));
            out += "<code>" + Escape(text.substr(tick + 1, end - tick - 1)) + "</code>";
            at = end + 1;
        }
        return out;
    }

private:
    std::string Markup(const std::string& text)
    {
        // Images and links are cut out before escaping, their parts escaped alone.
        static const std::regex reference(R"((!?)\[([^\]]*)\]\(([^)\s]+)\))");
        std::string out;
        std::smatch m;
        std::string rest = text;
        while (std::regex_search(rest, m, reference))
        {
            out += Plain(m.prefix().str());
            const std::string target = m[3].str();
            if (m[1].length() > 0)
            {
                m_page.images.push_back(target);
                std::string size;
                const auto [w, h] = PngSize(m_folder / target);
                // Wide screenshots are shown narrower, keeping their shape.
                if (w > 900)
                    size = " width=\"900\" height=\"" + std::to_string(h * 900 / w) + "\"";
                out += "<br><img src=\"" + Escape(target) + "\" alt=\"" + Escape(m[2].str()) + "\"" + size + "><br>";
            }
            else if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 || target[0] == '#')
                out += "<a href=\"" + Escape(target) + "\">" + Plain(m[2].str()) + "</a>";
            else
                // A file of the source tree: not beside the manual.
                out += Plain(m[2].str());
            rest = m.suffix().str();
        }
        return out + Plain(rest);
    }

    static std::string Plain(const std::string& text)
    {
        static const std::regex bold(R"(\*\*([^*]+)\*\*)");
        return std::regex_replace(Escape(text), bold, "<b>$1</b>");
    }

    fs::path m_folder;
    SPage& m_page;
};

size_t Indent(const std::string& line)
{
    size_t n = 0;
    while (n < line.size() && line[n] == ' ')
        ++n;
    return n;
}

bool IsBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

// Converts the lines [first, last) of a Markdown file into the page.
void Convert(const std::vector<std::string>& lines, size_t first, size_t last, const fs::path& folder, SPage& page)
{
    CConverter inline_text(folder, page);
    static const std::regex item(R"(^(\s*)([-*]|\d+\.)\s+(.*)$)");
    static const std::regex heading(R"(^(#{1,6})\s+(.*)$)");
    struct SList
    {
        size_t indent;
        bool ordered;
    };
    std::vector<SList> lists;
    std::string paragraph;
    bool in_item = false;
    auto flush = [&] {
        if (!paragraph.empty())
        {
            page.body += (in_item ? "" : "<p>") + inline_text.Inline(paragraph) + (in_item ? "\n" : "</p>\n");
            paragraph.clear();
        }
    };
    auto close_lists = [&](size_t down_to) {
        flush();
        while (lists.size() > down_to)
        {
            page.body += "</li>\n";
            page.body += lists.back().ordered ? "</ol>\n" : "</ul>\n";
            lists.pop_back();
        }
        in_item = !lists.empty();
    };
    for (size_t i = first; i < last; ++i)
    {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::smatch m;
        if (line.rfind("```", 0) == 0)
        {
            close_lists(0);
            std::string code;
            for (++i; i < last && lines[i].rfind("```", 0) != 0; ++i)
                code += (code.empty() ? "" : "\n") + lines[i];
            page.body += "<pre>" + Escape(code) + "</pre>\n";
            continue;
        }
        if (IsBlank(line))
        {
            flush();
            // A list goes on after a blank line only with another item or an
            // indented continuation.
            size_t next = i + 1;
            while (next < last && IsBlank(lines[next]))
                ++next;
            if (!lists.empty() && (next >= last || Indent(lines[next]) == 0) &&
                !std::regex_match(next < last ? lines[next] : std::string(), item))
                close_lists(0);
            continue;
        }
        if (lists.empty() && Indent(line) >= 4)
        {
            flush();
            std::string code;
            for (; i < last && (Indent(lines[i]) >= 4 || IsBlank(lines[i])); ++i)
                code += (IsBlank(lines[i]) ? std::string() : lines[i].substr(4)) + "\n";
            --i;
            while (!code.empty() && code.back() == '\n')
                code.pop_back();
            page.body += "<pre>" + Escape(code) + "</pre>\n";
            continue;
        }
        if (std::regex_match(line, m, heading))
        {
            close_lists(0);
            const int level = static_cast<int>(m[1].length());
            const std::string anchor = "s" + std::to_string(page.headings.size() + 1);
            page.headings.push_back({level, anchor, m[2].str()});
            const std::string tag = "h" + std::to_string(level);
            page.body += "<" + tag + "><a name=\"" + anchor + "\"></a>" + inline_text.Inline(m[2].str()) + "</" + tag +
                         ">\n";
            continue;
        }
        if (std::regex_match(line, m, item))
        {
            flush();
            const size_t indent = m[1].length();
            const bool ordered = m[2].str() != "-" && m[2].str() != "*";
            while (!lists.empty() && lists.back().indent > indent)
                close_lists(lists.size() - 1);
            if (lists.empty() || lists.back().indent < indent)
            {
                page.body += ordered ? "<ol>\n" : "<ul>\n";
                lists.push_back({indent, ordered});
            }
            else
                page.body += "</li>\n";
            page.body += "<li>";
            in_item = true;
            paragraph = m[3].str();
            continue;
        }
        if (!paragraph.empty())
            paragraph += " ";
        paragraph += line.substr(Indent(line));
    }
    close_lists(0);
    flush();
}

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The first line at or after `from` that starts with the text; the end when none.
size_t Find(const std::vector<std::string>& lines, const std::string& start, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0)
            return i;
    return lines.size();
}

std::string Document(const std::string& title, const SPage& page, bool contents)
{
    std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
                       "<title>" +
                       Escape(title) + "</title></head><body>\n";
    if (contents)
    {
        // The sections, each with its subsections in a list of their own.
        html += "<h1>" + Escape(title) + "</h1>\n<p><b>Contents</b></p>\n<ul>\n";
        bool nested = false;
        for (const SHeading& h : page.headings)
        {
            if (h.level != 2 && h.level != 3)
                continue;
            if (h.level == 3 && !nested)
                html += "<ul>\n";
            else if (h.level == 2 && nested)
                html += "</ul>\n";
            nested = h.level == 3;
            html += "<li><a href=\"#" + h.anchor + "\">" + Escape(h.text) + "</a></li>\n";
        }
        html += std::string(nested ? "</ul>\n" : "") + "</ul>\n<hr>\n";
    }
    return html + page.body + "</body></html>\n";
}

void Write(const fs::path& path, const std::string& text)
{
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << text;
        if (!out.flush())
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

void CopyImages(const SPage& page, const fs::path& from, const fs::path& to)
{
    for (const std::string& image : page.images)
    {
        const fs::path source = from / image;
        if (!fs::exists(source))
            throw std::runtime_error("the picture " + source.string() + " is missing");
        fs::create_directories((to / image).parent_path());
        fs::copy_file(source, to / image, fs::copy_options::update_existing);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: vgf-make-help README.md architecture.md Tips.txt OUT_FOLDER\n";
        return 2;
    }
    try
    {
        const fs::path readme = argv[1];
        const fs::path architecture = argv[2];
        const fs::path tips = argv[3];
        const fs::path out = argv[4];
        fs::create_directories(out);
        const std::vector<std::string> lines = ReadLines(readme);

        SPage manual;
        Convert(lines, 0, lines.size(), readme.parent_path(), manual);
        const std::vector<std::string> notes = ReadLines(architecture);
        Convert(notes, 0, notes.size(), architecture.parent_path(), manual);
        CopyImages(manual, readme.parent_path(), out);
        Write(out / "VGManual.html", Document("Vellograf Manual", manual, true));

        // The quick start: what the program is and how it starts, then the first
        // recording, step by step.
        SPage quick;
        Convert(lines, 0, Find(lines, "## "), readme.parent_path(), quick);
        const size_t first = Find(lines, "## A first recording");
        Convert(lines, first, Find(lines, "## ", first + 1), readme.parent_path(), quick);
        CopyImages(quick, readme.parent_path(), out);
        Write(out / "DUV-Quick-Start.html", Document("Vellograf Quick Start", quick, false));

        fs::copy_file(tips, out / "Tips.txt", fs::copy_options::overwrite_existing);
    }
    catch (const std::exception& e)
    {
        std::cerr << "vgf-make-help: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
