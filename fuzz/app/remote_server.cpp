// The remote-control server's reads as a client's bytes make them: decoded as
// UTF-8 up to a zero byte, then handled as the recording stands (its rate, its
// newest sample, the block's start), which places the experiment start and
// each mark. Every mark handed on must lie in the block recorded so far.
// Input: byte 0 the rate (an index into the rates below), bytes 1 to 4 the
// newest sample (int32, little-endian), bytes 5 and 6 the block's start in
// seconds before "now" (int16, little-endian; negative: after it), byte 7 bit
// 0 set for a recording, bit 1 for reads that fill the read buffer; then the
// reads, separated by line ends.
#include "FuzzSupport.h"

#include "mainwin/RemoteServer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
class CCheckingSink : public IRemoteServerSink
{
public:
    void ShowStatusText(const wxString&) override {}
    bool IsRecording() override { return recording; }
    double GetSamplingRate() override { return rate; }
    int32_t GetCurrentSample() override { return newest; }
    wxDateTime GetRecordingBlockStartTime() override { return block_start; }
    bool CanAddMarkNow() override { return true; }
    int AddMarkAt(const wxString& text, int channel, int position, int kind) override
    {
        if (!recording)
            vgf::fuzz::Fail("a mark while not recording");
        if (position != -1 && (position < 0 || position > newest))
            vgf::fuzz::Fail("a mark at sample " + std::to_string(position) + " of a block of samples 0 to " +
                            std::to_string(newest));
        if (channel != -1 || (kind != 3 && kind != 4))
            vgf::fuzz::Fail("a mark of channel " + std::to_string(channel) + ", kind " + std::to_string(kind));
        if (text.length() > CRemoteServer::MAX_MARK_TEXT)
            vgf::fuzz::Fail("a mark text of " + std::to_string(text.length()) + " characters");
        return 0;
    }

    bool recording = false;
    double rate = 1000.0;
    int32_t newest = 0;
    wxDateTime block_start;
};

const double RATES[] = {1000.0, 100.0, 40000.0, 1e6, 0.0, -1000.0, 0.5,
                        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size >= 8)
    {
        CCheckingSink sink;
        sink.rate = RATES[data[0] % std::size(RATES)];
        uint32_t newest = 0;
        std::memcpy(&newest, data + 1, 4);
        sink.newest = static_cast<int32_t>(newest);
        int16_t before = 0;
        std::memcpy(&before, data + 5, 2);
        const wxDateTime now(15, wxDateTime::Jun, 2026, 12, 0, 0, 250);
        sink.block_start = now - wxTimeSpan::Seconds(before);
        sink.recording = (data[7] & 1) != 0;
        const bool full = (data[7] & 2) != 0;
        CRemoteServer server(sink);
        // A second between reads: the mark rate's limit does not hide the rest.
        auto clock = std::chrono::steady_clock::time_point{};
        server.SetClockForTesting([&clock] { return clock += std::chrono::seconds(1); });
        server.SetNowForTesting([now] { return now; });
        const char* bytes = reinterpret_cast<const char*>(data) + 8;
        const size_t count = size - 8;
        for (size_t begin = 0; begin <= count;)
        {
            const char* end = static_cast<const char*>(std::memchr(bytes + begin, '\n', count - begin));
            const size_t length = (end ? static_cast<size_t>(end - bytes) : count) - begin;
            wxString text;
            if (DecodeRemoteMessage(bytes + begin, length, full, text))
            {
                const wxString reply = server.HandleMessage(text);
                if (!reply.empty() && (!reply.StartsWith(wxS("ERR ")) || !reply.EndsWith(wxS("\n"))))
                    vgf::fuzz::Fail("a reply that is not one \"ERR\" line: " + reply.utf8_string());
            }
            const int32_t start = server.GetExperimentStartSample();
            if (start != -1 && (start < 0 || start > sink.newest))
                vgf::fuzz::Fail("an experiment start at sample " + std::to_string(start));
            begin += length + 1;
        }
        if (server.GetPendingMarkCount() != 0)
            vgf::fuzz::Fail("marks waiting for a free slot");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
