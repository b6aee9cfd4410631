// The online PV-loop and blood-pressure set-up as the user meets it: what a
// stored record shows, what OK writes into the record and the computed channel,
// the averaging fields, the two threshold cursors in percent and in absolute
// values (also for a pressure channel that is not displayed), the export file
// chosen with Browse, and the road from a computed channel's Setup through the
// dispatcher. Expected thresholds are worked by hand from the conversion rules:
// level = t / 50 - 1 (percent) or 2 (t - bottom) / (top - bottom) - 1 (absolute),
// and back.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "channelfunctions/OnlinePVLoopSetupDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AppResources.h"

#include "RecordedChannelsFixture.h"
#include "Vellograf/frame/DialogAnswers.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

namespace OnlinePVLoopSetupDlgTestFile
{
namespace
{
// Ends the dialog through Destroy() and not delete, as the toolkit asks of its top-level windows.
struct DialogCloser
{
    void operator()(COnlinePVLoopSetupDlg* dialog) const { dialog->Destroy(); }
};
using DialogPtr = std::unique_ptr<COnlinePVLoopSetupDlg, DialogCloser>;

// A list without a selection gives -1, which is what the hidden volume list of a blood-pressure
// set-up is expected to give.
int ListChannel(wxComboBox* list)
{
    const int line = list->GetSelection();
    return line < 0 ? -1 : OnlineCalcSetup::SelectedChannel(*list);
}

// Gives each test a fresh recording of three channels and reaches the dialog through the data
// module's records: a test changes Record(kind) first and then calls Open(kind), which reads it.
class OnlinePVLoopSetupTest : public CRecordedChannelsFixture
{
protected:
    void SetUp() override
    {
        // The base is set up before Record is called on it. The two numbers after a name are the
        // top and the bottom of the displayed range, and at sample 0 the traces are 100 and 80,
        // which the preview test counts on.
        CRecordedChannelsFixture::SetUp();
        // Pressure 0 .. 200 and volume 0 .. 100 displayed; channel 2 recorded
        // but not displayed, its range 150 .. -50.
        Record({{"Pressure", 200.0, 0.0, true, [](int i) { return static_cast<float>(100 + 80 * std::sin(i / 20.0)); }},
                {"Volume", 100.0, 0.0, true, [](int i) { return static_cast<float>(50 + 30 * std::cos(i / 20.0)); }},
                {"Hidden", 150.0, -50.0, false, [](int) { return 0.0f; }}},
               200, 1000);
    }
    // The dialog filled from the data module's record of the kind.
    DialogPtr Open(int kind)
    {
        // The dialog reads the module's record of this kind inside SetSettings, so later changes
        // to the record do not belong to what is tested.
        DialogPtr dialog(new COnlinePVLoopSetupDlg(m_frame));
        dialog->SetSettings(*m_doc, kind);
        return dialog;
    }
    // Returns the live record by reference, so an assignment through it changes the module's data.
    // Its name hides the base's Record, which takes the channels; the using declaration below
    // brings that one back for SetUp.
    CKymOnlineCalcData& Record(int kind) { return *Module().GetOnlineCalcData(kind); }
    using CRecordedChannelsFixture::Record;
};
} // namespace

TEST_F(OnlinePVLoopSetupTest, ThresholdCursorsComeFromTheStoredValuesAndGoBack)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<double> stored;
        std::vector<int32_t> channels;
        // The unit the dialog opens in, taken from the first stored parameter: 1 is percent, 0
        // absolute, and an empty list opens as percent.
        bool percent;
        float level1, level2;
        double back1, back2;
    };
    // Cursors are kept within -0.975 .. 0.975, so a stored limit does not come back as it was:
    // percent 0 gives level -1, is held at -0.975 and returns as 0.025 * 50 = 1.25. Absolute 300
    // in 0 .. 200 gives level 2, is held at 0.975 and returns as 1.975 / 2 * 200 = 197.5. In 150
    // .. -50 the value 100 gives 2 * 150 / 200 - 1 = 0.5. A value that is no number puts its
    // cursor in the middle, which is 50 percent.
    const Case cases[] = {
        {"no thresholds stored: the preview's cursors", {}, {0, 1}, true, -0.2f, 0.2f, 40.0, 60.0},
        {"percent 0 and 100 are kept inside the preview", {1, 0, 100}, {0, 1}, true, -0.975f, 0.975f, 1.25, 98.75},
        {"percent 70 and 55", {1, 70, 55}, {0, 1}, true, 0.4f, 0.1f, 70.0, 55.0},
        {"absolute 80 and 20 in the displayed 0 .. 200", {0, 80, 20}, {0, 1}, false, -0.2f, -0.8f, 80.0, 20.0},
        {"absolute beyond the display", {0, 300, -50}, {0, 1}, false, 0.975f, -0.975f, 197.5, 2.5},
        {"a stored value that is no number", {1, nan, 50}, {0, 1}, true, 0.0f, 0.0f, 50.0, 50.0},
        {"absolute in channel 2's displayed 150 .. -50", {0, 100, 0}, {2, 1}, false, 0.5f, -0.5f, 100.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before Open, because the dialog takes its thresholds from the module's record while
        // it is filled.
        Record(1).m_parameters = c.stored;
        Record(1).m_channels = c.channels;
        DialogPtr dialog = Open(1);
        EXPECT_EQ(dialog->GetPercent()->GetValue(), c.percent);
        EXPECT_EQ(dialog->GetAbsolute()->GetValue(), !c.percent);
        EXPECT_EQ(dialog->GetPreview()->GetCursorMode(), 2);
        EXPECT_EQ(dialog->GetPreview()->GetCursorCount(), 2);
        EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[0], c.level1, 1e-6);
        EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[1], c.level2, 1e-6);
        CKymOnlineCalcData out = Record(1);
        // The null pointer means that no computed channel is edited; just the record is filled.
        dialog->GetSettings(out, nullptr);
        ASSERT_EQ(out.m_parameters.size(), 3u);
        EXPECT_EQ(out.m_parameters[0], c.percent ? 1.0 : 0.0);
        // The tolerance is wider than the one for the levels because the way back multiplies a
        // float cursor position by half the range.
        EXPECT_NEAR(out.m_parameters[1], c.back1, 1e-4);
        EXPECT_NEAR(out.m_parameters[2], c.back2, 1e-4);
    }
}

// A pressure channel without a display channel loads no preview, so the
// preview's range is not known: the channel's own displayed range stands in, and
// without units settings 0 .. 100, never an unset range.
TEST_F(OnlinePVLoopSetupTest, WithoutAPreviewAbsoluteThresholdsUseTheChannelsOwnRange)
{
    // Declared outside the loop because the sources and the filled record refer to it by pointer;
    // it has to outlive the dialogs made below.
    CChannelUnitsSettings units;
    units.SetTop(150.0);
    units.SetBottom(-50.0);
    struct Case
    {
        const char* name;
        CChannelUnitsSettings* units;
        std::vector<double> stored;
        double top, bottom;
        float level1, level2;
    };
    // With the channel's own range, 100 gives 2 * 150 / 200 - 1 = 0.5. Without units settings, 60
    // in 0 .. 100 gives 0.2 and 40 gives -0.2.
    const Case cases[] = {
        {"the channel's range 150 .. -50", &units, {0, 100, 0}, 150.0, -50.0, 0.5f, -0.5f},
        {"no units settings: 0 .. 100", nullptr, {0, 60, 40}, 100.0, 0.0, 0.2f, -0.2f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKymOnlineCalcData record;
        record.Reset();
        record.m_channels = {7, 8};
        record.m_parameters = c.stored;
        // The sources replace the document: titles for channels 7 and 8, no display channel for
        // either, and units for the pressure channel alone. Units taken from the volume channel by
        // mistake would show as a wrong range in the first row.
        COnlinePVLoopSetupDlg::Sources sources;
        sources.titles = {{7, "P"}, {8, "V"}};
        sources.display = [](int) { return nullptr; };
        CChannelUnitsSettings* u = c.units;
        sources.units = [u](int channel) { return channel == 7 ? u : nullptr; };
        DialogPtr dialog(new COnlinePVLoopSetupDlg(m_frame));
        dialog->SetSettings(sources, record, 1);
        // Zeroed first, so that a call which leaves the top unset fails: neither row expects 0 for
        // it.
        double top = 0, bottom = 0;
        dialog->GetThresholdRange(top, bottom);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(bottom, c.bottom);
        EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[0], c.level1, 1e-6);
        EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[1], c.level2, 1e-6);
        // Ten zeros are what the preview holds when no display channel could be loaded.
        EXPECT_EQ(dialog->GetPreviewSamples(), std::deque<float>(10, 0.0f));
        // Choosing the channel again loads nothing and moves no cursor.
        wxCommandEvent chosen(wxEVT_COMBOBOX, COnlinePVLoopSetupDlg::ID_PRESSURE_CHANNEL);
        // Where a preview is loaded, this event puts the cursors back to -0.2 and 0.2. Here they
        // must stay; the first row, at 0.5 and -0.5, is the one that can tell the difference.
        dialog->GetPressureList()->ProcessWindowEvent(chosen);
        EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[0], c.level1, 1e-6);
        CKymOnlineCalcData out = record;
        dialog->GetSettings(out, nullptr);
        EXPECT_NEAR(out.m_parameters[1], c.stored[1], 1e-4);
        EXPECT_NEAR(out.m_parameters[2], c.stored[2], 1e-4);
        // Compares pointers, not contents: the record refers to the channel's own settings, and
        // holds null when there are none.
        EXPECT_EQ(out.m_rangeSettings1, c.units);
    }
}

TEST_F(OnlinePVLoopSetupTest, AveragingShowsCyclesOrMinutesAndSeconds)
{
    // One stored number holds both kinds of window: above zero it counts cycles, below zero it is
    // a time in seconds, and zero opens as a time.
    struct Case
    {
        const char* name;
        int32_t stored;
        // The count field serves twice, for cycles and for minutes, depending on the mode. The
        // seconds are checked even when hidden, where 10 is expected.
        int mode, count, seconds;  // what opens
        bool timeShown;
        std::function<void(COnlinePVLoopSetupDlg&)> user;
        int32_t back;
    };
    // Builds a user action that switches to time and types both fields. The returned lambda holds
    // its numbers by value because it runs after this call has ended.
    auto time = [](int minutes, int seconds) {
        return [=](COnlinePVLoopSetupDlg& d) {
            d.GetAverageMode()->SetSelection(1);
            d.GetAverageCount()->SetValue(minutes);
            d.GetSeconds()->SetValue(seconds);
        };
    };
    // -150 opens as 150 / 60 = 2 minutes and 30 seconds. Typed 1 minute 60 seconds is 60 + 60 =
    // 120, stored as -120. For -10000000 the division gives 166666 minutes and 40 seconds; the
    // minutes are held at 10000, so 600000 + 40 comes back as -600040.
    const Case cases[] = {
        {"five cycles", 5, 0, 5, 10, false, nullptr, 5},
        {"zero opens as time", 0, 1, 0, 0, true, nullptr, 0},
        {"two and a half minutes", -150, 1, 2, 30, true, nullptr, -150},
        {"1 minute 60 seconds is two minutes", -150, 1, 2, 30, true, time(1, 60), -120},
        {"cycles 0 is stored as 0", 5, 0, 5, 10, false,
         [](COnlinePVLoopSetupDlg& d) { d.GetAverageCount()->SetValue(0); }, 0},
        {"a window longer than the fields hold", -10000000, 1, 10000, 40, true, nullptr, -600040},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record(1).m_window = c.stored;
        DialogPtr dialog = Open(1);
        EXPECT_EQ(dialog->GetAverageMode()->GetSelection(), c.mode);
        EXPECT_EQ(dialog->GetAverageCount()->GetValue(), c.count);
        EXPECT_EQ(dialog->GetSeconds()->GetValue(), c.seconds);
        EXPECT_EQ(dialog->GetSeconds()->IsShown(), c.timeShown);
        EXPECT_EQ(dialog->GetMinutesLabel()->IsShown(), c.timeShown);
        // Rows without a user action hold an empty function, and calling an empty std::function
        // throws.
        if (c.user)
            c.user(*dialog);
        CKymOnlineCalcData out = Record(1);
        dialog->GetSettings(out, nullptr);
        EXPECT_EQ(out.m_window, c.back);
    }
    // -120 opens as 2 minutes 0 seconds.
    Record(1).m_window = -120;
    DialogPtr dialog = Open(1);
    EXPECT_EQ(dialog->GetAverageCount()->GetValue(), 2);
    EXPECT_EQ(dialog->GetSeconds()->GetValue(), 0);
    // The choice shows and hides the time fields.
    dialog->GetAverageMode()->SetSelection(0);
    // SetSelection alone raises no event, so the handler that hides the fields has to be given
    // one. The dialog opened as a time, with the fields shown, so hiding them is a change.
    wxCommandEvent choice(wxEVT_CHOICE, COnlinePVLoopSetupDlg::ID_AVERAGE_MODE);
    dialog->GetAverageMode()->ProcessWindowEvent(choice);
    EXPECT_FALSE(dialog->GetSeconds()->IsShown());
}

TEST_F(OnlinePVLoopSetupTest, ChannelsAndResultsAreShownAndReadBack)
{
    struct Case
    {
        const char* name;
        int kind;
        std::vector<int32_t> stored;
        int pressure, volume;      // selected on opening (-1: none)
        std::vector<int32_t> channelsBack;
    };
    // With fewer than two channels the stored one is dropped too: {2} opens and returns as {0, 0}.
    // With two, each is looked up alone: 40 is not listed, so the volume falls to the second line,
    // channel 1. Blood pressure keeps the first channel and writes a list of one.
    const Case cases[] = {
        {"pressure and volume", 1, {1, 0}, 1, 0, {1, 0}},
        {"fewer than two: channel 0 in both", 1, {2}, 0, 0, {0, 0}},
        {"a volume channel not listed: the second line", 1, {2, 40}, 2, 1, {2, 1}},
        {"blood pressure: one channel", 3, {2, 1}, 2, -1, {2}},
        {"blood pressure, none stored", 9, {}, 0, -1, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record(c.kind).m_channels = c.stored;
        DialogPtr dialog = Open(c.kind);
        EXPECT_EQ(ListChannel(dialog->GetPressureList()), c.pressure);
        EXPECT_EQ(ListChannel(dialog->GetVolumeList()), c.volume);
        EXPECT_EQ(dialog->GetVolumeList()->IsShown(), c.kind == 1);
        CKymOnlineCalcData out = Record(c.kind);
        CCompChannelSettings definition;
        // The third source and the sampling rate are marked with values of their own, to show that
        // GetSettings leaves them as they were.
        definition.m_sourceChannels[2] = 5;
        definition.m_samplingRate = 200;
        dialog->GetSettings(out, &definition);
        EXPECT_EQ(out.m_channels, c.channelsBack);
        EXPECT_EQ(out.m_kind, c.kind);
        EXPECT_EQ(definition.m_sourceChannels[0], c.channelsBack[0]);
        // Blood pressure has no volume channel, and the second source is then 0 and not -1.
        EXPECT_EQ(definition.m_sourceChannels[1], c.kind == 1 ? c.channelsBack[1] : 0);
        EXPECT_EQ(definition.m_sourceChannels[2], 5);
        EXPECT_EQ(definition.m_samplingRate, 200.0);
        // In the computed channel the averaging window takes the first place, so the three
        // threshold values stand one place later than in the record.
        EXPECT_EQ(definition.m_parameters[0], out.m_window);
        EXPECT_EQ(definition.m_parameters[1], out.m_parameters[0]);
        EXPECT_EQ(definition.m_parameters[2], out.m_parameters[1]);
        EXPECT_EQ(definition.m_parameters[3], out.m_parameters[2]);
        // The pressure channel's units settings give the percentage thresholds.
        EXPECT_EQ(out.m_rangeSettings1, Module().GetAcquisitionSettings().GetChannelSettings(c.channelsBack[0]));
    }

    // The lists of results: 20 of the PV loop, 17 of blood pressure.
    Record(1).m_selectedResults = {12, 2, 25, -1};
    // Of {12, 2, 25, -1} the last two name no line among the twenty; they are skipped, and the
    // rest come back in the order of the list.
    DialogPtr pv = Open(1);
    ASSERT_EQ(pv->GetCalculations()->GetCount(), 20u);
    EXPECT_EQ(pv->GetCalculations()->GetString(0), "Beat #(#)");
    EXPECT_EQ(pv->GetCalculations()->GetString(19), "Arterial Elastance (EA)");
    CKymOnlineCalcData out = Record(1);
    pv->GetSettings(out, nullptr);
    EXPECT_EQ(out.m_selectedResults, (std::vector<int32_t>{2, 12}));
    DialogPtr bp = Open(4);
    ASSERT_EQ(bp->GetCalculations()->GetCount(), 17u);
    EXPECT_EQ(bp->GetCalculations()->GetString(3), "Systolic Duration");
    EXPECT_EQ(bp->GetCalculations()->GetString(7), "Time:ESP-EDP");
    EXPECT_EQ(bp->GetCalculations()->GetString(12), "P1:Mean Pressure");
    EXPECT_EQ(bp->GetCalculations()->GetString(16), "P1:Pulse Height");
}

TEST_F(OnlinePVLoopSetupTest, ChoosingAnotherPressureChannelReloadsThePreview)
{
    Record(1).m_channels = {0, 1};
    Record(1).m_parameters = {1, 80, 70};
    DialogPtr dialog = Open(1);
    // 80 percent gives 80 / 50 - 1 = 0.6. It differs from the default of -0.2, so the return to
    // the default further down can be seen.
    EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[0], 0.6f, 1e-6);
    ASSERT_EQ(dialog->GetPreviewSamples().size(), static_cast<size_t>(DisplayState().m_num_data_points));
    // Sample 0 of the pressure: 100 in 0 .. 200.
    EXPECT_NEAR(dialog->GetPreviewSamples()[0], 0.5f, 1e-6);
    // Selecting the line changes the list alone; the preview follows with the event sent next.
    OnlineCalcSetup::SelectChannel(*dialog->GetPressureList(), 1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, COnlinePVLoopSetupDlg::ID_PRESSURE_CHANNEL);
    dialog->GetPressureList()->ProcessWindowEvent(chosen);
    // The volume trace (80 of 0 .. 100 at sample 0), cursors back at -0.2, +0.2.
    EXPECT_NEAR(dialog->GetPreviewSamples()[0], 0.8f, 1e-6);
    EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[0], -0.2f, 1e-6);
    EXPECT_NEAR(dialog->GetPreview()->m_cursor_pos[1], 0.2f, 1e-6);
}

TEST_F(OnlinePVLoopSetupTest, OnlyAFileChosenWithBrowseIsExportedTo)
{
    const wxString chosen = wxString::FromUTF8((m_dir.Path() / "pv results.csv").string());
    // Opened without an export or a path, so that a path found later can come from the file dialog
    // alone.
    Record(1).m_exportMode = 0;
    Record(1).m_exportFile.clear();
    DialogPtr dialog = Open(1);
    // The field only shows the path: typing into it is not possible.
    EXPECT_FALSE(dialog->GetFileField()->IsEditable());

    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::ChooseFile(chosen));
    // The selection goes first, because the handler is to find "Export to File" chosen when the
    // event arrives.
    dialog->GetExportChoice()->SetSelection(2);
    wxCommandEvent selected(wxEVT_COMBOBOX, COnlinePVLoopSetupDlg::ID_EXPORT);
    dialog->GetExportChoice()->ProcessWindowEvent(selected);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(dialog->GetFileField()->GetValue(), chosen);
    EXPECT_TRUE(OnlineCalcSetup::IsChosenExportFile(chosen));

    // Selected again: the file dialog opens again; Cancel keeps the path.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    dialog->GetExportChoice()->ProcessWindowEvent(selected);
    // The titles add up over the test: two means that the dialog came again although the selection
    // had not changed.
    EXPECT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(dialog->GetExportPath(), chosen);

    CKymOnlineCalcData out = Record(1);
    dialog->GetSettings(out, nullptr);
    EXPECT_EQ(out.m_exportMode, 2);
    EXPECT_EQ(wxString(out.m_exportFile), chosen);
}

TEST_F(OnlinePVLoopSetupTest, SetupFromTheComputedChannelFillsTheRecordOnlyOnOk)
{
    for (const int button : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(button == wxID_OK ? "OK" : "Cancel");
        // A copy of the module's settings takes the new computed channel, so what the dispatcher
        // edits is this copy, while the record it fills is the module's own.
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        // Taken before the push, so that it is the new entry's index.
        const size_t index = settings.GetCompChannelSettings().size();
        CCompChannelSettings definition;
        definition.m_functionType = 100;
        definition.m_functionOption = 3;
        settings.GetCompChannelSettings().push_back(definition);
        // The units settings are kept as long as the list of computed channels, with the same
        // index for both.
        settings.GetComputedUnitsSettings().resize(index + 1);
        // A kind of 0 marks the record as untouched; OK must turn it into 1, and after Cancel it
        // must still be 0.
        Record(1).m_kind = 0;
        Record(1).m_channels = {0, 1};
        Record(1).m_parameters.clear();

        CDialogAnswers answers;
        answers.answers.push_back([&](wxDialog* shown) {
            auto* setup = dynamic_cast<COnlinePVLoopSetupDlg*>(shown);
            if (!setup)
                return static_cast<int>(wxID_CANCEL);
            // The pressure channel comes first: its event reloads the preview and puts the cursors
            // back to -0.2 and 0.2, so positions set earlier would be lost.
            OnlineCalcSetup::SelectChannel(*setup->GetPressureList(), 1);
            wxCommandEvent chosen(wxEVT_COMBOBOX, COnlinePVLoopSetupDlg::ID_PRESSURE_CHANNEL);
            setup->GetPressureList()->ProcessWindowEvent(chosen);
            OnlineCalcSetup::SelectChannel(*setup->GetVolumeList(), 0);
            setup->GetAbsolute()->SetValue(true);
            // In the volume trace's range 0 .. 100 these are 1.5 / 2 * 100 = 75 and 0.5 / 2 * 100
            // = 25.
            setup->GetPreview()->SetCursorPositions(0.5f, -0.5f);
            setup->GetCalculations()->SetSelection(wxNOT_FOUND);
            setup->GetCalculations()->SetSelection(2);
            return button;
        });
        // Computed channels are numbered from 128, so the entry at this index is channel 128 +
        // index.
        AppResources::OnFnSetup(&settings, 128 + static_cast<int>(index), m_frame, m_doc.get());
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Online Calculation Setup");

        const CKymOnlineCalcData& record = Record(1);
        const CCompChannelSettings& edited = settings.GetCompChannelSettings()[index];
        if (button == wxID_CANCEL)
        {
            EXPECT_EQ(record.m_kind, 0);
            EXPECT_TRUE(record.m_parameters.empty());
            // -1 is the source a new definition starts with, so Cancel has not written a channel.
            EXPECT_EQ(edited.m_sourceChannels[0], -1);
            continue;
        }
        EXPECT_EQ(record.m_kind, 1);
        EXPECT_EQ(record.m_channels, (std::vector<int32_t>{1, 0}));
        EXPECT_EQ(record.m_selectedResults, (std::vector<int32_t>{2}));
        // Absolute in the preview's range 0 .. 100 (the volume trace).
        ASSERT_EQ(record.m_parameters.size(), 3u);
        EXPECT_NEAR(record.m_parameters[1], 75.0, 1e-4);
        EXPECT_NEAR(record.m_parameters[2], 25.0, 1e-4);
        EXPECT_EQ(edited.m_sourceChannels[0], 1);
        EXPECT_EQ(edited.m_sourceChannels[1], 0);
        // Parameter 1 is the unit, 0 for absolute; the first threshold follows at 2, since
        // parameter 0 is the averaging window.
        EXPECT_EQ(edited.m_parameters[1], 0.0);
        EXPECT_NEAR(edited.m_parameters[2], 75.0, 1e-4);
    }
}
} // namespace OnlinePVLoopSetupDlgTestFile
