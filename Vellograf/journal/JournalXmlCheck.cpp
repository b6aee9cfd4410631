/*
 * Decides whether the rich-text XML of a journal may be given to the toolkit's reader, by parsing
 * it separately and comparing what tables and pictures declare with what they hold.
 * CheckJournalXml parses the bytes and hands the tree to a checker, whose walk visits the elements
 * and sends each table and image to its own check. Picture sizes are read from the first bytes of
 * the hexadecimal data, without decoding the picture. The first failure ends the walk, and its
 * reason travels through the checker's error to the caller.
 */
#include "journal/JournalXmlCheck.h"

#include <wx/gdicmn.h>
#include <wx/intl.h>

#include <pugixml.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

namespace journal_xml
{
namespace
{
// A count as the file gives it: whole decimal digits only, at most `limit`;
// -1 otherwise.
long ReadCount(const char* text, long limit)
{
    // A missing attribute reads as an empty string in pugixml and so ends here as -1.
    if (!text || !*text)
        return -1;
    long value = 0;
    for (const char* p = text; *p; ++p)
    {
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return -1;
        value = value * 10 + (*p - '0');
        // Testing after each digit stops a long number before it can overflow. With a limit of
        // 1000, "1001" is refused at its last digit; "007" passes as 7.
        if (value > limit)
            return -1;
    }
    return value;
}

// Takes letters of both cases; the stricter rule for picture data is applied in Image.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first bytes of the picture's hexadecimal data.
std::vector<uint8_t> HeadOf(const char* hex, size_t wanted)
{
    std::vector<uint8_t> bytes;
    // Works in pairs of digits and leaves out an odd last one: "89504" gives the two bytes 0x89
    // and 0x50. A pair that is not hexadecimal ends the result early.
    for (const char* p = hex; p[0] && p[1] && bytes.size() < wanted; p += 2)
    {
        const int high = HexDigit(p[0]), low = HexDigit(p[1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Most significant byte first: the bytes 1 and 2 give 258 here and 513 in Little. Neither function
// checks the range, so callers make sure that at + n lies within the vector.
uint32_t Big(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

uint32_t Little(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

// The size the picture's header declares; false when it declares none that
// can be found in the bytes looked at (the decoder then refuses it itself).
bool DeclaredSize(long type, const std::vector<uint8_t>& b, unsigned long& width, unsigned long& height)
{
    // In a PNG the header chunk's name stands at byte 12, followed by width and height of 4 bytes
    // each, hence the 24 bytes needed.
    if (type == wxBITMAP_TYPE_PNG && b.size() >= 24 && std::memcmp(b.data() + 12, "IHDR", 4) == 0)
    {
        width = Big(b, 16, 4);
        height = Big(b, 20, 4);
        return true;
    }
    if (type == wxBITMAP_TYPE_GIF && b.size() >= 10)
    {
        width = Little(b, 6, 2);
        height = Little(b, 8, 2);
        return true;
    }
    if (type == wxBITMAP_TYPE_BMP && b.size() >= 26)
    {
        width = Little(b, 18, 4);
        const int32_t h = static_cast<int32_t>(Little(b, 22, 4));
        // A negative height marks a bitmap stored from the top row down, so its magnitude counts:
        // -600 gives 600. Subtracting as unsigned also works for the smallest 32-bit value, which
        // has no positive counterpart.
        height = h < 0 ? 0ul - static_cast<unsigned long>(h) : static_cast<unsigned long>(h);
        return true;
    }
    if (type == wxBITMAP_TYPE_JPEG)
    {
        // The segments up to the first frame header, which holds the size.
        size_t at = 2;
        // Starts behind the 2-byte start marker. The 9 bytes demanded cover the furthest read
        // below, the width at at + 7 and at + 8.
        while (at + 9 <= b.size() && b[at] == 0xFF)
        {
            const uint8_t marker = b[at + 1];
            // The markers C0 to CF are frame headers except for these three, which carry no
            // picture size.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            {
                height = Big(b, at + 5, 2);
                width = Big(b, at + 7, 2);
                return true;
            }
            // A segment's length includes its own 2 bytes but not the marker: a segment at 2 with
            // length 16 is followed by one at 20. Even a length of 0 moves on by 2, so the loop
            // ends.
            at += 2 + Big(b, at + 2, 2);
        }
    }
    return false;
}

// The checks for one file. Each returns false after leaving its reason in error through Fail, and
// callers return at once, so the first reason is the one kept.
struct SChecker
{
    wxString error;

    bool Fail(const wxString& text)
    {
        error = text;
        return false;
    }

    bool Table(const pugi::xml_node& table)
    {
        const long rows = ReadCount(table.attribute("rows").value(), MAX_TABLE_SIDE);
        const long cols = ReadCount(table.attribute("cols").value(), MAX_TABLE_SIDE);
        if (rows < 0 || cols < 0)
            return Fail(wxString::Format(_("a table gives %s rows and %s columns (at most %ld each)"),
                                         table.attribute("rows").value(), table.attribute("cols").value(),
                                         MAX_TABLE_SIDE));
        // Both sides are already within MAX_TABLE_SIDE here, so the multiplication works on
        // bounded numbers.
        if (rows * cols > MAX_TABLE_CELLS)
            return Fail(wxString::Format(_("a table of %ld by %ld cells is larger than %ld cells"), rows, cols,
                                         MAX_TABLE_CELLS));
        long cells = 0;
        for (const pugi::xml_node& child : table.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            {
                // Text between the cells becomes an object among them, and
                // the cells are then looked up where it stands.
                for (const char* p = child.value(); *p; ++p)
                    if (!std::isspace(static_cast<unsigned char>(*p)))
                        return Fail(_("a table holds text between its cells"));
            }
            else if (child.type() == pugi::node_element)
            {
                if (std::strcmp(child.name(), "cell") != 0)
                    return Fail(wxString::Format(_("a table holds a \"%s\" element, not a cell"), child.name()));
                ++cells;
            }
        // The number must match exactly: 3 rows by 4 columns need 12 cells, and 11 or 13 are
        // refused. Direct children alone are counted; the cells of a table nested in a cell belong
        // to that table's own check.
        if (cells != rows * cols)
            return Fail(wxString::Format(_("a table of %ld by %ld holds %ld cells"), rows, cols, cells));
        return true;
    }

    bool Image(const pugi::xml_node& image)
    {
        // The toolkit asserts on a digit that is not hexadecimal, and takes
        // only capital letters for the digits above 9.
        for (const pugi::xml_node& data : image.children("data"))
            for (const pugi::xml_node& text : data.children())
                for (const char* p = text.value(); *p; ++p)
                    if (HexDigit(*p) < 0 || (*p >= 'a' && *p <= 'f'))
                        return Fail(wxString::Format(_("a picture's data holds \"%c\", not a hexadecimal digit"),
                                                     static_cast<unsigned char>(*p) < 0x80 ? *p : '?'));
        const char* hex = image.child("data").child_value();
        if (!*hex)
            return true; // no picture: nothing is decoded
        // The type is given as the toolkit's bitmap type number. Text that is not a number up to
        // 1000 becomes -1 and fails the comparison below.
        const long type = ReadCount(image.attribute("imagetype").value(), 1000);
        if (type != wxBITMAP_TYPE_PNG && type != wxBITMAP_TYPE_JPEG && type != wxBITMAP_TYPE_BMP &&
            type != wxBITMAP_TYPE_GIF)
            return Fail(wxString::Format(_("a picture is of type \"%s\", not PNG, JPEG, BMP or GIF"),
                                         image.attribute("imagetype").value()));
        unsigned long width = 0, height = 0;
        // The product is formed in 64 bits, because unsigned long has 32 on Windows, where 65536
        // by 65536 would wrap to 0. A picture whose size is not found passes this test.
        if (DeclaredSize(type, HeadOf(hex, 4096), width, height) &&
            (width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE ||
             static_cast<unsigned long long>(width) * height > MAX_IMAGE_PIXELS))
            return Fail(wxString::Format(_("a picture declares %lu by %lu pixels (at most %lu along a side)"), width,
                                         height, MAX_IMAGE_SIDE));
        return true;
    }

    bool Walk(const pugi::xml_node& root)
    {
        // Depth first without recursion: the file decides the depth.
        struct SAt
        {
            pugi::xml_node node;
            int depth;
        };
        // The document node has depth 0 and the root element depth 1; an element exactly at
        // MAX_DEPTH still passes. Later siblings are visited first, which affects only the choice
        // of the error reported.
        std::vector<SAt> pending{{root, 0}};
        while (!pending.empty())
        {
            const SAt at = pending.back();
            pending.pop_back();
            if (at.depth > MAX_DEPTH)
                return Fail(wxString::Format(_("elements are nested more than %d deep"), MAX_DEPTH));
            // The toolkit's parser expands the entities a document type
            // defines, which could bring in anything looked at here.
            if (at.node.type() == pugi::node_doctype)
                return Fail(_("it declares a document type"));
            if (at.node.type() == pugi::node_element)
            {
                if (std::strcmp(at.node.name(), "table") == 0 && !Table(at.node))
                    return false;
                if (std::strcmp(at.node.name(), "image") == 0 && !Image(at.node))
                    return false;
            }
            // Text is not queued, since Table and Image read the text they need from their own
            // nodes.
            for (const pugi::xml_node& child : at.node.children())
                if (child.type() == pugi::node_element || child.type() == pugi::node_doctype)
                    pending.push_back({child, at.depth + 1});
        }
        return true;
    }
};
} // namespace

bool CheckJournalXml(const std::string& bytes, wxString& error)
{
    pugi::xml_document document;
    // pugixml drops document type declarations by default, so without parse_doctype the walk would
    // not see one.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
    // Empty input is refused here as well, since pugixml reports a missing document element as an
    // error.
    if (!parsed)
    {
        error = wxString::Format(_("it is not well-formed XML (%s at byte %lld)"), parsed.description(),
                                 static_cast<long long>(parsed.offset));
        return false;
    }
    SChecker checker;
    if (!checker.Walk(document))
    {
        error = checker.error;
        return false;
    }
    return true;
}
} // namespace journal_xml
