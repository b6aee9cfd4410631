// The serial-port data source against a simulated device on the other end of
// a pseudo-terminal: data both ways, the counters, the receive ring's edges,
// stopping while data flows, a port that goes away, and the port list.
#include "platform/serial/Serial.h"
#include "platform/serial/SerialPortList.h"
#include "platform/serial/SerialText.h"

#include "support/PseudoTerminal.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/inotify.h>

namespace SerialTestFile
{

namespace
{
std::string Take(CSerial& serial, int n)
{
    std::string bytes(static_cast<size_t>(n), '\0');
    if (serial.ReadBuffer(reinterpret_cast<uint8_t*>(bytes.data()), n) != 0)
        return "<not enough data>";
    return bytes;
}

bool OpenDevice(CSerial& serial, const CPseudoTerminal& device, int baud = 115200)
{
    return device.IsOpen() && serial.OpenPath(wxString::FromUTF8(device.SlavePath()), baud, 0) == 1;
}

// Byte i of the test stream: a pattern that shows a lost, doubled or moved byte.
char PatternByte(uint64_t i)
{
    return static_cast<char>(i % 251);
}
} // namespace

TEST(Serial, DataFlowsBothWaysAndTheCountersFollowIt)
{
    CPseudoTerminal device;
    CSerial serial;
    ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();
    ASSERT_EQ(serial.StartRecordingDataFromDevice(), 0);

    ASSERT_TRUE(device.Send("hello\r\nworld"));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesAvailable() == 12; }));
    uint8_t spare[16];
    EXPECT_EQ(serial.ReadBuffer(spare, 13), CSerial::ERROR_NOT_ENOUGH_DATA);
    EXPECT_EQ(serial.GetBytesAvailable(), 12) << "a refused read takes nothing";
    EXPECT_EQ(Take(serial, 5), "hello");
    EXPECT_EQ(serial.GetBytesReceived(), 12u);
    EXPECT_EQ(serial.GetBytesConsumed(), 5u);
    EXPECT_EQ(Take(serial, 7), "\r\nworld");
    EXPECT_EQ(serial.GetBytesAvailable(), 0);

    // "ping µ\n": the micro sign is two bytes in UTF-8.
    EXPECT_EQ(serial.WriteString(wxString::FromUTF8("ping \xC2\xB5\n")), 8);
    EXPECT_EQ(device.Receive(8), "ping \xC2\xB5\n");
    EXPECT_EQ(serial.WriteByte(0x1FF), 1);
    EXPECT_EQ(device.Receive(1), "\xFF");
    const uint8_t three[] = {0, 1, 2};
    EXPECT_EQ(serial.WriteData(three, 3), 3);
    EXPECT_EQ(device.Receive(3), std::string("\0\1\2", 3));
    EXPECT_EQ(serial.GetBytesWritten(), 12u);
    EXPECT_EQ(serial.WriteString(wxString()), 0);

    // Direct reads would take the reader's bytes: refused while it runs.
    ASSERT_TRUE(device.Send("x"));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesAvailable() == 1; }));
    EXPECT_EQ(serial.ReadData(spare, 1), 0);

    EXPECT_EQ(serial.Stop(), 0);
    EXPECT_FALSE(serial.IsRecording());
    EXPECT_TRUE(serial.IsOpen()) << "Stop leaves the port open";
    EXPECT_EQ(Take(serial, 1), "x") << "and the ring's contents in place";
    EXPECT_TRUE(serial.IsRingGuardIntact());
    serial.Close();
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(serial.WriteString(wxS("late")), 0) << "a closed port writes nothing";
}

TEST(Serial, ReadLineTakesWholeLinesOnly)
{
    struct SCase
    {
        std::string sent;
        int length;
        wxString line;
        std::string left;
    };
    const SCase cases[] = {
        {"AB\r\nCD", 2, wxS("AB"), "CD"},
        // A line end at offset 1 does not end a line: A, CR, B, C form one.
        {"A\rBC\r", 4, wxS("A\rBC"), ""},
        {"AB", 0, wxString(), "AB"},
        {"\r\n\r\nXY\r\n", 2, wxS("XY"), ""},
        {"12.5\n13", 4, wxS("12.5"), "13"},
        // UTF-8 from the device reads as such; a lone 8-bit byte as Latin-1.
        {"\xC2\xB5V 1\n", 5, wxString::FromUTF8("\xC2\xB5V 1"), ""},
        {"\xB5V\n", 2, wxString::FromUTF8("\xC2\xB5V"), ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sent);
        CPseudoTerminal device;
        CSerial serial;
        ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();
        ASSERT_EQ(serial.StartRecordingDataFromDevice(), 0);
        ASSERT_TRUE(device.Send(c.sent));
        ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesReceived() == c.sent.size(); }));
        wxString line = wxS("old");
        EXPECT_EQ(serial.ReadLine(line), c.length);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(Take(serial, static_cast<int>(c.left.size())), c.left);
        EXPECT_EQ(serial.GetBytesAvailable(), 0);
    }
}

TEST(Serial, TheRingWrapsAtItsEndAndKeepsItsGuard)
{
    CPseudoTerminal device;
    CSerial serial;
    ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();
    ASSERT_EQ(serial.ReadIntoBuffer(), 0);
    // The next byte lands two places before the last data position, 16 777 214.
    serial.SetStreamCountsForTesting(16777213);
    ASSERT_TRUE(device.Send("abcd"));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetInQueue() == 4; }));
    ASSERT_EQ(serial.ReadIntoBuffer(), 0);
    EXPECT_EQ(serial.GetBytesAvailable(), 4);
    EXPECT_EQ(serial.PeekRingForTesting(16777213), 'a');
    EXPECT_EQ(serial.PeekRingForTesting(16777214), 'b');
    EXPECT_EQ(serial.PeekRingForTesting(0), 'c');
    EXPECT_EQ(serial.PeekRingForTesting(1), 'd');
    EXPECT_EQ(serial.PeekRingForTesting(16777215), 0) << "the guard stays zero";
    EXPECT_TRUE(serial.IsRingGuardIntact());
    EXPECT_EQ(Take(serial, 4), "abcd");
}

TEST(Serial, AFullRingHoldsInputBackInsteadOfOverwritingIt)
{
    CPseudoTerminal device;
    CSerial serial(64);
    ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();
    ASSERT_EQ(serial.StartRecordingDataFromDevice(), 0);
    std::string sent;
    for (uint64_t i = 0; i < 100; ++i)
        sent += PatternByte(i);
    ASSERT_TRUE(device.Send(sent));

    ASSERT_TRUE(WaitUntil([&] { return serial.IsRingFull(); }));
    EXPECT_EQ(serial.GetBytesAvailable(), 64);
    EXPECT_EQ(Take(serial, 64), sent.substr(0, 64));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesAvailable() == 36; }));
    EXPECT_EQ(Take(serial, 36), sent.substr(64));
    EXPECT_EQ(serial.GetBytesReceived(), 100u);
}

TEST(Serial, StopWhileDataFlowsEndsTheReaderAndLosesNothingTaken)
{
    CPseudoTerminal device;
    std::atomic<bool> feeding{true};
    std::atomic<uint64_t> fed{0};
    std::thread feeder([&] {
        std::string chunk(512, '\0');
        while (feeding.load())
        {
            for (size_t i = 0; i < chunk.size(); ++i)
                chunk[i] = PatternByte(fed.load() + i);
            if (!device.Send(chunk))
                break;
            fed.fetch_add(chunk.size());
        }
    });

    {
        CSerial serial;
        ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            ASSERT_EQ(serial.StartRecordingDataFromDevice(), 0);
            ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesReceived() > 20000; }));
            ASSERT_EQ(serial.Stop(), 0);
            EXPECT_FALSE(serial.IsRecording());
            const uint64_t received = serial.GetBytesReceived();
            // The device keeps sending; a stopped reader takes none of it.
            const uint64_t fedAtStop = fed.load();
            ASSERT_TRUE(WaitUntil([&] { return fed.load() > fedAtStop + 2048 || serial.GetInQueue() > 1024; }));
            EXPECT_EQ(serial.GetBytesReceived(), received);

            // What was taken is a whole run of the device's stream (the start
            // emptied the driver's queue, so it begins anywhere in the pattern).
            std::string bytes = Take(serial, static_cast<int>(received));
            ASSERT_EQ(bytes.size(), received);
            const int offset = static_cast<unsigned char>(bytes[0]);
            for (size_t i = 0; i < bytes.size(); ++i)
                if (bytes[i] != PatternByte(offset + i))
                {
                    ADD_FAILURE() << "byte " << i << " out of step";
                    break;
                }
        }
        // Destroyed while recording and while the device sends: the reader
        // ends first.
        ASSERT_EQ(serial.StartRecordingDataFromDevice(), 0);
        ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesReceived() > 1000; }));
    }
    // Nobody drains the port now: the feeder's send gives up, then the port closes.
    feeding.store(false);
    device.HangUp();
    feeder.join();
    device.CloseMaster();
}

TEST(Serial, APortThatGoesAwayGivesAClearError)
{
    CPseudoTerminal device;
    CSerial serial;
    ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();
    ASSERT_EQ(serial.StartRecordingDataFromDevice(), 0);
    ASSERT_TRUE(device.Send("abc"));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetBytesAvailable() == 3; }));

    device.CloseMaster();
    ASSERT_TRUE(WaitUntil([&] { return !serial.IsRecording(); })) << "the reader ends instead of spinning";
    EXPECT_TRUE(serial.IsPortLost());
    const wxString error = serial.GetErrorText();
    EXPECT_TRUE(error.Contains(wxString::FromUTF8(device.SlavePath()))) << error;
    EXPECT_TRUE(error.Contains(wxS("no longer available"))) << error;
    EXPECT_EQ(Take(serial, 3), "abc") << "what came before stays";
    EXPECT_EQ(serial.WriteString(wxS("hello")), 0) << "nothing reaches a lost port";
    EXPECT_EQ(serial.GetBytesWritten(), 0u);
    EXPECT_EQ(serial.Stop(), 0);
    EXPECT_EQ(serial.Close(), 1);
}

TEST(Serial, OpeningRefusesWhatIsNoUsablePort)
{
    CTempDir temp;
    const std::string plainFile = (temp.Path() / "ttyUSB0").string();
    std::ofstream(plainFile) << "not a port";
    CPseudoTerminal device;
    const wxString devicePath = wxString::FromUTF8(device.SlavePath());

    struct SCase
    {
        const char* what;
        wxString path;
        int baud;
        wxString settings;
        const char* errorPart;
    };
    const SCase cases[] = {
        {"missing node", wxString::FromUTF8((temp.Path() / "ttyACM9").string()), 9600, wxS("n,8,1"), "cannot be opened"},
        {"plain file", wxString::FromUTF8(plainFile), 9600, wxS("n,8,1"), "is not a serial port"},
        {"odd baud rate", devicePath, 12345, wxS("n,8,1"), "12345"},
        {"bad parity", devicePath, 9600, wxS("x,8,1"), "x,8,1"},
        {"nine data bits", devicePath, 9600, wxS("n,9,1"), "n,9,1"},
        {"1.5 stop bits with 8 data bits", devicePath, 9600, wxS("n,8,1.5"), "n,8,1.5"},
        {"two fields", devicePath, 9600, wxS("n,8"), "n,8"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSerial serial;
        EXPECT_EQ(serial.OpenPath(c.path, c.baud, 0, c.settings), 0);
        EXPECT_FALSE(serial.IsOpen());
        EXPECT_TRUE(serial.GetErrorText().Contains(wxString::FromUTF8(c.errorPart))) << serial.GetErrorText();
    }

    CSerial first;
    ASSERT_EQ(first.OpenPath(devicePath, 9600, 1, wxS("e,7,2")), 1) << first.GetErrorText();
    CSerial second;
    EXPECT_EQ(second.OpenPath(devicePath, 9600, 0), 0);
    EXPECT_TRUE(second.GetErrorText().Contains(wxS("in use"))) << second.GetErrorText();
    // Opening an open source changes nothing.
    EXPECT_EQ(first.OpenPath(wxS("/dev/null"), 19200, 0), 1);
    EXPECT_EQ(first.GetPath(), devicePath);
    EXPECT_EQ(first.GetBaudRate(), 9600);
    // A number that names no port.
    CSerial numbered;
    EXPECT_EQ(numbered.Open(250, 9600, 0), 0);
    EXPECT_TRUE(numbered.GetErrorText().Contains(wxS("250"))) << numbered.GetErrorText();
}

TEST(Serial, DirectReadsAreBoundedAndWritesReportWhatWentOut)
{
    CPseudoTerminal device;
    CSerial serial;
    ASSERT_TRUE(OpenDevice(serial, device)) << serial.GetErrorText();

    // More asked for than the string buffer holds: no more than it holds is
    // read. (The terminal driver queues at most 4095 bytes for reading; the
    // rest waits behind them.)
    ASSERT_TRUE(device.Send(std::string(5000, 'a')));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetInQueue() == 4095; }));
    wxString text;
    EXPECT_EQ(serial.ReadString(text, 100000, false), 4095);
    EXPECT_EQ(text, wxString(4095, 'a'));
    // The rest moves into the driver's queue once there is room, not at once.
    EXPECT_TRUE(WaitUntil([&] { return serial.GetInQueue() == 905; })) << serial.GetInQueue();
    EXPECT_EQ(serial.PurgeRx(), 1);
    EXPECT_EQ(serial.GetInQueue(), 0);

    // Zero and 8-bit bytes become spaces; the echo gets the text, or "." for nothing.
    std::vector<wxString> echoed;
    serial.SetEchoSink([&](const wxString& t) { echoed.push_back(t); });
    ASSERT_TRUE(device.Send(std::string("A\0B\xC8", 4)));
    ASSERT_TRUE(WaitUntil([&] { return serial.GetInQueue() == 4; }));
    EXPECT_EQ(serial.ReadString(text, 10, true), 4);
    EXPECT_EQ(text, wxS("A B "));
    EXPECT_EQ(serial.ReadString(text, 10, true), 0);
    EXPECT_EQ(serial.ReadString(text, -5, false), 0);
    ASSERT_EQ(echoed.size(), 2u);
    EXPECT_EQ(echoed[0], wxS("A B "));
    EXPECT_EQ(echoed[1], wxS("."));

    // Nobody reads the device's side: the driver's queue fills, and after the
    // write time-out the count says how much went out, which is exactly what
    // the device then finds.
    const std::vector<uint8_t> big(1 << 20, 0x55);
    const int written = serial.WriteData(big.data(), static_cast<int>(big.size()));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));
    EXPECT_TRUE(serial.GetErrorText().Contains(wxS("took only"))) << serial.GetErrorText();
    EXPECT_EQ(serial.GetBytesWritten(), static_cast<uint64_t>(written));
    const std::string arrived = device.Receive(static_cast<size_t>(written));
    EXPECT_EQ(arrived.size(), static_cast<size_t>(written));
    EXPECT_EQ(arrived.find_first_not_of('\x55'), std::string::npos);
}

TEST(Serial, ThePortListComesFromTheFoldersWithoutOpeningAPort)
{
    CTempDir temp;
    const std::filesystem::path dev = temp.Path() / "dev";
    const std::filesystem::path tty = temp.Path() / "tty";
    std::filesystem::create_directories(dev);
    for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyUSB0", "ttyUSB10", "ttyUSB70", "ttyACM0", "ttyAMA0",
                             "tty0", "ttyUSB", "ttyS01", "ttyUSBx"})
        std::ofstream(dev / name) << "";
    // sysfs: ttyS0 has a UART (type 4), ttyS1 none (0), ttyS2 says nothing;
    // ttyACM1 is known to the kernel before its node appears.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyUSB0", "ttyACM1"})
        std::filesystem::create_directories(tty / name);
    std::ofstream(tty / "ttyS0" / "type") << "4\n";
    std::ofstream(tty / "ttyS1" / "type") << "0\n";

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dev.c_str(), IN_OPEN), 0);

    struct SExpected
    {
        int number;
        const char* name;
    };
    const SExpected withSysfs[] = {{1, "ttyS0"},    {65, "ttyUSB0"}, {75, "ttyUSB10"},
                                   {0, "ttyUSB70"}, {129, "ttyACM0"}, {130, "ttyACM1"}};
    const SExpected withoutSysfs[] = {{1, "ttyS0"},   {2, "ttyS1"},    {3, "ttyS2"},   {65, "ttyUSB0"},
                                      {75, "ttyUSB10"}, {0, "ttyUSB70"}, {129, "ttyACM0"}};
    struct SCase
    {
        std::filesystem::path classFolder;
        std::vector<SExpected> expected;
    };
    const SCase cases[] = {
        {tty, {std::begin(withSysfs), std::end(withSysfs)}},
        {temp.Path() / "no-sysfs", {std::begin(withoutSysfs), std::end(withoutSysfs)}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.classFolder.string());
        const std::vector<SSerialPortEntry> ports =
            FindSerialPorts(wxString::FromUTF8(dev.string()), wxString::FromUTF8(c.classFolder.string()));
        ASSERT_EQ(ports.size(), c.expected.size());
        for (size_t i = 0; i < ports.size(); ++i)
        {
            EXPECT_EQ(ports[i].number, c.expected[i].number);
            EXPECT_EQ(ports[i].name, c.expected[i].name);
            EXPECT_EQ(ports[i].path, wxString::FromUTF8((dev / c.expected[i].name).string()));
        }
    }

    // Only the folder itself was opened (to list it), never a device node in it.
    alignas(inotify_event) char events[4096];
    const ssize_t length = read(watch, events, sizeof events);
    for (ssize_t at = 0; at < length;)
    {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        EXPECT_TRUE(event->len == 0 || (event->mask & IN_ISDIR)) << "opened " << event->name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    close(watch);

    // Numbers and names both ways.
    EXPECT_EQ(GetSerialPortNumber(wxS("/dev/ttyUSB1")), 66);
    EXPECT_EQ(GetSerialPortNumber(wxS("ttyS63")), 64);
    EXPECT_EQ(GetSerialPortNumber(wxS("ttyS64")), 0);
    EXPECT_EQ(GetSerialPortNumber(wxS("/dev/pts/3")), 0);
    EXPECT_EQ(CSerial::GetPortName(129), wxS("ttyACM0"));
    EXPECT_EQ(CSerial::GetPortPath(3), wxS("/dev/ttyS2"));
    EXPECT_EQ(CSerial::GetPortName(193), wxString());
    EXPECT_EQ(CSerial::GetPortName(0), wxString());
}

TEST(Serial, StreamedTextKeepsCharactersWhole)
{
    struct SCase
    {
        std::string bytes;
        size_t whole;
    };
    const SCase cases[] = {
        {"abc", 3},
        {"a\xC2", 1},             // a two-byte character cut after its lead
        {"a\xC2\xB5", 3},
        {"\xE2\x82", 0},          // a three-byte character cut after two
        {"\xE2\x82\xAC", 3},      // the euro sign whole
        {"\xF0\x9F\x98", 0},
        {"x\xB5", 2},             // a stray continuation byte decodes on its own
        {"", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(WholeCharacterBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.whole);
    }
    const std::string euro = "\xE2\x82\xAC";
    EXPECT_EQ(DecodeSerialText(reinterpret_cast<const uint8_t*>(euro.data()), euro.size()), wxString(wxUniChar(0x20AC)));
    const std::string latin = "\xE9t\xE9";
    EXPECT_EQ(DecodeSerialText(reinterpret_cast<const uint8_t*>(latin.data()), latin.size()),
              wxString::FromUTF8("\xC3\xA9t\xC3\xA9"));
}

} // namespace SerialTestFile
