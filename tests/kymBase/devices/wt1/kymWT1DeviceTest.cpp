// The FTDI digital-output units against simulated FTDI devices: which byte each
// unit is given for an output word, the table of four units, searching, recovery
// and a unit that is pulled out.
#include "devices/wt1/kymWT1Device.h"
#include "platform/SimulatedFtdi.h"

#include "foundation/DiagnosticLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kymWT1DeviceTestFile
{

using Unit = CSimulatedFtdi::Unit;

TEST(kymWT1Device, OutputWordsGiveEachUnitItsByteInOrderOfUnitNumber)
{
    CSimulatedFtdi ftdi;
    ftdi.AddUnit("QVWT100002"); // listed first, numbered second
    ftdi.AddUnit("FT0A1B2C");   // other FTDI equipment of the computer
    ftdi.AddUnit("QVWT100001");
    CkymWT1Device device(ftdi);
    const Unit& second = ftdi.Units()[0];
    const Unit& other = ftdi.Units()[1];
    const Unit& first = ftdi.Units()[2];
    ASSERT_EQ(device.GetUnitCount(), 2);
    EXPECT_EQ(device.GetSortedSerials(), (std::vector<std::string>{"QVWT100001", "QVWT100002"}));
    for (const Unit* unit : {&first, &second})
    {
        EXPECT_TRUE(unit->open);
        EXPECT_EQ(unit->baud, 115200u);
        EXPECT_EQ(unit->mask, 0xFF);
        EXPECT_EQ(unit->mode, 1); // asynchronous bit-bang
    }
    EXPECT_EQ(other.opens, 0);
    EXPECT_EQ(other.baud, 0u);

    struct Step
    {
        uint32_t set, clear, word;
        uint8_t first_pins, second_pins;
    };
    // Worked by hand: word = (word | set) & ~clear; unit 1 takes bits 0-7, unit 2 bits 8-15.
    const Step steps[] = {
        {0x0000A501, 0x00000000, 0x0000A501, 0x01, 0xA5},
        {0x00000300, 0x00000101, 0x0000A600, 0x00, 0xA6}, // A501|0300 = A701, less 0101
        {0x00000080, 0x00000080, 0x0000A600, 0x00, 0xA6}, // set and cleared at once ends cleared
        {0x00FF0000, 0x0000FF00, 0x00FF0000, 0x00, 0x00}, // bits 16-23 are held, written nowhere
        {0xFFFFFFFF, 0x00000000, 0xFFFFFFFF, 0xFF, 0xFF},
    };
    size_t writes = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.word);
        EXPECT_EQ(device.SetDigitalOutputs(step.set, step.clear), 0);
        EXPECT_EQ(device.GetOutputBits(), step.word);
        EXPECT_EQ(first.pins, step.first_pins);
        EXPECT_EQ(second.pins, step.second_pins);
        ++writes;
        EXPECT_EQ(first.written.size(), writes); // one byte per unit and request
        EXPECT_EQ(second.written.size(), writes);
    }
    EXPECT_TRUE(other.written.empty());
}

TEST(kymWT1Device, AFifthUnitIsLeftAloneAndTheFourTakenAreOrdered)
{
    CSimulatedFtdi ftdi;
    for (const char* serial : {"QVWT100005", "QVWT100004", "QVWT100003", "QVWT100002", "QVWT100001", "QVWT100006"})
        ftdi.AddUnit(serial);
    CkymWT1Device device(ftdi);
    EXPECT_EQ(device.GetUnitCount(), 4);
    EXPECT_EQ(device.GetSortedSerials(),
              (std::vector<std::string>{"QVWT100002", "QVWT100003", "QVWT100004", "QVWT100005"}));
    EXPECT_EQ(device.SetDigitalOutputs(0x04030201, 0), 0);
    // Units numbered 2..5 take bytes 0..3 of the word.
    EXPECT_EQ(ftdi.Units()[3].pins, 0x01);
    EXPECT_EQ(ftdi.Units()[2].pins, 0x02);
    EXPECT_EQ(ftdi.Units()[1].pins, 0x03);
    EXPECT_EQ(ftdi.Units()[0].pins, 0x04);
    for (size_t left : {4u, 5u})
    {
        EXPECT_EQ(ftdi.Units()[left].opens, 0);
        EXPECT_TRUE(ftdi.Units()[left].written.empty());
    }
}

TEST(kymWT1Device, WithoutLibraryOrUnitRequestsFailAndSearchesStopAfterTen)
{
    {
        CSimulatedFtdi ftdi;
        ftdi.m_present = false;
        ftdi.AddUnit("QVWT100001");
        CkymWT1Device device(ftdi);
        EXPECT_EQ(device.SetDigitalOutputs(0x1, 0), 7);
        EXPECT_EQ(device.GetOutputBits(), 0u);
        EXPECT_EQ(ftdi.m_count_calls, 0); // no library call at all
        EXPECT_EQ(ftdi.Units()[0].opens, 0);
    }
    {
        CSimulatedFtdi ftdi;
        CkymWT1Device device(ftdi); // the first search
        for (int request = 2; request <= 14; ++request)
            EXPECT_EQ(device.SetDigitalOutputs(0x1, 0), 7) << request;
        EXPECT_EQ(ftdi.m_count_calls, 10);
        EXPECT_EQ(device.GetOutputBits(), 0u);
        // The searches are used up for the run, even after a recording stop.
        ftdi.AddUnit("QVWT100001");
        device.Close();
        EXPECT_EQ(device.SetDigitalOutputs(0x1, 0), 7);
        EXPECT_EQ(ftdi.Units()[0].opens, 0);
    }
    {
        // Only other FTDI equipment attached: the outputs are not set, and that is said.
        CSimulatedFtdi ftdi;
        ftdi.AddUnit("FT0A1B2C");
        CkymWT1Device device(ftdi);
        EXPECT_EQ(device.SetDigitalOutputs(0x1, 0), 7);
        EXPECT_EQ(ftdi.Units()[0].opens, 0);
    }
    {
        CSimulatedFtdi ftdi;
        ftdi.m_count_fails = true;
        ftdi.AddUnit("QVWT100001");
        CkymWT1Device device(ftdi);
        EXPECT_EQ(device.SetDigitalOutputs(0x1, 0), 7);
    }
}

TEST(kymWT1Device, AUnitPulledOutIsReportedAndTheOthersAreFoundAgain)
{
    CSimulatedFtdi ftdi;
    ftdi.AddUnit("QVWT100001");
    ftdi.AddUnit("QVWT100002");
    CkymWT1Device device(ftdi);
    ASSERT_EQ(device.SetDigitalOutputs(0x0201, 0), 0);
    ftdi.Units()[1].attached = false; // the unit at the last position
    EXPECT_EQ(device.SetDigitalOutputs(0x0400, 0), CkymWT1Device::ERR_COMMUNICATING);
    // Found anew: the unit left takes the first byte.
    EXPECT_EQ(device.GetSortedSerials(), std::vector<std::string>{"QVWT100001"});
    EXPECT_EQ(ftdi.Units()[0].opens, 2);
    EXPECT_EQ(device.SetDigitalOutputs(0, 0x0001), 0);
    EXPECT_EQ(ftdi.Units()[0].pins, 0x00);

    // Pulled out at the first position of two: reported too.
    CSimulatedFtdi two;
    two.AddUnit("QVWT100001");
    two.AddUnit("QVWT100002");
    CkymWT1Device other(two);
    two.Units()[0].attached = false;
    EXPECT_EQ(other.SetDigitalOutputs(0x0101, 0), CkymWT1Device::ERR_COMMUNICATING);
    EXPECT_EQ(other.GetSortedSerials(), std::vector<std::string>{"QVWT100002"});
}

TEST(kymWT1Device, AFailedWriteIsRecoveredOnceOrReported)
{
    CTempDir dir;
    const std::string log = (dir.Path() / "diag.txt").string();
    SetDiagnosticLogPath(wxString::FromUTF8(log));
    CSimulatedFtdi ftdi;
    Unit& unit = ftdi.AddUnit("QVWT100001");
    CkymWT1Device device(ftdi);

    // Fails once, the first recovery call succeeds: written again, one log line with the first status.
    unit.failing_writes = 1;
    EXPECT_EQ(device.SetDigitalOutputs(0x5A, 0), 0);
    EXPECT_EQ(unit.pins, 0x5A);
    // Fails twice: the repeated write fails too; the unit stays open and the failure is reported.
    unit.failing_writes = 2;
    EXPECT_EQ(device.SetDigitalOutputs(0x01, 0), CkymWT1Device::ERR_COMMUNICATING);
    EXPECT_EQ(unit.pins, 0x5A);
    EXPECT_TRUE(unit.open);
    EXPECT_EQ(unit.opens, 1);
    // A write that reports success but took no byte did not set the pins.
    unit.reported_written = 0;
    EXPECT_EQ(device.SetDigitalOutputs(0x80, 0), CkymWT1Device::ERR_COMMUNICATING);
    unit.reported_written = 1;
    EXPECT_EQ(device.SetDigitalOutputs(0, 0), 0);
    EXPECT_EQ(unit.pins, 0xDB);
    SetDiagnosticLogPath(wxString());

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    size_t lines = 0;
    for (size_t at = all.find("CkymWT1Device::WriteValue 90 "); at != std::string::npos;
         at = all.find("CkymWT1Device::WriteValue 90 ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_NE(all.find("CkymWT1Device::WriteValue 90 Status = 4\n"), std::string::npos);
}

TEST(kymWT1Device, SerialReadsAreClampedAndAFailedReadTakesNoUnitThatSearch)
{
    {
        CSimulatedFtdi ftdi;
        // 63 bytes fit the read: "QVWT1", 53 zeros, "00042"; the rest is cut off.
        const std::string kept = "QVWT1" + std::string(53, '0') + "00042";
        ftdi.AddUnit(kept + std::string(200, '9'));
        ftdi.AddUnit("QVWT100043");
        ftdi.AddUnit("QVWT1-ABCDE"); // not numbered: after the others
        CkymWT1Device device(ftdi);
        EXPECT_EQ(device.GetSortedSerials(), (std::vector<std::string>{kept, "QVWT100043", "QVWT1-ABCDE"}));
        EXPECT_EQ(device.SetDigitalOutputs(0x030201, 0), 0);
        EXPECT_EQ(ftdi.Units()[0].pins, 0x01);
        EXPECT_EQ(ftdi.Units()[1].pins, 0x02);
        EXPECT_EQ(ftdi.Units()[2].pins, 0x03);
    }
    {
        CSimulatedFtdi ftdi;
        ftdi.m_serial_fails_once = true;
        ftdi.AddUnit("QVWT100001");
        CkymWT1Device device(ftdi);
        EXPECT_EQ(ftdi.m_vid_pid_calls, 1);
        EXPECT_EQ(device.GetUnitCount(), 0);
        EXPECT_EQ(device.SetDigitalOutputs(0x11, 0), 0);
        EXPECT_EQ(ftdi.Units()[0].pins, 0x11);
    }
}

TEST(kymWT1Device, CloseLetsGoOfTheUnitsAndAFailedCloseIsReported)
{
    CSimulatedFtdi ftdi;
    ftdi.AddUnit("QVWT100001");
    ftdi.AddUnit("QVWT100002");
    CkymWT1Device device(ftdi);
    ASSERT_EQ(device.SetDigitalOutputs(0x0102, 0), 0);
    EXPECT_EQ(device.Close(), 0);
    EXPECT_FALSE(ftdi.Units()[0].open);
    EXPECT_FALSE(ftdi.Units()[1].open);
    // The next request opens them again and keeps the word.
    EXPECT_EQ(device.SetDigitalOutputs(0, 0x0100), 0);
    EXPECT_EQ(ftdi.Units()[0].opens, 2);
    EXPECT_EQ(ftdi.Units()[0].pins, 0x02);
    EXPECT_EQ(ftdi.Units()[1].pins, 0x00);
    ftdi.Units()[1].attached = false;
    EXPECT_NE(device.Close(), 0);
    EXPECT_FALSE(ftdi.Units()[1].open);
    EXPECT_EQ(device.Close(), 0); // not offered to the library again
}

TEST(SimulatedFtdi, TheVariableNamesUnitsAndOtherDevices)
{
    CSimulatedFtdi ftdi(" wt1 ; wt1:serial=QVWT100007;ftdi;wt1;nothing;;");
    std::vector<std::string> serials;
    for (const Unit& unit : ftdi.Units())
        serials.push_back(unit.serial);
    EXPECT_EQ(serials, (std::vector<std::string>{"QVWT100001", "QVWT100007", "FTSIM00001", "QVWT100002"}));
}

} // namespace kymWT1DeviceTestFile
