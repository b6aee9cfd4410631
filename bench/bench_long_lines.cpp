// Readers of text members given one very long line: a 4 MB line of numbers
// separated by blanks, as a damaged or hostile file may hold. Every reader must
// take it in time linear in its length with a small constant; the counter "MB/s"
// gives the megabytes of the line read per CPU second of the reader.
// Each benchmark checks that its reader saw the whole line (values, fields or
// characters counted).
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include "CpuTime.h"

#include "acquisition/PlaybackDevice.h"
#include "channels/Mark.h"
#include "data/Block.h"
#include "data/TextImportParameters.h"
#include "data/MemberText.h"
#include "document/VgfDocument.h"
#include "foundation/CLocaleTextInputStream.h"
#include "shared/MainWinChView.h"

#include <wx/filename.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr size_t LINE_BYTES = size_t{4} << 20;
constexpr const char* VALUE = "0.5 "; // four bytes per value
constexpr size_t VALUES = LINE_BYTES / 4;

std::string LongLine()
{
    std::string line;
    line.reserve(LINE_BYTES + 2);
    for (size_t i = 0; i < VALUES; ++i)
        line += VALUE;
    return line;
}

// Words until the reader gives an empty one.
template <typename Reader>
size_t CountWords(Reader& reader)
{
    size_t words = 0;
    while (!reader.ReadWord().empty())
        ++words;
    return words;
}

// Runs `read` once per iteration on `bytes`, times it in CPU seconds, and stops
// the run when `check` says the reader did not see the whole line.
template <typename Read, typename Check>
void Measure(benchmark::State& state, const std::string& bytes, Read&& read, Check&& check)
{
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double start = ThreadCpuSeconds();
        auto outcome = read(bytes);
        bench::SpoilIfRequested(outcome); // VGF_BENCH_SPOIL=1: the check must catch it
        seconds += ThreadCpuSeconds() - start;
        if (!check(outcome))
        {
            state.SkipWithError("the reader did not take the whole line");
            return;
        }
    }
    state.counters["MB/s"] = static_cast<double>(bytes.size()) * static_cast<double>(state.iterations()) / 1e6 /
                             (seconds > 0.0 ? seconds : 1e-9);
}

// The text stream over the bytes: the line whole (argument 0), or word by word (1).
void BM_CLocaleText(benchmark::State& state)
{
    const bool words = state.range(0) == 1;
    const std::string bytes = LongLine() + "\r\n";
    Measure(
        state, bytes,
        [&](const std::string& b) {
            wxMemoryInputStream in(b.data(), b.size());
            wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
            return words ? CountWords(text) : text.ReadLine().length();
        },
        [&](size_t count) { return count == (words ? VALUES : LINE_BYTES); });
}

void BM_MemberTextWords(benchmark::State& state)
{
    const std::string bytes = LongLine() + "\r\nEND\r\n";
    Measure(
        state, bytes,
        [](const std::string& b) {
            CMemberText text;
            return text.SetUtf8(b) ? CountWords(text) : size_t{0};
        },
        [](size_t words) { return words == VALUES + 1; });
}

void BM_MemberTextLines(benchmark::State& state)
{
    const std::string bytes = "BEGIN_MARKS\r\n" + LongLine() + "\r\nEND_MARKS\r\n";
    Measure(
        state, bytes,
        [](const std::string& b) {
            CMemberText text;
            if (!text.SetUtf8(b))
                return size_t{0};
            size_t characters = 0;
            while (!text.AtEnd())
            {
                text.PeekLine();
                characters += text.ReadLine().length();
            }
            return characters;
        },
        [](size_t characters) { return characters == LINE_BYTES + 20; });
}

void BM_BlockMarks(benchmark::State& state)
{
    // A mark whose text is the long line (the comma form: text, block, index, channel, position, width).
    const std::string bytes = LongLine() + ",0,5,0,0.5,-1\r\n";
    Measure(
        state, bytes,
        [](const std::string& b) {
            wxMemoryInputStream in(b.data(), b.size());
            wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
            CMarkList marks;
            ReadMarks(text, marks, 0);
            return marks.size() == 1 ? marks.front().GetMarkValue().length() : size_t{0};
        },
        [](size_t textLength) { return textLength == LINE_BYTES; });
}

void BM_Views(benchmark::State& state)
{
    // A view whose name is the long line.
    const std::string bytes = "BEGIN_VIEW: " + LongLine() + "\r\nEND_VIEW:\r\n";
    Measure(
        state, bytes,
        [](const std::string& b) {
            wxMemoryInputStream in(b.data(), b.size());
            std::vector<CMainWinChView> views;
            const int result = CVgfDocument::ReadViews(in, 1, views);
            return result == 0 && views.size() == 1 ? views[0].m_name.length() : size_t{0};
        },
        [](size_t nameLength) { return nameLength == LINE_BYTES - 1; });
}

void BM_PlaybackText(benchmark::State& state)
{
    const std::string bytes = "SPEED 1000\r\nNUM_CHANNELS 4\r\nEND_HEADER\r\n" + LongLine() + "\r\n";
    Measure(
        state, bytes,
        [](const std::string& b) {
            wxMemoryInputStream in(b.data(), b.size());
            CKymFileDevice device;
            const int result = device.LoadPlaybackFile(in, wxS("playback.txt"));
            return result == 0 ? device.GetSamples().size() : size_t{0};
        },
        [](size_t values) { return values == VALUES; });
}

void BM_TextImport(benchmark::State& state)
{
    // The import takes at most 1 MiB of a line: that much is read, 64 values kept.
    const std::string bytes = LongLine() + "\r\n";
    CTextImportParameters parameters;
    parameters.m_channel_count = 64;
    parameters.m_decimal_point = L'.';
    parameters.m_delimiters = wxS(" ");
    parameters.m_starting_row = 0;
    parameters.m_starting_column = 0;
    parameters.m_file_rate = 100.0f;
    CAcquisitionSettings settings;
    settings.m_ain_settings.assign(64, CChannelUnitsSettings());
    for (CChannelUnitsSettings& channel : settings.m_ain_settings)
        channel.SetModeIndex(0);
    settings.UpdateChannelMasks(false);
    settings.m_speed = 100.0;
    const wxString folder = wxFileName::CreateTempFileName("vgf-bench-import");
    wxRemoveFile(folder);
    Measure(
        state, bytes,
        [&](const std::string& b) {
            wxMemoryInputStream in(b.data(), b.size());
            CBlock block(0);
            wxString pending;
            bool more = false;
            wxDateTime start = wxDateTime::Now();
            const int result = block.ImportFile(settings, parameters, folder, {}, {}, in, pending, more, start);
            const CDataChannel* last = block.FindDataChannel(63);
            return result == 0 && last != nullptr && last->GetSampleCount() == 1 ? block.GetPointCount() : 0;
        },
        [](int32_t rows) { return rows == 1; });
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
} // namespace

BENCHMARK(BM_CLocaleText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberTextWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberTextLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockMarks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Views)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextImport)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_long_lines",
                       "each reader saw the whole line written here (its values, fields or characters counted); no "
                       "timing anchor: megabytes a CPU second only");
    NoGoal("the benchmark states none");
    return RunInitialisedBenchmarks(argc, argv);
}
