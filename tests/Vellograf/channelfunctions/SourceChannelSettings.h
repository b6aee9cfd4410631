#pragma once
// Acquisition settings for the channel-list dialogs: analog inputs 0, 1 and 3 on
// (2 off), output 65, digital input 96 and four computed channels 128 to 131. The
// lists of computed channel 2 therefore hold, by position: 0 "ECG I" (0),
// 1 "ECG II" (1), 2 "Pressure" (3), 3 "Stim" (65), 4 "Trigger" (96), 5 "Calc A"
// (128), 6 "Calc B" (129).
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <functional>

namespace source_channels
{
inline CAcquisitionSettings Make(const std::function<void(CCompChannelSettings&)>& stored, int index = 2)
{
    CAcquisitionSettings s;
    auto& analog = s.GetAnalogUnitsSettings();
    analog.resize(4);
    const wxString analogTitles[] = {"ECG I", "ECG II", "Off", "Pressure"};
    for (int k = 0; k < 4; ++k)
    {
        analog[static_cast<size_t>(k)].SetTitle(analogTitles[k]);
        analog[static_cast<size_t>(k)].SetModeIndex(k == 2 ? -1 : 0);
    }
    s.m_displayed.reset(2); // neither used nor shown
    s.GetOutputUnitsSettings().resize(1);
    s.GetOutputUnitsSettings()[0].SetTitle("Stim");
    s.GetOutputUnitsSettings()[0].SetModeIndex(0);
    s.GetDigitalInputUnitsSettings().resize(1);
    s.GetDigitalInputUnitsSettings()[0].SetTitle("Trigger");
    s.GetDigitalInputUnitsSettings()[0].SetModeIndex(0);
    s.GetCompChannelSettings().resize(4);
    s.GetComputedUnitsSettings().resize(4);
    const wxString computedTitles[] = {"Calc A", "Calc B", "Calc C", "Calc D"};
    for (int k = 0; k < 4; ++k)
        s.GetComputedUnitsSettings()[static_cast<size_t>(k)].SetTitle(computedTitles[k]);
    if (stored)
        stored(s.GetCompChannelSettings()[static_cast<size_t>(index)]);
    return s;
}

// The item texts of a list.
template <class List>
std::vector<wxString> Items(const List& list)
{
    std::vector<wxString> items;
    for (unsigned k = 0; k < list.GetCount(); ++k)
        items.push_back(list.GetString(k));
    return items;
}
// The user types into a list's text field (which drops its selection).
inline bool TypeOver(wxWindow* w)
{
    auto* list = dynamic_cast<wxComboBox*>(w);
    if (list)
        list->SetValue("typed by the user");
    return list != nullptr;
}
inline bool Untouched(wxWindow*) { return true; }

// Fills a fresh dialog for computed channel 2 from `stored`, lets `action` work on
// the control and reads back. `edit` turns the stored definition into the one
// expected; the whole definition must come out so (nothing else changed), and
// computed channel 1 untouched.
template <class Dialog>
void ExpectReadBack(const std::function<void(CCompChannelSettings&)>& stored, int control,
                    const std::function<bool(wxWindow*)>& action,
                    const std::function<void(CCompChannelSettings&)>& edit)
{
    CAcquisitionSettings settings = Make(stored);
    CCompChannelSettings expected = settings.GetCompChannelSettings()[2];
    edit(expected);
    Dialog dialog(nullptr);
    dialog.SetSettings(settings, 2);
    wxWindow* window = wxWindow::FindWindowById(control, &dialog);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(action(window));
    dialog.GetSettings(settings);
    EXPECT_EQ(settings.GetCompChannelSettings()[2], expected);
    EXPECT_EQ(settings.GetCompChannelSettings()[1], CCompChannelSettings());
}
} // namespace source_channels
