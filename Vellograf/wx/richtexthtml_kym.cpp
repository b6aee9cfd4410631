/*
 * Writes a rich text buffer as an HTML page. DoSaveFile walks the paragraphs and, inside them, the
 * text runs, tables and pictures; a start method opens the tags and its end method closes them.
 * What was opened is remembered in members (the stack of open lists, the indent table, the run's
 * font and link), so the calls must stay paired and in document order. The handler's flags choose
 * between CSS and plain markup and decide where pictures go: the memory file system, files or the
 * page itself.
 */
#include "wx/richtexthtml_kym.h"

#include "foundation/CheckedFile.h"
#include "foundation/HtmlEscape.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/strconv.h>
#include <memory>
#include <string_view>

wxIMPLEMENT_DYNAMIC_CLASS(kymRichTextHTMLHandler, wxRichTextFileHandler);

// Shared by all handlers, so that pages saved in one run do not give their pictures the same
// number.
int kymRichTextHTMLHandler::sm_imageCounter = 1;

namespace HtmlWriterDetail
{
// Bits tested in GetFlags(). Memory is tested before files, so it wins when both are set; with
// neither, pictures are embedded in the page.
constexpr int FLAG_IMAGES_TO_MEMORY = 0x0010;
constexpr int FLAG_IMAGES_TO_FILES = 0x0020;
constexpr int FLAG_NO_HEADER_FOOTER = 0x0080;
constexpr int FLAG_USE_CSS = 0x1000;

constexpr int ALIGN_CENTRE = 2;
constexpr int ALIGN_RIGHT = 3;
constexpr int ALIGN_JUSTIFIED = 4;

wxString FormatMm(float mm)
{
    // A full stop whatever the user's language: CSS knows no other separator.
    return wxString::FromCDouble(mm, 2);
}

// Two unset colours are equal, and a set one differs from an unset one. The components are read
// only when both are set.
bool ColoursDiffer(const wxColour& a, const wxColour& b)
{
    if (a.IsOk() != b.IsOk())
        return true;
    if (!a.IsOk())
        return false;
    return a.Red() != b.Red() || a.Green() != b.Green() || a.Blue() != b.Blue() || a.Alpha() != b.Alpha();
}

wxString HtmlColour(const wxColour& colour)
{
    return colour.IsOk() ? colour.GetAsString(wxC2S_HTML_SYNTAX) : wxString();
}

// The effect bits count only when the style says that it carries effects.
bool HasEffect(const wxRichTextAttr& style, int effect)
{
    return style.HasTextEffects() && (style.GetTextEffects() & effect) != 0;
}
}

using namespace HtmlWriterDetail;

// The limits are the largest point sizes for the HTML font sizes 1 to 7 and must stay ascending,
// as HtmlFontSize takes the first that fits.
kymRichTextHTMLHandler::kymRichTextHTMLHandler(const wxString& name, const wxString& ext, int type)
    : wxRichTextFileHandler(name, ext, type), m_htmlSizeLimits{8, 10, 13, 17, 22, 30, 100}
{
}

kymRichTextHTMLHandler::~kymRichTextHTMLHandler() = default;

bool kymRichTextHTMLHandler::CanHandle(const wxString& filename) const
{
    const wxString ext = wxFileName(filename).GetExt().Lower();
    return ext == wxT("html") || ext == wxT("htm");
}

// The handler only writes: a load is refused whatever the stream holds.
bool kymRichTextHTMLHandler::DoLoadFile(wxRichTextBuffer*, wxInputStream&)
{
    return false;
}

// An empty result means no link: WriteRunStart then writes the run's text without an anchor. Any
// other address is escaped, as it ends up inside a quoted attribute.
wxString kymRichTextHTMLHandler::SafeLinkTarget(const wxString& url)
{
    return IsScriptLink(url) ? wxString() : EscapeHtml(url);
}

wxString kymRichTextHTMLHandler::ImageMimeType(wxBitmapType type)
{
    switch (type)
    {
    case wxBITMAP_TYPE_BMP:
        return wxT("image/bmp");
    case wxBITMAP_TYPE_TIFF:
        return wxT("image/tiff");
    case wxBITMAP_TYPE_GIF:
        return wxT("image/gif");
    case wxBITMAP_TYPE_PNG:
        return wxT("image/png");
    case wxBITMAP_TYPE_JPEG:
        return wxT("image/jpeg");
    default:
        return wxT("image/unknown");
    }
}

// Turns three bytes into four characters of six bits each and pads the last group with '='. The
// single byte 0x4D becomes the indexes 19 and 16, hence "TQ==". No bytes give an empty string.
wxString kymRichTextHTMLHandler::Base64Encode(const unsigned char* data, size_t n)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The length is rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < n; i += 3)
    {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes are left. The missing ones count as zero bits, and the third character is
    // '=' only when a single byte was left.
    if (i < n)
    {
        const unsigned v = (data[i] << 16) | (i + 1 < n ? data[i + 1] << 8 : 0);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return wxString::FromAscii(out.c_str());
}

// 12 points pass the limits 8 and 10 and stop at 13, the third one, so the size is 3. Sizes above
// the last limit also give 7.
long kymRichTextHTMLHandler::HtmlFontSize(int points) const
{
    for (size_t i = 0; i < m_htmlSizeLimits.size(); ++i)
        if (m_htmlSizeLimits[i] >= points)
            return static_cast<long>(i + 1);
    return 7;
}

wxString kymRichTextHTMLHandler::AlignmentName(const wxRichTextAttr& style)
{
    switch (static_cast<int>(style.GetAlignment()))
    {
    case ALIGN_CENTRE:
        return wxT("center");
    case ALIGN_RIGHT:
        return wxT("right");
    case ALIGN_JUSTIFIED:
        return wxT("justify");
    default:
        return wxT("left");
    }
}

// The bullet style is compared as one whole value, not bit by bit; a combination not listed here
// becomes a bulleted list. `kind` is 0 for <ol> and 1 for <ul>, and CloseListsAbove picks the
// closing tag by it.
void kymRichTextHTMLHandler::ListOpenTag(int bulletStyle, wxString& tag, int& kind)
{
    kind = 0;
    switch (bulletStyle)
    {
    case wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_PERIOD:
        tag = wxT("<ol type=\"1\">");
        return;
    case wxTEXT_ATTR_BULLET_STYLE_LETTERS_UPPER:
        tag = wxT("<ol type=\"A\">");
        return;
    case wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER:
        tag = wxT("<ol type=\"a\">");
        return;
    case wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER:
        tag = wxT("<ol type=\"I\">");
        return;
    case wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER:
        tag = wxT("<ol type=\"i\">");
        return;
    default:
        tag = wxT("<ul>");
        kind = 1;
        return;
    }
}

// One space for each started 20 tenths of a millimetre: 20 gives one, 21 gives two, 60 gives
// three. Zero or less gives none.
wxString kymRichTextHTMLHandler::IndentSpaces(int tenths)
{
    wxString out;
    if (tenths <= 0)
        return out;
    for (int i = 0; i < (tenths - 1) / 20 + 1; ++i)
        out += wxT("&nbsp;");
    return out;
}

// Closes the innermost lists first, down to the first whose indent is not above `level`. The two
// vectors form one stack, so they must be pushed and popped together. A list at exactly `level`
// stays open and takes further items.
void kymRichTextHTMLHandler::CloseListsAbove(wxTextOutputStream& out, int level)
{
    while (!m_listIndents.empty() && m_listIndents.back() > level)
    {
        out << (m_listKinds.back() == 0 ? wxT("</ol>") : wxT("</ul>"));
        m_listIndents.pop_back();
        m_listKinds.pop_back();
    }
}

// Leaves the tag open. For a paragraph, WriteParagraphEnd closes it under the same HasFont test,
// so both must be given the same style.
void kymRichTextHTMLHandler::WriteFontTag(wxTextOutputStream& out, const wxRichTextAttr& style)
{
    if (!style.HasFont())
        return;
    out << wxString::Format(wxT("<font face=\"%s\" size=\"%ld\""), EscapeHtml(style.GetFontFaceName()),
                            HtmlFontSize(style.GetFontSize()));
    if (style.GetTextColour().IsOk() && style.HasTextColour())
        out << wxString::Format(wxT(" color=\"%s\""), HtmlColour(style.GetTextColour()));
    out << wxT(" >");
}

// Opens a paragraph in one of three forms: a list item, an indented paragraph or a plain one.
// Paragraphs without a bullet or without a left indent end all open lists. The font tag comes
// last, inside whatever was opened.
void kymRichTextHTMLHandler::WriteParagraphStart(wxTextOutputStream& out, const wxRichTextAttr& style)
{
    if (style.HasPageBreak())
        out << wxT("<div style=\"page-break-after:always\"></div>\n");

    const bool css = (GetFlags() & FLAG_USE_CSS) != 0;
    // Gathered first and written as one style attribute, since the opening tag depends on the kind
    // of paragraph. Lengths in the style are tenths of a millimetre: a spacing of 25 becomes
    // 2.50mm.
    wxString css_text;
    if (css && style.HasParagraphSpacingBefore())
        css_text << wxT("margin-top: ") << FormatMm(style.GetParagraphSpacingBefore() / 10.0f) << wxT("mm; ");
    if (css && style.HasParagraphSpacingAfter())
        css_text << wxT("margin-bottom: ") << FormatMm(style.GetParagraphSpacingAfter() / 10.0f) << wxT("mm; ");

    if (style.HasLeftIndent() && style.GetLeftIndent() != 0)
    {
        if (style.HasBulletStyle())
        {
            const int indent = style.GetLeftIndent();
            CloseListsAbove(out, indent);
            // A deeper indent opens a nested list, and an equal one adds an item to the open list.
            // With the indents 60, 120, 60 the second item opens an inner list; at the third that
            // list is closed, and the item joins the outer one.
            if (m_listIndents.empty() || indent > m_listIndents.back())
            {
                wxString tag;
                int kind = 0;
                ListOpenTag(style.GetBulletStyle(), tag, kind);
                m_listIndents.push_back(indent);
                m_listKinds.push_back(kind);
                out << wxT("<p>\n") << tag;
            }
            out << wxT("<li> ");
        }
        else
        {
            // -1 lies below every positive indent, so those lists are all closed.
            CloseListsAbove(out, -1);
            out << wxString::Format(wxT("<p align=\"%s\""), AlignmentName(style));
            const float left = (style.GetLeftIndent() + style.GetLeftSubIndent()) / 10.0f;
            if (css)
            {
                if (left > 0)
                    css_text << wxT("margin-left: ") << FormatMm(left) << wxT("mm; ");
                const float right = style.GetRightIndent() / 10.0f;
                if (style.HasRightIndent() && right > 0)
                    css_text << wxT("margin-right: ") << FormatMm(right) << wxT("mm; ");
                const float first = -style.GetLeftSubIndent() / 10.0f;
                if (first > 0)
                    css_text << wxT("text-indent: ") << FormatMm(first) << wxT("mm; ");
            }
            if (!css_text.empty())
                out << wxT(" style=\"") << css_text << wxT("\"");
            out << wxT(">");
            // Without CSS an empty table cell makes the indent, a quarter of a pixel for each
            // tenth of a millimetre. The same 100 and -60 give a cell 10 pixels wide and three
            // spaces before the first line.
            if (!css)
            {
                const float width = left * 10 * 0.25f;
                out << wxString::Format(wxT("<table border=0 cellpadding=0 cellspacing=0><tr><td width=\"%d\"></td><td>"),
                                        static_cast<int>(width));
                // Tells WriteParagraphEnd to close the cell, row and table before the paragraph.
                m_indentTableOpen = true;
                if (style.GetLeftSubIndent() < 0)
                    out << IndentSpaces(-style.GetLeftSubIndent());
            }
        }
    }
    else
    {
        CloseListsAbove(out, -1);
        out << wxString::Format(wxT("<p align=\"%s\""), AlignmentName(style));
        if (!css_text.empty())
            out << wxT(" style=\"") << css_text << wxT("\"");
        out << wxT(">");
    }
    WriteFontTag(out, style);
}

// Closes what WriteParagraphStart opened, in reverse order. List items get no closing tag here:
// the next item or the end of the list ends them.
void kymRichTextHTMLHandler::WriteParagraphEnd(wxTextOutputStream& out, const wxRichTextAttr& style)
{
    if (style.HasFont())
        out << wxT("</font>");
    if (m_indentTableOpen)
    {
        out << wxT("</td></tr></table></p>\n");
        m_indentTableOpen = false;
    }
    else if (!style.HasBulletStyle())
        out << wxT("</p>\n");
}

// Opens the tags of one run of text. Font name, size and colours are written only where they
// differ from `reference`, so text in the basic style gets no font tag. Whether a font and a link
// were opened is kept in members, because WriteRunEnd cannot tell that from the style alone.
void kymRichTextHTMLHandler::WriteRunStart(wxTextOutputStream& out, const wxRichTextAttr& reference,
                                           const wxRichTextAttr& style)
{
    wxString font;
    if (style.GetFontFaceName() != reference.GetFontFaceName())
        font << wxString::Format(wxT(" face=\"%s\""), EscapeHtml(style.GetFontFaceName()));
    if (style.GetFontSize() != reference.GetFontSize())
        font << wxString::Format(wxT(" size=\"%ld\""), HtmlFontSize(style.GetFontSize()));
    const bool text_differs = ColoursDiffer(style.GetTextColour(), reference.GetTextColour());
    const bool back_differs = ColoursDiffer(style.GetBackgroundColour(), reference.GetBackgroundColour());
    // Both colours share one style attribute, with a semicolon only between them: red on yellow
    // gives "color: #FF0000;background-color: #FFFF00".
    if (text_differs || back_differs)
    {
        font << wxT(" style=\"");
        if (text_differs)
            font << wxT("color: ") << HtmlColour(style.GetTextColour());
        if (text_differs && back_differs)
            font << wxT(";");
        if (back_differs)
            font << wxT("background-color: ") << HtmlColour(style.GetBackgroundColour());
        font << wxT("\"");
    }
    if (!font.empty())
    {
        out << wxT("<font ") << font << wxT(" >");
        m_runFontOpen = true;
    }
    if (style.GetFontWeight() == wxFONTWEIGHT_BOLD)
        out << wxT("<b>");
    if (style.GetFontStyle() == wxFONTSTYLE_ITALIC)
        out << wxT("<i>");
    if (style.GetFontUnderlined())
        out << wxT("<u>");
    m_runLinkOpen = false;
    if (style.HasURL())
    {
        const wxString target = SafeLinkTarget(style.GetURL());
        // A refused address leaves the flag false, so that no </a> is written for it.
        if (!target.empty())
        {
            out << wxT("<a href=\"") << target << wxT("\">");
            m_runLinkOpen = true;
        }
    }
    if (HasEffect(style, wxTEXT_ATTR_EFFECT_STRIKETHROUGH))
        out << wxT("<del>");
    if (HasEffect(style, wxTEXT_ATTR_EFFECT_SUPERSCRIPT))
        out << wxT("<sup>");
    if (HasEffect(style, wxTEXT_ATTR_EFFECT_SUBSCRIPT))
        out << wxT("<sub>");
}

// Needs the same style that WriteRunStart was given, as weight, slant, underline and effects are
// tested again rather than remembered. The font tag was opened first and is closed last.
void kymRichTextHTMLHandler::WriteRunEnd(wxTextOutputStream& out, const wxRichTextAttr& style)
{
    if (m_runLinkOpen)
    {
        out << wxT("</a>");
        m_runLinkOpen = false;
    }
    if (style.GetFontUnderlined())
        out << wxT("</u>");
    if (style.GetFontStyle() == wxFONTSTYLE_ITALIC)
        out << wxT("</i>");
    if (style.GetFontWeight() == wxFONTWEIGHT_BOLD)
        out << wxT("</b>");
    if (HasEffect(style, wxTEXT_ATTR_EFFECT_STRIKETHROUGH))
        out << wxT("</del>");
    if (HasEffect(style, wxTEXT_ATTR_EFFECT_SUPERSCRIPT))
        out << wxT("</sup>");
    if (HasEffect(style, wxTEXT_ATTR_EFFECT_SUBSCRIPT))
        out << wxT("</sub>");
    if (m_runFontOpen)
    {
        m_runFontOpen = false;
        out << wxT("</font>");
    }
}

// Keeps only the text of the cells: their formatting and pictures are not written. A missing cell
// still gives an empty <td>, so that the columns stay aligned.
void kymRichTextHTMLHandler::WriteTable(wxTextOutputStream& out, wxRichTextTable* table)
{
    wxString text = _("<table border='1'>");
    for (int row = 0; row < table->GetRowCount(); ++row)
    {
        text << wxT("<tr>");
        for (int col = 0; col < table->GetColumnCount(); ++col)
        {
            wxRichTextCell* cell = table->GetCell(row, col);
            text << wxT("<td>") << (cell ? EscapeHtml(cell->GetText()) : wxString()) << wxT("</td>");
        }
        text << wxT("</tr>\n");
    }
    text << wxT("</table></font>\n");
    out << text;
}

// Writes one picture's tag and, depending on the flags, stores its data elsewhere. The result is
// false only when a picture file could not be written; the tag is completed even then, so the page
// stays well formed.
bool kymRichTextHTMLHandler::WriteImageTag(wxTextOutputStream& out, wxRichTextImage* image)
{
    bool ok = true;
    wxRichTextImageBlock& block = image->GetImageBlock();
    const bool has_data = block.GetData() && block.GetDataSize() > 0;
    out << wxT("<img src=\"");
    if (GetFlags() & FLAG_IMAGES_TO_MEMORY)
    {
        if (!has_data)
            out << wxT("memory:?");
        else
        {
            wxImage picture;
            // The memory file system is given a decoded picture, so the block's data is loaded
            // into an image first.
            if (block.Load(picture) && picture.IsOk())
            {
                const wxString name = wxString::Format(wxT("image%d.%s"), sm_imageCounter, block.GetExtension());
                wxMemoryFSHandler::AddFile(name, picture, block.GetImageType());
                // Kept so that DeleteTemporaryImages can remove it later.
                m_savedImages.Add(name);
                out << wxT("memory:") << name;
            }
        }
        ++sm_imageCounter;
    }
    else if (GetFlags() & FLAG_IMAGES_TO_FILES)
    {
        if (!has_data)
            out << wxT("file:?");
        else
        {
            // The page refers to this folder, by default the system's temporary one. The bytes go
            // to m_imageWriteFolder instead when that is set, under the same file name.
            const wxString folder = m_imageFolder.empty() ? wxFileName::GetTempDir() : m_imageFolder;
            // Reads the counter at each call, so the loop below tests a new name each time round,
            // and both paths built after it carry the same number.
            const auto named = [&](const wxString& in) {
                return wxString::Format(wxT("%s/image%d.%s"), in, sm_imageCounter, block.GetExtension());
            };
            // The pictures of an earlier page in the folder stay its own.
            while (!m_imageWriteFolder.empty() && wxFileName::Exists(named(folder)))
                ++sm_imageCounter;
            const wxString path = named(folder);
            const wxString written = m_imageWriteFolder.empty() ? path : named(m_imageWriteFolder);
            // A picture that cannot be written makes the page incomplete: the
            // save must say so (and why) rather than refer to a missing file.
            const wxString failure = CCheckedFile::WriteWhole(
                written, std::string_view(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize()));
            if (!failure.empty())
            {
                // The first failure is kept as the reason; later ones only leave the result false.
                ok = false;
                if (m_imageFailure.empty())
                    m_imageFailure = failure;
            }
            // The place really written to, not the one the page names, as this list is used for
            // deleting.
            m_savedImages.Add(written);
            wxFileName file(path);
            file.MakeAbsolute();
            out << wxFileSystem::FileNameToURL(file);
        }
        ++sm_imageCounter;
    }
    else
    {
        // The page carries the picture itself. Without data the part after the comma stays empty.
        out << wxT("data:") << ImageMimeType(block.GetImageType()) << wxT(";base64,");
        if (has_data)
            out << Base64Encode(block.GetData(), block.GetDataSize());
    }
    out << wxT("\" />");
    return ok;
}

// Saves the whole buffer. The result is false when a picture could not be written or the stream
// failed; the rest of the page is written all the same.
bool kymRichTextHTMLHandler::DoSaveFile(wxRichTextBuffer* buffer, wxOutputStream& stream)
{
    m_savingBuffer = buffer;
    m_savedImages.Clear();
    m_imageFailure.clear();

    // Joins neighbouring runs with equal attributes, so that each does not get its own set of
    // tags. This works on the buffer itself, not on a copy.
    wxRichTextDrawingContext context(buffer);
    buffer->Defragment(context);

    wxMBConvStrictUTF8 utf8;
    std::unique_ptr<wxCSConv> named;
    // UTF-8 unless the handler names an encoding that the system knows. The converter and the
    // declared character set change together, or the page would announce a set it is not written
    // in.
    const wxMBConv* conv = &utf8;
    wxString charset = wxT("UTF-8");
    if (!GetEncoding().empty())
    {
        named = std::make_unique<wxCSConv>(GetEncoding());
        if (named->IsOk())
        {
            conv = named.get();
            charset = GetEncoding();
        }
    }
    // Pages are written with CR LF line ends on every system.
    wxTextOutputStream out(stream, wxEOL_DOS, *conv);

    const wxRichTextAttr paragraph_reference(buffer->GetBasicStyle());
    const wxRichTextAttr character_reference(buffer->GetBasicStyle());

    // Without a declared character set browsers guess, and a UTF-8 page shows
    // its accents as garbage.
    if (!(GetFlags() & FLAG_NO_HEADER_FOOTER))
        out << wxT("<html><head><meta charset=\"") << EscapeHtml(charset) << wxT("\"></head><body>\n");
    WriteFontTag(out, paragraph_reference);

    // The handler may be used for several saves, so the tag state must start empty; a list left on
    // the stack would be closed in the wrong page.
    m_runFontOpen = false;
    m_indentTableOpen = false;
    m_runLinkOpen = false;
    m_listIndents.clear();
    m_listKinds.clear();

    // Stays false after one failed picture, while the pictures after it are still written.
    bool ok = true;
    for (wxRichTextObjectList::compatibility_iterator node = buffer->GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        wxCHECK2_MSG(para != 0, continue, wxT("para != 0"));
        const wxRichTextAttr style(para->GetCombinedAttributes());
        WriteParagraphStart(out, style);
        for (wxRichTextObjectList::compatibility_iterator child = para->GetChildren().GetFirst(); child;
             child = child->GetNext())
        {
            wxRichTextObject* obj = child->GetData();
            if (auto* table = wxDynamicCast(obj, wxRichTextTable))
                WriteTable(out, table);
            else if (auto* text = wxDynamicCast(obj, wxRichTextPlainText))
            {
                if (text->IsEmpty())
                    continue;
                // The run's own attributes are laid over the paragraph's combined ones, so a run
                // without formatting follows its paragraph.
                wxRichTextAttr run_style(style);
                wxRichTextApplyStyle(run_style, text->GetAttributes());
                WriteRunStart(out, character_reference, run_style);
                wxString content = text->GetText();
                // The order matters. Upper case comes before escaping, or an entity such as &amp;
                // would become &AMP;. Line breaks are replaced after it, or the <br> itself would
                // be escaped.
                if (HasEffect(run_style, wxTEXT_ATTR_EFFECT_CAPITALS))
                    content.MakeUpper();
                content = EscapeHtml(content);
                content.Replace(wxString(wxRichTextLineBreakChar), wxT("<br>"));
                out << content;
                WriteRunEnd(out, run_style);
            }
            else if (auto* image = wxDynamicCast(obj, wxRichTextImage))
                ok = WriteImageTag(out, image) && ok;
        }
        WriteParagraphEnd(out, style);
        out << wxT("\n");
    }
    // Lists that reach the end of the buffer had no later paragraph to close them.
    CloseListsAbove(out, -1);
    out << wxT("</font>");
    if (!(GetFlags() & FLAG_NO_HEADER_FOOTER))
        out << wxT("</body></html>");
    out << wxT("\n");
    // Hands over what is still held back before the stream's state is read for the result.
    out.Flush();
    m_savingBuffer = nullptr;
    return ok && stream.IsOk();
}

bool kymRichTextHTMLHandler::DeleteTemporaryImages()
{
    return DeleteTemporaryImages(GetFlags(), m_savedImages);
}

// `flags` must be those of the save that made the list: they decide whether an entry is a name in
// the memory file system or a path on disk. With neither flag nothing is removed. A file that is
// already gone is passed over, and the result is true in every case.
bool kymRichTextHTMLHandler::DeleteTemporaryImages(int flags, const wxArrayString& locations)
{
    for (const wxString& location : locations)
    {
        if (flags & FLAG_IMAGES_TO_MEMORY)
            wxMemoryFSHandler::RemoveFile(location);
        else if ((flags & FLAG_IMAGES_TO_FILES) && wxFileName::FileExists(location))
            wxRemoveFile(location);
    }
    return true;
}
