// The blood-pressure window's lines of the real-records table: every record of
// tests/fixtures/real imported as a user imports it (File > Import, "No" to the
// current settings), shown whole, the window opened from its menu (on one of them) at
// its defaults on each pressure (mmHg, kPa, cmH2O) or pulse wave (PLETH, PPG, PULSE) the
// record holds, the cursors at the ends of the display, and "Calculate". No file name is
// written here: a record dropped into the folder is scored as it comes.
//
// The references come from tests/fixtures/analysis/real_bp_reference.py (MNE reads the
// EDF, SciPy finds the beats on two ECG leads, or two detectors on one, and the pulse
// feet after them; checked by eye on its plots): the heart's rate of each beat, the
// stretches where the sources disagree (scored neither way) and the stretches of each
// pressure that hold no pulse to measure (flushes, a line at zero, a sensor off, a
// pressure out of range). A row is the cycle from its time (the upstroke's onset) for
// 60 / its HR seconds; it is matched to the beat whose R wave lies nearest one transit
// time before it, and is within 10 bpm when its HR is that beat's rate (60 s over its
// R-R interval) within 10. The reference's cycles are its beats' intervals, shifted by
// the transit time, that cross no stretch left out or disagreed on.
//
// Each record prints one line per pressure:
//   REAL <record> BP <signal> defaults: rows= ref= within10= HR= refHR= leftout= refleftout= allrows= timeoff=
// (rows: those outside the stretches disagreed on; allrows: every row; timeoff: rows whose
// next row is the next cycle but does not start where its DURc ends) and must hold: at
// least 95 % of the scored rows within 10 bpm, as many rows as the reference's cycles
// within 3 %, no more than 2 % of the rows across a stretch the reference leaves out,
// where the reference leaves out a second or more the status line saying so with at
// least half as much, and no row's time off the point its DURc counts from.
//
// With the record's first ECG lead chosen and "Use ECG for Detecting ED" (end diastole
// the R wave of the beat whose pulse the cycle holds), a line
//   REAL <record> BP <signal> ECG <lead>: allrows= negative= EDPnearPmin=
// must show no negative duration (DURs, DURd, DURc, FillT, T:ES-ED, TT Peak, ET, IVT) in
// any row, and for a pressure the end-diastolic pressure within 20 mmHg of Pmin on at
// least 95 % of them (a pulse wave has no end-diastolic pressure to judge).
#include "BPWindowSteps.h"
#include "RealRecordFixture.h"
#include "OneChannelRecording.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "analysis/bloodpressure/BPcalculationsdialog.h"
#include "charts/ChartEvents.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/combobox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace BPRealRecordsTestFile
{

namespace
{
constexpr int OFFLINE_BP_COMMAND = 11136;

using CStretches = std::vector<std::pair<double, double>>;

// What the reference script wrote for one record.
struct CReference
{
    std::string error;
    std::vector<std::string> signals; // labels, in the record's order
    std::map<std::string, std::string> kind; // "pressure" or "pulse"
    std::vector<std::string> ecg;     // its ECG leads
    std::vector<double> beats;
    CStretches unreadable;
    std::map<std::string, double> delay;
    std::map<std::string, CStretches> artifacts, disagree;
};

CReference ReferenceOf(const std::filesystem::path& edf, const CTempDir& folder)
{
    CReference r;
    const std::string out = (folder.Path() / (edf.stem().string() + ".txt")).string();
    const std::string script = (std::filesystem::path(FixturesFolder()) / "analysis" / "real_bp_reference.py").string();
    const std::string command = "/usr/bin/python3 '" + script + "' '" + edf.string() + "' '" + out + "' > '" + out +
                                ".log' 2>&1";
    if (std::system(command.c_str()) != 0)
    {
        std::ifstream log(out + ".log");
        r.error = "the reference could not be made: " + std::string(std::istreambuf_iterator<char>(log), {});
        return r;
    }
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string kind, label;
        words >> kind;
        double a = 0.0, b = 0.0;
        std::string what;
        if (kind == "signal" && words >> label >> what)
        {
            r.signals.push_back(label);
            r.kind[label] = what;
        }
        else if (kind == "ecg" && words >> label)
            r.ecg.push_back(label);
        else if (kind == "beat" && words >> a)
            r.beats.push_back(a);
        else if (kind == "unreadable" && words >> a >> b)
            r.unreadable.emplace_back(a, b);
        else if (kind == "delay" && words >> label >> a)
            r.delay[label] = a;
        else if (kind == "artifact" && words >> label >> a >> b)
            r.artifacts[label].emplace_back(a, b);
        else if (kind == "disagree" && words >> label >> a >> b)
            r.disagree[label].emplace_back(a, b);
    }
    return r;
}

bool Crosses(double a, double b, const CStretches& stretches)
{
    return std::any_of(stretches.begin(), stretches.end(), [&](const auto& s) { return s.first < b && s.second > a; });
}

double Covered(const CStretches& stretches, double from, double to)
{
    CStretches cut;
    for (const auto& [a, b] : stretches)
        if (std::min(b, to) > std::max(a, from))
            cut.emplace_back(std::max(a, from), std::min(b, to));
    std::sort(cut.begin(), cut.end());
    double total = 0.0, reached = from;
    for (const auto& [a, b] : cut)
    {
        if (b > std::max(a, reached))
            total += b - std::max(a, reached);
        reached = std::max(reached, b);
    }
    return total;
}

struct CRow
{
    double time = 0.0, rate = 0.0, duration = 0.0; // s, bpm, ms
};

struct CScore
{
    int rows = 0, reference = 0, scored = 0, within = 0, acrossArtifacts = 0;
    double meanRate = 0.0, referenceRate = 0.0;
};

CScore Score(const std::vector<CRow>& rows, const CReference& ref, const std::string& label, double end)
{
    CScore s;
    CStretches unreadable = ref.unreadable;
    const auto found = ref.disagree.find(label);
    if (found != ref.disagree.end())
        unreadable.insert(unreadable.end(), found->second.begin(), found->second.end());
    const CStretches& artifacts = ref.artifacts.count(label) ? ref.artifacts.at(label) : CStretches();
    const double delay = ref.delay.count(label) ? ref.delay.at(label) : 0.0;
    const std::vector<double>& beats = ref.beats;
    double rateSum = 0.0;
    for (size_t k = 0; k + 1 < beats.size(); ++k)
    {
        const double a = beats[k] + delay, b = beats[k + 1] + delay;
        if (a < 0.0 || b > end || Crosses(a, b, unreadable) || Crosses(a, b, artifacts))
            continue;
        ++s.reference;
        rateSum += 60.0 / (beats[k + 1] - beats[k]);
    }
    s.referenceRate = s.reference > 0 ? rateSum / s.reference : 0.0;
    double sum = 0.0;
    for (const CRow& row : rows)
    {
        sum += row.rate;
        const double e = row.time + (row.rate > 0.0 ? 60.0 / row.rate : 1.0);
        if (Crosses(row.time, e, unreadable))
            continue;
        ++s.rows;
        s.acrossArtifacts += Crosses(row.time, e, artifacts) ? 1 : 0;
        if (beats.size() < 2)
            continue;
        const auto near = std::min_element(beats.begin(), beats.end(), [&](double x, double y) {
            return std::fabs(x + delay - row.time) < std::fabs(y + delay - row.time);
        });
        const size_t k = static_cast<size_t>(near - beats.begin());
        if (k + 1 >= beats.size())
            continue;
        const double rr = beats[k + 1] - beats[k];
        if (std::fabs(beats[k] + delay - row.time) <= 0.35 * rr && Crosses(beats[k], beats[k + 1], unreadable))
            continue;
        ++s.scored;
        if (std::fabs(beats[k] + delay - row.time) <= 0.35 * rr && std::fabs(row.rate - 60.0 / rr) <= 10.0)
            ++s.within;
    }
    s.meanRate = rows.empty() ? 0.0 : sum / static_cast<double>(rows.size());
    return s;
}

// The seconds the status line says were left out, 0 when it says none.
double LeftOutSaid(const wxString& status)
{
    const int at = status.Find(wxS(" s left out"));
    if (at == wxNOT_FOUND)
        return 0.0;
    const wxString before = status.Left(static_cast<size_t>(at));
    double seconds = 0.0;
    before.AfterLast(' ').ToCDouble(&seconds);
    return seconds;
}

class BPRealRecordsTest : public CRealRecordFixture
{
protected:
    // Imports a copy of a record as a user does and shows all of it.
    void Import(const std::filesystem::path& file)
    {
        ASSERT_NO_FATAL_FAILURE(ImportRecord(file));
        ShowWhole();
    }
};
} // namespace

TEST_F(BPRealRecordsTest, EveryPressureOfEveryRealRecord)
{
    CTempDir references;
    const std::vector<std::filesystem::path> records = real_records::Records();
    ASSERT_FALSE(records.empty());
    int lines = 0;
    for (const std::filesystem::path& record : records)
    {
        SCOPED_TRACE(record.filename().string());
        const CReference ref = ReferenceOf(record, references);
        ASSERT_TRUE(ref.error.empty()) << ref.error;
        if (ref.signals.empty())
            continue;
        ASSERT_NO_FATAL_FAILURE(Import(record));
        const double end = Module().GetBlockList().front().GetDurationSeconds();
        Command(OFFLINE_BP_COMMAND);
        auto* dialog = dynamic_cast<CBPcalculationsdialog*>(m_frame->GetAnalysisDialog(1));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(bp_window::Settle(dialog));
        // It opens on a pressure, or a pulse wave where the record has no pressure.
        const std::string opened = dialog->m_pressure_channel_combos[0]->GetStringSelection().ToStdString();
        EXPECT_NE(std::find(ref.signals.begin(), ref.signals.end(), opened), ref.signals.end()) << opened;
        for (const std::string& label : ref.signals)
        {
            SCOPED_TRACE(label);
            ASSERT_NO_FATAL_FAILURE(bp_window::Choose(dialog, dialog->m_pressure_channel_combos[0],
                                                      CBPcalculationsdialog::ID_PRESSURE_CHANNEL_1,
                                                      wxString::FromUTF8(label)));
            ASSERT_NO_FATAL_FAILURE(bp_window::CalculateBetweenEnds(dialog));

            CResultsSheet& sheet = *dialog->m_results_sheet;
            const int time = SheetColumn(sheet, "Time"), hr = SheetColumn(sheet, "HR"),
                      durc = SheetColumn(sheet, "DURc");
            ASSERT_GE(std::min({time, hr, durc}), 0);
            std::vector<CRow> rows;
            for (int r = 0; r < dialog->m_row_count; ++r)
            {
                CRow row;
                ASSERT_TRUE(sheet.GetCellText(r + 1, time).ToCDouble(&row.time)) << sheet.GetCellText(r + 1, time);
                ASSERT_TRUE(sheet.GetCellText(r + 1, hr).ToCDouble(&row.rate)) << sheet.GetCellText(r + 1, hr);
                ASSERT_TRUE(sheet.GetCellText(r + 1, durc).ToCDouble(&row.duration)) << sheet.GetCellText(r + 1, durc);
                rows.push_back(row);
            }
            // Where the next row is the next cycle, it starts where this one's DURc ends
            // (both cells are rounded to the millisecond).
            int timeOff = 0;
            for (size_t r = 0; r + 1 < rows.size(); ++r)
            {
                const double next = rows[r + 1].time - rows[r].time, duration = rows[r].duration / 1000.0;
                if (next < 1.5 * duration && std::fabs(next - duration) > 0.0021)
                    ++timeOff;
            }
            const wxString status = dialog->m_status_text->GetLabel();
            const CScore s = Score(rows, ref, label, end);
            const double leftOut = LeftOutSaid(status);
            const double referenceLeftOut =
                Covered(ref.artifacts.count(label) ? ref.artifacts.at(label) : CStretches(), 0.0, end);
            std::printf("REAL %s BP %s defaults: rows=%d ref=%d within10=%.3f HR=%.1f refHR=%.1f leftout=%.1fs "
                        "refleftout=%.1fs allrows=%d timeoff=%d\n",
                        record.stem().string().c_str(), label.c_str(), s.rows, s.reference,
                        s.scored > 0 ? static_cast<double>(s.within) / s.scored : 0.0, s.meanRate, s.referenceRate,
                        leftOut, referenceLeftOut, dialog->m_row_count, timeOff);
            ++lines;
            ASSERT_GT(s.reference, 0);
            EXPECT_GE(s.within, 0.95 * s.scored) << s.within << " of " << s.scored << "; " << status;
            EXPECT_LE(std::abs(s.rows - s.reference), 0.03 * s.reference) << status;
            EXPECT_LE(s.acrossArtifacts, 0.02 * s.rows) << status;
            EXPECT_EQ(timeOff, 0);
            if (referenceLeftOut >= 1.0)
                EXPECT_GE(leftOut, 0.5 * referenceLeftOut) << status;

            if (ref.ecg.empty())
                continue;
            // The same with end diastole from the ECG.
            wxComboBox* ecg = dialog->m_ecg_channel_combo;
            ASSERT_NO_FATAL_FAILURE(bp_window::Choose(dialog, ecg, CBPcalculationsdialog::ID_ECG_CHANNEL,
                                                      wxString::FromUTF8(ref.ecg.front())));
            dialog->m_edp_detection_combo->SetSelection(1); // "Use ECG for Detecting ED"
            ASSERT_NO_FATAL_FAILURE(bp_window::CalculateBetweenEnds(dialog));
            int negative = 0, near = 0;
            const char* durations[] = {"DURs", "DURd", "DURc", "FillT", "T:ES-ED", "P1:TT Peak", "P1:ET", "P1:IVT"};
            const int edp = SheetColumn(sheet, "P1:EDP"), pmin = SheetColumn(sheet, "P1:Pmin");
            ASSERT_GE(std::min(edp, pmin), 0);
            for (int r = 0; r < dialog->m_row_count; ++r)
            {
                bool any = false;
                for (const char* name : durations)
                {
                    const int column = SheetColumn(sheet, name);
                    ASSERT_GE(column, 0) << name;
                    double v = 0.0;
                    ASSERT_TRUE(sheet.GetCellText(r + 1, column).ToCDouble(&v)) << name;
                    any = any || v < 0.0;
                }
                negative += any ? 1 : 0;
                double e = 0.0, low = 0.0;
                ASSERT_TRUE(sheet.GetCellText(r + 1, edp).ToCDouble(&e));
                ASSERT_TRUE(sheet.GetCellText(r + 1, pmin).ToCDouble(&low));
                near += e - low <= 20.0 ? 1 : 0;
            }
            const int counted = std::max(dialog->m_row_count, 1);
            std::printf("REAL %s BP %s ECG %s: allrows=%d negative=%d EDPnearPmin=%.3f\n", record.stem().string().c_str(),
                        label.c_str(), ref.ecg.front().c_str(), dialog->m_row_count, negative,
                        static_cast<double>(near) / counted);
            EXPECT_GT(dialog->m_row_count, 0);
            EXPECT_EQ(negative, 0);
            if (ref.kind.at(label) == "pressure")
                EXPECT_GE(near, 0.95 * dialog->m_row_count);
            // Back to the window's defaults for the next pressure.
            ecg->SetSelection(0);
            wxCommandEvent none(wxEVT_COMBOBOX, CBPcalculationsdialog::ID_ECG_CHANNEL);
            none.SetEventObject(ecg);
            dialog->GetEventHandler()->ProcessEvent(none);
            dialog->m_edp_detection_combo->SetSelection(wxNOT_FOUND);
        }
        dialog->Close(true);
        wxTheApp->ProcessIdle();
    }
    EXPECT_GT(lines, 0);
}

} // namespace BPRealRecordsTestFile
