// Where the ERG light settings go: the board over D2XX (bytes as the board
// receives them), the ERG main unit as output changes, or nowhere; messages
// the board did not take are reported. Expected bytes were computed outside
// the code with a bitwise CRC-16/XMODEM in Python (polynomial 0x1021, start 0),
// e.g. FB 4B 01 07 -> 2F D8; the protocol's own examples FB 32 01 00 19 A6 and
// FB 4F 02 C8 00 98 46 are among them.
#include "devices/erg/ERGStimulatorRoute.h"
#include "devices/erg/SimulatedERGBoard.h"
#include "platform/SimulatedFtdi.h"

#include "support/CapturingLog.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ERGStimulatorRouteTestFile
{

using Bytes = std::vector<uint8_t>;

// Keeps each message as the board's line carried it: a byte written with mark
// parity begins a message, bytes with space parity continue it.
class WireSpy : public CSimulatedERGBoard
{
public:
    std::vector<Bytes> wire;
    uint32_t SetDataCharacteristics(Handle handle, FtdiWordLength bits, FtdiStopBits stop, FtdiParity parity) override
    {
        // The parity is remembered here because Write isn't told it. The call is then passed on,
        // so the simulated board still judges the line by itself.
        m_line_parity = parity;
        return CSimulatedERGBoard::SetDataCharacteristics(handle, bits, stop, parity);
    }
    uint32_t Write(Handle handle, const void* data, uint32_t size, uint32_t& written) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The link switches to mark parity for the start byte alone, so each write in that state
        // opens a new entry. The writes that follow in space parity are added to it.
        if (m_line_parity == FTDI_PARITY_MARK)
            wire.emplace_back();
        // Bytes that come before any start byte belong to no message. Without this check back()
        // would be called on an empty vector, which is undefined.
        if (!wire.empty())
            wire.back().insert(wire.back().end(), bytes, bytes + size);
        return CSimulatedERGBoard::Write(handle, data, size, written);
    }

private:
    // Neither mark nor space, so a write before the line is set up can't open a message.
    FtdiParity m_line_parity = FTDI_PARITY_NONE;
};

// Puts a route between a simulated board and a host made of lambdas, which collect what the
// program would do with output changes and message boxes. The route is the last member and so is
// destroyed first, while the board and the lists its callbacks write to still exist.
class ERGStimulatorRouteTest : public ::testing::Test
{
protected:
    ERGStimulatorRouteTest()
    {
        previous = wxLog::SetActiveTarget(&log);
        was_enabled = wxLog::EnableLogging(true);
        ERGRouteHost host;
        // The model is asked for through a callback and not handed over once, so a test can change
        // master and have the same route decide differently.
        host.master_model = [this] { return master; };
        // Stands in for the program's handling of output changes: it takes the entries over,
        // empties the list and returns 0.
        host.change_outputs = [this](OutputParamChangeList& list) {
            changes.insert(changes.end(), list.begin(), list.end());
            list.clear();
            return 0;
        };
        host.inform = [this](const wxString& text) { boxes.push_back(text); };
        route = std::make_unique<CERGStimulatorRoute>(board, host);
        route->Link().SetPause([](int) {});
    }
    // The destructor body runs before the members go, so wx gets its former target back while the
    // capturing log still exists.
    ~ERGStimulatorRouteTest() override
    {
        wxLog::EnableLogging(was_enabled);
        wxLog::SetActiveTarget(previous);
    }

    WireSpy board;
    int master = 0;
    OutputParamChangeList changes;
    std::vector<wxString> boxes;
    CCapturingLog log;
    wxLog* previous = nullptr;
    bool was_enabled = false;
    std::unique_ptr<CERGStimulatorRoute> route;
};

TEST_F(ERGStimulatorRouteTest, EachOperationPutsItsMessagesOnTheLine)
{
    ERGStimSetting apply;
    apply.m_on[1] = 1;  // Green on, White and UV off
    apply.m_amplitude[0] = 5.9f;   // off: intensity 0, the rest still sent
    // Cut to 4, as the expected frame 34 01 04 shows. The width of 150 is 0x96, and the delay of
    // 1000 is 0x03E8, sent as E8 03.
    apply.m_amplitude[1] = 4.6f;
    apply.m_width_ms[1] = 150;
    apply.m_delay_ms[1] = 1000;
    apply.m_background[1] = 5;
    // UV is off, but its width still goes out: 20.7 is cut to 20, which is 0x14.
    apply.m_width_ms[2] = 20.7f;
    const struct
    {
        const char* what;
        // A std::function, because these lambdas use the fixture's route and the setting above.
        std::function<void()> run;
        std::vector<Bytes> expected;
    } cases[] = {
        {"Apply", [&] { route->SendStimParams(apply); },
         {{0xFB, 0x30, 0x01, 0x00, 0x77, 0xC6}, {0xFB, 0x4F, 0x02, 0x00, 0x00, 0x07, 0xBB},
          {0xFB, 0x4E, 0x02, 0x00, 0x00, 0x71, 0x0F}, {0xFB, 0x4A, 0x01, 0x00, 0x68, 0x0F},
          {0xFB, 0x34, 0x01, 0x04, 0xEB, 0x82}, {0xFB, 0x53, 0x02, 0x96, 0x00, 0xE1, 0x63},
          {0xFB, 0x52, 0x02, 0xE8, 0x03, 0x8C, 0xE2}, {0xFB, 0x4C, 0x01, 0x05, 0x8A, 0x0A},
          {0xFB, 0x36, 0x01, 0x00, 0xC5, 0x66}, {0xFB, 0x55, 0x02, 0x14, 0x00, 0xBB, 0x00},
          {0xFB, 0x54, 0x02, 0x00, 0x00, 0x02, 0x03}, {0xFB, 0x4D, 0x01, 0x00, 0xED, 0x9F}}},
        {"NIR on at 7", [&] { route->SendNir(2, 7); },
         {{0xFB, 0x32, 0x01, 0x00, 0x19, 0xA6}, {0xFB, 0x51, 0x02, 0x00, 0x00, 0xBE, 0x46},
          {0xFB, 0x4B, 0x01, 0x07, 0x2F, 0xD8}}},
        {"NIR off", [&] { route->SendNir(0, 7); },
         {{0xFB, 0x32, 0x01, 0x00, 0x19, 0xA6}, {0xFB, 0x51, 0x02, 0x00, 0x00, 0xBE, 0x46},
          {0xFB, 0x4B, 0x01, 0x00, 0x5F, 0x3F}}},
        {"UV aiming 3", [&] { route->SendAiming(3, 3); },
         {{0xFB, 0x36, 0x01, 0x00, 0xC5, 0x66}, {0xFB, 0x55, 0x02, 0x00, 0x00, 0x74, 0xB7},
          {0xFB, 0x4D, 0x01, 0x03, 0xDD, 0xFC}}},
        {"background off", [&] { EXPECT_EQ(route->TurnOffBackground(), (std::array<bool, 3>{true, true, true})); },
         {{0xFB, 0x4A, 0x01, 0x00, 0x68, 0x0F}, {0xFB, 0x4C, 0x01, 0x00, 0xDA, 0xAF},
          {0xFB, 0x4D, 0x01, 0x00, 0xED, 0x9F}}},
    };
    for (const auto& c : cases)
    {
        // The board is the same for the whole table, so the messages of the operation before must
        // go first.
        board.wire.clear();
        c.run();
        EXPECT_EQ(board.wire, c.expected) << c.what;
        EXPECT_TRUE(board.refused.empty()) << c.what;
        // Each operation closes the board when it is done. A handle left open would make the next
        // operation fail to open it.
        EXPECT_FALSE(board.IsOpen()) << c.what;
    }
    // Only "Apply" shows the two boxes, once.
    EXPECT_EQ(boxes, (std::vector<wxString>{" FTDI devices found: 1", " FTDI device open status: 0"}));
    // On the board's route nothing goes out as an output change as well, and an operation that
    // works logs nothing.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(ERGStimulatorRouteTest, DroppedMessagesAreReported)
{
    const struct
    {
        const char* what;
        void (*fault)(CSimulatedERGBoard&);
        // A part of the logged line that names the cause, so the row checks the reason and not
        // just that something failed.
        const char* reason;
    } cases[] = {
        {"queue never drains", [](CSimulatedERGBoard& b) { b.stuck_tx = 4; }, "transmit queue does not drain"},
        {"write fails", [](CSimulatedERGBoard& b) { b.fail_write = FTDI_IO_ERROR; }, "writing to the ERG board failed"},
        {"status fails", [](CSimulatedERGBoard& b) { b.fail_status = FTDI_IO_ERROR; }, "status cannot be read"},
    };
    for (const auto& c : cases)
    {
        WireSpy faulty;
        c.fault(faulty);
        // The host has no callbacks set. Turning the background off must manage without them and
        // still choose the board.
        CERGStimulatorRoute r(faulty, ERGRouteHost{});
        r.Link().SetPause([](int) {});
        // The log belongs to the fixture and is shared by the rows, so the count of one line below
        // needs an empty start.
        log.messages.clear();
        const std::array<bool, 3> off = r.TurnOffBackground();
        // One flag for each LED, true when its level message was taken. A caller can tell from it
        // which lights may still be on.
        EXPECT_EQ(off, (std::array<bool, 3>{false, false, false})) << c.what;
        // Three failed messages make one line that gives the count and the reason, not three
        // lines.
        ASSERT_EQ(log.messages.size(), 1u) << c.what;
        EXPECT_TRUE(log.Has("3 of 3 messages did not reach the ERG Stimulation board")) << log.messages[0];
        EXPECT_TRUE(log.Has(c.reason)) << log.messages[0];
        EXPECT_EQ(r.LastExchange().failed, 3) << c.what;
    }
}

TEST_F(ERGStimulatorRouteTest, BoardThatCannotBeOpenedSendsNothing)
{
    board.attached = false;
    route->SendStimParams(ERGStimSetting());
    // The boxes come up even when the open fails, with no device counted and the status of the
    // failed open.
    EXPECT_EQ(boxes, (std::vector<wxString>{" FTDI devices found: 0", " FTDI device open status: 2"}));
    EXPECT_EQ(route->TurnOffBackground(), (std::array<bool, 3>{false, false, false}));
    route->SendNir(2, 4);
    EXPECT_TRUE(board.wire.empty());
    // One line per operation, at message level.
    ASSERT_EQ(log.messages.size(), 3u);
    for (const wxString& line : log.messages)
        EXPECT_TRUE(line.Contains("Error!!!: Unable to connect to the ERG Stimulation board.")) << line;
}

TEST_F(ERGStimulatorRouteTest, RouteIsChosenOnEveryCall)
{
    // Main unit: output changes (slot, kind 20, level), the NIR level whatever
    // its state, no board traffic and no boxes on "Apply".
    master = CERGStimulatorRoute::ERG_MAIN_UNIT_MODEL;
    // The route is worked out when it is asked for, so the new model counts at once.
    EXPECT_EQ(route->Current(), CERGStimulatorRoute::Route::MainUnit);
    // Leaves no trace on this route: the four changes counted below come from the two aiming
    // calls, the NIR call and the heater.
    route->SendStimParams(ERGStimSetting());
    // The main unit's slots count the LEDs from 0, so channel 1 goes to slot 0 and channel 3 to
    // slot 2. NIR takes slot 3 and the heater slot 4, which has kind 18.
    route->SendAiming(1, 6);
    route->SendAiming(3, 2);
    route->SendNir(0, 9);
    // False here means that no light was turned off by this call, not that something failed; no
    // change is added either.
    EXPECT_EQ(route->TurnOffBackground(), (std::array<bool, 3>{false, false, false}));
    route->SendHeater(37);
    ASSERT_EQ(changes.size(), 4u);
    const int32_t expected[4][2] = {{0, 20}, {2, 20}, {3, 20}, {4, 18}};
    const double values[4] = {6, 2, 9, 37};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(changes[i].output, expected[i][0]) << i;
        EXPECT_EQ(changes[i].kind, expected[i][1]) << i;
        EXPECT_EQ(changes[i].value, values[i]) << i;
        EXPECT_EQ(changes[i].operation, 0) << i;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(board.opens, 0);

    // No library: nothing leaves, except the heater, which goes to whatever device.
    master = 0;
    // The library itself is gone, which is different from a board that isn't attached: there is no
    // attempt to open it and so no error.
    board.present = false;
    changes.clear();
    EXPECT_EQ(route->Current(), CERGStimulatorRoute::Route::Nothing);
    route->SendStimParams(ERGStimSetting());
    route->SendAiming(2, 1);
    route->SendNir(2, 1);
    route->SendHeater(25);
    EXPECT_EQ(board.opens, 0);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, 18);

    // The library is back, and the same route finds the board again without being rebuilt.
    board.present = true;
    EXPECT_EQ(route->Current(), CERGStimulatorRoute::Route::Board);
}

TEST(ERGSimulatedBoardChoice, VariableEntriesChooseTheBoard)
{
    // Entries are separated by semicolons, and blanks around them don't count. In "wt1; erg ;ftdi"
    // the entry erg makes the board, and the two others are devices beside it.
    const struct
    {
        const char* text;
        bool board;
        bool attached;
        int others;
        size_t units;  // what the digital-output side makes of the same text
    } cases[] = {
        {"erg", true, true, 0, 0},
        {"wt1; erg ;ftdi", true, true, 2, 2},
        {"erg:detached", true, false, 0, 0},
        {"wt1", false, false, 0, 1},
        {"", false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        const std::unique_ptr<CSimulatedERGBoard> board = CSimulatedERGBoard::FromText(c.text);
        // An assertion, because the checks below would use a null pointer if a board were expected
        // and missing.
        ASSERT_EQ(board != nullptr, c.board) << c.text;
        if (board)
        {
            EXPECT_EQ(board->attached, c.attached) << c.text;
            EXPECT_EQ(board->other_devices, c.others) << c.text;
            uint32_t count = 0;
            board->CountDevices(count);
            // The count covers the other devices plus the board while it is attached: 2 + 1 = 3
            // for the second row, 0 for the detached board.
            EXPECT_EQ(count, static_cast<uint32_t>(c.others + (c.attached ? 1 : 0))) << c.text;
        }
        // The digital-output side reads the same text and must pass over the erg entries, so that
        // one variable can describe both kinds of device.
        CSimulatedFtdi units(c.text);
        EXPECT_EQ(units.Units().size(), c.units) << c.text;
    }
}

// The panel's link takes the simulated board while the variable names one, the
// process's library otherwise.
TEST(ERGSimulatedBoardChoice, PanelLinkTakesTheBoardTheVariableNames)
{
    {
        // The inner block ends this setting of the variable before the next one is made.
        CScopedEnv env(SIMULATED_FTDI_VARIABLE, "wt1;erg");
        CSimulatedERGBoard* board = CSimulatedERGBoard::FromEnvironment();
        ASSERT_NE(board, nullptr);
        // Compares addresses: the link must get this very board, not another one like it.
        EXPECT_EQ(&ERGBoardD2xx(), static_cast<IFtdiD2xx*>(board));
        EXPECT_EQ(board->other_devices, 1);
        EXPECT_TRUE(board->log_frames);
        // The same text keeps the same board, with what it was sent.
        board->registers[0x4B] = 7;
        EXPECT_EQ(CSimulatedERGBoard::FromEnvironment(), board);
        EXPECT_EQ(CSimulatedERGBoard::FromEnvironment()->registers[0x4B], 7);
    }
    // A text without an erg entry gives no simulated board, and the choice falls back to the
    // library that the rest of the process uses.
    CScopedEnv env(SIMULATED_FTDI_VARIABLE, "wt1");
    EXPECT_EQ(CSimulatedERGBoard::FromEnvironment(), nullptr);
    EXPECT_EQ(&ERGBoardD2xx(), &FtdiD2xx());
}

} // namespace ERGStimulatorRouteTestFile
