// The three small set-ups: the wall-stress and sonometry source lists (the
// channels before the computed one, each list selecting its stored source, a
// source not offered kept) and the pulse-oximeter output type (the stored value
// cut to a whole number, none outside the eight, -1 stored for none), with the
// diagnostic lines each writes. The channels are those of SourceChannelSettings.h.
#include "channelfunctions/Mu5PulseOxDlg.h"
#include "channelfunctions/SonometryDlg.h"
#include "channelfunctions/WallStressDlg.h"

#include "DiagnosticLines.h"
#include "SetupDialogHarness.h"
#include "SourceChannelSettings.h"
#include "analysis/CompChannelSettings.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>
#include <memory>

namespace SmallSetupDialogsTestFile
{
using namespace setup_harness;

// The option 5 and the parameter 1.5 are markers beside the three sources: a dialog that stores
// sources must leave them alone, and the 1.5 is compared after the store.
auto Sources(int a, int b, int c)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 17;
        d.m_functionOption = 5;
        d.m_sourceChannels[0] = a;
        d.m_sourceChannels[1] = b;
        d.m_sourceChannels[2] = c;
        d.m_parameters[0] = 1.5;
    };
}

// What differs between the two dialogs. Both are reached through CThreeSourceDlg, so one test body
// serves both.
struct Kind
{
    const char* name;
    std::function<CThreeSourceDlg*()> make;
    // In the order of GetList(0) to GetList(2), which is also the order of m_sourceChannels.
    int ids[3];
    int alignment;
    // The exact text, spaces included, for record 2 with the sources 3, 129 and 130; other choices
    // in the test need other text here.
    const char* log;
};

// The table is built before main runs, but a dialog is created only when make is called inside a
// test.
const Kind KINDS[] = {
    {"wall stress", [] { return new CWallStressDlg(nullptr); },
     {CWallStressDlg::ID_PRESSURE, CWallStressDlg::ID_DIAMETER, CWallStressDlg::ID_THICKNESS}, wxALIGN_RIGHT,
     "CWallStressDlg::GetSettings: m_cur_ch_index = 2 \n\t: pressure = 3 diameter = 129  thickness = 130\n"},
    {"sonometry", [] { return new CSonometryDlg(nullptr); },
     {CSonometryDlg::ID_LONG_AXIS, CSonometryDlg::ID_SHORT_AXIS1, CSonometryDlg::ID_SHORT_AXIS2}, wxALIGN_LEFT,
     "CSonometryDlg::GetSettings: m_cur_ch_index = 2 \n\t: ch1 = 3 ch2 = 129  ch3 = 130 \n"},
};

TEST(ThreeSourceDialogs, ListsSelectTheStoredSources)
{
    struct Row
    {
        const char* name;
        int stored[3];
        // Positions in the list, not channel numbers; -1 means no selection.
        int shown[3]; // list lines
    };
    const Row rows[] = {
        {"none stored: no selection", {-1, -1, -1}, {-1, -1, -1}},
        {"a source not offered (this channel) leaves its list alone", {3, 129, 130}, {2, 6, -1}},
        {"hardware and earlier computed channels", {0, 96, 128}, {0, 4, 5}},
        {"a channel no longer in use", {2, 65, 1}, {-1, 3, 1}},
    };
    for (const Kind& kind : KINDS)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::string(kind.name) + ": " + row.name);
            // Made anew for each row, because GetSettings writes into it and a later row must not
            // start from an earlier row's result.
            CAcquisitionSettings settings = source_channels::Make(Sources(row.stored[0], row.stored[1], row.stored[2]));
            std::unique_ptr<CThreeSourceDlg> dialog(kind.make());
            dialog->SetSettings(settings, 2);
            for (int k = 0; k < 3; ++k)
            {
                wxComboBox* list = dialog->GetList(k);
                ASSERT_EQ(list->GetId(), kind.ids[k]);
                EXPECT_TRUE(list->HasFlag(wxCB_READONLY));
                EXPECT_EQ(source_channels::Items(*list),
                          (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger", "Calc A", "Calc B"}));
                EXPECT_EQ(list->GetSelection(), row.shown[k]) << "list " << k;
            }
            // OK without a change stores what was stored, the one not offered too.
            dialog->GetSettings(settings);
            // A list without a selection must not overwrite its source: in the second row the
            // third list shows -1, yet 130 is still stored.
            const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(d.m_sourceChannels[k], row.stored[k]);
            EXPECT_EQ(d.m_parameters[0], 1.5);
            // The neighbouring record still equals a default one, so the store went to index 2
            // alone.
            EXPECT_EQ(settings.GetCompChannelSettings()[1], CCompChannelSettings());
            // Destroy takes over the deletion of the window, so the pointer has to let go straight
            // after or the dialog would be deleted twice. Until here the unique_ptr covers a
            // failed ASSERT, which returns early.
            dialog->Destroy();
            dialog.release();
        }
}

TEST(ThreeSourceDialogs, ChosenChannelsAreStoredAndLogged)
{
    for (const Kind& kind : KINDS)
    {
        SCOPED_TRACE(kind.name);
        // The third list starts on 130, which it does not offer, and is left untouched, so both
        // the record and the logged text must still carry 130.
        CAcquisitionSettings settings = source_channels::Make(Sources(-1, -1, 130));
        std::unique_ptr<CThreeSourceDlg> dialog(kind.make());
        dialog->SetSettings(settings, 2);
        ASSERT_TRUE(Select(2)(dialog->GetList(0)));
        ASSERT_TRUE(Select(6)(dialog->GetList(1)));
        const wxString text = DiagnosticLinesOf([&] { dialog->GetSettings(settings); });
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        EXPECT_EQ(d.m_sourceChannels[0], 3);
        EXPECT_EQ(d.m_sourceChannels[1], 129);
        EXPECT_EQ(d.m_sourceChannels[2], 130);
        EXPECT_EQ(text, kind.log);
        // The labels stand right (wall stress) or left (sonometry) in their cells.
        wxSizerItem* label = dialog->GetSizer()->GetItem(static_cast<size_t>(0));
        // The flag compared next belongs to a label only if the sizer's first item is a static
        // text. The null test comes first because GetItem gives null for an empty sizer.
        ASSERT_TRUE(label && dynamic_cast<wxStaticText*>(label->GetWindow()));
        // wxALIGN_LEFT is 0 in wxWidgets, so for sonometry this checks that the right-align bit is
        // absent.
        EXPECT_EQ(label->GetFlag() & (wxALIGN_RIGHT | wxALIGN_LEFT), kind.alignment);
        dialog->Destroy();
        dialog.release();
    }
}

TEST(ThreeSourceDialogs, FirstComputedChannelOffersOnlyHardware)
{
    CAcquisitionSettings settings = source_channels::Make(Sources(128, 0, 96), 0);
    CWallStressDlg dialog(nullptr);
    dialog.SetSettings(settings, 0);
    EXPECT_EQ(source_channels::Items(*dialog.GetList(0)),
              (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger"}));
    EXPECT_EQ(dialog.GetList(0)->GetSelection(), -1);
    EXPECT_EQ(dialog.GetList(1)->GetSelection(), 0);
    EXPECT_EQ(dialog.GetList(2)->GetSelection(), 4);
}

// The 4.5 in the second parameter is a marker; the last read-back row checks that choosing a type
// leaves it alone.
auto OutputType(double stored)
{
    return [stored](CCompChannelSettings& d) {
        d.m_functionType = 22;
        d.m_functionOption = 1;
        d.m_parameters[0] = stored;
        d.m_parameters[1] = 4.5;
    };
}

TEST(Mu5PulseOxDlg, OutputTypeShownAndStored)
{
    const auto make = [] { return new CMu5PulseOxDlg(nullptr); };
    // 2.9 gives 2, so the value is cut and not rounded. 7 and 8 stand on either side of the upper
    // limit. NaN has its own row because converting it to an integer is undefined in C++.
    RunFill<CMu5PulseOxDlg>(
        {
            {"2.9 is Red_DC", OutputType(2.9), CMu5PulseOxDlg::ID_TYPE, "2"},
            {"7 is SpO2", OutputType(7), CMu5PulseOxDlg::ID_TYPE, "7"},
            {"0 is Red", OutputType(0), CMu5PulseOxDlg::ID_TYPE, "0"},
            {"8 is none", OutputType(8), CMu5PulseOxDlg::ID_TYPE, "-1"},
            {"-1 is none", OutputType(-1), CMu5PulseOxDlg::ID_TYPE, "-1"},
            {"NaN is none", OutputType(std::nan("")), CMu5PulseOxDlg::ID_TYPE, "-1"},
        },
        make);
    // Storing without a choice still rewrites the parameter: 3.5 comes back as 3, and 9, which
    // matches no line, as -1.
    RunReadBack<CMu5PulseOxDlg>(
        {
            {"chosen", OutputType(0), CMu5PulseOxDlg::ID_TYPE, Select(6), Param(0), 6},
            {"kept", OutputType(3.5), CMu5PulseOxDlg::ID_TYPE, [](wxWindow*) { return true; }, Param(0), 3},
            {"none chosen: -1", OutputType(9), CMu5PulseOxDlg::ID_TYPE, [](wxWindow*) { return true; }, Param(0),
             -1},
            {"a type typed in full counts", OutputType(9), CMu5PulseOxDlg::ID_TYPE,
             [](wxWindow* w) {
                 dynamic_cast<wxComboBox*>(w)->SetValue("spo2");
                 return true;
             },
             Param(0), 7},
            {"the other parameters stay", OutputType(2), CMu5PulseOxDlg::ID_TYPE, Select(1), Param(1), 4.5},
        },
        make);
    CMu5PulseOxDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Mu5_spo2");
    EXPECT_EQ(dialog.GetId(), CMu5PulseOxDlg::ID_DIALOG);
    CAcquisitionSettings settings = MakeSettings(3, 2, OutputType(1));
    // Has to come before GetSettings, since the index given here is the one the diagnostic line
    // prints.
    dialog.SetSettings(settings, 2);
    EXPECT_EQ(source_channels::Items(*dialog.GetTypeList()),
              (std::vector<wxString>{"Red", "IR", "Red_DC", "IR_DC", "Red_AC", "IR_AC", "Ratio", "SpO2"}));
    EXPECT_EQ(DiagnosticLinesOf([&] { dialog.GetSettings(settings); }), "CMu5PulseOxDlg::GetSettings: m_cur_ch_index = 2 \n");
}
} // namespace SmallSetupDialogsTestFile
