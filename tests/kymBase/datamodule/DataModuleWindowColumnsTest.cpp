// The analysis and spectrum windows' function columns, the recent data files
// and the spectrum values between two cursor bins. The expected values are
// worked out by hand from the spectrum below (bin k at 5k Hz: 200 samples/s
// over 2 x 20 bins).
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DataModuleWindowColumnsTestFile
{

namespace
{
FnColumnInfo Column(int group, int index, int width, const char* name)
{
    FnColumnInfo c;
    c.fn_group = group;
    c.fn_index = index;
    c.col_width = width;
    c.col_label = wxString::FromUTF8(name);
    return c;
}

// Every spectrum function in table order, then two no table holds.
std::vector<FnColumnInfo> AllSpectrumColumns()
{
    std::vector<FnColumnInfo> columns;
    for (int i = 0; i < 15; ++i)
        columns.push_back(Column(0, i, 70, ""));
    columns.push_back(Column(1, 0, 70, ""));
    columns.push_back(Column(0, 15, 70, ""));
    columns.push_back(Column(2, 0, 70, ""));
    return columns;
}

// 20 bins: 0.1 everywhere but a peak 0.25, 0.8, 1, 0.8, 0.25 at bins 8 to 12.
std::vector<double> PeakSpectrum()
{
    std::vector<double> p(20, 0.1);
    const double peak[] = {0.25, 0.8, 1.0, 0.8, 0.25};
    for (int k = 0; k < 5; ++k)
        p[static_cast<size_t>(8 + k)] = peak[k];
    return p;
}

std::vector<std::string> Texts(const wxArrayString& texts)
{
    std::vector<std::string> out;
    for (const wxString& t : texts)
        out.push_back(t.ToStdString());
    return out;
}
} // namespace

TEST(DataModuleWindowColumnsTest, AddReplaceAndRemoveColumns)
{
    struct Case
    {
        const char* name;
        bool analysis;
        std::vector<FnColumnInfo> before;
        int fn_id;
        int column;
        std::vector<FnColumnInfo> after;
    };
    const std::vector<FnColumnInfo> three = {Column(0, 0, 70, "Value1"), Column(0, 1, 80, "Value2"),
                                             Column(1, 0, 90, "dV1/dt")};
    const Case cases[] = {
        {"appended to an empty list", true, {}, 20125, -1, {Column(0, 9, 70, "Max-Min")}},
        {"replaced, width kept", true, {Column(0, 0, 120, "Value1")}, 20217, 0, {Column(1, 0, 120, "dV1/dt")}},
        {"remove beyond the list", true, three, -1, 5, three},
        {"remove the middle", true, three, -1, 1, {three[0], three[2]}},
        {"column past the end appends", true, {Column(0, 0, 70, "Value1")}, 20116, 1,
         {Column(0, 0, 70, "Value1"), Column(0, 0, 70, "Value1")}},
        {"first id of a group", true, {}, 20317, -1, {Column(2, 0, 70, "Area")}},
        {"last general name keeps its blank", true, {}, 20137, -1, {Column(0, 21, 70, " Baseline")}},
        {"beyond the names: the last one", true, {}, 20216, -1, {Column(0, 100, 70, " Baseline")}},
        {"NIBP", true, {}, 20419, -1, {Column(3, 2, 70, "Diastolic((3*V2-V1)/2)")}},
        {"no range holds it", true, {}, 19000, -1, {Column(-1, 0, 70, "")}},
        {"past the last range", true, {}, 20818, -1, {Column(-1, 0, 70, "")}},
        {"spectrum name with its blank", false, {}, 21531, -1, {Column(0, 7, 70, " Min Power")}},
        {"spectrum first", false, {}, 21524, -1, {Column(0, 0, 70, "Power1")}},
        {"spectrum area", false, {}, 21725, -1, {Column(1, 0, 70, "Power between Cursors")}},
        {"spectrum beyond the names", false, {}, 21600, -1, {Column(0, 76, 70, "Dispersion")}},
        {"spectrum outside", false, {}, 22226, -1, {Column(-1, 0, 70, "")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDataModule m;
        std::vector<FnColumnInfo>& list = c.analysis ? m.GetAwinFns() : m.GetFFTWinFns();
        list = c.before;
        if (c.analysis)
            m.AddReplaceAwinFn(c.fn_id, c.column);
        else
            m.AddReplaceFftFn(c.fn_id, c.column);
        ASSERT_EQ(list.size(), c.after.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(list[i].fn_group, c.after[i].fn_group) << i;
            EXPECT_EQ(list[i].fn_index, c.after[i].fn_index) << i;
            EXPECT_EQ(list[i].col_width, c.after[i].col_width) << i;
            EXPECT_EQ(list[i].col_label, c.after[i].col_label) << i;
        }
    }
}

TEST(DataModuleWindowColumnsTest, RecentFilesKeepTenDataFilesNewestFirst)
{
    CDataModule m;
    // Only data files count, the extension as written.
    m.AddRecentFile(wxT("/d/a.KYMDATA"));
    m.AddRecentFile(wxT("/d/a.kymset"));
    m.AddRecentFile(wxT("/d/kymdata"));
    EXPECT_EQ(m.GetRecentFile(0), wxString());
    for (int i = 0; i < 11; ++i)
        m.AddRecentFile(wxString::Format(wxT("/d/f%d.kymdata"), i));
    // The eleventh drops the oldest.
    EXPECT_EQ(m.GetFileHistory().size(), 10u);
    EXPECT_EQ(m.GetRecentFile(0), wxT("/d/f10.kymdata"));
    EXPECT_EQ(m.GetRecentFile(9), wxT("/d/f1.kymdata"));
    EXPECT_EQ(m.GetRecentFile(10), wxString());
    EXPECT_EQ(m.GetRecentFile(-1), wxString());
    // The third moves to the front; the list does not grow.
    m.AddRecentFile(wxT("/d/f8.kymdata"));
    const std::vector<const char*> expected = {"/d/f8.kymdata", "/d/f10.kymdata", "/d/f9.kymdata",
                                               "/d/f7.kymdata", "/d/f6.kymdata",  "/d/f5.kymdata",
                                               "/d/f4.kymdata", "/d/f3.kymdata",  "/d/f2.kymdata",
                                               "/d/f1.kymdata"};
    ASSERT_EQ(m.GetFileHistory().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(m.GetRecentFile(static_cast<int>(i)), wxString(expected[i])) << i;
    // Another case of the same name is another file.
    m.AddRecentFile(wxT("/D/f8.kymdata"));
    EXPECT_EQ(m.GetRecentFile(0), wxT("/D/f8.kymdata"));
    EXPECT_EQ(m.GetRecentFile(1), wxT("/d/f8.kymdata"));
}

TEST(DataModuleWindowColumnsTest, SpectrumValuesBetweenCursorBins)
{
    struct Case
    {
        const char* name;
        std::vector<double> spectrum;
        int a;
        int b;
        bool channel;
        std::vector<std::string> texts;   // Power1 .. Dispersion, Power between Cursors, two unknown
    };
    std::vector<double> lastDistinct = PeakSpectrum();
    lastDistinct[19] = 0.3;
    std::vector<double> twoPeaks(10, 0.5);
    twoPeaks[3] = twoPeaks[5] = 2.0;
    const std::vector<std::string> dashes(18, "-");
    const Case cases[] = {
        // Bins 6 to 13: sum 3.4, weighted sum 33.6; half the sum is reached in bin 10.
        {"around the peak", PeakSpectrum(), 6, 14, true,
         {"0.1", "0.1", "30.000000 ", "70.000000 ", "0", "40.000000 ", "1", "0.1", "0.425", "0.9", "50.000000 ",
          "30.000000 ", "49.411766 ", "50.000000 ", "4.000000 ", "3.4", "-", "-"}},
        // An empty range; the peak's width still comes from the whole spectrum.
        {"both cursors on one bin", PeakSpectrum(), 10, 10, true,
         {"1", "1", "50.000000 ", "50.000000 ", "0", "0.000000 ", "1", "1", "0", "0", "50.000000 ", "50.000000 ",
          "0.000000 ", "0.000000 ", "4.000000 ", "0", "-", "-"}},
        // The second cursor beyond the last bin: bin 19 ends the range and stays out
    // of it. Half the peak of 0.1 is never reached: the width spans the whole spectrum.
        {"second cursor beyond the spectrum", lastDistinct, 15, 50, true,
         {"0.1", "0.3", "75.000000 ", "95.000000 ", "0.2", "20.000000 ", "0.1", "0.1", "0.1", "0", "75.000000 ",
          "75.000000 ", "82.500000 ", "85.000000 ", "21.000000 ", "0.4", "-", "-"}},
        // Two equal maxima: the first one counts (bins of 10 Hz here).
        {"two equal maxima", twoPeaks, 0, 9, true,
         {"0.5", "0.5", "0.000000 ", "90.000000 ", "0", "90.000000 ", "2", "0.5", "0.833333", "1.5", "30.000000 ",
          "0.000000 ", "40.000000 ", "40.000000 ", "2.000000 ", "7.5", "-", "-"}},
        {"no channel", PeakSpectrum(), 6, 14, false, dashes},
        {"no spectrum", {}, 6, 14, true, dashes},
        {"negative cursor", PeakSpectrum(), -1, 14, true, dashes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDataModule m;
        ASSERT_FLOAT_EQ(m.GetCurrentMaxSpeed(), 200.0f);
        m.GetFFTWinFns() = AllSpectrumColumns();
        CDisplayChannel channel;
        wxArrayString* texts = m.CalculateSpectrumValues(c.channel ? &channel : nullptr, c.spectrum, c.a, c.b);
        ASSERT_NE(texts, nullptr);
        EXPECT_EQ(Texts(*texts), c.texts);
    }
}

TEST(DataModuleWindowColumnsTest, MedianIsTheLastBinThatHoldsHalfTheSum)
{
    CDataModule m;
    m.GetFFTWinFns() = {Column(0, 13, 70, "Median Freq.")};
    CDisplayChannel channel;
    // 2, 0, 2 (bins of 25 Hz): half the sum (2) lies at the end of bin 0, in the empty bin 1 and at the start of bin 2.
    const wxArrayString* texts = m.CalculateSpectrumValues(&channel, {2.0, 0.0, 2.0, 9.0}, 0, 3);
    EXPECT_EQ(Texts(*texts), std::vector<std::string>{"50.000000 "});
}

TEST(DataModuleWindowColumnsTest, SpectrumLineUsesTheExportSeparator)
{
    CDataModule m;
    m.GetDisplaySettings().m_data_separator = 3;
    m.GetFFTWinFns() = {Column(0, 0, 70, "Power1"), Column(0, 2, 70, "Freq1")};
    CDisplayChannel channel;
    m.CalculateSpectrumValues(&channel, PeakSpectrum(), 10, 12);
    wxString line;
    EXPECT_EQ(m.GetSpectrumValuesLine(line), wxT("1; 50.000000 ; \n"));
    EXPECT_EQ(line, wxT("1; 50.000000 ; \n"));
}

}  // namespace DataModuleWindowColumnsTestFile
