// The road of a function change while recording: the chart of a computed channel
// offers "Setup Function" during the recording (and no "Add Function"), its dialog
// changes the function, the recording goes on with the new one from the next
// sample, and the stopped block shows both parts.
#include "FrameDocumentFixture.h"

#include "../frame/DialogAnswers.h"
#include "ChartMenuChoice.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DigInputSetupDlg.h"
#include "shared/AppResources.h"
#include "support/CapturingLog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>

#include <vector>

namespace LiveFunctionRoadTestFile
{

namespace
{
constexpr int RATE = 1000;
constexpr int LINE_CHANNEL = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;

class LiveFunctionRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }

    // Steps the recorder's clock to `ms` milliseconds into the block and waits
    // for the worker; the clock then stands still.
    void RecordUntil(int ms)
    {
        const uint64_t step = static_cast<uint64_t>(ms - m_clock_ms) * 1000;
        m_usb->Recorders().front()->AdvanceClock(step);
        m_clock_ms = ms;
        const int32_t expected = ms * RATE / 1000;
        ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }));
        ASSERT_EQ(Module().GetRecordedPointCount(), expected);
    }

    void Send(CMainChartPanel& panel, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&panel);
        panel.GetEventHandler()->ProcessEvent(event);
    }

    int m_clock_ms = 0;
};
} // namespace

// A digital-input channel showing line 0 of the KYM366's digital input (high for the
// first half of every second). At 2.25 s, while recording, the user opens the
// chart's menu, chooses "Setup Function" and sets line 0 to count when low. The
// stopped block holds line 0 up to sample 2249 and its complement from sample 2250,
// computed by hand from the recorded digital input; the chart shows the same.
TEST_F(LiveFunctionRoadTest, SetupFunctionWhileRecordingChangesTheFunctionFromTheNextSample)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    CCompChannelSettings line;
    line.m_functionType = 14;
    line.m_functionOption = 0;
    line.m_sourceChannels[0] = CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;
    line.SetParameter(1, 1.0);
    settings.m_comp_channels = {line};
    settings.m_comp_settings.assign(1, CChannelUnitsSettings());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    CMainChartPanel* panel = m_frame->GetProMainWindow()->GetChartPanel();
    const int slot = SlotOf(LINE_CHANNEL);
    ASSERT_GE(slot, 0);

    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_NO_FATAL_FAILURE(RecordUntil(2250));

    std::unique_ptr<wxMenu> menu = panel->BuildChartMenu(slot);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ChartMenuItemLabels(*menu), (std::vector<wxString>{"Setup Function", "-", "AutoScale", "Add Function",
                                                                 "-", "Invert", "Scale"}));
    // A raw channel's chart offers no set-up while recording.
    const int rawSlot = SlotOf(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL);
    ASSERT_GE(rawSlot, 0);
    EXPECT_EQ(ChartMenuItemLabels(*panel->BuildChartMenu(rawSlot)),
              (std::vector<wxString>{"AutoScale", "Add Function", "-", "Invert", "Scale"}));

    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(CDigInputSetupDlg::ID_FIRST_BIT, dialog));
        if (box == nullptr || box->Get3StateValue() != wxCHK_CHECKED)
            return static_cast<int>(wxID_CANCEL); // the dialog did not show the stored line
        box->Set3StateValue(wxCHK_UNDETERMINED);
        return static_cast<int>(wxID_OK);
    });
    panel->SetCurrentSlot(slot);
    Send(*panel, AppResources::ID_SETUP_FUNCTION);
    ASSERT_EQ(answers.titles, (std::vector<wxString>{"Digital Inputs"}));
    EXPECT_TRUE(Module().IsAcquiring());

    // A queued Add Function command is refused with the reason; nothing is added.
    {
        CCapturingLog log;
        wxLog* previous = wxLog::SetActiveTarget(&log);
        wxLog::EnableLogging(true);
        panel->SetCurrentSlot(rawSlot);
        Send(*panel, 20069); // DigitalInput > Raw
        wxLog::EnableLogging(false);
        wxLog::SetActiveTarget(previous);
        EXPECT_TRUE(log.Has("cannot be added while recording"));
        EXPECT_EQ(Module().GetAcquisitionSettings().m_comp_channels.size(), 1u);
        EXPECT_TRUE(answers.titles.size() == 1u) << "no dialog opened";
    }

    ASSERT_NO_FATAL_FAILURE(RecordUntil(4000));
    ASSERT_EQ(m_doc->Stop(), 0);
    CProMainWindow* window = m_frame->GetProMainWindow();
    Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; });

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    CBlock& block = Module().GetBlockList().front();
    std::vector<float> digital, out;
    for (const auto& channel : block.GetChannels())
        if (channel->GetChannelIndex() == CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL)
            digital.assign(channel->GetSamples().begin(), channel->GetSamples().end());
    for (const CComputedDataChannel& channel : block.GetComputedChannels())
        if (channel.GetChannelIndex() == LINE_CHANNEL)
            out.assign(channel.GetSamples().begin(), channel.GetSamples().end());
    ASSERT_EQ(digital.size(), static_cast<size_t>(4 * RATE));
    ASSERT_EQ(out.size(), digital.size());
    std::vector<float> expected(digital.size());
    for (size_t i = 0; i < digital.size(); ++i)
    {
        ASSERT_TRUE(digital[i] == 0.0f || digital[i] == 1.0f) << "sample " << i;
        // Line 0 is high in the first half of every second.
        ASSERT_EQ(digital[i], (i % 1000) < 500 ? 1.0f : 0.0f) << "sample " << i;
        expected[i] = i < 2250 ? digital[i] : 1.0f - digital[i];
    }
    EXPECT_NE(expected[2249], expected[2250]);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], expected[i]) << "sample " << i;
    EXPECT_EQ(Module().GetAcquisitionSettings().m_comp_channels.at(0).GetParameter(2), 1.0);

    // The chart shows the recording from its start: the same values.
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(4.0), 0);
    const CDisplayChannel* shown = Module().FindDsplChannelByMappedIndex(LINE_CHANNEL);
    ASSERT_NE(shown, nullptr);
    const CSampleStore& buffer = shown->GetDisplayBuffer();
    ASSERT_GE(buffer.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(buffer[i], expected[i]) << "shown sample " << i;
}

}  // namespace LiveFunctionRoadTestFile
