// The online metabolic set-up: the channels it proposes from the titles, what a
// stored record shows, what OK writes into the record and the definition, and
// the road from a computed channel's Setup through the dispatcher into the data
// module's record. Expected values are worked by hand from the rules of the
// set-up (thresholds: percent = (h + 1) x 50; absolute = span x (h + 1) / 2 + bottom).
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/OnlineMBSetupDlg.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AppResources.h"

#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/RecordingWait.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

namespace OnlineMBSetupDlgTestFile
{
namespace
{
// Lets a unique_ptr own a dialog: the window is ended through Destroy, as wxWidgets wants for
// top-level windows, and also when an ASSERT leaves the test early.
struct DialogCloser
{
    void operator()(ConlineMBsetupdlg* dialog) const { dialog->Destroy(); }
};
using DialogPtr = std::unique_ptr<ConlineMBsetupdlg, DialogCloser>;

// The dialog has no parent, so no other window deletes it and the returned pointer is its one
// owner.
DialogPtr MakeDialog()
{
    return DialogPtr(new ConlineMBsetupdlg(nullptr));
}

int ListChannel(wxComboBox* list)
{
    const int line = list->GetSelection();
    return line < 0 ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(list->GetClientData(static_cast<unsigned>(line))));
}

// Reads a number field as text. A whole-number spin control shows its integer, a CSpinDouble the
// text in its edit field. A missing control or one of another type gives "?", because dynamic_cast
// of a null pointer is null too, so a wrong id fails the comparison and does not crash.
wxString Shown(wxWindow* dialog, int id)
{
    wxWindow* w = wxWindow::FindWindowById(id, dialog);
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(w))
        return wxString::Format("%d", spin->GetValue());
    if (auto* spinDouble = dynamic_cast<CSpinDouble*>(w))
        return spinDouble->GetText()->GetValue();
    return wxS("?");
}

// A record as the data module's reset leaves it: 13 widths of 50.
CKymOnlineCalcData ResetRecord(int results)
{
    // The result count is set after Reset, and the selection is emptied last, because a reset
    // record has its parameters chosen. Without the clear, the tests that select a few lines would
    // find the others selected as well.
    CKymOnlineCalcData record;
    record.Reset();
    record.SetResultCount(results);
    record.m_selectedResults.clear();
    return record;
}
} // namespace

TEST(OnlineMBSetupDlg, ChannelsAreProposedFromTheirTitles)
{
    struct Case
    {
        const char* name;
        std::map<int, wxString> titles;
        std::vector<int32_t> stored; // the record's channels (O2, CO2, volume)
        // Mind the order: the expected values are CO2, O2, volume, while the stored channels are
        // O2, CO2, volume. Stored {5, 6, 7} therefore reads 6, 5, 7 here. A volume of -1 means
        // that no line is selected; CO2 and O2 fall back to channel 0 when no title fits.
        int co2, o2, volume;
    };
    // The rules show best where titles compete. "CO2 vol" is taken as volume, so CO2 goes to
    // "carbon dioxide" on channel 2 and O2 falls back to 0. With "CO2 a", "CO2 b" and "O2", the
    // second title is taken for O2 although a better one follows. Stored channels count when there
    // are three of them; with two the titles decide.
    const std::vector<Case> cases = {
        {"volume, then O2, then CO2", {{0, "Vol flow"}, {1, "O2 sensor"}, {2, "CO2 sensor"}}, {}, 2, 1, 0},
        // Without a volume title no volume is proposed: the flow is not one.
        {"a CO2 title naming O2 too is CO2 only", {{0, "Flow"}, {1, "CO2 and O2"}, {3, "Pressure"}}, {}, 1, 0, -1},
        {"the first vol title is volume even with CO2", {{0, "Flow"}, {1, "CO2 vol"}, {2, "carbon dioxide"}},
         {}, 2, 0, 1},
        {"second CO2 title becomes O2", {{0, "CO2 a"}, {1, "CO2 b"}, {2, "O2"}}, {}, 0, 1, -1},
        {"oxy and lower-case names", {{4, "oxygen"}, {5, "co2"}, {6, "volume"}}, {}, 5, 4, 6},
        {"nothing matches", {{0, "A"}, {1, "B"}}, {}, 0, 0, -1},
        {"stored channels win over titles", {{0, "CO2"}, {1, "O2"}, {5, "x"}, {6, "y"}, {7, "z"}}, {5, 6, 7}, 6, 5,
         7},
        {"two stored channels are not enough", {{0, "CO2"}, {1, "O2"}, {2, "Vol"}}, {1, 0}, 0, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKymOnlineCalcData record = ResetRecord(13);
        record.m_channels = c.stored;
        DialogPtr dialog = MakeDialog();
        dialog->SetSettings(c.titles, record, 10, nullptr);
        EXPECT_EQ(ListChannel(dialog->GetCO2List()), c.co2);
        EXPECT_EQ(ListChannel(dialog->GetO2List()), c.o2);
        EXPECT_EQ(ListChannel(dialog->GetVolumeList()), c.volume);
        // The lists offer all titled channels, matched or not, so the user can correct a proposal.
        EXPECT_EQ(dialog->GetCO2List()->GetCount(), c.titles.size());
    }
}

TEST(OnlineMBSetupDlg, StoredRecordIsShownAndReadBack)
{
    const std::map<int, wxString> titles = {{0, "O2"}, {1, "CO2"}, {2, "Volume"}};
    CKymOnlineCalcData record = ResetRecord(13);
    record.m_channels = {0, 1, 2};
    // For kind 10 the slots are: 1 for percentage or 0 for absolute, the two thresholds, the O2
    // and CO2 concentrations, the weight and the average. The weight of 80.7 has a fraction that
    // its whole-number control cannot keep.
    record.m_parameters = {0, 1.5, 0.5, 20.9, 0.03, 80.7, 8};
    // With 13 results the valid lines are 0 to 12, so 2 and 6 remain. The two others must neither
    // be selected in the list nor come back when the record is written.
    record.m_selectedResults = {2, 6, 40, -1}; // 40 and -1 from a damaged file
    DialogPtr dialog = MakeDialog();
    dialog->SetSettings(titles, record, 10, nullptr);

    EXPECT_TRUE(static_cast<wxRadioButton*>(wxWindow::FindWindowById(ConlineMBsetupdlg::ID_ABSOLUTE, dialog.get()))
                    ->GetValue());
    EXPECT_EQ(Shown(dialog.get(), ConlineMBsetupdlg::ID_O2_CONCENTRATION), "20.9");
    EXPECT_EQ(Shown(dialog.get(), ConlineMBsetupdlg::ID_CO2_CONCENTRATION), "0.03");
    EXPECT_EQ(Shown(dialog.get(), ConlineMBsetupdlg::ID_WEIGHT), "80");
    EXPECT_EQ(Shown(dialog.get(), ConlineMBsetupdlg::ID_AVERAGE), "8");
    EXPECT_EQ(dialog->GetAverageUnits()->GetLabel(), "cycles");
    ASSERT_EQ(dialog->GetParameterList()->GetCount(), 13u);
    EXPECT_EQ(dialog->GetParameterList()->GetString(9), "Min O2");
    EXPECT_EQ(dialog->GetParameterList()->GetString(12), "RR");
    wxArrayInt chosen;
    dialog->GetParameterList()->GetSelections(chosen);
    EXPECT_EQ(std::vector<int>(chosen.begin(), chosen.end()), (std::vector<int>{2, 6}));

    // Without a displayed CO2 trace the absolute range is 0 to 100: 1.5 sits at
    // height 2 x 1.5 / 100 - 1 = -0.97.
    EXPECT_NEAR(dialog->GetChart()->m_cursor_pos[0], -0.97, 1e-6);
    // The second line follows the same rule: 2 x 0.5 / 100 - 1 = -0.99.
    EXPECT_NEAR(dialog->GetChart()->m_cursor_pos[1], -0.99, 1e-6);

    CCompChannelSettings definition;
    definition.m_expression = wxS("kept");
    // Writes over the record that was shown, so what the dialog dropped on loading is now gone
    // from the record too.
    dialog->GetSettings(record, &definition);
    ASSERT_EQ(record.m_parameters.size(), 7u);
    EXPECT_EQ(record.m_parameters[0], 0.0);
    // The thresholds travel through the cursor heights and back, (-0.97 + 1) / 2 x 100 = 1.5, and
    // so are compared with a tolerance. The concentrations do not take that way.
    EXPECT_NEAR(record.m_parameters[1], 1.5, 1e-5);
    EXPECT_NEAR(record.m_parameters[2], 0.5, 1e-5);
    EXPECT_DOUBLE_EQ(record.m_parameters[3], 20.9);
    EXPECT_DOUBLE_EQ(record.m_parameters[4], 0.03);
    // The fraction of 80.7 is lost in the whole-number field, so an OK without any edit still
    // changes the stored weight to 80.
    EXPECT_EQ(record.m_parameters[5], 80.0);
    EXPECT_EQ(record.m_parameters[6], 8.0);
    EXPECT_EQ(record.m_channels, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(record.m_selectedResults, (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(record.m_kind, 10);
    EXPECT_EQ(record.m_exportMode, 0);
    // The definition: CO2, O2, volume and a copy of the parameters; nothing else.
    EXPECT_EQ(definition.m_sourceChannels[0], 1);
    // The definition lists CO2 before O2, the reverse of the record's order. Record channels {0,
    // 1, 2} thus become sources 1, 0, 2.
    EXPECT_EQ(definition.m_sourceChannels[1], 0);
    EXPECT_EQ(definition.m_sourceChannels[2], 2);
    EXPECT_EQ(definition.m_sourceChannels[3], -1);
    EXPECT_EQ(definition.m_extraParameters, record.m_parameters);
    EXPECT_EQ(definition.m_expression, "kept");
}

TEST(OnlineMBSetupDlg, WhatTheUserChoosesIsWrittenOnOk)
{
    const std::map<int, wxString> titles = {{0, "O2"}, {1, "CO2"}, {2, "Volume"}};
    // stored adjusts the reset record before the dialog sees it, user acts on the open controls,
    // and check looks at the record after the settings are read back. The first two may be null,
    // which leaves the reset record or the filled controls as they are.
    struct Case
    {
        const char* name;
        int kind;
        std::function<void(CKymOnlineCalcData&)> stored;
        std::function<void(ConlineMBsetupdlg&)> user;
        std::function<void(const CKymOnlineCalcData&)> check;
    };
    const std::vector<Case> cases = {
        {"percentage: a line at the top is 100, at the bottom 0", 10, nullptr,
         [](ConlineMBsetupdlg& d) { d.GetChart()->SetCursorPositions(1.0f, -1.0f); },
         [](const CKymOnlineCalcData& r) {
             // The reset record brings the dialog up in percentage mode, which is stored as 1 in
             // slot 0.
             EXPECT_EQ(r.m_parameters[0], 1.0);
             EXPECT_EQ(r.m_parameters[1], 100.0);
             EXPECT_EQ(r.m_parameters[2], 0.0);
         }},
        {"percentage: a line at a quarter from the bottom is 25", 10, nullptr,
         [](ConlineMBsetupdlg& d) { d.GetChart()->SetCursorPositions(-0.5f, 0.2f); },
         [](const CKymOnlineCalcData& r) {
             // (-0.5 + 1) x 50 is exactly 25, as -0.5 has an exact binary form. 0.2 has none, so
             // the 60 from (0.2 + 1) x 50 needs a tolerance.
             EXPECT_EQ(r.m_parameters[1], 25.0);
             EXPECT_NEAR(r.m_parameters[2], 60.0, 1e-5);
         }},
        {"parameters chosen in any order are stored ascending", 10, nullptr,
         [](ConlineMBsetupdlg& d) {
             // In a multiple-selection list box SetSelection adds a line and keeps the earlier
             // ones, so three calls leave three lines chosen.
             d.GetParameterList()->SetSelection(6);
             d.GetParameterList()->SetSelection(0);
             d.GetParameterList()->SetSelection(2);
         },
         [](const CKymOnlineCalcData& r) { EXPECT_EQ(r.m_selectedResults, (std::vector<int32_t>{0, 2, 6})); }},
        {"the reset record's widths of 50 are kept", 10, nullptr, nullptr,
         [](const CKymOnlineCalcData& r) { EXPECT_EQ(r.m_columnWidths, std::vector<int32_t>(13, 50)); }},
        {"a record without widths gets 13 of 100", 10, [](CKymOnlineCalcData& r) { r.m_columnWidths.clear(); },
         nullptr, [](const CKymOnlineCalcData& r) { EXPECT_EQ(r.m_columnWidths, std::vector<int32_t>(13, 100)); }},
        {"no volume selected stores none (-1)", 10, nullptr,
         [](ConlineMBsetupdlg& d) { d.GetVolumeList()->SetSelection(wxNOT_FOUND); },
         [](const CKymOnlineCalcData& r) { EXPECT_EQ(r.m_channels, (std::vector<int32_t>{0, 1, -1})); }},
        {"mixing chamber: five parameters, the fifth untouched", 11,
         [](CKymOnlineCalcData& r) { r.m_parameters = {30, 20.5, 0.5, 70, 7.5}; },
         [](ConlineMBsetupdlg& d) { static_cast<wxSpinCtrl*>(d.FindWindow(ConlineMBsetupdlg::ID_AVERAGE))->SetValue(45); },
         [](const CKymOnlineCalcData& r) {
             // Kind 11 has its own layout: the average comes first, then the O2 and CO2
             // concentrations and the weight, with no threshold slots. The edited average of 45
             // replaces 30, and the fifth value 7.5 must pass through.
             EXPECT_EQ(r.m_parameters, (std::vector<double>{45, 20.5, 0.5, 70, 7.5}));
             EXPECT_EQ(r.m_kind, 11);
             EXPECT_EQ(r.m_columnWidths.size(), 21u);
         }},
        {"mixing chamber from an empty record", 11, [](CKymOnlineCalcData& r) { r.m_parameters.clear(); }, nullptr,
         [](const CKymOnlineCalcData& r) {
             // With no stored parameters the dialog's own starting values are written, and the
             // record grows to the five slots of this kind.
             EXPECT_EQ(r.m_parameters, (std::vector<double>{10, 21, 0.04, 100, 0}));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The result count has to fit the kind, 21 for the mixing chamber and 13 for breath by
        // breath, since the column widths of the reset record follow it.
        CKymOnlineCalcData record = ResetRecord(c.kind == 11 ? 21 : 13);
        if (c.stored)
            c.stored(record);
        DialogPtr dialog = MakeDialog();
        dialog->SetSettings(titles, record, c.kind, nullptr);
        if (c.user)
            c.user(*dialog);
        // A null definition is allowed: the record is then the one thing written.
        dialog->GetSettings(record, nullptr);
        c.check(record);
    }
}

TEST(OnlineMBSetupDlg, MixingChamberHidesTheThresholds)
{
    CKymOnlineCalcData record = ResetRecord(21);
    DialogPtr dialog = MakeDialog();
    dialog->SetSettings({{0, "O2"}}, record, 11, nullptr);
    // IsShown tells the window's own state, not that of its parents. False therefore means that
    // the control was hidden on purpose, and not merely that the dialog is not on screen.
    EXPECT_FALSE(dialog->GetChart()->IsShown());
    // The radio buttons still exist and are found by their ids; they are hidden, not left out.
    // Code that looks them up works for both kinds.
    EXPECT_FALSE(wxWindow::FindWindowById(ConlineMBsetupdlg::ID_PERCENT, dialog.get())->IsShown());
    EXPECT_FALSE(wxWindow::FindWindowById(ConlineMBsetupdlg::ID_ABSOLUTE, dialog.get())->IsShown());
    EXPECT_EQ(dialog->GetAverageUnits()->GetLabel(), "seconds");
    ASSERT_EQ(dialog->GetParameterList()->GetCount(), 21u);
    EXPECT_EQ(dialog->GetParameterList()->GetString(9), "%Fat");
    EXPECT_EQ(dialog->GetParameterList()->GetString(20), "SMO2");
}

// The user's road: a computed channel of the breath-by-breath results is set up
// from the dispatcher; OK fills the data module's record and the definition.
class OnlineMBSetupRoadTest : public CScriptedFrameFixture
{
};

TEST_F(OnlineMBSetupRoadTest, SetupFromTheChannelFillsTheRecordAndTheDefinition)
{
    // Works on a copy of the module's settings. The definition is edited in this copy, while the
    // record is changed in the module itself, so the two results are read from different places
    // below.
    CAcquisitionSettings settings = Module().GetAcquisitionSettings();
    const size_t index = settings.GetCompChannelSettings().size();
    CCompChannelSettings definition;
    definition.m_functionType = 102;
    settings.GetCompChannelSettings().push_back(definition);
    // Keeps the units list as long as the channel list, so that the new channel's index is valid
    // in both.
    settings.GetComputedUnitsSettings().resize(index + 1);

    CDialogAnswers answers;
    wxString shownTitle;
    // The local variables are captured by reference, which holds because the answer runs inside
    // the OnFnSetup call below.
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* setup = dynamic_cast<ConlineMBsetupdlg*>(dialog);
        // If another dialog came up, it is cancelled and shownTitle stays empty, so the title
        // check fails instead of a null pointer being used.
        if (!setup)
            return static_cast<int>(wxID_CANCEL);
        shownTitle = setup->GetTitle();
        // The reset record has every parameter chosen: the user keeps two.
        EXPECT_EQ(setup->GetParameterList()->IsSelected(12), true);
        // wxNOT_FOUND clears the whole selection. It has to come first, as the next two calls add
        // to what is already chosen.
        setup->GetParameterList()->SetSelection(wxNOT_FOUND);
        setup->GetParameterList()->SetSelection(2);
        setup->GetParameterList()->SetSelection(3);
        static_cast<wxSpinCtrl*>(setup->FindWindow(ConlineMBsetupdlg::ID_WEIGHT))->SetValue(72);
        // In percentage mode these heights mean (0.2 + 1) x 50 = 60 and (-0.4 + 1) x 50 = 30, the
        // values checked in the record.
        setup->GetChart()->SetCursorPositions(0.2f, -0.4f);
        return static_cast<int>(wxID_OK);
    });
    // Computed channels are addressed from 128 upwards, so the channel just appended is 128 plus
    // its index.
    AppResources::OnFnSetup(&settings, 128 + static_cast<int>(index), m_frame, m_doc.get());

    EXPECT_EQ(shownTitle, "Online Metabolic Calculations Setup");
    const CKymOnlineCalcData& record = *Module().GetOnlineCalcData(10);
    EXPECT_EQ(record.m_kind, 10);
    EXPECT_EQ(record.m_selectedResults, (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(record.m_parameters.size(), 7u);
    EXPECT_EQ(record.m_parameters[0], 1.0);
    EXPECT_NEAR(record.m_parameters[1], 60.0, 1e-5);
    EXPECT_NEAR(record.m_parameters[2], 30.0, 1e-5);
    EXPECT_EQ(record.m_parameters[5], 72.0);
    const CCompChannelSettings& edited = settings.GetCompChannelSettings()[index];
    EXPECT_EQ(edited.m_extraParameters, record.m_parameters);
    // CO2 is source 0 of the definition but slot 1 of the record, hence the different indices.
    EXPECT_EQ(edited.m_sourceChannels[0], record.m_channels[1]);
}

TEST_F(OnlineMBSetupRoadTest, CancelChangesNothing)
{
    // A reference into the module, so the parameters set next are what the dialog loads. The plain
    // copy taken after them keeps the state to compare with.
    CKymOnlineCalcData& record = *Module().GetOnlineCalcData(10);
    record.m_parameters = {1, 60, 40, 20.93, 0.04, 70, 5};
    const CKymOnlineCalcData before = record;
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    // Edit returns the button that ended the dialog and takes a null definition when no computed
    // channel is involved.
    EXPECT_EQ(ConlineMBsetupdlg::Edit(m_frame, *m_doc, 10, nullptr), wxID_CANCEL);
    EXPECT_EQ(record.m_parameters, before.m_parameters);
    EXPECT_EQ(record.m_selectedResults, before.m_selectedResults);
    EXPECT_EQ(record.m_kind, before.m_kind);
}

// While a recording runs the worker owns the running calculation: a set-up
// changed then reaches it parameter by parameter through the data module's
// queue, the display choices are taken at once, and changed channels are
// refused with a message instead of being swapped under the worker.
class OnlineMBSetupRecordingTest : public CScriptedFrameFixture
{
protected:
    // The order matters: the recording is stopped first, then the frame and document are taken
    // down, and the simulated device goes last, since they may still use it until then. The
    // document is checked because a failed set-up can leave it null.
    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        CScriptedFrameFixture::TearDown();
        m_usb.reset();
    }
    // The device runs on a manual clock, so waiting goes through the helper that is given the
    // device, and a plain sleep would not do.
    bool WaitUntil(const std::function<bool()>& ready)
    {
        return WaitWhileRecording(m_usb.get(), ready);
    }
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
};

TEST_F(OnlineMBSetupRecordingTest, ChangesDuringARecordingGoThroughTheWorkersQueue)
{
    m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
        [](const wxString&, const wxString&, wxString&) { return -1; });
    m_usb = std::make_unique<CScopedSimulatedUsb>("lns366:serial=2022B12N345F8,clock=manual");
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    // The channels are selected before the module is told of the change, and both come before the
    // calculation is stored with channels 0, 1 and 2.
    recording_oracle::SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    // A copy, not a reference: it is handed back through SetOnlineCalcData before the start and is
    // later the base of the edited record.
    CKymOnlineCalcData stored = *Module().GetOnlineCalcData(10);
    stored.m_kind = 10;
    stored.m_channels = {0, 1, 2};
    stored.m_parameters = {1, 60, 50, 20.93, 0.04, 70, 3};
    stored.m_switched_on = 1;
    ASSERT_EQ(Module().SetOnlineCalcData(stored, 10), 0);

    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    // Makes sure that points are really arriving before the change, so that it meets a running
    // calculation and not one still starting.
    ASSERT_TRUE(WaitUntil([&] { return Module().GetRecordedPointCount() >= 100; }));
    CKymOnlineCalcData edited = stored;
    // One change of each sort: a parameter (weight 70 to 55), swapped channels and the display
    // choice. A single call must treat the three differently.
    edited.m_parameters[5] = 55;
    edited.m_channels = {1, 0, 2};
    edited.m_selectedResults = {2};
    ConlineMBsetupdlg::ApplyToModule(Module(), 10, edited);
    const int32_t now = Module().GetRecordedPointCount();
    // Over 200 further points give the worker time to take the queued parameter before the
    // recording stops. Checking right after ApplyToModule could still find the old weight.
    ASSERT_TRUE(WaitUntil([&] { return Module().GetRecordedPointCount() > now + 200; }));
    ASSERT_EQ(m_doc->Stop(), 0);

    const CKymOnlineCalcData& record = *Module().GetOnlineCalcData(10);
    EXPECT_EQ(record.m_parameters[5], 55.0);
    // The average was not edited and must remain 3, which shows that the new weight landed in its
    // own slot.
    EXPECT_EQ(record.m_parameters[6], 3.0);
    // Still the order from before the start: the refused swap does not hold back the weight or the
    // display choice sent in the same call.
    EXPECT_EQ(record.m_channels, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(record.m_selectedResults, (std::vector<int32_t>{2}));
    EXPECT_TRUE(m_log.Has("can be changed only while no recording runs"));
}
} // namespace OnlineMBSetupDlgTestFile
