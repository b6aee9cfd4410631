// The channel choice of the simulation file export: which entries the two
// lists offer, what they choose untouched, and the positions they hand back.
#include "frame/ExportParametersDlg.h"

#include "channels/DisplayChannel.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include <memory>
#include <vector>

namespace ExportSimulationDataFileTestFile
{

TEST(ExportSimulationDataFileTest, ListsTheChannelsAndHandsBackTheirPositions)
{
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent");
    std::vector<std::unique_ptr<CDisplayChannel>> owned;
    auto channels = [&](std::vector<const char*> titles) {
        owned.clear();
        std::vector<CDisplayChannel*> list;
        for (const char* title : titles)
        {
            owned.push_back(std::make_unique<CDisplayChannel>());
            owned.back()->SetTitle(title);
            list.push_back(owned.back().get());
        }
        return list;
    };
    struct SCase
    {
        std::vector<const char*> titles;
        int pick1, pick2;   // -2: left untouched
        unsigned count1, count2;
        int first, second;
    };
    const SCase cases[] = {
        {{"ECG", "BP", "Resp"}, -2, -2, 3, 4, 0, 0},   // untouched: the first channel twice
        {{"ECG", "BP", "Resp"}, 2, 0, 3, 4, 2, -1},    // "None" as the second
        {{"ECG", "BP", "Resp"}, 1, 3, 3, 4, 1, 2},
        {{"Same", "Same"}, 1, 2, 2, 3, 1, 1},          // equal titles, told apart by position
        {{}, -2, -2, 0, 1, -1, -2},                    // nothing to choose
    };
    ExportSimulationDataFile dialog(parent);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.titles.size());
        dialog.SetChannels(channels(c.titles));
        EXPECT_EQ(dialog.m_channel_1->GetCount(), c.count1);
        EXPECT_EQ(dialog.m_channel_2->GetCount(), c.count2);
        EXPECT_EQ(dialog.m_channel_2->GetString(0), "None");
        if (c.pick1 != -2)
            dialog.m_channel_1->SetSelection(c.pick1);
        if (c.pick2 != -2)
            dialog.m_channel_2->SetSelection(c.pick2);
        int first = 99;
        int second = 99;
        dialog.GetChannels(first, second);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    parent->Destroy();
}

} // namespace ExportSimulationDataFileTestFile
