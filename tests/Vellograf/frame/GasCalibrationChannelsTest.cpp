// "Calibrate Gases" with no O2 and CO2 channel chosen for the mixing chamber:
// the frame offers the channels shown, and the two the user picks are the ones
// the calibration dialog then reads, kept in the mixing chamber's settings so
// that the next calibration asks no more. Cancel calibrates nothing.
#include "calibration/GasChannelsDialog.h"
#include "channels/DisplayChannel.h"
#include "document/VgfDocument.h"

#include "Vellograf/document/ChartSecondRecording.h"
#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

namespace GasCalibrationChannelsTestFile
{

constexpr int CALIBRATE_GASES = 11131;
constexpr int MIXING_CHAMBER = 11;
constexpr int MIXING_CHAMBER_ANALYSIS = 4;

class CCountingGasUi : public CVgfDocument::IGasCalibrationUi
{
public:
    bool RunCalibrationDialog(wxWindow*, CDisplayChannel& o2Channel, CDisplayChannel& co2Channel,
                              CVgfDocument::GasCalibrationPoints&) override
    {
        ++dialogs;
        o2 = o2Channel.GetMappedIndex();
        co2 = co2Channel.GetMappedIndex();
        return false; // the user cancels the calibration itself
    }
    bool AskRedoOutOfRange() override { return false; }
    void ShowGasCheckList(wxWindow*) override {}
    int dialogs = 0;
    int32_t o2 = -1, co2 = -1;
};

class GasCalibrationChannelsTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2026GASCH01F5,clock=manual");
        CScriptedFrameFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
        ASSERT_NO_FATAL_FAILURE(RecordOneChartSecond(Module(), *m_usb->Recorders().front()));
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        double start = 0.0, span = 1.0;
        ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
        m_doc->SetGasCalibrationUi(&m_gas_ui);
    }
    void TearDown() override
    {
        m_doc->SetGasCalibrationUi(nullptr);
        CScriptedFrameFixture::TearDown();
        m_usb.reset();
    }
    // Picks the entry of the channel numbered `channel` in the dialog's list.
    static void Pick(CGasChannelsDialog& dialog, wxChoice* list, int32_t channel)
    {
        for (unsigned i = 0; i < list->GetCount(); ++i)
        {
            list->SetSelection(static_cast<int>(i));
            if ((list == dialog.GetO2List() ? dialog.GetO2Channel() : dialog.GetCO2Channel()) == channel)
                return;
        }
        ADD_FAILURE() << "channel " << channel << " is not offered";
    }
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    CCountingGasUi m_gas_ui;
};

TEST_F(GasCalibrationChannelsTest, TheChannelsAreOfferedWhereTheCalibrationNeedsThem)
{
    // The recording's channels: analog input 0 (number 0), the output (65) and
    // the digital input (96).
    std::vector<int32_t> shown;
    for (const CDisplayChannel& channel : Module().GetDisplayChannels())
        shown.push_back(channel.GetMappedIndex());
    ASSERT_EQ(shown, (std::vector<int32_t>{0, 65, 96}));

    {
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        Command(CALIBRATE_GASES);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Gas Calibration Channels");
        EXPECT_EQ(m_gas_ui.dialogs, 0) << "cancelled: nothing is calibrated";
    }
    std::vector<wxString> offered;
    {
        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* window) {
            auto* dialog = dynamic_cast<CGasChannelsDialog*>(window);
            if (!dialog)
                return static_cast<int>(wxID_ABORT);
            for (unsigned i = 0; i < dialog->GetO2List()->GetCount(); ++i)
                offered.push_back(dialog->GetO2List()->GetString(i));
            Pick(*dialog, dialog->GetO2List(), 0);
            Pick(*dialog, dialog->GetCO2List(), 96);
            return static_cast<int>(wxID_OK);
        });
        Command(CALIBRATE_GASES);
        ASSERT_EQ(answers.titles.size(), 1u);
    }
    EXPECT_EQ(offered.size(), 3u);
    ASSERT_EQ(m_gas_ui.dialogs, 1);
    EXPECT_EQ(m_gas_ui.o2, 0);
    EXPECT_EQ(m_gas_ui.co2, 96);
    const COfflineCalcData analysis = Module().GetOfflineCalcData(MIXING_CHAMBER_ANALYSIS);
    ASSERT_GE(analysis.m_channels.size(), 2u);
    EXPECT_EQ(analysis.m_channels[0], 0);
    EXPECT_EQ(analysis.m_channels[1], 96);
    const CKymOnlineCalcData* record = Module().GetOnlineCalcData(MIXING_CHAMBER);
    ASSERT_GE(record->m_channels.size(), 2u);
    EXPECT_EQ(record->m_channels[0], 0);
    EXPECT_EQ(record->m_channels[1], 96);

    // Chosen once: the next calibration goes straight to its dialog.
    CDialogAnswers answers;
    Command(CALIBRATE_GASES);
    EXPECT_TRUE(answers.titles.empty());
    EXPECT_EQ(m_gas_ui.dialogs, 2);
}

} // namespace GasCalibrationChannelsTestFile
