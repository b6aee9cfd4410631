// The gas analyser calibration from the frame's "Calibrate Gases" command on a
// recording of the simulated KYM366: analog input 0 stands for the O2 channel
// (its word steps up after 3 s, room air to calibration gas) and the digital
// input (a 1 Hz square wave) for the CO2 channel of the mixing-chamber
// calculation. The user places the cursors and answers the dialogs.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/mainwin/FrameDocumentFixture.h"

#include "calibration/GasCalibrationDialogs.h"
#include "calibration/GasUnitsCalDialog.h"
#include "data/Block.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "support/CapturingLog.h"

#include <wx/textctrl.h>

namespace GasUnitsCalDialogTestFile
{

namespace
{
using namespace recording_oracle;

constexpr int SECONDS = 6;
constexpr int N = SECONDS * 1000;
constexpr int MIXING_CHAMBER_SET = 11;
// Room air while O2 reads its first word and CO2 1; the calibration gas after
// the step, while CO2 reads 0 (the square wave's second half-second).
const std::vector<float> USER_CURSORS = {2100.0f, 2400.0f, 3600.0f, 3900.0f};

class GasUnitsCalDialogTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        PlugRecorder();
        // Display channels for every recorded channel.
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        auto recorder = std::dynamic_pointer_cast<CSimulatedClassicRecorder>(m_usb->Recorders().front());
        ASSERT_NE(recorder, nullptr);
        // A small O2 step at 3 s (the recorder streams ten sub-frames per sample).
        recorder->SetAnalogSource(
            [](uint64_t i, uint16_t) { return static_cast<uint16_t>(i < 30000 ? 33000 : 33200); });
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(SECONDS));
        Module().GetOnlineCalcList()[MIXING_CHAMBER_SET - 1]->m_channels = {ANALOG, DIGITAL};
        MakeFrame(wxSize(1000, 700));
        m_doc->SetGasCalibrationUi(&m_dialogs);
        m_before_o2 = BlockSamples(Module().GetBlockList().front(), ANALOG);
        m_before_co2 = BlockSamples(Module().GetBlockList().front(), DIGITAL);
        ASSERT_EQ(m_before_o2.size(), static_cast<size_t>(N));
        wxLog::EnableLogging(true);
        m_old_log = wxLog::SetActiveTarget(&m_log);
    }
    void TearDown() override
    {
        wxLog::SetActiveTarget(m_old_log);
        m_doc->SetGasCalibrationUi(nullptr);
        CFrameDocumentFixture::TearDown();
    }

    void CalibrateGases()
    {
        const int id = CVgfDocument::ID_CALIBRATE_GASES;
        ASSERT_NE(m_frame->GetMenuBar()->FindItem(id), nullptr);
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // The user drags the cursors onto the two stretches, lets `edit` act on
    // the dialog and presses `button`.
    CDialogAnswers::Answer UseDialog(std::function<void(CGasUnitsCalDialog&)> edit, int button = wxID_OK)
    {
        return [this, edit, button](wxDialog* dialog) {
            auto* gas = dynamic_cast<CGasUnitsCalDialog*>(dialog);
            if (!gas)
                return static_cast<int>(wxID_CANCEL);
            m_opened = true;
            int mode = 0;
            int points = 0;
            std::vector<float> positions;
            gas->GetChart()->GetCursorSettings(mode, positions, points);
            m_default_cursors = positions;
            gas->GetChart()->SetCursorValues(1, USER_CURSORS, points,
                                             {"Room Air:1", "Room Air:2", "Cal Gas:1", "Cal Gas:2"}, true,
                                             {0.1f, 0.2f, 0.3f, 0.4f}, *wxBLUE);
            if (edit)
                edit(*gas);
            return button;
        };
    }
    double MeanOf(int channel, int from, int to)
    {
        double start = 0.0;
        double span = SECONDS;
        EXPECT_EQ(Module().FillDisplayChannels(start, span), 0);
        return m_doc->FindDsplChannelByMappedIndex(channel)->GetMeanBetween(from, to);
    }
    void ExpectBlocksUnchanged()
    {
        EXPECT_EQ(BlockSamples(Module().GetBlockList().front(), ANALOG), m_before_o2);
        EXPECT_EQ(BlockSamples(Module().GetBlockList().front(), DIGITAL), m_before_co2);
        EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetSlope(), 1.0);
    }
    void SetPlugInSensors(int enabled)
    {
        Module().GetAcquisitionModule().GetPrimaryDevice()->SetOstraEnabled(enabled);
    }

    CGasCalibrationDialogs m_dialogs;
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    bool m_opened = false;
    std::vector<float> m_default_cursors;
    std::vector<float> m_before_o2, m_before_co2;
};
} // namespace

TEST_F(GasUnitsCalDialogTest, OkPutsBothStretchesOnTheEnteredPercentages)
{
    CDialogAnswers answers;
    answers.answers.push_back(UseDialog([](CGasUnitsCalDialog& dialog) {
        // The dialog's starting entries.
        EXPECT_EQ(dialog.GetRoomO2Ctrl()->GetValue(), "20.93");
        EXPECT_EQ(dialog.GetRoomCO2Ctrl()->GetValue(), "0.04");
        EXPECT_EQ(dialog.GetGasO2Ctrl()->GetValue(), "12.0");
        EXPECT_EQ(dialog.GetGasCO2Ctrl()->GetValue(), "5.0");
        EXPECT_TRUE(dialog.Validate());
    }));
    CalibrateGases();
    ASSERT_TRUE(m_opened);
    EXPECT_EQ(answers.titles.front(), "Gas Calibration Dialog");
    // Without marks: one second either side of a fifth and three quarters of the display.
    EXPECT_EQ(m_default_cursors, (std::vector<float>{N / 5 - 1000, N / 5 + 1000, 3 * N / 4 - 1000, 3 * N / 4 + 1000}));
    EXPECT_EQ(answers.titles.size(), 1u); // no question: no plug-in sensors
    EXPECT_FALSE(m_log.Has("not applied")) << (m_log.messages.empty() ? wxString() : m_log.messages.front());

    // The stored samples now read the entries (O2 room air 0.05 above the one entered).
    EXPECT_NEAR(MeanOf(ANALOG, 2100, 2400), 20.98, 1e-3);
    EXPECT_NEAR(MeanOf(ANALOG, 3600, 3900), 12.0, 1e-3);
    EXPECT_NEAR(MeanOf(DIGITAL, 2100, 2400), 0.04, 1e-3);
    EXPECT_NEAR(MeanOf(DIGITAL, 3600, 3900), 5.0, 1e-3);
    EXPECT_EQ(m_doc->FindDsplChannelByMappedIndex(ANALOG)->GetUnitsText(), "%O2");
    EXPECT_EQ(m_doc->FindDsplChannelByMappedIndex(DIGITAL)->GetUnitsText(), "%CO2");
}

TEST_F(GasUnitsCalDialogTest, RefusedCalibrationsLeaveTheStoredSamples)
{
    struct Case
    {
        const char* what;
        int plug_in;
        std::function<void(CGasUnitsCalDialog&)> edit;
        std::vector<CDialogAnswers::Answer> later; // the answers after the dialog's
        const char* told;                          // in a message box or the log
    } cases[] = {
        {"not a number", 0,
         [](CGasUnitsCalDialog& d) {
             d.GetRoomO2Ctrl()->SetValue("2O.93");
             EXPECT_FALSE(d.Validate());
         },
         {CDialogAnswers::Reply(wxID_OK)}, "The Room Air O2 entry \"2O.93\" is not a number"},
        {"equal references", 0,
         [](CGasUnitsCalDialog& d) {
             d.GetGasCO2Ctrl()->SetValue("0.040");
             EXPECT_FALSE(d.Validate());
         },
         {CDialogAnswers::Reply(wxID_OK)}, "same CO2 percentage"},
        // Out of range with plug-in sensors: the user redoes it (check list shown).
        {"redo", 1, nullptr, {CDialogAnswers::Reply(wxID_YES), CDialogAnswers::Reply(wxID_OK)},
         "out of normal range"},
        // Both pairs on room air: no line through equal readings.
        {"equal readings", 0,
         [](CGasUnitsCalDialog& d) {
             d.GetChart()->SetCursorValues(1, {2100.0f, 2200.0f, 2300.0f, 2400.0f}, N,
                                           {"Room Air:1", "Room Air:2", "Cal Gas:1", "Cal Gas:2"}, true,
                                           {0.1f, 0.2f, 0.3f, 0.4f}, *wxBLUE);
         },
         {}, "the room air and the calibration gas stretches read the same"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetPlugInSensors(c.plug_in);
        m_log.messages.clear();
        CDialogAnswers answers;
        const bool refusedInDialog = c.edit && c.later.size() == 1 && c.plug_in == 0;
        answers.answers.push_back(UseDialog(c.edit, refusedInDialog ? wxID_CANCEL : wxID_OK));
        for (const auto& answer : c.later)
            answers.answers.push_back(answer);
        CalibrateGases();
        EXPECT_TRUE(answers.answers.empty());
        bool told = m_log.Has(c.told);
        for (const wxString& text : answers.messages)
            told = told || text.Contains(c.told);
        EXPECT_TRUE(told);
        if (std::string(c.what) == "redo")
        {
            ASSERT_EQ(answers.titles.size(), 3u);
            EXPECT_EQ(answers.titles[1], "Gas Calibration");
            EXPECT_EQ(answers.titles[2], "Gas Calibration");
        }
        ExpectBlocksUnchanged();
    }

    // Answering No to the redo question applies the calibration after all.
    SetPlugInSensors(1);
    CDialogAnswers answers;
    answers.answers.push_back(UseDialog(nullptr));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    CalibrateGases();
    EXPECT_EQ(answers.titles.size(), 2u);
    EXPECT_NEAR(MeanOf(ANALOG, 3600, 3900), 12.0, 1e-3);
}

TEST(GasUnitsCalDialogStretchTest, TheTwoLeftmostCursorsBoundRoomAirWhateverTheirLabels)
{
    const struct
    {
        const char* what;
        std::vector<float> cursors; // Room Air:1, Room Air:2, Cal Gas:1, Cal Gas:2
        int room_start, room_end, gas_start, gas_end;
    } cases[] = {
        {"in order", {100.0f, 300.5f, 600.0f, 800.9f}, 100, 300, 600, 800},
        {"a room-air cursor right of both gas cursors", {100.0f, 900.0f, 600.0f, 800.0f}, 100, 600, 800, 900},
        {"before sample 1 and past the end", {-50.0f, 0.5f, 600.0f, 5000.0f}, 1, 1, 600, 999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGasUnitsCalDialog dialog(nullptr);
        dialog.GetChart()->SetCursorValues(1, c.cursors, 1000, {}, true, {}, *wxBLUE);
        CVgfDocument::GasCalibrationPoints points;
        ASSERT_TRUE(dialog.GetCalibrationPoints(points));
        EXPECT_EQ(points.room_start, c.room_start);
        EXPECT_EQ(points.room_end, c.room_end);
        EXPECT_EQ(points.gas_start, c.gas_start);
        EXPECT_EQ(points.gas_end, c.gas_end);
        EXPECT_EQ(points.o2_room, 20.93);
        EXPECT_EQ(points.co2_gas, 5.0);
        dialog.Destroy();
    }
}

}  // namespace GasUnitsCalDialogTestFile
