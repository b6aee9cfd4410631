/*
 * Empties the kept copy when the theme changes, passing the event on.
 */
#include "wx/KeptThemeAttributes.h"

CKeptThemeAttributes::CKeptThemeAttributes(wxWindow& window)
{
    window.Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        m_kept.reset();
        event.Skip();
    });
}
