// The frame's small display panes opened by their commands in the real frame
// over a document that records from the simulated KYM366: the meters show the
// displayed channels' values in their colours, the time meter the cursor
// distance, and the image, eye-tracking and IMU panes open and close.
#include "../mainwin/FrameDocumentFixture.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "displays/EyeTrackingDisplay.h"
#include "displays/IMUDisplayGC.h"
#include "displays/IMUSetupDialog.h"
#include "displays/ImageDisplay.h"
#include "displays/VoltText.h"
#include "shared/FrameIds.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "computed/ComputedChannelDefaults.h"

#include <wx/aui/aui.h>
#include <wx/gdicmn.h>
#include <wx/menu.h>

#include <cmath>

namespace MainFramePanesTestFile
{

namespace
{
class MainFramePanesTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_file_ui.answer = ESaveAnswer::Cancel;
        MakeFrame(wxSize(1000, 700));
    }
};

int CountColour(const wxImage& image, const wxColour& colour)
{
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            n += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                 image.GetBlue(x, y) == colour.Blue();
    return n;
}
}

TEST_F(MainFramePanesTest, MetersShowTheRecordedChannelsInTheirColours)
{
    PlugRecorder();
    ShowEveryChannel();
    EXPECT_FALSE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));
    Command(ID_METER_PANEL);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));
    EXPECT_TRUE(MenuChecked(ID_METER_PANEL));

    StartRecording();
    RecordOneSecond();
    m_doc->Stop();
    ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring() && !m_frame->IsRecording(); }));
    m_frame->RedrawActiveWindow(true);
    ASSERT_TRUE(Pump([&] { return m_frame->GetMeter(0)->IsShown(); }));

    std::vector<CDisplayChannel*> channels = Module().GetDisplayChannelList();
    ASSERT_FALSE(channels.empty());
    ASSERT_LE(channels.size(), static_cast<size_t>(METER_COUNT));
    for (size_t k = 0; k < channels.size(); ++k)
    {
        SCOPED_TRACE(k);
        kymVoltText* meter = m_frame->GetMeter(static_cast<int>(k));
        EXPECT_TRUE(meter->IsShown());
        EXPECT_EQ(meter->GetForegroundColour(), channels[k]->GetColour());
        // "<value> <units>", the value a number.
        EXPECT_TRUE(meter->m_text.EndsWith(wxT(" ") + channels[k]->GetUnitsText())) << meter->m_text;
        double value = 0.0;
        EXPECT_TRUE(meter->m_text.BeforeFirst(' ').ToCDouble(&value) || meter->m_text.BeforeFirst(' ').ToDouble(&value))
            << meter->m_text;
        // The user sees the text in the channel's colour on white.
        const wxImage image = meter->RenderBitmap().ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        EXPECT_GT(CountColour(image, channels[k]->GetColour()), 10);
        EXPECT_GT(CountColour(image, *wxWHITE), 10);
    }
    for (size_t k = channels.size(); k < static_cast<size_t>(METER_COUNT); ++k)
        EXPECT_FALSE(m_frame->GetMeter(static_cast<int>(k))->IsShown()) << k;

    // The time meter: "Add Meter" floats it with its corner 200 pixels left of
    // and 50 above the pointer; asking again keeps it shown.
    const wxPoint mouse = wxGetMousePosition();
    Command(11253);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11253));
    const wxAuiPaneInfo& time_pane = m_frame->GetAuiManager().GetPane(m_frame->GetTimeMeter());
    EXPECT_TRUE(time_pane.IsFloating());
    EXPECT_EQ(time_pane.floating_pos, wxPoint(mouse.x - 200, mouse.y - 50));
    Command(11253);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11253));
    CDisplayState& state = DisplayState();
    state.m_cursor_mode = 2;
    state.m_cursor1 = 100;
    state.m_cursor2 = 350;
    m_frame->UpdateMeters();
    const double expected = 250.0 / Module().GetAcquisitionSettings().m_speed * 1000.0;
    EXPECT_EQ(m_frame->GetTimeMeter()->m_text, wxString::Format(wxT("Time 2 - Time 1 = %.1f msec"), expected));
    EXPECT_EQ(m_frame->GetTimeMeter()->CreateMenu(), nullptr);
    // It goes on showing the distance with the meter panel hidden.
    Command(ID_METER_PANEL);
    ASSERT_FALSE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));
    state.m_cursor1 = 200;
    m_frame->UpdateMeters();
    EXPECT_EQ(m_frame->GetTimeMeter()->m_text,
              wxString::Format(wxT("Time 2 - Time 1 = %.1f msec"), 150.0 / Module().GetAcquisitionSettings().m_speed * 1000.0));
    Command(ID_METER_PANEL);
    ASSERT_TRUE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));

    Command(ID_METER_PANEL);
    EXPECT_FALSE(m_frame->IsDisplayPaneShown(ID_METER_PANEL));
    EXPECT_FALSE(MenuChecked(ID_METER_PANEL));
}

TEST_F(MainFramePanesTest, ImageEyeTrackingAndImuPanesOpenFromTheirCommands)
{
    for (int id : {11095, 11096, 11155})
        EXPECT_FALSE(m_frame->IsDisplayPaneShown(id)) << id;
    Command(11095);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11095));
    Command(11095);   // opens, never closes
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11095));
    EXPECT_TRUE(m_frame->GetImageDisplay()->IsShownOnScreen());
    // The docked displays keep their own window ids.
    EXPECT_EQ(m_frame->GetImageDisplay()->GetId(), 11203);
    EXPECT_EQ(m_frame->GetIMUDisplay()->GetId(), 11201);
    Command(11096);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11096));
    // Opening the IMU pane first asks for its channel mapping; closing does not.
    int asked = 0;
    m_frame->GetIMUDisplay()->SetDialogRunner([&](CIMUSetupDialog& dialog) {
        ++asked;
        EXPECT_EQ(dialog.GetTitle(), "Inertial Measurement Unit Setup Dialog");
        return static_cast<int>(wxID_CANCEL);
    });
    Command(11155);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11155));
    EXPECT_TRUE(MenuChecked(11155));
    EXPECT_FALSE(m_frame->GetIMUDisplay()->IsAxesOnly());
    Command(11155);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(m_frame->IsDisplayPaneShown(11155));
    EXPECT_FALSE(MenuChecked(11155));
}

}  // namespace MainFramePanesTestFile

namespace MainFramePanesTestFile
{
// The journal shown, the view saved with it (as the preferences' OK saves it),
// then closed with its close box: a function added (the settings change that
// rebuilds the views) leaves it closed; choosing the view again brings the
// view's layout back, the journal with it.
TEST_F(MainFramePanesTest, AJournalClosedWithItsCloseBoxStaysClosedWhenAFunctionIsAdded)
{
    PlugRecorder();
    Command(ID_TOGGLE_JOURNAL);
    wxAuiManager& docking = m_frame->GetAuiManager();
    ASSERT_TRUE(docking.GetPane(wxT("Journal")).IsOk());
    ASSERT_TRUE(docking.GetPane(wxT("Journal")).IsShown());
    m_frame->SaveViewPerspective();
    wxWindow* journal = docking.GetPane(wxT("Journal")).window;
    ASSERT_TRUE(Pump([&] { return journal->IsShownOnScreen(); }));

    // The close box: the docking manager's close event, then the pane closed.
    wxAuiManagerEvent closing(wxEVT_AUI_PANE_CLOSE);
    closing.SetManager(&docking);
    closing.SetPane(&docking.GetPane(wxT("Journal")));
    docking.ProcessEvent(closing);
    ASSERT_FALSE(closing.GetVeto());
    docking.ClosePane(docking.GetPane(wxT("Journal")));
    docking.Update();
    ASSERT_FALSE(journal->IsShownOnScreen());

    for (int added = 1; added <= 2; ++added)
    {
        SCOPED_TRACE(added);
        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        CChannelUnitsSettings units;
        settings.GetCompChannelSettings().push_back(
            settings.MakeCompChannelSettings(CComputedChannelDefaults::GetCommandBase(2), 0, units));
        settings.GetComputedUnitsSettings().resize(settings.GetCompChannelSettings().size() - 1);
        settings.GetComputedUnitsSettings().push_back(units);
        m_doc->SetAcquisitionSettings(settings, false, true);
        const int before = m_frame->GetEventCounts().acq_settings_changed;
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        ASSERT_TRUE(Pump([&] { return m_frame->GetEventCounts().acq_settings_changed > before; }));
        Pump([] { return false; }, 20);
        EXPECT_FALSE(docking.GetPane(wxT("Journal")).IsShown());
        EXPECT_FALSE(journal->IsShownOnScreen());
    }

    Command(ID_FIRST_VIEW + m_doc->GetCurrentViewIndex());
    EXPECT_TRUE(Pump([&] { return journal->IsShownOnScreen(); }));
}
} // namespace MainFramePanesTestFile
