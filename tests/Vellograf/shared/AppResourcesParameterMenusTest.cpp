// The measurement-parameter menus of the analysis, spectrum and XY windows'
// column headers: their submenus, ids and help texts as the windows show them.
#include "support/MenuDescription.h"

#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <string>
#include <vector>

namespace AppResourcesParameterMenusTestFile
{

// Compares the menus that AppResources fills with tables of expected submenus and single entries.
// Each Holder row goes to ExpectHolders, which pairs it by position with the menu's leading items
// and walks through the submenu behind it. ItemIn then fetches single entries whose exact label or
// help text matters. The tests share no state: each one fills menus of its own and checks the
// total item count itself, because ExpectHolders accepts further items after the holders.
struct Holder
{
    std::string label;
    int id;
    size_t count;
    int lastId;
};

void ExpectHolders(const wxMenu& menu, const std::vector<Holder>& holders)
{
    // A lower bound only, since the parameters menu goes on after its four holders. It also keeps
    // the positions read in the loop within the menu.
    ASSERT_GE(menu.GetMenuItemCount(), holders.size());
    for (size_t g = 0; g < holders.size(); ++g)
    {
        const wxMenuItem* item = menu.FindItemByPosition(g);
        ASSERT_TRUE(item->IsSubMenu()) << holders[g].label;
        EXPECT_EQ(item->GetItemLabelText(), holders[g].label);
        EXPECT_EQ(item->GetId(), holders[g].id) << holders[g].label;
        const wxMenu* sub = item->GetSubMenu();
        ASSERT_EQ(sub->GetMenuItemCount(), holders[g].count) << holders[g].label;
        // Consecutive ids from the holder's, no separator, no empty item.
        for (size_t k = 0; k < holders[g].count; ++k)
        {
            const wxMenuItem* entry = sub->FindItemByPosition(k);
            // The first entry has the same id as its holder: General at 20116 with 22 entries ends
            // at 20116 + 21 = 20137.
            EXPECT_EQ(entry->GetId(), holders[g].id + static_cast<int>(k)) << holders[g].label;
            EXPECT_FALSE(entry->GetItemLabelText().empty()) << holders[g].label << " " << k;
        }
        // Once the loop has passed, this can fail only if the row's lastId is not id + count - 1.
        // A row's count must be at least 1, as 0 would wrap the unsigned index.
        EXPECT_EQ(sub->FindItemByPosition(holders[g].count - 1)->GetId(), holders[g].lastId);
    }
}

const wxMenuItem* ItemIn(const wxMenu& menu, size_t group, int id)
{
    // Looks in one submenu only. A search of the whole menu for 20317 would meet the holder first,
    // which carries the same id as its first entry.
    return menu.FindItemByPosition(group)->GetSubMenu()->FindItem(id);
}

TEST(AppResourcesParameterMenusTest, ParameterMenuHasFourCategoriesThenParameters)
{
    wxMenu menu;
    AppResources::BuildParametersMenu(menu);
    ExpectHolders(menu, {{"General", 20116, 22, 20137},
                         {"Derivative", 20217, 5, 20221},
                         {"Integral(Area)", 20317, 6, 20322},
                         {"NIBP", 20417, 3, 20419}});
    // Four holders, a separator and one plain item make 6. The check is fatal because positions 4
    // and 5 are read next.
    ASSERT_EQ(menu.GetMenuItemCount(), 6u);
    EXPECT_TRUE(menu.FindItemByPosition(4)->IsSeparator());
    EXPECT_EQ(menu.FindItemByPosition(5)->GetId(), 20115);
    EXPECT_EQ(menu.FindItemByPosition(5)->GetItemLabelText(), "Parameters");

    struct Case
    {
        size_t group;
        int id;
        const char* label;
        const char* help;
    };
    // Blanks are part of the expected texts: the one before "Baseline" and the two after "Time"
    // must match exactly.
    const std::vector<Case> cases = {
        {0, 20122, "Max", "Maximum value"},
        {0, 20121, "T2-T1", "Time  at Cursor2-Time at Cursor1"},
        {0, 20137, " Baseline", " Baseline"},
        {1, 20219, "Max dV/dt", "Max Derivative"},
        {2, 20317, "Area", "Area wrt Baseline"},
        {3, 20419, "Diastolic((3*V2-V1)/2)", "Diastolic((3*V2-V1)/2)"},
    };
    for (const Case& c : cases)
    {
        const wxMenuItem* item = ItemIn(menu, c.group, c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetItemLabel(), c.label) << c.id;
        EXPECT_EQ(item->GetHelp(), c.help) << c.id;
    }
}

TEST(AppResourcesParameterMenusTest, SpectrumAndXYMenusHaveNoHelpTexts)
{
    wxMenu fft;
    AppResources::BuildFFTParametersMenu(fft);
    ASSERT_EQ(fft.GetMenuItemCount(), 2u);
    ExpectHolders(fft, {{"General", 21524, 15, 21538}, {"Integral(Area)", 21725, 1, 21725}});
    EXPECT_EQ(ItemIn(fft, 1, 21725)->GetItemLabel(), "Power between Cursors");
    EXPECT_EQ(ItemIn(fft, 0, 21531)->GetItemLabel(), " Min Power");
    for (int id = 21524; id <= 21538; ++id)
        EXPECT_TRUE(ItemIn(fft, 0, id)->GetHelp().empty()) << id;

    wxMenu xy;
    AppResources::BuildXYParametersMenu(xy);
    ASSERT_EQ(xy.GetMenuItemCount(), 3u);
    ExpectHolders(xy, {{"General", 20820, 15, 20834}, {"Derivative", 20921, 5, 20925},
                       {"Integral(Area)", 21021, 4, 21024}});
    EXPECT_EQ(ItemIn(xy, 1, 20921)->GetItemLabel(), " dy1/dx1");
    EXPECT_EQ(ItemIn(xy, 2, 21024)->GetItemLabel(), "Area Loop");
    EXPECT_TRUE(ItemIn(xy, 2, 21024)->GetHelp().empty());
}

} // namespace AppResourcesParameterMenusTestFile
