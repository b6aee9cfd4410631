#include "computed/KymOnlineEventFunctions.h"

#include <gtest/gtest.h>

#include "SecondFunctionTestSupport.h"
#include "channels/ChannelUnitsSettings.h"

namespace KymOnlineEventFunctionsTestFile
{

using second_fn_test::CFrame;
using second_fn_test::Definition;

TEST(KymOnlineEnvelopeData, FollowsThePeakToPeakOfEachCycle)
{
    // Trigger (source 2) a square wave of period 8 (4 samples at -2, 4 at +2) across
    // the thresholds 1 and -1; signal (source 1) the trigger times the cycle number
    // 1, 2, 3, 4. Expected values from the error-function step written out in Python
    // with math.erf: A0 + (A1 - A0) (1 + erf(4 (n - last) / period - 2)) / 2.
    const double expected[32] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0.01871093992418915, 0.13557941409875696, 0.6291968282011404, 1.918000488747814, 4.0,
        6.081999511252186, 7.37080317179886, 7.864420585901243, 8.009355469962095, 8.067789707049378,
        8.31459841410057, 8.959000244373907, 10.0, 11.040999755626093, 11.685401585899431,
        11.932210292950622, 12.009355469962095, 12.067789707049378, 12.31459841410057, 12.959000244373907};
    CCompChannelSettings d = Definition(1, 16, 100.0, {1.0, -1.0, -5.0, -5.0});
    CKymOnlineEnvelopeData fn(d);
    CFrame frame;
    int n = 0;
    for (int cycle = 0; cycle < 4; ++cycle)
        for (int k = 0; k < 8; ++k, ++n)
        {
            const double t = k < 4 ? -2.0 : 2.0;
            EXPECT_NEAR(fn.Calculate(frame.Set(t * (cycle + 1), t)), expected[n], 1e-5) << n;
        }
}

TEST(KymOnlineEnvelopeData, ThresholdsFromTheDisplayedRange)
{
    // Centre at 50 % of 0..10, band 20 % wide: thresholds 6 and 4.
    CChannelUnitsSettings units;
    units.SetTop(10.0);
    units.SetBottom(0.0);
    CCompChannelSettings d = Definition(1, 16, 100.0, {1.0, -1.0, 50.0, 20.0});
    d.m_sourceUnits[1] = &units;
    CKymOnlineEnvelopeData fn(d);
    EXPECT_DOUBLE_EQ(fn.GetUpperThreshold(), 6.0);
    EXPECT_DOUBLE_EQ(fn.GetLowerThreshold(), 4.0);
    // Without a display link the parameters stand.
    CCompChannelSettings fixed = Definition(1, 16, 100.0, {1.0, -1.0, -1.0, 20.0});
    fixed.m_sourceUnits[1] = &units;
    CKymOnlineEnvelopeData plain(fixed);
    EXPECT_DOUBLE_EQ(plain.GetUpperThreshold(), 1.0);
    EXPECT_DOUBLE_EQ(plain.GetLowerThreshold(), -1.0);

    // A new range of the trigger (channel 4) while recording: 50 % of 0..20 with a
    // band of 4 gives 12 and 8; a range of another channel, or for thresholds that
    // do not follow the display, changes nothing.
    struct Case
    {
        CKymOnlineEnvelopeData* fn;
        int32_t channel;
        double upper, lower;
    };
    const Case cases[] = {{&fn, 3, 6.0, 4.0}, {&plain, 4, 1.0, -1.0}, {&fn, 4, 12.0, 8.0}};
    for (const Case& c : cases)
    {
        c.fn->TakeDisplayRange(c.channel, 20.0, 0.0);
        EXPECT_DOUBLE_EQ(c.fn->GetUpperThreshold(), c.upper) << c.channel;
        EXPECT_DOUBLE_EQ(c.fn->GetLowerThreshold(), c.lower) << c.channel;
    }
}

namespace
{
// Stimulus texts "L" (bit 0) and "R" (bit 1); 1 kHz, response window 30 ms, hold 3 ms.
CCompChannelSettings ResponseDefinition()
{
    CCompChannelSettings d = Definition(19, 4, 1000.0, {30.0, 3.0});
    d.m_expression = wxString(wxS("L")) + wxUniChar(0x1D) + wxS("R");
    return d;
}

CMark Stimulus(const char* text, int32_t index, int32_t id)
{
    CMark mark(wxString::FromUTF8(text), 0, index, -1, false, MARK_KIND_USER);
    mark.SetMarkId(id);
    mark.SetDatapointIndex(index);
    return mark;
}
} // namespace

TEST(KymOnlineCorrectResponse, ReactionTimeSampleBySample)
{
    CCompChannelSettings d = ResponseDefinition();
    CKymOnlineCorrectResponse fn(d);
    EXPECT_EQ(fn.GetStimulusText(0), wxS("L"));
    EXPECT_EQ(fn.GetStimulusText(1), wxS("R"));
    EXPECT_TRUE(fn.GetStimulusText(2).empty());
    CMarkList marks;
    fn.SetContext(&marks);
    CFrame frame;
    // No marks: 0 whatever the input.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fn.Calculate(frame.Set(3.0)), 0.0f);
    // Samples 5.. : a mark "go R" at sample 5 expects bit 1; bit 0 does not answer it,
    // bit 1 at sample 12 does: 7 samples = 7 ms, held from then on.
    marks.push_back(Stimulus("go R", 5, 7));
    const double input[] = {0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0};
    const float expected[] = {0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7};
    for (size_t i = 0; i < std::size(input); ++i)
        EXPECT_EQ(fn.Calculate(frame.Set(input[i])), expected[i]) << i + 5;
    // A mark that names no stimulus sets no expectation: the last time stays.
    marks.push_back(Stimulus("note", 20, 8));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fn.Calculate(frame.Set(3.0)), 7.0f);
}

TEST(KymOnlineCorrectResponse, PendingStimulusIsNotReplaced)
{
    CCompChannelSettings d = ResponseDefinition();
    CKymOnlineCorrectResponse fn(d);
    CMarkList marks;
    fn.SetContext(&marks);
    CFrame frame;
    marks.push_back(Stimulus("L", 0, 1));
    EXPECT_EQ(fn.Calculate(frame.Set(0.0)), 0.0f); // sample 0
    marks.push_back(Stimulus("R", 1, 2));
    EXPECT_EQ(fn.Calculate(frame.Set(2.0)), 0.0f); // bit 1: the pending stimulus wants bit 0
    // Bit 0 answers the first stimulus; the time is measured from the newest mark.
    EXPECT_EQ(fn.Calculate(frame.Set(1.0)), 1.0f); // sample 2 - mark at 1
}

TEST(KymOnlineCorrectResponse, ResponsesOfAWholeBlock)
{
    CCompChannelSettings d = ResponseDefinition();
    CKymOnlineCorrectResponse fn(d);
    CMarkList marks;
    fn.SetContext(&marks);
    CSampleStore in(80, 0.0f);
    CSampleStore out(80, -1.0f);
    // Without marks the output is left alone.
    EXPECT_EQ(fn.CalculateResponses(in, out, 80), 0);
    EXPECT_EQ(out[0], -1.0f);

    marks.push_back(Stimulus("L", 2, 1));  // answered by bit 0 at 5: 3 ms
    marks.push_back(Stimulus("R", 20, 2)); // bit 0 at 22 is not its bit; bit 1 at 23: 3 ms
    marks.push_back(Stimulus("x", 40, 3)); // no stimulus text
    marks.push_back(Stimulus("R", 50, 4)); // its bit only at 45, before the mark
    in[5] = 1.0f;
    in[22] = 1.0f;
    in[23] = 3.0f;
    in[45] = 3.0f;
    EXPECT_EQ(fn.CalculateResponses(in, out, 80), 0);
    CSampleStore expected(80, 0.0f);
    for (int j : {5, 6, 7, 23, 24, 25})
        expected[static_cast<size_t>(j)] = 3.0f;
    EXPECT_EQ(out, expected);

    // A count beyond the stores reads and writes only what they hold.
    CSampleStore shortOut(10, -1.0f);
    EXPECT_EQ(fn.CalculateResponses(in, shortOut, 1000), 0);
    EXPECT_EQ(shortOut[5], 3.0f);
    EXPECT_EQ(shortOut[9], 0.0f);
}

}  // namespace KymOnlineEventFunctionsTestFile
