// The 23 montages that come with the program, against the table of the 10-20
// montages they stand for (typed here as the table gives them: pairs "A-B", or
// the actives of a referential row followed by their reference).
#include "eeg/BuiltInMontages.h"
#include "eeg/EEGSettings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace BuiltInMontagesTestFile
{

struct Row
{
    const char* name;
    int type;
    const char* pairs; // blank-separated "A-B" pairs, or actives and "/REF"
};

const char* const R18_1 = "F7 T3 T5 FP1 F3 C3 P3 O1 Fz Pz FP2 F4 C4 P4 O2 F8 T4 T6";
const char* const R18_2 = "Fz Pz FP1 FP2 F3 F4 C3 C4 P3 P4 O1 O2 F7 F8 T3 T4 T5 T6";
const char* const R18_3 = "F7 F8 T3 T4 T5 T6 FP1 FP2 F3 F4 C3 C4 P3 P4 O1 O2 Fz Pz";
const char* const R16_1 = "F7 T3 T5 FP1 F3 C3 P3 O1 FP2 F4 C4 P4 O2 F8 T4 T6";
const char* const R16_2 = "FP1 FP2 F3 F4 C3 C4 P3 P4 O1 O2 F7 F8 T3 T4 T5 T6";
const char* const R16_3 = "F7 F8 T3 T4 T5 T6 FP1 FP2 F3 F4 C3 C4 P3 P4 O1 O2";

const std::vector<Row> TABLE = {
    {"Longitudinal Bipolar Montage: LB-18.1", 1,
     "FP1-F7 F7-T3 T3-T5 T5-O1 FP1-F3 F3-C3 C3-P3 P3-O1 Fz-Cz Cz-Pz FP2-F4 F4-C4 C4-P4 P4-O2 FP2-F8 F8-T4 T4-T6 T6-O2"},
    {"Longitudinal Bipolar Montage: LB-18.2", 1,
     "Fz-Cz Cz-Pz FP1-F3 F3-C3 C3-P3 P3-O1 FP2-F4 F4-C4 C4-P4 P4-O2 FP1-F7 F7-T3 T3-T5 T5-O1 FP2-F8 F8-T4 T4-T6 T6-O2"},
    {"Longitudinal Bipolar Montage: LB-18.3", 1,
     "FP1-F7 F7-T3 T3-T5 T5-O1 FP2-F8 F8-T4 T4-T6 T6-O2 FP1-F3 F3-C3 C3-P3 P3-O1 FP2-F4 F4-C4 C4-P4 P4-O2 Fz-Cz Cz-Pz"},
    {"Longitudinal Bipolar Montage: LB-16.1", 1,
     "FP1-F7 F7-T3 T3-T5 T5-O1 FP1-F3 F3-C3 C3-P3 P3-O1 FP2-F4 F4-C4 C4-P4 P4-O2 FP2-F8 F8-T4 T4-T6 T6-O2"},
    {"Longitudinal Bipolar Montage: LB-16.2", 1,
     "FP1-F3 F3-C3 C3-P3 P3-O1 FP2-F4 F4-C4 C4-P4 P4-O2 FP1-F7 F7-T3 T3-T5 T5-O1 FP2-F8 F8-T4 T4-T6 T6-O2"},
    {"Longitudinal Bipolar Montage: LB-16.3", 1,
     "FP1-F7 F7-T3 T3-T5 T5-O1 FP2-F8 F8-T4 T4-T6 T6-O2 FP1-F3 F3-C3 C3-P3 P3-O1 FP2-F4 F4-C4 C4-P4 P4-O2"},
    {"Transverse Bipolar Montage: TB-18.1", 1,
     "F7-FP1 FP1-FP2 FP2-F8 F7-F3 F3-Fz Fz-F4 F4-F8 T3-C3 C3-Cz Cz-C4 C4-T4 T5-P3 P3-Pz Pz-P4 P4-T6 T5-O1 O1-O2 O2-T6"},
    {"Transverse Bipolar Montage: TB-18.2", 1,
     "FP1-FP2 F7-F3 F3-Fz Fz-F4 F4-F8 A1-T3 T3-C3 C3-Cz Cz-C4 C4-T4 T4-A2 T5-P3 P3-Pz Pz-P4 P4-T6 O1-O2 Fz-Cz Cz-Pz"},
    {"Transverse Bipolar Montage: TB-16.1", 1,
     "F7-FP1 FP1-FP2 FP2-F8 F7-F3 F3-Fz Fz-F4 F4-F8 T3-C3 C3-Cz Cz-C4 C4-T4 T5-P3 P3-Pz Pz-P4 P4-T6 O1-O2"},
    {"Transverse Bipolar Montage: TB-16.2", 1,
     "FP1-FP2 F7-F3 F3-Fz Fz-F4 F4-F8 A1-T3 T3-C3 C3-Cz Cz-C4 C4-T4 T4-A2 T5-P3 P3-Pz Pz-P4 P4-T6 O1-O2"},
    {"Transverse Bipolar Montage: TB-16.3", 1,
     "F7-FP1 FP2-F8 F7-F3 F3-Fz Fz-F4 F4-F8 T3-C3 C3-Cz Cz-C4 C4-T4 T5-P3 P3-Pz Pz-P4 P4-T6 T5-O1 O2-T6"},
    {"Referential Montage: R-18.1 wrt Cz", 2, R18_1},
    {"Referential Montage: R-18.2 wrt Cz", 2, R18_2},
    {"Referential Montage: R-18.3 wrt Cz", 2, R18_3},
    {"Referential Montage: R-16.1 wrt Cz", 2, R16_1},
    {"Referential Montage: R-16.2 wrt Cz", 2, R16_2},
    {"Referential Montage: R-16.3 wrt Cz", 2, R16_3},
    {"Referential Montage: R-18.1 wrt Ref", 3, R18_1},
    {"Referential Montage: R-18.2 wrt Ref", 3, R18_2},
    {"Referential Montage: R-18.3 wrt Ref", 3, R18_3},
    {"Referential Montage: R-16.1 wrt Ref", 3, R16_1},
    {"Referential Montage: R-16.2 wrt Ref", 3, R16_2},
    {"Referential Montage: R-16.3 wrt Ref", 3, R16_3},
};

std::vector<std::pair<std::string, std::string>> Pairs(const Row& row)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    std::istringstream words(row.pairs);
    for (std::string word; words >> word;)
    {
        if (row.type == 1)
        {
            const size_t dash = word.find('-');
            pairs.emplace_back(word.substr(0, dash), word.substr(dash + 1));
        }
        else
            pairs.emplace_back(word, row.type == 2 ? "Cz" : "Ref");
    }
    return pairs;
}

TEST(BuiltInMontagesTest, TheListHoldsTheTwentyThreeMontagesOfTheTableInOrder)
{
    CEEGMontageList list;
    list.resize(3); // whatever was there goes
    ResetToBuiltInMontages(list);
    ASSERT_EQ(list.size(), TABLE.size());
    ASSERT_EQ(EEG_BUILTIN_MONTAGE_COUNT, 23);
    for (size_t m = 0; m < TABLE.size(); ++m)
    {
        SCOPED_TRACE(TABLE[m].name);
        const CEEGMontage& montage = list[m];
        EXPECT_EQ(montage.m_name, wxString::FromUTF8(TABLE[m].name));
        EXPECT_EQ(montage.m_type, TABLE[m].type);
        EXPECT_EQ(montage.m_yaxis_range, 0.5);
        const auto pairs = Pairs(TABLE[m]);
        ASSERT_EQ(montage.m_channels.size(), pairs.size());
        EXPECT_TRUE(pairs.size() == 16 || pairs.size() == 18);
        for (size_t c = 0; c < pairs.size(); ++c)
        {
            const CMontageChannelData& channel = montage.m_channels[c];
            EXPECT_EQ(channel.m_active_electrode.ToStdString(), pairs[c].first) << "trace " << c + 1;
            EXPECT_EQ(channel.m_reference_electrode.ToStdString(), pairs[c].second) << "trace " << c + 1;
            // Fresh traces: nothing bound, no position, no values.
            EXPECT_EQ(channel.m_active_channel, nullptr);
            EXPECT_EQ(channel.m_reference_channel, nullptr);
            EXPECT_EQ(channel.m_active_position[2], 1000.0f);
            EXPECT_EQ(channel.m_reference_position[0], 1000.0f);
            EXPECT_TRUE(channel.m_band_powers.empty());
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(channel.m_values[static_cast<size_t>(i)] + channel.m_baseline[static_cast<size_t>(i)], 0.0f);
        }
    }
}

TEST(BuiltInMontagesTest, EachBuilderOverwritesEveryFieldOfAUsedRecord)
{
    CEEGMontage scratch;
    scratch.m_name = wxS("left over");
    scratch.m_yaxis_range = 7.0;
    scratch.m_type = 0;
    scratch.m_channels.assign(40, CMontageChannelData(wxS("X"), wxS("Y")));
    scratch.m_channels[0].m_values[0] = 3.0f;
    ASSERT_TRUE(BuildBuiltInMontage(22, scratch));
    EXPECT_EQ(scratch.m_name, wxS("Referential Montage: R-16.3 wrt Ref"));
    EXPECT_EQ(scratch.m_yaxis_range, 0.5);
    EXPECT_EQ(scratch.m_type, 3);
    ASSERT_EQ(scratch.m_channels.size(), 16u);
    EXPECT_EQ(scratch.m_channels[0].m_values[0], 0.0f);
    // An index outside the table changes nothing.
    EXPECT_FALSE(BuildBuiltInMontage(23, scratch));
    EXPECT_FALSE(BuildBuiltInMontage(-1, scratch));
    EXPECT_EQ(scratch.m_channels.size(), 16u);
}

} // namespace BuiltInMontagesTestFile
