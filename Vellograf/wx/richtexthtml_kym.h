#pragma once

#include <wx/arrstr.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/txtstrm.h>
#include <vector>

// Writes a rich-text buffer as a plain presentational HTML page. Pictures go to
// the in-memory file system (wxRICHTEXT_HANDLER_SAVE_IMAGES_TO_MEMORY), to files
// in the image folder (wxRICHTEXT_HANDLER_SAVE_IMAGES_TO_FILES) or, with neither
// flag, are embedded as base64 data. Save only.
class kymRichTextHTMLHandler : public wxRichTextFileHandler
{
    wxDECLARE_DYNAMIC_CLASS(kymRichTextHTMLHandler);

public:
    kymRichTextHTMLHandler(const wxString& name = wxT("HTML"), const wxString& ext = wxT("html"),
                           int type = wxRICHTEXT_TYPE_HTML);
    ~kymRichTextHTMLHandler() override;

    bool CanHandle(const wxString& filename) const override;
    bool CanSave() const override { return true; }
    bool CanLoad() const override { return false; }

    const wxArrayString& GetTemporaryImageLocations() const { return m_savedImages; }
    void SetTemporaryImageLocations(const wxArrayString& locations) { m_savedImages = locations; }
    void ClearTemporaryImageLocations() { m_savedImages.Clear(); }

    const wxString& GetImageFolder() const { return m_imageFolder; }
    void SetImageFolder(const wxString& folder) { m_imageFolder = folder; }
    // Pictures saved to files are written here and named in the page as files of
    // the image folder, where the caller puts them once the page is whole. A
    // picture never takes the name of a file the image folder holds. Empty: they
    // are written into the image folder itself.
    void SetImageWriteFolder(const wxString& folder) { m_imageWriteFolder = folder; }
    // Why the first picture of the last save could not be written; empty when all were.
    const wxString& GetImageFailure() const { return m_imageFailure; }

    const std::vector<int>& GetFontSizeMapping() const { return m_htmlSizeLimits; }
    void SetFontSizeMapping(const std::vector<int>& limits) { m_htmlSizeLimits = limits; }

    bool DeleteTemporaryImages();
    static bool DeleteTemporaryImages(int flags, const wxArrayString& locations);

    static int GetImageCounter() { return sm_imageCounter; }

    // The link target as it may stand in an href, or empty when it must not be
    // written at all (script links).
    static wxString SafeLinkTarget(const wxString& url);
    static wxString Base64Encode(const unsigned char* data, size_t n);
    static wxString ImageMimeType(wxBitmapType type);

protected:
    bool DoLoadFile(wxRichTextBuffer* buffer, wxInputStream& stream) override;
    bool DoSaveFile(wxRichTextBuffer* buffer, wxOutputStream& stream) override;

private:
    void WriteParagraphStart(wxTextOutputStream& out, const wxRichTextAttr& style);
    void WriteParagraphEnd(wxTextOutputStream& out, const wxRichTextAttr& style);
    void WriteRunStart(wxTextOutputStream& out, const wxRichTextAttr& reference, const wxRichTextAttr& style);
    void WriteRunEnd(wxTextOutputStream& out, const wxRichTextAttr& style);
    void WriteFontTag(wxTextOutputStream& out, const wxRichTextAttr& style);
    void CloseListsAbove(wxTextOutputStream& out, int level);
    void WriteTable(wxTextOutputStream& out, wxRichTextTable* table);
    bool WriteImageTag(wxTextOutputStream& out, wxRichTextImage* image);

    long HtmlFontSize(int points) const;
    static wxString AlignmentName(const wxRichTextAttr& style);
    static void ListOpenTag(int bulletStyle, wxString& tag, int& kind);
    static wxString IndentSpaces(int tenths);

    wxRichTextBuffer* m_savingBuffer = nullptr;
    std::vector<int> m_listIndents;
    std::vector<int> m_listKinds;
    bool m_runFontOpen = false;
    bool m_indentTableOpen = false;
    bool m_runLinkOpen = false;
    wxArrayString m_savedImages;
    wxString m_imageFolder;
    wxString m_imageWriteFolder;
    wxString m_imageFailure;
    std::vector<int> m_htmlSizeLimits;

    static int sm_imageCounter;
};
