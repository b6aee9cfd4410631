// One channel bar of the preferences' Channel page, hosted in a dialog that
// stands for the page: the host records the commands and check-box clicks that
// the bar passes on. Menus are chosen from through the popup hook, modal
// dialogs answered through the toolkit's modal hook.
#include "prefs/ChPrefBarPanel.h"

#include "../frame/DialogAnswers.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/SimpleUnitsDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplaySettings.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace ChPrefBarPanelTestFile
{
namespace
{
// Stands for the page: keeps the ids of the menu commands and the check-box
// clicks that reach it.
class CHost : public wxDialog
{
public:
    CHost() : wxDialog(nullptr, wxID_ANY, "page")
    {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { checks.push_back(e.GetId()); });
    }
    std::vector<int> commands, checks;
};

std::vector<wxString> Labels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    return labels;
}

class ChPrefBarPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = new CHost;
        m_bar = new CChPrefBarPanel(m_host, CChPrefBarPanel::ID_FIRST_BAR + 3);
        m_units.SetDefaultTitle("Pressure");
        m_units.SetLabel("A1");
        m_units.SetOptionNames(wxArrayString(4, std::array<wxString, 4>{"Off", "10 V", "1 V", "100 mV"}.data()));
        m_units.SetModeIndex(2);
        m_units.SetColour(wxColour(0, 128, 0));
        m_units.SetTop(5.0);
        m_units.SetBottom(-5.0);
        m_comp.m_channelName = "Derivative";
        m_comp.m_functionType = 3;
        CChPrefBarPanel::s_current_channel = -1;
        CChPrefBarPanel::s_menu_bar_id = -1;
        CChPrefBarPanel::SetDisplaySettings(&m_display);
    }
    void TearDown() override
    {
        AppResources::SetPopupHook({});
        CChPrefBarPanel::SetDisplaySettings(nullptr);
        m_host->Destroy();
    }
    // Sets the check box and sends its event, as a click does.
    void Click(bool ticked)
    {
        wxCheckBox* check = m_bar->GetCheckBox();
        check->SetValue(ticked);
        wxCommandEvent event(wxEVT_CHECKBOX, CChPrefBarPanel::ID_CHECK);
        event.SetEventObject(check);
        event.SetInt(ticked ? 1 : 0);
        check->ProcessWindowEvent(event);
    }
    // The next menu popped up: its labels are kept and the item with the label
    // chosen (none for an empty label).
    void ChooseNextPopup(const wxString& label)
    {
        AppResources::SetPopupHook([this, label](wxWindow& window, wxMenu& menu) {
            m_popped = Labels(menu);
            m_popped_menu_checked.clear();
            for (const wxMenuItem* item : menu.GetMenuItems())
                m_popped_menu_checked.push_back(item->IsCheckable() && item->IsChecked());
            if (label.empty())
                return;
            const int id = menu.FindItem(label);
            ASSERT_NE(id, wxNOT_FOUND) << label;
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(&window);
            window.GetEventHandler()->ProcessEvent(event);
        });
    }
    wxColour Background() const { return m_bar->GetBackgroundColour(); }

    CHost* m_host = nullptr;
    CChPrefBarPanel* m_bar = nullptr;
    CChannelUnitsSettings m_units;
    CCompChannelSettings m_comp;
    CDisplaySettings m_display;
    std::vector<wxString> m_popped;
    std::vector<bool> m_popped_menu_checked;
};
} // namespace

// Bound, the bar shows the record: title, range with six decimals, short name,
// the current option and a plain colour swatch. The widths follow the scale.
TEST_F(ChPrefBarPanelTest, BindingShowsTheChannel)
{
    EXPECT_EQ(m_bar->GetChannelNumber(), -1);
    EXPECT_EQ(m_bar->GetName(), "panel");
    m_bar->SetChannel(&m_units, nullptr, 1, 2, true, nullptr);
    EXPECT_EQ(m_bar->GetChannelNumber(), 67);
    EXPECT_EQ(m_bar->GetChannelKind(), 1);
    EXPECT_EQ(m_bar->GetTitleText()->GetValue(), "Pressure");
    EXPECT_EQ(m_bar->GetYMaxText()->GetValue(), "5.000000");
    EXPECT_EQ(m_bar->GetYMinText()->GetValue(), "-5.000000");
    EXPECT_EQ(m_bar->GetCheckBox()->GetLabel(), "A1");
    EXPECT_TRUE(m_bar->IsChannelOn());
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "100 mV");
    EXPECT_EQ(m_bar->GetColourButton()->GetBackgroundColour(), wxColour(0, 128, 0));
    EXPECT_EQ(m_bar->GetColourButton()->GetForegroundColour(), wxColour(0, 128, 0));
    EXPECT_GE(m_bar->GetFunctionButton()->GetSize().x, ScaledPixels(150));

    m_bar->SetChannel(&m_units, nullptr, 2, 0, false, nullptr);
    EXPECT_EQ(m_bar->GetChannelNumber(), 96);
    EXPECT_FALSE(m_bar->IsChannelOn());
    m_bar->SetChannel(&m_units, &m_comp, 3, 4, true, nullptr);
    EXPECT_EQ(m_bar->GetChannelNumber(), 132);
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "Derivative");

    // The range typed is stored; a word keeps the end it stands for.
    m_bar->GetYMaxText()->ChangeValue("12.5");
    m_bar->GetYMinText()->ChangeValue("low");
    m_bar->StoreRange();
    EXPECT_EQ(m_units.GetTop(), 12.5);
    EXPECT_EQ(m_units.GetBottom(), -5.0);
}

// Current inputs ("i") and extra inputs ("E") stand out from the page's colour;
// binding again tints from the page's colour, not from the tint.
TEST_F(ChPrefBarPanelTest, ShortNamesPaintTheBar)
{
    struct Case
    {
        wxString name;
        wxColour page, painted;
    };
    const std::vector<Case> cases = {
        {"i1", wxColour(240, 240, 240), wxColour(210, 210, 255)},
        {"E2", wxColour(240, 240, 240), wxColour(220, 220, 255)},
        {"-", wxColour(240, 240, 240), wxColour(240, 240, 240)},
        {"A1", wxColour(240, 240, 240), wxColour(240, 240, 240)},
        // Each byte minus 30 keeps its low 8 bits: 20 - 30 wraps to 246.
        {"i3", wxColour(20, 100, 240), wxColour(246, 70, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_bar->SetColour(c.page);
        m_units.SetLabel(c.name);
        m_bar->SetChannel(&m_units, nullptr, 0, 0, true, nullptr);
        EXPECT_EQ(Background(), c.painted);
        EXPECT_EQ(m_bar->GetTitleText()->GetBackgroundColour(), c.painted);
        EXPECT_EQ(m_bar->GetYMinText()->GetBackgroundColour(), c.painted);
        EXPECT_EQ(m_bar->GetFunctionButton()->GetBackgroundColour(), c.painted);
        EXPECT_EQ(m_bar->GetColourButton()->GetBackgroundColour(), wxColour(0, 128, 0));
        m_bar->SetChannel(&m_units, nullptr, 0, 0, true, nullptr);
        EXPECT_EQ(Background(), c.painted) << "bound again";
    }
    // The bar moved on to another channel: the page's colour again.
    m_bar->SetColour(wxColour(240, 240, 240));
    m_units.SetLabel("i1");
    m_bar->SetChannel(&m_units, nullptr, 0, 0, true, nullptr);
    m_units.SetLabel("A2");
    m_bar->SetChannel(&m_units, nullptr, 0, 1, true, nullptr);
    EXPECT_EQ(Background(), wxColour(240, 240, 240));
    // Other kinds are never tinted.
    m_units.SetLabel("i1");
    m_bar->SetChannel(&m_units, nullptr, 2, 0, true, nullptr);
    EXPECT_EQ(Background(), wxColour(240, 240, 240));
}

// The check box: off and on again picks the first mode, not the one before;
// every click on a hardware channel goes on to the page (its speed list follows
// the inputs in use), and of a computed channel's only the clearing (the page
// deletes it).
TEST_F(ChPrefBarPanelTest, CheckBoxRules)
{
    m_bar->SetChannel(&m_units, nullptr, 0, 5, true, nullptr);
    Click(false);
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "Off");
    EXPECT_EQ(m_units.GetModeIndex(), -1);
    EXPECT_EQ(CChPrefBarPanel::s_current_channel, 5);
    EXPECT_EQ(CChPrefBarPanel::s_menu_bar_id, -1);
    Click(true);
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "10 V");
    EXPECT_EQ(m_units.GetModeIndex(), 0);
    // Ticked with a mode already chosen: nothing changes.
    m_units.SetModeIndex(2);
    Click(true);
    EXPECT_EQ(m_units.GetModeIndex(), 2);
    EXPECT_EQ(m_host->checks.size(), 3u) << "each hardware click reaches the page";
    m_host->checks.clear();

    CChannelUnitsSettings computed;
    computed.SetModeIndex(-1);
    m_bar->SetChannel(&computed, &m_comp, 3, 1, true, nullptr);
    Click(true);
    EXPECT_EQ(computed.GetModeIndex(), 0);
    EXPECT_TRUE(m_host->checks.empty());
    Click(false);
    EXPECT_EQ(m_host->checks, (std::vector<int>{CChPrefBarPanel::ID_CHECK}));
    EXPECT_EQ(CChPrefBarPanel::s_current_channel, 129);
    EXPECT_EQ(CChPrefBarPanel::s_menu_bar_id, m_bar->GetId());
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "Derivative");
}

// The function button of a hardware channel offers its options with the
// current one marked; the first entry turns the channel's mode off but leaves
// the check box. A computed channel's commands go on to the page.
TEST_F(ChPrefBarPanelTest, FunctionMenuChoosesTheOptionOrGoesToThePage)
{
    ChooseNextPopup(wxString());
    ClickButton(m_bar, CChPrefBarPanel::ID_FUNCTION);
    EXPECT_TRUE(m_popped.empty()) << "an unbound bar opens nothing";

    m_bar->SetChannel(&m_units, nullptr, 0, 1, true, nullptr);
    ChooseNextPopup("Off");
    ClickButton(m_bar, CChPrefBarPanel::ID_FUNCTION);
    EXPECT_EQ(m_popped, (std::vector<wxString>{"Off", "10 V", "1 V", "100 mV"}));
    EXPECT_EQ(m_popped_menu_checked, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(m_units.GetModeIndex(), -1);
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "Off");
    EXPECT_TRUE(m_bar->IsChannelOn());
    EXPECT_EQ(CChPrefBarPanel::s_menu_bar_id, m_bar->GetId());
    EXPECT_EQ(CChPrefBarPanel::s_current_channel, 1);

    ChooseNextPopup("1 V");
    ClickButton(m_bar, CChPrefBarPanel::ID_FUNCTION);
    EXPECT_EQ(m_units.GetModeIndex(), 1);
    EXPECT_EQ(m_bar->GetFunctionButton()->GetLabel(), "1 V");
    EXPECT_TRUE(m_host->commands.empty());

    m_bar->SetChannel(&m_units, &m_comp, 3, 0, true, nullptr);
    m_comp.m_functionType = 1;
    ChooseNextPopup("Setup Function");
    ClickButton(m_bar, CChPrefBarPanel::ID_FUNCTION);
    ASSERT_GE(m_popped.size(), 3u);
    EXPECT_EQ(m_popped[0], "Setup Function");
    EXPECT_EQ(m_popped[1], "-");
    EXPECT_EQ(m_host->commands, (std::vector<int>{11524}));
    EXPECT_EQ(CChPrefBarPanel::s_current_channel, 128);
}

// "Add Function" offers the chart's Add Function menu; the choice goes to the
// page with the bar marked as the source (minus its id).
TEST_F(ChPrefBarPanelTest, AddFunctionGoesToThePage)
{
    m_bar->SetChannel(&m_units, nullptr, 0, 2, true, nullptr);
    ChooseNextPopup("Derivative");
    ClickButton(m_bar, CChPrefBarPanel::ID_ADD_FUNCTION);
    ASSERT_FALSE(m_popped.empty());
    EXPECT_EQ(m_popped[0], "Periodic");
    ASSERT_EQ(m_host->commands.size(), 1u);
    EXPECT_TRUE(AppResources::IsAddFunctionCommand(m_host->commands[0]));
    wxMenu reference;
    AppResources::BuildAddFunctionMenu(reference, m_display);
    EXPECT_EQ(m_host->commands[0], reference.FindItem("Derivative"));
    EXPECT_EQ(CChPrefBarPanel::s_menu_bar_id, -m_bar->GetId());
    EXPECT_EQ(CChPrefBarPanel::s_current_channel, 2);
}

// Units: the two points raw 0 -> 0 and raw 1 -> 100 on a record in base units
// (slope 1, offset 0, range -5..5) give slope 100, and the range shows the same
// stretch of signal in the new units: -500..500. Equal points are refused and
// Cancel then leaves the record; a colour cancelled leaves the colour. Neither
// touches the check box or the title typed.
TEST_F(ChPrefBarPanelTest, UnitsAndColourKeepTheCheckBoxAndTitle)
{
    m_bar->SetChannel(&m_units, nullptr, 0, 0, true, nullptr);
    m_bar->GetTitleText()->ChangeValue("LV pressure");
    auto convert = [](std::vector<wxString> fields) {
        return [fields](wxDialog* dialog) {
            auto* units = dynamic_cast<CSimpleUnitsDlg*>(dialog);
            if (!units)
                return static_cast<int>(wxID_CANCEL);
            units->GetRawText1()->ChangeValue(fields[0]);
            units->GetUnitsText1()->ChangeValue(fields[1]);
            units->GetRawText2()->ChangeValue(fields[2]);
            units->GetUnitsText2()->ChangeValue(fields[3]);
            units->GetNameText()->ChangeValue("mmHg");
            return static_cast<int>(units->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL);
        };
    };
    CDialogAnswers answers;
    answers.answers.push_back(convert({"1", "0", "1", "100"}));
    ClickButton(m_bar, CChPrefBarPanel::ID_UNITS);
    ASSERT_EQ(answers.titles, (std::vector<wxString>{"Simple Units Conversion", "Simple Units Conversion"}));
    EXPECT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(m_units.GetSlope(), 1.0);
    EXPECT_EQ(m_units.GetTop(), 5.0);
    EXPECT_NE(m_units.GetUnits(), "mmHg");

    answers.answers.push_back(convert({"0", "0", "1", "100"}));
    ClickButton(m_bar, CChPrefBarPanel::ID_UNITS);
    EXPECT_EQ(m_units.GetSlope(), 100.0);
    EXPECT_EQ(m_units.GetOffset(), 0.0);
    EXPECT_EQ(m_units.GetUnits(), "mmHg");
    EXPECT_EQ(m_units.GetTop(), 500.0);
    EXPECT_EQ(m_units.GetBottom(), -500.0);
    EXPECT_EQ(m_bar->GetYMaxText()->GetValue(), "500.000000");
    EXPECT_EQ(m_bar->GetYMinText()->GetValue(), "-500.000000");
    EXPECT_TRUE(m_bar->IsChannelOn());
    EXPECT_EQ(m_bar->GetTitleText()->GetValue(), "LV pressure");
    EXPECT_EQ(CChPrefBarPanel::s_menu_bar_id, m_bar->GetId());

    answers.titles.clear();
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    ClickButton(m_bar, CChPrefBarPanel::ID_COLOUR);
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Choose the color"}));
    EXPECT_EQ(m_units.GetColour(), wxColour(0, 128, 0));
    EXPECT_EQ(m_bar->GetColourButton()->GetBackgroundColour(), wxColour(0, 128, 0));
    EXPECT_TRUE(m_bar->IsChannelOn());
    EXPECT_EQ(m_bar->GetTitleText()->GetValue(), "LV pressure");
}

} // namespace ChPrefBarPanelTestFile
