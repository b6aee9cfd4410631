// The road of the input modes of a recorded channel: the chart menu's "Channel
// Function..." list, its "Input Manager" item, a new mode made and changed in the
// dialog, and afterwards the channel's stored modes, the recorder's settings and
// the option list the chart menu offers.
#include "FrameDocumentFixture.h"

#include "../frame/DialogAnswers.h"
#include "ChartMenuChoice.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/HardwareChannel.h"
#include "inputmodes/InputManager551Bio.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/menu.h>

#include <vector>

namespace InputManagerRoadTestFile
{

namespace
{
class InputManagerRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }
};
} // namespace

// A second of the simulated KYM366, stopped. The first input's list holds the
// recorder's five modes; the user makes "Wide ECG" from "ECG1 0.5-30Hz 10mV"
// (0.5 Hz, 30 Hz, 12.5 mV, the recorder's table), gives it 0.05 Hz, 150 Hz and
// 50 mV (table positions 0 and 2), and presses OK.
TEST_F(InputManagerRoadTest, NewModeFromTheChartMenuIsTheChannelsAndItsOption)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneBlock());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    const int slot = SlotOf(0);
    ASSERT_GE(slot, 0);
    panel->SetCurrentSlot(slot);

    const std::vector<wxString> recorderModes = {"ECG1 0.5-30Hz 10mV", "ECG2 0.05-150Hz 10mV", "EMG 5-10kHz 10mV",
                                                 "EEG 0.5-30Hz 5mV", "ERG 0.5-2kHz 2.5mV"};
    std::unique_ptr<wxMenu> before = panel->BuildFunctionMenu(slot);
    ASSERT_NE(before, nullptr);
    std::vector<wxString> expected = {"Off"};
    expected.insert(expected.end(), recorderModes.begin(), recorderModes.end());
    expected.insert(expected.end(), {"-", "Input Manager"});
    ASSERT_EQ(ChartMenuItemLabels(*before), expected);

    struct Shown
    {
        wxString mode, highPass, lowPass, gain, unit;
    } shown;
    CDialogAnswers answers;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* manager = dynamic_cast<CInputManager551Bio*>(dialog);
        if (!manager)
            return static_cast<int>(wxID_CANCEL);
        shown = {manager->GetModeCombo()->GetValue(), manager->GetHighPassCombo()->GetValue(),
                 manager->GetLowPassCombo()->GetValue(), manager->GetGainCombo()->GetValue(),
                 manager->GetUnitText()};
        ClickButton(manager, CInputManagerFrame::ID_NEW);
        manager->GetHighPassCombo()->SetSelection(manager->GetHighPassCombo()->FindString("0.05"));
        manager->GetLowPassCombo()->SetSelection(manager->GetLowPassCombo()->FindString("150"));
        manager->GetGainCombo()->SetSelection(manager->GetGainCombo()->FindString("50"));
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(CDialogAnswers::EnterText("Wide ECG"));
    ChooseChartMenuItem(*panel, *before, "Input Manager");

    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Input Manager", "Create Input Mode"}));
    EXPECT_EQ(shown.mode, "ECG1 0.5-30Hz 10mV");
    EXPECT_EQ(shown.highPass, "0.5");
    EXPECT_EQ(shown.lowPass, "30");
    EXPECT_EQ(shown.gain, "12.5");
    EXPECT_EQ(shown.unit, "mV");

    // One model: the recorder's settings hold what the chart's channel holds.
    const CChannelUnitsSettings& units = Module().GetAcquisitionSettings().m_ain_settings[0];
    ASSERT_EQ(units.GetModes().size(), 6u);
    const CChannelMode& made = units.GetModes()[5];
    EXPECT_EQ(made.m_name, "Wide ECG");
    EXPECT_EQ(made.m_parameter1, 50);
    EXPECT_EQ(made.m_parameter2, 150);
    EXPECT_EQ(made.m_gainCode, 2);
    EXPECT_EQ(made.m_converterCode, 3);
    EXPECT_EQ(made.m_hardwareCode, units.GetModes()[0].m_hardwareCode);
    EXPECT_EQ(units.GetModeIndex(), 5);
    // The recorder's own modes are untouched.
    for (size_t m = 0; m < recorderModes.size(); ++m)
        EXPECT_EQ(units.GetModes()[m].m_name, recorderModes[m]);

    std::unique_ptr<wxMenu> after = panel->BuildFunctionMenu(slot);
    ASSERT_NE(after, nullptr);
    expected.insert(expected.begin() + 6, "Wide ECG");
    EXPECT_EQ(ChartMenuItemLabels(*after), expected);
    EXPECT_TRUE(after->IsChecked(after->FindItem("Wide ECG")));
    EXPECT_FALSE(after->IsChecked(after->FindItem("ECG1 0.5-30Hz 10mV")));

    // The next recording runs the recorder's channel in the new mode.
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    {
        const CHardwareChannel* hardware = Module().GetAcquisitionSettings().m_ain_settings[0].GetHardwareChannel();
        ASSERT_NE(hardware, nullptr);
        EXPECT_EQ(hardware->GetMode(), 5);
        int highPass = 0, lowPass = 0, gain = 0, option = 0;
        ASSERT_EQ(hardware->GetModeParameters(highPass, lowPass, gain, option), 0);
        EXPECT_EQ(highPass, 50);
        EXPECT_EQ(lowPass, 150);
        EXPECT_EQ(gain, 2);
    }
    ASSERT_EQ(m_doc->Stop(), 0);

    // Cancel changes nothing, even after a new mode and a delete.
    answers.answers.push_back([](wxDialog* dialog) {
        ClickButton(dialog, CInputManagerFrame::ID_DELETE);
        return static_cast<int>(wxID_CANCEL);
    });
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    ChooseChartMenuItem(*panel, *after, "Input Manager");
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetModes().size(), 6u);
    EXPECT_EQ(ChartMenuItemLabels(*panel->BuildFunctionMenu(slot)), expected);
}

} // namespace InputManagerRoadTestFile
