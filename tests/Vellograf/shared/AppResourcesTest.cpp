// The shared chart resources: numbers typed into the set-scale dialog, the bar
// colour of each channel kind, and the graph menu.
#include "support/CommaLocale.h"
#include "support/MenuDescription.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "channels/DisplayState.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

namespace AppResourcesTestFile
{

// Checks three independent helpers of AppResources: reading a typed number, picking a channel's
// bar colour and filling the graph menu. The number and colour tests run tables of cases, while
// the menu test turns a whole menu into lines of text and compares them in order. The colour test
// works through the global display state, so it resets that state before and after its cases to
// keep them from affecting other tests.
TEST(AppResourcesTest, TypedNumbersInTheUsersLocaleOrWithAPoint)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around a number are accepted, but one trailing letter refuses the whole text. The
    // words inf and nan are refused too, although common C parsing functions take them as numbers.
    const std::vector<Case> plain = {{"1.5", true, 1.5},  {" -2.25 ", true, -2.25}, {"1e3", true, 1000.0},
                                     {"", false, 0.0},    {"abc", false, 0.0},      {"1.5x", false, 0.0},
                                     {"inf", false, 0.0}, {"nan", false, 0.0}};
    for (const Case& c : plain)
    {
        double value = 7.0;
        EXPECT_EQ(AppResources::ParseUserNumber(c.text, value), c.ok) << c.text;
        // A refused text must leave the output alone: for "abc" the value is still the 7.0 it
        // started with, not the 0.0 in the row.
        EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 7.0) << c.text;
    }
    // A comma-decimal user types a comma; a point still works.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    for (const Case& c : std::vector<Case>{{"1,5", true, 1.5}, {"1.5", true, 1.5}, {"-0,25", true, -0.25}})
    {
        double value = 7.0;
        EXPECT_EQ(AppResources::ParseUserNumber(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(AppResourcesTest, BarColourFollowsTheChannelKind)
{
    ResetDisplayState();
    CChannelUnitsSettings units;
    // No display settings yet, or no channel: the plain bar colour.
    CDisplayChannel analog(0u, DISPLAY_KIND_ANALOG, &units);
    EXPECT_EQ(AppResources::ChannelTypeColour(&analog), wxColour(200, 200, 255));
    CDisplaySettings settings;
    // Four different colours, so that two channel kinds swapped by mistake cannot pass.
    settings.m_raw_ch_bar = wxColour(1, 2, 3);
    settings.m_dac_ch_bar = wxColour(4, 5, 6);
    settings.m_din_ch_bar = wxColour(7, 8, 9);
    settings.m_comp_ch_bar = wxColour(10, 11, 12);
    // The global state now holds the address of a local object, so it has to be cleared before
    // this test returns.
    DisplayState().m_display_settings = &settings;
    const struct
    {
        int kind;
        wxColour colour;
    } cases[] = {{DISPLAY_KIND_ANALOG, wxColour(1, 2, 3)},
                 {DISPLAY_KIND_OUTPUT, wxColour(4, 5, 6)},
                 {DISPLAY_KIND_DIGITAL, wxColour(7, 8, 9)},
                 {DISPLAY_KIND_COMPUTED, wxColour(10, 11, 12)}};
    for (const auto& c : cases)
    {
        CDisplayChannel channel(0u, c.kind, &units);
        EXPECT_EQ(AppResources::ChannelTypeColour(&channel), c.colour) << c.kind;
    }
    // The settings are still in place here, so the plain colour can come only from the null
    // channel.
    EXPECT_EQ(AppResources::ChannelTypeColour(nullptr), wxColour(200, 200, 255));
    DisplayState().m_display_settings = nullptr;
    ResetDisplayState();
}

TEST(AppResourcesTest, GraphMenuWithAndWithoutTheColourItem)
{
    // Each line reads label|id|state. A line ending in "sub{" opens a submenu, and "}" closes it.
    const std::vector<std::string> scale = {"Scale|11516|sub{",         "Set Scale...|11221|normal",
                                            "Preferred Scale|11222|normal", "Zoom In|11223|normal",
                                            "AutoScale|11224|normal",   "Zoom Out|11226|normal",
                                            "}"};
    wxMenu withColour;
    // Both flags change together between the two menus, so the comparisons show their joint
    // effect: a ticked Invert, the colour item and the scale submenu, or none of these.
    AppResources::BuildGraphMenu(withColour, true, true);
    std::vector<std::string> expected = {"Invert|11233|checked", "Copy Graph|11107|normal", "Color...|11232|normal"};
    expected.insert(expected.end(), scale.begin(), scale.end());
    std::vector<std::string> items;
    DescribeMenu(&withColour, items);
    EXPECT_EQ(items, expected);

    // Not full: neither the colour item nor the scale submenu.
    wxMenu plain;
    AppResources::BuildGraphMenu(plain, false, false);
    expected = {"Invert|11233|check", "Copy Graph|11107|normal"};
    items.clear();
    DescribeMenu(&plain, items);
    EXPECT_EQ(items, expected);
}

}  // namespace AppResourcesTestFile
