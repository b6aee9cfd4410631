#pragma once
// Shared pieces of the tests of the formula set-up dialogs (channel math,
// cross-time): a small recording's channels, clicking a dialog's buttons
// through its own event handling, and reading its lists.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/ctrlsub.h>
#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <vector>

namespace formula_kit
{
inline CChannelUnitsSettings Titled(const wxString& title, int modeIndex)
{
    CChannelUnitsSettings s;
    s.SetTitle(title);
    s.SetModeIndex(modeIndex);
    return s;
}

// Inputs 0 "ECG" and 2 "Resp" in use, input 1 "BP" switched off, output 65
// "Stim", no digital input, computed channels 128 "Rate", 129 "Mean",
// 130 "Math", 131 "Late". Entry `index` of the computed channels is made by `stored`.
inline CAcquisitionSettings Recording(int index, const std::function<void(CCompChannelSettings&)>& stored)
{
    CAcquisitionSettings s;
    s.GetAnalogUnitsSettings() = {Titled(wxS("ECG"), 0), Titled(wxS("BP"), -1), Titled(wxS("Resp"), 0)};
    s.GetOutputUnitsSettings() = {Titled(wxS("Stim"), 0)};
    s.GetDigitalInputUnitsSettings().clear();
    s.GetComputedUnitsSettings() = {Titled(wxS("Rate"), 0), Titled(wxS("Mean"), 0), Titled(wxS("Math"), 0),
                                    Titled(wxS("Late"), 0)};
    s.GetCompChannelSettings().resize(4);
    s.m_displayed.reset(); // a channel shown but not in use would be offered too
    if (stored)
        stored(s.GetCompChannelSettings()[static_cast<size_t>(index)]);
    return s;
}

// A dialog that lives for one test; the toolkit destroys it.
struct DialogCloser
{
    void operator()(wxDialog* d) const { d->Destroy(); }
};
template <class D>
using DialogPtr = std::unique_ptr<D, DialogCloser>;

// A dialog filled from computed channel `index`, not shown.
template <class D>
DialogPtr<D> Open(CAcquisitionSettings& settings, int index)
{
    DialogPtr<D> dialog(new D(nullptr));
    dialog->SetSettings(settings, index);
    return dialog;
}

// Presses the button with the id as the user's click does: the event starts at
// the button and travels up to the dialog's handlers.
inline void Click(wxWindow* dialog, int id)
{
    wxWindow* button = wxWindow::FindWindowById(id, dialog);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

inline std::vector<wxString> Lines(const wxItemContainer& list)
{
    std::vector<wxString> lines;
    for (unsigned k = 0; k < list.GetCount(); ++k)
        lines.push_back(list.GetString(k));
    return lines;
}

// The keypad ids and what each inserts, taken from the key table: digits and
// operators their label, function keys their name with "()".
struct KeyText
{
    int id;
    const char* text;
};
inline const std::vector<KeyText>& KeypadTexts()
{
    static const std::vector<KeyText> keys = {
        {17024, "7"},      {17025, "8"},      {17026, "9"},      {17027, "/"},       {17028, "("},
        {17029, ")"},      {17032, "4"},      {17033, "5"},      {17034, "6"},       {17035, "*"},
        {17036, "sin()"},  {17037, "asin()"}, {17038, "exp()"},  {17039, "ceil()"},  {17042, "1"},
        {17043, "2"},      {17044, "3"},      {17045, "-"},      {17046, "cos()"},   {17047, "acos()"},
        {17048, "sqrt()"}, {17049, "floor()"}, {17061, "0"},     {17062, "."},       {17063, "+"},
        {17064, "tan()"},  {17065, "atan()"}, {17066, "log()"},  {17067, "abs()"},
    };
    return keys;
}
} // namespace formula_kit
