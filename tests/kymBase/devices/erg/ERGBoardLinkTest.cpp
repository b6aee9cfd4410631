// The ERG stimulator board's messages and link, against the simulated board.
// Expected bytes were computed outside the code: the two examples given with the
// protocol (FB 32 01 00 19 A6, FB 4F 02 C8 00 98 46) and the rest with Python's
// binascii.crc_hqx(data, 0), which is CRC-16/XMODEM:
//   /usr/bin/python3 -c "import binascii; print(hex(binascii.crc_hqx(bytes([0xFB,0x30,1,2]),0)))"
#include "acquisition/ERGStimSetting.h"
#include "devices/erg/ERGBoardLink.h"
#include "devices/erg/SimulatedERGBoard.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cmath>

namespace ERGBoardLinkTestFile
{

using Bytes = std::vector<uint8_t>;

// Copies only the first size bytes of the message's buffer, so that a comparison covers just the
// bytes that go on the line. An empty message of size 0 gives an empty vector.
Bytes BytesOf(const ERGBoardMessage& message)
{
    return Bytes(message.bytes.begin(), message.bytes.begin() + message.size);
}

TEST(ERGBoardMessage, CrcIsXmodem)
{
    const char* check = "123456789";  // the catalogue check value of CRC-16/XMODEM is 0x31C3
    // The length 9 leaves out the string's terminating zero, which would change the CRC.
    EXPECT_EQ(ERGBoardCrc(reinterpret_cast<const uint8_t*>(check), 9), 0x31C3);
    // With no bytes the CRC stays at its start value 0, and the null pointer must not be read.
    EXPECT_EQ(ERGBoardCrc(nullptr, 0), 0);
}

TEST(ERGBoardMessage, BytesOfEachKindOfMessage)
{
    // Each expected frame reads start byte 0xFB, register code, count of data bytes, data with the
    // low byte first, then the CRC with the high byte first. So 4660.9 on a delay becomes 4660,
    // which is 0x1234, and goes out as 02 34 12.
    const struct
    {
        ERGRegister reg;
        int channel;
        double value;
        Bytes expected;
    } cases[] = {
        {ERGRegister::FlashIntensity, ERG_BOARD_NIR, 0, {0xFB, 0x32, 0x01, 0x00, 0x19, 0xA6}},
        {ERGRegister::FlashDuration, ERG_BOARD_WHITE, 200, {0xFB, 0x4F, 0x02, 0xC8, 0x00, 0x98, 0x46}},
        {ERGRegister::FlashIntensity, ERG_BOARD_WHITE, 2.2, {0xFB, 0x30, 0x01, 0x02, 0x57, 0x84}},
        {ERGRegister::FlashDelay, ERG_BOARD_WHITE, 4660.9, {0xFB, 0x4E, 0x02, 0x34, 0x12, 0x8A, 0x2D}},
        {ERGRegister::ContinuousLevel, ERG_BOARD_WHITE, 255, {0xFB, 0x4A, 0x01, 0xFF, 0x76, 0xFF}},
        // Toward zero, then the low byte: -2.7 is -2, 0xFE.
        {ERGRegister::FlashIntensity, ERG_BOARD_UV, -2.7, {0xFB, 0x36, 0x01, 0xFE, 0xCB, 0xB7}},
        {ERGRegister::FlashDuration, ERG_BOARD_UV, 65535, {0xFB, 0x55, 0x02, 0xFF, 0xFF, 0x69, 0xB8}},
        {ERGRegister::ContinuousLevel, ERG_BOARD_NIR, 7, {0xFB, 0x4B, 0x01, 0x07, 0x2F, 0xD8}},
        {ERGRegister::FlashDuration, ERG_BOARD_NIR, 0, {0xFB, 0x51, 0x02, 0x00, 0x00, 0xBE, 0x46}},
        {ERGRegister::ContinuousLevel, ERG_BOARD_UV, 0, {0xFB, 0x4D, 0x01, 0x00, 0xED, 0x9F}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesOf(MakeERGBoardMessage(c.reg, c.channel, c.value)), c.expected)
            << "register " << static_cast<int>(c.reg) << " channel " << c.channel << " value " << c.value;
    // Channels run from 0 to 3, so 4 and -1 sit just outside on either side. Such a request gives
    // a message of size 0 instead of reading past the table of codes.
    EXPECT_EQ(MakeERGBoardMessage(ERGRegister::FlashIntensity, 4, 1).size, 0u);
    EXPECT_EQ(MakeERGBoardMessage(ERGRegister::FlashIntensity, -1, 1).size, 0u);
}

TEST(ERGBoardMessage, RegisterCodesOfEveryChannel)
{
    // Rows: intensity, duration, delay, continuous level; columns NIR, White, Green, UV.
    const char expected[4][5] = {"2046", "QOSU", "PNRT", "KJLM"};
    // The loops rely on the numeric values of the enum and of the channels: register 0 to 3 in the
    // order of the rows, channel 0 to 3 in the order of the columns. Renumbering either one breaks
    // this test before it reaches a board.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const ERGRegister reg = static_cast<ERGRegister>(r);
            EXPECT_EQ(ERGRegisterCode(reg, c), static_cast<uint8_t>(expected[r][c])) << r << "," << c;
            const ERGBoardMessage message = MakeERGBoardMessage(reg, c, 1);
            // Byte 2 of a frame is its count of data bytes. Rows 1 and 2, duration and delay, are
            // the 16-bit registers and carry two; intensity and continuous level carry one.
            EXPECT_EQ(message.bytes[2], r == 1 || r == 2 ? 2 : 1);
        }
}

// The fraction is cut off first and the result is then cut to the register's width, 8 bits for
// intensity and continuous level and 16 bits for duration and delay. Values out of range therefore
// wrap around and are not held at the maximum.
TEST(ERGBoardMessage, ValuesKeepTheirLowBitsAndNoValueIsUndefined)
{
    // 256.7 becomes 256, which is 0x100, and its low byte is 0. In the same way 257.9 leaves 1,
    // and 65541.5 leaves 65541 - 65536 = 5 in a 16-bit register.
    EXPECT_EQ(ERGBoardValue(256.7, ERGRegister::FlashIntensity), 0);
    EXPECT_EQ(ERGBoardValue(257.9, ERGRegister::ContinuousLevel), 1);
    EXPECT_EQ(ERGBoardValue(65541.5, ERGRegister::FlashDelay), 5);
    EXPECT_EQ(ERGBoardValue(-1, ERGRegister::FlashDelay), 0xFFFF);
    // Cutting goes toward zero, so -0.9 is 0. Rounding down would give -1 and send 0xFF, full
    // intensity.
    EXPECT_EQ(ERGBoardValue(-0.9, ERGRegister::FlashIntensity), 0);
    // Converting a NaN or a number beyond the integer's range is undefined in C++, so these inputs
    // need fixed answers of their own. A NaN gives 0. Huge values give the low bits of the integer
    // limits: ones throughout for the largest, zeros for the smallest.
    EXPECT_EQ(ERGBoardValue(std::nan(""), ERGRegister::FlashDuration), 0);
    EXPECT_EQ(ERGBoardValue(1e30, ERGRegister::FlashDuration), 0xFFFF);
    EXPECT_EQ(ERGBoardValue(-1e30, ERGRegister::FlashIntensity), 0);
    EXPECT_EQ(ERGBoardValue(INFINITY, ERGRegister::FlashIntensity), 0xFF);
}

TEST(ERGBoardMessage, DamagedFramesAreRefusedWithTheirReason)
{
    // A frame can be wrong in several ways at once, and the rows fix which reason is given. The
    // frame that starts with 0xFA still has the CRC made for 0xFB, yet it must give BadStart and
    // not BadCrc. A frame with n data bytes needs n + 5 bytes in total, so the 6 bytes of "CRC
    // missing" are one short of 7.
    const struct
    {
        const char* what;
        Bytes frame;
        ERGFrameError expected;
    } cases[] = {
        {"sound", {0xFB, 0x4F, 0x02, 0xC8, 0x00, 0x98, 0x46}, ERGFrameError::None},
        {"empty", {}, ERGFrameError::Short},
        {"header only", {0xFB, 0x4F}, ERGFrameError::Short},
        {"CRC missing", {0xFB, 0x4F, 0x02, 0xC8, 0x00, 0x98}, ERGFrameError::Short},
        {"no start byte", {0xFA, 0x4F, 0x02, 0xC8, 0x00, 0x98, 0x46}, ERGFrameError::BadStart},
        {"CRC high byte", {0xFB, 0x4F, 0x02, 0xC8, 0x00, 0x99, 0x46}, ERGFrameError::BadCrc},
        {"data changed", {0xFB, 0x4F, 0x02, 0xC9, 0x00, 0x98, 0x46}, ERGFrameError::BadCrc},
        {"length 3", {0xFB, 0x4F, 0x03, 0xC8, 0x00, 0x00, 0x98, 0x46}, ERGFrameError::BadDataSize},
        {"length 0", {0xFB, 0x4F, 0x00, 0x98, 0x46}, ERGFrameError::BadDataSize},
        {"byte past the end", {0xFB, 0x32, 0x01, 0x00, 0x19, 0xA6, 0x00}, ERGFrameError::Long},
        // FB 4F 01 00 with its own CRC (crc_hqx gives 0x83FF): one byte on a 2-byte register.
        {"1 byte of a duration", {0xFB, 0x4F, 0x01, 0x00, 0x83, 0xFF}, ERGFrameError::BadDataSize},
        // FB 41 01 00, CRC 0x98FE: a code the board does not have.
        {"unknown register", {0xFB, 0x41, 0x01, 0x00, 0x98, 0xFE}, ERGFrameError::UnknownRegister},
    };
    for (const auto& c : cases)
    {
        ERGFrame frame;
        // For the empty row data() may be null, so the parser has to decide on the size before it
        // reads a byte.
        EXPECT_EQ(ParseERGBoardFrame(c.frame.data(), c.frame.size(), frame), c.expected) << c.what;
    }
    ERGFrame frame;
    // The way back from the 4660.9 row of the message test: 0x34 + 0x12 * 256 = 4660 = 0x1234. The
    // fraction is gone for good.
    const Bytes delay = {0xFB, 0x4E, 0x02, 0x34, 0x12, 0x8A, 0x2D};
    ASSERT_EQ(ParseERGBoardFrame(delay.data(), delay.size(), frame), ERGFrameError::None);
    EXPECT_EQ(frame.reg, ERGRegister::FlashDelay);
    EXPECT_EQ(frame.channel, ERG_BOARD_WHITE);
    EXPECT_EQ(frame.value, 0x1234);
}

TEST(ERGBoardMessage, OperationsSendTheirMessagesInOrder)
{
    // All three LEDs off: intensity 0, but durations, delays and levels still go.
    ERGStimSetting setting;
    // The setting counts its LEDs from 0 as White, Green, UV, while the board's channels start
    // with NIR at 0. Index i of the setting is therefore channel i + 1 of the board.
    setting.m_amplitude[0] = 9.5f;
    setting.m_width_ms[0] = 200;
    setting.m_delay_ms[1] = 4660.9f;
    setting.m_background[2] = 3;
    const std::vector<ERGBoardMessage> apply = ERGStimParamMessages(setting);
    ASSERT_EQ(apply.size(), 12u);
    // Four messages for each LED, in the order intensity, duration, delay, continuous level:
    // "0ONJ" for White, "4SRL" for Green, "6UTM" for UV. Message k of LED i thus stands at index 4
    // * i + k, which the checks below use.
    const char order[] = "0ONJ4SRL6UTM";
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(apply[i].bytes[1], static_cast<uint8_t>(order[i])) << i;
    EXPECT_EQ(BytesOf(apply[0]), (Bytes{0xFB, 0x30, 0x01, 0x00, 0x77, 0xC6}));  // crc_hqx: 0x77C6
    EXPECT_EQ(BytesOf(apply[1]), (Bytes{0xFB, 0x4F, 0x02, 0xC8, 0x00, 0x98, 0x46}));
    // Index 6 is 4 * 1 + 2, the delay of Green, and carries 4660 with its low byte first.
    EXPECT_EQ(apply[6].bytes[3], 0x34);
    EXPECT_EQ(apply[6].bytes[4], 0x12);
    // Index 11 is 4 * 2 + 3, the continuous level of UV, sent although that LED is off.
    EXPECT_EQ(apply[11].bytes[3], 3);
    // With nothing but the switch changed, the amplitude of 9.5 now gets through, cut to 9.
    setting.m_on[0] = 1;
    EXPECT_EQ(ERGStimParamMessages(setting)[0].bytes[3], 9);

    // Aiming sends intensity, duration and continuous level, with no message for the delay, whose
    // code for Green would be 'R'.
    const std::vector<ERGBoardMessage> aiming = ERGAimingMessages(ERG_BOARD_GREEN, 5);
    ASSERT_EQ(aiming.size(), 3u);
    EXPECT_EQ(aiming[0].bytes[1], '4');
    EXPECT_EQ(aiming[1].bytes[1], 'S');
    EXPECT_EQ(aiming[2].bytes[1], 'L');
    EXPECT_EQ(aiming[2].bytes[3], 5);
    // The NIR channel has no aiming light. The answer is an empty list, not a message for some
    // other LED.
    EXPECT_TRUE(ERGAimingMessages(ERG_BOARD_NIR, 5).empty());

    // The first argument is the state of the light: 2 lets the level 7 through, while 1 replaces
    // it by 0. The list has the same three messages in both cases, so switching off also writes
    // the level and does not just leave it out.
    EXPECT_EQ(BytesOf(ERGNirMessages(2, 7)[2]), (Bytes{0xFB, 0x4B, 0x01, 0x07, 0x2F, 0xD8}));
    EXPECT_EQ(ERGNirMessages(1, 7)[2].bytes[3], 0);
    EXPECT_EQ(BytesOf(ERGNirMessages(1, 7)[1]), (Bytes{0xFB, 0x51, 0x02, 0x00, 0x00, 0xBE, 0x46}));

    // One level message each for White, Green and UV. NIR has none, so turning the background off
    // leaves its light as it was.
    const std::vector<ERGBoardMessage> off = ERGBackgroundOffMessages();
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(BytesOf(off[2]), (Bytes{0xFB, 0x4D, 0x01, 0x00, 0xED, 0x9F}));
}

// Records the sizes the link asks the device to read; fills no more than the
// link's buffer holds, so that an oversized request fails the test instead of
// smashing the stack.
class ReadSpy : public CSimulatedERGBoard
{
public:
    std::vector<uint32_t> read_sizes;
    uint32_t Read(Handle handle, void* buffer, uint32_t size, uint32_t& read) override
    {
        // The size is noted before it is cut below, so the test sees what the link asked for and
        // not what it was given.
        read_sizes.push_back(size);
        const uint32_t limit = static_cast<uint32_t>(CERGBoardLink::REPLY_BUFFER_SIZE);
        return CSimulatedERGBoard::Read(handle, buffer, size < limit ? size : limit, read);
    }
};

// The board is declared before the link, because the link is built on a reference to it and must
// be destroyed first.
class ERGBoardLinkTest : public ::testing::Test
{
protected:
    // An empty function takes the place of the link's pause, so the tests don't spend time waiting
    // between steps.
    ERGBoardLinkTest() { link.SetPause([](int) {}); }
    ReadSpy board;
    CERGBoardLink link{board};
    // Keeps wx quiet for as long as the fixture lives, since many of these tests provoke failures
    // that the link logs. A test that wants to read the log can't use this fixture.
    wxLogNull quiet;
};

TEST_F(ERGBoardLinkTest, ApplyReachesTheBoard)
{
    ERGStimSetting setting;
    setting.m_on[0] = 1;
    setting.m_amplitude[0] = 2.2f;
    setting.m_width_ms[0] = 200;
    setting.m_on[2] = 1;
    setting.m_amplitude[2] = 40;
    setting.m_delay_ms[2] = 15;
    setting.m_background[1] = 4;
    CERGBoardLink timed(board);  // with the real pause once
    const ERGExchangeReport report = timed.Exchange(ERGStimParamMessages(setting));
    EXPECT_TRUE(report.Ok()) << ERGLinkResultText(report.result);
    // Three LEDs with four messages each, whether an LED is on or off.
    EXPECT_EQ(report.sent, 12);
    EXPECT_EQ(board.accepted.size(), 12u);
    EXPECT_TRUE(board.refused.empty());
    EXPECT_EQ(board.Value(ERGRegister::FlashIntensity, ERG_BOARD_WHITE), 2);
    EXPECT_EQ(board.Value(ERGRegister::FlashDuration, ERG_BOARD_WHITE), 200);
    // Green was never switched on: its intensity is written as 0, while its background level of 4
    // still arrives.
    EXPECT_EQ(board.Value(ERGRegister::FlashIntensity, ERG_BOARD_GREEN), 0);
    EXPECT_EQ(board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_GREEN), 4);
    EXPECT_EQ(board.Value(ERGRegister::FlashIntensity, ERG_BOARD_UV), 40);
    EXPECT_EQ(board.Value(ERGRegister::FlashDelay, ERG_BOARD_UV), 15);
    // Apply has no message for NIR, so the register was never written and has no value at all.
    // That is not the same as a stored 0.
    EXPECT_FALSE(board.Value(ERGRegister::FlashIntensity, ERG_BOARD_NIR).has_value());
    // The twelve messages share one open and one close. Opening the device for each message would
    // show here as 12.
    EXPECT_EQ(board.opens, 1);
    EXPECT_EQ(board.closes, 1);
    EXPECT_FALSE(board.IsOpen());
}

TEST_F(ERGBoardLinkTest, NirAndBackgroundRoundTrip)
{
    // Each exchange opens and closes the board itself, but the registers of the simulated board
    // outlast the close. That is why the last checks can still find the 9 written here.
    EXPECT_TRUE(link.Exchange(ERGNirMessages(2, 9)).Ok());
    EXPECT_EQ(board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_NIR), 9);
    // Gives UV a level other than 0, so that the background-off exchange has something to change.
    EXPECT_TRUE(link.Exchange(ERGAimingMessages(ERG_BOARD_UV, 6)).Ok());
    EXPECT_EQ(board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_UV), 6);
    EXPECT_TRUE(link.Exchange(ERGBackgroundOffMessages()).Ok());
    EXPECT_EQ(board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_UV), 0);
    EXPECT_EQ(board.Value(ERGRegister::ContinuousLevel, ERG_BOARD_NIR), 9);  // NIR keeps its light
    EXPECT_EQ(board.opens, 3);
    EXPECT_EQ(board.closes, 3);
}

TEST_F(ERGBoardLinkTest, FailuresAreReportedAndNeverCountAsSent)
{
    // The faults fall into two groups. In the first four rows the message fails before the board
    // has it, so no answer is judged and the reply error stays None. In the last three the board
    // accepts the message and only its answer is damaged; the link can't confirm it and still
    // reports a failure.
    const struct
    {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*fault)(CSimulatedERGBoard&);
        ERGLinkResult expected;
        ERGFrameError reply;
        bool reaches_board;
    } cases[] = {
        {"write fails", [](CSimulatedERGBoard& b) { b.fail_write = FTDI_IO_ERROR; }, ERGLinkResult::WriteFailed,
         ERGFrameError::None, false},
        {"short write", [](CSimulatedERGBoard& b) { b.short_write = true; }, ERGLinkResult::ShortWrite,
         ERGFrameError::None, false},
        {"status fails", [](CSimulatedERGBoard& b) { b.fail_status = FTDI_IO_ERROR; }, ERGLinkResult::StatusFailed,
         ERGFrameError::None, false},
        {"queue stuck at 4", [](CSimulatedERGBoard& b) { b.stuck_tx = 4; }, ERGLinkResult::QueueNotDrained,
         ERGFrameError::None, false},
        {"answer cut short", [](CSimulatedERGBoard& b) { b.reply_fault = CSimulatedERGBoard::ReplyFault::Truncate; },
         ERGLinkResult::ReplyDamaged, ERGFrameError::Short, true},
        {"answer's CRC wrong", [](CSimulatedERGBoard& b) { b.reply_fault = CSimulatedERGBoard::ReplyFault::FlipCrc; },
         ERGLinkResult::ReplyDamaged, ERGFrameError::BadCrc, true},
        {"answer's length wrong",
         [](CSimulatedERGBoard& b) { b.reply_fault = CSimulatedERGBoard::ReplyFault::WrongSize; },
         ERGLinkResult::ReplyDamaged, ERGFrameError::BadDataSize, true},
    };
    for (const auto& c : cases)
    {
        // A fault stays set on a board, so each row gets a board and a link of its own.
        ReadSpy faulty;
        c.fault(faulty);
        CERGBoardLink faulty_link(faulty);
        faulty_link.SetPause([](int) {});
        // Opening must succeed in spite of the fault, otherwise the row would only test a failed
        // open.
        ASSERT_EQ(faulty_link.Open(), ERGLinkResult::Ok) << c.what;
        const ERGSendReport report = faulty_link.SendPacket(MakeERGBoardMessage(ERGRegister::FlashDuration, 1, 200));
        EXPECT_FALSE(report.Ok()) << c.what;
        EXPECT_EQ(report.result, c.expected) << c.what << ": " << ERGLinkResultText(report.result);
        EXPECT_EQ(report.reply_error, c.reply) << c.what;
        EXPECT_EQ(faulty.accepted.size(), c.reaches_board ? 1u : 0u) << c.what;
        // Exchange opens the board itself, and the simulated board refuses a second open while the
        // first handle is held.
        faulty_link.Close();

        // A whole exchange counts the failures and names the first.
        const ERGExchangeReport exchange = faulty_link.Exchange(ERGNirMessages(2, 1));
        EXPECT_FALSE(exchange.Ok()) << c.what;
        EXPECT_EQ(exchange.result, c.expected) << c.what;
        EXPECT_EQ(exchange.sent, 0) << c.what;
        // The three messages are each tried: one failure doesn't end the exchange. The board is
        // closed at the end all the same.
        EXPECT_EQ(exchange.failed, 3) << c.what;
        EXPECT_FALSE(faulty.IsOpen()) << c.what;
    }
}

TEST_F(ERGBoardLinkTest, QueueOfThreeBytesStillSends)
{
    // Three bytes left in the transmit queue are still accepted, while the table above has 4 as a
    // failure. Together the two tests fix the limit exactly.
    board.stuck_tx = 3;
    ASSERT_EQ(link.Open(), ERGLinkResult::Ok);
    EXPECT_TRUE(link.SendPacket(MakeERGBoardMessage(ERGRegister::FlashIntensity, 0, 0)).Ok());
    EXPECT_EQ(board.accepted.size(), 1u);
    // A message for a channel the board lacks is empty and not sent.
    EXPECT_EQ(link.SendPacket(MakeERGBoardMessage(ERGRegister::FlashIntensity, 4, 0)).result, ERGLinkResult::BadMessage);
    EXPECT_EQ(board.accepted.size(), 1u);
}

TEST_F(ERGBoardLinkTest, MissingBoardIsReportedAndNothingSent)
{
    board.attached = false;
    FtdiStatus status = FTDI_OK;
    // The link reports its own result and passes the library's status out through the pointer, so
    // that a caller can show both.
    EXPECT_EQ(link.Open(&status), ERGLinkResult::OpenFailed);
    EXPECT_EQ(status, FTDI_DEVICE_NOT_FOUND);
    const ERGExchangeReport report = link.Exchange(ERGBackgroundOffMessages());
    EXPECT_EQ(report.result, ERGLinkResult::OpenFailed);
    EXPECT_EQ(report.open_status, FTDI_DEVICE_NOT_FOUND);
    EXPECT_EQ(report.sent, 0);
    // After a failed open there is no handle, and sending has to stop with NotOpen before it
    // touches the library.
    EXPECT_EQ(link.SendPacket(MakeERGBoardMessage(ERGRegister::FlashIntensity, 0, 0)).result, ERGLinkResult::NotOpen);
    // Starts at 9 so that the 0 below must come from the call.
    uint32_t count = 9;
    EXPECT_EQ(board.CountDevices(count), FTDI_OK);
    EXPECT_EQ(count, 0u);
}

// Keeps the texts logged at message level.
class CaptureLog : public wxLog
{
public:
    wxString text;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override
    {
        // Errors and warnings are left out, so a text logged at another level makes the test fail.
        if (level == wxLOG_Message)
            text += message;
    }
};

TEST(ERGBoardLinkLog, FailedOpenIsLoggedAtMessageLevel)
{
    CSimulatedERGBoard board;
    board.attached = false;
    CERGBoardLink link(board);
    // The test owns this target. It must be taken out of wx before it is deleted, or wx would go
    // on logging to a deleted object.
    auto* capture = new CaptureLog;
    wxLog* previous = wxLog::SetActiveTarget(capture);
    // Logging may have been switched off earlier in the process, which would drop the text. The
    // former state is returned and put back below.
    const bool was_enabled = wxLog::EnableLogging(true);
    link.Exchange(ERGBackgroundOffMessages());
    wxLog::FlushActive();
    // Copied before the capture is deleted, because the check comes after the clean-up. This way a
    // failed check can't leave the test's log target in place.
    const wxString text = capture->text;
    wxLog::EnableLogging(was_enabled);
    wxLog::SetActiveTarget(previous);
    delete capture;
    EXPECT_TRUE(text.Contains("Error!!!: Unable to connect to the ERG Stimulation board.")) << text;
}

TEST_F(ERGBoardLinkTest, LongAnswerIsReadInBufferSizedPiecesAndRefused)
{
    board.reply_fault = CSimulatedERGBoard::ReplyFault::Garbage;
    // The board answers with these bytes instead of its usual reply. Their number, not their
    // content, is what the link has to cope with.
    board.replacement_reply.assign(1300, 0x55);
    ASSERT_EQ(link.Open(), ERGLinkResult::Ok);
    const ERGSendReport report = link.SendPacket(MakeERGBoardMessage(ERGRegister::FlashIntensity, 0, 0));
    EXPECT_EQ(report.result, ERGLinkResult::ReplyDamaged);
    // The first byte, 0x55, isn't a start byte either, but an answer that is too long is reported
    // as Long before its content is looked at.
    EXPECT_EQ(report.reply_error, ERGFrameError::Long);
    // The size counts the whole answer, over as many reads as it took.
    EXPECT_EQ(report.reply_size, 1300u);
    ASSERT_FALSE(board.read_sizes.empty());
    for (uint32_t size : board.read_sizes)
        EXPECT_LE(size, CERGBoardLink::REPLY_BUFFER_SIZE);
    // Starts at 1 so that the 0 below must come from the call. Bytes left in the queue would be
    // read as the start of the next message's answer.
    uint32_t rx = 1, tx = 0, events = 0;
    EXPECT_EQ(board.GetStatus(CSimulatedERGBoard::BoardHandle(), rx, tx, events), FTDI_OK);
    EXPECT_EQ(rx, 0u);  // the receive queue is empty for the next message
}

// Drives the simulated board directly, without the link, to check that it is as strict about the
// line as the link's tests assume. A message counts when it comes at 57600 baud with its first
// byte in mark parity and the others in space parity.
TEST_F(ERGBoardLinkTest, BoardTakesOnlyMessagesOnItsLine)
{
    // Sent without the line set up (9600 baud), a message is noise to the board.
    IFtdiD2xx::Handle handle = nullptr;
    ASSERT_EQ(board.OpenByDescription("ERG", handle), FTDI_OK);
    const ERGBoardMessage message = MakeERGBoardMessage(ERGRegister::FlashIntensity, 1, 3);
    uint32_t written = 0;
    // The parity sequence is right here, mark for the first byte and space for the rest, so the
    // baud rate is the one thing wrong.
    board.SetDataCharacteristics(handle, FTDI_BITS_8, FTDI_STOP_BITS_1, FTDI_PARITY_MARK);
    board.Write(handle, message.bytes.data(), 1, written);
    board.SetDataCharacteristics(handle, FTDI_BITS_8, FTDI_STOP_BITS_1, FTDI_PARITY_SPACE);
    board.Write(handle, message.bytes.data() + 1, static_cast<uint32_t>(message.size - 1), written);
    EXPECT_TRUE(board.accepted.empty());
    // At 57600 but all with space parity, no start is seen either.
    board.SetBaudRate(handle, 57600);
    board.Write(handle, message.bytes.data(), static_cast<uint32_t>(message.size), written);
    EXPECT_TRUE(board.accepted.empty());
    // A damaged frame on the right line is refused by the board with its reason.
    Bytes damaged = BytesOf(message);
    // Flips the lowest bit of the last byte, the low byte of the CRC. Start, code, size and data
    // stay good, so BadCrc is the one reason that fits.
    damaged.back() ^= 1;
    board.SetDataCharacteristics(handle, FTDI_BITS_8, FTDI_STOP_BITS_1, FTDI_PARITY_MARK);
    board.Write(handle, damaged.data(), 1, written);
    board.SetDataCharacteristics(handle, FTDI_BITS_8, FTDI_STOP_BITS_1, FTDI_PARITY_SPACE);
    board.Write(handle, damaged.data() + 1, static_cast<uint32_t>(damaged.size() - 1), written);
    EXPECT_TRUE(board.accepted.empty());
    // Exactly one refusal: the two attempts before it were noise on the line and not even counted
    // as damaged frames.
    ASSERT_EQ(board.refused.size(), 1u);
    EXPECT_EQ(board.refused[0], ERGFrameError::BadCrc);
    // Only one user at a time, and only the board's description opens it.
    IFtdiD2xx::Handle second = nullptr;
    EXPECT_NE(board.OpenByDescription("ERG", second), FTDI_OK);
    EXPECT_EQ(second, nullptr);
    // Closed first, so that the next failure comes from the description and not from the board
    // being in use.
    board.Close(handle);
    EXPECT_EQ(board.OpenByDescription("ERG2", second), FTDI_DEVICE_NOT_FOUND);
}

}  // namespace ERGBoardLinkTestFile
