#pragma once
// One element of a line-oriented XML protocol ("<NAME A="1" B="x" />"), read from
// text that comes from outside: a name and its attributes in order, the entity
// escapes undone. Nothing is read beyond the text; a malformed element is refused
// with the reason.
#include <wx/string.h>

#include <utility>
#include <vector>

struct CXmlElement
{
    wxString name;
    std::vector<std::pair<wxString, wxString>> attributes;

    // The value of an attribute; null when the element has none of that name.
    const wxString* Find(const char* attribute) const;
};

// Reads the element whose "<" is text[begin]. On success end is the position after
// its ">" or "/>"; otherwise after what was examined (so a caller always moves
// on), with the reason in error. An attribute given twice is refused.
bool ParseXmlElement(const wxString& text, size_t begin, CXmlElement& element, size_t& end, wxString& error);

// The text with the five XML special characters and the line-breaking controls
// escaped, for an attribute value.
wxString EscapeXmlAttribute(const wxString& text);
