#pragma once
// Named, typed values with labels and style-flag fields, kept in order and
// found by name: the properties of the journal's special objects and the
// defaults of their kinds.
#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/variant.h>

#include <cstdint>
#include <memory>
#include <vector>

class wbProperty : public wxObject
{
public:
    // A property named by the variant's name; the label is that name translated.
    wbProperty(const wxString& tag, const wxVariant& value, const wxString& text1, const wxString& styleGroup,
               const wxString& text3, int32_t styleValue);
    // A text property.
    wbProperty(const wxString& name, const wxString& value);
    wbProperty(const wbProperty& other);
    wbProperty& operator=(const wbProperty& other);

    // Copies everything but the two version bounds.
    void Copy(const wbProperty& other);
    // True for an empty version or "<Any>", else whether the version lies
    // within the bounds that are set (inclusive).
    bool AppliesToVersion(const wxString& version) const;

    wxString GetName() const { return m_variant.GetName(); }
    // The value as text, numbers in the C locale: the text is saved in files
    // that are read on machines with other locales.
    wxString GetValueText() const;

    wxVariant m_variant;
    wxString m_label;
    wxString m_text1;
    wxString m_styleGroup;
    wxString m_text2;
    wxString m_text3;
    int32_t m_styleValue = 0;
    wxArrayString m_strings;
    wxString m_tag;
    wxString m_minVersion;
    wxString m_maxVersion;
    bool m_keep = true;

private:
    wxDECLARE_ABSTRACT_CLASS(wbProperty);
};

class wbProperties : public wxObject
{
public:
    wbProperties() = default;
    wbProperties(const wbProperties& other);
    wbProperties& operator=(const wbProperties& other);
    ~wbProperties() override;

    size_t GetCount() const { return m_list.size(); }
    // Null, with an assertion report, for an index outside the list.
    wbProperty* GetNth(int i) const;
    wbProperty* FindProperty(const wxString& name) const;
    // By label; a property without a label is matched by its name.
    wbProperty* FindPropertyByLabel(const wxString& label) const;
    // The property of that name, appended as an empty text when missing.
    wbProperty* FindOrCreateProperty(const wxString& name);
    // Adds the property after `insertAfter` (at the end when that is missing
    // or last). A property already there under the same name is replaced, and
    // its value goes to the new one.
    wbProperty* AddProperty(std::unique_ptr<wbProperty> property, const wxString& insertAfter = wxEmptyString);
    // Detaches the property; the caller owns it. Null when it is not in the list.
    std::unique_ptr<wbProperty> RemoveProperty(wbProperty* property);
    void DeleteProperty(const wxString& name);
    void DeleteProperty(wbProperty* property);
    void DeleteProperty(int index);
    void DeleteUnkeptProperties();
    void Clear();
    // Adds copies of the other's properties (as AddProperty does).
    void Copy(const wbProperties& other);
    // Same count and, place by place, equal values and descriptive fields
    // (names and versions are not compared).
    bool operator==(const wbProperties& other) const;
    bool operator!=(const wbProperties& other) const { return !(*this == other); }

    // A copy of the value; an empty text when missing.
    wxVariant GetProperty(const wxString& name) const;
    wxString GetPropertyString(const wxString& name) const;
    long GetPropertyLong(const wxString& name) const;
    double GetPropertyDouble(const wxString& name) const;
    bool GetPropertyBool(const wxString& name) const;

    // The typed forms keep the property's name; the variant form takes the
    // variant whole, its name included.
    wbProperty* SetProperty(const wxString& name, const wxString& value);
    wbProperty* SetProperty(const wxString& name, const char* value) { return SetProperty(name, wxString(value)); }
    wbProperty* SetProperty(const wxString& name, const wxVariant& value);
    wbProperty* SetProperty(const wxString& name, long value);
    wbProperty* SetProperty(const wxString& name, double value);
    wbProperty* SetProperty(const wxString& name, bool value);

    wxArrayString GetPropertyNames() const;
    // OR of the style values of the group's properties that are on.
    int32_t CombineStyleFlags(const wxString& styleGroup) const;
    // The names of the group's properties that are on (and apply to the
    // version), joined by "|"; "window-style" adds the "Custom styles" text.
    wxString GetStyleText(const wxString& styleGroup, const wxString& version) const;

private:
    std::vector<std::unique_ptr<wbProperty>> m_list;

    wxDECLARE_ABSTRACT_CLASS(wbProperties);
};

// Versions are "major.minor.release"; a missing or non-numeric part is 0.
void wbParseVersion(const wxString& version, int& major, int& minor, int& release);
bool wbIsAnyVersion(const wxString& version);
bool wbVersionEqual(const wxString& a, const wxString& b);
bool wbVersionEqual(int major1, int minor1, int release1, int major2, int minor2, int release2);
bool wbVersionAtLeast(const wxString& a, const wxString& b);
bool wbVersionAtLeast(int major1, int minor1, int release1, int major2, int minor2, int release2);
bool wbVersionGreater(const wxString& a, const wxString& b);
bool wbVersionGreater(int major1, int minor1, int release1, int major2, int minor2, int release2);
