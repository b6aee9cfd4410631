/*
 * Keeps an ordered list of named variant values and turns them into typed values, combined style
 * flags or style text joined with "|". The list owns its properties, so the pointers it hands out
 * last until the property is deleted, replaced or cleared. Readers find a property by name and
 * answer with an empty or zero value when there is none, while the setters create it. Version
 * strings are parsed into three numbers and compared as tuples, which is how a property's version
 * limits are checked when style text is built.
 */
#include "wx/richtextodt/wbproperty.h"

#include "foundation/CFormat.h"
#include "foundation/MemberLines.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <tuple>

// Abstract here means that the class information has no factory, so objects cannot be created from
// the class name at run time; constructing them directly still works.
wxIMPLEMENT_ABSTRACT_CLASS(wbProperty, wxObject);
wxIMPLEMENT_ABSTRACT_CLASS(wbProperties, wxObject);

namespace wbproperty_detail
{

// The variant's truth value by the toolkit's conversion; false when it has none.
bool IsOn(const wxVariant& value)
{
    bool on = false;
    return !value.IsNull() && value.Convert(&on) && on;
}

// The leading decimal number of a version part; 0 when there is none.
int LeadingNumber(const wxString& part)
{
    int value = 0;
    for (const wxUniChar c : part)
    {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
        // Stops before the value can overflow: at most 100000000 enters the next step, which gives
        // 1000000009 at most and fits an int.
        if (value > 100000000)
            break;
    }
    return value;
}

// Tuples compare from the first element on, so the minor number matters only when the major ones
// are equal, and the release only after that.
std::tuple<int, int, int> Parsed(const wxString& version)
{
    int major = 0, minor = 0, release = 0;
    wbParseVersion(version, major, minor, release);
    return {major, minor, release};
}

} // namespace wbproperty_detail


// ---- wbProperty

wbProperty::wbProperty(const wxString& tag, const wxVariant& value, const wxString& text1, const wxString& styleGroup,
                       const wxString& text3, int32_t styleValue)
    : m_variant(value), m_label(wxGetTranslation(value.GetName())), m_text1(text1), m_styleGroup(styleGroup),
      m_text3(text3), m_styleValue(styleValue), m_tag(tag)
{
}

wbProperty::wbProperty(const wxString& name, const wxString& value)
    : m_variant(value, name), m_label(wxGetTranslation(name))
{
}

wbProperty::wbProperty(const wbProperty& other) : wxObject() { Copy(other); }

wbProperty& wbProperty::operator=(const wbProperty& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void wbProperty::Copy(const wbProperty& other)
{
    m_variant = other.m_variant;
    m_styleGroup = other.m_styleGroup;
    m_text3 = other.m_text3;
    m_styleValue = other.m_styleValue;
    m_text1 = other.m_text1;
    m_tag = other.m_tag;
    m_strings = other.m_strings;
    m_keep = other.m_keep;
    m_text2 = other.m_text2;
    m_label = other.m_label;
}

wxString wbProperty::GetValueText() const
{
    // Doubles are written in the C locale so that the text has "." as its separator whatever the
    // user's locale. Fifteen digits print 0.1 as "0.1", without rounding noise.
    if (m_variant.GetType() == "double")
        return FormatCLocale("%.15g", m_variant.GetDouble());
    return m_variant.MakeString();
}

bool wbProperty::AppliesToVersion(const wxString& version) const
{
    if (wbIsAnyVersion(version))
        return true;
    // Both limits are inclusive and an empty one does not restrict. With a maximum of "3.0",
    // version "3.0" passes, but "3.0.1" does not, because (3,0,1) is greater than (3,0,0).
    if (!m_minVersion.empty() && !wbVersionAtLeast(version, m_minVersion))
        return false;
    if (!m_maxVersion.empty() && wbVersionGreater(version, m_maxVersion))
        return false;
    return true;
}

// ---- wbProperties

wbProperties::wbProperties(const wbProperties& other) : wxObject() { Copy(other); }

wbProperties& wbProperties::operator=(const wbProperties& other)
{
    // Without this test, assigning a list to itself would clear it before the copy.
    if (this != &other)
    {
        Clear();
        Copy(other);
    }
    return *this;
}

wbProperties::~wbProperties() { Clear(); }

wbProperty* wbProperties::GetNth(int i) const
{
    wxCHECK(i >= 0, nullptr);
    wxCHECK(i < (int) GetCount(), nullptr);
    return m_list[static_cast<size_t>(i)].get();
}

wbProperty* wbProperties::FindProperty(const wxString& name) const
{
    for (const auto& property : m_list)
        if (property->GetName() == name)
            return property.get();
    return nullptr;
}

wbProperty* wbProperties::FindPropertyByLabel(const wxString& label) const
{
    for (const auto& property : m_list)
        if ((property->m_label.empty() ? property->GetName() : property->m_label) == label)
            return property.get();
    return nullptr;
}

wbProperty* wbProperties::FindOrCreateProperty(const wxString& name)
{
    if (wbProperty* found = FindProperty(name))
        return found;
    m_list.push_back(std::make_unique<wbProperty>(name, wxString()));
    return m_list.back().get();
}

// Takes ownership of property, which must not be null. One with the same name is replaced and its
// position is not kept: the new one goes after insertAfter, or to the end when that is empty or
// not found, which includes naming the replaced property itself.
wbProperty* wbProperties::AddProperty(std::unique_ptr<wbProperty> property, const wxString& insertAfter)
{
    std::unique_ptr<wbProperty> replaced;
    const wxString name = property->GetName();
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
        if ((*it)->GetName() == name)
        {
            replaced = std::move(*it);
            m_list.erase(it);
            break;
        }
    auto place = m_list.end();
    if (!insertAfter.empty())
        for (auto it = m_list.begin(); it != m_list.end(); ++it)
            if ((*it)->GetName() == insertAfter)
            {
                place = it + 1;
                break;
            }
    wbProperty* added = m_list.insert(place, std::move(property))->get();
    // The old value outlives the replacement: if the list holds true under a name and the new
    // property comes with false, the result has the new description but still the value true.
    if (replaced)
        added->m_variant = replaced->m_variant;
    return added;
}

// Passes ownership to the caller and does not destroy the property; null when the pointer is not
// in this list.
std::unique_ptr<wbProperty> wbProperties::RemoveProperty(wbProperty* property)
{
    for (auto it = m_list.begin(); it != m_list.end(); ++it)
        if (it->get() == property)
        {
            std::unique_ptr<wbProperty> detached = std::move(*it);
            m_list.erase(it);
            return detached;
        }
    return nullptr;
}

void wbProperties::DeleteProperty(const wxString& name) { DeleteProperty(FindProperty(name)); }

void wbProperties::DeleteProperty(wbProperty* property)
{
    // Dropping the returned pointer destroys the property. Null is accepted, so unknown names and
    // indexes out of range end here without effect.
    if (property)
        RemoveProperty(property);
}

void wbProperties::DeleteProperty(int index) { DeleteProperty(GetNth(index)); }

void wbProperties::DeleteUnkeptProperties()
{
    m_list.erase(std::remove_if(m_list.begin(), m_list.end(), [](const auto& property) { return !property->m_keep; }),
                 m_list.end());
}

void wbProperties::Clear() { m_list.clear(); }

void wbProperties::Copy(const wbProperties& other)
{
    // Each property is duplicated, so the two lists share no objects and can be changed
    // separately.
    for (const auto& property : other.m_list)
        AddProperty(std::make_unique<wbProperty>(*property));
}

bool wbProperties::operator==(const wbProperties& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    // Properties are compared position by position, so the same ones in a different order make the
    // lists unequal.
    for (size_t i = 0; i < m_list.size(); ++i)
    {
        const wbProperty& a = *m_list[i];
        const wbProperty& b = *other.m_list[i];
        if (!(a.m_variant == b.m_variant) || a.m_styleGroup != b.m_styleGroup || a.m_text2 != b.m_text2 ||
            a.m_text3 != b.m_text3 || a.m_styleValue != b.m_styleValue || a.m_text1 != b.m_text1 ||
            a.m_tag != b.m_tag || a.m_keep != b.m_keep || a.m_label != b.m_label || a.m_strings != b.m_strings)
            return false;
    }
    return true;
}

wxVariant wbProperties::GetProperty(const wxString& name) const
{
    if (const wbProperty* property = FindProperty(name))
        return property->m_variant;
    // An unknown name gives an empty string variant and not a null one, so callers can read it as
    // text.
    return wxVariant(wxString(), wxString());
}

wxString wbProperties::GetPropertyString(const wxString& name) const
{
    const wbProperty* property = FindProperty(name);
    return property ? property->GetValueText() : wxString();
}

long wbProperties::GetPropertyLong(const wxString& name) const
{
    long value = 0;
    const wbProperty* property = FindProperty(name);
    // A value that does not convert, such as the string "abc", gives 0 just like a missing
    // property.
    if (!property || !property->m_variant.Convert(&value))
        return 0;
    return value;
}

double wbProperties::GetPropertyDouble(const wxString& name) const
{
    double value = 0.0;
    const wbProperty* property = FindProperty(name);
    if (!property)
        return 0.0;
    // A number read from a saved text has "." as its separator, whatever the locale.
    if (property->m_variant.GetType() == "string")
        return ParseMemberDouble(property->m_variant.GetString().Strip(wxString::both), value) ? value : 0.0;
    return property->m_variant.Convert(&value) ? value : 0.0;
}

bool wbProperties::GetPropertyBool(const wxString& name) const
{
    const wbProperty* property = FindProperty(name);
    return property && wbproperty_detail::IsOn(property->m_variant);
}

wbProperty* wbProperties::SetProperty(const wxString& name, const wxString& value)
{
    wbProperty* property = FindOrCreateProperty(name);
    // Assigning a plain value replaces the variant's type and data but leaves its name alone.
    property->m_variant = value;
    return property;
}

wbProperty* wbProperties::SetProperty(const wxString& name, const wxVariant& value)
{
    wbProperty* property = FindOrCreateProperty(name);
    property->m_variant = value;
    property->m_variant.SetName(value.GetName());
    return property;
}

wbProperty* wbProperties::SetProperty(const wxString& name, long value)
{
    wbProperty* property = FindOrCreateProperty(name);
    property->m_variant = value;
    return property;
}

wbProperty* wbProperties::SetProperty(const wxString& name, double value)
{
    wbProperty* property = FindOrCreateProperty(name);
    property->m_variant = value;
    return property;
}

wbProperty* wbProperties::SetProperty(const wxString& name, bool value)
{
    wbProperty* property = FindOrCreateProperty(name);
    property->m_variant = value;
    return property;
}

wxArrayString wbProperties::GetPropertyNames() const
{
    wxArrayString names;
    for (const auto& property : m_list)
        names.Add(property->GetName());
    return names;
}

int32_t wbProperties::CombineStyleFlags(const wxString& styleGroup) const
{
    int32_t flags = 0;
    for (const auto& property : m_list)
        if (property->m_styleGroup == styleGroup && wbproperty_detail::IsOn(property->m_variant))
            flags |= property->m_styleValue;
    return flags;
}

wxString wbProperties::GetStyleText(const wxString& styleGroup, const wxString& version) const
{
    wxString result;
    for (const auto& property : m_list)
    {
        if (property->m_styleGroup != styleGroup || !wbproperty_detail::IsOn(property->m_variant))
            continue;
        if (!wbIsAnyVersion(version) && !property->AppliesToVersion(version))
            continue;
        if (!result.empty())
            result += "|";
        result += property->GetName();
    }
    // The free text of "Custom styles" goes last and is not checked against the version. With
    // "First" and "Second" on and the custom text "Third", the result is "First|Second|Third".
    if (styleGroup == "window-style")
    {
        const wxString custom = GetPropertyString("Custom styles");
        if (!custom.empty())
        {
            if (!result.empty())
                result += "|";
            result += custom;
        }
    }
    return result;
}

// ---- Versions

void wbParseVersion(const wxString& version, int& major, int& minor, int& release)
{
    const wxString first = version.BeforeFirst('.');
    const wxString rest = version.Contains(".") ? version.AfterFirst('.') : wxString();
    const wxString second = rest.BeforeFirst('.');
    const wxString third = rest.Contains(".") ? rest.AfterFirst('.') : wxString();
    major = wbproperty_detail::LeadingNumber(first);
    minor = wbproperty_detail::LeadingNumber(second);
    release = wbproperty_detail::LeadingNumber(third);
}

bool wbIsAnyVersion(const wxString& version) { return version.empty() || version == "<Any>"; }

bool wbVersionEqual(int major1, int minor1, int release1, int major2, int minor2, int release2)
{
    return std::tie(major1, minor1, release1) == std::tie(major2, minor2, release2);
}

bool wbVersionAtLeast(int major1, int minor1, int release1, int major2, int minor2, int release2)
{
    return std::tie(major1, minor1, release1) >= std::tie(major2, minor2, release2);
}

bool wbVersionGreater(int major1, int minor1, int release1, int major2, int minor2, int release2)
{
    return std::tie(major1, minor1, release1) > std::tie(major2, minor2, release2);
}

// Strings are compared as numbers, not as text: "3.1" equals "3.1.0", and "2.10" is greater than
// "2.9".
bool wbVersionEqual(const wxString& a, const wxString& b) { return wbproperty_detail::Parsed(a) == wbproperty_detail::Parsed(b); }
bool wbVersionAtLeast(const wxString& a, const wxString& b) { return wbproperty_detail::Parsed(a) >= wbproperty_detail::Parsed(b); }
bool wbVersionGreater(const wxString& a, const wxString& b) { return wbproperty_detail::Parsed(a) > wbproperty_detail::Parsed(b); }
