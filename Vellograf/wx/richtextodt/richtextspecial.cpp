/*
 * Converts the "object:" text kept in a URL attribute into named properties and back, and joins
 * such objects to the templates that describe their kinds. FromString parses the text,
 * ApplyTemplate fills in a kind's defaults, and ToString writes the text again. The URL attribute
 * is the storage: a template puts ToString's result on the picture it inserts, and the
 * collection's EditObject and the two link functions parse it from there. What Quoted writes and
 * what FromString accepts must therefore change together. The collection owns its templates, while
 * an object holds a bare pointer to the one applied to it.
 */
#include "wx/richtextodt/richtextspecial.h"

#include "foundation/MemberLines.h"

#include <wx/image.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextctrl.h>


wxIMPLEMENT_ABSTRACT_CLASS(wxRichTextSpecialObject, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(wxRichTextSpecialObjectTemplate, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(wxRichTextSpecialObjectTemplates, wxObject);

// Initialised at run time, so a static object in another source file must not build special
// objects in its constructor: this text may still be empty then.
const wxString wxRICHTEXT_SPECIAL_OBJECT_PREFIX = "object:";

namespace richtextspecial_detail
{

// Any character outside this set ends a property name in FromString.
bool IsNameCharacter(wxUniChar c) { return wxIsalnum(c) || c == '-' || c == '_'; }

// The value as written between apostrophes: "\" doubled first, then "'" escaped.
wxString Quoted(const wxString& value)
{
    wxString escaped = value;
    escaped.Replace("\\", "\\\\");
    escaped.Replace("'", "\\'");
    return "'" + escaped + "'";
}

} // namespace richtextspecial_detail


// ---- wxRichTextSpecialObject

wxRichTextSpecialObject::wxRichTextSpecialObject(const wxString& text)
{
    Init();
    // Stored before the parse, because FromString() without an argument reads m_objectText. An
    // object built from an empty text is thus invalid until a later parse or ApplyTemplate
    // succeeds.
    m_objectText = text;
    FromString();
}

wxRichTextSpecialObject::wxRichTextSpecialObject(const wxRichTextSpecialObject& other) : wxObject() { Copy(other); }

wxRichTextSpecialObject& wxRichTextSpecialObject::operator=(const wxRichTextSpecialObject& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void wxRichTextSpecialObject::Copy(const wxRichTextSpecialObject& other)
{
    m_template = other.m_template;
    m_objectText = other.m_objectText;
    m_type = other.m_type;
    m_extraText1 = other.m_extraText1;
    m_extraText2 = other.m_extraText2;
    // Cleared first so that none of this object's former properties stay beside the copied ones.
    m_properties.Clear();
    m_properties.Copy(other.m_properties);
    m_valid = other.m_valid;
    m_extraInt1 = other.m_extraInt1;
    m_extraInt2 = other.m_extraInt2;
}

void wxRichTextSpecialObject::Init()
{
    m_valid = true;
    m_template = nullptr;
    m_extraInt1 = 0;
    m_extraInt2 = 0;
}

// Scans once from left to right, storing each property as soon as it is read; those read before a
// bad character therefore stay although the result is false. A text passed in is not kept in
// m_objectText. The bare prefix is valid and adds nothing.
bool wxRichTextSpecialObject::FromString(const wxString& text)
{
    const wxString source = text.empty() ? m_objectText : text;
    if (!source.StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX))
    {
        m_valid = false;
        return false;
    }
    const size_t length = source.length();
    size_t i = wxRICHTEXT_SPECIAL_OBJECT_PREFIX.length();
    auto skipSpaces = [&]() {
        while (i < length && source[i] == ' ')
            ++i;
    };
    for (;;)
    {
        skipSpaces();
        if (i >= length)
        {
            m_valid = true;
            return true;
        }
        const size_t start = i;
        while (i < length && richtextspecial_detail::IsNameCharacter(source[i]))
            ++i;
        // A name needs at least one character. This also guarantees that each pass moves forward,
        // so the loop ends.
        if (i == start)
        {
            m_valid = false;
            return false;
        }
        const wxString name = source.Mid(start, i - start);
        skipSpaces();
        // Both the "=" and the quoted value may be absent, which leaves the value empty. An
        // unquoted value is taken as the next name: object:a=b gives a='' and b=''.
        if (i < length && source[i] == '=')
            ++i;
        skipSpaces();
        wxString value;
        if (i < length && source[i] == '\'')
        {
            ++i;
            while (i < length)
            {
                const wxUniChar c = source[i];
                if (c == '\\' && i + 1 < length && (source[i + 1] == '\\' || source[i + 1] == '\''))
                {
                    value += source[i + 1];
                    i += 2;
                    continue;
                }
                // Steps past the character before testing it, so the closing apostrophe is
                // consumed. Without a closing one, the value runs to the end of the text.
                ++i;
                if (c == '\'')
                    break;
                value += c;
            }
        }
        // The separator must follow the closing apostrophe directly; after a blank, the next pass
        // would meet ";" where a name must start and fail.
        if (i < length && source[i] == ';')
            ++i;
        m_properties.SetProperty(name, value);
        if (name == "type")
            m_type = value;
    }
}

// Not const, since it may add the "type" property; m_type is used only when no such property
// exists.
wxString wxRichTextSpecialObject::ToString()
{
    if (!m_properties.FindProperty("type") && !m_type.empty())
        m_properties.SetProperty("type", m_type);
    wxString text = wxRICHTEXT_SPECIAL_OBJECT_PREFIX;
    for (int i = 0; i < static_cast<int>(m_properties.GetCount()); ++i)
    {
        const wbProperty* property = m_properties.GetNth(i);
        if (i > 0)
            text += ";";
        // Names are written without escaping, so they must keep to IsNameCharacter: a name "my
        // url" would be read back as the two properties "my" and "url".
        text += property->GetName() + "=" + richtextspecial_detail::Quoted(property->GetValueText());
    }
    return text;
}

// Without a name or a type the object is left unchanged; an unknown kind makes it invalid.
bool wxRichTextSpecialObject::SetTemplate(const wxRichTextSpecialObjectTemplates& templates, const wxString& name)
{
    const wxString key = name.empty() ? m_type : name;
    if (key.empty())
        return false;
    m_type = name;
    const wxRichTextSpecialObjectTemplate* found = templates.FindTemplate(key);
    if (!found)
    {
        m_valid = false;
        return false;
    }
    return ApplyTemplate(*found);
}

bool wxRichTextSpecialObject::ApplyTemplate(const wxRichTextSpecialObjectTemplate& objectTemplate)
{
    const wbProperties& defaults = objectTemplate.m_properties;
    for (int i = 0; i < static_cast<int>(defaults.GetCount()); ++i)
    {
        const wbProperty* fallback = defaults.GetNth(i);
        if (wbProperty* own = m_properties.FindProperty(fallback->GetName()))
        {
            // Copy would overwrite the value along with the rest, so the value is set aside and
            // put back. With a default width of 100, an object's own width of 40 stays 40, while a
            // missing height of 50 is added.
            const wxVariant value = own->m_variant;
            own->Copy(*fallback);
            own->m_variant = value;
        }
        else
            m_properties.AddProperty(std::make_unique<wbProperty>(*fallback));
    }
    m_type = objectTemplate.m_name;
    m_extraText1 = objectTemplate.m_extraText1;
    m_extraText2 = objectTemplate.m_extraText2;
    // Not owned: the pointer dangles once the template is destroyed, as happens to a collection's
    // templates on Clear() or Copy().
    m_template = &objectTemplate;
    m_valid = true;
    return true;
}

// A result of 0 can mean a stored zero as well as a missing or non-numeric text.
long wxRichTextSpecialObject::GetPropertyLong(const wxString& name) const
{
    int32_t value = 0;
    return ParseLeadingInt(m_properties.GetPropertyString(name), value) ? value : 0;
}

void wxRichTextSpecialObject::SetPropertyLong(const wxString& name, long value)
{
    m_properties.SetProperty(name, wxString::Format("%ld", value));
}

// ---- wxRichTextSpecialObjectTemplate

wxRichTextSpecialObjectTemplate::wxRichTextSpecialObjectTemplate(const wxRichTextSpecialObjectTemplate& other)
    : wxObject()
{
    Copy(other);
}

void wxRichTextSpecialObjectTemplate::Copy(const wxRichTextSpecialObjectTemplate& other)
{
    m_name = other.m_name;
    m_extraText1 = other.m_extraText1;
    m_extraText2 = other.m_extraText2;
    m_properties.Clear();
    m_properties.Copy(other.m_properties);
    m_bitmap = other.m_bitmap;
    m_extraInt = other.m_extraInt;
}

wbProperty* wxRichTextSpecialObjectTemplate::AddProperty(const wxString& name, const wxString& value,
                                                         const wxString& tag)
{
    return m_properties.AddProperty(
        std::make_unique<wbProperty>(tag, wxVariant(value, name), wxString(), wxString(), wxString(), 0));
}

bool wxRichTextSpecialObjectTemplate::CanMakeImage(wxRichTextSpecialObject& obj, wxString& url) const
{
    // wxCHECK also raises an assertion in debug builds, so callers should test the object and the
    // bitmap beforehand.
    wxCHECK(obj.IsValid(), false);
    wxCHECK(GetBitmap().IsOk(), false);
    url = obj.ToString();
    return true;
}

bool wxRichTextSpecialObjectTemplate::AppendImage(wxRichTextCompositeObject* container, wxRichTextSpecialObject& obj)
{
    return PlaceImage(container, obj, nullptr, true);
}

bool wxRichTextSpecialObjectTemplate::InsertImage(wxRichTextCompositeObject* container, wxRichTextSpecialObject& obj,
                                                  wxRichTextObject* before)
{
    return PlaceImage(container, obj, before, false);
}

bool wxRichTextSpecialObjectTemplate::PlaceImage(wxRichTextCompositeObject* container, wxRichTextSpecialObject& obj,
                                                 wxRichTextObject* before, bool append)
{
    wxString url;
    if (!container || !CanMakeImage(obj, url))
        return false;
    wxRichTextAttr attributes;
    attributes.SetURL(url);
    // The container takes ownership of the image through the calls below.
    auto* image = new wxRichTextImage(m_bitmap.ConvertToImage(), container);
    image->SetAttributes(attributes);
    if (append)
        container->AppendChild(image);
    else if (before && container->GetChildren().Find(before))
        container->InsertChild(image, before);
    else
        container->InsertChild(image, nullptr);
    return true;
}

// Only the start of the range is used; the text in the range stays.
bool wxRichTextSpecialObjectTemplate::InsertImage(wxRichTextCtrl* ctrl, const wxRichTextRange& range,
                                                  wxRichTextSpecialObject& obj)
{
    wxString url;
    if (!ctrl || !CanMakeImage(obj, url))
        return false;
    wxCHECK(range != wxRichTextRange(-1, -1), false);
    wxRichTextAttr attributes;
    attributes.SetURL(url);
    const long start = range.GetStart();
    ctrl->SelectNone();
    ctrl->SetInsertionPoint(start);
    ctrl->WriteImage(m_bitmap.ConvertToImage(), wxBITMAP_TYPE_PNG);
    // Must follow WriteImage, since the picture has to occupy the position first. The end is
    // exclusive: with start 12, the range 12 to 13 covers just the picture.
    ctrl->SetStyle(start, start + 1, attributes);
    return true;
}

bool wxRichTextSpecialObjectTemplate::EditObject(wxRichTextCtrl*, const wxString&, const wxRichTextRange&)
{
    return false;
}

// Zero sets none of the wxRICHTEXT_SPECIAL_EXPORT_ bits.
int wxRichTextSpecialObjectTemplate::GetExportFlags(wxRichTextSpecialObject&, int) { return 0; }

bool wxRichTextSpecialObjectTemplate::HasExportOutput(wxRichTextSpecialObject&) { return false; }

wxString wxRichTextSpecialObjectTemplate::GetExportStart(wxRichTextSpecialObject&, int, wxRichTextBuffer*)
{
    return wxString();
}

wxString wxRichTextSpecialObjectTemplate::GetExportEnd(wxRichTextSpecialObject&, int) { return wxString(); }

// ---- wxRichTextSpecialObjectTemplates

void wxRichTextSpecialObjectTemplates::Add(std::unique_ptr<wxRichTextSpecialObjectTemplate> objectTemplate)
{
    // Must not be null, as FindTemplate and Copy dereference every entry. A second template of the
    // same name is stored but never found, because the search stops at the first match.
    m_templates.push_back(std::move(objectTemplate));
}

wxRichTextSpecialObjectTemplate* wxRichTextSpecialObjectTemplates::FindTemplate(const wxString& name) const
{
    for (const auto& objectTemplate : m_templates)
        if (objectTemplate->m_name == name)
            return objectTemplate.get();
    return nullptr;
}

void wxRichTextSpecialObjectTemplates::Copy(const wxRichTextSpecialObjectTemplates& other)
{
    // `other` must be a different collection, as its templates would be gone before the loop.
    Clear();
    for (const auto& objectTemplate : other.m_templates)
        m_templates.emplace_back(objectTemplate->Clone());
}

bool wxRichTextSpecialObjectTemplates::EditObject(wxRichTextCtrl* ctrl, const wxString& templateName)
{
    wxRichTextSpecialObjectTemplate* found = FindTemplate(templateName);
    if (!found || !ctrl)
        return false;
    const long caret = ctrl->GetInsertionPoint();
    const wxRichTextRange range = ctrl->HasSelection() ? ctrl->GetSelectionRange() : wxRichTextRange(caret, caret);
    wxString objectText;
    wxRichTextAttr style;
    // The text is handed on only if the object at the start of the range is of this kind. For the
    // template "chart", object:type='chart';URL='a.htm' is passed whole, while a plain link or
    // another type leaves objectText empty, which tells the hook that there is nothing to edit.
    if (ctrl->GetStyle(range.GetStart(), style) && style.HasURL() &&
        style.GetURL().StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX) &&
        wxRichTextSpecialObject(style.GetURL()).m_type == found->m_name)
        objectText = style.GetURL();
    return found->EditObject(ctrl, objectText, range);
}

// ---- Link targets

wxString wxRichTextSpecialObjectGetURL(const wxString& text)
{
    if (!text.StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX))
        return text;
    // For object:type='chart';URL='a.htm' this gives a.htm.
    return wxRichTextSpecialObject(text).m_properties.GetPropertyString("URL");
}

wxString wxRichTextSpecialObjectSetURL(const wxString& objectText, const wxString& url)
{
    if (!objectText.StartsWith(wxRICHTEXT_SPECIAL_OBJECT_PREFIX))
        return url;
    // Parsing and rewriting, rather than replacing text, lets ToString escape apostrophes and
    // backslashes in the new link.
    wxRichTextSpecialObject object(objectText);
    object.m_properties.SetProperty("URL", url);
    return object.ToString();
}
