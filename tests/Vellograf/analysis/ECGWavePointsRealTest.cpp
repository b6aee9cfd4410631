// The ECG window's wave points on every real record in tests/fixtures/real, imported
// through the menus as a user imports them (File > Import, "No" to the current
// settings), each ECG lead calculated over "Current Block" with the "Human" preset and
// at the window's own settings.
//
// The beats each group's wave points are compared with, and the leads, come from
// tests/fixtures/analysis/real_ecg_waves.py (MNE reads the records, SciPy finds the beats
// most leads show and lines each lead's beats up on its median beat). The marks below
// were read by eye on that script's plots (--plot) of each lead's median beat, in ms from
// those beat times; a mark is left out where the trace shows no clear point (a QRS that
// is a burst of small deflections, a P wave that a rhythm without P waves lacks, a T wave
// that melts into the next wave). A new record in the folder is checked as a whole
// (the T wave, QT and QRS of every group within a heart's bounds) without a mark.
#include "ECGRealRecordFixture.h"

#include "analysis/ECGParameterTables.h"

#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ECGWavePointsRealTestFile
{

namespace
{
// The leads of each record and each lead's beat times (s), made by Python once per
// test process.
struct CReference
{
    std::string error;
    std::map<std::string, std::vector<std::string>> leads; // record -> its ECG leads
    std::map<std::string, std::vector<double>> beats;      // "record lead" -> beat times
};

const CReference& Reference()
{
    static CTempDir folder;
    static CReference reference = [] {
        CReference r;
        r.error = real_records::RunScript("real_ecg_waves.py", folder.Str());
        std::ifstream listing(folder.Str() + "/leads.txt");
        for (std::string record, lead; r.error.empty() && listing >> record >> lead;)
        {
            r.leads[record].push_back(lead);
            std::ifstream in(folder.Str() + "/" + record + "_" + lead + ".txt");
            double rate = 0.0;
            in >> rate;
            for (double t; in >> t;)
                r.beats[record + " " + lead].push_back(t);
        }
        return r;
    }();
    return reference;
}

// The wave points read on the plots (ms from the lead's beat times); NAN: not read.
struct CMarks
{
    const char* record;
    const char* lead;
    double pBegin, pEnd, qrsBegin, qrsEnd, tPeak, tEnd;
    // Noisy traces (bursts of noise in the averages of five beats the window measures,
    // a QRS that is a burst): the marks are read to within 30 ms, not 20.
    bool noisy = false;
};
constexpr double N = NAN;
const CMarks MARKS[] = {
    {"s0010_re", "v4", -201, -101, -39, 92, 304, 369},
    {"s0010_re", "i", -178, -98, -48, 97, 277, 372},
    // P wave from about 230 to 120 ms before the deepest point of the QS complex (R).
    {"s0010_re", "ii", -215, -105, -53, 77, 260, N},
    {"s0010_re", "v2", N, N, -40, 87, 295, 375},
    {"s0010_re", "v5", N, -92, -39, 88, 273, N},
    {"a103l", "II", -166, -62, -46, 44, 156, 236},
    {"a103l", "V", -162, N, -49, 51, 166, 251},
    {"03700181", "MCL1", N, N, -63, 80, 217, 292},
    {"s00001_13", "II", -202, N, N, 43, 243, 328},
    {"s00001_13", "V", -205, N, N, 40, 145, N},
    {"s25047_15", "II", N, N, -48, N, N, 305, true},
    {"s25047_15", "V", N, N, -32, 112, 270, 350, true},
    {"v102s", "II", -161, -61, N, N, 245, 337, true},
    {"v102s", "V", -179, -101, N, N, 199, 304, true},
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

double Share(const std::vector<std::vector<double>>& rows, bool (*holds)(const std::vector<double>&))
{
    return rows.empty() ? 0.0
                        : static_cast<double>(std::count_if(rows.begin(), rows.end(), holds)) /
                              static_cast<double>(rows.size());
}

class ECGWavePointsRealTest : public CECGRealRecordFixture
{
protected:
    // Imports a record (a copy in the test's folder; inverted: every signal read the
    // other way round, as with the electrodes swapped).
    void Import(const std::string& record, bool inverted = false)
    {
        ImportRecord(real_records::Folder() / (record + ".edf"), inverted);
    }

    // The lead chosen, "Current Block", "Calculate".
    static bool Calculate(CECGcalculationsdialog* dialog, const std::string& lead)
    {
        if (!ecg_window::ChooseChannel(dialog, wxString::FromUTF8(lead)))
            return false;
        ecg_window::CalculateBlock(dialog);
        return true;
    }
};
} // namespace

// With the "Human" preset every group's average beat of every lead has a T wave of its
// own (no T begin, peak and end together: 60 ms or more in nine groups of ten), a QT of
// 200 to 600 ms within its R-R interval and a QRS of 40 to 250 ms; on the leads read,
// each wave point lies where it was read (the median over the groups within 20 ms, and
// four groups of five within 30 ms; on noisy traces the median within 30 ms).
TEST_F(ECGWavePointsRealTest, WavePointsLieWhereAReaderPutsThemWithTheHumanPreset)
{
    using namespace ECGParameters;
    const CReference& reference = Reference();
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    ASSERT_FALSE(reference.leads.empty());
    const size_t points[] = {P_BEGIN, P_END, Q_BEGIN, S_END, T_PEAK, T_END};
    const char* names[] = {"Pb", "Pe", "Qb", "Se", "T", "Te"};
    for (const auto& [record, leads] : reference.leads)
    {
        ASSERT_NO_FATAL_FAILURE(Import(record));
        CECGcalculationsdialog* dialog = OpenECGWindow();
        ASSERT_NE(dialog, nullptr);
        ecg_window::LoadPreset(dialog, 1);
        for (const std::string& lead : leads)
        {
            SCOPED_TRACE(record + " " + lead);
            ASSERT_TRUE(Calculate(dialog, lead));
            const std::vector<std::vector<double>>& rows = dialog->m_results;
            ASSERT_GE(rows.size(), 5u);
            const double rate = dialog->m_sample_rate;

            EXPECT_GE(Share(rows, [](const std::vector<double>& r) { return r[11] >= 60.0; }), 0.9)
                << "T duration 60 ms or more";
            EXPECT_GE(Share(rows, [](const std::vector<double>& r)
                            { return r[QT] >= 200.0 && r[QT] <= 600.0 && (r[RR_INTERVAL] <= 0.0 || r[QT] < r[RR_INTERVAL]); }),
                      0.95)
                << "QT of 200 to 600 ms, within R-R";
            EXPECT_GE(Share(rows, [](const std::vector<double>& r) { return r[QRS] >= 40.0 && r[QRS] <= 250.0; }), 0.95)
                << "QRS of 40 to 250 ms";

            // Each group's wave points against the lead's beat nearest its first beat.
            const std::vector<double>& beats = reference.beats.at(record + " " + lead);
            const CMarks* marks = nullptr;
            for (const CMarks& m : MARKS)
                if (record == m.record && lead == m.lead)
                    marks = &m;
            std::vector<double> errors[6];
            for (const std::vector<double>& row : rows)
            {
                const auto nearest = std::min_element(beats.begin(), beats.end(), [&row](double a, double b)
                                                      { return std::fabs(a - row[TIME_AT_R]) < std::fabs(b - row[TIME_AT_R]); });
                if (!marks || nearest == beats.end() || std::fabs(*nearest - row[TIME_AT_R]) > 0.1)
                    continue;
                const double read[] = {marks->pBegin, marks->pEnd, marks->qrsBegin, marks->qrsEnd, marks->tPeak,
                                       marks->tEnd};
                for (size_t k = 0; k < 6; ++k)
                    if (!std::isnan(read[k]))
                        errors[k].push_back((row[TIME_AT_R] - *nearest) * 1000.0 +
                                            (row[points[k]] - row[R_PEAK]) * 1000.0 / rate - read[k]);
            }
            std::ostringstream line;
            line << "REAL " << record << " ECG-waves " << lead << " Human:";
            const auto median = [&rows](size_t entry)
            {
                std::vector<double> v;
                for (const std::vector<double>& r : rows)
                    v.push_back(r[entry]);
                return Median(v);
            };
            line << " PR=" << median(PR) << " QRS=" << median(QRS) << " QT=" << median(QT) << " P=" << median(12)
                 << " T=" << median(11);
            if (marks)
                for (size_t k = 0; k < 6; ++k)
                {
                    if (errors[k].empty())
                        continue;
                    const double m = Median(errors[k]);
                    std::vector<double> sizes;
                    for (double e : errors[k])
                        sizes.push_back(std::fabs(e));
                    const double most = Quantile(sizes, 0.8);
                    line << " " << names[k] << "=" << std::lround(m) << "/" << std::lround(most);
                    // (A lead's own peaks miss some beats of v102s, where the T wave on II
                    // is taller than the QRS: a third of its groups are compared.)
                    EXPECT_GE(3 * errors[k].size(), rows.size()) << names[k] << ": groups next to a beat read";
                    EXPECT_LE(std::fabs(m), marks->noisy ? 30.0 : 20.0) << names[k] << " median error";
                    if (!marks->noisy)
                        EXPECT_LE(most, 30.0) << names[k] << ": four groups of five";
                }
            std::cout << line.str() << "\n";
        }
        dialog->Close(true);
        wxTheApp->ProcessIdle();
    }
}

// At the window's own settings (a small animal's: Maximum R-T 200 ms, QRS width 35 ms,
// Maximum P-R 100 ms) no lead of any record has its waves held, upright or with its
// electrodes swapped: the status line says which setting to change. With the "Human"
// preset the T wave of every lead ends within Maximum R-T, which the status no longer
// names.
TEST_F(ECGWavePointsRealTest, TheStatusSaysWhenTheSettingsCannotHoldTheWaves)
{
    const CReference& reference = Reference();
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    for (const auto& [record, leads] : reference.leads)
        for (bool inverted : {false, true})
        {
            ASSERT_NO_FATAL_FAILURE(Import(record, inverted));
            CECGcalculationsdialog* dialog = OpenECGWindow();
            ASSERT_NE(dialog, nullptr);
            for (bool human : {false, true})
            {
                if (human)
                    ecg_window::LoadPreset(dialog, 1);
                for (const std::string& lead : leads)
                {
                    SCOPED_TRACE(record + " " + lead + (inverted ? " inverted" : " upright") +
                                 (human ? " Human" : " defaults"));
                    ASSERT_TRUE(Calculate(dialog, lead));
                    // (The note is broken into lines of the status line's width.)
                    wxString status = dialog->m_status_text->GetLabel();
                    status.Replace("\n", " ");
                    if (human)
                        EXPECT_FALSE(status.Contains("Maximum R-T")) << status;
                    else
                        EXPECT_TRUE(status.Contains("Settings do not hold these waves:") &&
                                    (status.Contains("(200 ms)") || status.Contains("(35 ms)") ||
                                     status.Contains("(100 ms)")))
                            << status;
                }
            }
            dialog->Close(true);
            wxTheApp->ProcessIdle();
        }
}

} // namespace ECGWavePointsRealTestFile
