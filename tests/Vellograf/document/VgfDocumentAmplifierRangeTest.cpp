// A microvolt amplifier found by the document is charted at its input mode's
// display limits (+-200 uV for the KYM366P and the QV-366J), so its signal of a
// hundred-odd microvolts is drawn inside the chart rather than far beyond a
// +-5 default range.
#include "TempDocumentFixture.h"
#include "document/VgfDocument.h"

#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayChannel.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/log.h>

namespace VgfDocumentAmplifierRangeTestFile
{

namespace
{

// Each amplifier is found by a fresh document.
class VgfDocumentAmplifierRangeTest : public CTempDocumentFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    wxLogNull m_no_log;
};

TEST_P(VgfDocumentAmplifierRangeTest, TheChartOfAFoundAmplifiersInputSpansItsModesDisplayLimits)
{
    CScopedSimulatedUsb usb(GetParam());
    ASSERT_EQ(usb.Recorders().size(), 1u);
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);

    // The display channel a chart of the first input draws against.
    const CDisplayChannel* shown = Module().FindDsplChannelByMappedIndex(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetYMax(), 200.0);
    EXPECT_EQ(shown->GetYMin(), -200.0);
}

INSTANTIATE_TEST_SUITE_P(Amplifiers, VgfDocumentAmplifierRangeTest,
                         ::testing::Values("kym366p:serial=2021B55V301F5,clock=manual",
                                           "qv366j:serial=2021B55V302F5,clock=manual"));

} // namespace

}  // namespace VgfDocumentAmplifierRangeTestFile
