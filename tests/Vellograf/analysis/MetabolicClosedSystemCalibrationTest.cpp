// The quick gas calibration of the closed-chamber pane on the simulated QV-Vesk
// gas analyser (stepped clock): the questions, two recordings with their marks
// (kinds 990 and 991) at ticks 14 and 28, the progress values, the display set
// over both periods and the document's calibration reached on the chosen
// channels; a start that fails (also a start request the analyser refuses)
// ends the calibration with a message; the live gas means, also before the
// first 10 seconds are recorded.
#include "../mainwin/FrameDocumentFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/metabolic/MetabolicClosedSystem.h"
#include "calibration/GasUnitsCalDialog.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"
#include "channels/DisplayChannel.h"
#include "channels/DataChannel.h"
#include "channels/Mark.h"
#include "foundation/CFormat.h"
#include "data/OnlineBlock.h"
#include "devices/ju366/KymJU366Device.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace MetabolicClosedSystemCalibrationTestFile
{
namespace
{
constexpr int CHAMBER_COMMAND = 11156;

// Stands for the gas calibration dialog: keeps what it was opened on.
class CRecordingGasUi : public CVgfDocument::IGasCalibrationUi
{
public:
    int opened = 0;
    int o2 = -1, co2 = -1;
    bool RunCalibrationDialog(wxWindow*, CDisplayChannel& o2Channel, CDisplayChannel& co2Channel,
                              CVgfDocument::GasCalibrationPoints&) override
    {
        ++opened;
        o2 = o2Channel.GetMappedIndex();
        co2 = co2Channel.GetMappedIndex();
        return false;
    }
    bool AskRedoOutOfRange() override { return false; }
    void ShowGasCheckList(wxWindow*) override {}
};

// The calibration dialog as a user follows it: the cursors where the dialog
// puts them (around the two marks), the cylinder's percentages typed in, OK;
// what the dialog then gives is what the document applies.
class CFollowingGasUi : public CVgfDocument::IGasCalibrationUi
{
public:
    int opened = 0;
    CVgfDocument::GasCalibrationPoints points;
    bool RunCalibrationDialog(wxWindow* parent, CDisplayChannel& o2, CDisplayChannel& co2,
                              CVgfDocument::GasCalibrationPoints& out) override
    {
        ++opened;
        CGasUnitsCalDialog dialog(parent);
        dialog.SetChannelData(&o2, &co2);
        dialog.GetGasO2Ctrl()->SetValue(wxS("16"));
        dialog.GetGasCO2Ctrl()->SetValue(wxS("4"));
        if (!dialog.Validate() || !dialog.GetCalibrationPoints(out))
            return false;
        points = out;
        return true;
    }
    bool AskRedoOutOfRange() override { return false; }
    void ShowGasCheckList(wxWindow*) override {}
};

class MetabolicClosedSystemCalibrationTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_file_ui.answer = ESaveAnswer::Cancel;
        m_usb = std::make_unique<CScopedSimulatedUsb>("ju366:serial=2026QV366GAS01,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
        m_doc->SetGasCalibrationUi(&m_gas_ui);
        MakeFrame(wxSize(1000, 700));
        Command(CHAMBER_COMMAND);
        m_pane = m_frame->GetChamberPanel();
        ASSERT_NE(m_pane, nullptr);
    }
    void TearDown() override
    {
        m_doc->SetGasCalibrationUi(nullptr);
        CFrameDocumentFixture::TearDown();
    }

    // One tick of the calibration as its timer gives it, after `seconds` of the
    // analyser's clock while it records.
    void Tick(double seconds = 1.0)
    {
        if (Module().IsAcquiring())
        {
            const int64_t before = Module().GetRecordedPointCount();
            m_usb->Recorders().front()->AdvanceClock(static_cast<uint64_t>(seconds * 1e6));
            ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() > before; }));
        }
        wxTimer source;
        wxTimerEvent event(source);
        m_pane->OnCalibrationTimer(event);
        HoldTimer();
    }
    // The test gives the ticks; the pane's own timer must not add any while
    // the test waits for the recording.
    void HoldTimer()
    {
        if (wxTimer* timer = m_pane->GetCalibrationTimer())
            timer->Stop();
    }
    void Calibrate()
    {
        ClickButton(m_pane, CMetabolicClosedSystem::ID_CALIBRATE);
        HoldTimer();
    }

    std::vector<std::pair<int, wxString>> MarksOf(const COnlineBlock& block)
    {
        std::vector<std::pair<int, wxString>> marks;
        for (const CMark& mark : block.GetMarks())
            marks.emplace_back(mark.GetKind(), mark.GetMarkValue());
        return marks;
    }

    // Records `seconds` of the analyser's clock, takes the pane's gas line
    // while recording, then stops; the recorded block is the last one.
    void RecordAndShow(int seconds, wxString& shown)
    {
        ASSERT_EQ(m_doc->Start(CMetabolicClosedSystem::RECORD_MODE, wxString()), 0);
        m_usb->Recorders().front()->AdvanceClock(static_cast<uint64_t>(seconds) * 1000 * 1000);
        const double rate = Module().GetAcquisitionSettings().m_speed;
        ASSERT_GT(rate, 0.0);
        ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= static_cast<int64_t>(seconds * rate); }));
        m_pane->UpdatePanel(true);
        shown = m_pane->GetGasText()->GetLabel();
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
    }

    CRecordingGasUi m_gas_ui;
    CMetabolicClosedSystem* m_pane = nullptr;
};
} // namespace

TEST_F(MetabolicClosedSystemCalibrationTest, FullRunMarksBothPeriodsAndOpensTheCalibrationOnTheChosenChannels)
{
    const std::vector<int32_t> channels = Module().GetOnlineCalcData(13)->m_channels;
    ASSERT_EQ(channels.size(), 2u);
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    EXPECT_TRUE(titles[channels[0]].Contains("O2") && !titles[channels[0]].Contains("CO2")) << titles[channels[0]];
    EXPECT_TRUE(titles[channels[1]].Contains("CO2")) << titles[channels[1]];

    CDialogAnswers dialogs;
    dialogs.answers = {CDialogAnswers::Reply(wxID_YES), CDialogAnswers::Reply(wxID_YES),
                       CDialogAnswers::Reply(wxID_OK)};
    Calibrate();
    ASSERT_EQ(dialogs.titles.size(), 3u);
    EXPECT_EQ(dialogs.messages[0], "Would you like to perform the Quick Gas Calibration?\n");
    // Without plug-in modules the warm-up is always asked.
    EXPECT_EQ(dialogs.messages[1], "Has the Gas Analyzer has warmed up for 15 minutes?\n");
    EXPECT_EQ(dialogs.titles[2], "Gas Calibration");
    EXPECT_EQ(m_pane->GetCalibrationStep(), 1);
    ASSERT_NE(m_pane->GetCalibrationTimer(), nullptr);
    ASSERT_NE(m_pane->GetProgressDialog(), nullptr);
    EXPECT_TRUE(Module().IsAcquiring());

    std::vector<int> progress;
    for (int tick = 1; tick < 20; ++tick)
    {
        ASSERT_NO_FATAL_FAILURE(Tick());
        progress.push_back(m_pane->GetProgressValue());
    }
    for (size_t k = 0; k < progress.size(); ++k)
        EXPECT_EQ(progress[k], 5 * static_cast<int>(k + 1)) << k;
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 2);
    EXPECT_EQ(m_pane->GetProgressDialog(), nullptr);
    ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_EQ(MarksOf(Module().GetBlockList().front()),
              (std::vector<std::pair<int, wxString>>{{MARK_KIND_ROOM_AIR, "Room Air"}}));

    // The calibration-gas page, then 30 ticks of the second recording.
    dialogs.answers = {CDialogAnswers::Reply(wxID_OK)};
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 3);
    ASSERT_NE(m_pane->GetProgressDialog(), nullptr);
    EXPECT_EQ(m_pane->GetProgressDialog()->GetRange(), 300);
    EXPECT_TRUE(Module().IsAcquiring());
    progress.clear();
    for (int tick = 1; tick < 30; ++tick)
    {
        ASSERT_NO_FATAL_FAILURE(Tick());
        progress.push_back(m_pane->GetProgressValue());
    }
    EXPECT_EQ(progress.front(), 10);
    EXPECT_EQ(progress.back(), 290);
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 4);

    // Sampling done: the recording stops, the last page, then the finish.
    const double widthBefore = Module().GetDisplayWidth();
    dialogs.answers = {CDialogAnswers::Reply(wxID_OK)};
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 5);
    ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    EXPECT_EQ(MarksOf(Module().GetBlockList().back()),
              (std::vector<std::pair<int, wxString>>{{MARK_KIND_CAL_AIR, "Cal Air"}}));
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 0);
    EXPECT_EQ(m_pane->GetCalibrationTimer(), nullptr);
    // Both periods in view: 60 seconds or more, as far as the recording reaches.
    const double total = m_doc->GetTotalTime();
    EXPECT_GE(Module().GetDisplayWidth(), std::min(std::max(widthBefore, 60.0), total) - 1e-9);
    EXPECT_GE(Module().GetDisplayStart() + Module().GetDisplayWidth(), total - 1e-9);
    EXPECT_LE(Module().GetDisplayStart(), total - 50.0);
    EXPECT_EQ(m_gas_ui.opened, 1);
    EXPECT_EQ(m_gas_ui.o2, channels[0]);
    EXPECT_EQ(m_gas_ui.co2, channels[1]);
}

// No to the first question: nothing recorded, no timer; No to the warm-up:
// the wait message and nothing more; Cancel on the room-air page: nothing.
TEST_F(MetabolicClosedSystemCalibrationTest, DeclinedQuestionsRecordNothing)
{
    struct SCase
    {
        const char* what;
        std::vector<int> replies;
        size_t dialogs;
    };
    const SCase cases[] = {
        {"no calibration", {wxID_NO}, 1},
        {"not warm", {wxID_YES, wxID_NO, wxID_OK}, 3},
        {"room-air page cancelled", {wxID_YES, wxID_YES, wxID_CANCEL}, 3},
    };
    for (const SCase& c : cases)
    {
        CDialogAnswers dialogs;
        for (int id : c.replies)
            dialogs.answers.push_back(CDialogAnswers::Reply(id));
        Calibrate();
        EXPECT_EQ(dialogs.titles.size(), c.dialogs) << c.what;
        EXPECT_EQ(m_pane->GetCalibrationStep(), 0) << c.what;
        EXPECT_EQ(m_pane->GetCalibrationTimer(), nullptr) << c.what;
        EXPECT_FALSE(Module().IsAcquiring()) << c.what;
        EXPECT_TRUE(Module().GetBlockList().empty()) << c.what;
    }
}

// The recording of the room air cannot start: the calibration ends with a
// message, no timer runs on, no period is marked and the gases are never
// calibrated. Either the settings are refused (a rate of 0), or the analyser
// refuses its start request at the transport; the document searches again and
// starts once more after a sending failure, so it refuses twice.
TEST_F(MetabolicClosedSystemCalibrationTest, FailedStartEndsTheCalibrationWithAMessage)
{
    const struct
    {
        const char* what;
        std::function<void()> refuse;
    } cases[] = {
        {"start request refused",
         [&] { m_usb->Recorders().front()->FailNextRequests(2, CKymJU366Device::REQ_START); }},
        {"rate of 0", [&] { Module().GetAcquisitionSettings().m_speed = 0; }},
    };
    for (const auto& c : cases)
    {
        c.refuse();
        CDialogAnswers dialogs;
        dialogs.answers = {CDialogAnswers::Reply(wxID_YES), CDialogAnswers::Reply(wxID_YES),
                           CDialogAnswers::Reply(wxID_OK), CDialogAnswers::Reply(wxID_OK)};
        Calibrate();
        ASSERT_EQ(dialogs.messages.size(), 3u) << c.what;
        EXPECT_TRUE(dialogs.messages[2].Contains("could not start")) << c.what << dialogs.messages[2];
        EXPECT_TRUE(dialogs.messages[2].Contains("not calibrated")) << c.what << dialogs.messages[2];
        EXPECT_EQ(m_pane->GetCalibrationStep(), 0) << c.what;
        EXPECT_EQ(m_pane->GetCalibrationTimer(), nullptr) << c.what;
        EXPECT_EQ(m_pane->GetProgressDialog(), nullptr) << c.what;
        EXPECT_FALSE(Module().IsAcquiring()) << c.what;
        // A timer event already queued changes nothing.
        ASSERT_NO_FATAL_FAILURE(Tick());
        EXPECT_EQ(m_pane->GetCalibrationStep(), 0) << c.what;
        for (const COnlineBlock& block : Module().GetBlockList())
            for (const CMark& mark : block.GetMarks())
                EXPECT_TRUE(mark.GetKind() != MARK_KIND_ROOM_AIR && mark.GetKind() != MARK_KIND_CAL_AIR)
                    << c.what << mark.GetKind();
        EXPECT_EQ(m_gas_ui.opened, 0) << c.what;
    }
}

// Cancel on the calibration-gas page keeps the room-air recording with its
// mark, and calibrates nothing.
TEST_F(MetabolicClosedSystemCalibrationTest, CancelOnTheGasPageKeepsTheRoomAirRecording)
{
    CDialogAnswers dialogs;
    dialogs.answers = {CDialogAnswers::Reply(wxID_YES), CDialogAnswers::Reply(wxID_YES),
                       CDialogAnswers::Reply(wxID_OK)};
    Calibrate();
    for (int tick = 1; tick <= 20; ++tick)
        ASSERT_NO_FATAL_FAILURE(Tick());
    ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
    dialogs.answers = {CDialogAnswers::Reply(wxID_CANCEL)};
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 0);
    EXPECT_EQ(m_pane->GetCalibrationTimer(), nullptr);
    EXPECT_FALSE(Module().IsAcquiring());
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_EQ(MarksOf(Module().GetBlockList().front()),
              (std::vector<std::pair<int, wxString>>{{MARK_KIND_ROOM_AIR, "Room Air"}}));
    EXPECT_EQ(m_gas_ui.opened, 0);
}

// While recording, the gas line shows the means of the chosen channels: for
// the first 12 s (the mouthpiece off, and the first inspiration) room air, its
// samples scattered by the sensor's noise around 20.93 % and 0.04 %.
TEST_F(MetabolicClosedSystemCalibrationTest, RecordingShowsTheGasMeans)
{
    const std::vector<int32_t> channels = Module().GetOnlineCalcData(13)->m_channels;
    ASSERT_EQ(channels.size(), 2u);
    wxString shown;
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(12, shown));
    const COnlineBlock& block = Module().GetBlockList().back();
    const CDataChannel* o2 = block.FindDataChannel(channels[0]);
    const CDataChannel* co2 = block.FindDataChannel(channels[1]);
    ASSERT_TRUE(o2 && co2);
    ASSERT_FALSE(o2->GetSamples().empty());
    double o2Shown = 0.0;
    double co2Shown = 0.0;
    ASSERT_EQ(std::sscanf(shown.utf8_str(), "O2 = %lf %% CO2 = %lf %%", &o2Shown, &co2Shown), 2) << shown;
    EXPECT_EQ(shown, FormatCLocale("O2 = %g %% CO2 = %g %%", o2Shown, co2Shown));
    EXPECT_NEAR(o2Shown, 20.93, 0.02);
    EXPECT_NEAR(co2Shown, 0.04, 0.002);
    // Not one sample's value: the samples scatter.
    const auto [lo, hi] = std::minmax_element(o2->GetSamples().begin(), o2->GetSamples().end());
    EXPECT_GT(*hi - *lo, 0.01f);
    // Offline the line stays as it is.
    m_pane->UpdatePanel(false);
    EXPECT_EQ(m_pane->GetGasText()->GetLabel(), shown);
}

// Eight seconds into a recording the 10-second means are over the eight
// seconds recorded, not over what the live window held before the run: the
// mean of the block's samples (the newest one aside), room air's 20.93 % and
// 0.04 % as the analyser reads them.
TEST_F(MetabolicClosedSystemCalibrationTest, EarlyGasMeansCountOnlyTheRecordedSamples)
{
    const std::vector<int32_t> channels = Module().GetOnlineCalcData(13)->m_channels;
    ASSERT_EQ(channels.size(), 2u);
    wxString shown;
    ASSERT_NO_FATAL_FAILURE(RecordAndShow(8, shown));
    const int64_t points = static_cast<int64_t>(8 * Module().GetAcquisitionSettings().m_speed);

    double o2Shown = 0.0;
    double co2Shown = 0.0;
    ASSERT_EQ(std::sscanf(shown.utf8_str(), "O2 = %lf %% CO2 = %lf %%", &o2Shown, &co2Shown), 2) << shown;
    const COnlineBlock& block = Module().GetBlockList().back();
    const CDataChannel* o2 = block.FindDataChannel(channels[0]);
    const CDataChannel* co2 = block.FindDataChannel(channels[1]);
    ASSERT_TRUE(o2 && co2);
    ASSERT_EQ(static_cast<int64_t>(o2->GetSamples().size()), points);
    auto meanOfRecorded = [](const CDataChannel& channel) {
        const auto& samples = channel.GetSamples();
        double sum = 0.0;
        for (size_t i = 0; i + 1 < samples.size(); ++i)
            sum += samples[i];
        return sum / static_cast<double>(samples.size() - 1);
    };
    EXPECT_NEAR(o2Shown, meanOfRecorded(*o2), 1e-4);
    EXPECT_NEAR(co2Shown, meanOfRecorded(*co2), 1e-5);
    EXPECT_NEAR(o2Shown, 20.93, 0.02);
    EXPECT_NEAR(co2Shown, 0.04, 0.001);
}
// Advanced > Metabolic > Calibrate Gases with the simulated analyser, as a
// user follows it: Yes to recording the stretches, the same steps as the
// chamber's quick calibration; the analyser samples room air while the
// room-air page's instructions hold and the cylinder (16 % O2, 4 % CO2) after
// the calibration-gas page; then the dialog on the mixing chamber's channels,
// whose cursors stand on the two marked stretches, the cylinder's values
// typed: the calibration is applied, the stretches read what was typed, and
// the line is back on the subject.
TEST_F(MetabolicClosedSystemCalibrationTest, MenuCalibrationRecordsBothStretchesAndSucceeds)
{
    const std::vector<int32_t> channels = Module().GetOnlineCalcData(13)->m_channels;
    ASSERT_EQ(channels.size(), 2u);
    Module().GetOnlineCalcList()[11 - 1]->m_channels = channels;
    CFollowingGasUi following;
    m_doc->SetGasCalibrationUi(&following);
    auto recorder = std::dynamic_pointer_cast<CSimulatedGasAnalyserRecorder>(m_usb->Recorders().front());
    ASSERT_NE(recorder, nullptr);

    CDialogAnswers dialogs;
    dialogs.answers = {CDialogAnswers::Reply(wxID_YES), CDialogAnswers::Reply(wxID_YES),
                       CDialogAnswers::Reply(wxID_OK)};
    Command(CVgfDocument::ID_CALIBRATE_GASES);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].Contains("Record both now, step by step?")) << dialogs.messages[0];
    EXPECT_EQ(m_pane->GetCalibrationStep(), 1);
    EXPECT_EQ(recorder->GetGasLine(), CSimulatedGasAnalyserRecorder::EGasLine::RoomAir);
    HoldTimer();
    for (int tick = 1; tick <= 20; ++tick)
        ASSERT_NO_FATAL_FAILURE(Tick());
    ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
    dialogs.answers = {CDialogAnswers::Reply(wxID_OK)};
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(recorder->GetGasLine(), CSimulatedGasAnalyserRecorder::EGasLine::CalibrationGas);
    for (int tick = 1; tick <= 30; ++tick)
        ASSERT_NO_FATAL_FAILURE(Tick());
    dialogs.answers = {CDialogAnswers::Reply(wxID_OK)};
    ASSERT_NO_FATAL_FAILURE(Tick());
    ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
    EXPECT_EQ(recorder->GetGasLine(), CSimulatedGasAnalyserRecorder::EGasLine::Subject);
    ASSERT_NO_FATAL_FAILURE(Tick());
    EXPECT_EQ(m_pane->GetCalibrationStep(), 0);
    ASSERT_EQ(following.opened, 1);

    // Applied: the stretches between the cursors now read the typed gases.
    CDisplayChannel* o2 = m_doc->FindDsplChannelByMappedIndex(channels[0]);
    CDisplayChannel* co2 = m_doc->FindDsplChannelByMappedIndex(channels[1]);
    ASSERT_TRUE(o2 && co2);
    const CVgfDocument::GasCalibrationPoints& p = following.points;
    EXPECT_NEAR(o2->GetMeanBetween(p.room_start, p.room_end), 20.93 + 0.05, 0.02);
    EXPECT_NEAR(o2->GetMeanBetween(p.gas_start, p.gas_end), 16.0, 0.02);
    EXPECT_NEAR(co2->GetMeanBetween(p.room_start, p.room_end), 0.04, 0.01);
    EXPECT_NEAR(co2->GetMeanBetween(p.gas_start, p.gas_end), 4.0, 0.01);
    EXPECT_EQ(o2->GetSettings()->GetUnits(), wxS("%O2"));
    m_doc->SetGasCalibrationUi(nullptr);
}

} // namespace MetabolicClosedSystemCalibrationTestFile
