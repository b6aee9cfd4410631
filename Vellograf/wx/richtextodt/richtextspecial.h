#pragma once
// Special objects of the journal's rich text: a text run or picture whose URL
// begins with "object:" and carries name='value' properties, such as
// object:type='chart';URL='a.htm'. Templates describe kinds of objects; this
// program defines none yet, so the template hooks are extension points.
#include "wx/richtextodt/wbproperty.h"

#include <wx/bitmap.h>
#include <wx/object.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxRichTextBuffer;
class wxRichTextCtrl;
class wxRichTextCompositeObject;
class wxRichTextObject;
class wxRichTextRange;
class wxRichTextSpecialObjectTemplate;
class wxRichTextSpecialObjectTemplates;

// The prefix that marks a URL as a special object.
extern const wxString wxRICHTEXT_SPECIAL_OBJECT_PREFIX;

class wxRichTextSpecialObject : public wxObject
{
public:
    explicit wxRichTextSpecialObject(const wxString& text = wxEmptyString);
    wxRichTextSpecialObject(const wxRichTextSpecialObject& other);
    wxRichTextSpecialObject& operator=(const wxRichTextSpecialObject& other);

    void Copy(const wxRichTextSpecialObject& other);
    wxRichTextSpecialObject* Clone() const { return new wxRichTextSpecialObject(*this); }
    void Init();

    // Reads the properties of a text form (of m_objectText when `text` is
    // empty), adding to those already present. False, and invalid, for a text
    // without the prefix or a character where a name must start.
    bool FromString(const wxString& text = wxEmptyString);
    // "object:" and the properties, values quoted with "\" and "'" escaped; a
    // type known only from a template is added as the "type" property.
    wxString ToString();
    bool IsValid() const { return m_valid; }

    // Applies the template of that name (of the object's type when empty).
    bool SetTemplate(const wxRichTextSpecialObjectTemplates& templates, const wxString& name = wxEmptyString);
    // Takes the template's defaults, keeping the object's own values.
    bool ApplyTemplate(const wxRichTextSpecialObjectTemplate& objectTemplate);

    // The number the property's text begins with (blanks skipped, 32-bit
    // range); 0 when there is none.
    long GetPropertyLong(const wxString& name) const;
    void SetPropertyLong(const wxString& name, long value);

    bool m_valid = true;
    wxString m_objectText;
    wxString m_type;
    wxString m_extraText1;
    wxString m_extraText2;
    wbProperties m_properties;
    const wxRichTextSpecialObjectTemplate* m_template = nullptr;
    int32_t m_extraInt1 = 0;
    int32_t m_extraInt2 = 0;

private:
    wxDECLARE_ABSTRACT_CLASS(wxRichTextSpecialObject);
};

// Bits of wxRichTextSpecialObjectTemplate::GetExportFlags for an exporter.
enum
{
    wxRICHTEXT_SPECIAL_EXPORT_SKIP_RUN = 0x08,        // the run is not written as ordinary text
    wxRICHTEXT_SPECIAL_EXPORT_WHOLE_PARAGRAPH = 0x10, // the object stands for its paragraph
    wxRICHTEXT_SPECIAL_EXPORT_FILLS_BUFFER = 0x20     // GetExportStart may fill a buffer to write
};

class wxRichTextSpecialObjectTemplate : public wxObject
{
public:
    wxRichTextSpecialObjectTemplate() = default;
    explicit wxRichTextSpecialObjectTemplate(const wxString& name) : m_name(name) {}
    wxRichTextSpecialObjectTemplate(const wxRichTextSpecialObjectTemplate& other);

    void Copy(const wxRichTextSpecialObjectTemplate& other);
    void Init() { m_extraInt = 0; }
    const wxBitmap& GetBitmap() const { return m_bitmap; }

    // A default text property of the kind (replacing one of the same name, whose value it keeps).
    wbProperty* AddProperty(const wxString& name, const wxString& value, const wxString& tag);

    // The kind's picture standing for the object, last in the container or in
    // front of `before` (first when that is no child of it).
    bool AppendImage(wxRichTextCompositeObject* container, wxRichTextSpecialObject& object);
    bool InsertImage(wxRichTextCompositeObject* container, wxRichTextSpecialObject& object, wxRichTextObject* before);
    // The picture written at the range's start through the control's undoable editing.
    bool InsertImage(wxRichTextCtrl* ctrl, const wxRichTextRange& range, wxRichTextSpecialObject& object);

    // Hooks of a kind; the defaults do nothing and export nothing.
    virtual wxRichTextSpecialObjectTemplate* Clone() const { return new wxRichTextSpecialObjectTemplate(*this); }
    virtual bool EditObject(wxRichTextCtrl* ctrl, const wxString& objectText, const wxRichTextRange& range);
    virtual int GetExportFlags(wxRichTextSpecialObject& object, int format);
    virtual bool HasExportOutput(wxRichTextSpecialObject& object);
    virtual wxString GetExportStart(wxRichTextSpecialObject& object, int value, wxRichTextBuffer* buffer);
    virtual wxString GetExportEnd(wxRichTextSpecialObject& object, int value);

    wxString m_name;
    wxString m_extraText1;
    wxString m_extraText2;
    wbProperties m_properties;
    wxBitmap m_bitmap;
    int32_t m_extraInt = 0;

private:
    // The checks the three image operations share; the URL attribute text.
    bool CanMakeImage(wxRichTextSpecialObject& object, wxString& url) const;
    bool PlaceImage(wxRichTextCompositeObject* container, wxRichTextSpecialObject& object, wxRichTextObject* before,
                    bool append);

    wxDECLARE_ABSTRACT_CLASS(wxRichTextSpecialObjectTemplate);
};

class wxRichTextSpecialObjectTemplates : public wxObject
{
public:
    wxRichTextSpecialObjectTemplates() = default;
    wxRichTextSpecialObjectTemplates(const wxRichTextSpecialObjectTemplates&) = delete;
    wxRichTextSpecialObjectTemplates& operator=(const wxRichTextSpecialObjectTemplates&) = delete;
    ~wxRichTextSpecialObjectTemplates() override { Clear(); }

    void Add(std::unique_ptr<wxRichTextSpecialObjectTemplate> objectTemplate);
    size_t GetCount() const { return m_templates.size(); }
    wxRichTextSpecialObjectTemplate* FindTemplate(const wxString& name) const;
    void Clear() { m_templates.clear(); }
    void Copy(const wxRichTextSpecialObjectTemplates& other);
    // Inserts an object of the named kind at the selection (or the caret), or
    // edits the object of that kind that stands there.
    bool EditObject(wxRichTextCtrl* ctrl, const wxString& templateName);

private:
    std::vector<std::unique_ptr<wxRichTextSpecialObjectTemplate>> m_templates;

    wxDECLARE_ABSTRACT_CLASS(wxRichTextSpecialObjectTemplates);
};

// The link target of a URL attribute: the text itself for a plain link, the
// "URL" property of a special object ("" when it has none).
wxString wxRichTextSpecialObjectGetURL(const wxString& text);
// The URL attribute with its link target replaced: the link for a plain
// link, else the object with its "URL" property set (its other properties
// and their order kept).
wxString wxRichTextSpecialObjectSetURL(const wxString& objectText, const wxString& url);
