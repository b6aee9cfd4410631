// The main frame's menu bar, main tool bar and keys as the user sees them, and
// what a recording or a preview disables until it stops.
#include "support/CapturingLog.h"
#include "support/KeyboardGrab.h"
#include "support/MenuDescription.h"
#include "support/YieldUntil.h"
#include "analysiswindow/AnalysisWindow.h"
#include "frame/MainFrame.h"
#include "spectrum/FFTWindow.h"
#include "mainwin/MultiButton.h"
#include "mainwin/ProMainWindow.h"
#include "xy/OnlineXYpanel.h"

#include <wx/combobox.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MainFrameTestFile
{

namespace
{
// The frame with the recording state set by the test instead of the data module.
class CTestFrame : public CMainFrame
{
public:
    // Only the parent is passed, so the id, title, position and size of the frame take their
    // default arguments.
    CTestFrame() : CMainFrame(nullptr) {}
    // The tests write these flags directly and the overrides below read them on each call.
    // Changing one does nothing by itself: the frame has to ask again, as it does when a test
    // calls UpdateRecordTool or OnRecordingStopped.
    bool to_file = false;
    bool acquiring = false;
    // Starts at 0 with each fresh frame, so the Ctrl+R test can wait for the first request and
    // then check that there was exactly one.
    int record_requests = 0;

protected:
    bool IsRecordingToFile() const override { return to_file; }
    bool IsAcquiring() const override { return acquiring; }
    // Counts the Record and Preview tools' requests; no hardware here.
    bool IsRecordingEnabled() override
    {
        // The count goes up before the refusal, so a request is seen even though the answer is
        // that recording is not enabled.
        ++record_requests;
        return false;
    }
};

// Builds a new frame for each test, with a capturing log in place around the frame's whole life,
// so no menu state, window choice or message carries over from one test to the next.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log target goes in before the frame is built so that messages from the constructor
        // are caught as well. SetActiveTarget hands back the previous target, which must be kept
        // for TearDown.
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CTestFrame;
    }
    void TearDown() override
    {
        // Destroy on a top-level window only schedules the deletion. ProcessIdle then deletes the
        // pending objects, so the frame is really gone before the next test builds its own.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        // Restored last, so that messages from the frame's destruction still reach m_log, and
        // before the fixture ends, because m_log dies with it and must not stay the active target.
        wxLog::SetActiveTarget(m_old_log);
    }

    // Gives one menu as flat lines, in menu order. An item reads "label|id|state", a separator
    // "---", and a submenu opens with "sub{" and closes with "}", its own items lying between the
    // two. The index is the menu's zero-based place in the bar.
    std::vector<std::string> MenuAt(int index) const
    {
        std::vector<std::string> out;
        DescribeMenu(m_frame->GetMenuBar()->GetMenu(index), out);
        return out;
    }

    // Owned by the fixture and lent to wxLog by address, which is why SetUp and TearDown must stay
    // paired.
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    // A plain pointer that is never deleted here: wxWidgets ends a top-level window through
    // Destroy, and a delete on top of that would free it twice.
    CTestFrame* m_frame = nullptr;
};

TEST_F(MainFrameTest, MenuBarHoldsTheEightMenusWithTheirItems)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The titles without the ampersand. They are also printed when a menu's contents differ from
    // the table further down.
    const std::vector<std::string> titles = {"File", "Edit", "View", "Tools", "Settings", "Advanced",
                                             "External Devices", "Help"};
    // Each title carries its own Alt letter.
    const std::vector<std::string> labels = {"&File",     "&Edit",     "&View",              "&Tools",
                                             "&Settings", "&Advanced", "E&xternal Devices", "&Help"};
    // Stops the test on a wrong count, since the loop below uses the same index for the bar and
    // for both lists.
    ASSERT_EQ(bar->GetMenuCount(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i)
    {
        // GetMenuLabelText drops the mnemonic mark and GetMenuLabel keeps it. Index 6 therefore
        // gives "External Devices" here and "E&xternal Devices" on the next line, where x is the
        // Alt letter because Edit already has E.
        EXPECT_EQ(bar->GetMenuLabelText(i).utf8_string(), titles[i]) << i;
        EXPECT_EQ(bar->GetMenuLabel(i).utf8_string(), labels[i]) << i;
    }
    // These indexes are zero-based places in the list above: Advanced is 5 and External Devices 6.
    // The bar has no experiment menu, which the frame reports as -1.
    EXPECT_EQ(m_frame->GetAdvancedMenuIndex(), 5);
    EXPECT_EQ(m_frame->GetExternalDevicesMenuIndex(), 6);
    EXPECT_EQ(m_frame->GetExperimentMenuIndex(), -1);

    // One inner list per menu, in the order of the titles. The text after "\t" is the key and
    // belongs to the label, so a changed key or a changed count of blanks before it fails the
    // comparison. "check" is a checkable item that starts off, "checked" one that starts on.
    const std::vector<std::vector<std::string>> expected = {
        {"&New   \tCtrl+N|5002|normal", "&Open...   \tCtrl+O|5000|normal", "&Save   \tCtrl+S|5003|normal",
         "Save As...|5004|normal", "---", "Email...|11072|normal", "---", "Import|11083|sub{",
         "&Import...|11068|normal", "Batch Import|11070|normal", "---", "Import Settings|11069|normal", "}",
         "&Export...|11071|normal", "Document Properties...|11078|normal",
         "Batch Convert v1.x Files...|11079|normal", "Themes|11134|sub{", "Save Theme...|11132|normal",
         "Load Theme...|11133|normal", "}", "---", "&Print View|5010|normal", "Print Preview|5013|normal",
         "Page Setup...|5011|normal", "Print Journal|11076|normal", "Print All|11077|normal", "---",
         "Recent Files|11080|sub{", "}", "---", "Exit    \tCtrl+Q|5006|normal"},
        {"Preferences|5022|normal", "Video Capture...|11241|normal", "---", "&Undo   \tCtrl+Z|5007|normal",
         "&Redo   \tCtrl+Y|5008|normal", "---",
         "&Cut   \tCtrl+X|5031|normal", "&Copy   \tCtrl+C|5032|normal", "&Paste   \tCtrl+V|5033|normal"},
        {"Toolbars|11082|sub{", "Main Toolbar|11084|check", "Views Toolbar|11085|check",
         "Macro Toolbar|11086|check", "}", "StatusBar|11081|checked", "Stimulator Panel|11027|check",
         "Meter|11091|check", "Channel Bars|11093|checked", "Image Window|11095|normal",
         "Media Window|11094|normal", "Video Playback|11098|normal",
         "Set Video Offset from Cursors|11099|normal", "Accelerometer Display|11155|check", "EEG Impedances|11150|check",
         "---", "Main Window|11020|normal",
         "Analysis|11021|normal", "FFT (Spectrum)|11023|normal", "---", "XY View|11092|normal",
         "Journal|11025|normal", "Marks|11100|sub{", "Marks|11024|normal", "Add Mark|11103|normal",
         "Reset Location of Displayed Marks|11684|normal", "Hide Image Marks|11685|check", "}", "---",
         "Reset Channel Size|11105|normal", "Display|11101|sub{", "Half Display time|11060|normal",
         "Zoom between Cursors|11061|normal", "Double Display Time|11063|normal",
         "Undo Zoom between Cursors|11062|normal", "AutoScale All Channels|11064|normal",
         "Online AutoOffset|11065|check", "}"},
        {"Add All Data to Journal \tCtrl+D|11109|normal", "Add Title to Journal \tCtrl+T|11110|normal",
         "Add Image to Journal|11117|normal", "Add Meter Data To Journal|11111|normal",
         "Add Meter Titles To Journal|11112|normal", "---", "Find Hardware|11119|normal", "Find...|5035|normal",
         "Find Next \tCTRL+F|11120|normal", "Auto Find|11121|normal", "Go To Time...|11123|normal",
         "Lock Cursor Separation|11122|check", "---", "Edit Block...|11173|normal", "DownSample|11175|normal",
         "Crop Data|11174|normal", "Playback Data|11075|normal"},
        {"Load Group...|11178|normal", "Default Setting|11177|normal", "---"},
        {"Manage Scripts|13495|normal"},
        {"Ant+ HR Sensor|13772|sub{", "Enable|13752|check", "Setup|13732|normal", "}",
         "Ant+ Bike Power Sensor|13773|sub{", "Enable|13753|check", "Setup|13733|normal", "}",
         "Wii Remote|13775|sub{", "Enable|13755|check", "Setup|13735|normal", "}",
         "Gazepoint EyeTracker|13776|sub{", "Enable|13756|check", "Setup|13736|normal",
         "Eye Tracking Window|11096|normal", "}",
         "Ant+ Muscle Oxygen Sensor|13782|sub{", "Enable|13762|check", "Setup|13742|normal", "}", "---",
         "Serial Monitor...|13798|normal"},
        {"Tip of the day|11179|normal", "&Help ( Manual )|5009|normal", "QuickStart|11183|normal",
         "Webpage|11180|normal", "Tutorial Videos|11185|normal", "Language|11186|normal", "---",
         "About " + PRODUCT_NAME.utf8_string() + "|5014|normal", "Send a Bug Report...|11187|normal",
         "Check for Updates...|11188|normal", "Set Configuration...|11074|normal",
         "Reset to Factory Default|11073|normal"},
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(MenuAt(static_cast<int>(i)), expected[i]) << titles[i];
    // This is the submenu with id 11080 in the File menu, whose "sub{" and "}" stand next to each
    // other in the table: it starts empty.
    EXPECT_EQ(m_frame->GetRecentFilesMenu()->GetMenuItemCount(), 0u);
    // View is the menu at index 2, the one that stays enabled during a recording.
    EXPECT_EQ(m_frame->GetViewMenu(), bar->GetMenu(2));
}

TEST_F(MainFrameTest, MainToolBarHoldsItsToolsInOrder)
{
    wxAuiToolBar* bar = m_frame->GetMainToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetId(), ID_MAIN_TOOLBAR);
    // Each tool reads "id|label|short help", separators read "---" and a spacer gives its width in
    // pixels. Ids shared with the menus, such as 5002 or 11092, send the same command from both
    // places.
    const std::vector<std::string> expected = {
        "5002|New|New File", "5000|Open|Open File", "5003|Save|Save File", "---",
        "11020|Main|Main Window", "11021|Analysis|Analysis", "11023|FFT|FFT (Spectrum)", "---",
        "11092|XY|XY View", "11119|Find Hardware|Find Hardware", "11025|Journal|Journal", "11091|Meter|Meter",
        "---", "11024|Marks|Marks", "11027|Stimulator|Stimulator Preferences", "---",
        "11060|Half Display|Half Display time", "11061|Zoom|Zoom between Cursors",
        "11063|Double Display|Double Display Time", "11064|AutoScale All Channels|AutoScale All Channels",
        "11066|Dual Cursors|2 Cursors", "11067|Single Cursor|1 Cursor", "---", "spacer 5",
        "13613|Preview|Preview", "spacer 5", "13612|Record|Record"};
    std::vector<std::string> actual;
    for (int i = 0; i < bar->GetToolCount(); ++i)
    {
        // The spacer test comes first, so an item with a width is written as a spacer whatever
        // kind it reports.
        const wxAuiToolBarItem* item = bar->FindToolByIndex(i);
        if (item->GetSpacerPixels() > 0)   // the toolkit has no public kind for spacers
            actual.push_back("spacer " + std::to_string(item->GetSpacerPixels()));
        else if (item->GetKind() == wxITEM_SEPARATOR)
            actual.push_back("---");
        else
        {
            // The two cursor tools are covered by this too: they are plain buttons, not a radio
            // pair.
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << item->GetId();
            actual.push_back(std::to_string(item->GetId()) + "|" + item->GetLabel().utf8_string() + "|" +
                             item->GetShortHelp().utf8_string());
        }
    }
    // Comparing the whole lists catches a missing, an extra and a moved tool alike.
    EXPECT_EQ(actual, expected);

    // The views and macro bars start with their menu tool and one radio tool.
    ASSERT_EQ(m_frame->GetViewsToolBar()->GetToolCount(), 2);
    // Index 0 is the menu tool and index 1 the radio tool. The count is asserted first because
    // FindToolByIndex gives null past the end.
    EXPECT_EQ(m_frame->GetViewsToolBar()->FindToolByIndex(1)->GetId(), ID_FIRST_VIEW);
    EXPECT_EQ(m_frame->GetViewsToolBar()->FindToolByIndex(1)->GetKind(), wxITEM_RADIO);
    ASSERT_EQ(m_frame->GetMacroToolBar()->GetToolCount(), 2);
    // The macro bar follows the same pattern: its menu tool first, then the choice that stands for
    // no macro.
    EXPECT_EQ(m_frame->GetMacroToolBar()->FindToolByIndex(0)->GetId(), ID_EDIT_MACRO);
    EXPECT_EQ(m_frame->GetMacroToolBar()->FindToolByIndex(1)->GetLabel(), "Off");
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane(wxT("Main")).IsShown());
    EXPECT_EQ(m_frame->GetStatusBar()->GetFieldsCount(), 4);
}

TEST_F(MainFrameTest, AcceleratorTableHasTheKeysNoMenuItemCarries)
{
    const std::vector<wxAcceleratorEntry> keys = CMainFrame::GetAcceleratorEntries();
    // 2 arrow keys, 12 function keys, 10 digits and Ctrl+R make 25. The assertion also keeps the
    // loop below within the expected list, which has the same length.
    ASSERT_EQ(keys.size(), 25u);
    struct SKey
    {
        int flags;
        int code;
        int command;
    };
    // The order counts, because the entries are compared place by place.
    std::vector<SKey> expected = {{wxACCEL_NORMAL, WXK_LEFT, 13481}, {wxACCEL_NORMAL, WXK_RIGHT, 13482}};
    // The key codes and the commands run in step: f = 2 gives key 342 with command 11948.
    for (int f = 0; f < 12; ++f)
        expected.push_back({wxACCEL_NORMAL, 340 + f, 11946 + f});
    // 48 is the character code of '0', so d = 3 stands for Ctrl+3 and gives command 13618.
    for (int d = 0; d < 10; ++d)
        expected.push_back({wxACCEL_CTRL, 48 + d, 13615 + d});
    // The command is the id of the Record tool in the main tool bar, so the key and the tool lead
    // to the same handler.
    expected.push_back({wxACCEL_CTRL, 'R', 13612});
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(keys[i].GetFlags(), expected[i].flags) << i;
        EXPECT_EQ(keys[i].GetKeyCode(), expected[i].code) << i;
        EXPECT_EQ(keys[i].GetCommand(), expected[i].command) << i;
        // Disabling menus during a recording must not disable a key.
        EXPECT_EQ(m_frame->GetMenuBar()->FindItem(keys[i].GetCommand()), nullptr) << keys[i].GetCommand();
    }
    // Ties the bare numbers above to a named key: the two arrows take places 0 and 1, F1 is at 2,
    // and F3 is therefore at 4 with command 11946 + 2 = 11948.
    EXPECT_EQ(keys[4].GetKeyCode(), WXK_F3);
    EXPECT_EQ(keys[4].GetCommand(), 11948);
    ASSERT_NE(m_frame->GetAcceleratorTable(), nullptr);
    EXPECT_TRUE(m_frame->GetAcceleratorTable()->IsOk());
}

namespace
{
// The keys GTK shows beside a menu item (and runs it by), by their GTK names
// ("<Primary>f", "F1"): the toolkit's item knows only the key its label
// names, GTK adds the standard key of a standard id. Read from the GTK library
// that the toolkit has loaded; its headers are not needed for these calls.
std::vector<std::string> ShownKeys(wxMenuItem* item)
{
    // Has the memory layout of GLib's doubly linked list node. The nodes come from the library, so
    // the order and the types of the fields must not change.
    struct SList
    {
        void* data;
        SList* next;
        SList* prev;
    };
    // Has the layout of GTK's accelerator key record. Only key and mods are read here, but they
    // must stay in front and in this order.
    struct SAccelKey
    {
        unsigned key;
        unsigned mods;
        unsigned flags;
    };
    using ListClosures = SList* (*)(void*);
    using GroupOf = void* (*)(void*);
    using FindFunc = int (*)(SAccelKey*, void*, void*);
    using Find = SAccelKey* (*)(void*, FindFunc, void*);
    using Name = char* (*)(unsigned, unsigned);
    using Free = void (*)(void*);
    // RTLD_DEFAULT searches the libraries already in the process and gives null for an unknown
    // name. The compiler cannot check these casts, so each function type above has to agree with
    // the C function it stands for.
    const auto list = reinterpret_cast<ListClosures>(dlsym(RTLD_DEFAULT, "gtk_widget_list_accel_closures"));
    const auto group_of = reinterpret_cast<GroupOf>(dlsym(RTLD_DEFAULT, "gtk_accel_group_from_accel_closure"));
    const auto find = reinterpret_cast<Find>(dlsym(RTLD_DEFAULT, "gtk_accel_group_find"));
    const auto name = reinterpret_cast<Name>(dlsym(RTLD_DEFAULT, "gtk_accelerator_name"));
    const auto free_list = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_list_free"));
    const auto free_text = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    std::vector<std::string> keys;
    if (!list || !group_of || !find || !name || !free_list || !free_text)
    {
        // The failure has to be recorded here. An empty list alone would look right for items such
        // as Find..., which are expected to show no key.
        ADD_FAILURE() << "the GTK library is not loaded";
        return keys;
    }
    // A menu item's widget has one closure for each accelerator attached to it, so an item can
    // yield several keys.
    SList* closures = list(item->GetMenuItem());
    for (SList* at = closures; at; at = at->next)
    {
        void* group = group_of(at->data);
        // A closure does not tell its key, so its group is searched for the entry that holds this
        // very closure. The lambda captures nothing, which lets it pass as a C function pointer,
        // and the wanted closure travels through the last argument instead.
        SAccelKey* key = group ? find(group, [](SAccelKey*, void* closure, void* wanted) { return closure == wanted ? 1 : 0; },
                                      at->data)
                               : nullptr;
        // A closure with no group, or with no entry in it, shows no key and is passed over.
        if (!key)
            continue;
        // GTK allocates this text for the caller. The vector makes its own copy, after which the
        // text goes back through g_free, the counterpart of GLib's allocator.
        char* text = name(key->key, key->mods);
        keys.emplace_back(text);
        free_text(text);
    }
    // The list nodes belong to the caller, but the closures they point to do not, so only the list
    // is freed.
    free_list(closures);
    return keys;
}
}

// One key, one action: the menus show beside each item only the key its
// label names, so Find... and Help show none (Ctrl+F is Find Next's, F1
// places the first preset mark), nor do Save As and Print View, whose
// labels name none either.
TEST_F(MainFrameTest, MenuItemsShowOnlyTheKeysTheirLabelsName)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    // GTK writes Ctrl as "<Primary>" and the letter in lower case, so both "\tCtrl+N" and
    // "\tCTRL+F" come out in the same form.
    const std::map<int, std::vector<std::string>> expected = {
        {5035, {}},                     // Find...
        {11120, {"<Primary>f"}},        // Find Next \tCTRL+F
        {5009, {}},                     // Help ( Manual )
        {5004, {}},                     // Save As...
        {5010, {}},                     // Print View
        {5002, {"<Primary>n"}},         // New   \tCtrl+N
        {5006, {"<Primary>q"}},         // Exit    \tCtrl+Q
        {5032, {"<Primary>c"}},         // Copy   \tCtrl+C
    };
    for (const auto& [id, keys] : expected)
    {
        wxMenuItem* item = bar->FindItem(id);
        // FindItem gives null for an unknown id, and the next line uses the item.
        ASSERT_NE(item, nullptr) << id;
        // The whole list is compared, so a second key beside the right one fails as well.
        EXPECT_EQ(ShownKeys(item), keys) << item->GetItemLabel();
    }
    // Every item of the bar: no key beside two items.
    std::map<std::string, int> owner;
    // A std::function, because the lambda has to call itself by name for submenus. An item that
    // opens a submenu is not asked for keys itself; its children are.
    std::function<void(wxMenu*)> walk = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems())
        {
            if (item->IsSubMenu())
                walk(item->GetSubMenu());
            else if (!item->IsSeparator())
                for (const std::string& key : ShownKeys(item))
                {
                    // emplace leaves an existing entry alone, so the map keeps the first owner.
                    // Were Find... to show Ctrl+F too, 5035 would be stored first and the message
                    // would name "<Primary>f" beside 5035 and 11120.
                    const auto [at, fresh] = owner.emplace(key, item->GetId());
                    EXPECT_TRUE(fresh) << key << " beside " << at->second << " and " << item->GetId();
                }
        }
    };
    // One map serves all the menus, so a key used twice is found even when the two items are in
    // different menus.
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        walk(bar->GetMenu(i));
    // The function keys belong to the preset marks.
    for (int f = 1; f <= 12; ++f)
        EXPECT_EQ(owner.count("F" + std::to_string(f)), 0u) << f;
}

TEST_F(MainFrameTest, RecordingDisablesAllMenusButViewAndTheDocumentToolsUntilItStops)
{
    struct SCase
    {
        const char* name;
        bool to_file;
        bool preview_enabled;
        EToolImage record_image;
        EToolImage preview_image;
    };
    // The tool that started the run turns into Stop. While recording, Preview keeps its image but
    // is disabled; during a preview, Record keeps its image and stays enabled.
    const SCase cases[] = {
        {"recording", true, false, EToolImage::Stop, EToolImage::Preview},
        {"preview", false, true, EToolImage::Record, EToolImage::Stop},
    };
    wxMenuBar* bar = m_frame->GetMenuBar();
    wxAuiToolBar* tools = m_frame->GetMainToolBar();
    // Tools that replace or save the document, and the marks dialog. Disabling the menus does not
    // touch the tool bar, so they are checked apart.
    const int document_tools[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_MARKS_DIALOG};
    // Both cases run on the same frame, so the second one also starts from whatever the first stop
    // left behind.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both flags must be set before UpdateRecordTool, during which the frame works out its
        // state from them.
        m_frame->to_file = c.to_file;
        m_frame->acquiring = true;
        m_frame->UpdateRecordTool(0);
        EXPECT_TRUE(m_frame->IsRecording());
        // Index 2 is the View menu, the only one expected to stay enabled.
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            EXPECT_EQ(bar->IsEnabledTop(i), i == 2) << i;
        for (int id : document_tools)
            EXPECT_FALSE(tools->GetToolEnabled(id)) << id;
        EXPECT_EQ(tools->GetToolEnabled(ID_PREVIEW_TOOL), c.preview_enabled);
        // Record is usable in both cases, and while recording it is the tool that shows Stop.
        EXPECT_TRUE(tools->GetToolEnabled(ID_RECORD_TOOL));
        EXPECT_TRUE(tools->GetToolEnabled(ID_SHOW_MAIN_WINDOW));
        EXPECT_EQ(m_frame->GetRecordToolImage(), c.record_image);
        EXPECT_EQ(m_frame->GetPreviewToolImage(), c.preview_image);

        // Acquiring ends before the frame is told of the stop. to_file keeps its value, so in the
        // first case the images must go back to Record and Preview although it is still true.
        m_frame->acquiring = false;
        m_frame->OnRecordingStopped(0);
        EXPECT_FALSE(m_frame->IsRecording());
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            EXPECT_TRUE(bar->IsEnabledTop(i)) << i;
        for (int id : document_tools)
            EXPECT_TRUE(tools->GetToolEnabled(id)) << id;
        EXPECT_TRUE(tools->GetToolEnabled(ID_PREVIEW_TOOL));
        EXPECT_EQ(m_frame->GetRecordToolImage(), EToolImage::Record);
        EXPECT_EQ(m_frame->GetPreviewToolImage(), EToolImage::Preview);
    }
    // Without recorded data there is nothing to analyse.
    EXPECT_FALSE(bar->IsEnabled(ID_SHOW_ANALYSIS));
    // Both items are expected to be disabled even though every top menu has just been enabled
    // again: enabling a menu does not enable each item in it.
    EXPECT_FALSE(bar->IsEnabled(ID_SHOW_FFT));
}

TEST_F(MainFrameTest, WindowSwitchingOpensTheSpectrumAndAnalysisWindowsAndSaysSoForMissingOnes)
{
    // A new frame starts in the main window, the state that the switches below return to.
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
    m_frame->ViewChanged();
    // The FFT command puts the spectrum window in the main window's place.
    ASSERT_NE(m_frame->GetFFTWindow(), nullptr);
    // The spectrum window exists from here on but stays hidden until it is chosen.
    EXPECT_FALSE(m_frame->GetFFTWindow()->IsShown());
    // The argument selects the window: 3 is the spectrum and 0 the main window. A switch must both
    // show the new window and hide the old one, so both are checked each time.
    m_frame->OnFftWindowClick(3);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_FFT);
    EXPECT_TRUE(m_frame->GetFFTWindow()->IsShown());
    EXPECT_FALSE(m_frame->GetProMainWindow()->IsShown());
    m_frame->OnFftWindowClick(0);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
    EXPECT_FALSE(m_frame->GetFFTWindow()->IsShown());
    EXPECT_TRUE(m_frame->GetProMainWindow()->IsShown());
    // A chart recording is examined in the analysis window, in the main window's place.
    ASSERT_NE(m_frame->GetAnalysisWindow(), nullptr);
    m_frame->OnAnalysisClick();
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_ANALYSIS);
    EXPECT_TRUE(m_frame->GetAnalysisWindow()->IsShown());
    EXPECT_FALSE(m_frame->GetProMainWindow()->IsShown());
    // Goes straight from analysis to spectrum without passing through the main window, so the
    // window to hide is the analysis window this time.
    m_frame->OnFftWindowClick(3);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_FFT);
    EXPECT_FALSE(m_frame->GetAnalysisWindow()->IsShown());
    m_frame->OnFftWindowClick(0);
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
    // The log has been in place since SetUp, so this covers the building of the frame and every
    // switch above.
    EXPECT_TRUE(m_log.messages.empty());
}

// "XY View" toggles the docked XY pane; the frame's switch to the XY window
// shows it. Neither says that something is missing.
TEST_F(MainFrameTest, XYViewTogglesTheDockedXYPane)
{
    ASSERT_NE(m_frame->GetXYPanel(), nullptr);
    EXPECT_EQ(m_frame->GetXYPanel()->GetId(), 11196);
    EXPECT_FALSE(m_frame->IsXYPaneShown());
    // 11092 is the id of both the XY View menu item and its tool. One event object is enough for
    // both presses, and ProcessEvent handles it before it returns, so no event loop has to run.
    wxCommandEvent toggle(wxEVT_MENU, 11092);
    m_frame->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_TRUE(m_frame->IsXYPaneShown());
    // The pane's state in the docking manager and the window's own visibility are separate things,
    // and both have to follow the toggle.
    EXPECT_TRUE(m_frame->GetXYPanel()->IsShown());
    m_frame->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_FALSE(m_frame->IsXYPaneShown());
    // The pane was closed by the second toggle, so this call has to open it again. It is docked
    // beside the main window and replaces nothing, hence the current window is still ACTIVE_MAIN.
    m_frame->OnFftWindowClick(2);
    EXPECT_TRUE(m_frame->IsXYPaneShown());
    EXPECT_EQ(m_frame->GetCurrentWindow(), ACTIVE_MAIN);
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // message for front() to return.
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
}

// Ctrl+R reaches the Record tool through the frame's keys even while every
// menu but View is disabled by a recording.
TEST_F(MainFrameTest, CtrlRSendsTheRecordCommandWhileRecording)
{
    // Puts the frame in the recording state first, so that the key is tried with the other menus
    // disabled.
    m_frame->acquiring = true;
    m_frame->to_file = true;
    m_frame->UpdateRecordTool(0);
    m_frame->Show();
    // Other test processes share the display: with the keyboard grabbed the
    // one press reaches this frame, whoever holds the focus.
    CScopedKeyboardGrab grab(*m_frame);
    ASSERT_TRUE(grab.IsHeld()) << "the keyboard could not be grabbed";
    m_frame->SetFocus();
    // Gives the events from showing the frame and setting the focus a chance to be handled before
    // the key is sent.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield();
    // The lower case 'r' with the control modifier is what the table's entry for Ctrl and 'R' has
    // to match.
    ASSERT_TRUE(grab.Send([](wxUIActionSimulator& keys) { return keys.Char('r', wxMOD_CONTROL); }));
    // Waits at least 10 ms a round for up to 6000 rounds, about a minute on a slow machine, and
    // leaves as soon as the first request is counted.
    for (int i = 0; i < 6000 && m_frame->record_requests == 0; ++i)
    {
        wxMilliSleep(10);
        wxTheApp->Yield();
    }
    // Let a second command show, were one press to give two.
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield();
    EXPECT_EQ(m_frame->record_requests, 1);
}

TEST(MainFrameScale, FactorFollowsTheVerticalResolution)
{
    // The factor is the resolution divided by 96: 240 / 96 = 2.5 and 192 / 96 = 2. A resolution of
    // 0 gives 1 rather than 0, which would shrink everything to nothing.
    EXPECT_FLOAT_EQ(ScaleFactorForDpi(96), 1.0f);
    EXPECT_FLOAT_EQ(ScaleFactorForDpi(240), 2.5f);
    EXPECT_FLOAT_EQ(ScaleFactorForDpi(192), 2.0f);
    EXPECT_FLOAT_EQ(ScaleFactorForDpi(0), 1.0f);
}

TEST(MainFrameSlots, OnlyKindsWithASlotCanBeCleared)
{
    // 3, 8 and 11 are gaps within the range, while -1 and 14 lie just outside it. Together with
    // the next loop this covers each kind from -1 to 14.
    for (int kind : {3, 8, 11, -1, 14})
        EXPECT_FALSE(CMainFrame::HasAnalysisSlot(kind)) << kind;
    for (int kind : {0, 1, 2, 4, 5, 6, 7, 9, 10, 12, 13})
        EXPECT_TRUE(CMainFrame::HasAnalysisSlot(kind)) << kind;
}
}

namespace
{
// At 800 x 600 and 640 x 480 every tool of the three bars stays within reach
// (shown, or behind its bar's overflow button, with the bar itself inside the
// frame) and the mark box keeps room for a word.
TEST(MainFrameNarrow, EveryToolIsReachableAndTheMarkBoxKeepsItsRoom)
{
    for (const wxSize size : {wxSize(800, 600), wxSize(640, 480)})
    {
        SCOPED_TRACE(size.x);
        // Made with new and ended with Destroy below, as wxWidgets expects of a top-level window.
        auto* frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, size);
        frame->Show();
        frame->SetSize(size);
        // The bars are fitted after the docking manager has laid out the size the
        // X server gave the frame: on a loaded machine that comes late.
        const CProMainWindow* window = frame->GetProMainWindow();
        // Waits until the frame has the requested size and the main window has a width that fits
        // inside it. The sizes read further down mean nothing before that, and on failure the size
        // actually reached is printed.
        EXPECT_TRUE(YieldUntil([&] {
            return frame->GetSize() == size && window->GetClientSize().x > 0 &&
                   window->GetClientSize().x <= frame->GetClientSize().x;
        })) << frame->GetSize().x << "x" << frame->GetSize().y;
        // Lets queued events and idle work finish, so that the bars are measured after their last
        // fitting and not in between.
        for (int i = 0; i < 20; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
        const int width = frame->GetClientSize().x;
        for (wxAuiToolBar* bar : {frame->GetMainToolBar(), frame->GetViewsToolBar(), frame->GetMacroToolBar()})
        {
            SCOPED_TRACE(bar->GetName().utf8_string());
            // Looks the pane up by its window. The assertion that follows is needed because an
            // unknown window gives an invalid pane, not a null.
            const wxAuiPaneInfo& pane = frame->GetAuiManager().GetPane(bar);
            ASSERT_TRUE(pane.IsOk());
            ASSERT_TRUE(pane.IsShown());
            // GetRight is the last column inside the rectangle: a bar at 0 that is 800 wide ends
            // at 799.
            EXPECT_LE(bar->GetRect().GetRight(), width) << "the bar is cut off by the frame";
            EXPECT_GT(bar->GetSize().x, 0);
            for (int i = 0; i < static_cast<int>(bar->GetToolCount()); ++i)
            {
                const wxAuiToolBarItem* tool = bar->FindToolByIndex(i);
                const int kind = tool->GetKind();
                if (kind != wxITEM_NORMAL && kind != wxITEM_CHECK && kind != wxITEM_RADIO && kind != wxITEM_DROPDOWN)
                    continue; // separators and spacers

                // A tool that does not fit is still within reach if the bar shows its overflow
                // button, so either one will do.
                EXPECT_TRUE(bar->GetToolFitsByIndex(i) || bar->GetOverflowVisible())
                    << "tool " << tool->GetId() << " can be neither seen nor reached";
            }
        }
        // New is the first tool of the main bar and must be visible itself; the overflow button
        // does not count for it.
        EXPECT_TRUE(frame->GetMainToolBar()->GetToolFits(ID_FILE_NEW));
        // 80 pixels is the least width accepted for the mark box, at both frame sizes.
        EXPECT_GE(window->GetMarkText()->GetSize().x, 80);
        // This button's right edge must stay inside the main window, so the mark box may not keep
        // its room by pushing the button out.
        EXPECT_LE(window->GetT2T1Button()->GetRect().GetRight(), window->GetClientSize().x);
        // The deletion is carried out in the idle call, so this frame is gone before the one for
        // the next size is built.
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}
} // namespace

}  // namespace MainFrameTestFile
