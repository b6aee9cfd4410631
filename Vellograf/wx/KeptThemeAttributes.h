#pragma once
// A window's default attributes from the theme (font and colours), taken on
// first use and again after the theme changes, for a window class to return
// from GetDefaultAttributes; a member of that window. GTK's answer is a style lookup each time, and a
// window without a font or colours of its own asks for it at every paint
// context made for it (three times each).
#include <wx/window.h>

#include <optional>

class CKeptThemeAttributes
{
public:
    // Forgets the copy when `window`'s theme changes.
    explicit CKeptThemeAttributes(wxWindow& window);
    CKeptThemeAttributes(const CKeptThemeAttributes&) = delete;
    CKeptThemeAttributes& operator=(const CKeptThemeAttributes&) = delete;
    template <class Take>
    wxVisualAttributes Get(Take take) const
    {
        if (!m_kept)
            m_kept = take();
        return *m_kept;
    }

private:
    mutable std::optional<wxVisualAttributes> m_kept;
};
