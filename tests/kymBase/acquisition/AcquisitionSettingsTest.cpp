#include <gtest/gtest.h>

#include <wx/mstream.h>

#include "acquisition/AcquisitionSettings.h"

namespace
{
CChannelUnitsSettings Titled(const wxString& title)
{
    CChannelUnitsSettings s;
    s.SetTitle(title);
    return s;
}

CAcquisitionSettings Sample()
{
    CAcquisitionSettings a;
    a.SetSpeed(2000.0);
    a.SetStartTime(wxDateTime(1, wxDateTime::Mar, 2024, 10, 20, 30));
    a.SetPointCount(12345);
    a.SetTitle(wxS("Run 1"));
    a.SetAnalogChannelUsed(0, true);
    a.SetAnalogChannelUsed(63, true);
    a.SetOutputChannelUsed(2, true);
    a.SetDigitalInputChannelUsed(31, true);
    a.GetAnalogUnitsSettings() = {Titled(wxS("ECG")), Titled(wxS("BP"))};
    a.GetOutputUnitsSettings() = {Titled(wxS("Stim"))};
    a.GetDigitalInputUnitsSettings() = {Titled(wxS("Door"))};
    a.GetComputedUnitsSettings() = {Titled(wxS("Rate")), Titled(wxS("Mean"))};
    a.GetCompChannelSettings().resize(2);
    a.GetCompChannelSettings()[1].m_functionType = 14;
    a.GetSweepInfo() = SweepInfo{5, 0.25f, 0x00030007u, 2};
    a.SetStartBarometricPressure(745);
    return a;
}

void ExpectSame(const CAcquisitionSettings& a, const CAcquisitionSettings& b)
{
    EXPECT_EQ(a.GetSpeed(), b.GetSpeed());
    EXPECT_EQ(a.GetStartTime(), b.GetStartTime());
    EXPECT_EQ(a.GetPointCount(), b.GetPointCount());
    EXPECT_EQ(a.GetTitle(), b.GetTitle());
    EXPECT_EQ(a.GetAnalogChannelBits(), b.GetAnalogChannelBits());
    EXPECT_EQ(a.GetOutputChannelBits(), b.GetOutputChannelBits());
    EXPECT_EQ(a.GetDigitalInputChannelBits(), b.GetDigitalInputChannelBits());
    EXPECT_EQ(a.GetAnalogUnitsSettings().size(), b.GetAnalogUnitsSettings().size());
    EXPECT_EQ(a.GetComputedUnitsSettings().size(), b.GetComputedUnitsSettings().size());
    EXPECT_EQ(a.GetCompChannelSettings().size(), b.GetCompChannelSettings().size());
    EXPECT_EQ(a.GetSweepInfo().sweep_count, b.GetSweepInfo().sweep_count);
    EXPECT_EQ(a.GetSweepInfo().sweep_delay, b.GetSweepInfo().sweep_delay);
    EXPECT_EQ(a.GetSweepIdentifier(), b.GetSweepIdentifier());
    EXPECT_EQ(a.GetStartBarometricPressure(), b.GetStartBarometricPressure());
    for (int ch : {0, 1, 65, 96, 128, 129})
        EXPECT_EQ(a.GetChannelTitle(ch), b.GetChannelTitle(ch));
}
} // namespace

TEST(AcquisitionSettings, DefaultsAndChannelBits)
{
    CAcquisitionSettings a;
    EXPECT_FALSE(a.GetStartTime().IsValid());
    EXPECT_EQ(a.GetPointCount(), 0);
    EXPECT_EQ(a.GetAnalogChannelBits(), 0u);

    a.SetAnalogChannelUsed(63, true);
    a.SetAnalogChannelUsed(64, true); // no such bit: ignored
    a.SetAnalogChannelUsed(-1, true);
    EXPECT_EQ(a.GetAnalogChannelBits(), uint64_t{1} << 63);
    EXPECT_TRUE(a.IsAnalogChannelUsed(63));
    EXPECT_FALSE(a.IsAnalogChannelUsed(64));
    a.SetAnalogChannelUsed(63, false);
    EXPECT_EQ(a.GetAnalogChannelBits(), 0u);
}

TEST(AcquisitionSettings, CopyAndAssignCopyTheWholeRecord)
{
    const CAcquisitionSettings a = Sample();
    CAcquisitionSettings copy(a);
    ExpectSame(a, copy);
    CAcquisitionSettings assigned;
    assigned = a;
    ExpectSame(a, assigned);
    assigned = assigned;
    ExpectSame(a, assigned);
    EXPECT_EQ(copy.GetCompChannelSettings()[1].m_functionType, 14);
}

TEST(AcquisitionSettings, ChannelTitleLookupByNumber)
{
    CAcquisitionSettings a = Sample();
    struct Row
    {
        int channel;
        const char* title;
    };
    const Row rows[] = {
        {0, "ECG"}, {1, "BP"}, {2, "None"}, {64, "None"}, {65, "Stim"}, {66, "None"},
        {96, "Door"}, {128, "Rate"}, {129, "Mean"}, {130, "None"}, {-1, "None"}, {256, "None"}, {100000, "None"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(a.GetChannelTitle(row.channel), wxString(row.title)) << row.channel;

    EXPECT_EQ(a.GetUnitsSettings(65), &a.GetOutputUnitsSettings()[0]);
    EXPECT_EQ(a.GetUnitsSettings(97), nullptr);
    EXPECT_EQ(a.GetCompChannelSettings(129), &a.GetCompChannelSettings()[1]);
    EXPECT_EQ(a.GetCompChannelSettings(127), nullptr);
    EXPECT_EQ(a.GetCompChannelSettings(130), nullptr);
}

TEST(AcquisitionSettings, SweepIdentifierAdvancesPerRecording)
{
    CAcquisitionSettings a = Sample();
    a.AdvanceSweepIdentifier();
    EXPECT_EQ(a.GetSweepIdentifier(), 0x00040001u);
    a.GetSweepInfo().sweep_identifier = 0xFFFF0005u;
    a.AdvanceSweepIdentifier();
    EXPECT_EQ(a.GetSweepIdentifier(), 0x00000001u);
}

TEST(AcquisitionSettings, TextBlockNotAvailableYet)
{
    CAcquisitionSettings a = Sample();
    wxMemoryOutputStream out;
    EXPECT_EQ(a.WriteSettings(out, 10.0, 0, 0), CAcquisitionSettings::ERR_NOT_AVAILABLE);
    EXPECT_EQ(a.WriteHeader(out), CAcquisitionSettings::ERR_NOT_AVAILABLE);
    EXPECT_EQ(out.GetSize(), 0u);
    wxMemoryInputStream in("", 0);
    EXPECT_EQ(a.ReadSettings(in), CAcquisitionSettings::ERR_NOT_AVAILABLE);
    EXPECT_EQ(a.GetPointCount(), 12345);
}
