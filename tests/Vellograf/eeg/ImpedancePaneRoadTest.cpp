// The impedance pane in the real frame over a document recording from the
// simulated EEG amplifier: View > EEG Impedances opens it with one label per
// electrode input of the current view (never twice, however often it is opened),
// and each new-data event writes the inputs' whole-number means there.
#include "../mainwin/FrameDocumentFixture.h"
#include "eeg/KymEEGHeadImpedanceView.h"
#include "shared/FrameIds.h"

#include <wx/menu.h>

namespace ImpedancePaneRoadTestFile
{

namespace
{
class ImpedancePaneRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_file_ui.answer = ESaveAnswer::Cancel;
        MakeFrame(wxSize(1000, 700));
    }
    void PlugAmplifier()
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>("eeg:serial=EEG2021N0042F9X,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        settings.m_speed = 500.0;
        settings.m_stop_mode = 0;
        // The twenty electrode inputs and two more without a head position.
        for (int input = 0; input < 22; ++input)
            settings.SetChannelOption(input, 1);
        settings.UpdateChannelMasks(false);
    }
};
}

TEST_F(ImpedancePaneRoadTest, ViewMenuOpensThePaneWithEachElectrodeOnce)
{
    ASSERT_NO_FATAL_FAILURE(PlugAmplifier());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    ASSERT_NE(m_frame->GetMenuBar()->FindItem(ID_EEG_IMPEDANCE_PANE), nullptr);
    CKymEEGHeadImpedanceView* view = m_frame->GetImpedanceView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(m_frame->IsDisplayPaneShown(ID_EEG_IMPEDANCE_PANE));

    // Open, close, open: twenty electrodes each time, labelled with their names.
    for (int round = 0; round < 2; ++round)
    {
        Command(ID_EEG_IMPEDANCE_PANE);
        ASSERT_TRUE(m_frame->IsDisplayPaneShown(ID_EEG_IMPEDANCE_PANE));
        EXPECT_TRUE(MenuChecked(ID_EEG_IMPEDANCE_PANE));
        ASSERT_EQ(view->GetElectrodes().size(), 20u);
        EXPECT_EQ(view->GetElectrodes()[0].m_label, "FP1");
        EXPECT_EQ(view->GetElectrodes()[19].m_label, "Oz");
        if (round == 0)
        {
            Command(ID_EEG_IMPEDANCE_PANE);
            EXPECT_FALSE(m_frame->IsDisplayPaneShown(ID_EEG_IMPEDANCE_PANE));
        }
    }
    // The picture in the pane holds text (the labels) on the head.
    ASSERT_TRUE(Pump([&] { return view->GetViewWidth() > 0; }));
    const wxImage picture = view->CopyToBitmap().ConvertToImage();
    int dark = 0;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            dark += picture.GetRed(x, y) < 80 && picture.GetGreen(x, y) < 80 && picture.GetBlue(x, y) < 80;
    EXPECT_GT(dark, 40);

    // Recording: each electrode's label becomes a whole number.
    StartRecording();
    m_usb->Recorders().front()->AdvanceClock(2 * 1000 * 1000);
    ASSERT_TRUE(Pump([&] {
        for (const auto& electrode : view->GetElectrodes())
            if (electrode.m_label == "FP1")
                return false;
        return true;
    }));
    for (const auto& electrode : view->GetElectrodes())
    {
        long value = 0;
        EXPECT_TRUE(electrode.m_label.ToLong(&value)) << electrode.m_label;
        EXPECT_EQ(static_cast<float>(value), electrode.m_impedance);
    }
    ASSERT_EQ(m_doc->Stop(), 0);
}

// FP1 in "Lead OFF All Channels": every electrode input reads its impedance;
// the simulated amplifier's input n has 5 + n kilohms (FP1 5, FP2 6, F7 7,
// ... Oz 24). They used to read FP1 -2, FP2 -1, F7 0, F3 0.
TEST_F(ImpedancePaneRoadTest, LeadOffShowsEachElectrodesImpedance)
{
    ASSERT_NO_FATAL_FAILURE(PlugAmplifier());
    constexpr int LEAD_OFF_ALL_CHANNELS = 2;
    Module().GetAcquisitionSettings().m_ain_settings[0].SetModeIndex(LEAD_OFF_ALL_CHANNELS);
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());
    Command(ID_EEG_IMPEDANCE_PANE);
    CKymEEGHeadImpedanceView* view = m_frame->GetImpedanceView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetElectrodes().size(), 20u);

    StartRecording();
    // Three seconds: the mean of the last one holds only whole readings.
    m_usb->Recorders().front()->AdvanceClock(3 * 1000 * 1000);
    const char* names[] = {"FP1", "FP2", "F7", "F3", "Fz", "F4", "F8", "T3", "C3", "Cz",
                           "C4",  "T4",  "T5", "P3", "Pz", "P4", "T6", "O1", "O2", "Oz"};
    ASSERT_TRUE(Pump([&] {
        m_frame->UpdateImpedancePane();
        return view->GetElectrodes().back().m_label == "24";
    })) << view->GetElectrodes().back().m_label;
    for (size_t n = 0; n < std::size(names); ++n)
    {
        const auto& electrode = view->GetElectrodes()[n];
        EXPECT_EQ(electrode.m_channel->GetTitle(), names[n]);
        EXPECT_EQ(electrode.m_label, wxString::Format("%d", static_cast<int>(5 + n))) << names[n];
    }
    ASSERT_EQ(m_doc->Stop(), 0);
}

}  // namespace ImpedancePaneRoadTestFile
