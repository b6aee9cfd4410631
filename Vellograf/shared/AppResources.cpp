/*
 * Provides the helpers that chart windows share for finding their document, colouring channel
 * panels and asking the user for names, colours and ranges. Both set-scale entry points go through
 * AskForRange, which repeats its dialog until the range is usable or the user cancels. Results are
 * written back after acceptance, so a cancelled dialog leaves the caller's values as they were.
 */
#include "shared/AppResources.h"

#include "shared/FrameServices.h"
#include "shared/SetScaleDlg.h"
#include "channels/ChannelLabel.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "channels/DisplayState.h"
#include "channels/ChannelUnitsSettings.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/window.h>

#include <cmath>

CVgfDocument* AppResources::FindDocument(wxWindow* window)
{
    IFrameServices* frame = IFrameServices::Of(window);
    return frame ? frame->GetDocument() : nullptr;
}

CVgfDocument* AppResources::ApplicationDocument()
{
    return IApplicationDocument::Get();
}

bool AppResources::AskViewName(wxWindow* parent, wxString& name)
{
    wxTextEntryDialog dialog(parent, _("Please enter the View Name"), _("Edit View Name Dialog"), name,
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    name = dialog.GetValue();
    return true;
}

bool AppResources::ShowGraphSetScaleDialog(wxWindow* parent, double* maximum, double* minimum)
{
    // The null tests stand before the call because the pointers are dereferenced in its arguments;
    // with either one null, no dialog appears.
    return maximum && minimum && AskForRange(parent, _("Set Scale Dialog"), *maximum, *minimum);
}

wxString AppResources::GetChannelLabel(int32_t channel)
{
    return ChannelLabel(channel);
}

wxColour AppResources::ChooseColour(wxWindow* parent, const wxColour& initial)
{
    // A cancelled chooser returns an invalid colour, which IsOk detects.
    const wxColour chosen = wxGetColourFromUser(parent, initial, wxS("Choose the color"));
    return chosen.IsOk() ? chosen : initial;
}

// The plain colour also serves when there are no display settings, when the kind has no case
// below, and when the configured colour is not valid.
wxColour AppResources::ChannelTypeColour(const CDisplayChannel* channel)
{
    const wxColour plain(200, 200, 255);
    const CDisplaySettings* settings = DisplayState().m_display_settings;
    if (!channel || !settings)
        return plain;
    wxColour colour;
    switch (channel->GetKind())
    {
    case DISPLAY_KIND_ANALOG: colour = settings->m_raw_ch_bar; break;
    case DISPLAY_KIND_OUTPUT: colour = settings->m_dac_ch_bar; break;
    case DISPLAY_KIND_DIGITAL: colour = settings->m_din_ch_bar; break;
    case DISPLAY_KIND_COMPUTED: colour = settings->m_comp_ch_bar; break;
    default: break;
    }
    return colour.IsOk() ? colour : plain;
}

void AppResources::SetChannelTypeColour(wxWindow* window, const CDisplayChannel* channel)
{
    if (window)
        window->SetBackgroundColour(ChannelTypeColour(channel));
}

bool AppResources::ParseUserNumber(const wxString& text, double& value)
{
    // Trim changes its string in place, so it works on a copy. The user's locale is tried first,
    // then the C format: with a decimal comma locale, "1,5" passes the first test and "1.5" the
    // second.
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    double parsed = 0.0;
    if (!trimmed.ToDouble(&parsed) && !trimmed.ToCDouble(&parsed))
        return false;
    // Texts such as "inf" or "nan" can convert successfully, but are no use as a scale value.
    if (!std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool AppResources::ShowChannelSetScaleDialog(wxWindow* parent, CDisplayChannel* channel)
{
    if (!channel)
        return false;
    double top = channel->GetYMax();
    double bottom = channel->GetYMin();
    if (!AskForRange(parent, _("Set Scale Dialog"), top, bottom))
        return false;
    channel->SetScale(top, bottom);
    return true;
}

bool AppResources::AskForRange(wxWindow* parent, const wxString& title, double& top, double& bottom)
{
    CSetScaleDlg dialog(parent, title);
    dialog.m_max_text->ChangeValue(wxString::Format(wxS("%f"), top));
    dialog.m_min_text->ChangeValue(wxString::Format(wxS("%f"), bottom));
    // The same dialog is shown again after an error, so the typed text is still there to correct.
    // The test is for inequality alone: a top of 0 with a bottom of 10 is accepted as an inverted
    // range, while 5 and 5 brings the message.
    while (dialog.ShowModal() == wxID_OK)
    {
        // A field that holds no number keeps its end of the range.
        double t = top, b = bottom;
        CSetScaleDlg::ReadField(*dialog.m_max_text, t);
        CSetScaleDlg::ReadField(*dialog.m_min_text, b);
        if (t != b)
        {
            top = t;
            bottom = b;
            return true;
        }
        // A range of no height cannot be drawn; the user may correct it.
        wxMessageBox(_("Top and bottom must be two different numbers."), title, wxOK | wxICON_ERROR, &dialog);
    }
    return false;
}
