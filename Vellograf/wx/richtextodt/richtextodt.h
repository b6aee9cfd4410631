#pragma once
// OpenDocument Text writer of the rich-text buffer: saves the journal as an
// .odt package that word processors open. Writes only.
#include <wx/arrstr.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextstyles.h>
#include <wx/txtstrm.h>

class wxRichTextSpecialObjectTemplates;
class wxRichTextTable;
class wxRichTextImage;

// Page set-up, header and footer, default style, generator and language.
class wxRichTextODTOptions
{
public:
    wxRichTextODTOptions() { Init(); }
    // Back to the defaults; the header, footer, style and generator texts keep their values.
    void Init();

    bool m_customMargins;
    int m_leftMargin;
    int m_rightMargin;
    int m_topMargin;
    int m_bottomMargin;
    bool m_hasHeader;
    bool m_hasFooter;
    wxString m_headerText;
    wxString m_footerText;
    wxString m_headerStyleName;
    wxString m_footerStyleName;
    wxString m_defaultStyleName;
    wxString m_generator;
    wxString m_language;
};

class wxRichTextODTHandler : public wxRichTextFileHandler
{
    wxDECLARE_CLASS(wxRichTextODTHandler);

public:
    explicit wxRichTextODTHandler(const wxString& name = wxT("ODT"), const wxString& ext = wxT("odt"),
                                  int type = 6);
    ~wxRichTextODTHandler() override = default;

    bool SaveFile(wxRichTextBuffer* buffer, const wxString& filename) override;
    // Why the last SaveFile failed to write a file (the file and the system's
    // reason); empty when no write failed.
    const wxString& GetWriteFailure() const { return m_write_failure; }
    bool CanHandle(const wxString& filename) const override;
    bool CanSave() const override { return true; }
    bool CanLoad() const override { return false; }

    // ---- Package
    virtual void ResetState();
    virtual bool WriteMeta(const wxString& filename, const wxString& generator, const wxString& language);
    virtual bool WriteSettings(const wxString& filename);
    virtual bool WriteManifest(const wxString& filename);
    virtual bool CreateZipArchive(const wxString& zipFilename, const wxArrayString& sources,
                                  const wxArrayString& members);

    // ---- Styles
    virtual bool WriteParagraphStyle(wxTextOutputStream& stream, wxRichTextParagraphStyleDefinition* def,
                                     bool isDefault);
    virtual bool WriteCharacterStyle(wxTextOutputStream& stream, wxRichTextCharacterStyleDefinition* def);
    virtual bool WriteListStyle(wxTextOutputStream& stream, wxRichTextListStyleDefinition* def);
    virtual bool WriteTextProperties(wxTextOutputStream& stream, wxRichTextStyleDefinition* def);
    virtual bool WriteFontFaceDecls(wxTextOutputStream& stream, wxRichTextStyleSheet* sheet);
    virtual bool WriteContentHeader(wxTextOutputStream& stream, wxRichTextStyleSheet* sheet,
                                    const wxString& encoding);
    virtual bool WriteContentFooter(wxTextOutputStream& stream);
    virtual bool WriteStyles(const wxString& filename, wxRichTextStyleSheet* sheet,
                             const wxRichTextODTOptions& options, bool unused);

    // ---- Body
    virtual bool WriteListEnd(wxTextOutputStream& stream, int level, int toLevel);
    virtual bool WriteListStart(wxTextOutputStream& stream, const wxString& listStyleName, int level, int toLevel);
    virtual bool WriteImageFrame(wxTextOutputStream& stream, const wxString& frameStyleName, const wxString& name,
                                 const wxString& target, double widthCm, double heightCm);
    virtual bool WriteParagraphStart(wxTextOutputStream& stream, const wxString& styleName);
    virtual bool WriteParagraphEnd(wxTextOutputStream& stream);
    virtual double ConvertPixelsToCm(int pixels) const;

    bool OutputBuffer(wxRichTextParagraphLayoutBox* box, wxTextOutputStream& stream);
    bool OutputImage(wxTextOutputStream& stream, wxRichTextImage* image);
    bool WriteTable(wxRichTextTable* table, wxTextOutputStream& stream);

    // XML character escaping for text and attribute values (double-quoted).
    static wxString EscapeText(const wxString& text);
    // Spaces become "_20_", as OpenDocument style names want.
    static wxString MakeODTStyleName(const wxString& name);
    static bool IsAutomaticStyleName(const wxString& name);

    bool DeleteImageFiles();

    wxRichTextODTOptions& GetOptions() { return m_options; }
    // Kinds of special objects whose templates write their own markup; not
    // owned, and must outlive the saves. Null: every object is written as
    // ordinary text.
    void SetTemplates(wxRichTextSpecialObjectTemplates* templates) { m_templates = templates; }
    wxRichTextSpecialObjectTemplates* GetTemplates() const { return m_templates; }
    const wxArrayString& GetImageFiles() const { return m_imageFiles; }

protected:
    bool DoLoadFile(wxRichTextBuffer*, wxInputStream&) override { return false; }
    bool DoSaveFile(wxRichTextBuffer* buffer, wxOutputStream& stream) override;

    void BeginParagraph(const wxRichTextAttr& attr, wxTextOutputStream& stream);
    void EndParagraph(const wxRichTextAttr& attr, wxTextOutputStream& stream);
    void WriteRun(const wxString& text, const wxRichTextAttr& attr, wxTextOutputStream& stream);
    void WriteBookmarks(wxRichTextObject* child, wxTextOutputStream& stream);
    // Whether a special object's template writes the paragraph in place of
    // the paragraph element.
    bool IsTakenOverBySpecialObject(wxRichTextParagraph* para) const;
    // The template's output for a special-object child; true when it replaces
    // the child's ordinary output. `paragraphOpen`: a paragraph element is open
    // around the child.
    bool WriteSpecialObject(wxRichTextObject* child, bool paragraphOpen, wxTextOutputStream& stream);
    void CloseBookmark(wxTextOutputStream& stream);
    wxString MakeListOrBreakStyle(const wxString& styleName, const wxString& listStyle, bool isList,
                                  bool pageBreak, bool& created);
    wxRichTextStyleSheet* GetStyleSheet() const;

    wxRichTextBuffer* m_buffer = nullptr;
    wxArrayString m_imageFiles;
    wxString m_picturesDir;
    wxString m_write_failure;
    wxString m_listStyleName;
    int m_listLevel = -1;
    wxString m_bookmarkName;
    wxArrayString m_bookmarks;
    wxRichTextODTOptions m_options;
    wxRichTextSpecialObjectTemplates* m_templates = nullptr;
    // Element of the paragraph now open ("p" or "h"), so that a table inside a
    // heading closes and reopens matching elements.
    wxString m_paragraphTag;
};

// "image/png" and the like for a toolkit bitmap type; "image/unknown" otherwise.
wxString wxRichTextODTGetImageMimeType(int bitmapType);
bool wxRichTextODTDeleteFiles(const wxArrayString& paths);
// Deletes the automatic styles the writer created for lists and page breaks; their count.
int wxRichTextODTRemoveCreatedStyles(wxRichTextStyleSheet* sheet);
