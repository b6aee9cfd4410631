// A new sampling rate taken from the preferences (the document's settings
// replaced as the dialog's OK does) leaves the cursors at the times they stood
// at: 3.33 s and 6.66 s at 1000/s are 3.33 s and 6.66 s at 10000/s and at 100/s,
// not 0.333 s and 0.666 s. Expected times are the cursors' samples divided by
// the rate by hand.
#include "document/VgfDocument.h"

#include "channels/DisplayState.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/SimulatedUsb.h"
#include "TempDocumentFixture.h"

#include <gtest/gtest.h>

namespace RateChangeCursorTestFile
{

class RateChangeCursorTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2026RATECUR1,clock=manual");
        CTempDocumentFixture::SetUp();
        ASSERT_EQ(Module().FindDevices(0), 0);
        recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    }
    void TearDown() override
    {
        CTempDocumentFixture::TearDown();
        m_usb.reset();
    }
    void SetRate(double rate)
    {
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        settings.m_speed = rate;
        m_doc->SetAcquisitionSettings(settings, true, true);
    }
    wxString Readout(int kind)
    {
        Module().SetReadoutKind(kind);
        wxString label;
        wxString value;
        Module().GetCursorReadout(label, value);
        return value;
    }
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
};

TEST_F(RateChangeCursorTest, CursorsKeepTheirTimes)
{
    SetRate(1000.0);
    ASSERT_FALSE(Module().GetDisplayChannels().empty());
    ASSERT_FLOAT_EQ(Module().GetCurrentMaxSpeed(), 1000.0f);
    CDisplayState& state = DisplayState();
    state.m_cursor_mode = 2;
    state.SetCursorIndices(3330, 6660, false);
    ASSERT_EQ(state.m_cursor1, 3330);
    ASSERT_EQ(state.m_cursor2, 6660);
    EXPECT_EQ(Readout(2).utf8_string(), "Time1 =3.330 sec");

    // The read-out gives a decimal more at 10000/s.
    const struct
    {
        double rate;
        int first, second;
        const char* time1;
        const char* difference;
    } cases[] = {{10000.0, 33300, 66600, "Time1 =3.3300 sec", "T2-T1 =3.3300 sec"},
                 {100.0, 333, 666, "Time1 =3.330 sec", "T2-T1 =3.330 sec"},
                 {1000.0, 3330, 6660, "Time1 =3.330 sec", "T2-T1 =3.330 sec"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        SetRate(c.rate);
        ASSERT_FLOAT_EQ(Module().GetCurrentMaxSpeed(), static_cast<float>(c.rate));
        EXPECT_EQ(state.m_cursor1, c.first);
        EXPECT_EQ(state.m_cursor2, c.second);
        EXPECT_EQ(Readout(2).utf8_string(), c.time1);
        EXPECT_EQ(Readout(1).utf8_string(), c.difference);
    }
}

} // namespace RateChangeCursorTestFile
