// The remote-control server over real loopback sockets: where it listens, what
// a message does while idle, the client limit, clients dropped for flooding or
// for bytes that are not UTF-8, marks that wait for the worker's slot, and the
// marks of a recording of the simulated KYM366 through the document.
#include "support/CapturingLog.h"
#include "mainwin/RemoteServer.h"
#include "mainwin/RemoteServerDocumentSink.h"

#include "Vellograf/document/TempDocumentFixture.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/socket.h>
#include <wx/utils.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace RemoteServerTestFile
{

namespace
{
using namespace std::chrono_literals;

// Waits for a condition, with a limit generous enough for a heavily loaded machine.
template <class Predicate> bool PumpUntil(Predicate done, std::chrono::milliseconds limit = 60000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return true;
}

void PumpFor(std::chrono::milliseconds span)
{
    PumpUntil([] { return false; }, span);
}

struct SocketDestroyer
{
    void operator()(wxSocketBase* socket) const
    {
        if (socket != nullptr)
            socket->Destroy();
    }
};
using ClientPtr = std::unique_ptr<wxSocketClient, SocketDestroyer>;

ClientPtr Connect(const wxString& host, unsigned short port)
{
    ClientPtr client(new wxSocketClient(wxSOCKET_NOWAIT));
    client->Notify(false);
    wxIPV4address address;
    address.Hostname(host);
    address.Service(port);
    client->Connect(address, false);
    PumpUntil([&] { return client->WaitOnConnect(0, 0); });
    return client;
}

// Writes everything (the server reads on this same thread meanwhile); false
// when the connection failed first.
bool SendAll(wxSocketClient& client, const std::string& bytes)
{
    size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (sent < bytes.size())
    {
        client.Write(bytes.data() + sent, static_cast<wxUint32>(bytes.size() - sent));
        if (client.Error() && client.LastError() != wxSOCKET_WOULDBLOCK)
            return false;
        sent += client.LastWriteCount();
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (sent < bytes.size())
        {
            wxTheApp->Yield(true);
            wxMilliSleep(1);
        }
    }
    return true;
}

// True once the server has closed the client's connection (replies sent
// before are read over).
bool ClosedByServer(wxSocketClient& client)
{
    return PumpUntil([&] {
        char bytes[4096];
        client.Read(bytes, sizeof bytes);
        return !client.IsConnected() || (!client.Error() && client.LastReadCount() == 0) ||
               (client.Error() && client.LastError() != wxSOCKET_WOULDBLOCK);
    });
}

// The server's reply: the bytes up to and with the first line end ("" when none
// comes within the limit).
std::string ReadReply(wxSocketClient& client, std::chrono::milliseconds limit = 60000ms)
{
    std::string reply;
    PumpUntil(
        [&] {
            char bytes[512];
            client.Read(bytes, sizeof bytes);
            if (!client.Error() || client.LastError() != wxSOCKET_WOULDBLOCK)
                reply.append(bytes, client.LastReadCount());
            return reply.find('\n') != std::string::npos;
        },
        limit);
    return reply;
}

unsigned short FreePort()
{
    wxIPV4address address;
    address.Hostname(wxT("127.0.0.1"));
    address.Service(0);
    wxSocketServer probe(address, wxSOCKET_NOWAIT | wxSOCKET_REUSEADDR);
    wxIPV4address local;
    probe.GetLocal(local);
    return local.Service();
}

// The first IPv4 address of this machine that is not a loopback one, empty when none.
wxString NonLoopbackAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return wxString();
    wxString found;
    for (ifaddrs* entry = list; entry != nullptr && found.empty(); entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if ((ntohl(in->sin_addr.s_addr) >> 24) == 127)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr)
            found = wxString::FromUTF8(text);
    }
    freeifaddrs(list);
    return found;
}

struct FakeMark
{
    wxString text;
    int channel;
    int position;
    int kind;
};

class CFakeSink : public IRemoteServerSink
{
public:
    void ShowStatusText(const wxString& text) override { status.push_back(text); }
    bool IsRecording() override { return recording; }
    double GetSamplingRate() override { return rate; }
    int32_t GetCurrentSample() override { return current_sample; }
    int32_t GetRecorderLatency() override { return latency; }
    wxDateTime GetRecordingBlockStartTime() override { return block_start; }
    bool CanAddMarkNow() override
    {
        ++slot_queries;
        return slot_free;
    }
    int AddMarkAt(const wxString& text, int channel, int position, int kind) override
    {
        EXPECT_TRUE(slot_free) << "a mark was handed on while the slot was taken";
        marks.push_back({text, channel, position, kind});
        return 0;
    }

    std::vector<wxString> status;
    std::vector<FakeMark> marks;
    bool recording = false;
    bool slot_free = true;
    int slot_queries = 0;
    int32_t current_sample = 0;
    int32_t latency = 0;
    double rate = 1000.0;
    wxDateTime block_start = wxDateTime::Today();
};

class RemoteServerTest : public ::testing::Test
{
protected:
    void StartOnFreePort()
    {
        m_port = FreePort();
        m_server.Start(m_port);
        ASSERT_TRUE(m_server.IsListening());
    }

    ClientPtr ConnectAndWait()
    {
        const size_t before = m_server.GetClientCount();
        ClientPtr client = Connect(wxT("127.0.0.1"), m_port);
        EXPECT_TRUE(client->IsConnected());
        EXPECT_TRUE(PumpUntil([&] { return m_server.GetClientCount() == before + 1; }));
        return client;
    }

    CFakeSink m_sink;
    CRemoteServer m_server{m_sink};
    unsigned short m_port = 0;
};
} // namespace

TEST_F(RemoteServerTest, ListensOnlyOnLoopbackAtTheLow16BitsOfThePort)
{
    for (int32_t port : {0, -5, 65536})
    {
        CRemoteServer server(m_sink);
        server.Start(port);
        EXPECT_FALSE(server.HasServer()) << port;
    }

    const unsigned short port = FreePort();
    m_server.Start(port + 65536 * 3);
    ASSERT_TRUE(m_server.IsListening());
    EXPECT_EQ(m_server.GetBoundPort(), port);
    EXPECT_EQ(m_server.GetBoundAddress(), wxT("127.0.0.1"));
    // A later start request keeps the server where it is.
    m_server.Start(port + 1);
    EXPECT_EQ(m_server.GetBoundPort(), port);

    // A port already in use: no server listens and no later request retries.
    CRemoteServer second(m_sink);
    second.Start(port);
    EXPECT_TRUE(second.HasServer());
    EXPECT_FALSE(second.IsListening());

    const wxString outside = NonLoopbackAddress();
    if (!outside.empty())
    {
        ClientPtr client = Connect(outside, port);
        EXPECT_FALSE(client->IsConnected()) << "reachable at " << outside;
    }
    ClientPtr local = Connect(wxT("127.0.0.1"), port);
    EXPECT_TRUE(local->IsConnected());
}

TEST_F(RemoteServerTest, MessagesWhileNotRecordingOnlyShowInTheStatusLine)
{
    StartOnFreePort();
    ClientPtr client = ConnectAndWait();
    ASSERT_TRUE(SendAll(*client, "mark^1500^Stim A"));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.status.empty(); }));
    EXPECT_EQ(m_sink.status.back(), wxT("TCPIP Message Received:mark^1500^Stim A"));
    EXPECT_TRUE(m_sink.marks.empty());
    EXPECT_EQ(m_server.GetClientCount(), 1u);

    // A zero byte ends the message; what follows it in the same read is gone.
    m_sink.recording = true;
    ASSERT_TRUE(SendAll(*client, std::string("markonly^Door\0hidden", 20)));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.marks.size() == 1; }));
    EXPECT_EQ(m_sink.marks[0].text, wxT("Door"));
    EXPECT_EQ(m_sink.marks[0].channel, -1);
    EXPECT_EQ(m_sink.marks[0].position, -1);
    EXPECT_EQ(m_sink.marks[0].kind, 4);

    // A client that goes away is forgotten.
    client.reset();
    EXPECT_TRUE(PumpUntil([&] { return m_server.GetClientCount() == 0; }));
}

TEST_F(RemoteServerTest, ConnectionsBeyondTheLimitAreClosedAtOnce)
{
    StartOnFreePort();
    std::vector<ClientPtr> clients;
    for (size_t i = 0; i < CRemoteServer::MAX_CLIENTS; ++i)
        clients.push_back(ConnectAndWait());
    ASSERT_EQ(m_server.GetClientCount(), CRemoteServer::MAX_CLIENTS);

    ClientPtr ninth = Connect(wxT("127.0.0.1"), m_port);
    ASSERT_TRUE(PumpUntil([&] { return m_server.GetRefusedCount() == 1; }));
    EXPECT_TRUE(ClosedByServer(*ninth));
    EXPECT_EQ(m_server.GetClientCount(), CRemoteServer::MAX_CLIENTS);

    // The admitted clients are still served.
    ASSERT_TRUE(SendAll(*clients.back(), "still here"));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.status.empty(); }));
    EXPECT_EQ(m_sink.status.back(), wxT("TCPIP Message Received:still here"));

    // A free place takes a new client again.
    clients.front().reset();
    ASSERT_TRUE(PumpUntil([&] { return m_server.GetClientCount() == CRemoteServer::MAX_CLIENTS - 1; }));
    clients.push_back(ConnectAndWait());
    EXPECT_EQ(m_server.GetRefusedCount(), 1);
}

TEST_F(RemoteServerTest, FloodingAndGarbageClientsAreDroppedOthersServed)
{
    // A stopped clock: every read falls into the same second.
    const auto frozen = std::chrono::steady_clock::now();
    m_server.SetClockForTesting([frozen] { return frozen; });
    m_sink.recording = true;
    StartOnFreePort();
    ClientPtr good = ConnectAndWait();
    ClientPtr flood = ConnectAndWait();
    ClientPtr garbage = ConnectAndWait();

    ASSERT_TRUE(SendAll(*garbage, "markonly^\xff\xfe\x80"));
    ASSERT_TRUE(PumpUntil([&] { return m_server.GetDroppedCount() == 1; }));
    EXPECT_TRUE(ClosedByServer(*garbage));

    // Each read takes at most 2000 bytes: this is more reads than a second allows.
    const std::string chunk(CRemoteServer::READ_SIZE, 'x');
    std::string torrent;
    for (int i = 0; i <= CRemoteServer::MAX_MESSAGES_PER_SECOND + 5; ++i)
        torrent += chunk;
    SendAll(*flood, torrent); // may fail once the server has closed it
    ASSERT_TRUE(PumpUntil([&] { return m_server.GetDroppedCount() == 2; }));
    EXPECT_TRUE(ClosedByServer(*flood));
    EXPECT_EQ(m_server.GetClientCount(), 1u);
    // Every read before the drop was shown as a message of its own, at most 2000 characters.
    ASSERT_GE(m_sink.status.size(), static_cast<size_t>(CRemoteServer::MAX_MESSAGES_PER_SECOND));
    EXPECT_EQ(m_sink.status.back(), wxT("TCPIP Message Received:") + wxString(chunk));

    m_sink.marks.clear();
    ASSERT_TRUE(SendAll(*good, "markonly^fine"));
    ASSERT_TRUE(PumpUntil([&] { return !m_sink.marks.empty(); }));
    EXPECT_EQ(m_sink.marks.back().text, wxT("fine"));
}

// What a sender must speak: the five commands. Any other text is refused with a
// reply (idle or recording) and makes no mark; a mark's text is cut at 256
// characters, and more than 50 marks from all clients within a second are
// dropped, each answered so the sender knows.
TEST_F(RemoteServerTest, UnknownTextIsRefusedAndMarksAreBoundedInLengthAndRate)
{
    auto now = std::chrono::steady_clock::now();
    m_server.SetClockForTesting([&now] { return now; });
    StartOnFreePort();
    ClientPtr client = ConnectAndWait();
    ClientPtr other = ConnectAndWait();
    const std::string unknown =
        "ERR unknown command; the commands are cmdstart, markChannel, markonly, mark and cmdstop\n";

    // Idle: a command gets no reply, other text its refusal.
    ASSERT_TRUE(SendAll(*client, "markonly^idle"));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.status.size() == 1; }));
    ASSERT_TRUE(SendAll(*client, "hello"));
    EXPECT_EQ(ReadReply(*client), unknown);
    EXPECT_EQ(m_sink.status.back(), wxT("TCPIP Message Received:hello"));

    m_sink.recording = true;
    struct Row
    {
        std::string message;
        std::string text; // of the mark, "" for none
        std::string reply;
    };
    const std::string cut = "ERR mark text longer than 256 characters, cut to 256\n";
    const Row rows[] = {
        {"Remark on drug C", "", unknown},
        {"markonly^" + std::string(300, 'a'), std::string(256, 'a'), cut},
        {"markonly^" + std::string(256, 'b'), std::string(256, 'b'), ""},
        // 250 + ": time = 5 msec" (15) characters: the first 6 of the suffix stay.
        {"mark^5^" + std::string(250, 'c'), std::string(250, 'c') + ": time", cut},
        {"markonly^" + std::string(100, 'd') + "\xc3\xa9" + std::string(200, 'd'),
         std::string(100, 'd') + "\xc3\xa9" + std::string(155, 'd'), cut},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.message.substr(0, 20));
        const size_t marks = m_sink.marks.size();
        ASSERT_TRUE(SendAll(*client, row.message));
        ASSERT_TRUE(SendAll(*client, "x")); // an unknown text after it: its reply ends the wait
        std::string reply = ReadReply(*client);
        if (!row.reply.empty())
        {
            EXPECT_EQ(reply, row.reply);
            reply = ReadReply(*client);
        }
        EXPECT_EQ(reply, unknown);
        ASSERT_EQ(m_sink.marks.size(), marks + (row.text.empty() ? 0 : 1));
        if (!row.text.empty())
            EXPECT_EQ(m_sink.marks.back().text, wxString::FromUTF8(row.text));
    }

    // 4 marks so far in this second: 46 more reach the limit of 50 ...
    const size_t before = m_sink.marks.size();
    ASSERT_EQ(before, 4u);
    for (int i = 0; i < 46; ++i)
        EXPECT_EQ(m_server.HandleMessage(wxString::Format("markonly^m%d", i)), wxString());
    ASSERT_EQ(m_sink.marks.size(), 50u);
    // ... and the next, from any client, is dropped with a reply.
    ASSERT_TRUE(SendAll(*other, "markonly^one too many"));
    EXPECT_EQ(ReadReply(*other), "ERR more than 50 marks a second, mark dropped\n");
    EXPECT_EQ(m_sink.marks.size(), 50u);
    // A second later marks are taken again.
    now += std::chrono::seconds(1);
    ASSERT_TRUE(SendAll(*other, "markonly^next second"));
    ASSERT_TRUE(PumpUntil([&] { return m_sink.marks.size() == 51; }));
    EXPECT_EQ(m_sink.marks.back().text, wxT("next second"));
    EXPECT_EQ(m_server.GetClientCount(), 2u);
}

TEST_F(RemoteServerTest, MarksWaitForTheWorkersSlotWithoutBlocking)
{
    m_sink.recording = true;
    m_sink.slot_free = false;
    m_sink.current_sample = 4000;
    m_server.Start(0); // forgets the experiment start; no server needed here

    // A message whose mark finds the slot taken queues it and returns: it asks
    // once or twice whether the slot is free, where a wait would keep asking
    // (or hand the mark on to a taken slot, which the sink rejects).
    m_server.HandleMessage(wxT("markonly^A"));
    EXPECT_EQ(m_server.GetPendingMarkCount(), 1u);
    m_sink.current_sample = 4100;
    m_server.HandleMessage(wxT("markChannel^5^B"));
    EXPECT_EQ(m_server.GetPendingMarkCount(), 2u);
    EXPECT_LE(m_sink.slot_queries, 4);
    EXPECT_TRUE(m_sink.marks.empty());

    // The event loop goes on meanwhile: the server asks again from it (its
    // timer) and the marks keep waiting while the slot stays taken.
    const int asked = m_sink.slot_queries;
    ASSERT_TRUE(PumpUntil([&] { return m_sink.slot_queries >= asked + 3; }));
    EXPECT_EQ(m_server.GetPendingMarkCount(), 2u);
    EXPECT_TRUE(m_sink.marks.empty());

    // The slot frees: they follow in order, "now" held to the arrival.
    m_sink.slot_free = true;
    ASSERT_TRUE(PumpUntil([&] { return m_sink.marks.size() == 2; }));
    EXPECT_EQ(m_sink.marks[0].text, wxT("A"));
    EXPECT_EQ(m_sink.marks[0].position, 4000);
    EXPECT_EQ(m_sink.marks[1].text, wxT("B"));
    EXPECT_EQ(m_sink.marks[1].position, 4100);
    EXPECT_EQ(m_sink.marks[1].kind, 3);

    // Marks still waiting when the recording ends do not reach the next one.
    m_sink.slot_free = false;
    m_server.HandleMessage(wxT("markonly^late"));
    ASSERT_EQ(m_server.GetPendingMarkCount(), 1u);
    m_sink.recording = false;
    ASSERT_TRUE(PumpUntil([&] { return m_server.GetPendingMarkCount() == 0; }));
    m_sink.slot_free = true;
    m_sink.recording = true;
    PumpFor(50ms); // room for a stray retry to show
    EXPECT_EQ(m_server.GetPendingMarkCount(), 0u);
    EXPECT_EQ(m_sink.marks.size(), 2u);
}

// A mark goes between the block's first sample and the present one: a read past
// the newest that has arrived (the recorder's latency, 5 samples here) or, where
// the samples come later still, as far as the clock has gone since the block's
// start (49 s here). One outside, from a clock time hours away, a time after the
// experiment start beyond the present or arithmetic past any sample number, is
// refused with a reply that says where it would lie, and makes no mark. The
// expected samples are hand computations at the row's rate from the block's
// start at 01:01:00.000 today.
TEST_F(RemoteServerTest, MarksOutsideTheRecordedBlockAreRefusedWithTheReason)
{
    m_sink.recording = true;
    m_sink.current_sample = 4978;
    m_sink.latency = 5;
    m_sink.block_start = wxDateTime::Today() + wxTimeSpan(1, 1, 0, 0);
    const wxDateTime now = wxDateTime::Today() + wxTimeSpan(1, 1, 49, 0);
    m_server.SetNowForTesting([now] { return now; });
    StartOnFreePort();
    ClientPtr client = ConnectAndWait();
    // At 100 per second the clock's 4900 lie below the newest 4978 + 5.
    const std::string after = " lies after the present sample of the block being recorded (sample 4983; samples 0 "
                              "to 4978 have arrived), no mark\n";
    struct Row
    {
        std::string message;
        double rate;
        std::string reply;     // "" when the mark is made
        int32_t position;      // of the mark made
        int32_t experiment;    // the experiment start afterwards
    };
    const Row rows[] = {
        // 10 h 59 min after the block's start at 100 per second.
        {"cmdstart^12:00:00^0", 100.0, "ERR experiment start at sample 3954000" + after, 0, -1},
        // A minute before it.
        {"cmdstart^01:00:00^0", 100.0,
         "ERR experiment start at sample -6000 lies before the start of the block being recorded (samples 0 to "
         "4978), no mark\n",
         0, -1},
        {"cmdstart^01:01:30^500000", 100.0, "", 3050, 3050},
        {"mark^1000^Stim", 100.0, "", 3150, 3050},
        {"mark^19340^late", 100.0, "ERR mark at sample 4984" + after, 0, 3050},
        // Still on its way from the recorder.
        {"mark^19330^arriving", 100.0, "", 4983, 3050},
        {"mark^19280^newest", 100.0, "", 4978, 3050},
        // 3050 + 100 * 4294967.295 still fits 32 bits.
        {"cmdstop^4294967295", 100.0, "ERR mark at sample 429499779" + after, 0, 3050},
        // At 1000 per second the clock has gone to sample 49000.
        {"mark^45950^clock", 1000.0, "", 49000, 3050},
        {"mark^45951^x", 1000.0,
         "ERR mark at sample 49001 lies after the present sample of the block being recorded (sample 49000; samples "
         "0 to 4978 have arrived), no mark\n",
         0, 3050},
        // 3050 + 10^6 * 4000 does not.
        {"markChannel^4000000^x", 1e6,
         "ERR mark 4000000 ms after the experiment start (sample 3050) lies beyond any sample number (the block "
         "holds samples 0 to 4978), no mark\n",
         0, 3050},
        // 39540 s at 10^6 per second do not either; the start stays.
        {"cmdstart^12:00:00^0", 1e6,
         "ERR experiment start lies further from the start of the block being recorded than a sample number "
         "reaches (the block holds samples 0 to 4978), no mark\n",
         0, 3050},
        {"mark^5^x", 0.0, "ERR the recording has no sampling rate, no mark\n", 0, 3050},
        // "Now" needs no rate.
        {"markonly^now", 0.0, "", -1, 3050},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.message);
        m_sink.rate = row.rate;
        const size_t marks = m_sink.marks.size();
        // Each message waits for its answer (the reply or the mark), so that
        // no two share a read.
        ASSERT_TRUE(SendAll(*client, row.message));
        if (!row.reply.empty())
            ASSERT_EQ(ReadReply(*client), row.reply);
        else
            ASSERT_TRUE(PumpUntil([&] { return m_sink.marks.size() > marks; }));
        ASSERT_EQ(m_sink.marks.size(), marks + (row.reply.empty() ? 1 : 0));
        if (row.reply.empty())
            EXPECT_EQ(m_sink.marks.back().position, row.position);
        EXPECT_EQ(m_server.GetExperimentStartSample(), row.experiment);
    }
    // No reply came besides those: the next one is that of this text.
    ASSERT_TRUE(SendAll(*client, "x"));
    EXPECT_EQ(ReadReply(*client), "ERR unknown command; the commands are cmdstart, markChannel, markonly, mark and "
                                  "cmdstop\n");
}

namespace
{
class RemoteServerRecordingTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        m_old_log = wxLog::SetActiveTarget(&m_log);
        CTempDocumentFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
        m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
            [](const wxString&, const wxString&, wxString&) { return -1; });
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021D77E2E77F5,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
        m_sink = std::make_unique<CRemoteServerDocumentSink>(*m_doc);
        m_sink->SetStatusFunction([this](const wxString& text) { m_status.push_back(text); });
        m_server = std::make_unique<CRemoteServer>(*m_sink);
    }

    void TearDown() override
    {
        m_server.reset();
        m_sink.reset();
        if (m_doc)
            m_doc->Stop();
        CTempDocumentFixture::TearDown();
        m_usb.reset();
        wxLog::SetActiveTarget(m_old_log);
    }

    // Advances the recorder's clock until the worker has taken the pending mark.
    bool LetWorkerTakeMark()
    {
        return PumpUntil([&] {
            if (m_server->GetPendingMarkCount() == 0 && Module().IsMarkSlotFree())
                return true;
            m_usb->Recorders().front()->AdvanceClock(10 * 1000);
            return false;
        });
    }

    // Sends one message and waits until the server has shown it and the worker
    // has taken the mark it made, if any.
    bool SendAndLetWorkerTakeMark(wxSocketClient& client, const std::string& message)
    {
        const size_t shown = m_status.size();
        return SendAll(client, message) && PumpUntil([&] { return m_status.size() > shown; }) && LetWorkerTakeMark();
    }

    // Starts a recording with the server listening on a free port and a client
    // connected; the server's "now" is the block's start.
    void StartRecordingWithClient(ClientPtr& client, wxDateTime& blockStart)
    {
        const unsigned short port = FreePort();
        m_server->Start(port);
        ASSERT_TRUE(m_server->IsListening());
        client = Connect(wxT("127.0.0.1"), port);
        ASSERT_TRUE(client->IsConnected());
        ASSERT_TRUE(PumpUntil([&] { return m_server->GetClientCount() >= 1; }));
        m_server->Start(port); // the start request of the recording
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        ASSERT_TRUE(RecordMilliseconds(2000));
        const COnlineBlock* block = Module().GetRecordingBlock();
        ASSERT_NE(block, nullptr);
        blockStart = block->GetStartTime();
        m_server->SetNowForTesting([blockStart] { return blockStart; });
    }

    bool RecordMilliseconds(int ms)
    {
        const int32_t target = Module().GetRecordedPointCount() + ms;
        m_usb->Recorders().front()->AdvanceClock(static_cast<uint64_t>(ms) * 1000);
        return PumpUntil([&] { return Module().GetRecordedPointCount() >= target; });
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    std::unique_ptr<CRemoteServerDocumentSink> m_sink;
    std::unique_ptr<CRemoteServer> m_server;
    std::vector<wxString> m_status;
};

const CMark* FindMark(const CMarkList& marks, const wxString& text)
{
    for (const CMark& mark : marks)
        if (mark.GetMarkValue() == text)
            return &mark;
    return nullptr;
}
} // namespace

TEST_F(RemoteServerRecordingTest, MarksLandAtTheirSamplesWhileGarbageIsDropped)
{
    const unsigned short port = FreePort();
    Module().GetDisplaySettings().m_socket_server_port = port;
    m_server->Start(Module().GetDisplaySettings().m_socket_server_port);
    ASSERT_TRUE(m_server->IsListening());
    ClientPtr client = Connect(wxT("127.0.0.1"), port);
    ASSERT_TRUE(client->IsConnected());
    ClientPtr garbage = Connect(wxT("127.0.0.1"), port);
    ASSERT_TRUE(PumpUntil([&] { return m_server->GetClientCount() == 2; }));

    // Before the recording: shown only.
    ASSERT_TRUE(SendAll(*client, "markonly^early"));
    ASSERT_TRUE(PumpUntil([&] { return !m_status.empty(); }));

    m_server->Start(port); // the start request of the recording
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    ASSERT_TRUE(RecordMilliseconds(2000));
    const COnlineBlock* block = Module().GetRecordingBlock();
    ASSERT_NE(block, nullptr);
    const wxDateTime blockStart = block->GetStartTime();
    m_server->SetNowForTesting([blockStart] { return blockStart; });

    // The experiment started at the whole second of the block's start plus
    // 999 ms, which is 999 - (the block start's milliseconds) samples in.
    const int32_t S = 999 - blockStart.GetMillisecond();
    const std::string clock = blockStart.Format(wxT("%H:%M:%S")).ToStdString();
    const std::vector<std::string> messages = {"cmdstart^" + clock + "^999000", "mark^300^Stim A",
                                               "markChannel^300^Stim B", "cmdstop^600", "markonly^Door opened",
                                               "hello", "Remark on drug C"};
    int32_t recordedBeforeNow = 0;
    for (const std::string& message : messages)
    {
        SCOPED_TRACE(message);
        if (message == "markonly^Door opened")
            recordedBeforeNow = Module().GetRecordedPointCount();
        ASSERT_TRUE(SendAndLetWorkerTakeMark(*client, message));
    }
    EXPECT_EQ(m_server->GetExperimentStartSample(), S);

    // Garbage in the middle of the recording: that client goes, the recording goes on.
    ASSERT_TRUE(SendAll(*garbage, "\xc0\xaf"));
    ASSERT_TRUE(PumpUntil([&] { return m_server->GetDroppedCount() == 1; }));
    EXPECT_TRUE(Module().IsAcquiring());
    const int32_t recordedAtEnd = Module().GetRecordedPointCount();
    ASSERT_TRUE(RecordMilliseconds(100));
    ASSERT_EQ(m_doc->Stop(), 0);

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const CMarkList& marks = Module().GetBlockList().front().GetMarks();
    struct Expected
    {
        const char* text;
        int32_t sample;
        int kind;
    };
    const Expected expected[] = {
        {"Experiment Started", S, 4},
        {"Stim A: time = 300 msec", S + 300, 4},
        {"Stim B", S + 300, 3},
        {"Experiment Completed", S + 600, 4},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.text);
        const CMark* mark = FindMark(marks, wxString::FromUTF8(e.text));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->GetDatapointIndex(), e.sample);
        EXPECT_EQ(mark->GetKind(), e.kind);
        EXPECT_EQ(mark->GetChannel(), -1);
    }
    // Plain texts are refused: no mark.
    EXPECT_EQ(FindMark(marks, wxT("hello")), nullptr);
    EXPECT_EQ(FindMark(marks, wxT("Remark on drug C")), nullptr);
    for (const char* text : {"Door opened"})
    {
        SCOPED_TRACE(text);
        const CMark* mark = FindMark(marks, wxString::FromUTF8(text));
        ASSERT_NE(mark, nullptr);
        EXPECT_GE(mark->GetDatapointIndex(), recordedBeforeNow);
        EXPECT_LE(mark->GetDatapointIndex(), recordedAtEnd + 100);
        EXPECT_EQ(mark->GetKind(), 4);
    }
    EXPECT_EQ(FindMark(marks, wxT("early")), nullptr);
    EXPECT_EQ(m_status.front(), wxT("TCPIP Message Received:markonly^early"));
}

// The recording itself: an experiment start eleven hours from the block's
// start (or, past midnight, before it) is answered and leaves no mark in the
// saved block, and marks after it still land where they belong.
TEST_F(RemoteServerRecordingTest, AnExperimentStartOutsideTheBlockMakesNoMark)
{
    ClientPtr client;
    wxDateTime blockStart;
    ASSERT_NO_FATAL_FAILURE(StartRecordingWithClient(client, blockStart));

    const std::string later = (blockStart + wxTimeSpan::Hours(11)).Format(wxT("%H:%M:%S")).ToStdString();
    ASSERT_TRUE(SendAll(*client, "cmdstart^" + later + "^0"));
    const std::string reply = ReadReply(*client);
    EXPECT_EQ(reply.rfind("ERR experiment start at sample ", 0), 0u) << reply;
    EXPECT_NE(reply.find("of the block being recorded (samples 0 to "), std::string::npos) << reply;
    EXPECT_EQ(m_server->GetExperimentStartSample(), -1);

    const std::string clock = blockStart.Format(wxT("%H:%M:%S")).ToStdString();
    const int32_t S = 999 - blockStart.GetMillisecond();
    for (const std::string message : {"cmdstart^" + clock + "^999000", std::string("mark^300^Stim A")})
    {
        ASSERT_TRUE(SendAndLetWorkerTakeMark(*client, message));
    }
    ASSERT_TRUE(RecordMilliseconds(100));
    ASSERT_EQ(m_doc->Stop(), 0);

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const CMarkList& marks = Module().GetBlockList().front().GetMarks();
    ASSERT_EQ(marks.size(), 2u);
    const CMark* started = FindMark(marks, wxT("Experiment Started"));
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->GetDatapointIndex(), S);
    const CMark* stim = FindMark(marks, wxT("Stim A: time = 300 msec"));
    ASSERT_NE(stim, nullptr);
    EXPECT_EQ(stim->GetDatapointIndex(), S + 300);
}

// A sender's time fields that are no times (signs, exponents, "nan", more
// digits than 32 bits hold, microseconds of a second or more, a clock time that
// is no time of day) are answered with the field that is wrong and leave no mark
// in the recording, where each used to make one at the experiment's start (or,
// for the clock time, at the present moment). A "cmdstart" for the present
// moment, whose samples are still on their way from the recorder, is taken.
TEST_F(RemoteServerRecordingTest, TimesThatAreNoTimesAreRefusedAndThePresentMomentIsTaken)
{
    ClientPtr client;
    wxDateTime blockStart;
    ASSERT_NO_FATAL_FAILURE(StartRecordingWithClient(client, blockStart));
    const std::string clock = blockStart.Format(wxT("%H:%M:%S")).ToStdString();
    const int32_t S = 999 - blockStart.GetMillisecond();
    ASSERT_TRUE(SendAndLetWorkerTakeMark(*client, "cmdstart^" + clock + "^999000"));
    ASSERT_EQ(m_server->GetExperimentStartSample(), S);

    const std::string ms = " is not a whole number of milliseconds from 0 to 4294967295, no mark\n";
    const std::string us = " are not a whole number from 0 to 999999, no mark\n";
    const std::pair<std::string, std::string> refused[] = {
        {"mark^-100000^a", "ERR time '-100000'" + ms},
        {"mark^1000000000000000^b", "ERR time '1000000000000000'" + ms},
        {"mark^99999999999999999999^c", "ERR time '99999999999999999999'" + ms},
        {"mark^nan^d", "ERR time 'nan'" + ms},
        {"mark^inf^e", "ERR time 'inf'" + ms},
        {"mark^1e400^f", "ERR time '1e400'" + ms},
        {"markChannel^-1^g", "ERR time '-1'" + ms},
        {"cmdstop^99999999999999999999", "ERR time '99999999999999999999'" + ms},
        {"cmdstart^" + clock + "^99999999999999999999", "ERR microseconds '99999999999999999999'" + us},
        {"cmdstart^" + clock + "^-5000000000", "ERR microseconds '-5000000000'" + us},
        {"cmdstart^25:61:61^0", "ERR clock time '25:61:61' is not a time of day, no mark\n"},
    };
    for (const auto& [message, reply] : refused)
    {
        SCOPED_TRACE(message);
        ASSERT_TRUE(SendAll(*client, message));
        EXPECT_EQ(ReadReply(*client), reply);
        EXPECT_EQ(m_server->GetPendingMarkCount(), 0u);
        EXPECT_TRUE(Module().IsMarkSlotFree());
    }
    // The experiment start stays where the first "cmdstart" put it.
    EXPECT_EQ(m_server->GetExperimentStartSample(), S);

    // The present moment: 6 ms past the newest sample that has arrived (the
    // recorder's clock stands still meanwhile), sent to the millisecond.
    const int32_t newest = Module().GetRecordedPointCount();
    const wxDateTime present = blockStart + wxTimeSpan::Milliseconds(newest + 6);
    m_server->SetNowForTesting([present] { return present; });
    const std::string presentClock = present.Format(wxT("%H:%M:%S")).ToStdString();
    const std::string presentMicro = std::to_string(present.GetMillisecond() * 1000);
    // A second later is still to come.
    const std::string later = (present + wxTimeSpan::Seconds(1)).Format(wxT("%H:%M:%S")).ToStdString();
    ASSERT_TRUE(SendAll(*client, "cmdstart^" + later + "^" + presentMicro));
    const std::string future = ReadReply(*client);
    EXPECT_EQ(future.rfind("ERR experiment start at sample " + std::to_string(newest + 1006) +
                               " lies after the present sample of the block being recorded (sample " +
                               std::to_string(newest + 6) + "; samples 0 to ",
                           0),
              0u)
        << future;
    for (const std::string message : {"cmdstart^" + presentClock + "^" + presentMicro, std::string("mark^0^Stim")})
    {
        SCOPED_TRACE(message);
        ASSERT_TRUE(SendAndLetWorkerTakeMark(*client, message));
    }
    EXPECT_EQ(m_server->GetExperimentStartSample(), newest + 6);
    ASSERT_TRUE(RecordMilliseconds(100));
    ASSERT_EQ(m_doc->Stop(), 0);

    // The saved block holds the three marks asked for, where they were asked, and no other.
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    std::vector<std::pair<std::string, int32_t>> marks;
    for (const CMark& mark : Module().GetBlockList().front().GetMarks())
        marks.emplace_back(mark.GetMarkValue().utf8_string(), mark.GetDatapointIndex());
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Experiment Started", S}, {"Experiment Started", newest + 6}, {"Stim: time = 0 msec", newest + 6}};
    EXPECT_EQ(marks, expected);
}

}  // namespace RemoteServerTestFile
