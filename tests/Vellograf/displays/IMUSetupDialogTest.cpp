// The IMU display's setup dialog on a recorded document: the choices offer the
// recorded channels, OK stores the mapping in the document and the display draws
// the mapped unit; Cancel keeps the document's mapping.
#include "../document/RecordedDocumentFixture.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "displays/IMUDisplayGC.h"
#include "displays/IMUSetupDialog.h"

#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <array>
#include <vector>

namespace IMUSetupDialogTestFile
{

// Holds a frame with the display as its child, wired to the recorded document of the base fixture,
// so that Setup reads and writes the same mapping the tests inspect.
class IMUSetupDialogTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "imu", wxDefaultPosition, wxSize(500, 500));
        m_display = new CkymIMUDisplayGC(m_frame, wxID_ANY, wxDefaultPosition, wxSize(400, 400), wxBORDER_NONE,
                                         m_doc.get());
        m_frame->Show();
    }
    void TearDown() override
    {
        // Deleting the frame also destroys the display, its child. This comes before the base
        // teardown because the display was given a plain pointer to the document that the base
        // fixture holds.
        delete m_frame;
        CRecordedDocumentFixture::TearDown();
        CkymBaseChart::ResetSharedState();
    }
    // Counts pixels that are neither white nor the black of the axes.
    static int ColouredPixels(const wxImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                const bool white = r > 245 && g > 245 && b > 245;
                // Only dark neutral pixels count as axis. A lighter grey such as (192, 192, 192)
                // is counted as coloured, so the trace adds to the total, but so do soft edges of
                // the axes.
                const bool grey = std::abs(r - g) < 12 && std::abs(g - b) < 12 && r < 120;
                if (!white && !grey)
                    ++count;
            }
        return count;
    }
    wxFrame* m_frame = nullptr;
    CkymIMUDisplayGC* m_display = nullptr;
};

TEST_F(IMUSetupDialogTest, OkStoresTheMappingAndTheDisplayDrawsIt)
{
    // A fatal assertion inside a helper leaves only that helper. The wrapper ends the test as
    // well, so nothing below runs without a recording.
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    std::vector<CDisplayChannel>& channels = Module().GetDisplayChannels();
    ASSERT_EQ(channels.size(), 3u);
    DisplayState().m_cursor1 = 100;
    DisplayState().m_cursor2 = 900;

    // Nothing mapped yet: only the axes.
    m_display->Setup(true, false);
    EXPECT_EQ(m_display->GetUnitCount(), 0u);
    // Taken as a baseline because blended axis edges may count as coloured; the later render is
    // compared with this number and not with zero.
    const int axesOnly = ColouredPixels(m_display->RenderBitmap().ConvertToImage());

    wxString title;
    std::vector<wxString> offered;
    // Takes the place of the modal loop: Setup passes in the filled dialog, the callback works its
    // controls, and the returned id decides whether the mapping is stored.
    m_display->SetDialogRunner([&](CIMUSetupDialog& dialog) {
        title = dialog.GetTitle();
        wxChoice* x = dialog.GetChannelChoice(IMUSettings::ACCEL_X);
        for (unsigned i = 0; i < x->GetCount(); ++i)
            offered.push_back(x->GetString(i));
        // The recorded sine on all three acceleration axes, at 1 g full scale.
        for (int slot : {IMUSettings::ACCEL_X, IMUSettings::ACCEL_Y, IMUSettings::ACCEL_Z})
            dialog.GetChannelChoice(slot)->SetSelection(1);
        // Entry 0 is "None", so selection n stands for recorded channel n - 1; 3 picks the third
        // channel and the 1 used above picks the first.
        dialog.GetChannelChoice(IMUSettings::MAG_Z)->SetSelection(3);
        dialog.GetMaxAccelerationControl()->SetValue(1);
        return wxID_OK;
    });
    EXPECT_TRUE(m_display->Setup(false, false));
    EXPECT_EQ(title, "Inertial Measurement Unit Setup Dialog");
    // Fatal on purpose, since the loop below indexes up to offered[3].
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0], "None");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(offered[i + 1], channels[i].GetTitle());

    const CIMUSetup& stored = m_doc->GetIMUSetup();
    ASSERT_EQ(stored.units.size(), 1u);
    // The document keeps a channel's mapped index, not its position in the choice.
    const int mapped0 = channels[0].GetMappedIndex();
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ACCEL_X], mapped0);
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ACCEL_Y], mapped0);
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ACCEL_Z], mapped0);
    // A slot left on "None" is stored as -1.
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ROLL], -1);
    EXPECT_EQ(stored.units[0].channels[IMUSettings::MAG_Z], channels[2].GetMappedIndex());
    EXPECT_EQ(stored.max_acceleration, 1);
    EXPECT_EQ(m_display->GetUnitCount(), 1u);
    // The unit's path and cursor vectors are drawn over the axes.
    EXPECT_GT(ColouredPixels(m_display->RenderBitmap().ConvertToImage()), axesOnly + 20);

    // Cancel: the mapping stays, whatever the dialog showed.
    m_display->SetDialogRunner([](CIMUSetupDialog& dialog) {
        dialog.GetChannelChoice(IMUSettings::ACCEL_X)->SetSelection(0);
        dialog.GetMaxAccelerationControl()->SetValue(50);
        return wxID_CANCEL;
    });
    // Had the edits been taken, slot ACCEL_X would now be -1 and the maximum 50.
    m_display->Setup(false, false);
    EXPECT_EQ(m_doc->GetIMUSetup().units[0].channels[IMUSettings::ACCEL_X], mapped0);
    EXPECT_EQ(m_doc->GetIMUSetup().max_acceleration, 1);

    // Reopened, the dialog shows the stored mapping.
    m_display->SetDialogRunner([&](CIMUSetupDialog& dialog) {
        // The way back from stored numbers to selections: the first channel's mapped index becomes
        // 1, -1 becomes 0 for "None", and the third channel's becomes 3.
        EXPECT_EQ(dialog.GetChannelChoice(IMUSettings::ACCEL_Y)->GetSelection(), 1);
        EXPECT_EQ(dialog.GetChannelChoice(IMUSettings::PITCH)->GetSelection(), 0);
        EXPECT_EQ(dialog.GetChannelChoice(IMUSettings::MAG_Z)->GetSelection(), 3);
        EXPECT_EQ(dialog.GetMaxAccelerationControl()->GetValue(), 1);
        return wxID_CANCEL;
    });
    // The callback runs inside this call, so the expectations in it are checked before the test's
    // locals go away.
    m_display->Setup(false, false);
}

// The dialog on its own: the rows (roll listed above pitch), "None" for a slot
// whose channel is not offered, the first unit rewritten and the others kept.
TEST(IMUSetupDialogRowsTest, RowsSlotsAndUnits)
{
    // The frame is declared before the dialog, so the dialog is destroyed first and never outlives
    // its parent.
    wxFrame frame(nullptr, wxID_ANY, "imu");
    CIMUSetupDialog dialog(&frame, 10000, "Inertial Measurement Unit Setup Dialog");
    EXPECT_EQ(dialog.GetName(), "dialog");

    // The labels top to bottom, each followed by its choice.
    std::vector<wxString> labels;
    std::vector<int> choiceIds;
    // The first item of the dialog's sizer is the grid of rows. The cast selects the lookup by
    // index, as a bare 0 could also be a null window or sizer pointer.
    wxSizer* grid = dialog.GetSizer()->GetItem(static_cast<size_t>(0))->GetSizer();
    ASSERT_NE(grid, nullptr);
    // Items come in pairs, label then control. Testing i + 1 keeps the second access in range for
    // an empty grid or an odd item at the end.
    for (size_t i = 0; i + 1 < grid->GetItemCount(); i += 2)
    {
        labels.push_back(static_cast<wxStaticText*>(grid->GetItem(i)->GetWindow())->GetLabel());
        choiceIds.push_back(grid->GetItem(i + 1)->GetWindow()->GetId());
    }
    EXPECT_EQ(labels, (std::vector<wxString>{"Max Acceleration (g)", "X-Acceleration Channel", "Y-Acceleration Channel",
                                             "Z-Acceleration Channel", "Roll Channel", "Pitch Channel", "Yaw Channel",
                                             "X-Magnetic Channel", "Y-Magnetic Channel", "Z-Magnetic Channel"}));
    // Ids 10007 and 10006 are swapped because Roll is listed above Pitch while its id is the
    // higher one.
    EXPECT_EQ(choiceIds,
              (std::vector<int>{10001, 10003, 10004, 10005, 10007, 10006, 10008, 10009, 10010, 10011}));

    struct Case
    {
        const char* what;
        std::vector<IMUSettings> units;
        std::vector<CIMUSetupDialog::ChannelEntry> channels;
    };
    IMUSettings stale;
    // Each slot holds its own number, so when channels 0 and 129 are offered only slot 0 finds a
    // match.
    stale.channels = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    IMUSettings second, third;
    // The other two units carry values of their own, so a mix-up between them or with the first
    // unit would show.
    second.channels.fill(11);
    third.channels.fill(12);
    const std::vector<Case> cases = {
        {"no channels in use", {stale}, {}},
        {"an empty list", {}, {{0, "A"}, {129, "C2"}}},
        {"three units, channels 0 and 129 in use", {stale, second, third}, {{0, "A"}, {129, "C2"}}},
    };
    // One dialog serves all the cases, so SetSettings has to replace the entries and selections
    // left by the case before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CIMUSetup setup;
        setup.units = c.units;
        setup.max_acceleration = 4;
        dialog.SetSettings(setup, c.channels);
        for (int slot = 0; slot < CIMUSetupDialog::MAPPED_SLOTS; ++slot)
        {
            wxChoice* choice = dialog.GetChannelChoice(slot);
            EXPECT_EQ(choice->GetCount(), c.channels.size() + 1) << slot;
            EXPECT_EQ(choice->GetString(0), "None");
            // Only slot 0 names a channel that is offered.
            EXPECT_EQ(choice->GetSelection(), slot == 0 && !c.channels.empty() && !c.units.empty() ? 1 : 0) << slot;
        }
        EXPECT_EQ(dialog.GetMaxAccelerationControl()->GetValue(), 4);
        // Without channels the choices hold only "None" and there is nothing else to select.
        // Otherwise selection 2 is channel 129 and selection 1 is channel 0.
        if (!c.channels.empty())
        {
            // The Roll row writes slot 4, the Pitch row slot 3.
            static_cast<wxChoice*>(dialog.FindWindow(10007))->SetSelection(2);
            static_cast<wxChoice*>(dialog.FindWindow(10006))->SetSelection(1);
        }
        const CIMUSetup saved = dialog.GetSettings();
        // An empty list still comes back with one unit, because the dialog always writes the
        // first.
        ASSERT_EQ(saved.units.size(), std::max<size_t>(1, c.units.size()));
        std::array<int, IMUSettings::SLOT_COUNT> expected;
        // Numbers that were not on offer come back as -1. The third case thus turns 0 to 8 into 0,
        // -1, -1, 0, 129 and -1 for the rest, while the first case loses even slot 0.
        expected.fill(-1);
        if (!c.channels.empty())
        {
            expected[4] = 129;
            expected[3] = 0;
            if (!c.units.empty())
                expected[0] = 0;
        }
        EXPECT_EQ(saved.units[0].channels, expected);
        // Starts at 1, as only the first unit is rewritten.
        for (size_t u = 1; u < c.units.size(); ++u)
            EXPECT_EQ(saved.units[u].channels, c.units[u].channels) << u;
        EXPECT_EQ(saved.max_acceleration, 4);
    }
}

}  // namespace IMUSetupDialogTestFile
