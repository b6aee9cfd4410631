// The online graph set-up block: the bytes written (by hand from the format),
// the round trip, the defaults and the reader's handling of damaged blocks.
#include "metabolic/OnlineMCGraphSetupData.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <string>

namespace OnlineMCGraphSetupDataTestFile
{

namespace
{
// Returns the exact bytes, line ends included, so that tests can compare them with text written by
// hand. The check is an EXPECT because gtest's ASSERT macros need a function that returns void.
std::string Written(const COnlineMCGraphSetupData& data)
{
    wxMemoryOutputStream m;
    EXPECT_EQ(0, data.WriteFile(m));
    std::string s(m.GetSize(), '\0');
    m.CopyTo(s.data(), s.size());
    return s;
}

// The stream reads straight from the string's memory without a copy, which holds because it lives
// only for this call. The error text is optional, and most tests leave it null.
int Read(const std::string& bytes, COnlineMCGraphSetupData& data, wxString* error = nullptr)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return data.ReadFile(in, error);
}

// The arguments follow the order of the fields in a MET_YAXIS line, except that the line puts the
// title last and the variable before the colour.
YAxisEntry Axis(const wxString& title, float top, float bottom, const wxColour& colour, int variable)
{
    YAxisEntry a;
    a.m_title = title;
    a.m_top = top;
    a.m_bottom = bottom;
    a.m_colour = colour;
    a.m_variable = variable;
    return a;
}

// The object form of TWO_AXES_BYTES; change both together. The title has outer spaces that must
// survive, and 0.1f has no exact binary form, which is why its sixteen decimals read
// 0.1000000014901161.
COnlineMCGraphSetupData TwoAxes()
{
    COnlineMCGraphSetupData d;
    d.m_time_max = 1200;
    d.m_graph_width = 640;
    d.m_axes = {Axis(wxS("  RER  "), 1.5f, 0.5f, *wxRED, 6), Axis(wxS("FeO2"), 21.0f, 0.1f, wxColour(0, 128, 255), 12)};
    return d;
}

// Written by hand from the block's layout; floats at sixteen decimals.
const std::string TWO_AXES_BYTES = "BEGIN_MET_ONLINE_GRAPH_DATA\r\n"
                                   "MET_GRAPH_TIMEMAX^1200\r\n"
                                   "MET_GRAPH_WIDTH^640\r\n"
                                   "MET_YAXIS^1.5000000000000000^0.5000000000000000^6^#FF0000^  RER  \r\n"
                                   "MET_YAXIS^21.0000000000000000^0.1000000014901161^12^#0080FF^FeO2\r\n"
                                   "END_MET_ONLINE_SETUP_DATA\r\n";
} // namespace

// A set-up without axes still writes its time, width and both frame lines.
TEST(OnlineMCGraphSetupDataTest, DefaultsAndTheBytesWritten)
{
    const COnlineMCGraphSetupData fresh;
    EXPECT_EQ(1800, fresh.m_time_max);
    EXPECT_EQ(500, fresh.m_graph_width);
    EXPECT_TRUE(fresh.m_axes.empty());
    EXPECT_EQ("BEGIN_MET_ONLINE_GRAPH_DATA\r\nMET_GRAPH_TIMEMAX^1800\r\nMET_GRAPH_WIDTH^500\r\n"
              "END_MET_ONLINE_SETUP_DATA\r\n",
              Written(fresh));
    EXPECT_EQ(TWO_AXES_BYTES, Written(TwoAxes()));

    // A new axis: "Title", 5 to -5, black, variable 0.
    const YAxisEntry axis;
    EXPECT_EQ(wxS("Title"), axis.m_title);
    EXPECT_EQ(5.0f, axis.m_top);
    EXPECT_EQ(-5.0f, axis.m_bottom);
    EXPECT_EQ(*wxBLACK, axis.m_colour);
    EXPECT_EQ(0, axis.m_variable);
}

TEST(OnlineMCGraphSetupDataTest, RoundTripByteForByteUnderACommaLocale)
{
    const CScopedCommaLocale comma;
    // Without an active comma locale the test would pass and prove nothing, so it stops here.
    ASSERT_TRUE(comma.IsActive());
    COnlineMCGraphSetupData read;
    // Set away from both the default and the expected 1200, so a reader that skipped the time
    // would be noticed.
    read.m_time_max = 7;
    ASSERT_EQ(0, Read(TWO_AXES_BYTES, read));
    EXPECT_TRUE(read == TwoAxes());
    EXPECT_EQ(wxS("  RER  "), read.m_axes.at(0).m_title);
    EXPECT_EQ(*wxRED, read.m_axes.at(0).m_colour);
    // Writing again under the same locale must give points, not commas, as decimal signs.
    EXPECT_EQ(TWO_AXES_BYTES, Written(read));
}

// Missing lines fall back to the defaults, and unreadable time and width become 0. The last case
// has three axis lines but expects two axes: an end key inside a title is only title text, while
// the real end line stops the reading before the third.
TEST(OnlineMCGraphSetupDataTest, ReadsWhatTheFormatAllows)
{
    const struct
    {
        const char* what;
        std::string bytes;
        int timeMax;
        int width;
        size_t axes;
    } cases[] = {
        {"no axes keeps time and width", "BEGIN_MET_ONLINE_GRAPH_DATA\nMET_GRAPH_TIMEMAX^60\nMET_GRAPH_WIDTH^300\n"
                                         "END_MET_ONLINE_SETUP_DATA\n", 60, 300, 0},
        {"no time maximum reads 1800", "BEGIN_MET_ONLINE_GRAPH_DATA\r\nMET_GRAPH_WIDTH^300\r\n"
                                       "END_MET_ONLINE_SETUP_DATA\r\n", 1800, 300, 0},
        {"an empty member (older documents)", "", 1800, 500, 0},
        {"letters and signs read as 0", "BEGIN_MET_ONLINE_GRAPH_DATA\nMET_GRAPH_TIMEMAX^abc\nMET_GRAPH_WIDTH^-4\n"
                                        "MET_YAXIS^x^y^z^#00FF00^VE\nEND_MET_ONLINE_SETUP_DATA\n", 0, 0, 1},
        {"a title holding the keys ends nothing",
         "BEGIN_MET_ONLINE_GRAPH_DATA\nMET_YAXIS^1^0^6^red^END_MET_ONLINE_SETUP_DATA MET_YAXIS\n"
         "MET_YAXIS^2^1^7^blue^REE\nEND_MET_ONLINE_SETUP_DATA\nMET_YAXIS^3^2^8^red^after the end\n", 1800, 500, 2},
    };
    for (const auto& c : cases)
    {
        COnlineMCGraphSetupData d;
        // An axis left from earlier use. Each expected count leaves it out, so reading must
        // replace the list and not add to it; the empty block expects 0, not 1.
        d.m_axes.push_back(YAxisEntry());
        EXPECT_EQ(0, Read(c.bytes, d)) << c.what;
        EXPECT_EQ(c.timeMax, d.m_time_max) << c.what;
        EXPECT_EQ(c.width, d.m_graph_width) << c.what;
        EXPECT_EQ(c.axes, d.m_axes.size()) << c.what;
    }

    // Numbers that are no numbers read as 0; the colour name is parsed; a bad
    // colour leaves black.
    COnlineMCGraphSetupData d;
    // The axis limits take a sign and an exponent, so -2.5 stays negative and 1e3 gives 1000,
    // unlike the width above, where -4 reads as 0.
    ASSERT_EQ(0, Read("BEGIN_MET_ONLINE_GRAPH_DATA\nMET_YAXIS^x^y^z^blue^VE\nMET_YAXIS^1e3^-2.5^16^no colour^ HR \n"
                      "END_MET_ONLINE_SETUP_DATA\n",
                      d));
    ASSERT_EQ(2u, d.m_axes.size());
    EXPECT_EQ(0.0f, d.m_axes[0].m_top);
    EXPECT_EQ(0.0f, d.m_axes[0].m_bottom);
    EXPECT_EQ(0, d.m_axes[0].m_variable);
    EXPECT_EQ(wxColour(0, 0, 255), d.m_axes[0].m_colour);
    EXPECT_EQ(1000.0f, d.m_axes[1].m_top);
    EXPECT_EQ(-2.5f, d.m_axes[1].m_bottom);
    EXPECT_EQ(16, d.m_axes[1].m_variable);
    EXPECT_EQ(*wxBLACK, d.m_axes[1].m_colour);
    EXPECT_EQ(wxS(" HR "), d.m_axes[1].m_title);
}

// A damaged block leaves nothing half read: the result is DAMAGED, a message naming the trouble,
// and an object equal to a fresh one.
TEST(OnlineMCGraphSetupDataTest, DamagedBlocksGiveAnErrorAndTheDefaults)
{
    std::string tooMany = "BEGIN_MET_ONLINE_GRAPH_DATA\n";
    // The loop runs from 0 to 1000 inclusive and so writes 1001 axes, one more than the limit of
    // 1000 that the message names.
    for (int i = 0; i <= 1000; ++i)
        tooMany += "MET_YAXIS^1^0^6^red^RER\n";
    tooMany += "END_MET_ONLINE_SETUP_DATA\n";
    const struct
    {
        const char* what;
        std::string bytes;
        const char* named;
    } cases[] = {
        {"cut off before its end", "BEGIN_MET_ONLINE_GRAPH_DATA\nMET_GRAPH_TIMEMAX^60\nMET_YAXIS^1^0^6^red^RER\n",
         "END_MET_ONLINE_SETUP_DATA"},
        {"another block", "BEGIN_MC_GRAPH_SETUP\nAXIS\t1\t2\nEND_MC_GRAPH_SETUP\n", "BEGIN_MET_ONLINE_GRAPH_DATA"},
        {"more axes than any set-up", tooMany, "1000"},
        {"not UTF-8", std::string("BEGIN_MET_ONLINE_GRAPH_DATA\n\xff\xfe\n"), "UTF-8"},
    };
    for (const auto& c : cases)
    {
        // Starts with two axes and its own time and width, so a reader that returned early without
        // resetting would fail the comparison below.
        COnlineMCGraphSetupData d = TwoAxes();
        wxString error;
        EXPECT_EQ(COnlineMCGraphSetupData::DAMAGED, Read(c.bytes, d, &error)) << c.what;
        EXPECT_TRUE(error.Contains(c.named)) << c.what << ": " << error;
        EXPECT_TRUE(d == COnlineMCGraphSetupData()) << c.what;
    }

    // Streams that cannot be used.
    wxLogNull quiet;
    // The folder does not exist, so both file streams fail to open; wxLogNull keeps wxWidgets from
    // reporting that in the log.
    wxFileOutputStream out(wxS("/nonexistent-folder/met_graphdata.txt"));
    EXPECT_EQ(COnlineMCGraphSetupData::WRITE_FAILED, TwoAxes().WriteFile(out));
    wxFileInputStream in(wxS("/nonexistent-folder/met_graphdata.txt"));
    COnlineMCGraphSetupData d = TwoAxes();
    // A stream that cannot be read has its own code apart from DAMAGED, but resets the object in
    // the same way.
    EXPECT_EQ(COnlineMCGraphSetupData::READ_FAILED, d.ReadFile(in));
    EXPECT_TRUE(d == COnlineMCGraphSetupData());
}

} // namespace OnlineMCGraphSetupDataTestFile
