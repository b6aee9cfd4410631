// The ECG window on two real records imported through the menus as a user imports
// them (File > Import, "No" to the current settings), at the window's own settings
// with the data range "Current Block":
//   tests/fixtures/real/a103l.edf: an ICU bedside monitor at 250/s, leads II and V,
//     330 s of a fast sinus rhythm with muscle noise, movement and saturation;
//   tests/fixtures/real/s0010_re.edf: a PTB diagnostic record at 1000/s, the 12
//     standard leads and 3 Frank leads, 38.4 s.
// Reference beats come from MNE and SciPy (tests/fixtures/analysis/real_ecg_beats.py);
// the wave points of lead v4 were marked by hand on a plot of its first five beats.
// Each record is also imported with its electrodes swapped: a copy whose EDF header
// gives each ECG signal's physical range the other way round.
#include "ECGRealRecordFixture.h"
#include "ECGWindowSteps.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "support/RealEcg.h"
#include "support/TestPaths.h"

#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGParameterTables.h"
#include "analysis/ECGSettings.h"
#include "analysis/ecg/ECGCalculationsDialog.h"
#include "datamodule/DataModule.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/choicdlg.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ECGRealRecordsTestFile
{

namespace
{
// The reference beats, made by Python once per test process.
struct CReference
{
    std::string error;
    std::map<std::string, std::vector<double>> beats;
    std::vector<std::pair<double, double>> artifacts; // a103l's stretches without a beat to tell
};

const CReference& Reference()
{
    static CTempDir folder;
    static CReference reference = [] {
        CReference r;
        r.error = real_records::RunScript("real_ecg_beats.py", folder.Str());
        if (!r.error.empty())
            return r;
        for (const char* name : {"a103l", "s0010"})
        {
            std::ifstream in(folder.Str() + "/" + name + "_beats.txt");
            for (double t; in >> t;)
                r.beats[name].push_back(t);
        }
        std::ifstream in(folder.Str() + "/a103l_artifacts.txt");
        for (double a, b; in >> a >> b;)
            r.artifacts.emplace_back(a, b);
        return r;
    }();
    return reference;
}

// A copy of an EDF record whose signal `signal` holds its value at `seconds` from
// there to the end, as a lead that comes off leaves it (the digital values of every
// data record rewritten; the header stays).
bool WriteFlatAfter(const std::filesystem::path& from, const std::filesystem::path& to, int signal, double seconds)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 256)
        return false;
    const int count = std::atoi(bytes.substr(252, 4).c_str());
    const int records = std::atoi(bytes.substr(236, 8).c_str());
    const double duration = std::strtod(bytes.substr(244, 8).c_str(), nullptr);
    if (signal >= count || records <= 0 || !(duration > 0.0))
        return false;
    std::vector<int> samples(static_cast<size_t>(count));
    const size_t samplesField = 256 + static_cast<size_t>(count) * (16 + 80 + 8 + 8 + 8 + 8 + 8 + 80);
    for (int k = 0; k < count; ++k)
        samples[static_cast<size_t>(k)] = std::atoi(bytes.substr(samplesField + static_cast<size_t>(k) * 8, 8).c_str());
    size_t record = 0, before = 0;
    for (int k = 0; k < count; ++k)
    {
        record += static_cast<size_t>(samples[static_cast<size_t>(k)]) * 2;
        if (k < signal)
            before += static_cast<size_t>(samples[static_cast<size_t>(k)]) * 2;
    }
    const size_t data = 256 + static_cast<size_t>(count) * 256;
    if (bytes.size() < data + record * static_cast<size_t>(records))
        return false;
    const int perRecord = samples[static_cast<size_t>(signal)];
    const auto at = static_cast<int64_t>(seconds * perRecord / duration);
    std::string held;
    for (int64_t i = 0; i < static_cast<int64_t>(records) * perRecord; ++i)
    {
        const size_t offset = data + static_cast<size_t>(i / perRecord) * record + before +
                              static_cast<size_t>(i % perRecord) * 2;
        if (i == at)
            held = bytes.substr(offset, 2);
        else if (i > at)
            bytes.replace(offset, 2, held);
    }
    std::ofstream out(to, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

class ECGRealRecordsTest : public CECGRealRecordFixture
{
protected:
    // Imports a record (a copy in the test's folder) as a user does; inverted, its
    // first `ecgSignals` signals read the other way round.
    void Import(const std::string& file, bool inverted, int ecgSignals)
    {
        ImportRecord(real_records::Folder() / file, inverted, ecgSignals);
    }

    CECGcalculationsdialog* Open() { return OpenECGWindow(); }

    // Chooses the ECG channel by its title, as the user does in the list.
    bool ChooseChannel(CECGcalculationsdialog* dialog, const wxString& title)
    {
        return ecg_window::ChooseChannel(dialog, title);
    }

    // "Current Block", then "Calculate".
    void CalculateBlock(CECGcalculationsdialog* dialog)
    {
        dialog->m_data_range_combo->SetSelection(1);
        dialog->RequestBeatDetection();
        ecg_window::Calculate(dialog);
    }

    static std::vector<double> BeatTimes(const CECGcalculationsdialog* dialog)
    {
        std::vector<double> times;
        for (int i = 0; i < dialog->m_groups.RealCycleCount(); ++i)
            times.push_back(dialog->m_groups.m_cycles[static_cast<size_t>(i)].m_time);
        return times;
    }

};

// ---- The real-records table

// One event of a lead's reference (tests/fixtures/analysis/real_ecg_reference.py): a
// beat, no beat, or a stretch that cannot be told; an RS complex's R wave beside a beat.
struct CEvent
{
    double time = 0.0;
    char state = 'u'; // 'b', 'n' or 'u'
    double rWave = -1.0;
};

struct CLeadReference
{
    std::string record;
    std::string label;
    bool clean = false;
    std::vector<CEvent> events;
};

struct CTable
{
    std::string error;
    std::vector<CLeadReference> leads;
};

// Every ECG lead of every record in the real folder, as the script finds them; made
// once per test process.
const CTable& Table()
{
    static CTempDir folder;
    static CTable table = [] {
        CTable t;
        t.error = real_records::RunScript("real_ecg_reference.py", folder.Str());
        if (!t.error.empty())
            return t;
        std::ifstream listing(folder.Str() + "/leads.txt");
        for (std::string line; std::getline(listing, line);)
        {
            std::istringstream fields(line);
            CLeadReference lead;
            std::string index, clean;
            if (!std::getline(fields, lead.record, '\t') || !std::getline(fields, index, '\t') ||
                !std::getline(fields, clean, '\t') || !std::getline(fields, lead.label))
                continue;
            lead.clean = clean == "1";
            std::ifstream events(folder.Str() + "/" + lead.record + "_" + index + ".ref");
            for (std::string time, state, r; events >> time >> state >> r;)
                lead.events.push_back({std::strtod(time.c_str(), nullptr), state[0],
                                       r == "-" ? -1.0 : std::strtod(r.c_str(), nullptr)});
            t.leads.push_back(std::move(lead));
        }
        return t;
    }();
    return table;
}

// A lead's beats as the window found them, scored against its reference: a reference
// beat is found by the first unmatched beat within 0.1 s; a beat matching none is a
// false one unless it lies within 0.3 s of an unreadable event, and a T wave when it
// lies 0.12 to 0.5 s after a reference beat. Of the RS complexes found, the share whose
// beat lies on the R wave (within 17 ms: two samples at 125/s).
struct CLine
{
    int beats = 0, reference = 0, found = 0, missed = 0, extra = 0, tWaves = 0, rs = 0, onR = 0;
    double rate = 0.0, referenceRate = 0.0;
    double Se() const { return found + missed ? static_cast<double>(found) / (found + missed) : 0.0; }
    double Ppv() const { return found + extra ? static_cast<double>(found) / (found + extra) : 0.0; }
    double TWave() const { return found + extra ? static_cast<double>(tWaves) / (found + extra) : 0.0; }
    double OnR() const { return rs ? static_cast<double>(onR) / rs : 1.0; }
};

CLine ScoreLead(const std::vector<CEvent>& events, std::vector<double> marks)
{
    std::sort(marks.begin(), marks.end());
    std::vector<bool> used(marks.size(), false);
    std::vector<double> beats, unreadable;
    CLine line;
    line.beats = static_cast<int>(marks.size());
    for (const CEvent& e : events)
    {
        if (e.state == 'u')
        {
            unreadable.push_back(e.time);
            continue;
        }
        if (e.state != 'b')
            continue;
        beats.push_back(e.time);
        auto k = static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), e.time - 0.1) - marks.begin());
        for (; k < marks.size() && marks[k] <= e.time + 0.1 && used[k]; ++k)
            ;
        if (k < marks.size() && marks[k] <= e.time + 0.1)
        {
            used[k] = true;
            ++line.found;
            if (e.rWave >= 0.0)
            {
                ++line.rs;
                line.onR += std::fabs(marks[k] - e.rWave) <= 0.017 ? 1 : 0;
            }
        }
        else
            ++line.missed;
    }
    line.reference = static_cast<int>(beats.size());
    for (size_t k = 0; k < marks.size(); ++k)
    {
        if (used[k] || std::any_of(unreadable.begin(), unreadable.end(),
                                   [&](double u) { return std::fabs(u - marks[k]) <= 0.3; }))
            continue;
        ++line.extra;
        const auto after = std::upper_bound(beats.begin(), beats.end(), marks[k]);
        if (after != beats.begin() && marks[k] - *(after - 1) >= 0.12 && marks[k] - *(after - 1) <= 0.5)
            ++line.tWaves;
    }
    line.rate = real_ecg::MeanRate(marks);
    line.referenceRate = real_ecg::MeanRate(beats);
    return line;
}

// "SDNN:" of the HRV page's report, in ms.
std::optional<double> ReportedSdnn(const wxString& report)
{
    const int at = report.Find("SDNN:");
    double value = 0.0;
    if (at == wxNOT_FOUND || !report.Mid(static_cast<size_t>(at) + 5).Trim(false).BeforeFirst(' ').ToCDouble(&value))
        return std::nullopt;
    return value;
}
} // namespace

// Lead II of the bedside record has beats about 0.47 s apart and muscle noise
// between them; lead V has its complexes half down. Outside the stretches where no
// beat can be told, the beats the window lists are the reference's, upright and
// with the electrodes swapped (the same beats, within a sample): no T wave or noise
// taken for a beat, none missed after a burst of noise, and the last beat, 0.2 s
// before the record ends, counted. The HRV page's mean rate is the reference's.
TEST_F(ECGRealRecordsTest, TheBeatsOfANoisyBedsideRecordAreItsQrsComplexes)
{
    const CReference& reference = Reference();
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    const std::vector<double>& beats = reference.beats.at("a103l");
    ASSERT_GT(beats.size(), 600u);
    const auto outside = [&](double t) {
        return std::none_of(reference.artifacts.begin(), reference.artifacts.end(),
                            [t](const auto& a) { return a.first <= t && t <= a.second; });
    };
    for (const char* lead : {"II", "V"})
    {
        std::vector<double> upright;
        for (bool inverted : {false, true})
        {
            SCOPED_TRACE(std::string(lead) + (inverted ? " inverted" : " upright"));
            ASSERT_NO_FATAL_FAILURE(Import("a103l.edf", inverted, 2));
            CECGcalculationsdialog* dialog = Open();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(ChooseChannel(dialog, lead));
            CalculateBlock(dialog);

            const std::vector<double> all = BeatTimes(dialog);
            std::vector<double> found;
            std::copy_if(all.begin(), all.end(), std::back_inserter(found), outside);
            const real_ecg::CScore score = real_ecg::Score(beats, found, 0.05);
            EXPECT_GE(score.Sensitivity(), 0.99) << score.missed << " of " << beats.size() << " missed";
            EXPECT_GE(score.Predictivity(), 0.99) << score.extra << " extra of " << found.size();
            ASSERT_FALSE(all.empty());
            EXPECT_NEAR(all.back(), beats.back(), 0.05)
                << "the last beat, " << 330.0 - beats.back() << " s before the end";

            wxString report;
            const std::optional<double> mean = ecg_window::HrvMeanRate(dialog, report);
            ASSERT_TRUE(mean) << report;
            EXPECT_NEAR(*mean, real_ecg::MeanRate(beats), 2.0) << report;

            if (!inverted)
                upright = all;
            else
            {
                ASSERT_EQ(all.size(), upright.size());
                for (size_t k = 0; k < all.size(); ++k)
                    EXPECT_NEAR(all[k], upright[k], 1.5 / 250.0) << "beat " << k;
            }
            dialog->Close(true);
            wxTheApp->ProcessIdle();
        }
    }
}

// Every lead of the 12-lead record, each with its own deflections (QS complexes in
// ii, iii and avf, tall R waves in v2 to v4), finds the record's 52 beats and no
// other, the last one 0.35 s before the end too; with the electrodes swapped, lead
// by lead, the same.
TEST_F(ECGRealRecordsTest, EveryLeadOfADiagnosticRecordFindsItsBeats)
{
    const CReference& reference = Reference();
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    const std::vector<double>& beats = reference.beats.at("s0010");
    ASSERT_EQ(beats.size(), 52u);
    for (bool inverted : {false, true})
    {
        ASSERT_NO_FATAL_FAILURE(Import("s0010_re.edf", inverted, 15));
        CECGcalculationsdialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        for (const char* lead : {"i", "ii", "iii", "avr", "avl", "avf", "v1", "v2", "v3", "v4", "v5", "v6", "vx", "vy",
                                 "vz"})
        {
            SCOPED_TRACE(std::string(lead) + (inverted ? " inverted" : " upright"));
            ASSERT_TRUE(ChooseChannel(dialog, lead));
            CalculateBlock(dialog);
            // A lead's R wave lies up to a QRS width from the peak of all leads' energy.
            const real_ecg::CScore score = real_ecg::Score(beats, BeatTimes(dialog), 0.15);
            EXPECT_EQ(score.truePositives, 52) << score.missed << " missed";
            EXPECT_EQ(score.extra, 0);
        }
        dialog->Close(true);
        wxTheApp->ProcessIdle();
    }
}

// Lead v4 with the "Human" preset: the wave points of the first group's average lie
// where they were marked by hand on a plot of the lead's first five beats (ms from
// R): P begins at -195, peaks at -163 and ends at -85; Q at -28, S at +26; the T wave
// peaks at +300 and ends at +400. Upright and with the electrodes swapped the window
// puts every wave point of every group at the same sample and gives the same
// intervals, and no interval or duration of any group of any lead is negative.
TEST_F(ECGRealRecordsTest, WavePointsOfARealLeadAreFoundAlikeInBothPolarities)
{
    using namespace ECGParameters;
    struct CMark
    {
        size_t entry;
        double ms;
        double tolerance;
    };
    const CMark marks[] = {{P_BEGIN, -195, 15}, {P_PEAK, -163, 10}, {P_END, -85, 15}, {Q_LOW, -28, 5},
                           {S_LOW, 26, 5},      {T_PEAK, 300, 15},  {T_END, 400, 40}};
    // PR, QRS, QT, QR, ST, T and P duration, QAT and Te-Tp.
    const size_t durations[] = {PR, QRS, QT, 9, 10, 11, 12, 22, 35};
    std::map<std::string, std::vector<std::vector<double>>> upright;
    for (bool inverted : {false, true})
    {
        ASSERT_NO_FATAL_FAILURE(Import("s0010_re.edf", inverted, 15));
        CECGcalculationsdialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Choose(1)); // "Human"
        wxCommandEvent click(wxEVT_BUTTON, 10110);
        click.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(click);
        for (const char* lead : {"v4", "ii", "avr", "v1"})
        {
            SCOPED_TRACE(std::string(lead) + (inverted ? " inverted" : " upright"));
            ASSERT_TRUE(ChooseChannel(dialog, lead));
            CalculateBlock(dialog);
            const std::vector<std::vector<double>>& rows = dialog->m_results;
            ASSERT_GE(rows.size(), 9u);
            for (const std::vector<double>& row : rows)
                for (size_t k : durations)
                    EXPECT_GE(row[k], 0.0) << "entry " << k;
            if (std::string(lead) == "v4")
            {
                const std::vector<double>& first = rows.front();
                for (const CMark& m : marks)
                    EXPECT_NEAR((first[m.entry] - first[R_PEAK]), m.ms, m.tolerance) << "entry " << m.entry;
            }
            if (!inverted)
                upright[lead] = rows;
            else
            {
                const std::vector<std::vector<double>>& before = upright[lead];
                ASSERT_EQ(rows.size(), before.size());
                for (size_t g = 0; g < rows.size(); ++g)
                {
                    for (size_t k = P_BEGIN; k <= T_END; ++k)
                        EXPECT_EQ(rows[g][k], before[g][k]) << "group " << g << " wave point " << k;
                    for (size_t k : durations)
                        EXPECT_NEAR(rows[g][k], before[g][k], 1e-9) << "group " << g << " entry " << k;
                    // Amplitudes keep the lead's sign.
                    EXPECT_NEAR(rows[g][R_AMPLITUDE], -before[g][R_AMPLITUDE], 1e-3) << "group " << g;
                }
            }
        }
        dialog->Close(true);
        wxTheApp->ProcessIdle();
    }
}

// The table of real records: every EDF record in the real folder is imported as a user
// imports it, and every ECG lead of it (the reference script picks them by label and
// unit, so a record dropped into the folder is scored as it stands) goes through the
// window's "Calculate" over the current block, at the window's own settings and with
// the "Human" preset. Each lead and preset prints one line; its goals: sensitivity and
// positive predictivity at least 0.97 (0.99 on a clean lead: little noise between its
// beats, T waves lower than its QRS), at most 3 % of the beats on T waves, the HRV
// page's mean rate within 5 % of the reference's (the beats two sources agree on: a
// second lead, the pulse wave), and where at least a tenth of the beats are RS
// complexes, R on the R wave of 97 % of them. The HRV line gives the page's R-R
// intervals, mean rate and SDNN (the reference's beats are energy peaks, too rough
// for an SDNN of their own).
TEST_F(ECGRealRecordsTest, EveryRealRecordsLeadsMeetTheBeatGoals)
{
    const CTable& table = Table();
    ASSERT_TRUE(table.error.empty()) << table.error;
    const std::vector<std::filesystem::path> records = real_records::Records();
    ASSERT_FALSE(records.empty());
    std::vector<std::string> printed;
    for (const std::filesystem::path& path : records)
    {
        const std::string record = path.stem().string();
        std::vector<const CLeadReference*> leads;
        for (const CLeadReference& lead : table.leads)
            if (lead.record == record)
                leads.push_back(&lead);
        if (leads.empty())
        {
            printed.push_back("REAL " + record + " ECG: no ECG lead");
            continue;
        }
        SCOPED_TRACE(record);
        ASSERT_NO_FATAL_FAILURE(Import(path.filename().string(), false, 0));
        CECGcalculationsdialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        for (const char* preset : {"defaults", "Human"})
        {
            if (std::string(preset) == "Human")
            {
                m_answers.answers.push_back(CDialogAnswers::Choose(1));
                wxCommandEvent click(wxEVT_BUTTON, 10110); // "Load Presets..."
                click.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(click);
            }
            for (const CLeadReference* lead : leads)
            {
                SCOPED_TRACE(lead->label + " " + preset);
                ASSERT_TRUE(ChooseChannel(dialog, wxString::FromUTF8(lead->label)));
                CalculateBlock(dialog);
                const CLine line = ScoreLead(lead->events, BeatTimes(dialog));
                wxString report;
                const std::optional<double> mean = ecg_window::HrvMeanRate(dialog, report);
                const std::optional<double> sdnn = ReportedSdnn(report);
                char text[512];
                std::snprintf(text, sizeof text,
                              "REAL %s ECG %s %s: beats=%d ref=%d Se=%.3f PPV=%.3f Twave=%.3f HR=%.1f refHR=%.1f "
                              "Rwave=%.3f RS=%d clean=%d",
                              record.c_str(), lead->label.c_str(), preset, line.beats, line.reference, line.Se(),
                              line.Ppv(), line.TWave(), mean.value_or(0.0), line.referenceRate, line.OnR(), line.rs,
                              lead->clean ? 1 : 0);
                printed.emplace_back(text);
                std::snprintf(text, sizeof text, "REAL %s HRV %s %s: rr=%zu HRmean=%.1f refHR=%.1f SDNN=%.1f",
                              record.c_str(), lead->label.c_str(), preset, dialog->m_hrv.GetRRIntervals().size(),
                              mean.value_or(0.0), line.referenceRate, sdnn.value_or(0.0));
                printed.emplace_back(text);

                const double goal = lead->clean ? 0.99 : 0.97;
                EXPECT_GE(line.Se(), goal) << line.missed << " of " << line.reference << " missed";
                EXPECT_GE(line.Ppv(), goal) << line.extra << " false of " << line.beats;
                EXPECT_LE(line.TWave(), 0.03) << line.tWaves << " on T waves";
                ASSERT_TRUE(mean) << report;
                EXPECT_NEAR(*mean, line.referenceRate, 0.05 * line.referenceRate) << report;
                if (line.rs >= line.reference / 10)
                    EXPECT_GE(line.OnR(), 0.97) << line.onR << " of " << line.rs << " RS complexes on R";
            }
        }
        dialog->Close(true);
        wxTheApp->ProcessIdle();
    }
    for (const std::string& line : printed)
        std::printf("%s\n", line.c_str());
}

// Lead II of the 125/s record with an arterial line (beats about 61 per minute) goes
// flat between two beats after 18.4 s of its 144 s: the window finds the beats before
// and none after, and it says so where the user looks: the status line counts one gap
// without detected beats with the seconds it takes (from the last beat, about 18 s, to
// the end), on lines short enough to be read whole beside the button, and the
// Outliers page names the cycle it follows, "to the end". The sheet's heart rate is
// the rate of the beats found; the gap is no interval of theirs.
TEST_F(ECGRealRecordsTest, ALeadGoneFlatLeavesAGapToTheEndThatTheWindowSays)
{
    const std::filesystem::path flat = m_dir.Path() / "flat.edf";
    ASSERT_TRUE(WriteFlatAfter(real_records::Folder() / "s00001_13.edf", flat, 0, 18.4));
    ASSERT_NO_FATAL_FAILURE(ImportFile(flat));
    CECGcalculationsdialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ChooseChannel(dialog, "II"));
    CalculateBlock(dialog);
    const std::vector<double> beats = BeatTimes(dialog);
    ASSERT_GE(beats.size(), 15u);
    EXPECT_LT(beats.back(), 18.4);
    EXPECT_GT(beats.back(), 17.0);
    const double silent = 144.0 - beats.back();
    const wxString status = dialog->m_status_text->GetLabel();
    const wxString expected = wxString::Format("\n1 gap without detected beats (%.1f s),", silent);
    EXPECT_TRUE(status.Contains(expected)) << status << " / " << expected;
    // Each line fits the space the label has.
    wxClientDC dc(dialog->m_status_text);
    dc.SetFont(dialog->m_status_text->GetFont());
    for (const wxString& line : wxSplit(status, '\n'))
        EXPECT_LE(dc.GetTextExtent(line).GetWidth(), dialog->m_status_text->GetClientSize().GetWidth()) << line;
    EXPECT_GE(dialog->m_status_text->GetClientSize().GetHeight(),
              static_cast<int>(wxSplit(status, '\n').size()) * dialog->m_status_text->GetCharHeight());
    const wxString outliers = dialog->m_results_text->GetValue();
    EXPECT_TRUE(outliers.Contains(wxString::Format("no beat for %.2f s, to the end", silent))) << outliers;
    const ECGBeatRecord& first = dialog->m_groups.m_cycles.front();
    EXPECT_NEAR(first.m_parameters[ECGBeatRecord::HEART_RATE], 61.0, 3.0);
    dialog->Close(true);
    wxTheApp->ProcessIdle();
}

} // namespace ECGRealRecordsTestFile
