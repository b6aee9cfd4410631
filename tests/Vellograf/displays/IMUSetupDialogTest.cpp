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

namespace IMUSetupDialogTestFile
{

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
    const int axesOnly = ColouredPixels(m_display->RenderBitmap().ConvertToImage());

    wxString title;
    std::vector<wxString> offered;
    m_display->SetDialogRunner([&](CIMUSetupDialog& dialog) {
        title = dialog.GetTitle();
        wxChoice* x = dialog.GetChannelChoice(IMUSettings::ACCEL_X);
        for (unsigned i = 0; i < x->GetCount(); ++i)
            offered.push_back(x->GetString(i));
        // The recorded sine on all three acceleration axes, at 1 g full scale.
        for (int slot : {IMUSettings::ACCEL_X, IMUSettings::ACCEL_Y, IMUSettings::ACCEL_Z})
            dialog.GetChannelChoice(slot)->SetSelection(1);
        dialog.GetChannelChoice(IMUSettings::MAG_Z)->SetSelection(3);
        dialog.GetMaxAccelerationControl()->SetValue(1);
        return wxID_OK;
    });
    EXPECT_TRUE(m_display->Setup(false, false));
    EXPECT_EQ(title, "Inertial Measurement Unit Setup Dialog");
    ASSERT_EQ(offered.size(), 4u);
    EXPECT_EQ(offered[0], "None");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(offered[i + 1], channels[i].GetTitle());

    const CIMUSetup& stored = m_doc->GetIMUSetup();
    ASSERT_EQ(stored.units.size(), 1u);
    const int mapped0 = channels[0].GetMappedIndex();
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ACCEL_X], mapped0);
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ACCEL_Y], mapped0);
    EXPECT_EQ(stored.units[0].channels[IMUSettings::ACCEL_Z], mapped0);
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
    m_display->Setup(false, false);
    EXPECT_EQ(m_doc->GetIMUSetup().units[0].channels[IMUSettings::ACCEL_X], mapped0);
    EXPECT_EQ(m_doc->GetIMUSetup().max_acceleration, 1);

    // Reopened, the dialog shows the stored mapping.
    m_display->SetDialogRunner([&](CIMUSetupDialog& dialog) {
        EXPECT_EQ(dialog.GetChannelChoice(IMUSettings::ACCEL_Y)->GetSelection(), 1);
        EXPECT_EQ(dialog.GetChannelChoice(IMUSettings::PITCH)->GetSelection(), 0);
        EXPECT_EQ(dialog.GetChannelChoice(IMUSettings::MAG_Z)->GetSelection(), 3);
        EXPECT_EQ(dialog.GetMaxAccelerationControl()->GetValue(), 1);
        return wxID_CANCEL;
    });
    m_display->Setup(false, false);
}

}  // namespace IMUSetupDialogTestFile
