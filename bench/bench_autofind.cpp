// Auto Find over a long recording: 16 channels at 1 kHz (24 hours unless
// VGF_BENCH_AUTOFIND_HOURS says otherwise), channel 1 a 1 Hz sine, the others
// slow ramps. The main frame's Auto Find command runs as the user starts it
// (its dialog answered by a stand-in): cursor 1 to the next upward crossing of
// 0.5, cursor 2 to the next downward crossing of -0.5 after it, repeated to the
// end of the document, a numbered mark at each cursor 1 and one line of the 16
// channels' values per region written to a file. Goal: at least 1000 times
// real time (recorded seconds / wall seconds). Run under xvfb-run.
//
// BM_PlainCrossingsAnchor, the anchor: one plain pass over the same samples
//   finding the same regions and summing each channel over each region, in
//   the same run.
// BM_AutoFind24hNoMarks: the same run without the marks.
// BM_AutoFind24h: one whole run; reports its wall time (the benchmark's
//   time), "cpu_s" (the process's CPU time), "x_realtime" (recorded / wall
//   seconds), "anchor_s", "x_anchor" (wall / anchor wall), "load" and
//   "within_goal" (1 when x_realtime is at least 1000).
//
// Checked: the run found as many regions as the anchor (the first one may go,
// as the run starts from the cursors' place), placed one mark per region with
// the last number, wrote the title line and one line per region, and the
// values line of the last region holds a title and a value for each channel
// of the title line.
#include <benchmark/benchmark.h>

#include "CpuTime.h"
#include "LoadAverage.h"
#include "ToolkitMain.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/Mark.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/Version.h"
#include "shared/AnalysisCommandUi.h"
#include "frame/AutoFindProgress.h"
#include "shared/FrameIds.h"
#include "frame/MainFrame.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/tokenzr.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int CHANNELS = 16;
constexpr double RATE = 1000.0;
constexpr float HIGH = 0.5f;
constexpr float LOW = -0.5f;
constexpr double GOAL_REALTIME = 1000.0;

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Hours()
{
    const char* text = std::getenv("VGF_BENCH_AUTOFIND_HOURS");
    const double hours = text ? std::atof(text) : 24.0;
    return hours > 0.0 ? hours : 24.0;
}

double AvailableBytes()
{
    std::ifstream info("/proc/meminfo");
    std::string key;
    double kb = 0.0;
    std::string unit;
    while (info >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024.0;
    return 0.0;
}

// The dialog's answer: the crossings, a mark at cursor 1, values to the file.
class CFindAnswer : public IAnalysisCommandUi
{
public:
    wxString path;
    bool marks = true;
    EAnalysisDialogResult RunAutoFindDialog(wxWindow*, CVgfDocument& doc, SAutoFindTarget& target) override
    {
        CFindCalculation find;
        find.m_cursor1.rule = 9;   // next upward threshold crossing
        find.m_cursor1.channel = 0;
        find.m_cursor1.high_threshold = HIGH;
        find.m_cursor1.low_threshold = LOW;
        find.m_cursor2.rule = 10;   // next downward threshold crossing
        find.m_cursor2.channel = 0;
        find.m_cursor2.high_threshold = HIGH;
        find.m_cursor2.low_threshold = LOW;
        find.m_repeat_mode = 2;   // to the end of the document
        find.m_add_mark1 = marks;
        find.m_mark_label1 = "R";
        find.m_dialog_mode = 2;
        doc.GetDataModule().SetFindCalculation(find);
        target.export_to_file = true;
        target.path = path;
        return EAnalysisDialogResult::Ok;
    }
};

struct SRig
{
    std::filesystem::path root;
    std::unique_ptr<CVgfDocument> doc;
    CMainFrame* frame = nullptr;
    CFindAnswer answer;
    int32_t points = 0;
    std::string error;

    bool Start()
    {
        points = static_cast<int32_t>(std::lround(Hours() * 3600.0 * RATE));
        const double bytes = double(points) * CHANNELS * sizeof(float);
        if (bytes * 1.3 > AvailableBytes())
        {
            error = "not enough free memory for the recording (" + std::to_string(bytes / 1e9) +
                    " GB); set VGF_BENCH_AUTOFIND_HOURS lower";
            return false;
        }
        root = std::filesystem::temp_directory_path() / ("vgf-bench-autofind-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "work");
        setenv("VGF_WORKING_FOLDER", (root / "work").c_str(), 1);
        doc = std::make_unique<CVgfDocument>();
        doc->Initialize();
        CAcquisitionSettings s;
        s.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
        s.m_analog_used = (uint64_t{1} << CHANNELS) - 1;
        for (int c = 0; c < CHANNELS; ++c)
            s.m_displayed.set(static_cast<size_t>(c));
        s.m_speed = RATE;
        s.SetPointCount(points);
        s.SetStartTime(wxDateTime(2, wxDateTime::Mar, 2026, 8, 0, 0));
        CDataModule& module = doc->GetDataModule();
        COnlineBlock& block = module.GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        for (int c = 0; c < CHANNELS; ++c)
        {
            CDataChannel* channel = block.FindDataChannel(c);
            if (!channel)
            {
                error = "the block has no channel " + std::to_string(c);
                return false;
            }
            auto& samples = channel->GetSamplesForWriting();
            samples.resize(static_cast<size_t>(points));
            for (int32_t i = 0; i < points; ++i)
                samples[static_cast<size_t>(i)] =
                    c == 0 ? static_cast<float>(std::sin(2.0 * M_PI * (i % 1000) / 1000.0))
                           : static_cast<float>((i % 60000) * 1e-4 + c);
        }
        module.UpdateBlockList();
        doc->SetAcquisitionSettings(s, false, true);
        frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(1200, 900),
                               wxDEFAULT_FRAME_STYLE, doc.get());
        frame->SetAnalysisCommandUi(&answer);
        frame->SetJournal(nullptr);
        frame->Show();
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
        return true;
    }
    ~SRig()
    {
        // The frame goes first, then the document, which writes its working
        // settings into the working folder on the way out; the folder goes last.
        if (frame)
        {
            frame->Destroy();
            wxTheApp->ProcessIdle();   // deletes the frame
        }
        doc.reset();
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }
    const CSampleStore& Samples(int c) const
    {
        return doc->GetDataModule().GetBlockList().front().FindDataChannel(c)->GetSamples();
    }
};

SRig* g_rig = nullptr;
double g_anchor_seconds = 0.0;
long g_anchor_regions = 0;

SRig* Rig(benchmark::State& state)
{
    if (!g_rig)
    {
        g_rig = new SRig;
        if (!g_rig->Start())
        {
            state.SkipWithError(g_rig->error.c_str());
            return nullptr;
        }
    }
    return g_rig->error.empty() ? g_rig : nullptr;
}

void BM_PlainCrossingsAnchor(benchmark::State& state)
{
    SRig* rig = Rig(state);
    if (!rig)
        return;
    std::vector<const float*> channels;
    for (int c = 0; c < CHANNELS; ++c)
        channels.push_back(rig->Samples(c).data());
    const int32_t n = rig->points;
    double total = 0.0;
    long regions = 0;
    double wall = 0.0;
    for (auto _ : state)
    {
        const double w0 = WallSeconds();
        regions = 0;
        total = 0.0;
        const float* x = channels[0];
        int32_t i = 0;
        for (;;)
        {
            while (i < n && x[i] > LOW)
                ++i;
            while (i < n && x[i] < HIGH)
                ++i;
            if (i >= n)
                break;
            const int32_t start = i;
            while (i < n && x[i] < HIGH)
                ++i;
            while (i < n && x[i] > LOW)
                ++i;
            if (i >= n)
                break;
            for (int c = 0; c < CHANNELS; ++c)
            {
                double sum = 0.0;
                for (int32_t k = start; k < i; ++k)
                    sum += channels[static_cast<size_t>(c)][k];
                total += sum / (i - start);
            }
            ++regions;
        }
        wall = WallSeconds() - w0;
        state.SetIterationTime(wall);
    }
    benchmark::DoNotOptimize(total);
    // One region per second of the sine, bar the first and the last.
    const long seconds = n / static_cast<long>(RATE);
    if (regions < seconds - 2 || regions > seconds)
        state.SkipWithError("the anchor found the wrong number of regions");
    g_anchor_seconds = wall;
    g_anchor_regions = regions;
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["load"] = LoadAverage();
}

void AutoFind(benchmark::State& state, bool withMarks)
{
    SRig* rig = Rig(state);
    if (!rig)
        return;
    rig->answer.marks = withMarks;
    CDataModule& module = rig->doc->GetDataModule();
    COnlineBlock& block = module.GetBlockList().front();
    const std::string path = (rig->root / "autofind.txt").string();
    rig->answer.path = path;
    // No progress window while timing: the run is what is measured.
    rig->frame->GetAutoFindProgress()->SetShowDelay(1000L * 1000L * 1000L);
    state.counters["default_width_s"] = module.GetDisplayWidth();
    if (const char* width = std::getenv("VGF_BENCH_AUTOFIND_WIDTH"))
        rig->doc->SetDisplayTime(std::atof(width));
    state.counters["width_s"] = module.GetDisplayWidth();
    double wall = 0.0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        block.GetMarks().clear();
        std::filesystem::remove(path);
        // The run starts from the cursors' place: each run is given the start of the
        // recording on the display, both cursors at its left edge (an earlier run
        // left the display on the last region).
        rig->doc->SetDisplayStartTime(0.0);
        rig->doc->SetDisplayTime(-1.0);
        rig->doc->SetCursorTimes(0.0, 0.0);
        const double w0 = WallSeconds();
        const double c0 = ProcessCpuSeconds();
        wxCommandEvent command(wxEVT_MENU, 11121);
        command.SetEventObject(rig->frame);
        rig->frame->ProcessWindowEvent(command);
        wall = WallSeconds() - w0;
        cpu = ProcessCpuSeconds() - c0;
        state.SetIterationTime(wall);
    }
    // The work: regions (values lines), marks, fields.
    std::ifstream file(path);
    std::string line, last, title;
    long lines = 0;
    while (std::getline(file, line))
    {
        if (lines == 0)
            title = line;
        ++lines;
        last = line;
    }
    // VGF_BENCH_SPOIL=1 changes the number of regions as read (the check must catch it).
    const auto regions = static_cast<long>(bench::SpoiltCount(static_cast<size_t>(lines - 1)));
    const long marks = static_cast<long>(block.GetMarks().size());
    const wxString lastMark = marks > 0 ? block.GetMarks().back().GetMarkValue() : wxString();
    // The title line names the channels of the view; each values line gives
    // every one of them its title and its value.
    const size_t titles = wxStringTokenize(wxString::FromUTF8(title), "\t\r", wxTOKEN_STRTOK).size();
    const size_t fields = wxStringTokenize(wxString::FromUTF8(last), "\t\r", wxTOKEN_STRTOK).size();
    char why[256] = "";
    if (regions < g_anchor_regions - 1 || regions > g_anchor_regions)
        std::snprintf(why, sizeof why, "%ld regions for %ld of the anchor", regions, g_anchor_regions);
    else if (withMarks && marks != regions)
        std::snprintf(why, sizeof why, "%ld marks for %ld regions", marks, regions);
    else if (withMarks && lastMark != wxString::Format("R%ld", marks))
        std::snprintf(why, sizeof why, "the last mark reads %s", static_cast<const char*>(lastMark.utf8_str()));
    else if (!withMarks && marks != 0)
        std::snprintf(why, sizeof why, "%ld marks placed by a run without marks", marks);
    else if (titles == 0 || fields != 2 * titles)
        std::snprintf(why, sizeof why, "the last values line holds %zu fields for %zu titles", fields, titles);
    if (why[0])
    {
        state.SkipWithError(why);
        return;
    }
    const double recorded = rig->points / RATE;
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["cpu_s"] = cpu;
    state.counters["recorded_h"] = recorded / 3600.0;
    state.counters["x_realtime"] = recorded / wall;
    state.counters["anchor_s"] = g_anchor_seconds;
    state.counters["x_anchor"] = g_anchor_seconds > 0.0 ? wall / g_anchor_seconds : 0.0;
    state.counters["load"] = LoadAverage();
    state.counters["within_goal"] = recorded / wall >= GOAL_REALTIME ? 1.0 : 0.0;
}

void BM_AutoFind24h(benchmark::State& state)
{
    AutoFind(state, true);
}

void BM_AutoFind24hNoMarks(benchmark::State& state)
{
    AutoFind(state, false);
}
} // namespace

BENCHMARK(BM_PlainCrossingsAnchor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AutoFind24hNoMarks)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_AutoFind24h)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_autofind",
                       "as many regions as the plain pass finds, one mark per region, the file's title line and one line "
                       "per region; timed beside BM_PlainCrossingsAnchor, one plain pass over the same samples finding "
                       "the same regions, in the same run");
    AddCounterGoal("", "x_realtime", ">=", 1000.0);
    // The frame and the temporary folder go while the toolkit is still up.
    return RunBenchmarksWithWindows(argc, argv, [] { delete g_rig; });
}
