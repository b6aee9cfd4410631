// The respiration window's part of the table of real records: every record of
// tests/fixtures/real (no list of names here: a record dropped into the folder is
// scored as it comes) imported through the menus as a user imports it (File > Import,
// "No" to the current settings), shown whole, the window opened from its menu on
// every breathing signal the reference finds, "Calculate" pressed at the window's own
// settings between the two ends of its chart (the window has no presets).
//
// The reference breaths come from tests/fixtures/analysis/real_breaths.py (MNE reads
// the EDF, SciPy finds the breaths, with stretches where no breath can be told
// flagged as unreadable); its docstring says how they were checked by eye on plots,
// and the counts by eye: 195 whole breaths of 03700181 RESP, 34 of v102s RESP outside
// its unreadable stretches. The window's breaths are scored over the reference's span
// (its first trough to its last), leaving out those that cross an unreadable stretch:
// their number within 5 % of the reference's, its breaths matched to the reference's
// by their tops (within 1 s), and none shorter than the window's shortest breath.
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

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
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
constexpr int IMPORT_COMMAND = 11068;
constexpr int RESPIRATORY_COMMAND = 11144;
const std::filesystem::path REAL_RECORDS = std::filesystem::path(FixturesFolder()) / "real";

struct CBreath
{
    double start, end, top;
};

struct CSignal
{
    std::string label;
    std::vector<CBreath> breaths;
    std::vector<std::pair<double, double>> unreadable;
};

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
        const std::string script =
            (std::filesystem::path(FixturesFolder()) / "analysis" / "real_breaths.py").string();
        const std::string command = "/usr/bin/python3 '" + script + "' '" + REAL_RECORDS.string() + "' '" +
                                    folder.Str() + "' > '" + folder.Str() + "/log.txt' 2>&1";
        if (std::system(command.c_str()) != 0)
        {
            std::ifstream log(folder.Str() + "/log.txt");
            r.error = "the reference breaths could not be made: " + std::string(std::istreambuf_iterator<char>(log), {});
            return r;
        }
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().string().ends_with("_breaths.txt"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files)
        {
            const std::string stem = file.filename().string();
            const std::string record = stem.substr(0, stem.rfind('_', stem.size() - sizeof("_breaths.txt")));
            CSignal signal;
            std::ifstream in(file);
            for (std::string line; std::getline(in, line);)
            {
                std::istringstream fields(line);
                std::string kind;
                fields >> kind;
                if (kind == "signal")
                    std::getline(fields >> std::ws, signal.label);
                else if (kind == "breath")
                {
                    CBreath b{};
                    fields >> b.start >> b.end >> b.top;
                    signal.breaths.push_back(b);
                }
                else if (kind == "unreadable")
                {
                    double a = 0.0, b = 0.0;
                    fields >> a >> b;
                    signal.unreadable.emplace_back(a, b);
                }
            }
            r.records[record].push_back(std::move(signal));
        }
        return r;
    }();
    return reference;
}

class RespirationRealRecordsTest : public CScriptedFrameFixture
{
protected:
    CDataModule& Module() { return m_doc->GetDataModule(); }

    // Imports a record (a copy in the test's folder) as a user does, and shows it whole.
    void Import(const std::filesystem::path& record)
    {
        const std::filesystem::path copy = m_dir.Path() / record.filename();
        std::filesystem::remove(std::filesystem::path(copy).replace_extension(".kymdata"));
        std::filesystem::copy_file(record, copy, std::filesystem::copy_options::overwrite_existing);
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
        m_ui_script.open_path = wxString::FromUTF8(copy.string());
        Command(IMPORT_COMMAND);
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
        m_doc->SetDisplayStartTime(0.0);
        m_doc->SetDisplayTime(Module().GetBlockList().front().GetDurationSeconds());
        m_frame->OnFileChanged();
    }
};
} // namespace

TEST_F(RespirationRealRecordsTest, EveryBreathingSignalOfTheRealRecords)
{
    const CReference& reference = Reference();
    ASSERT_TRUE(reference.error.empty()) << reference.error;
    std::vector<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::directory_iterator(REAL_RECORDS))
        if (entry.path().extension() == ".edf")
            records.push_back(entry.path());
    std::sort(records.begin(), records.end());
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

            const double from = signal.breaths.front().start, to = signal.breaths.back().end;
            const auto crosses = [&](double a, double b) {
                return std::any_of(signal.unreadable.begin(), signal.unreadable.end(),
                                   [&](const auto& u) { return !(b < u.first || a > u.second); });
            };
            std::vector<CBreath> breaths;
            double shortest = 1e9;
            for (const std::vector<double>& row : d->m_results)
            {
                const CBreath b{row[RSP_TIME], row[RSP_TIME] + 60.0 / row[RSP_RATE],
                                row[RSP_TIME] + row[RSP_INSPIRATION_TIME]};
                shortest = std::min(shortest, b.end - b.start);
                if (b.start >= from - 0.5 && b.end <= to + 0.5 && !crosses(b.start, b.end))
                    breaths.push_back(b);
            }
            const auto near = [](const std::vector<CBreath>& in, double top) {
                return std::any_of(in.begin(), in.end(), [top](const CBreath& b) { return std::fabs(b.top - top) <= 1.0; });
            };
            int hits = 0, matched = 0;
            double refSeconds = 0.0, seconds = 0.0;
            for (const CBreath& b : signal.breaths)
            {
                hits += near(breaths, b.top) ? 1 : 0;
                refSeconds += b.end - b.start;
            }
            for (const CBreath& b : breaths)
            {
                matched += near(signal.breaths, b.top) ? 1 : 0;
                seconds += b.end - b.start;
            }
            const auto ref = static_cast<double>(signal.breaths.size());
            const double se = hits / ref, ppv = breaths.empty() ? 0.0 : matched / static_cast<double>(breaths.size());
            const double rate = breaths.empty() ? 0.0 : 60.0 * breaths.size() / seconds;
            const double refRate = 60.0 * ref / refSeconds;
            std::printf("REAL %s Respiration %s defaults: breaths=%zu ref=%zu Se=%.3f PPV=%.3f rate=%.1f refRate=%.1f "
                        "rows=%d shortest=%.2f left out: %s\n",
                        name.c_str(), signal.label.c_str(), breaths.size(), signal.breaths.size(), se, ppv, rate,
                        refRate, d->m_row_count, shortest, d->m_status_text->GetLabel().utf8_string().c_str());
            EXPECT_LE(std::fabs(static_cast<double>(breaths.size()) - ref), 0.05 * ref);
            EXPECT_GE(se, 0.85);
            EXPECT_GE(ppv, 0.85);
            EXPECT_NEAR(rate, refRate, 0.05 * refRate);
            // No row is shorter than the shortest breath (1000 ms by default): no rate
            // above 60 a minute.
            EXPECT_GE(shortest, 1.0 - 1e-6);
            ++scored;
            d->Close(true);
            wxTheApp->ProcessIdle();
        }
    }
    EXPECT_GE(scored, 1) << "no breathing signal among the real records";
}

} // namespace RespirationRealRecordsTestFile
