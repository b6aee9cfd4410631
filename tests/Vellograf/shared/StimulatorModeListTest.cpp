// Mode lists: the entry's code, not its position, is the mode; a code the
// output lacks leaves no selection; the first list before any output.
#include "shared/StimulatorModeList.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>

namespace StimulatorModeListTestFile
{

namespace
{
// The list is a child of the frame, so destroying the frame in TearDown takes the list with it.
class StimulatorModeListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("modes"));
        m_list = CreateStimulatorModeList(m_frame, 4712);
    }
    void TearDown() override { m_frame->Destroy(); }
    wxFrame* m_frame = nullptr;
    wxComboBox* m_list = nullptr;
};
}   // namespace

TEST_F(StimulatorModeListTest, BeforeAnyOutputShowsFirstFiveNamesWithoutCodes)
{
    ASSERT_EQ(m_list->GetCount(), 5u);
    EXPECT_EQ(m_list->GetString(4), wxT("Step"));
    EXPECT_EQ(m_list->GetValue(), wxT("Off"));
    // "Off" is showing, but its entry has no code yet, so the answer is -1 and not 0.
    EXPECT_EQ(GetChosenStimulatorMode(m_list), -1);
}

TEST_F(StimulatorModeListTest, EntriesCarryTheirCodes)
{
    // Bit n of the mask offers mode n. Bits 1 and 8 give two entries, so position 1 carries code
    // 8.
    FillStimulatorModeList(m_list, (1u << 1) | (1u << 8));
    ASSERT_EQ(m_list->GetCount(), 2u);
    EXPECT_EQ(m_list->GetString(0), wxT("Pulse"));
    EXPECT_EQ(m_list->GetString(1), wxT("HV Train mA"));
    m_list->SetSelection(1);
    EXPECT_EQ(GetChosenStimulatorMode(m_list), 8);
    // Without a selection the first entry is read.
    SelectStimulatorMode(m_list, 3);
    EXPECT_EQ(m_list->GetSelection(), wxNOT_FOUND);
    // The fallback gives the first entry's code, 1 for Pulse, not its position 0.
    EXPECT_EQ(GetChosenStimulatorMode(m_list), 1);
    SelectStimulatorMode(m_list, 8);
    EXPECT_EQ(m_list->GetSelection(), 1);

    // Bits 0 to 6 are all set, so here code and position agree.
    FillStimulatorModeList(m_list, 0x7F);
    ASSERT_EQ(m_list->GetCount(), 7u);
    for (unsigned int i = 0; i < 7; ++i)
    {
        m_list->SetSelection(static_cast<int>(i));
        EXPECT_EQ(GetChosenStimulatorMode(m_list), static_cast<int>(i));
    }
    EXPECT_EQ(m_list->GetString(6), wxT("Triangle"));

    // An empty mask clears the list, and with no first entry to fall back on the answer is -1.
    FillStimulatorModeList(m_list, 0);
    EXPECT_EQ(m_list->GetCount(), 0u);
    EXPECT_EQ(GetChosenStimulatorMode(m_list), -1);
}

}   // namespace StimulatorModeListTestFile
