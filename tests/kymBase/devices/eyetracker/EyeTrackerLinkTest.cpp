// The eye tracker's link against a loopback server of the test's own that speaks
// the tracker's XML protocol from a script: the commands the link sends, the
// replies it takes and those it refuses, records split over reads, a lost
// connection, and the program's simulated tracker end to end.
#include "devices/eyetracker/EyeTrackerLink.h"
#include "devices/eyetracker/SimulatedEyeTracker.h"
#include "computed/GazePointData.h"
#include "computed/GazeRecords.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace EyeTrackerLinkTestFile
{
// Waits for a condition with a generous limit (the machine may be loaded).
bool WaitFor(const std::function<bool()>& condition)
{
    // The steady clock is used because a change of the system time can't shorten or stretch the
    // wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the limit, for a condition that came true during the final sleep.
    return condition();
}

// A scripted tracker: accepts clients one after another, keeps every byte they
// send, and sends what the test tells it to the current client.
class CScriptedTracker
{
public:
    // The port is left at 0 in the address, so the system picks a free one, and getsockname reads
    // back which. The socket already listens when the constructor returns, so a client may connect
    // at once, even before the thread has run.
    CScriptedTracker()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_listen, 4);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters: the thread is stopped and joined before the sockets are closed, because
    // Run uses both. It looks at the flag at least after each poll, which waits 20 ms at most.
    ~CScriptedTracker()
    {
        m_stop = true;
        m_thread.join();
        DropClient();
        close(m_listen);
    }
    int Port() const { return m_port; }
    std::string Received()
    {
        // The text is returned as a copy made under the lock, since the thread may be adding to it
        // at the same moment.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    void ClearReceived()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.clear();
    }
    int Accepted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_accepted;
    }
    // MSG_NOSIGNAL turns a write to a connection the link has closed into a plain error. Without
    // it the signal SIGPIPE would end the whole test program.
    void Send(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void DropClient()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_client >= 0)
            close(m_client);
        // Marks the client as gone, so that Run stops polling it and it isn't closed a second
        // time.
        m_client = -1;
    }

private:
    // One loop serves both the listening socket and the current client. It starts each round with
    // a fresh copy of the client, so that a client dropped by the test is left out from the next
    // round on.
    void Run()
    {
        char buffer[4096];
        while (!m_stop)
        {
            int client;
            {
                // The lock is held just for the copy. Holding it during poll would keep Send and
                // Received waiting for up to 20 ms.
                std::lock_guard<std::mutex> lock(m_mutex);
                client = m_client;
            }
            pollfd p[2] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}};
            // The client's entry is polled only while there is one. A timeout or an error both
            // lead back to the check of the stop flag.
            if (poll(p, client >= 0 ? 2 : 1, 20) <= 0)
                continue;
            if (p[0].revents & POLLIN)
            {
                const int c = accept(m_listen, nullptr, nullptr);
                std::lock_guard<std::mutex> lock(m_mutex);
                // A new connection takes the place of the old one, as there is one current client
                // at a time.
                if (m_client >= 0)
                    close(m_client);
                m_client = c;
                ++m_accepted;
                // The result for the second entry belongs to the client that was just replaced, so
                // it must not be used any more.
                continue;
            }
            if (client >= 0 && (p[1].revents & (POLLIN | POLLHUP)))
            {
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                std::lock_guard<std::mutex> lock(m_mutex);
                // A stream has no message borders: one read may bring half a command or several.
                // The bytes are just appended, and the tests wait for the length they expect.
                if (n > 0)
                    m_received.append(buffer, static_cast<size_t>(n));
                else if (m_client == client)
                {
                    // The other end has closed or the read failed. The comparison before this
                    // keeps a client that DropClient has already closed from being closed again.
                    close(m_client);
                    m_client = -1;
                }
            }
        }
    }

    int m_listen = -1;
    int m_port = 0;
    int m_client = -1;
    int m_accepted = 0;
    // Atomic because Run reads it without the mutex.
    std::atomic<bool> m_stop{false};
    // Guards the client socket, the count of connections and the received bytes, which the test
    // and the thread both use.
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

// Lets the system choose a port and gives it up again, which leaves a port number that refuses
// connections.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);   // nothing listens there now
    return ntohs(a.sin_port);
}

// The sample for a fully valid record. Its left pupil is LPD * LPS = 5.0 * 0.8 = 4.0, and its user
// text holds an escaped ampersand, so it also shows whether escapes are undone.
const std::string REC_A = "<REC TIME=\"12.5\" FPOGX=\"0.25\" FPOGY=\"0.75\" FPOGS=\"12.0\" FPOGD=\"0.5\" FPOGID=\"4\" "
                          "FPOGV=\"1\" BPOGX=\"0.3\" BPOGY=\"0.6\" BPOGV=\"1\" LPD=\"5.0\" LPS=\"0.8\" LPV=\"1\" "
                          "RPD=\"4.5\" RPS=\"1.0\" RPV=\"1\" USER=\"IMAGE:3:4:a&amp;b.png\" />";
// The counterpart with both BPOGV and LPV at 0 and an empty user text. Its left pupil still has
// numbers in it, which must not be used.
const std::string REC_B = "<REC TIME=\"12.52\" FPOGX=\"0.25\" FPOGY=\"0.75\" FPOGS=\"12.0\" FPOGD=\"0.52\" FPOGID=\"4\" "
                          "FPOGV=\"1\" BPOGX=\"0.31\" BPOGY=\"0.61\" BPOGV=\"0\" LPD=\"5.0\" LPS=\"0.8\" LPV=\"0\" "
                          "RPD=\"4.5\" RPS=\"1.0\" RPV=\"1\" USER=\"\" />";

TEST(EyeTrackerLink, NothingListeningIsNoDevice)
{
    CEyeTrackerLink link;
    link.SetAddress("127.0.0.1", FreePort());
    EXPECT_EQ(link.Connect(), 7);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_NE(link.GetLastError().find("no eye tracker answers"), wxString::npos) << link.GetLastError();
    // Sending a text tries to connect by itself, so it has to report the failure when nobody
    // answers.
    EXPECT_FALSE(link.SendUserData("COLOR:RED"));
    // An empty address and a port of 0 give the same code 7 as a port where nothing listens, so a
    // caller has one case to handle.
    link.SetAddress("", 4242);
    EXPECT_EQ(link.Connect(), 7);
    link.SetAddress("127.0.0.1", 0);
    EXPECT_EQ(link.Connect(), 7);
}

TEST(EyeTrackerLink, CommandsSent)
{
    CScriptedTracker tracker;
    CEyeTrackerLink link;
    link.SetAddress("127.0.0.1", tracker.Port());
    // The first user text connects and switches the tracker's user data on first;
    // the image name is escaped, so its quotes and brackets stay one value.
    ASSERT_TRUE(link.SendUserData("IMAGE:10:20:a\"b<c>&'d.png"));
    const std::string first = "<SET ID=\"ENABLE_SEND_USER_DATA\" STATE=\"1\" />\r\n"
                              "<SET ID=\"USER_DATA\" VALUE=\"IMAGE:10:20:a&quot;b&lt;c&gt;&amp;&apos;d.png\" />\r\n";
    // Waits for the length first and compares the whole text afterwards. A wrong byte then shows
    // up as a readable difference instead of a wait that runs out.
    ASSERT_TRUE(WaitFor([&] { return tracker.Received().size() >= first.size(); }));
    EXPECT_EQ(tracker.Received(), first);
    tracker.ClearReceived();
    // The switch for user data isn't repeated on the same connection. The line break is sent as
    // &#10;, because a raw one would end the protocol's line in the middle of the command.
    const std::string second = "<SET ID=\"USER_DATA\" VALUE=\"COLOR:line&#10;break\" />\r\n";
    ASSERT_TRUE(link.SendUserData("COLOR:line\nbreak"));
    ASSERT_TRUE(WaitFor([&] { return tracker.Received().size() >= second.size(); }));
    EXPECT_EQ(tracker.Received(), second);
    tracker.ClearReceived();

    ASSERT_TRUE(link.StartData());
    // The questions about the device come first, then a switch for each group of fields.
    // ENABLE_SEND_DATA stands last, so the records start when their fields have been chosen.
    const std::string start = "<GET ID=\"PRODUCT_ID\" />\r\n<GET ID=\"SERIAL_ID\" />\r\n<GET ID=\"COMPANY_ID\" />\r\n"
                              "<GET ID=\"API_ID\" />\r\n<GET ID=\"SCREEN_SIZE\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_TIME\" STATE=\"1\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_POG_FIX\" STATE=\"1\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_POG_BEST\" STATE=\"1\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_PUPIL_LEFT\" STATE=\"1\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_PUPIL_RIGHT\" STATE=\"1\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_USER_DATA\" STATE=\"1\" />\r\n"
                              "<SET ID=\"ENABLE_SEND_DATA\" STATE=\"1\" />\r\n";
    ASSERT_TRUE(WaitFor([&] { return tracker.Received().size() >= start.size(); }));
    EXPECT_EQ(tracker.Received(), start);
    tracker.ClearReceived();
    ASSERT_TRUE(link.StopData());
    ASSERT_TRUE(WaitFor([&] { return !tracker.Received().empty(); }));
    EXPECT_EQ(tracker.Received(), "<SET ID=\"ENABLE_SEND_DATA\" STATE=\"0\" />\r\n");

    // The tracker goes away: the link notices, and the next text connects again,
    // switching user data on again before it.
    tracker.DropClient();
    // The link learns of the loss on its own receive thread, so the test has to wait for it. A
    // text sent sooner could still go to the old connection.
    ASSERT_TRUE(WaitFor([&] { return !link.IsConnected(); }));
    tracker.ClearReceived();
    ASSERT_TRUE(link.SendUserData("COLOR:BLUE"));
    // Two connections in total: the first one served the user texts as well as starting and
    // stopping the data.
    EXPECT_TRUE(WaitFor([&] { return tracker.Accepted() == 2; }));
    const std::string again = "<SET ID=\"ENABLE_SEND_USER_DATA\" STATE=\"1\" />\r\n"
                              "<SET ID=\"USER_DATA\" VALUE=\"COLOR:BLUE\" />\r\n";
    ASSERT_TRUE(WaitFor([&] { return tracker.Received().size() >= again.size(); }));
    EXPECT_EQ(tracker.Received(), again);
}

// Replies and records from the tracker: what is taken, what is refused.
TEST(EyeTrackerLink, RepliesAndRecords)
{
    CScriptedTracker tracker;
    CEyeTrackerLink link;
    link.SetAddress("127.0.0.1", tracker.Port());
    ASSERT_EQ(link.Connect(), 0);
    // Connect can succeed as soon as the system has queued the connection, before the scripted
    // tracker has accepted it. Anything sent before that would have no client to go to.
    ASSERT_TRUE(WaitFor([&] { return tracker.Accepted() == 1; }));
    struct Reply
    {
        const char* line;
        bool refused;
    };
    // A reply is refused when a needed attribute is missing, isn't a number, or makes no sense,
    // such as a width of -5. A negative X is fine, as a screen may lie to the left of the main
    // one.
    const Reply replies[] = {
        {"<ACK ID=\"SCREEN_SIZE\" X=\"0\" Y=\"0\" WIDTH=\"1920\" />", true},       // no HEIGHT
        {"<ACK ID=\"SCREEN_SIZE\" X=\"0\" Y=\"0\" WIDTH=\"x\" HEIGHT=\"10\" />", true},
        {"<ACK ID=\"SCREEN_SIZE\" X=\"0\" Y=\"0\" WIDTH=\"-5\" HEIGHT=\"10\" />", true},
        {"<ACK ID=\"SCREEN_SIZE\" X=\"-1280\" Y=\"0\" WIDTH=\"1920\" HEIGHT=\"1080\" />", false},
        {"<ACK ID=\"PRODUCT_ID\" />", true},
        {"<ACK ID=\"PRODUCT_ID\" VALUE=\"GP3 &amp; HD\" />", false},
        {"<ACK VALUE=\"no id\" />", true},
        {"<ACK ID=\"API_ID\" MFG_ID=\"Gazepoint\" />", true},
        {"<ACK ID=\"API_ID\" MFG_ID=\"Gazepoint\" VER_ID=\"2.0\" />", false},
        {"<ACK ID=\"SERIAL_ID\" VALUE=\"12345\" />", false},
        {"<ACK ID=\"ENABLE_SEND_DATA\" STATE=\"1\" />", false},
        {"<ACK ID=\"SERIAL_ID\" VALUE=\"unclosed />", true},
    };
    uint64_t refused = 0;
    for (const Reply& r : replies)
    {
        tracker.Send(std::string(r.line) + "\r\n");
        refused += r.refused ? 1 : 0;
        tracker.Send(REC_A + "\r\n");   // a record after each reply marks its end
    }
    const size_t count = sizeof replies / sizeof replies[0];
    wxString text;
    size_t records = 0;
    // The condition does work as well: each call takes the records that have come so far and adds
    // them up, so nothing is lost between two tries.
    ASSERT_TRUE(WaitFor([&] {
        wxString more;
        records += link.TakeRecords(more);
        text += more;
        return records >= count;
    }));
    EXPECT_EQ(records, count);
    // Lines are handled in the order they arrive, so once the last record is in, the replies
    // before it have been judged.
    EXPECT_EQ(link.GetRefusedReplies(), refused);
    const CEyeTrackerLink::SInfo info = link.GetInfo();
    // The good SCREEN_SIZE and PRODUCT_ID lines follow their damaged versions, and for SERIAL_ID
    // the damaged one comes last. The values below show that a refused reply neither blocks a
    // later good one nor spoils what is already known.
    EXPECT_TRUE(info.screen_known);
    EXPECT_EQ(info.left, -1280.0f);
    EXPECT_EQ(info.width, 1920.0f);
    EXPECT_EQ(info.height, 1080.0f);
    EXPECT_EQ(info.name, "GP3 & HD");
    EXPECT_EQ(info.serial, "12345");
    // Joined from the two attributes MFG_ID and VER_ID, which is why a reply with just one of them
    // was refused.
    EXPECT_EQ(info.api, "Gazepoint 2.0");

    // A record split over reads, an overlong line, then two records in one read.
    tracker.Send(REC_A.substr(0, 40));
    // Gives the link time to read the first 40 bytes by themselves, so that it has to keep half a
    // record until the rest comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The overlong line is dropped as a whole and counted once, and the record after it must come
    // through unharmed.
    tracker.Send(REC_A.substr(40) + "\r\n" + std::string(CEyeTrackerLink::MAX_LINE_BYTES + 10, 'x') + "\r\n");
    // The last record ends with a bare line feed, which is taken like the usual pair of carriage
    // return and line feed.
    tracker.Send(REC_B + "\r\n" + REC_A + "\n");
    text.clear();
    records = 0;
    ASSERT_TRUE(WaitFor([&] {
        wxString more;
        records += link.TakeRecords(more);
        text += more;
        return records >= 3;
    }));
    EXPECT_EQ(link.GetDroppedLines(), 1u);
    EXPECT_EQ(text, wxString::FromUTF8(REC_A + "\r\n" + REC_B + "\r\n" + REC_A + "\r\n"));

    // The records read into gaze samples (values written into the records above).
    CGazePointData gaze;
    // With a screen of 1000 by 500 the height of 0.6 becomes 0.6 * 500 = 300, while m_x keeps the
    // fraction 0.3. The point comes from the BPOG fields, not from FPOGX with its 0.25.
    gaze.SetScreen(0, 0, 1000, 500);
    std::ostringstream capture;
    const CGazePointData::SParse parse = gaze.ParseRecords(text, &capture);
    // The record with an invalid gaze point is kept as well; it is marked and not left out.
    EXPECT_EQ(parse.kept, 3);
    ASSERT_EQ(gaze.m_samples.size(), 3u);
    EXPECT_EQ(gaze.m_samples[0].m_time, 12.5f);
    EXPECT_EQ(gaze.m_samples[0].m_x, 0.3f);
    EXPECT_FLOAT_EQ(gaze.m_samples[0].m_screen_y, 300.0f);
    EXPECT_FLOAT_EQ(gaze.m_samples[0].m_left_pupil, 4.0f);
    EXPECT_EQ(gaze.m_samples[0].m_user_data, "IMAGE:3:4:a&b.png");
    // BPOGV decides this, although FPOGV is 1 in the same record.
    EXPECT_FALSE(gaze.m_samples[1].m_gaze_valid);
    // LPV is 0, so the left pupil reads 0 even though 5.0 * 0.8 would give 4.0. The right one has
    // its own flag and stays at 4.5.
    EXPECT_EQ(gaze.m_samples[1].m_left_pupil, 0.0f);
    EXPECT_EQ(gaze.m_samples[1].m_right_pupil, 4.5f);
}

// The bytes as the receive thread takes them, without a socket.
TEST(EyeTrackerLink, LineSplittingOfChunks)
{
    CEyeTrackerLink link;
    // Between the two records lie an empty line, blanks before a tag, and a tag RECORD that merely
    // begins like REC. None of these may add a record or end up in the text.
    const std::string stream = "<ACK ID=\"SCREEN_SIZE\" X=\"1\" Y=\"2\" WIDTH=\"3\" HEIGHT=\"4\" />\r\n" + REC_A +
                               "\r\n\r\n  " + REC_B + "\r\n<RECORD />\r\n<CAL ID=\"x\" />\r\n";
    // One byte at a time puts a break at each possible place, 7 bytes put it at changing places,
    // and the last size brings the whole stream in one piece. The result must be the same.
    for (size_t chunk : {size_t{1}, size_t{7}, stream.size()})
    {
        CEyeTrackerLink l;
        for (size_t i = 0; i < stream.size(); i += chunk)
            l.TakeBytes(stream.data() + i, std::min(chunk, stream.size() - i));
        wxString text;
        EXPECT_EQ(l.TakeRecords(text), 2u) << chunk;
        // The records come out with uniform line ends and without the blanks that stood before the
        // second one.
        EXPECT_EQ(text, wxString::FromUTF8(REC_A + "\r\n" + REC_B + "\r\n")) << chunk;
        EXPECT_EQ(l.GetInfo().height, 4.0f);
    }
}

// Bytes that are not UTF-8 in one record line (a stray byte, a code point
// beyond U+10FFFF that a lenient decoder takes): that line reads byte for
// byte, one character a byte, and the lines beside it keep their samples; the
// capture file takes every user text. A reply with such bytes is refused.
TEST(EyeTrackerLink, ALineThatIsNotUtf8KeepsTheOthers)
{
    struct Row
    {
        const char* what;
        std::string user;               // the USER attribute's bytes
        std::vector<unsigned> expected; // its characters
    };
    // The second row has the form of a four-byte character, but its bits give 0x11B411, above the
    // limit of 0x10FFFF. The third is the three-byte form of 0xD800, a surrogate, which UTF-8
    // doesn't allow.
    const Row rows[] = {
        {"a stray byte", "a\xff", {'a', 0xFF}},
        {"beyond U+10FFFF", "\xf4\x9b\x90\x91", {0xF4, 0x9B, 0x90, 0x91}},
        {"a surrogate", "\xed\xa0\x80", {0xED, 0xA0, 0x80}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::string bad = REC_B;
        // USER=" is six characters long, so the bytes go in between the two quotes. The length of
        // 0 means that nothing is replaced.
        bad.replace(bad.find("USER=\"\"") + 6, 0, row.user);
        // The bad line stands between two good ones, so damage that spreads in either direction
        // would be seen.
        const std::string stream = REC_A + "\r\n" + bad + "\r\n" + REC_A + "\r\n";
        CEyeTrackerLink link;
        link.TakeBytes(stream.data(), stream.size());
        wxString text;
        ASSERT_EQ(link.TakeRecords(text), 3u);
        CGazePointData gaze;
        gaze.SetScreen(0.0f, 0.0f, 1000.0f, 500.0f);
        std::ostringstream capture;
        const CGazePointData::SParse parse = gaze.ParseRecords(text, &capture);
        EXPECT_EQ(parse.kept, 3) << parse.first_error;
        ASSERT_EQ(gaze.m_samples.size(), 3u);
        wxString expected;
        // Each byte becomes the character with the same number, so 0xFF is expected as U+00FF.
        for (unsigned c : row.expected)
            expected += wxUniChar(c);
        EXPECT_EQ(gaze.m_samples[1].m_user_data, expected);
        EXPECT_EQ(gaze.m_samples[2].m_user_data, "IMAGE:3:4:a&b.png");
        // The capture holds UTF-8, so the character made from a byte like 0xFF is looked for in
        // its two-byte form and not as the raw byte.
        EXPECT_NE(capture.str().find(expected.utf8_string()), std::string::npos) << capture.str();
    }
    CEyeTrackerLink link;
    // Replies are treated more strictly than records: the whole line is refused and the name stays
    // empty, where a record would be read byte by byte.
    const std::string reply = "<ACK ID=\"PRODUCT_ID\" VALUE=\"GP\xf4\x9b\x90\x91\" />\r\n";
    link.TakeBytes(reply.data(), reply.size());
    EXPECT_EQ(link.GetRefusedReplies(), 1u);
    EXPECT_TRUE(link.GetLastError().Contains("is not UTF-8 text")) << link.GetLastError();
    EXPECT_TRUE(link.GetInfo().name.empty());
}

// The program's own simulated tracker, through the link: records arrive at its
// rate and carry the last user text sent.
TEST(EyeTrackerLink, SimulatedTrackerEndToEnd)
{
    // 200 records a second, which gives the distance of 1 / 200 = 0.005 s checked at the end.
    CSimulatedEyeTracker simulated(200.0);
    ASSERT_TRUE(simulated.Start());
    CEyeTrackerLink link;
    link.SetAddress("127.0.0.1", simulated.GetPort());
    ASSERT_TRUE(link.SendUserData("IMAGE:1:2:dog \"big\".png"));
    ASSERT_TRUE(link.StartData());
    // The tracker has the text with plain quotes again, so the escaping by the link and the
    // decoding on this side fit together.
    ASSERT_TRUE(WaitFor([&] { return simulated.GetUserText() == "IMAGE:1:2:dog \"big\".png"; }));
    CGazePointData gaze;
    std::ostringstream capture;
    // Parsing adds to the samples already there, so they pile up over the tries until 20 have
    // come.
    ASSERT_TRUE(WaitFor([&] {
        wxString text;
        link.TakeRecords(text);
        gaze.ParseRecords(text, &capture);
        return gaze.m_samples.size() >= 20;
    }));
    EXPECT_EQ(link.GetRefusedReplies(), 0u);
    EXPECT_EQ(link.GetInfo().width, 1280.0f);
    EXPECT_EQ(link.GetInfo().name, "Simulated tracker");
    EXPECT_EQ(gaze.m_samples.back().m_user_data, "IMAGE:1:2:dog \"big\".png");
    // The distances are taken from the times inside the records, not from their arrival, so a
    // loaded machine doesn't disturb them. The tolerance of 1e-4 leaves room for rounding in the
    // stored times.
    for (size_t i = 1; i < gaze.m_samples.size(); ++i)
        EXPECT_NEAR(gaze.m_samples[i].m_time - gaze.m_samples[i - 1].m_time, 0.005, 1e-4);
    ASSERT_TRUE(link.StopData());
}
} // namespace EyeTrackerLinkTestFile
