// Training zones, the VO2max tables, the two-line threshold, the column tables,
// the web page's escaping and the report folder's safety.
#include "analysis/MetabolicColumns.h"
#include "analysis/MetabolicNormativeData.h"
#include "analysis/MetabolicReport.h"
#include "analysis/MetabolicReportFiles.h"
#include "analysis/MetabolicThreshold.h"
#include "analysis/MetabolicZones.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <filesystem>
#include <sys/stat.h>
#include <fstream>

namespace MetabolicAnalysisTestFile
{

namespace fs = std::filesystem;

namespace
{
// Builds one row in the 23-column breath-by-breath layout, with the other columns, time among
// them, at 0. The fixed indexes must agree with MetabolicColumns(true), where the column tests
// below expect heart rate at 16 and the relative gas values at 4 and 5.
std::vector<double> ZoneRow(double hr, double vo2, double vco2, double fat, double calories)
{
    std::vector<double> row(23, 0.0);
    row[16] = hr;
    row[4] = vo2;
    row[5] = vco2;
    row[17] = fat;
    row[19] = calories;
    return row;
}

// Owns a scratch folder for one test and deletes it with its content when the test ends, also when
// an ASSERT leaves the test early.
struct TempDir
{
    fs::path path;
    TempDir()
    {
        // The process id keeps test programs running at the same time apart, and the object's
        // address separates folders within one process.
        path = fs::temp_directory_path() / ("metabolic_test_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        // Process ids are reused, so a run that was killed may have left a folder of this name;
        // its files would disturb the checks on what exists.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    // Gives the path as the wxString the report functions take, while the path member serves the
    // direct std::filesystem checks.
    wxString operator/(const char* name) const { return wxString::FromUTF8((path / name).string()); }
};

// The stream is a temporary that closes at the end of the statement, so the content is in the file
// before the caller goes on. The text ends at its first zero byte.
void Touch(const fs::path& p, const char* text = "x")
{
    std::ofstream(p) << text;
}
} // namespace

TEST(MetabolicZonesTest, BoundsFromMaximumAndFromThreshold)
{
    // A threshold heart rate of -1 stands for "none known". The percentages are the defaults, 50
    // to 100 in steps of 10, and each product is cut to a whole number: 60 % of 186 is 111.6 and
    // gives 111, 80 % is 148.8 and gives 148.
    struct Case
    {
        int max_hr;
        bool use_at;
        int hr_at_at;
        std::array<int, 5> low, high;
    } cases[] = {
        // The worked example: 186 with the default percentages.
        {186, false, -1, {93, 111, 130, 148, 167}, {111, 130, 148, 167, 186}},
        // Threshold basis with a threshold heart rate of 150: 50 % of 150 is 75 ...
        {186, true, 150, {75, 90, 105, 120, 135}, {90, 105, 120, 135, 150}},
        // Threshold basis without one: back to the maximum.
        {200, true, -1, {100, 120, 140, 160, 180}, {120, 140, 160, 180, 200}},
    };
    for (const Case& c : cases)
    {
        CMetabolicZones zones;
        zones.UpdateBounds(c.max_hr, c.use_at, c.hr_at_at);
        EXPECT_EQ(zones.low_hr, c.low) << c.max_hr << " " << c.hr_at_at;
        EXPECT_EQ(zones.high_hr, c.high) << c.max_hr << " " << c.hr_at_at;
    }
    CMetabolicZones zones;
    zones.UpdateBounds(186, false, -1);
    EXPECT_EQ(zones.RangeText(0), wxS("93 to 111"));
    // Percentages entered out of order are taken as entered.
    zones.low_percent[0] = 70;
    // The lower bound ends up above the upper one, 70 against 60: UpdateBounds neither swaps nor
    // clamps the pair.
    zones.high_percent[0] = 60;
    zones.UpdateBounds(100, false, -1);
    EXPECT_EQ(zones.low_hr[0], 70);
    EXPECT_EQ(zones.high_hr[0], 60);
}

// Follows rows through AssignRows into the zone indexes, the paint callback, the summaries and
// finally the HTML. A zone includes its lower bound and excludes its upper one, which is why 111
// falls in zone 2 and 186 in none. Zone numbers in the comments count from 1, the indexes from 0.
TEST(MetabolicZonesTest, RowsToZonesAndSummaries)
{
    CMetabolicZones zones;
    zones.UpdateBounds(186, false, -1);
    const std::vector<std::vector<double>> rows = {
        ZoneRow(100, 20.5, 18.2, 30, 5.24),   // zone 1
        ZoneRow(111, 25, 22, 45, 6.0),        // upper bound of zone 1: zone 2
        ZoneRow(120, 27.9, 25, 40, 7.0),      // zone 2
        ZoneRow(186, 40, 45, 10, 12.0),       // the maximum itself: no zone
        ZoneRow(92.9, 10, 10, 50, 2.0),       // below zone 1
        ZoneRow(180, 38, 41, 5, 11.0),        // zone 5, after the row limit
    };
    std::vector<std::pair<int, int>> painted;
    // The limit 5 admits rows 0 to 4 to the summaries, while row_zone and the callback still cover
    // row 5. The callback runs only for rows that have a zone, so rows 3 and 4 are missing from
    // the painted list.
    zones.AssignRows(rows, {}, 5, [&](int r, int z) { painted.emplace_back(r, z); });
    EXPECT_EQ(zones.row_zone, (std::vector<int>{0, 1, 1, -1, -1, 4}));
    EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {5, 4}}));
    const ZoneSummary& z2 = zones.summaries[1];
    EXPECT_EQ(z2.min_hr, 111);
    EXPECT_EQ(z2.max_hr, 120);
    EXPECT_EQ(z2.min_rel_vo2, 25);
    // Summary values are cut, not rounded: the 27.9 of row 2 gives 27.
    EXPECT_EQ(z2.max_rel_vo2, 27);
    EXPECT_EQ(z2.min_fat, 40);
    EXPECT_EQ(z2.max_fat, 45);
    // Zone 5's only row lies after the limit: indexed and painted, not summarised.
    EXPECT_TRUE(zones.summaries[4].IsEmpty());
    // Row 0 is the only row in zone 1, so its series holds a single pair; the size is asserted
    // first because the next line reads that element.
    ASSERT_EQ(zones.zone_series[0].size(), 1u);
    EXPECT_DOUBLE_EQ(zones.zone_series[0][0].second, 0.001);

    const wxString web = zones.GetZonesWebHtml();
    // Fat 40 to 45 % in zone 2 gives carbohydrates 55 - 60; zone 1's 30 % gives 70 - 70.
    EXPECT_NE(web.Find(wxS("<td>Carbs utilized (%)</td><td>70 - 70</td><td>55 - 60</td><td> - </td>")),
              wxNOT_FOUND)
        << web;
    // Calories keep one decimal, so 5.24 is shown as 5.2, unlike the whole numbers of the heart
    // rate row.
    EXPECT_NE(web.Find(wxS("<td>Calories (kCal/min)</td><td>5.2 - 5.2</td><td>6.0 - 7.0</td>")), wxNOT_FOUND);
    // Zones without a summary show a dash. That includes zone 5, although its row was indexed and
    // painted.
    EXPECT_NE(web.Find(wxS("<td>Heart rate (bpm)</td><td>100 - 100</td><td>111 - 120</td><td> - </td><td> - "
                           "</td><td> - </td></tr>")),
              wxNOT_FOUND);
    // Even with zones already summarised, passing false makes the panel show the message about the
    // missing channel.
    EXPECT_EQ(zones.GetZonesHtml(false).Find(wxS("Heart Rate channel not specified")) != wxNOT_FOUND, true);
}

TEST(MetabolicZonesTest, FatThirtyToFortyFiveGivesCarbsFiftyFiveToSeventy)
{
    // With a maximum of 200, zone 1 runs from 100 to 120, so both rows land in it. Carbohydrates
    // are 100 minus fat, which swaps the ends of the range: the highest fat, 45, gives the lowest
    // carbohydrates, 55, and 30 gives 70. The empty paint callback must be accepted.
    CMetabolicZones zones;
    zones.UpdateBounds(200, false, -1);
    zones.AssignRows({ZoneRow(101, 20, 18, 30, 1), ZoneRow(102, 20, 18, 45, 1)}, {}, 2, {});
    EXPECT_NE(zones.GetZonesWebHtml().Find(wxS("<td>Carbs utilized (%)</td><td>55 - 70</td>")), wxNOT_FOUND);
}

TEST(MetabolicNormativeDataTest, CellsOfBothTables)
{
    const wxString panel = CMetabolicNormativeData::GetPanelHtml();
    // The strings include the markup, down to the blank in "<td >", because Find needs an exact
    // match. Each row must occur in the panel and in the web page's rows, so the two outputs
    // cannot drift apart.
    const wxString rows[] = {
        wxS("<tr><td >20-29</td><td>&lt;23.6</td><td>23.6 - 28.9</td><td>29.0 - 32.9</td><td>33.0 - 36.9</td>"
            "<td>37.0 - 41.0</td><td>&gt;41.0</td></tr>"),
        wxS("<tr><td >60+</td><td>&lt;17.5</td><td>17.5 - 20.1</td><td>20.2 - 24.4</td><td>24.5 - 30.2</td>"
            "<td>30.3 - 31.4</td><td>&gt;31.4</td></tr>"),
        wxS("<tr><td >13-19</td><td>&lt;35.0</td><td>35.0 - 38.3</td><td>38.4 - 45.1</td><td>45.2 - 50.9</td>"
            "<td>51.0 - 55.9</td><td>&gt;55.9</td></tr>"),
        wxS("<tr><td >50-59</td><td>&lt;26.1</td><td>26.1 - 30.9</td><td>31.0 - 35.7</td><td>35.8 - 40.9</td>"
            "<td>41.0 - 45.3</td><td>&gt;45.3</td></tr>"),
    };
    for (const wxString& row : rows)
    {
        EXPECT_NE(panel.Find(row), wxNOT_FOUND) << row;
        EXPECT_NE(CMetabolicNormativeData::GetWebRowsHtml().Find(row), wxNOT_FOUND) << row;
    }
    EXPECT_NE(panel.Find(wxS("<h3 class='panel-title'>Normative data for VO2max (Olvenar 2006)</h3>")), wxNOT_FOUND);
    // Every band: six cells, the last "above" the number that ends the fifth.
    for (const auto* table : {&CMetabolicNormativeData::FEMALE, &CMetabolicNormativeData::MALE})
        for (const auto& band : *table)
        {
            // Neighbouring cells must agree on their limits. For the 20-29 band shown above, "37.0
            // - 41.0" yields 41.0 for the last cell and "23.6 - 28.9" yields 23.6 for the first.
            const wxString fifth = wxString(band[4]).AfterLast(' ');
            EXPECT_EQ(wxString(band[5]), wxS("&gt;") + fifth);
            EXPECT_EQ(wxString(band[0]), wxS("&lt;") + wxString(band[1]).BeforeFirst(' '));
        }
}

// Expected lines and crossing from numpy.polyfit(x, y, 1) over the same segments.
TEST(MetabolicThresholdTest, TwoLinesCrossAsNumpyFindsThem)
{
    // The y values rise with a gentler slope in the early rows and a steeper one in the later
    // rows, with small irregularities, so the fits are true least-squares results and not lines
    // through every point.
    CMetabolicThreshold::SRows rows;
    rows.y = {10.0,   11.019, 11.69,  12.344, 13.418, 14.103, 15.424, 16.836, 17.003, 17.852,
              19.196, 20.043, 20.842, 21.328, 22.588, 23.778, 23.862, 25.117, 25.44,  26.584,
              27.263, 29.506, 30.693, 32.909, 34.463, 35.925, 36.593, 38.985, 40.781, 42.445,
              43.388, 45.409, 46.809, 48.476, 50.824, 51.677, 53.587, 55.554, 56.567, 58.355};
    for (int i = 0; i < 40; ++i)
    {
        rows.x.push_back(10.0 + i);
        rows.hr.push_back(100.0 + 2.0 * (10.0 + i));
        // Rows 5 to 14 are in zone index 1 and rows 25 to 34 in index 3. SetDefaultSegments takes
        // these as the segments before and after the threshold, and the outer cursors land on x of
        // the first and last of them: 10 + 5 = 15 and 10 + 34 = 44.
        rows.zone.push_back(i >= 5 && i <= 14 ? 1 : (i >= 25 && i <= 34 ? 3 : 0));
    }
    CMetabolicThreshold at;
    at.SetDefaultSegments(rows, 10.0, 49.0);
    EXPECT_EQ(at.pre_first, 5);
    EXPECT_EQ(at.pre_last, 14);
    EXPECT_EQ(at.post_first, 25);
    EXPECT_EQ(at.post_last, 34);
    EXPECT_FLOAT_EQ(at.cursor[0], 15.0f);
    EXPECT_FLOAT_EQ(at.cursor[3], 44.0f);
    ASSERT_TRUE(at.Calculate(rows));
    EXPECT_NEAR(at.pre_slope, 0.89810303, 1e-7);
    EXPECT_NEAR(at.pre_intercept, 1.00849091, 1e-7);
    EXPECT_NEAR(at.post_slope, 1.64375152, 1e-7);
    EXPECT_NEAR(at.post_intercept, -21.96468485, 1e-7);
    // The lines cross at the difference of the intercepts over the difference of the slopes:
    // (1.00849 + 21.96468) / (1.64375 - 0.89810) is about 30.81. The first row at or beyond that
    // has x = 31, which is row 21, and its heart rate is 100 + 2 * 31 = 162.
    EXPECT_NEAR(at.at_x, 30.809659275635603, 1e-6);
    EXPECT_EQ(at.at_row, 21);
    EXPECT_EQ(at.hr_at_at, 162);

    // The hand-set bounds include their ends.
    at.SetSegmentsFromBounds(rows, 12.0f, 20.0f, 36.0f, 45.0f);
    // Since x is 10 plus the row number, 12 to 20 selects rows 2 to 10 and 36 to 45 selects rows
    // 26 to 35.
    EXPECT_EQ(at.pre_first, 2);
    EXPECT_EQ(at.pre_last, 10);
    EXPECT_EQ(at.post_first, 26);
    EXPECT_EQ(at.post_last, 35);
}

TEST(MetabolicThresholdTest, FallbacksAndNoThreshold)
{
    // Few rows inside the fifths: rows 0 to N/4 and 3N/4 to N-1.
    CMetabolicThreshold::SRows rows;
    // Nine rows at 0 and one at 10 leave no row between the cursors, neither from 2.0 to 4.0 nor
    // from 7.6 to 9.6. With every zone at -1 there is no zone to go by either, so the row-count
    // fallback has to act.
    rows.x = {0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
    rows.y = rows.x;
    rows.hr.assign(10, 120.0);
    rows.zone.assign(10, -1);
    CMetabolicThreshold at;
    at.SetDefaultSegments(rows, 0.0, 10.0);
    EXPECT_EQ(at.pre_first, 0);
    // With N = 10 the whole-number divisions give 10 / 4 = 2 and 30 / 4 = 7, hence rows 0 to 2 and
    // 7 to 9. The cursors keep their places in the range and do not move to these rows.
    EXPECT_EQ(at.pre_last, 2);
    EXPECT_EQ(at.post_first, 7);
    EXPECT_EQ(at.post_last, 9);
    EXPECT_FLOAT_EQ(at.cursor[0], 2.0f);
    EXPECT_FLOAT_EQ(at.cursor[1], 4.0f);
    EXPECT_FLOAT_EQ(at.cursor[2], 7.6f);
    EXPECT_FLOAT_EQ(at.cursor[3], 9.6f);
    // The pre-threshold rows have no spread of Rel.VO2: no line, no threshold.
    at.Calculate(rows);
    EXPECT_EQ(at.at_x, 0.0);
    EXPECT_EQ(at.hr_at_at, -1);

    // Fewer than four pre-threshold points: nothing fitted, lines kept.
    CMetabolicThreshold few;
    // The 7.0 is a marker that shows whether Calculate touches the line. Rows 0 to 2 are three
    // points, one short of the minimum, while the other segment has five.
    few.pre_slope = 7.0;
    few.pre_first = 0;
    few.pre_last = 2;
    few.post_first = 5;
    few.post_last = 9;
    few.Calculate(rows);
    EXPECT_EQ(few.pre_slope, 7.0);
    EXPECT_EQ(few.hr_at_at, -1);

    // Parallel lines do not cross.
    CMetabolicThreshold::SRows parallel;
    // Both halves have slope 2 and the second lies 5 higher. Each has six points, enough for a
    // fit, so what is tested is the equal slopes: the crossing would divide by their difference,
    // which is 0.
    for (int i = 0; i < 12; ++i)
    {
        parallel.x.push_back(i);
        parallel.y.push_back(2.0 * i + (i < 6 ? 0.0 : 5.0));
        parallel.hr.push_back(100);
    }
    CMetabolicThreshold p;
    // The segments are set by hand because these rows carry no zones from which defaults could be
    // taken.
    p.pre_first = 0;
    p.pre_last = 5;
    p.post_first = 6;
    p.post_last = 11;
    p.Calculate(parallel);
    EXPECT_EQ(p.at_x, 0.0);
    EXPECT_EQ(p.hr_at_at, -1);

    // A heart rate of 151.9 at the first row at or beyond the threshold gives 151.
    CMetabolicThreshold cut;
    // UpdateHrAtThreshold is called without Calculate, so at_x is set directly and only x and hr
    // are filled. The first x not below 15 is 20, at row 1; the heart rate is taken from that row
    // and not interpolated.
    CMetabolicThreshold::SRows hr;
    hr.x = {10, 20, 30};
    hr.hr = {120, 151.9, 170};
    cut.at_x = 15.0;
    cut.UpdateHrAtThreshold(hr);
    EXPECT_EQ(cut.at_row, 1);
    EXPECT_EQ(cut.hr_at_at, 151);
    // Beyond every row: none.
    cut.at_x = 31.0;
    cut.UpdateHrAtThreshold(hr);
    // Row 1 and heart rate 151 are still held from the call before, so this also shows that a
    // failed lookup clears both.
    EXPECT_EQ(cut.at_row, -1);
    EXPECT_EQ(cut.hr_at_at, -1);
}

TEST(MetabolicColumnsTest, TablesOfBothModes)
{
    const CMetabolicColumns& b = MetabolicColumns(true);
    // The padding blanks belong to the short names and are compared as they stand.
    const std::vector<wxString> names = {"Sel",      " Time ",   "Abs.VO2", "Abs.VCO2", "Rel.VO2", "Rel.VCO2",
                                         "  RER  ",  "  REE  ",  " METS ",  "FeO2Min",  "FeCO2Max", " TV ",
                                         " RR ",     " VI ",     "VE",      " Watts ",  " HR ",     "Fat%",
                                         "Carbs%",   "Calories", "Cadence", "SMO2",     "Mark"};
    EXPECT_EQ(b.short_names, names);
    // Names, titles, units and decimals are parallel lists read with one column index, so each
    // must have exactly count entries.
    EXPECT_EQ(b.count, 23);
    EXPECT_EQ(b.titles.size(), 23u);
    EXPECT_EQ(b.units.size(), 23u);
    EXPECT_EQ(b.decimals.size(), 23u);
    EXPECT_EQ(b.titles[9], wxS("Min O2"));
    const CMetabolicColumns& m = MetabolicColumns(false);
    EXPECT_EQ(m.count, 22);
    EXPECT_EQ(m.short_names.size(), 22u);
    EXPECT_EQ(m.titles.size(), 22u);
    EXPECT_EQ(m.units.size(), 22u);
    EXPECT_EQ(m.decimals.size(), 22u);
    EXPECT_EQ(m.titles[18], wxS("Lactate"));
    // The two modes differ from column 18 on: it is "Carbs%" breath by breath and lactate here,
    // and SmO2 moves from 21 to 20. Such columns must be looked up through the table and not by a
    // fixed number.
    EXPECT_EQ(m.lactate, 18);
    EXPECT_EQ(b.smo2, 21);
    EXPECT_EQ(m.smo2, 20);
    // These columns have the same index in both modes, so code that reads heart rate or the
    // relative gas values works for either.
    for (const CMetabolicColumns* c : {&b, &m})
    {
        EXPECT_EQ(c->hr, 16);
        EXPECT_EQ(c->rel_vo2, 4);
        EXPECT_EQ(c->rel_vco2, 5);
    }
    // Column 1 is the time, with three decimals breath by breath and none in the other mode.
    EXPECT_EQ(b.decimals[1], 3);
    EXPECT_EQ(m.decimals[1], 0);
    // The engine's breath-by-breath slots 21 and 22 (cadence, SmO2) land in columns 20 and 21.
    std::vector<double> segment(23, 0.0);
    // Distinct values show where each slot goes. Both move down by one column, and the "Mark"
    // column 22 must stay 0 and not keep the 67 from the slot of the same number.
    segment[21] = 88;
    segment[22] = 67;
    const std::vector<double> row = MetabolicRowFromSegment(segment, true);
    EXPECT_EQ(row[20], 88);
    EXPECT_EQ(row[21], 67);
    EXPECT_EQ(row[22], 0);
}

// Names, notes and addresses are free text that ends up in HTML. Each is given markup or quotes,
// and the checks look both for the raw form being absent and for the escaped form being present.
TEST(MetabolicReportTest, HostileTextsAreEscaped)
{
    CMetabolicReport report;
    report.m_sections[3].m_name = wxS("<script>alert(1)</script>");
    report.m_sections[3].m_text_before = wxS("a & b <b>");
    // An apostrophe matters because the page's attributes are in single quotes: left as it is, it
    // would end the attribute and start a new one.
    report.m_sections[3].m_text_beside = wxS("' onmouseover='x");
    report.m_sections[3].m_text_after = wxS("line1\nline2");
    // The image path is put into the page as well, so it carries a quote and a tag of its own. The
    // 300 is the image width and appears in the style attribute checked below.
    const wxString html = report.GetSectionHtml(3, wxS("/x/'><script>.jpg"), wxString(), 300);
    EXPECT_EQ(html.Find(wxS("<script>")), wxNOT_FOUND) << html;
    EXPECT_NE(html.Find(wxS("&lt;script&gt;alert(1)&lt;/script&gt;")), wxNOT_FOUND);
    EXPECT_NE(html.Find(wxS("a &amp; b &lt;b&gt;")), wxNOT_FOUND);
    EXPECT_EQ(html.Find(wxS("' onmouseover")), wxNOT_FOUND);
    // A line break in the text becomes a real <br>, so the escaping must not apply to that tag, or
    // the reader would see it as text.
    EXPECT_NE(html.Find(wxS("line1<br>line2")), wxNOT_FOUND);
    EXPECT_NE(html.Find(wxS("style='width: 300px;'")), wxNOT_FOUND);

    SMetabolicWebHeader h;
    h.name = wxS("<img src=x onerror=alert(1)>");
    h.sex = wxS("Male");
    h.age = 30;
    h.height_cm = 160;
    h.weight_kg = 80;
    h.title = wxS("</span><script>");
    // Combines a line break with angle brackets: the break must turn into a tag while the brackets
    // around the 3 are escaped.
    h.address = wxS("Lab 1\nMain Street <3>");
    h.date = wxS("01/02/26");
    const wxString header = MetabolicWebHeaderHtml(h);
    EXPECT_EQ(header.Find(wxS("<img src=x")), wxNOT_FOUND);
    EXPECT_EQ(header.Find(wxS("<script>")), wxNOT_FOUND);
    EXPECT_NE(header.Find(wxS("<td>Lab 1<br>Main Street &lt;3&gt;</td>")), wxNOT_FOUND) << header;
    // Metric values are repeated in other units: 160 / 2.54 = 62.9921 inches, and the 80 kg are
    // given as 176 lb.
    EXPECT_NE(header.Find(wxS("<td>Height:160 cm (62.9921 in)</td><td>Weight:80 kg (176 lb)</td>")), wxNOT_FOUND);
    h.address.clear();
    // An empty address gives the placeholder text, so the cell is never blank.
    EXPECT_NE(MetabolicWebHeaderHtml(h).Find(wxS("<td>Your address here<br></td>")), wxNOT_FOUND);
    // The fixed length notices characters added to or dropped from the page head; an intended
    // change of that text needs a new number here.
    EXPECT_EQ(MetabolicWebPageHead().length(), 346u);
}

TEST(MetabolicReportTest, DefaultSections)
{
    CMetabolicReport report;
    for (int i = 0; i < CMetabolicReport::SECTIONS; ++i)
    {
        // Walks through every section, so those that start switched off are checked too, and a
        // changed default fails with its index.
        const bool on = i <= 10 || i == 16 || i == 17 || i == 22;
        EXPECT_EQ(report.IsSectionOn(i), on) << i;
    }
    EXPECT_EQ(report.m_title, wxS("Fitness Assessment Report"));
    EXPECT_EQ(report.m_graph_width, 300);
}

TEST(MetabolicReportFilesTest, FolderRemovalNeverFollowsLinksAndAsksForForeignFolders)
{
    TempDir dir;
    wxString error;
    // A link in the folder's place: the link goes, its target and content stay.
    fs::create_directories(dir.path / "elsewhere");
    Touch(dir.path / "elsewhere" / "keep.txt");
    fs::create_directory_symlink(dir.path / "elsewhere", dir.path / "r_files");
    EXPECT_TRUE(MetabolicReportFiles::RemoveFolder(dir / "r_files", {}, error));
    // symlink_status looks at the link itself. A plain exists follows the link and would report
    // false for one that is still there but points nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "r_files")));
    EXPECT_TRUE(fs::exists(dir.path / "elsewhere" / "keep.txt"));

    // A folder the program did not write: asked; "no" keeps it.
    fs::create_directories(dir.path / "mine_files");
    Touch(dir.path / "mine_files" / "photo.jpg");
    int asked = 0;
    // The callback counts the call and then returns its answer through the comma operator, so both
    // the question and the effect of a refusal can be checked.
    EXPECT_FALSE(MetabolicReportFiles::RemoveFolder(dir / "mine_files", [&](const wxString&) { return ++asked, false; },
                                                    error));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::exists(dir.path / "mine_files" / "photo.jpg"));
    // A refusal is reported as a failure with a text, so the caller has something to show.
    EXPECT_FALSE(error.empty());
    // "yes" removes it.
    EXPECT_TRUE(MetabolicReportFiles::RemoveFolder(dir / "mine_files", [&](const wxString&) { return ++asked, true; },
                                                   error));
    EXPECT_FALSE(fs::exists(dir.path / "mine_files"));

    // A folder the program wrote is removed without asking; a link inside it is not followed.
    ASSERT_TRUE(MetabolicReportFiles::CreateFolder(dir / "ours_files", error));
    // The folder gets a link to "elsewhere", and a removal that followed it would delete keep.txt.
    // No callback is passed, so the removal has to succeed on the marker that CreateFolder leaves
    // in its folders.
    fs::create_directory_symlink(dir.path / "elsewhere", dir.path / "ours_files" / "link");
    EXPECT_TRUE(MetabolicReportFiles::RemoveFolder(dir / "ours_files", {}, error));
    EXPECT_FALSE(fs::exists(dir.path / "ours_files"));
    EXPECT_TRUE(fs::exists(dir.path / "elsewhere" / "keep.txt"));

    // A plain file of that name stays.
    Touch(dir.path / "file_files");
    // The function removes folders and links only. A file in the folder's place makes it return
    // false, again with no callback to ask.
    EXPECT_FALSE(MetabolicReportFiles::RemoveFolder(dir / "file_files", {}, error));
    EXPECT_TRUE(fs::exists(dir.path / "file_files"));
}

TEST(MetabolicReportFilesTest, FoldersAreCreatedOwnerWritableOnly)
{
    TempDir dir;
    wxString error;
    // Even under a permissive umask, nested folders the program creates are rwxr-xr-x.
    const mode_t before = ::umask(0);
    // The parent comes first, since the second folder lies inside it. The result is kept in a
    // variable and asserted only after the umask is restored, because the umask holds for the
    // whole process and an ASSERT returns at once.
    const bool made = MetabolicReportFiles::CreateFolder(dir / "results", error) &&
                      MetabolicReportFiles::CreateFolder(dir / "results/images", error);
    ::umask(before);
    ASSERT_TRUE(made) << error;
    for (const char* folder : {"results", "results/images"})
        EXPECT_EQ(fs::status(dir.path / folder).permissions() & fs::perms::all, fs::perms(0755)) << folder;
    // A folder that was there keeps its rights and is not marked as the program's.
    fs::create_directories(dir.path / "open");
    fs::permissions(dir.path / "open", fs::perms(0700));
    // An existing folder counts as success, and its 0700 must not be widened to 0755.
    ASSERT_TRUE(MetabolicReportFiles::CreateFolder(dir / "open", error));
    EXPECT_EQ(fs::status(dir.path / "open").permissions() & fs::perms::all, fs::perms(0700));
    // Without the marker the folder stays foreign, so a later RemoveFolder asks before deleting
    // what the user keeps there.
    EXPECT_FALSE(fs::exists(dir.path / "open" / MetabolicReportFiles::MARKER));
    EXPECT_TRUE(fs::exists(dir.path / "results" / MetabolicReportFiles::MARKER));
}

TEST(MetabolicReportFilesTest, SaveWebPagePointsImagesIntoItsFolder)
{
    TempDir dir;
    wxString error;
    fs::create_directories(dir.path / "images");
    Touch(dir.path / "images" / "metabolic.jpg", "\xFF\xD8\xFF\xE0");
    // A text file beside the picture shows that only image files are copied to the page's folder.
    Touch(dir.path / "images" / "notes.txt");
    const wxString images = dir / "images";
    // The page names the picture by its full path in the working folder. SaveWebPage has to
    // replace that folder and the separator with "report_files/", a relative path, so the page
    // still finds its pictures when both are moved together.
    const wxString page = wxS("<img src='") + images + wxFileName::GetPathSeparator() + wxS("metabolic.jpg'>");
    ASSERT_TRUE(MetabolicReportFiles::SaveWebPage(dir / "report.html", page, images, {}, error)) << error;
    std::ifstream in(dir.path / "report.html");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<img src='report_files/metabolic.jpg'>");
    EXPECT_TRUE(fs::exists(dir.path / "report_files" / "metabolic.jpg"));
    EXPECT_FALSE(fs::exists(dir.path / "report_files" / "notes.txt"));
    EXPECT_TRUE(MetabolicReportFiles::IsImageFile(dir / "report_files/metabolic.jpg"));
    EXPECT_FALSE(MetabolicReportFiles::IsImageFile(dir / "images/notes.txt"));
    // A foreign folder of the page's name kept: the page is not written either.
    fs::create_directories(dir.path / "other_files");
    Touch(dir.path / "other_files" / "mine.txt");
    // The folder is settled before the page is written. If the user keeps the foreign folder, no
    // page appears that points to pictures which are not there.
    EXPECT_FALSE(MetabolicReportFiles::SaveWebPage(dir / "other.html", page, images,
                                                   [](const wxString&) { return false; }, error));
    EXPECT_FALSE(fs::exists(dir.path / "other.html"));
    EXPECT_TRUE(fs::exists(dir.path / "other_files" / "mine.txt"));
    // Saving again replaces the folder the program wrote, without asking.
    ASSERT_TRUE(MetabolicReportFiles::SaveWebPage(dir / "report.html", page, images,
                                                  [](const wxString&) { ADD_FAILURE(); return false; }, error));
}

} // namespace MetabolicAnalysisTestFile
