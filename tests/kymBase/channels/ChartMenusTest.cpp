// The items of the chart context menus, item by item, as a user reads them in
// each situation (channel kind, recording, which window opens the menu); the
// expected lists are written out from the menus' documentation.
#include <gtest/gtest.h>

#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "channels/HardwareChannel.h"

#include <string>
#include <vector>

namespace ChartMenusTestFile
{

using Lines = std::vector<std::string>;

// "label|id|kind" per item (normal, check, checked), "---" for a separator,
// "label|id|sub{" ... "}" for a submenu, "<add function>" for the catalogue.
void Describe(const CMenuEntries& entries, Lines& out)
{
    // Entries are flattened in menu order, so the position of a line in the list is itself
    // checked. A moved item fails a test just as a missing one does.
    for (const CMenuEntry& e : entries)
    {
        switch (e.kind)
        {
        // Separators and the catalogue marker are written without label or id, so no expectation
        // depends on what those two fields hold in such entries.
        case CMenuEntry::EKind::Separator: out.push_back("---"); break;
        case CMenuEntry::EKind::AddFunctionItems: out.push_back("<add function>"); break;
        // The nested items go into the same list, between an opening line and a lone "}". Without
        // that closing line, an item after the submenu would read the same as one inside it.
        case CMenuEntry::EKind::Submenu:
            out.push_back(e.label.utf8_string() + "|" + std::to_string(e.id) + "|sub{");
            Describe(e.items, out);
            out.push_back("}");
            break;
        // The tick is read for check items alone; a plain item prints as normal whatever its
        // checked flag says.
        case CMenuEntry::EKind::Check:
            out.push_back(e.label.utf8_string() + "|" + std::to_string(e.id) + (e.checked ? "|checked" : "|check"));
            break;
        case CMenuEntry::EKind::Item:
            out.push_back(e.label.utf8_string() + "|" + std::to_string(e.id) + "|normal");
            break;
        }
    }
}

// Starts from an empty list and hands it to the recursive overload, giving one flat value that
// EXPECT_EQ can compare and print.
Lines Describe(const CMenuEntries& entries)
{
    Lines out;
    Describe(entries, out);
    return out;
}

// Glues fragments together without adding anything between them, so each fragment has to bring its
// own separators. QUICK ends with one and MAIN_TAIL begins with one.
Lines Join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The AutoScale here has the same id, 11224, as the one in the Scale submenu, so both places issue
// the same command.
const Lines QUICK = {"AutoScale|11224|normal", "Add Function|11517|sub{", "<add function>", "}", "---"};
// Holds the unticked state of Invert. A case with an inverted channel can't use this constant and
// spells the submenu out with "checked", as the computed channel case does.
const Lines COMPACT_UNITS = {"Units|11515|sub{",       "Invert|11233|check",      "Simple|11216|normal",
                             "Advanced|11217|normal",  "Set Offset...|11218|normal", "Off (all blocks)|11219|normal",
                             "}"};
// Differs from SCALE_PLAIN by one item, AutoScale Between Cursors (11225), which the cases expect
// in the main chart and not in the multi-chart.
const Lines SCALE_MAIN = {"Scale|11516|sub{",       "Set Scale...|11221|normal", "Preferred Scale|11222|normal",
                          "Zoom In|11223|normal",   "AutoScale|11224|normal",
                          "AutoScale Between Cursors|11225|normal", "Zoom Out|11226|normal", "}"};
const Lines SCALE_PLAIN = {"Scale|11516|sub{",     "Set Scale...|11221|normal", "Preferred Scale|11222|normal",
                           "Zoom In|11223|normal", "AutoScale|11224|normal",    "Zoom Out|11226|normal",
                           "}"};
// Expected only where the case is in the main chart and not recording. The artifact items follow
// menu order, not id order: 11234, 11236, 11235, 11237.
const Lines MAIN_TAIL = {"---",
                         "Normalization|11518|sub{",
                         "Add Point|11162|normal",
                         "Calculate|11163|normal",
                         "}",
                         "---",
                         "Artifact|11519|sub{",
                         "Add Artifact Region to Channel|11234|normal",
                         "Add Artifact Region to All Channels|11236|normal",
                         "Remove Artifact Region from Channel|11235|normal",
                         "Remove Artifact Region from All Channels|11237|normal",
                         "---",
                         "Auto. Add Artifact Region to Channel...|11238|normal",
                         "---",
                         "Delete All Marked Artifacts|11239|normal",
                         "}",
                         "---",
                         "Audio|11520|sub{",
                         "Play Audio|11521|normal",
                         "Export Wav File|11522|normal",
                         "}"};

TEST(ChartMenusTest, ChannelMenuInEachSituation)
{
    // The rows are filled by position, and the five fields after the name follow the argument
    // order of ChannelMenu. Four of them are adjacent bools, so swapping two still compiles and
    // quietly tests another situation.
    struct Case
    {
        const char* name;
        int kind;
        bool recording, inverted, mainChart, noQuick, addFunction;
        Lines expected;
    };
    // Kept apart from the title and colour items because Delete goes between the two groups for
    // kind 3. Neither group is expected while recording.
    const Lines editing = {"Copy Graph|11107|normal", "Hide|11227|normal", "Minimize|11228|normal",
                           "Restore Size|11229|normal"};
    const Lines titleColour = {"Title...|11231|normal", "Color...|11232|normal"};
    // The last two rows both pass addFunction as false, with different results. With quick items
    // allowed, AutoScale and its separator remain and just the Add Function submenu goes; with
    // noQuick set, the whole leading group is gone.
    const std::vector<Case> cases = {
        {"analog channel of the main chart", 0, false, false, true, false, true,
         Join({QUICK, {"Invert|11233|check"}, editing, titleColour, COMPACT_UNITS, SCALE_MAIN, MAIN_TAIL})},
        {"computed channel has Delete before the title", 3, false, true, true, false, true,
         Join({QUICK, {"Invert|11233|checked"}, editing, {"Delete|11230|normal"}, titleColour,
               {"Units|11515|sub{", "Invert|11233|checked", "Simple|11216|normal", "Advanced|11217|normal",
                "Set Offset...|11218|normal", "Off (all blocks)|11219|normal", "}"},
               SCALE_MAIN, MAIN_TAIL})},
        {"recording, opened by the frame command", 1, true, false, true, false, true,
         Join({QUICK, {"Invert|11233|check"}, SCALE_MAIN})},
        {"value grids shown: no quick items", 2, false, false, true, true, true,
         Join({{"Invert|11233|check"}, editing, titleColour, COMPACT_UNITS, SCALE_MAIN, MAIN_TAIL})},
        {"no display settings: no Add Function", 0, true, false, true, false, false,
         {"AutoScale|11224|normal", "---", "Invert|11233|check", "Scale|11516|sub{", "Set Scale...|11221|normal",
          "Preferred Scale|11222|normal", "Zoom In|11223|normal", "AutoScale|11224|normal",
          "AutoScale Between Cursors|11225|normal", "Zoom Out|11226|normal", "}"}},
        {"analysis window's multi-chart", 3, false, false, false, true, false,
         Join({{"Invert|11233|check"}, editing, {"Delete|11230|normal"}, titleColour, COMPACT_UNITS, SCALE_PLAIN})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(CChartMenus::ChannelMenu(c.kind, c.recording, c.inverted, c.mainChart, c.noQuick,
                                                    c.addFunction)),
                  c.expected)
            << c.name;
}

TEST(ChartMenusTest, UnitsGraphAndBarMenus)
{
    // The same five unit items as in the channel menu's Units submenu, but at top level, after
    // seven meter readings, Add Meter and a separator.
    EXPECT_EQ(Describe(CChartMenus::UnitsMenu(true, false)),
              (Lines{"V2-V1|11240|normal", "V1|11241|normal", "V2|11242|normal", "Max|11243|normal",
                     "Min|11244|normal", "Mean|11245|normal", "Max-Min|11246|normal", "Add Meter|11511|normal", "---",
                     "Invert|11233|checked", "Simple|11216|normal", "Advanced|11217|normal",
                     "Set Offset...|11218|normal", "Off (all blocks)|11219|normal"}));
    // The two GraphMenu calls swap both arguments at once. The first expects an unticked Invert
    // with Color and the plain Scale submenu, the second a ticked Invert and neither of those.
    EXPECT_EQ(Describe(CChartMenus::GraphMenu(true, false)),
              Join({{"Invert|11233|check", "Copy Graph|11107|normal", "Color...|11232|normal"}, SCALE_PLAIN}));
    EXPECT_EQ(Describe(CChartMenus::GraphMenu(false, true)),
              (Lines{"Invert|11233|checked", "Copy Graph|11107|normal"}));
    EXPECT_EQ(Describe(CChartMenus::BarPanelMenu()),
              (Lines{"Setup|13598|normal", "AutoSize|13599|normal", "Set Font Size|13600|normal"}));
    // The analysis window's charts lead with these.
    EXPECT_EQ(Describe(CChartMenus::JournalMenu()),
              (Lines{"Add Ch. Data to Journal|11108|normal", "Add Title to Journal \tCtrl+T|11110|normal",
                     "Add All Data to Journal \tCtrl+D|11109|normal"}));
    EXPECT_EQ(Describe(CChartMenus::CalculationsMenu()),
              (Lines{"Calculations|13485|sub{", "Spirometry|13486|normal", "ECG|13487|normal",
                     "Blood Pressure|13488|normal", "Peak Analysis|13489|normal", "}"}));
}

TEST(ChartMenusTest, FunctionButtonMenu)
{
    // Covers two kinds of button menu: the function catalogue for a computed channel and the list
    // of input modes for a hardware channel.
    struct Case
    {
        const char* name;
        int functionType;        // -1: not a computed channel
        bool units;              // the channel has units settings
        std::vector<const char*> options;
        // Counts from the entry after Off, so -1 ticks Off. With 2 and the names Off, A, B, C, the
        // ticked entry is at position 2 + 1 = 3, which is C with id 11526 + 3 = 11529.
        int modeIndex;
        // Type 7 brings a separator and Input Manager after the modes, while 0 and 100 leave the
        // list at the modes alone.
        int converter;           // converter type of the hardware's current mode, -1: no hardware
        Lines expected;
    };
    // Function type 6 is the one that puts Setup Function before the catalogue. Its row and the
    // derivative row also pass units settings with no option names, and no mode items are expected
    // from them.
    const std::vector<Case> cases = {
        {"channel math", 6, true, {}, 0, -1, {"Setup Function|11524|normal", "---", "<add function>"}},
        {"derivative", 3, true, {}, 0, -1, {"<add function>"}},
        {"EEG", 12, false, {}, 0, -1, {"<add function>"}},
        {"mode off", -1, true, {"Off", "Volts", "mV"}, -1, 0,
         {"Off|11526|checked", "Volts|11527|check", "mV|11528|check"}},
        {"third mode after Off, with an input manager", -1, true, {"Off", "A", "B", "C"}, 2, 7,
         {"Off|11526|check", "A|11527|check", "B|11528|check", "C|11529|checked", "---",
          "Input Manager|11525|normal"}},
        {"converter type 100 has no input manager", -1, true, {"Off", "A"}, 0, 100,
         {"Off|11526|check", "A|11527|checked"}},
        {"neither", -1, false, {}, 0, -1, {}},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so no mode, option list or attachment carries over from the
        // row before.
        CCompChannelSettings definition;
        definition.m_functionType = c.functionType;
        // Declared before the units settings, which are given its address below. Locals are
        // destroyed in reverse order, so the channel outlives the object that was handed the
        // pointer.
        CHardwareChannel hardware;
        CChannelUnitsSettings units;
        wxArrayString options;
        for (const char* o : c.options)
            options.Add(o);
        units.SetOptionNames(options);
        // Set before the hardware is attached, so the index has to survive attaching: the row with
        // index 2 still expects C to be ticked.
        units.SetModeIndex(c.modeIndex);
        if (c.converter >= 0)
        {
            // The converter type belongs to the current mode, so a mode is selected first. If that
            // fails, ASSERT_EQ leaves the whole test and the remaining rows don't run.
            ASSERT_EQ(hardware.SetMode(0), 0);
            hardware.SetModeConverterType(c.converter);
            units.AttachHardwareChannel(&hardware);
            units.SetOptionNames(options); // attaching fills the hardware's own list
        }
        // Null stands for "not a computed channel" and "no units settings". The last row passes
        // null for both and expects an empty menu, not a lone separator.
        const Lines got = Describe(CChartMenus::ChannelFunctionMenu(c.functionType >= 0 ? &definition : nullptr,
                                                                    c.units ? &units : nullptr));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

} // namespace ChartMenusTestFile
