// The eye tracker's receive path while recording, at the tracker's fastest rate
// (150 records per second): the link splits the byte stream into lines and queues
// the records; every 50 ms the GUI thread takes them and parses them into the
// recording block's gaze data and the capture file.
//
// BM_EyeTrackerReceiveInMemory: ten minutes of records (90 000), each handed to
// the link as the one read that carries it, drained every 7.5 records as the
// session's timer does; timed: CPU of this thread. "core_percent" is that CPU
// over the ten minutes the tracker takes to send them (goal: below 1).
// BM_EyeTrackerReceiveLoopback: the same records over a loopback socket, one send
// per record, through the link's own receive thread; timed: CPU of the process
// less the sending thread's.
// Both refuse the run when a record is missing or a parsed value is wrong.
#include "ToolkitMain.h"
#include "CpuTime.h"
#include "LoadAverage.h"

#include "computed/GazePointData.h"
#include "devices/eyetracker/EyeTrackerLink.h"
#include "foundation/CFormat.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double RATE = 150.0;
constexpr int RECORDS = 90000;    // ten minutes
constexpr int DRAIN_EVERY = 8;    // 50 ms at 150 per second, rounded up

double GazeX(int i) { return 0.5 + 0.25 * std::sin(i * 0.01); }

std::string Record(int i)
{
    const wxString r = FormatCLocale(
        "<REC TIME=\"%.5f\" FPOGX=\"%.5f\" FPOGY=\"0.40000\" FPOGS=\"%.5f\" FPOGD=\"0.12000\" FPOGID=\"%d\" FPOGV=\"1\" "
        "BPOGX=\"%.5f\" BPOGY=\"0.41000\" BPOGV=\"1\" LPD=\"22.100\" LPS=\"0.9\" LPV=\"1\" RPD=\"21.900\" RPS=\"1.0\" "
        "RPV=\"1\" USER=\"IMAGE:100:80:stimulus_%d.png\" />\r\n",
        i / RATE, GazeX(i), i / RATE, i / 30, GazeX(i), i / 600);
    const wxScopedCharBuffer b = r.utf8_str();
    return std::string(b.data(), b.length());
}

std::vector<std::string> Records()
{
    std::vector<std::string> records;
    records.reserve(RECORDS);
    for (int i = 0; i < RECORDS; ++i)
        records.push_back(Record(i));
    return records;
}

// False with the reason when a sample is missing or not the record it came from.
// With VGF_BENCH_SPOIL=1 one sample's x is changed first (the check must catch it).
bool Check(CGazePointData& gaze, std::string& error)
{
    if (!gaze.m_samples.empty())
        bench::SpoilIfRequested(gaze.m_samples[gaze.m_samples.size() / 2].m_x);
    if (gaze.m_samples.size() != static_cast<size_t>(RECORDS))
    {
        error = std::to_string(gaze.m_samples.size()) + " samples of " + std::to_string(RECORDS);
        return false;
    }
    for (int i = 0; i < RECORDS; ++i)
    {
        const CGazeSample& s = gaze.m_samples[static_cast<size_t>(i)];
        const wxString user = wxString::Format("IMAGE:100:80:stimulus_%d.png", i / 600);
        if (std::fabs(s.m_time - i / RATE) > 1e-3 || std::fabs(s.m_x - GazeX(i)) > 1e-5 ||
            std::fabs(s.m_screen_x - GazeX(i) * 1920.0) > 0.02 || std::fabs(s.m_left_pupil - 22.1 * 0.9) > 1e-4 ||
            s.m_user_data != user || !s.m_gaze_valid)
        {
            error = "sample " + std::to_string(i) + " is not its record";
            return false;
        }
    }
    return true;
}

void Report(benchmark::State& state, double cpu, double wall)
{
    const double sent = RECORDS / RATE;
    state.counters["core_percent"] = 100.0 * cpu / sent;
    state.counters["cpu_s"] = cpu;
    state.counters["wall_s"] = wall;
    state.counters["tracker_s"] = sent;
    state.counters["load_avg"] = LoadAverage();
    state.SetIterationTime(cpu);
}

void BM_EyeTrackerReceiveInMemory(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    const std::vector<std::string> records = Records();
    for (auto _ : state)
    {
        CEyeTrackerLink link;
        CGazePointData gaze;
        gaze.SetScreen(0, 0, 1920, 1080);
        std::ostringstream capture;
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = ThreadCpuSeconds();
        wxString text;
        for (int i = 0; i < RECORDS; ++i)
        {
            link.TakeBytes(records[static_cast<size_t>(i)].data(), records[static_cast<size_t>(i)].size());
            if ((i + 1) % DRAIN_EVERY == 0 || i + 1 == RECORDS)
            {
                link.TakeRecords(text);
                gaze.ParseRecords(text, &capture);
            }
        }
        const double cpu = ThreadCpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        std::string error;
        if (!Check(gaze, error) || link.GetDroppedLines() != 0)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        Report(state, cpu, wall);
    }
}
BENCHMARK(BM_EyeTrackerReceiveInMemory)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EyeTrackerReceiveLoopback(benchmark::State& state)
{
    const CRepetitionGuard guard(state, __func__);
    if (guard.Skipped())
        return;
    const std::vector<std::string> records = Records();
    for (auto _ : state)
    {
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(server, 1);
        getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
        CEyeTrackerLink link;
        link.SetAddress("127.0.0.1", ntohs(a.sin_port));
        if (link.Connect() != 0)
        {
            state.SkipWithError("the link did not connect");
            close(server);
            return;
        }
        const int client = accept(server, nullptr, nullptr);
        CGazePointData gaze;
        gaze.SetScreen(0, 0, 1920, 1080);
        std::ostringstream capture;
        std::atomic<bool> done{false};
        std::atomic<double> senderCpu{0.0};
        const auto wall0 = std::chrono::steady_clock::now();
        const double cpu0 = ProcessCpuSeconds();
        std::thread sender([&] {
            const double t0 = ThreadCpuSeconds();
            for (const std::string& r : records)
                if (send(client, r.data(), r.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(r.size()))
                    break;
            senderCpu.store(ThreadCpuSeconds() - t0);
            done.store(true);
        });
        wxString text;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (gaze.m_samples.size() < static_cast<size_t>(RECORDS) && std::chrono::steady_clock::now() < limit)
        {
            if (link.TakeRecords(text) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                gaze.ParseRecords(text, &capture);
        }
        sender.join();
        const double cpu = ProcessCpuSeconds() - cpu0 - senderCpu.load();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        link.Close();
        close(client);
        close(server);
        std::string error;
        if (!Check(gaze, error) || link.GetDroppedLines() != 0)
        {
            state.SkipWithError(error.empty() ? "lines were dropped" : error.c_str());
            return;
        }
        Report(state, cpu, wall);
    }
}
BENCHMARK(BM_EyeTrackerReceiveLoopback)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_eyetracker_receive",
                       "every record present, each sample's time, gaze, screen position, pupil and user text against "
                       "the record written here; timed beside real time: the ten minutes the tracker takes to send them");
    AddCounterGoal("", "core_percent", "<", 1.0, "percent of a core");
    return RunBenchmarksWithToolkit(argc, argv);
}
