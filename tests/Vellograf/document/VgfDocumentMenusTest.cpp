// The document's "Advanced" and experiment menus: item order, ids, labels,
// kinds and check marks for an idle document, the empty menu while
// recording, and the script items at the end.
#include "RecordedDocumentFixture.h"

#include <wx/menu.h>

#include <memory>
#include <vector>

namespace VgfDocumentMenusTestFile
{

namespace
{
using Doc = CVgfDocument;

// One row of a menu: the label, the id (0 for a separator), the kind and, for
// a check item, its mark.
struct Row
{
    wxString label;
    int id;
    wxItemKind kind;
    // Compared for rows of kind C alone, so the other rows leave it out.
    bool checked = false;
};

constexpr wxItemKind N = wxITEM_NORMAL;
constexpr wxItemKind C = wxITEM_CHECK;
constexpr wxItemKind S = wxITEM_SEPARATOR;

// Compares a whole menu level with its expected rows, in order. A differing item count ends the
// comparison at once, because the loop could otherwise ask for positions the menu does not have.
// The ASSERT leaves only this function, so the calling test still goes on to its next menu.
void ExpectRows(const wxMenu& menu, const std::vector<Row>& rows, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(menu.GetMenuItemCount(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // Adds the position to the menu name in a failure message, which tells equal labels such
        // as "Offline Calculations" apart.
        SCOPED_TRACE(i);
        const wxMenuItem* item = menu.FindItemByPosition(i);
        const Row& row = rows[i];
        // A separator row is checked for being a separator and nothing else; its empty label and
        // id 0 only fill the columns.
        if (row.kind == S)
        {
            EXPECT_TRUE(item->IsSeparator());
            continue;
        }
        EXPECT_EQ(item->GetItemLabel(), row.label);
        EXPECT_EQ(item->GetId(), row.id);
        EXPECT_TRUE(item->GetHelp().empty());
        // For a submenu, label, id and help have been compared by now; kind and enabled state are
        // not. Its own items need a separate ExpectRows call on Submenu().
        if (item->IsSubMenu())
            continue;
        EXPECT_EQ(item->GetKind(), row.kind);
        if (row.kind == C)
            EXPECT_EQ(item->IsChecked(), row.checked);
        EXPECT_TRUE(item->IsEnabled());
    }
}

// The position counts from 0 with separators included and must be that of an item with a submenu.
// The menu returned belongs to its item, so the reference is valid only while the top menu lives.
const wxMenu& Submenu(const wxMenu& menu, size_t position)
{
    const wxMenuItem* item = menu.FindItemByPosition(position);
    EXPECT_TRUE(item->IsSubMenu());
    return *item->GetSubMenu();
}

class VgfDocumentMenusTest : public CRecordedDocumentFixture
{
};
} // namespace

TEST_F(VgfDocumentMenusTest, AdvancedMenuOfAnIdleDocumentHoldsTheModulesInOrder)
{
    // The two scripts are expected as the last rows, in list order, with ids counting up from
    // 13496.
    std::vector<ScriptingInfo> scripts(2);
    scripts[0].m_menuText = "Export Peaks";
    scripts[1].m_menuText = "Lab Report";
    Module().SetScripts(scripts);

    // Blood-pressure toolbars 1 and 3 shown (mask 5), PV-loop and OSB shown,
    // metabolic calculations hidden.
    std::unique_ptr<wxMenu> menu(m_doc->GetAdvancedMenu(true, 5u, false, 1234, true));
    // Nearly all ids are written as numbers instead of the document's constants, so renumbering a
    // command makes this test fail. Rows that open a submenu carry N, which is not compared for
    // them.
    ExpectRows(*menu,
               {{"Subject...", Doc::ID_SUBJECT, N},
                {"", 0, S},
                {"Action Potentials", 11142, N},
                {"Blood Pressure", 11165, N},
                {"Bio Feedback", 11153, N},
                {"Ca++ Transients", 11141, N},
                {"Dose Response", 11140, N},
                {"Electrocardiogram (ECG)", 11169, N},
                {"Electroencephalogram  (EEG)", 11166, N},
                {"Electroretinogram (ERG)", 11168, N},
                {"Event Related Potentials (ERP)", 11167, N},
                {"Lymphatic Analysis", 11152, N},
                {"Metabolic", 11170, N},
                {"OSB Toolbar", 11058, C, true},
                {"PVLoops", 11102, N},
                {"Respiratory Analysis", 11144, N},
                {"Spike Sorting", 11145, N},
                {"Stimulus Response", 11147, N},
                {"", 0, S},
                {"AutoMark Peaks", 11125, N},
                {"", 0, S},
                {"Manage Scripts", 13495, N},
                {"", 0, S},
                {"Export Peaks", 13496, N},
                {"Lab Report", 13497, N}},
               "advanced");

    // Position 0 is Subject, 1 the separator and 2 Action Potentials, so 3 is Blood Pressure. Mask
    // 5 has bits 0 and 2 set, which marks toolbars 1 and 3, ids 11046 and 11048.
    ExpectRows(Submenu(*menu, 3),
               {{"Online Toolbar 1", 11046, C, true},
                {"Online Toolbar 2", 11047, C, false},
                {"Online Toolbar 3", 11048, C, true},
                {"Online Toolbar 4", 11049, C, false},
                {"Online Toolbar 5", 11050, C, false},
                {"Online Toolbar 6", 11051, C, false},
                {"Online Toolbar 7", 11052, C, false},
                {"Online Toolbar 8", 11053, C, false},
                {"Offline Calculations", 11136, N}},
               "blood pressure");
    ExpectRows(Submenu(*menu, 7), {{"Offline Calculations", 11137, N}, {"Export RR Intervals", 11158, N}}, "ECG");
    ExpectRows(Submenu(*menu, 8),
               {{"View Montages", 11149, N}, {"View Impedances", 11150, N}, {"Edit Montages...", 11148, N}}, "EEG");
    // GetItemLabel returns the label with its mnemonic sign and the accelerator after the tab, so
    // the row has to hold both.
    ExpectRows(Submenu(*menu, 9), {{"QV-ERG Stimulation Panel", 11057, N}, {"&ERG Analysis\tCtrl+E", 11143, N}}, "ERG");
    ExpectRows(Submenu(*menu, 10), {{"ERP Calculations", 11151, N}, {"Export Segments", 11159, N}}, "ERP");
    ExpectRows(Submenu(*menu, 12),
               {{"Calibrate Gases", 11131, N},
                {"Calibrate FlowHead", 11130, N},
                {"", 0, S},
                {"Online Calculations", 11055, C, false},
                {"Online Mixing Chamber", 11056, C, true},
                {"Offline Calculations", 11138, N},
                {"Exercise Protocols...", 11171, N},
                {"Add Lactate Data...", 11290, N},
                {"", 0, S},
                {"Small Animal Chamber Panel", 11156, N}},
               "metabolic");
    ExpectRows(Submenu(*menu, 14), {{"Online Calculations", 11045, C, true}, {"Offline Calculations", 11135, N}},
               "PV loops");

    // The ERG analysis keeps its Ctrl+E accelerator.
    const wxMenuItem* erg = menu->FindItem(11143);
    // FindItem searches submenus as well, so the item turns up from the top menu although it sits
    // in the one at position 9.
    ASSERT_NE(erg, nullptr);
    // GetAccel hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<wxAcceleratorEntry> accel(erg->GetAccel());
    ASSERT_NE(accel, nullptr);
    EXPECT_EQ(accel->GetKeyCode(), 'E');
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
}

TEST_F(VgfDocumentMenusTest, CheckMarksFollowTheArguments)
{
    // The masks cover no toolbar, the last one alone (0x80 is bit 7, toolbar 8), all eight, and
    // toolbar 2 together with a bit beyond the last toolbar.
    struct Case
    {
        bool pv;
        unsigned mask;
        bool metabolic;
        bool osb;
    } cases[] = {{false, 0u, false, false}, {false, 0x80u, true, false}, {true, 0xFFu, false, true},
                 {false, 0x102u, true, true}}; // bit 8 names no toolbar
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        std::unique_ptr<wxMenu> menu(m_doc->GetAdvancedMenu(c.pv, c.mask, c.metabolic, 0, c.osb));
        EXPECT_EQ(menu->IsChecked(Doc::ID_PVLOOP_ONLINE), c.pv);
        EXPECT_EQ(menu->IsChecked(Doc::ID_METABOLIC_ONLINE), c.metabolic);
        EXPECT_EQ(menu->IsChecked(Doc::ID_OSB_TOOLBAR), c.osb);
        // Toolbar k belongs to bit k - 1 and to the k-th id counted from the first. For mask
        // 0x102, k = 2 shifts by one and finds a set bit, while bit 8 is never asked for and must
        // not disturb the other marks.
        for (int k = 1; k <= Doc::BP_ONLINE_TOOLBAR_COUNT; ++k)
            EXPECT_EQ(menu->IsChecked(Doc::ID_BP_ONLINE_TOOLBAR_1 + k - 1), (c.mask >> (k - 1) & 1u) != 0) << k;
    }
}

TEST_F(VgfDocumentMenusTest, WithoutScriptsTheMenuEndsWithTheSeparatorAfterManageScripts)
{
    // The list is emptied explicitly, so the count below does not rest on what the module holds
    // after set-up.
    Module().SetScripts({});
    std::unique_ptr<wxMenu> menu(m_doc->GetAdvancedMenu(false, 0u, false, 0, false));
    const size_t count = menu->GetMenuItemCount();
    // These are the 25 rows of the idle menu less its two scripts. It is an ASSERT because the
    // next lines count back from the end.
    ASSERT_EQ(count, 23u);
    EXPECT_TRUE(menu->FindItemByPosition(count - 1)->IsSeparator());
    EXPECT_EQ(menu->FindItemByPosition(count - 2)->GetId(), Doc::ID_MANAGE_SCRIPTS);
}

TEST_F(VgfDocumentMenusTest, ScriptItemsStopBeforeTheIdsOfOtherCommands)
{
    // 13612 is the record tool: a long script list must not reach it.
    std::vector<ScriptingInfo> scripts(200);
    // The number in the label shows which script ended up last.
    for (size_t i = 0; i < scripts.size(); ++i)
        scripts[i].m_menuText = wxString::Format("Script %zu", i);
    Module().SetScripts(scripts);
    std::unique_ptr<wxMenu> menu(m_doc->GetAdvancedMenu(false, 0u, false, 0, false));
    // Of the 200 scripts 101 get an item: ids 13496 to 13596, which is "Script 0" to "Script 100".
    // The rest are left out without an error.
    EXPECT_EQ(menu->GetMenuItemCount(), 23u + Doc::MAX_SCRIPT_MENU_ITEMS);
    const wxMenuItem* last = menu->FindItemByPosition(menu->GetMenuItemCount() - 1);
    EXPECT_EQ(last->GetId(), Doc::ID_FIRST_SCRIPT + Doc::MAX_SCRIPT_MENU_ITEMS - 1);
    EXPECT_LT(last->GetId(), 13612);
    // Pins the limit as a number too, since the comparison with the constants above would still
    // hold if they were changed together.
    EXPECT_EQ(last->GetId(), 13596);
    EXPECT_EQ(last->GetItemLabel(), "Script 100");
}

TEST_F(VgfDocumentMenusTest, WhileRecordingTheAdvancedMenuIsEmpty)
{
    PlugRecorder();
    StartRecording();
    // The same arguments are used during and after the recording, so the recording state alone
    // accounts for the difference.
    std::unique_ptr<wxMenu> during(m_doc->GetAdvancedMenu(true, 0xFFu, true, 0, true));
    EXPECT_EQ(during->GetMenuItemCount(), 0u);
    RecordOneSecond();
    ASSERT_EQ(m_doc->Stop(), 0);
    std::unique_ptr<wxMenu> after(m_doc->GetAdvancedMenu(true, 0xFFu, true, 0, true));
    // The full menu is back once the recording has stopped; 23 is the count without scripts, and
    // this test sets none.
    EXPECT_EQ(after->GetMenuItemCount(), 23u);
}

TEST_F(VgfDocumentMenusTest, ExperimentMenuHoldsItsFourItems)
{
    // The caller owns the menu returned, as with GetAdvancedMenu.
    std::unique_ptr<wxMenu> menu(m_doc->GetExperimentMenu());
    ExpectRows(*menu,
               {{"Background", 13491, N}, {"Setup", 13492, N}, {"Lab", 13493, N}, {"Appendix", 13494, N}},
               "experiment");
}

}  // namespace VgfDocumentMenusTestFile
