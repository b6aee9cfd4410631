#include "foundation/XmlElement.h"

#include <wx/intl.h>

#include <cstring>

namespace
{
bool IsNameChar(wxUniChar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An attribute value with the XML entities undone.
wxString Unescaped(const wxString& raw)
{
    if (raw.find('&') == wxString::npos)
        return raw;
    static const std::pair<const char*, wxUniChar> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    wxString out;
    for (size_t i = 0; i < raw.length();)
    {
        bool replaced = false;
        if (raw[i] == '&')
            for (const auto& [entity, c] : entities)
                if (raw.compare(i, strlen(entity), entity) == 0)
                {
                    out += c;
                    i += strlen(entity);
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += raw[i++];
    }
    return out;
}
} // namespace

const wxString* CXmlElement::Find(const char* attribute) const
{
    const wxString key(attribute);
    for (const auto& [n, v] : attributes)
        if (n == key)
            return &v;
    return nullptr;
}

bool ParseXmlElement(const wxString& text, size_t begin, CXmlElement& element, size_t& end, wxString& error)
{
    const size_t n = text.length();
    element = CXmlElement();
    size_t i = begin + 1;   // after "<"
    while (i < n && IsNameChar(text[i]))
        ++i;
    end = i;
    if (begin >= n || text[begin] != '<' || i == begin + 1)
    {
        error = _("the element has no name");
        return false;
    }
    element.name = text.substr(begin + 1, i - begin - 1);
    for (;;)
    {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
        {
            end = n;
            error = _("the record ends before its closing \"/>\"");
            return false;
        }
        if (text[i] == '>' || (text[i] == '/' && i + 1 < n && text[i + 1] == '>'))
        {
            end = text[i] == '>' ? i + 1 : i + 2;
            return true;
        }
        const size_t nameStart = i;
        while (i < n && IsNameChar(text[i]))
            ++i;
        if (i == nameStart)
        {
            end = i;
            error = wxString::Format(_("unexpected character '%s' in the record"), wxString(text[i]));
            return false;
        }
        const wxString name = text.substr(nameStart, i - nameStart);
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n || text[i] != '=')
        {
            end = i;
            error = wxString::Format(_("attribute %s has no value"), name);
            return false;
        }
        ++i;
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n || text[i] != '"')
        {
            end = i;
            error = wxString::Format(_("the value of attribute %s is not quoted"), name);
            return false;
        }
        const size_t valueStart = ++i;
        const size_t close = text.find('"', valueStart);
        if (close == wxString::npos)
        {
            end = n;
            error = wxString::Format(_("the value of attribute %s has no closing quote"), name);
            return false;
        }
        if (element.Find(name.c_str()))
        {
            end = close + 1;
            error = wxString::Format(_("attribute %s appears twice"), name);
            return false;
        }
        element.attributes.emplace_back(name, Unescaped(text.substr(valueStart, close - valueStart)));
        i = close + 1;
    }
}

wxString EscapeXmlAttribute(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c == '&')
            out += wxS("&amp;");
        else if (c == '<')
            out += wxS("&lt;");
        else if (c == '>')
            out += wxS("&gt;");
        else if (c == '"')
            out += wxS("&quot;");
        else if (c == '\'')
            out += wxS("&apos;");
        else if (c == '\r' || c == '\n' || c == '\t')
            out += wxString::Format(wxS("&#%d;"), static_cast<int>(c.GetValue()));
        else
            out += c;
    }
    return out;
}
