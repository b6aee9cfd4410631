// The respiration window's part of the table of real records: every record of
// tests/fixtures/real (no list of names here: a record dropped into the folder is
// scored as it comes) imported through the menus as a user imports it (File > Import,
// "No" to the current settings), shown whole, the window opened from its menu on
// every breathing signal the reference finds, "Calculate" pressed at the window's own
// settings between the two ends of its chart (the window has no presets).
//
// The reference: where tests/fixtures/analysis holds <record>_<signal>_breaths_by_eye.txt
// (the breaths counted by eye on the plots of plot_breaths_by_eye.py, whose docstring
// says how, with the doubtful ones marked), those; for any other record the breaths of
// tests/fixtures/analysis/real_breaths.py (MNE reads the EDF, SciPy finds the breaths,
// with stretches where no breath can be told flagged as unreadable), which the line
// also scores against the count by eye where there is one. The window's breaths are
// scored over the reference's span, leaving out what crosses a stretch the reference
// calls unreadable or the window says it left out: a breath of the window and one of
// the reference are the same when each one's top lies within the other; a doubtful,
// swing or partial breath of the count by eye counts neither way. Goals: the window's
// count within 5 % of the reference's, Se and PPV at least 0.95 (0.99 on a record where
// neither the reference nor the window leaves anything out), the rate within 5 %, no
// row shorter than the shortest breath, and no more left out than the reference calls
// unreadable and a twentieth of the record; what is left out is said in the status.
//
// One line per record and signal: REAL <record> Respiration <signal> defaults: ...
#include <gtest/gtest.h>

#include <wx/button.h>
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

#include "RealRecordFixture.h"
#include "analysis/RespirationAnalysis.h"
#include "analysis/respiration/RESPcalculationsdialog.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

namespace RespirationRealRecordsTestFile
{
namespace
{
constexpr int RESPIRATORY_COMMAND = 11144;

// What a breath of the reference is: counted and sure, counted and doubtful, or not
// counted and doubtful (a swing that may be a breath, a breath cut by an edge).
enum class EKind
{
    SURE,
    DOUBTFUL,
    NEUTRAL,
};

struct CBreath
{
    double start, end, top;
    EKind kind = EKind::SURE;
};

struct CSignal
{
    std::string label;
    std::vector<CBreath> breaths;
    std::vector<std::pair<double, double>> unreadable;
};

// Reads "breath|doubtful|swing|partial START END TOP" and "unreadable FROM TO" lines
// (seconds); "signal LABEL" names the signal.
CSignal ReadBreaths(std::istream& in)
{
    CSignal signal;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "signal")
            std::getline(fields >> std::ws, signal.label);
        else if (kind == "breath" || kind == "doubtful" || kind == "swing" || kind == "partial")
        {
            CBreath b{};
            fields >> b.start >> b.end >> b.top;
            b.kind = kind == "breath" ? EKind::SURE : kind == "doubtful" ? EKind::DOUBTFUL : EKind::NEUTRAL;
            signal.breaths.push_back(b);
        }
        else if (kind == "unreadable")
        {
            double a = 0.0, b = 0.0;
            fields >> a >> b;
            signal.unreadable.emplace_back(a, b);
        }
    }
    return signal;
}

struct CScore
{
    size_t found = 0, counted = 0, sure = 0, hits = 0, matched = 0, neutral = 0;
    double seconds = 0.0, refSeconds = 0.0;
    double Se() const { return sure ? static_cast<double>(hits) / static_cast<double>(sure) : 0.0; }
    double PPV() const
    {
        return found > neutral ? static_cast<double>(matched) / static_cast<double>(found - neutral) : 0.0;
    }
};

// `found` against `reference` over the reference's span, without what crosses its
// unreadable stretches or `leftOut`. A found breath and a reference breath are the same
// when each one's top lies within the other, each paired once, the nearest tops first.
CScore Score(const std::vector<CBreath>& found, const CSignal& reference,
             const std::vector<std::pair<double, double>>& leftOut)
{
    std::vector<std::pair<double, double>> out = reference.unreadable;
    out.insert(out.end(), leftOut.begin(), leftOut.end());
    const auto crosses = [](const std::vector<std::pair<double, double>>& in, const CBreath& b) {
        return std::any_of(in.begin(), in.end(), [&](const auto& u) { return b.end > u.first && b.start < u.second; });
    };
    double from = 1e300, to = -1e300;
    for (const CBreath& b : reference.breaths)
    {
        from = std::min(from, b.start);
        to = std::max(to, b.end);
    }
    std::vector<const CBreath*> mine;
    for (const CBreath& b : found)
        if (b.start >= from - 0.5 && b.end <= to + 0.5 && !crosses(out, b))
            mine.push_back(&b);
    struct CPair
    {
        double distance;
        size_t ref, mine;
    };
    std::vector<CPair> pairs;
    for (size_t i = 0; i < reference.breaths.size(); ++i)
        for (size_t j = 0; j < mine.size(); ++j)
        {
            const CBreath &r = reference.breaths[i], &m = *mine[j];
            if (r.start <= m.top && m.top <= r.end && m.start <= r.top && r.top <= m.end)
                pairs.push_back({std::fabs(r.top - m.top), i, j});
        }
    std::sort(pairs.begin(), pairs.end(), [](const CPair& a, const CPair& b) { return a.distance < b.distance; });
    std::vector<int> refOf(mine.size(), -1);
    std::vector<bool> paired(reference.breaths.size(), false);
    for (const CPair& p : pairs)
        if (!paired[p.ref] && refOf[p.mine] < 0)
        {
            paired[p.ref] = true;
            refOf[p.mine] = static_cast<int>(p.ref);
        }
    CScore s;
    for (size_t i = 0; i < reference.breaths.size(); ++i)
    {
        const CBreath& r = reference.breaths[i];
        if (r.kind == EKind::NEUTRAL || crosses(out, r))
            continue;
        ++s.counted;
        s.refSeconds += r.end - r.start;
        if (r.kind == EKind::SURE)
        {
            ++s.sure;
            s.hits += paired[i] ? 1 : 0;
        }
    }
    for (size_t j = 0; j < mine.size(); ++j)
    {
        ++s.found;
        s.seconds += mine[j]->end - mine[j]->start;
        if (refOf[j] >= 0)
            ++(reference.breaths[static_cast<size_t>(refOf[j])].kind == EKind::SURE ? s.matched : s.neutral);
    }
    return s;
}

double Seconds(const std::vector<std::pair<double, double>>& spans)
{
    double sum = 0.0;
    for (const auto& [a, b] : spans)
        sum += b - a;
    return sum;
}

struct CReference
{
    std::string error;
    std::map<std::string, std::vector<CSignal>> records; // by record name
};

// The reference, made by Python once per test process.
const CReference& Reference()
{
    static CTempDir folder;
    static CReference reference = [] {
        CReference r;
        r.error = real_records::RunScript("real_breaths.py", folder.Str());
        if (!r.error.empty())
            return r;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().string().ends_with("_breaths.txt"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files)
        {
            const std::string stem = file.filename().string();
            const std::string record = stem.substr(0, stem.rfind('_', stem.size() - sizeof("_breaths.txt")));
            std::ifstream in(file);
            r.records[record].push_back(ReadBreaths(in));
        }
        return r;
    }();
    return reference;
}

class RespirationRealRecordsTest : public CRealRecordFixture
{
protected:
    // Imports a record (a copy in the test's folder) as a user does, and shows it whole.
    void Import(const std::filesystem::path& record)
    {
        ASSERT_NO_FATAL_FAILURE(ImportRecord(record));
        ShowWhole();
    }
};
} // namespace

TEST_F(RespirationRealRecordsTest, EveryBreathingSignalOfTheRealRecords)
{
    const CReference& reference = Reference();
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    const std::vector<std::filesystem::path> records = real_records::Records();
    int scored = 0;
    for (const std::filesystem::path& record : records)
    {
        const std::string name = record.stem().string();
        const auto found = reference.records.find(name);
        if (found == reference.records.end())
            continue; // no breathing signal
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(Import(record));
        for (const CSignal& signal : found->second)
        {
            SCOPED_TRACE(signal.label);
            ASSERT_FALSE(signal.breaths.empty());
            Command(RESPIRATORY_COMMAND);
            auto* d = dynamic_cast<CRESPcalculationsdialog*>(
                m_frame->GetAnalysisDialog(CRESPcalculationsdialog::ANALYSIS_KIND));
            ASSERT_NE(d, nullptr);
            // The window opens on the breathing signal; a record with more than one
            // has the user choose the others.
            const wxString label = wxString::FromUTF8(signal.label);
            if (signal.label == found->second.front().label)
                EXPECT_EQ(d->m_volume_combo->GetValue(), label);
            const int item = d->m_volume_combo->FindString(label, true);
            ASSERT_NE(item, wxNOT_FOUND);
            d->m_volume_combo->SetSelection(item);
            wxCommandEvent chosen(wxEVT_COMBOBOX, CRESPcalculationsdialog::ID_VOLUME_CHANNEL);
            chosen.SetEventObject(d->m_volume_combo);
            d->m_volume_combo->GetEventHandler()->ProcessEvent(chosen);
            const int points = DisplayState().m_num_data_points;
            d->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(points - 1));
            wxCommandEvent click(wxEVT_BUTTON, CRESPcalculationsdialog::ID_CALCULATE);
            click.SetEventObject(d);
            d->ProcessWindowEvent(click);

            std::vector<CBreath> breaths;
            double shortest = 1e9;
            for (const std::vector<double>& row : d->m_results)
            {
                breaths.push_back({row[RSP_TIME], row[RSP_TIME] + 60.0 / row[RSP_RATE],
                                   row[RSP_TIME] + row[RSP_INSPIRATION_TIME]});
                shortest = std::min(shortest, breaths.back().end - breaths.back().start);
            }
            // The count by eye, where there is one, is the reference; the script's
            // breaths are scored against it too.
            const std::filesystem::path byEye = std::filesystem::path(FixturesFolder()) / "analysis" /
                                                (name + "_" + signal.label + "_breaths_by_eye.txt");
            CSignal eye;
            std::ifstream eyeFile(byEye);
            if (eyeFile)
                eye = ReadBreaths(eyeFile);
            const CSignal& truth = eye.breaths.empty() ? signal : eye;
            const CScore s = Score(breaths, truth, d->m_left_out_spans);
            const double leftOut = Seconds(d->m_left_out_spans), unreadable = Seconds(truth.unreadable);
            const double rate = s.seconds > 0.0 ? 60.0 * s.found / s.seconds : 0.0;
            const double refRate = s.refSeconds > 0.0 ? 60.0 * s.counted / s.refSeconds : 0.0;
            std::string script;
            if (!eye.breaths.empty())
            {
                const CScore r = Score(signal.breaths, eye, signal.unreadable);
                char text[96];
                std::snprintf(text, sizeof text, " scriptBreaths=%zu scriptSe=%.3f scriptPPV=%.3f", r.found, r.Se(),
                              r.PPV());
                script = text;
            }
            const double duration = Module().GetBlockList().front().GetDurationSeconds();
            std::printf("REAL %s Respiration %s defaults: breaths=%zu ref=%zu reference=%s sure=%zu Se=%.3f PPV=%.3f rate=%.1f "
                        "refRate=%.1f rows=%d shortest=%.2f leftOut=%.1fs unreadable=%.1fs%s status: %s\n",
                        name.c_str(), signal.label.c_str(), s.found, s.counted, eye.breaths.empty() ? "script" : "eye",
                        s.sure, s.Se(), s.PPV(), rate, refRate, d->m_row_count, shortest, leftOut, unreadable,
                        script.c_str(), d->m_status_text->GetLabel().utf8_string().c_str());
            ASSERT_GT(s.counted, 0u);
            EXPECT_LE(std::fabs(static_cast<double>(s.found) - static_cast<double>(s.counted)),
                      0.05 * static_cast<double>(s.counted));
            const double goal = truth.unreadable.empty() && d->m_left_out_spans.empty() ? 0.99 : 0.95;
            EXPECT_GE(s.Se(), goal);
            EXPECT_GE(s.PPV(), goal);
            EXPECT_NEAR(rate, refRate, 0.05 * refRate);
            // No row is shorter than the shortest breath (1000 ms by default): no rate
            // above 60 a minute.
            EXPECT_GE(shortest, 1.0 - 1e-6);
            EXPECT_LE(leftOut, unreadable + 0.05 * duration);
            if (leftOut > 0.0)
                EXPECT_TRUE(d->m_status_text->GetLabel().Contains(wxS("left out"))) << d->m_status_text->GetLabel();
            ++scored;
            d->Close(true);
            wxTheApp->ProcessIdle();
        }
    }
    EXPECT_GE(scored, 1) << "no breathing signal among the real records";
}

} // namespace RespirationRealRecordsTestFile
