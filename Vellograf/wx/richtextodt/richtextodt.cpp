/*
 * Writes a rich-text buffer as an OpenDocument text file, a zip package of XML parts and pictures.
 * SaveFile builds the parts in a temporary folder, zips them and removes the folder; DoSaveFile
 * writes the body by walking the paragraphs. Handler members carry the open list, the open
 * bookmark, the tag of the open paragraph and the pictures written so far from one step to the
 * next. The styles part and the manifest follow the body, because writing the body can add
 * automatic styles to the sheet and pictures to the list. Styles made for lists and page breaks
 * stay in the sheet until wxRichTextODTRemoveCreatedStyles is called.
 */
#include "wx/richtextodt/richtextodt.h"

#include "foundation/CheckedFileOutputStream.h"
#include "foundation/HtmlEscape.h"

#include "wx/richtextodt/fileutils.h"
#include "wx/richtextodt/richtextautostyles.h"
#include "wx/richtextodt/richtextspecial.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/richtext/richtextimagedlg.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

wxIMPLEMENT_CLASS(wxRichTextODTHandler, wxRichTextFileHandler);

namespace
{
// Numbered across every export of a run, so pictures of two exports never share a name.
int g_odtPictureCounter = 1;
// Names of the paragraph styles MakeListOrBreakStyle has added, kept across exports until
// wxRichTextODTRemoveCreatedStyles takes them out. Names are held instead of pointers, so a style
// deleted in the meantime is simply not found.
wxArrayString g_odtCreatedStyles;

const char* const OdtkNamespaces[][2] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"math", "http://www.w3.org/1998/Math/MathML"},
    {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"ooo", "http://openoffice.org/2004/office"},
    {"ooow", "http://openoffice.org/2004/writer"},
    {"oooc", "http://openoffice.org/2004/calc"},
    {"dom", "http://www.w3.org/2001/xml-events"},
    {"xforms", "http://www.w3.org/2002/xforms"},
    {"xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"config", "urn:oasis:names:tc:opendocument:xmlns:config:1.0"},
    {"manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"},
};

// The declaration starts with a space, so results can be strung together inside a start tag. An
// unknown prefix gives an empty string and leaves the tag intact.
wxString OdtNamespace(const char* prefix)
{
    for (const auto& ns : OdtkNamespaces)
        if (strcmp(ns[0], prefix) == 0)
            return wxString::Format(wxT(" xmlns:%s=\"%s\""), ns[0], ns[1]);
    return wxEmptyString;
}

wxString OdtNamespaces(std::initializer_list<const char*> prefixes)
{
    wxString out;
    for (const char* p : prefixes)
        out += OdtNamespace(p);
    return out;
}

// The body asks for the XForms and schema prefixes as well, the styles part does without them. A
// prefix used in either part has to be in its list here, or a namespace-aware parser rejects the
// part.
wxString OdtDocumentNamespaces(bool withXForms)
{
    wxString out = OdtNamespaces({"office", "style", "text", "table", "draw", "fo", "xlink", "dc", "meta", "number",
                               "svg", "chart", "dr3d", "math", "form", "script", "ooo", "ooow", "oooc", "dom"});
    if (withXForms)
        out += OdtNamespaces({"xforms", "xsd", "xsi"});
    return out;
}

// Numbers in XML attributes take a full stop whatever the user's language.
wxString OdtFormatC(const char* format, double value)
{
    // snprintf follows the decimal separator of the C locale, so 2.5 may come out as "2,5" and is
    // turned into "2.5" below. The formats passed in print no thousands separator, so a comma can
    // have no other meaning.
    char buf[64];
    snprintf(buf, sizeof buf, format, value);
    wxString out(buf);
    out.Replace(wxT(","), wxT("."));
    return out;
}

// A style name as an attribute value: encoded and escaped.
wxString OdtStyleAttr(const wxString& name)
{
    // References have to take the same two steps as the definitions in OdtNameAttrs, or a
    // paragraph points at a style the reader does not find: "Block Quote" is Block_20_Quote in
    // both places.
    return wxRichTextODTHandler::EscapeText(wxRichTextODTHandler::MakeODTStyleName(name));
}

} // namespace

void wxRichTextODTOptions::Init()
{
    m_customMargins = false;
    // The margins count only once m_customMargins is set, and WriteStyles then writes them as
    // whole millimetres; otherwise it puts 2cm on all four sides.
    m_leftMargin = m_rightMargin = m_topMargin = m_bottomMargin = 2;
    m_hasHeader = m_hasFooter = false;
    // WriteStyles looks this name up in the sheet to write the document's default paragraph style.
    m_defaultStyleName = wxT("Normal");
    m_language = wxT("en-GB");
}

wxRichTextODTHandler::wxRichTextODTHandler(const wxString& name, const wxString& ext, int type)
    : wxRichTextFileHandler(name, ext, type)
{
}

bool wxRichTextODTHandler::CanHandle(const wxString& filename) const
{
    // The extension alone decides, in capitals or not: "Notes.ODT" is accepted, and the file is
    // not opened.
    return wxFileName(filename).GetExt().Lower() == wxT("odt");
}

// Drops what an earlier export left in the handler, before the first paragraph is written. A list
// level of -1 means that no list is open, 0 is the outermost list. m_picturesDir is left alone,
// because SaveFile sets it before DoSaveFile gets here and OutputImage still needs it.
void wxRichTextODTHandler::ResetState()
{
    m_listStyleName.clear();
    m_listLevel = -1;
    m_bookmarkName.clear();
    m_bookmarks.clear();
    m_imageFiles.clear();
    m_paragraphTag = wxT("p");
}

wxRichTextStyleSheet* wxRichTextODTHandler::GetStyleSheet() const
{
    // DoSaveFile sets m_buffer for the time of the export and puts it back to null, so after an
    // export there is no sheet to be had here.
    return m_buffer ? m_buffer->GetStyleSheet() : nullptr;
}

// ---------------------------------------------------------------- package

bool wxRichTextODTHandler::SaveFile(wxRichTextBuffer* buffer, const wxString& filename)
{
    if (!buffer)
        return false;
    // Emptied first, so that the message at the end cannot show the reason of an earlier save.
    m_write_failure.clear();
    // A folder of our own: a fixed name under /tmp could be planted or shared
    // with another save.
    const wxString dir = FileUtilities::MakePrivateTempDirectory(wxT("vgf-odt-"));
    if (dir.empty())
    {
        wxLogError(_("Sorry, could not find a temporary directory for writing ODT file."));
        return false;
    }
    const wxString metaInf = dir + wxT("/META-INF");
    const wxString pictures = dir + wxT("/Pictures");
    // The writers need both folders. If one cannot be made, ok stays false and the steps below are
    // skipped, but control still runs on to the cleanup.
    bool ok = wxFileName::Mkdir(metaInf) && wxFileName::Mkdir(pictures);
    // Also the switch for pictures: with an empty m_picturesDir OutputImage writes none.
    m_picturesDir = pictures;

    const wxString content = dir + wxT("/content.xml");
    const wxString meta = dir + wxT("/meta.xml");
    const wxString settings = dir + wxT("/settings.xml");
    const wxString styles = dir + wxT("/styles.xml");
    const wxString manifest = metaInf + wxT("/manifest.xml");
    const wxString mimetype = dir + wxT("/mimetype");

    const wxString generator = m_options.m_generator.empty() ? wxString(wxT("wxWidgets")) : m_options.m_generator;
    if (ok)
    {
        // WriteWhole gives the reason of a failure and an empty text on success, so the text
        // serves as the result too. The media type is written without a line end, as the member
        // has to hold this string and nothing else.
        m_write_failure = CCheckedFile::WriteWhole(mimetype, "application/vnd.oasis.opendocument.text");
        ok = m_write_failure.empty();
    }
    ok = ok && WriteMeta(meta, generator, m_options.m_language) && WriteSettings(settings);
    if (ok)
    {
        // The C library's buffering: the writers hand over a few characters at
        // a time, and a system call for each made a long journal's save several
        // times slower. (A scratch file needs no flush to the disk.)
        CCheckedFileOutputStream out(content);
        ok = out.IsOk() && DoSaveFile(buffer, out);
        // Close() stands to the left of ok so that it runs after a failed body as well; buffered
        // bytes go out here, and a full disk may show up only now.
        ok = out.Close() && ok;
        // A reason noted by OutputImage while the body was written is kept, being closer to the
        // cause than what the stream can tell.
        if (m_write_failure.empty())
            m_write_failure = out.GetErrorText();
    }
    // The manifest lists the pictures, so it follows the body.
    ok = ok && WriteStyles(styles, buffer->GetStyleSheet(), m_options, true) && WriteManifest(manifest);

    // Files on disk and their names in the package, matched by index. The archive keeps this
    // order, so mimetype has to stay the first pair.
    wxArrayString sources, members;
    const wxString docs[][2] = {{mimetype, wxT("mimetype")},     {content, wxT("content.xml")},
                                {meta, wxT("meta.xml")},         {settings, wxT("settings.xml")},
                                {styles, wxT("styles.xml")},     {manifest, wxT("META-INF/manifest.xml")}};
    for (const auto& d : docs)
    {
        sources.Add(d[0]);
        members.Add(d[1]);
    }
    for (const wxString& image : m_imageFiles)
    {
        sources.Add(image);
        // The name has to match the link OutputImage put into the frame and the path in the
        // manifest, or the picture is not found in the package.
        members.Add(wxT("Pictures/") + wxFileName(image).GetFullName());
    }
    if (ok)
        ok = CreateZipArchive(filename, sources, members);

    {
        // The folder goes whether or not the save worked. wxLogNull keeps trouble with the
        // deletion from being shown as an error of the save, and the block ends it before the
        // message below, which has to be seen.
        wxLogNull quiet;
        FileUtilities::RemoveDirectoryTree(dir);
    }
    m_picturesDir.clear();
    if (!ok)
    {
        // The text is passed as an argument to "%s", since the reason may hold a file name with a
        // per cent sign in it.
        wxLogError("%s", _("Could not write to OpenDocument file.") +
                             (m_write_failure.empty() ? wxString() : "\n" + m_write_failure));
        return false;
    }
    return true;
}

namespace
{
// Text output over a file, with the given line ends; Close() tells whether
// every byte reached the kernel, and keeps the reason when one did not.
class OdtXmlFile
{
public:
    OdtXmlFile(const wxString& path, wxEOL eol)
        : m_file(path)
        , m_text(m_file, eol, wxConvUTF8)
    {
    }
    bool IsOk() const { return m_file.IsOk(); }
    wxTextOutputStream& Text() { return m_text; }
    bool Close(wxString& failure)
    {
        // What the text layer still holds has to reach the file before the file is closed.
        m_text.Flush();
        if (m_file.Close())
            return true;
        // An earlier reason stays, as the first failure usually explains the later ones.
        if (failure.empty())
            failure = m_file.GetErrorText();
        return false;
    }

private:
    // Buffered by the C library: the writers hand over a few characters at a time.
    CCheckedFileOutputStream m_file;
    // Writes into m_file and is therefore declared after it: members are built in this order and
    // destroyed in reverse, so the file outlives the text layer.
    wxTextOutputStream m_text;
};
} // namespace

bool wxRichTextODTHandler::WriteManifest(const wxString& filename)
{
    OdtXmlFile file(filename, wxEOL_DOS);
    if (!file.IsOk())
        return false;
    wxTextOutputStream& s = file.Text();
    s << wxT("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << endl;
    s << wxT("<!DOCTYPE manifest:manifest PUBLIC \"-//OpenOffice.org//DTD Manifest 1.0//EN\" \"Manifest.dtd\">")
      << endl;
    s << wxT("<manifest:manifest") << OdtNamespace("manifest") << wxT(">") << endl;
    s << wxT("<manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" "
             "manifest:full-path=\"/\"/>")
      << endl;
    s << wxT(" <manifest:file-entry manifest:media-type=\"\" manifest:full-path=\"Pictures/\"/>") << endl;
    for (const wxChar* member : {wxT("content.xml"), wxT("styles.xml"), wxT("meta.xml"), wxT("settings.xml")})
        s << wxT(" <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"") << member
          << wxT("\"/>") << endl;
    // Every picture is listed: a package member the manifest does not name is
    // reported as damaged by the word processors.
    for (const wxString& image : m_imageFiles)
    {
        wxFileName fn(image);
        // The type is found from the extension, which OutputImage took from the handler of the
        // picture's type: "Image3.png" gives image/png. An extension no handler claims leaves the
        // type invalid and ends as image/unknown.
        wxBitmapType type = wxBITMAP_TYPE_INVALID;
        if (wxImageHandler* h = wxImage::FindHandler(fn.GetExt(), wxBITMAP_TYPE_ANY))
            type = h->GetType();
        s << wxT(" <manifest:file-entry manifest:media-type=\"") << wxRichTextODTGetImageMimeType(type)
          << wxT("\" manifest:full-path=\"Pictures/") << EscapeText(fn.GetFullName()) << wxT("\"/>") << endl;
    }
    s << wxT("</manifest:manifest>") << endl;
    // The output operators above report nothing, so the result of Close() answers for the whole
    // file.
    return file.Close(m_write_failure);
}

bool wxRichTextODTHandler::WriteMeta(const wxString& filename, const wxString& generator, const wxString& language)
{
    OdtXmlFile file(filename, wxEOL_DOS);
    if (!file.IsOk())
        return false;
    wxTextOutputStream& s = file.Text();
    s << wxT("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << endl;
    s << wxT("<!DOCTYPE office:document-meta PUBLIC \"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" "
             "\"office.dtd\">")
      << endl;
    s << wxT("<office:document-meta") << OdtNamespaces({"office", "xlink", "dc", "meta", "ooo"})
      << wxT(" office:version=\"1.0\">") << endl
      << endl;
    s << wxT(" <office:meta>") << endl;
    // Generator and language come from the options and may hold any text, so both are escaped; a
    // bare ampersand would make the part unreadable.
    s << wxT("  <meta:generator>") << EscapeText(generator) << endl;
    s << wxT("  </meta:generator>") << endl;
    s << wxT("  <dc:language>") << EscapeText(language) << wxT("</dc:language>") << endl;
    for (int i = 1; i <= 4; ++i)
        s << wxString::Format(wxT("  <meta:user-defined meta:name=\"Info %d\"/>"), i) << endl;
    s << wxT(" </office:meta>") << endl;
    s << wxT("</office:document-meta>") << endl;
    return file.Close(m_write_failure);
}

// Writes a frame without settings in it. The manifest names settings.xml, so the member has to be
// there.
bool wxRichTextODTHandler::WriteSettings(const wxString& filename)
{
    OdtXmlFile file(filename, wxEOL_DOS);
    if (!file.IsOk())
        return false;
    wxTextOutputStream& s = file.Text();
    s << wxT("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << endl;
    s << wxT("<office:document-settings") << OdtNamespaces({"office", "xlink", "config", "ooo"})
      << wxT(" office:version=\"1.0\">") << endl;
    s << wxT("</office:document-settings>") << endl;
    return file.Close(m_write_failure);
}

// Packs the sources under the member names of the same index. True needs all three: the entries
// were copied, the zip layer closed well, and the file below it reports no failure.
bool wxRichTextODTHandler::CreateZipArchive(const wxString& zipFilename, const wxArrayString& sources,
                                            const wxArrayString& members)
{
    if (wxFileExists(zipFilename))
        wxRemoveFile(zipFilename);
    CCheckedFileOutputStream file(zipFilename);
    if (!file.IsOk())
    {
        m_write_failure = file.GetErrorText();
        return false;
    }
    bool ok = true;
    {
        // The zip stream has a block of its own, so that it is finished and gone before the file
        // under it is closed. Its Close() writes the central directory, without which the package
        // cannot be opened. Level -1 is the default compression.
        wxZipOutputStream zip(file, -1, wxConvUTF8);
        for (size_t i = 0; i < sources.size() && i < members.size(); ++i)
        {
            // A source that is not there is passed over without failing the archive.
            if (!wxFileExists(sources[i]))
                continue;
            // PutNextEntry takes the entry over, so nothing here deletes it.
            auto* entry = new wxZipEntry(members[i], wxDateTime::Now());
            // The format's signature: first, stored, so that a reader finds
            // the media type at a fixed offset.
            if (members[i] == wxT("mimetype"))
            {
                entry->SetMethod(wxZIP_METHOD_STORE);
                // The size is known beforehand and is given to the entry before its header goes
                // out.
                entry->SetSize(wxFileName::GetSize(sources[i]).GetValue());
            }
            // A failed entry ends the package: the zip layer asserts on an
            // entry begun after a failed one.
            if (!zip.PutNextEntry(entry) || !FileUtilities::CopyFileToStream(zip, sources[i]))
            {
                wxLogError(_("Could not add %s to archive."), sources[i]);
                ok = false;
                break;
            }
        }
        // Close() comes first in the expression, so that it runs after a failed entry too.
        ok = zip.Close() && ok;
    }
    if (!file.Close() && m_write_failure.empty())
        m_write_failure = file.GetErrorText();
    // Two layers are asked: ok covers the zip stream and its entries, HasFailed() the file that
    // took the bytes.
    return !file.HasFailed() && ok;
}

// The paths point into the temporary folder, so once SaveFile has removed that folder there is
// normally nothing left to delete.
bool wxRichTextODTHandler::DeleteImageFiles()
{
    return wxRichTextODTDeleteFiles(m_imageFiles);
}

// Paths that no longer exist are passed over. The result is true in all cases and says nothing
// about single files.
bool wxRichTextODTDeleteFiles(const wxArrayString& paths)
{
    for (const wxString& p : paths)
        if (wxFileExists(p))
            wxRemoveFile(p);
    return true;
}

// Takes a wxBitmapType as a plain int. A picture of another type still gets its manifest entry,
// under the default below.
wxString wxRichTextODTGetImageMimeType(int bitmapType)
{
    switch (bitmapType)
    {
        case wxBITMAP_TYPE_BMP: return wxT("image/bmp");
        case wxBITMAP_TYPE_TIFF: return wxT("image/tiff");
        case wxBITMAP_TYPE_GIF: return wxT("image/gif");
        case wxBITMAP_TYPE_PNG: return wxT("image/png");
        case wxBITMAP_TYPE_JPEG: return wxT("image/jpeg");
        default: return wxT("image/unknown");
    }
}

// Writes content.xml: header, paragraphs, footer. The footer follows even after a failed body; the
// result then tells SaveFile to give up the package.
bool wxRichTextODTHandler::DoSaveFile(wxRichTextBuffer* buffer, wxOutputStream& stream)
{
    m_buffer = buffer;
    ResetState();
    wxTextOutputStream s(stream, wxEOL_UNIX, wxConvUTF8);
    WriteContentHeader(s, buffer->GetStyleSheet(), wxT("UTF-8"));
    const bool body = OutputBuffer(buffer, s);
    // A list that runs to the end of the buffer is still open, because BeginParagraph closes one
    // when a paragraph outside it follows. With the last item at level 1, two items and two lists
    // are closed here.
    if (!m_listStyleName.empty() && m_listLevel >= 0)
        WriteListEnd(s, m_listLevel, -1);
    m_listStyleName.clear();
    s << endl;
    WriteContentFooter(s);
    // Flushed before the stream is asked, or bytes still held by the text layer would escape the
    // check below.
    s.Flush();
    m_buffer = nullptr;
    return body && stream.IsOk();
}

// ---------------------------------------------------------------- content frame

bool wxRichTextODTHandler::WriteContentHeader(wxTextOutputStream& s, wxRichTextStyleSheet* sheet,
                                              const wxString& encoding)
{
    s << wxT("<?xml version=\"1.0\" encoding=\"") << encoding << wxT("\"?>") << endl;
    s << wxT("<office:document-content") << OdtDocumentNamespaces(true) << wxT(" office:version=\"1.0\">") << endl;
    s << wxT(" <office:scripts/>") << endl;
    WriteFontFaceDecls(s, sheet);
    s << wxT(" <office:automatic-styles>") << endl;
    if (sheet)
    {
        // In this part go the automatic styles the sheet holds at this moment, those with "+" in
        // their name. What the body adds while it is written comes too late for this header and
        // reaches the package through WriteStyles.
        for (size_t i = 0; i < sheet->GetParagraphStyleCount(); ++i)
            if (IsAutomaticStyleName(sheet->GetParagraphStyle(i)->GetName()))
                WriteParagraphStyle(s, sheet->GetParagraphStyle(i), false);
        for (size_t i = 0; i < sheet->GetCharacterStyleCount(); ++i)
            if (IsAutomaticStyleName(sheet->GetCharacterStyle(i)->GetName()))
                WriteCharacterStyle(s, sheet->GetCharacterStyle(i));
        // List styles are written in this part alone, since WriteStyles leaves them out, and all
        // of them are, used or not.
        for (size_t i = 0; i < sheet->GetListStyleCount(); ++i)
            WriteListStyle(s, sheet->GetListStyle(i));
    }
    s << wxT(" </office:automatic-styles>") << endl;
    s << wxT(" <office:body>") << endl;
    s << wxT(" <office:text>") << endl;
    s << wxT("  <text:sequence-decls>") << endl;
    for (const wxChar* name : {wxT("Illustration"), wxT("Table"), wxT("Text"), wxT("Drawing")})
        s << wxT("   <text:sequence-decl text:display-outline-level=\"0\" text:name=\"") << name << wxT("\"/>")
          << endl;
    s << wxT("  </text:sequence-decls>") << endl;
    return true;
}

bool wxRichTextODTHandler::WriteContentFooter(wxTextOutputStream& s)
{
    // Closes the three elements WriteContentHeader left open, the innermost first.
    s << wxT("</office:text>") << endl << wxT("</office:body>") << endl << wxT("</office:document-content>") << endl;
    return true;
}

bool wxRichTextODTHandler::OutputImage(wxTextOutputStream& stream, wxRichTextImage* image)
{
    // Without a picture folder, as when DoSaveFile is used without SaveFile, the picture is left
    // out and the export goes on.
    if (m_picturesDir.empty())
        return true;
    wxRichTextImageBlock& block = image->GetImageBlock();
    wxString ext;
    if (wxImageHandler* h = wxImage::FindHandler(block.GetImageType()))
        ext = h->GetExtension();
    // With the counter at 7 a PNG becomes Image7.png. The counter moves on after the frame is
    // written, so a failed picture does not use up its number.
    const wxString path = wxString::Format(wxT("%s/Image%d.%s"), m_picturesDir, g_odtPictureCounter, ext);
    // A picture that cannot be written fails the save: a package whose frame
    // points at a missing member loses the picture without a word. Written
    // here rather than by the block's own writer, which waits for each file to
    // reach the disk: for a scratch file that is only lost time (most of a
    // long journal's save).
    {
        if (!block.GetData())
            return false;
        const wxString failure = CCheckedFile::WriteWhole(
            path, std::string_view(reinterpret_cast<const char*>(block.GetData()), block.GetDataSize()));
        if (!failure.empty())
        {
            if (m_write_failure.empty())
                m_write_failure = failure;
            return false;
        }
    }
    // WriteManifest lists and SaveFile packs what stands in m_imageFiles, so a path is added once
    // its file has been written.
    m_imageFiles.Add(path);
    wxString name = path;
    FileUtilities::StripExtension(name);
    name = wxFileName(name).GetFullName();
    const wxString link = wxT("Pictures/") + wxFileName(path).GetFullName();
    wxSize size = image->GetOriginalImageSize();
    // A negative side means the image has no size to give, so the picture is decoded to measure
    // it. If that fails as well, 0 by 0 makes WriteImageFrame leave width and height out.
    if (size.x < 0 || size.y < 0)
    {
        wxImage img;
        if (block.Load(img))
            size = img.GetSize();
        else
            size = wxSize(0, 0);
    }
    WriteImageFrame(stream, wxT("fr1"), name, link, ConvertPixelsToCm(size.x), ConvertPixelsToCm(size.y));
    ++g_odtPictureCounter;
    return true;
}

// ---------------------------------------------------------------- body

double wxRichTextODTHandler::ConvertPixelsToCm(int pixels) const
{
    // At this rate a picture 922 pixels wide becomes 25 cm. The division is done in floating
    // point; WriteImageFrame prints the result with six significant digits.
    return pixels / 36.88;
}

wxString wxRichTextODTHandler::EscapeText(const wxString& text)
{
    // The result fits element text and attributes in double quotes. Apostrophes are left as they
    // are, so it must not go into an attribute in single quotes.
    wxString out = text;
    // The ampersand has to be first: later on, the ampersands of the entities added below would be
    // escaped a second time.
    out.Replace(wxT("&"), wxT("&amp;"));
    out.Replace(wxT(">"), wxT("&gt;"));
    out.Replace(wxT("<"), wxT("&lt;"));
    out.Replace(wxT("\""), wxT("&quot;"));
    out.Replace(wxString(wxChar(0x0B)), wxEmptyString);
    // Turned into a space before the filter below runs, which would drop the character and join
    // the words on both sides of it.
    out.Replace(wxString(wxChar(0x13)), wxT(" "));
    // Other control characters are not allowed in XML at all.
    wxString clean;
    clean.reserve(out.size());
    // 0x1D passes the filter although XML does not allow it, because WriteRun replaces it with a
    // line break element after escaping.
    for (wxUniChar c : out)
        if (c.GetValue() >= 0x20 || c == wxT('\t') || c == wxT('\n') || c == wxT('\r') || c.GetValue() == 0x1D)
            clean += c;
    return clean;
}

// Encodes spaces in the OpenDocument manner, as the hexadecimal code 20 between underscores:
// "Normal + Bold" becomes Normal_20_+_20_Bold. Other characters pass unchanged and are left to
// EscapeText.
wxString wxRichTextODTHandler::MakeODTStyleName(const wxString& name)
{
    wxString out = name;
    out.Replace(wxT(" "), wxT("_20_"));
    return out;
}

// The same test as wxAutomaticStylesHelper::IsAutomaticStyle. A style the user named with a plus
// sign counts as automatic too.
bool wxRichTextODTHandler::IsAutomaticStyleName(const wxString& name)
{
    return name.Contains(wxT("+"));
}

// Closes an item and its list for each level that is left, the innermost first, and records the
// new level. From 2 to 0 that is two pairs, with the item at level 0 still open; a toLevel of -1
// closes the list altogether.
bool wxRichTextODTHandler::WriteListEnd(wxTextOutputStream& s, int level, int toLevel)
{
    for (; level > toLevel; --level)
        s << wxT("</text:list-item>") << endl << wxT("</text:list>") << endl;
    m_listLevel = toLevel;
    return true;
}

// Opens a list and an item in it for each level entered: from -1 to 2 gives three nested lists.
// The items are needed because in OpenDocument an inner list stands inside an item of the outer
// one.
bool wxRichTextODTHandler::WriteListStart(wxTextOutputStream& s, const wxString& listStyleName, int level,
                                          int toLevel)
{
    for (; level < toLevel; ++level)
    {
        s << wxT("<text:list");
        // The outermost list alone names the list style; lists nested in it take theirs from
        // there.
        if (level == -1 && !listStyleName.empty())
            s << wxT(" text:style-name=\"") << OdtStyleAttr(listStyleName) << wxT("\"");
        s << wxT(">") << endl << wxT("<text:list-item>") << endl;
    }
    m_listLevel = toLevel;
    return true;
}

bool wxRichTextODTHandler::WriteImageFrame(wxTextOutputStream& s, const wxString&, const wxString& name,
                                           const wxString& target, double widthCm, double heightCm)
{
    s << wxT("<draw:frame draw:style-name=\"fr1\" draw:name=\"") << EscapeText(name)
      << wxT("\" text:anchor-type=\"char\"");
    // Width and height are written together or not at all. A 0 comes from a picture whose size
    // could not be found, and a frame of no size would hide it.
    if (widthCm > 0 && heightCm > 0)
        s << wxT(" svg:width=\"") << OdtFormatC("%g", widthCm) << wxT("cm\" svg:height=\"") << OdtFormatC("%g", heightCm)
          << wxT("cm\"");
    s << wxT(" draw:z-index=\"0\">") << endl;
    s << wxT("<draw:image xlink:href=\"") << EscapeText(target)
      << wxT("\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>") << endl;
    s << wxT("</draw:frame>") << endl;
    return true;
}

// Escapes the style name but does not encode it, so a name with spaces has to come in its encoded
// form.
bool wxRichTextODTHandler::WriteParagraphStart(wxTextOutputStream& s, const wxString& styleName)
{
    s << wxT("<text:p text:style-name=\"") << EscapeText(styleName) << wxT("\"") << wxT(">") << endl;
    return true;
}

bool wxRichTextODTHandler::WriteParagraphEnd(wxTextOutputStream& s)
{
    s << wxT("</text:p>") << endl;
    return true;
}

// Writes the children of a box as paragraphs, and is called again by WriteSpecialObject for a body
// a template has filled. False means that there was no box or that a picture could not be written;
// the export then stops at that point.
bool wxRichTextODTHandler::OutputBuffer(wxRichTextParagraphLayoutBox* box, wxTextOutputStream& stream)
{
    if (!box)
        return false;
    if (wxRichTextBuffer* buffer = box->GetBuffer())
    {
        wxRichTextDrawingContext context(buffer);
        // Joins neighbouring runs of the same formatting, so that fewer spans are written and
        // fewer styles looked up.
        box->Defragment(context);
    }
    // The box's own buffer: a template's buffer written inside the journal
    // names its formatting in the sheet it was given.
    wxRichTextBuffer* owner = box->GetBuffer() ? box->GetBuffer() : m_buffer;
    if (owner && owner->GetStyleSheet())
    {
        wxAutomaticStylesHelper helper(owner);
        // BeginParagraph and WriteRun write style names and no direct formatting. Formatting that
        // has no name yet gets one here; without this step it would be missing from the document.
        helper.EnsureStylesAreNamed(0);
    }
    for (wxRichTextObjectList::compatibility_iterator node = box->GetChildren().GetFirst(); node;
         node = node->GetNext())
    {
        auto* para = wxDynamicCast(node->GetData(), wxRichTextParagraph);
        if (!para)
            continue;
        // Paragraphs in the style HTML, or in an automatic style based on it, are left out of the
        // document. "HTML Notes" is written, as the prefix asks for the plus sign.
        const wxString paraStyle = para->GetAttributes().GetParagraphStyleName();
        if (paraStyle == wxT("HTML") || paraStyle.StartsWith(wxT("HTML + ")))
            continue;
        // Has to be known before the start tag: where a special object takes the place of the
        // whole paragraph, neither start nor end tag is written around its output.
        const bool takenOver = IsTakenOverBySpecialObject(para);
        const wxRichTextAttr attr = para->GetCombinedAttributes(false);
        if (!takenOver)
            BeginParagraph(attr, stream);
        for (wxRichTextObjectList::compatibility_iterator c = para->GetChildren().GetFirst(); c; c = c->GetNext())
        {
            wxRichTextObject* child = c->GetData();
            // True means the object's output replaces the run. With false the run is written as
            // well, after whatever the object has put out.
            if (WriteSpecialObject(child, !takenOver, stream))
                continue;
            // Comes before the run itself, so that a bookmark's start stands in front of its text.
            WriteBookmarks(child, stream);
            if (auto* table = wxDynamicCast(child, wxRichTextTable))
                WriteTable(table, stream);
            else if (auto* text = wxDynamicCast(child, wxRichTextPlainText))
            {
                const wxRichTextAttr runAttr = para->GetCombinedAttributes(child->GetAttributes(), false);
                if (!text->GetText().empty() || child->GetAttributes().HasFlag(wxTEXT_ATTR_URL))
                    WriteRun(text->GetText(), runAttr, stream);
            }
            else if (auto* image = wxDynamicCast(child, wxRichTextImage))
            {
                // A picture without usable data is passed over, while one that cannot be stored
                // ends the export.
                if (image->GetImageBlock().IsOk() && !OutputImage(stream, image))
                    return false;
            }
        }
        // Start and end of a bookmark stay inside one paragraph. If the next paragraph goes on
        // with the same name, WriteBookmarks finds it already used and opens no second one.
        CloseBookmark(stream);
        if (!takenOver)
            EndParagraph(attr, stream);
        stream << endl;
    }
    return true;
}

namespace
{
// A special object lives in the buffer as a run whose URL attribute begins with a fixed prefix, so
// this has to be asked before a URL is treated as a link.
bool IsSpecialObjectChild(const wxRichTextObject* child)
{
    const wxRichTextAttr& a = child->GetAttributes();
    return a.HasFlag(wxTEXT_ATTR_URL) && a.GetURL().StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX);
}

// Export format number under which templates are asked about this writer.
constexpr int OdtkExportFormat = 4;
} // namespace

// Counts the children that have content and looks for a special object whose template claims the
// whole paragraph. An object with an empty run beside it qualifies; an object followed by a word
// makes a count of two and does not, so that the word is not lost.
bool wxRichTextODTHandler::IsTakenOverBySpecialObject(wxRichTextParagraph* para) const
{
    if (!m_templates)
        return false;
    int content = 0;
    bool special = false;
    for (wxRichTextObjectList::compatibility_iterator c = para->GetChildren().GetFirst(); c; c = c->GetNext())
    {
        wxRichTextObject* child = c->GetData();
        if (wxDynamicCast(child, wxRichTextImage) || !child->IsEmpty())
            ++content;
        // Once an object has claimed the paragraph the loop goes on just to count.
        if (special || !IsSpecialObjectChild(child))
            continue;
        wxRichTextSpecialObject object(child->GetAttributes().GetURL());
        wxRichTextSpecialObjectTemplate* kind = object.IsValid() ? m_templates->FindTemplate(object.m_type) : nullptr;
        special = kind && (kind->GetExportFlags(object, OdtkExportFormat) & wxRICHTEXT_SPECIAL_EXPORT_WHOLE_PARAGRAPH);
    }
    return content == 1 && special;
}

// Writes what the object's template puts out and tells the caller whether to drop the run. A plain
// run, an object that cannot be read and one without a template give false, so their text is
// written in the ordinary way.
bool wxRichTextODTHandler::WriteSpecialObject(wxRichTextObject* child, bool paragraphOpen, wxTextOutputStream& s)
{
    if (!m_templates || !IsSpecialObjectChild(child))
        return false;
    wxRichTextSpecialObject object(child->GetAttributes().GetURL());
    if (!object.IsValid() || !object.SetTemplate(*m_templates))
        return false;
    wxRichTextSpecialObjectTemplate* kind = m_templates->FindTemplate(object.m_type);
    if (!kind)
        return false;
    const int flags = kind->GetExportFlags(object, OdtkExportFormat);
    if (kind->HasExportOutput(object))
    {
        if (flags & wxRICHTEXT_SPECIAL_EXPORT_FILLS_BUFFER)
        {
            wxRichTextBuffer body;
            // The template may return text, fill the body, or do both; the returned text goes out
            // first. It enters the XML unescaped, so the template has to deliver it as finished
            // markup.
            s << kind->GetExportStart(object, 0, &body);
            if (body.GetChildCount() > 0)
            {
                wxRichTextStyleSheet* lent = nullptr;
                // A body without a sheet borrows the document's. Its style names can then be
                // looked up, and automatic styles made for it land in the sheet WriteStyles writes
                // out later.
                if (!body.GetStyleSheet() && GetStyleSheet())
                {
                    lent = GetStyleSheet();
                    body.SetStyleSheet(lent);
                }
                // Paragraphs cannot stand inside a paragraph: the open one is
                // closed around them and the rest goes on in a new one, as
                // around a table.
                if (paragraphOpen)
                {
                    CloseBookmark(s);
                    s << wxT("</text:") << m_paragraphTag << wxT(">") << endl;
                }
                OutputBuffer(&body, s);
                if (paragraphOpen)
                {
                    s << wxT("<text:p text:style-name=\"Normal\">");
                    // The paragraph just opened is a plain one even if a heading was closed above,
                    // and EndParagraph closes whatever tag is remembered here.
                    m_paragraphTag = wxT("p");
                }
                // The buffer would delete a sheet it holds.
                if (lent)
                    body.SetStyleSheet(nullptr);
            }
        }
        else
            s << kind->GetExportStart(object, 0, nullptr);
        s << kind->GetExportEnd(object, 0);
    }
    return (flags & wxRICHTEXT_SPECIAL_EXPORT_SKIP_RUN) != 0;
}

// Does nothing when no bookmark is open, so the callers need not ask.
void wxRichTextODTHandler::CloseBookmark(wxTextOutputStream& s)
{
    if (m_bookmarkName.empty())
        return;
    s << wxT("<text:bookmark-end text:name=\"") << EscapeText(m_bookmarkName) << wxT("\"/>") << endl;
    m_bookmarkName.clear();
}

// A run whose link is "bookmark:" and a name is a marked place in the text and no link.
// Neighbouring runs with the same name share one pair of marks; another name, or a run without a
// bookmark, ends the open one.
void wxRichTextODTHandler::WriteBookmarks(wxRichTextObject* child, wxTextOutputStream& s)
{
    wxString target;
    if (child->GetAttributes().HasFlag(wxTEXT_ATTR_URL))
        target = wxRichTextSpecialObjectGetURL(child->GetAttributes().GetURL());
    if (!target.StartsWith(wxT("bookmark:")))
    {
        CloseBookmark(s);
        return;
    }
    const wxString name = target.AfterFirst(wxT(':'));
    if (name.empty())
        return;
    if (!m_bookmarkName.empty() && m_bookmarkName != name)
        CloseBookmark(s);
    // A name is started once in an export, since bookmark names have to be unique in a document. A
    // later run with a name already used gets no marks.
    if (name != m_bookmarkName && m_bookmarks.Index(name) == wxNOT_FOUND)
    {
        m_bookmarks.Add(name);
        m_bookmarkName = name;
        s << wxT("<text:bookmark-start text:name=\"") << EscapeText(name) << wxT("\"/>") << endl;
    }
}

// Gives the name of a style that adds the list style or the page break to the given one;
// OpenDocument keeps a page break in the paragraph style, so it cannot be written on the paragraph
// itself. Without a sheet, or for a style the sheet does not know, the name comes back unchanged.
wxString wxRichTextODTHandler::MakeListOrBreakStyle(const wxString& styleName, const wxString& listStyle,
                                                    bool isList, bool pageBreak, bool& created)
{
    created = false;
    wxRichTextStyleSheet* sheet = GetStyleSheet();
    if (!sheet)
        return styleName;
    wxRichTextParagraphStyleDefinition* def = sheet->FindParagraphStyle(styleName, true);
    if (!def)
        return styleName;
    // A style that already names this list needs nothing added. The shortcut is closed to page
    // breaks, which still have to be put in.
    if (!pageBreak && def->GetStyle().GetListStyleName() == listStyle)
        return styleName;
    wxString base = styleName;
    wxRichTextAttr attr;
    // An automatic style does not serve as a base. Its own base and attributes are taken over and
    // added to, so "Normal + Bold" in a list leads to a style on Normal that holds bold and the
    // list, and no chain of automatic styles builds up.
    if (styleName.Contains(wxT("+")))
    {
        base = def->GetBaseStyle();
        attr = def->GetStyle();
        attr.SetParagraphStyleName(wxEmptyString);
        attr.SetFlags(attr.GetFlags() | wxTEXT_ATTR_PARAGRAPH_STYLE_NAME);
    }
    if (isList)
        attr.SetListStyleName(listStyle);
    // A page break has no value of its own; the flag is the whole of it, and WriteParagraphStyle
    // tests just that.
    if (pageBreak)
        attr.SetFlags(attr.GetFlags() | wxTEXT_ATTR_PAGE_BREAK);
    wxAutomaticStylesHelper helper(m_buffer);
    wxRichTextParagraphStyleDefinition* made = helper.FindOrCreateAutoParagraphStyle(attr, base, created);
    if (!made)
        return styleName;
    // Styles the sheet had before are not noted, so the later removal leaves them alone.
    if (created)
        g_odtCreatedStyles.Add(made->GetName());
    return made->GetName();
}

// Brings the open lists in line with the paragraph, settles its style and writes the start tag.
// List elements have to be opened and closed before that tag, because the paragraph stands inside
// a list item.
void wxRichTextODTHandler::BeginParagraph(const wxRichTextAttr& attr, wxTextOutputStream& s)
{
    wxString style = attr.GetParagraphStyleName();
    if (style.empty())
        style = wxT("Normal");
    const wxString listStyle = attr.GetListStyleName();
    const bool isList = attr.HasFlag(wxTEXT_ATTR_LIST_STYLE_NAME) || !listStyle.empty();
    bool created = false;
    if (isList)
    {
        // An item without an outline level belongs to the outermost list.
        const int level = attr.HasFlag(wxTEXT_ATTR_OUTLINE_LEVEL) ? attr.GetOutlineLevel() : 0;
        // Items of one list at levels 0, 1, 1, 0 go like this: a list is opened; a second one is
        // opened inside the open item; the item is exchanged for a new one; the inner list is
        // closed and the outer item exchanged. A different list style closes all levels and starts
        // afresh.
        if (m_listStyleName.empty())
            WriteListStart(s, listStyle, -1, level);
        else if (listStyle != m_listStyleName)
        {
            if (m_listLevel >= 0)
                WriteListEnd(s, m_listLevel, -1);
            WriteListStart(s, listStyle, -1, level);
        }
        else if (m_listLevel < level)
            WriteListStart(s, wxEmptyString, m_listLevel, level);
        else
        {
            if (level < m_listLevel)
                WriteListEnd(s, m_listLevel, level);
            s << wxT("</text:list-item>") << endl << wxT("<text:list-item>") << endl;
        }
        m_listLevel = level;
        m_listStyleName = listStyle;
        style = MakeListOrBreakStyle(style, listStyle, true, false, created);
    }
    else if (!m_listStyleName.empty())
    {
        // The first paragraph outside the list closes all its levels; the emptied name marks that
        // no list is open.
        WriteListEnd(s, m_listLevel, -1);
        m_listStyleName.clear();
    }
    // Also when the list's style was made just now: the break is derived from
    // it, so that the first save of a new list keeps its page break.
    if (attr.HasFlag(wxTEXT_ATTR_PAGE_BREAK))
        style = MakeListOrBreakStyle(style, listStyle, isList, true, created);
    // A paragraph with an outline level is a heading, unless it has a bullet style: there the
    // level tells the depth in the list.
    m_paragraphTag = attr.HasFlag(wxTEXT_ATTR_OUTLINE_LEVEL) && !attr.HasFlag(wxTEXT_ATTR_BULLET_STYLE) ? wxT("h")
                                                                                                    : wxT("p");
    s << wxT("<text:") << m_paragraphTag << wxT(" text:style-name=\"") << OdtStyleAttr(style) << wxT("\">");
}

void wxRichTextODTHandler::EndParagraph(const wxRichTextAttr&, wxTextOutputStream& s)
{
    // The tag may have changed since BeginParagraph, as a table or a template's body inside the
    // paragraph leaves a plain one open.
    s << wxT("</text:") << m_paragraphTag << wxT(">") << endl;
}

// Writes link, span and text and closes them in reverse order, as XML asks for. The attributes are
// not written one by one: of the formatting, the run shows what its character style describes.
void wxRichTextODTHandler::WriteRun(const wxString& text, const wxRichTextAttr& attr, wxTextOutputStream& s)
{
    // A special object links to its "URL" property (nowhere without one),
    // never to its own property text.
    const wxString url = wxRichTextSpecialObjectGetURL(attr.GetURL());
    // Bookmark targets were dealt with in WriteBookmarks, so for them, as for script links, the
    // text goes out without a link around it.
    const bool link = attr.HasFlag(wxTEXT_ATTR_URL) && !url.empty() && !attr.GetURL().Contains(wxT("bookmark:")) &&
                      !IsScriptLink(url);
    if (link)
        s << wxT("<text:a xlink:type=\"simple\" xlink:href=\"") << EscapeText(url) << wxT("\">");
    const wxString charStyle = attr.GetCharacterStyleName();
    if (!charStyle.empty())
        s << wxT("<text:span text:style-name=\"") << OdtStyleAttr(charStyle) << wxT("\">");
    // Escaping comes before the elements are put in; the other way round their angle brackets
    // would be escaped as well.
    wxString out = EscapeText(text);
    out.Replace(wxString(wxChar(0x1D)), wxT("<text:line-break/>"));
    out.Replace(wxT("\t"), wxT("<text:tab/>"));
    s << out;
    if (!charStyle.empty())
        s << wxT("</text:span>");
    if (link)
        s << wxT("</text:a>");
}

// A table cannot stand inside a paragraph in OpenDocument, so the open paragraph is closed, the
// table written, and a new paragraph opened for what follows. Cells are reduced to their text:
// formatting and pictures inside them are not carried over.
bool wxRichTextODTHandler::WriteTable(wxRichTextTable* table, wxTextOutputStream& s)
{
    wxString out;
    out << wxT("</text:") << m_paragraphTag << wxT(">\n")
        << wxT("<table:table table:name='Table1' table:style-name='Table1'>\n");
    out << wxT("<table:table-column table:style-name='Table1.A' table:number-columns-repeated='")
        << table->GetColumnCount() << wxT("'/>\n");
    for (int row = 0; row < table->GetRowCount(); ++row)
    {
        out << wxT("<table:table-row>");
        for (int col = 0; col < table->GetColumnCount(); ++col)
        {
            wxRichTextCell* cell = table->GetCell(row, col);
            // A missing cell is written as an empty one, so that the row keeps the number of
            // columns declared above.
            const wxString text = cell ? cell->GetTextForRange(cell->GetOwnRange()) : wxString();
            out << wxT("<table:table-cell  office:value-type='string'><text:p text:style-name='P1'>")
                << EscapeText(text) << wxT("</text:p></table:table-cell>");
        }
        out << wxT("</table:table-row>\n");
    }
    // The rest of the paragraph goes on in an ordinary paragraph.
    out << wxT("</table:table>\n") << wxT("<text:p text:style-name='Normal'>\n");
    m_paragraphTag = wxT("p");
    s << out;
    return true;
}

// Deletes the styles noted by MakeListOrBreakStyle from the sheet and returns how many went. That
// method hands the names to the writer without putting them on a paragraph. Call this after the
// export, since WriteStyles still needs the styles.
int wxRichTextODTRemoveCreatedStyles(wxRichTextStyleSheet* sheet)
{
    int count = 0;
    // Without a sheet the noted names are kept for a later call.
    if (!sheet)
        return 0;
    for (const wxString& name : g_odtCreatedStyles)
    {
        // The flag false keeps the search to this sheet, the one the removal works on, and leaves
        // chained sheets out.
        if (auto* c = sheet->FindCharacterStyle(name, false))
            count += sheet->RemoveCharacterStyle(c, true) ? 1 : 0;
        else if (auto* p = sheet->FindParagraphStyle(name, false))
            count += sheet->RemoveParagraphStyle(p, true) ? 1 : 0;
        else if (auto* l = sheet->FindListStyle(name, false))
            count += sheet->RemoveListStyle(l, true) ? 1 : 0;
    }
    g_odtCreatedStyles.clear();
    return count;
}

// ---------------------------------------------------------------- styles

namespace
{
// wxWidgets counts indents and paragraph spacing in tenths of a millimetre. The integer division
// drops the rest: 127 gives 12mm.
wxString OdtMm(long tenths)
{
    return wxString::Format(wxT("%ldmm"), tenths / 10);
}

// Two significant digits, as a plain decimal: "%.2g" alone gives 1.2e+02
// from 120 mm, which is no length a reader knows.
wxString OdtListMm(long tenths)
{
    // 1200 tenths are first "1.2e+02", read back as 120 and printed as 120mm; 127 tenths are
    // rounded to 13mm. snprintf and strtod use the same locale, so a decimal comma survives the
    // round trip and becomes a full stop in OdtFormatC.
    char rounded[64];
    snprintf(rounded, sizeof rounded, "%.2g", tenths / 10.0);
    return OdtFormatC("%.10g", strtod(rounded, nullptr)) + wxT("mm");
}

// name and, when encoding changed it, display-name attributes.
wxString OdtNameAttrs(const wxString& name)
{
    const wxString encoded = wxRichTextODTHandler::MakeODTStyleName(name);
    wxString out = wxT(" style:name=\"") + wxRichTextODTHandler::EscapeText(encoded) + wxT("\"");
    if (encoded != name)
        out += wxT(" style:display-name=\"") + wxRichTextODTHandler::EscapeText(name) + wxT("\"");
    return out;
}

// The apostrophes around the family name, written as entities, keep a name with spaces together as
// one family.
wxString OdtFontFaceLine(const wxString& name)
{
    const wxString n = wxRichTextODTHandler::EscapeText(name);
    return wxT("  <style:font-face style:name=\"") + n + wxT("\" fo:font-family=\"&apos;") + n +
           wxT("&apos;\" svg:font-family=\"&apos;") + n + wxT("&apos;\"/>");
}
} // namespace

// Serves two forms with the same properties: a named style, and with isDefault the document's
// default style, which takes no name, parent, following style or list.
bool wxRichTextODTHandler::WriteParagraphStyle(wxTextOutputStream& s, wxRichTextParagraphStyleDefinition* def,
                                               bool isDefault)
{
    const wxRichTextAttr& a = def->GetStyle();
    const bool hasList = a.HasFlag(wxTEXT_ATTR_LIST_STYLE_NAME) || !a.GetListStyleName().empty();
    if (isDefault)
        s << wxT("<style:default-style style:family=\"paragraph\">") << endl;
    else
    {
        s << wxT("<style:style") << OdtNameAttrs(def->GetName()) << wxT(" style:family=\"paragraph\"");
        if (!def->GetNextStyle().empty())
            s << wxT(" style:next-style-name=\"") << OdtStyleAttr(def->GetNextStyle()) << wxT("\"");
        if (!def->GetBaseStyle().empty())
            s << wxT(" style:parent-style-name=\"") << OdtStyleAttr(def->GetBaseStyle()) << wxT("\"");
        if (hasList)
            s << wxT(" style:list-style-name=\"") << OdtStyleAttr(a.GetListStyleName()) << wxT("\"");
        s << wxT(">") << endl;
    }
    s << wxT("<style:paragraph-properties");
    // In a list the indents come from the list's levels, which WriteListStyle writes, so the
    // paragraph's own are left out.
    if (a.HasFlag(wxTEXT_ATTR_LEFT_INDENT) && !hasList)
    {
        // wxWidgets starts the first line at the left indent and sets the following lines in by
        // the sub-indent; OpenDocument has a margin for the whole paragraph and an offset for its
        // first line. Left 100 with sub-indent 50 thus becomes a margin of 15mm and a text indent
        // of -5mm.
        s << wxT(" fo:margin-left=\"") << OdtMm(a.GetLeftIndent() + a.GetLeftSubIndent()) << wxT("\"");
        s << wxT(" fo:text-indent=\"") << wxString::Format(wxT("%ldmm"), a.GetLeftSubIndent() / -10) << wxT("\"");
    }
    if (a.HasFlag(wxTEXT_ATTR_RIGHT_INDENT))
        s << wxT(" fo:margin-right=\"") << OdtMm(a.GetRightIndent()) << wxT("\"");
    if (a.HasFlag(wxTEXT_ATTR_PARA_SPACING_BEFORE))
        s << wxT(" fo:margin-top=\"") << OdtMm(a.GetParagraphSpacingBefore()) << wxT("\"");
    if (a.HasFlag(wxTEXT_ATTR_PARA_SPACING_AFTER))
        s << wxT(" fo:margin-bottom=\"") << OdtMm(a.GetParagraphSpacingAfter()) << wxT("\"");
    // Line spacing is kept in tenths of a line: 15 becomes 150%. Single spacing, 10, is left out.
    if (a.HasFlag(wxTEXT_ATTR_LINE_SPACING) && a.GetLineSpacing() != 10)
        s << wxT(" fo:line-height=\"") << wxString::Format(wxT("%d%%"), a.GetLineSpacing() * 10) << wxT("\"");
    if (a.HasFlag(wxTEXT_ATTR_PAGE_BREAK))
        s << wxT(" fo:break-before=\"page\"");
    if (a.HasFlag(wxTEXT_ATTR_ALIGNMENT))
    {
        // Stays null for an alignment outside the four cases, and the attribute is then not
        // written.
        const wxChar* align = nullptr;
        switch (a.GetAlignment())
        {
            case wxTEXT_ALIGNMENT_LEFT: align = wxT("start"); break;
            case wxTEXT_ALIGNMENT_CENTRE: align = wxT("center"); break;
            case wxTEXT_ALIGNMENT_RIGHT: align = wxT("end"); break;
            case wxTEXT_ALIGNMENT_JUSTIFIED: align = wxT("justify"); break;
            default: break;
        }
        if (align)
            s << wxT(" fo:text-align=\"") << align << wxT("\"");
    }
    s << wxT("/>") << endl;
    WriteTextProperties(s, def);
    s << (isDefault ? wxT("</style:default-style>") : wxT("</style:style>")) << endl;
    return true;
}

bool wxRichTextODTHandler::WriteCharacterStyle(wxTextOutputStream& s, wxRichTextCharacterStyleDefinition* def)
{
    s << wxT("<style:style") << OdtNameAttrs(def->GetName()) << wxT(" style:family=\"text\"");
    // GetStyle() holds what the style itself sets, without its base. The parent's name lets the
    // reader add the rest, so the base has to be in the package too.
    if (!def->GetBaseStyle().empty())
        s << wxT(" style:parent-style-name=\"") << OdtStyleAttr(def->GetBaseStyle()) << wxT("\"");
    s << wxT(">") << endl;
    WriteTextProperties(s, def);
    s << wxT("</style:style>") << endl;
    return true;
}

// Writes an attribute where the style's flag says it is set and leaves the others to the parent
// style.
bool wxRichTextODTHandler::WriteTextProperties(wxTextOutputStream& s, wxRichTextStyleDefinition* def)
{
    const wxRichTextAttr& a = def->GetStyle();
    s << wxT("<style:text-properties");
    if (a.HasFlag(wxTEXT_ATTR_EFFECTS))
    {
        const int e = a.GetTextEffects();
        const int mask = a.GetTextEffectFlags();
        // One attribute of each name: of two contradicting effects the first wins.
        if (e & wxTEXT_ATTR_EFFECT_CAPITALS)
            s << wxT(" fo:text-transform=\"uppercase\"");
        else if (e & wxTEXT_ATTR_EFFECT_SMALL_CAPITALS)
            s << wxT(" fo:text-transform=\"small-caps\"");
        if (e & wxTEXT_ATTR_EFFECT_SHADOW)
            s << wxT(" fo:text-shadow=\"1pt 1pt\"");
        if (e & wxTEXT_ATTR_EFFECT_OUTLINE)
            s << wxT(" style:text-outline=\"true\"");
        if (e & wxTEXT_ATTR_EFFECT_SUPERSCRIPT)
            s << wxT(" style:text-position=\"super\"");
        else if (e & wxTEXT_ATTR_EFFECT_SUBSCRIPT)
            s << wxT(" style:text-position=\"sub\"");
        if (e & wxTEXT_ATTR_EFFECT_EMBOSS)
            s << wxT(" style:font-relief=\"embossed\"");
        else if (e & wxTEXT_ATTR_EFFECT_ENGRAVE)
            s << wxT(" style:font-relief=\"engraved\"");
        if (mask & wxTEXT_ATTR_EFFECT_STRIKETHROUGH)
            s << wxT(" style:text-line-through-style=\"solid\"");
        else if (mask & wxTEXT_ATTR_EFFECT_DOUBLE_STRIKETHROUGH)
            s << wxT(" style:text-line-through-style=\"double\"");
    }
    if (a.HasFlag(wxTEXT_ATTR_FONT_ITALIC))
        s << (a.GetFontStyle() == wxFONTSTYLE_ITALIC ? wxT(" fo:font-style=\"italic\"") : wxT(" fo:font-style=\"normal\""));
    // The "normal" value counts as much as "bold": with it a derived style can switch off what its
    // base has switched on. The same goes for italic and underline.
    if (a.HasFlag(wxTEXT_ATTR_FONT_WEIGHT))
        s << (a.GetFontWeight() == wxFONTWEIGHT_BOLD ? wxT(" fo:font-weight=\"bold\"") : wxT(" fo:font-weight=\"normal\""));
    if (a.HasFlag(wxTEXT_ATTR_FONT_UNDERLINE))
        s << (a.GetFontUnderlined() ? wxT(" style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
                                          "style:text-underline-color=\"font-color\"")
                                    : wxT(" style:text-underline-style=\"none\""));
    if (a.HasFlag(wxTEXT_ATTR_FONT_FACE) && !a.GetFontFaceName().empty())
        s << wxT(" style:font-name=\"") << EscapeText(a.GetFontFaceName()) << wxT("\"");
    if (a.HasFlag(wxTEXT_ATTR_FONT_SIZE))
        s << wxT(" fo:font-size=\"") << wxString::Format(wxT("%dpt"), a.GetFontSize()) << wxT("\"");
    // The flag alone is not enough: the colour may be invalid, and then there is no value to
    // write.
    if (a.HasFlag(wxTEXT_ATTR_TEXT_COLOUR) && a.GetTextColour().IsOk())
        s << wxT(" fo:color=\"") << a.GetTextColour().GetAsString(wxC2S_HTML_SYNTAX) << wxT("\"");
    if (a.HasFlag(wxTEXT_ATTR_BACKGROUND_COLOUR) && a.GetBackgroundColour().IsOk())
        s << wxT(" fo:background-color=\"") << a.GetBackgroundColour().GetAsString(wxC2S_HTML_SYNTAX) << wxT("\"");
    s << wxT("/>") << endl;
    return true;
}

bool wxRichTextODTHandler::WriteListStyle(wxTextOutputStream& s, wxRichTextListStyleDefinition* def)
{
    s << wxT("<text:list-style") << OdtNameAttrs(def->GetName()) << wxT(">") << endl;
    // A level with one of these bits is written as a numbered level, a level without them as a
    // bullet level.
    const int numbered = wxTEXT_ATTR_BULLET_STYLE_ARABIC | wxTEXT_ATTR_BULLET_STYLE_LETTERS_UPPER |
                         wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER | wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER |
                         wxTEXT_ATTR_BULLET_STYLE_ROMAN_LOWER;
    // Ten levels are written even if the definition has no attributes for some. The empty
    // attributes that stand in give a bullet level with an asterisk. OpenDocument counts levels
    // from 1, the definition from 0.
    for (int i = 0; i < 10; ++i)
    {
        const wxRichTextAttr* a = def->GetLevelAttributes(i);
        const wxRichTextAttr empty;
        if (!a)
            a = &empty;
        const int b = a->GetBulletStyle();
        const bool isNumber = (b & numbered) != 0;
        const wxChar* element = isNumber ? wxT("text:list-level-style-number") : wxT("text:list-level-style-bullet");
        s << wxT("<") << element << wxT(" text:level=\"") << (i + 1) << wxT("\"");
        s << (isNumber ? wxT(" text:style-name=\"Numbering_20_Symbols\"") : wxT(" text:style-name=\"Bullet_20_Symbols\""));
        // An Arabic number with a period gets the prefix " " and the suffix ". " and reads " 1. ";
        // with parentheses it reads " (1) ".
        wxString prefix = wxT(" "), suffix;
        if (b & wxTEXT_ATTR_BULLET_STYLE_PARENTHESES)
            prefix += wxT("(");
        if (b & wxTEXT_ATTR_BULLET_STYLE_PERIOD)
            suffix += wxT(".");
        if (b & (wxTEXT_ATTR_BULLET_STYLE_PARENTHESES | wxTEXT_ATTR_BULLET_STYLE_RIGHT_PARENTHESIS))
            suffix += wxT(")");
        suffix += wxT(" ");
        s << wxT(" style:num-prefix=\"") << prefix << wxT("\" style:num-suffix=\"") << suffix << wxT("\"");
        if (isNumber)
        {
            // If several number bits are set, the first in this order wins. The last branch is
            // lower-case Roman, the one bit of the group not asked for by name.
            wxString format = wxT("1");
            if (b & wxTEXT_ATTR_BULLET_STYLE_ARABIC)
                format = wxT("1");
            else if (b & wxTEXT_ATTR_BULLET_STYLE_LETTERS_UPPER)
                format = wxT("A");
            else if (b & wxTEXT_ATTR_BULLET_STYLE_LETTERS_LOWER)
                format = wxT("a");
            else if (b & wxTEXT_ATTR_BULLET_STYLE_ROMAN_UPPER)
                format = wxT("I");
            else
                format = wxT("i");
            s << wxT(" style:num-format=\"") << format << wxT("\">") << endl;
        }
        else
        {
            wxString bullet = wxT("*");
            if (b & wxTEXT_ATTR_BULLET_STYLE_SYMBOL)
                bullet = def->GetStyle().GetBulletText().Left(1);
            else if (b & wxTEXT_ATTR_BULLET_STYLE_STANDARD)
                bullet = wxString(wxUniChar(0x2022));
            // StarBats can be the fallback because WriteFontFaceDecls declares it whatever the
            // sheet holds.
            const wxString font = a->GetBulletFont().empty() ? wxString(wxT("StarBats")) : a->GetBulletFont();
            s << wxT(" text:bullet-char=\"") << EscapeText(bullet) << wxT("\">") << endl;
            s << wxT("  <style:text-properties style:font-name=\"") << EscapeText(font) << wxT("\"/>") << endl;
        }
        // Unlike the margin of a paragraph, the two values are not added up here: the space before
        // the label is the indent, the label's least width the sub-indent. Indent 127 with
        // sub-indent 60 gives 13mm and 6mm.
        if (a->HasFlag(wxTEXT_ATTR_LEFT_INDENT))
        {
            s << wxT("<style:list-level-properties text:space-before=\"") << OdtListMm(a->GetLeftIndent()) << wxT("\"");
            if (a->GetLeftSubIndent() > 0)
                s << wxT(" text:min-label-width=\"") << OdtListMm(a->GetLeftSubIndent()) << wxT("\"");
            s << wxT("/>") << endl;
        }
        s << wxT("</") << element << wxT(">") << endl;
    }
    s << wxT("</text:list-style>") << endl;
    return true;
}

bool wxRichTextODTHandler::WriteFontFaceDecls(wxTextOutputStream& s, wxRichTextStyleSheet* sheet)
{
    s << wxT(" <office:font-face-decls>") << endl;
    wxArrayString fonts;
    // Collects each face of the paragraph styles once, in the order first met, with Arial for a
    // style that sets none. Without a sheet the loop ends at once and StarBats is the one font
    // declared.
    for (size_t i = 0; sheet && i < sheet->GetParagraphStyleCount(); ++i)
    {
        const wxRichTextAttr& a = sheet->GetParagraphStyle(i)->GetStyle();
        const wxString face = a.HasFlag(wxTEXT_ATTR_FONT_FACE) ? a.GetFontFaceName() : wxString(wxT("Arial"));
        if (fonts.Index(face, true) == wxNOT_FOUND)
            fonts.Add(face);
    }
    s << wxT("  <style:font-face style:name=\"StarBats\" svg:font-family=\"StarBats\" style:font-charset=\"x-symbol\"/>")
      << endl;
    for (const wxString& face : fonts)
        s << OdtFontFaceLine(face) << endl;
    s << wxT(" </office:font-face-decls>") << endl;
    return true;
}

bool wxRichTextODTHandler::WriteStyles(const wxString& filename, wxRichTextStyleSheet* sheet,
                                       const wxRichTextODTOptions& options, bool)
{
    OdtXmlFile file(filename, wxEOL_NATIVE);
    if (!file.IsOk())
        return false;
    wxTextOutputStream& s = file.Text();
    // The placeholders are exchanged after escaping, so that the elements put in for them stay
    // elements; EscapeText does not touch dollar signs or capitals, so they are still found. The
    // question mark is the text shown until the reader fills the field in.
    auto prepare = [](const wxString& text) {
        wxString out = EscapeText(text);
        out.Replace(wxT("$PAGENUM$"), wxT("<text:page-number text:select-page=\"current\">?</text:page-number>"));
        out.Replace(wxT("$PAGECOUNT$"), wxT("<text:page-count>?</text:page-count>"));
        return out;
    };
    const wxString header = prepare(options.m_headerText);
    const wxString footer = prepare(options.m_footerText);

    s << wxT("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") << endl;
    s << wxT("<office:document-styles") << OdtDocumentNamespaces(false) << wxT(" office:version=\"1.0\">") << endl;
    WriteFontFaceDecls(s, sheet);
    s << wxT(" <office:styles>") << endl;
    if (sheet)
    {
        // The default style goes out twice: here as the nameless default, and in the loop below
        // under its own name. If the sheet lacks it, a debug build asserts; otherwise the default
        // is left out and the save goes on.
        wxRichTextParagraphStyleDefinition* def = sheet->FindParagraphStyle(options.m_defaultStyleName);
        wxASSERT(def != nullptr);
        if (def)
            WriteParagraphStyle(s, def, true);
    }
    s << wxT("<style:style style:name=\"Standard\" style:family=\"paragraph\" style:class=\"text\"/>") << endl;
    // Automatic styles are written here along with the named ones. Those made while the body was
    // being written missed the header of content.xml, and this is their one place in the package.
    for (size_t i = 0; sheet && i < sheet->GetParagraphStyleCount(); ++i)
        WriteParagraphStyle(s, sheet->GetParagraphStyle(i), false);
    for (size_t i = 0; sheet && i < sheet->GetCharacterStyleCount(); ++i)
        WriteCharacterStyle(s, sheet->GetCharacterStyle(i));
    // WriteListStyle names these two character styles in its levels, so they are defined even
    // though they set nothing.
    s << wxT("<style:style style:name=\"Bullet_20_Symbols\" style:display-name=\"Bullet Symbols\" style:family=\"text\">")
      << endl;
    s << wxT("</style:style>") << endl;
    s << wxT("<style:style style:name=\"Numbering_20_Symbols\" style:display-name=\"Numbering Symbols\" "
             "style:family=\"text\"/>")
      << endl;
    s << wxT(" </office:styles>") << endl;
    s << wxT(" <office:automatic-styles>") << endl;
    // Fixed styles under the names WriteTable (Table1, Table1.A) and WriteImageFrame (fr1) put
    // into the body; the names have to stay the same in both places.
    static const wxChar* const OdtkTableStyles[] = {
        wxT("<style:style style:name=\"Table1\" style:family=\"table\">"),
        wxT("<style:properties style:width=\"16.999cm\" table:align=\"margins\"/>"),
        wxT("</style:style><style:style style:name=\"Table1.A\" style:family=\"table-column\">"),
        wxT("<style:properties style:column-width=\"3.399cm\" style:rel-column-width=\"13107*\"/>"),
        wxT("</style:style><style:style style:name=\"Table1.A1\" style:family=\"table-cell\">"),
        wxT("<style:properties fo:padding=\"0.097cm\" fo:border-left=\"0.002cm solid #000000\" fo:border-right=\"none\" "
            "fo:border-top=\"0.002cm solid #000000\" fo:border-bottom=\"0.002cm solid #000000\"/>"),
        wxT("</style:style>"),
        wxT("<style:style style:name=\"Table1.E1\" style:family=\"table-cell\">"),
        wxT("<style:properties fo:padding=\"0.097cm\" fo:border=\"0.002cm solid #000000\"/>"),
        wxT("</style:style>"),
        wxT("<style:style style:name=\"Table1.A2\" style:family=\"table-cell\">"),
        wxT("<style:properties fo:padding=\"0.097cm\" fo:border-left=\"0.002cm solid #000000\" fo:border-right=\"none\" "
            "fo:border-top=\"none\" fo:border-bottom=\"0.002cm solid #000000\"/>"),
        wxT("</style:style>"),
        wxT("<style:style style:name=\"Table1.E2\" style:family=\"table-cell\">"),
        wxT("<style:properties fo:padding=\"0.097cm\" fo:border-left=\"0.002cm solid #000000\" fo:border-right=\"0.002cm "
            "solid #000000\" fo:border-top=\"none\" fo:border-bottom=\"0.002cm solid #000000\"/>"),
        wxT("</style:style>"),
        wxT("<style:style style:name=\"fr1\" style:family=\"graphics\" style:parent-style-name=\"Graphics\">"),
        wxT("<style:properties style:horizontal-pos=\"center\" style:horizontal-rel=\"paragraph\" style:mirror=\"none\" "
            "fo:clip=\"rect(0cm 0cm 0cm 0cm)\" draw:luminance=\"0%\" draw:contrast=\"0%\" draw:red=\"0%\" "
            "draw:green=\"0%\" draw:blue=\"0%\" draw:gamma=\"1\" draw:color-inversion=\"false\" "
            "draw:transparency=\"0%\" draw:color-mode=\"standard\"/>"),
        wxT("</style:style>"),
    };
    for (const wxChar* line : OdtkTableStyles)
        s << line << endl;
    s << wxT("  <style:page-layout style:name=\"pm1\">") << endl;
    // The start tag stays open over the next writes: the margins and the footnote height are still
    // attributes of it, which is why the pieces end in a space.
    s << wxT("   <style:page-layout-properties fo:page-width=\"20.999cm\" fo:page-height=\"29.699cm\" "
             "style:num-format=\"1\" style:print-orientation=\"portrait\" ");
    if (options.m_customMargins)
        s << wxString::Format(wxT("fo:margin-top=\"%dmm\" fo:margin-bottom=\"%dmm\" fo:margin-left=\"%dmm\" "
                                  "fo:margin-right=\"%dmm\" "),
                              options.m_topMargin, options.m_bottomMargin, options.m_leftMargin,
                              options.m_rightMargin);
    else
        s << wxT("fo:margin-top=\"2cm\" fo:margin-bottom=\"2cm\" fo:margin-left=\"2cm\" fo:margin-right=\"2cm\" ");
    s << wxT("style:footnote-max-height=\"0cm\">") << endl;
    s << wxT("    <style:footnote-sep style:width=\"0.018cm\" style:distance-before-sep=\"0.101cm\" "
             "style:distance-after-sep=\"0.101cm\" style:adjustment=\"left\" style:rel-width=\"25%\" "
             "style:color=\"#000000\"/>")
      << endl;
    s << wxT("   </style:page-layout-properties>") << endl;
    // Holds the distance between header and text; the header's text goes into the master page
    // below under the same option. The footer is split in the same way.
    if (options.m_hasHeader)
        s << wxT("   <style:header-style>") << endl
          << wxT("    <style:properties fo:min-height=\"0cm\" fo:margin-bottom=\"0.499cm\"/>") << endl
          << wxT("   </style:header-style>") << endl;
    if (options.m_hasFooter)
        s << wxT("   <style:footer-style>") << endl
          << wxT("    <style:properties fo:min-height=\"0cm\" fo:margin-top=\"0.499cm\"/>") << endl
          << wxT("   </style:footer-style>") << endl;
    s << wxT("  </style:page-layout>") << endl;
    s << wxT(" </office:automatic-styles>") << endl;
    s << wxT(" <office:master-styles>") << endl;
    // Refers to the page layout above by its name pm1, so the two names change together.
    s << wxT("  <style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">") << endl;
    // The header text was escaped by prepare and may hold page number elements, so it is written
    // as it stands; escaping it again would show those elements as text.
    if (options.m_hasHeader)
        s << wxT("   <style:header>") << endl
          << wxT("    <text:p text:style-name=\"") << OdtStyleAttr(options.m_headerStyleName) << wxT("\">") << header
          << wxT("</text:p>") << endl
          << wxT("   </style:header>") << endl;
    if (options.m_hasFooter)
        s << wxT("   <style:footer>") << endl
          << wxT("    <text:p text:style-name=\"") << OdtStyleAttr(options.m_footerStyleName) << wxT("\">") << footer
          << wxT("</text:p>") << endl
          << wxT("   </style:footer>") << endl;
    s << wxT("  </style:master-page>") << endl;
    s << wxT(" </office:master-styles>") << endl;
    s << wxT("</office:document-styles>") << endl;
    return file.Close(m_write_failure);
}
