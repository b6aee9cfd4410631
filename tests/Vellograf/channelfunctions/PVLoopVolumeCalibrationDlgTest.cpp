// The conductance-to-volume calibration and the saline-bolus calibration it
// opens, as the user meets them: what a stored channel shows, what OK stores
// (alpha, rho' after its unit, length, the factor), the refusal of an alpha of 0
// and of a conductivity of 0, and the measurement on recorded data: the beats
// between the cursors, the fit and the parallel volume, which reach the channel
// only with this dialog's OK. The recording is the synthetic saline-bolus trace
// of support/SyntheticPVLoop.h; its expected numbers come from the independent
// numpy computation tests/fixtures/pvloop_calibration_oracle.py (cursors at 50
// and 1150, volume range 0 .. 200, alpha 1).
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/ResultsSheet.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "channelfunctions/PVLoopVolumeSimpleCalibration.h"
#include "channelfunctions/PvloopVolCalDlg.h"
#include "shared/SetupDialogBase.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AppResources.h"

#include "RecordedChannelsFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "support/SyntheticPVLoop.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace PVLoopVolumeCalibrationDlgTestFile
{
namespace
{
// Lets a unique_ptr own a dialog. wxWidgets windows are released through Destroy(), which for a
// top-level window puts the deletion off until its pending events are handled; a plain delete
// could leave such events without their target.
template <class T>
struct Closer
{
    void operator()(T* dialog) const { dialog->Destroy(); }
};
using SimplePtr = std::unique_ptr<CPVLoopVolumeSimpleCalibration, Closer<CPVLoopVolumeSimpleCalibration>>;

// Settings with one computed channel of function 17 (sub-type = mode).
CAcquisitionSettings VolumeChannel(int mode, std::vector<double> extras, double parallel = 0.0)
{
    CAcquisitionSettings settings;
    // Both lists are resized together so that entry 0 exists in each. This has to come before the
    // reference below is taken, since a later resize could move the elements it refers to.
    settings.GetCompChannelSettings().resize(1);
    settings.GetComputedUnitsSettings().resize(1);
    CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
    d.m_functionType = 17;
    d.m_functionOption = mode;
    d.m_extraParameters = std::move(extras);
    // Parameter 0 holds the parallel value. The factor worked out from the extra values goes to
    // parameter 1, which is left alone here so that the tests see what the dialog itself writes.
    d.m_parameters[0] = parallel;
    return settings;
}

void Type(CSpinDouble* spin, double value)
{
    spin->SetValue(value);
}
} // namespace

// Each case runs one round trip: settings into the dialog, a check of what is shown, the user's
// entries, settings back out, then a second dialog on the stored result. The second dialog shows
// that turning Rho into rho' and back again loses nothing the user can see.
TEST(PVLoopVolumeSimpleCalibration, StoredValuesShowAndOkStoresTheFactor)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<double> stored;
        double storedParallel;
        // shown on opening
        wxString alpha, rho, length, parallel;
        // Selection of the Rho unit: 0 is Ohm-cm, 1 is uS, 2 is mS. The volume cases carry -1 here
        // and empty texts for Rho and length, because that mode has no such fields and the checks
        // on them are skipped.
        int unit;
        // the user's entries (negative: left)
        double userAlpha, userRho, userLength, userParallel;
        // A case of mode 0 must leave Rho, length and unit negative, since GetRho() is null in
        // that mode and typing into it would crash the test.
        int userUnit;
        // stored after OK
        std::vector<double> extras;
        double parallelBack, factor;
    };
    // The stored rho' depends on the unit: Ohm-cm is multiplied by 100 (150 gives 15000), uS
    // divides 1000000 (by 150 gives about 6666.67), mS divides 1000 (by 4 gives 250). In
    // conductance mode the factor is length * rho' * length * 0.00001 / alpha, so 4 mm, 15000 and
    // alpha 2 give 2.4 / 2 = 1.2. In volume mode it is 1 / alpha, so alpha 4 gives 0.25. A length
    // or rho' of 0 gives a factor of 0, which is accepted.
    const Case cases[] = {
        {"a new conductance channel", 1, {}, 0, "0", "0", "0", "0", 0, 2, -1, -1, -1, -1, {2, 0, 0, 0}, 0, 0},
        {"a new volume channel", 0, {}, 0, "0", "", "", "0", -1, 4, -1, -1, -1, -1, {4, 0, 0, 0}, 0, 0.25},
        {"Rho 150 Ohm-cm, 4 mm, alpha 2", 1, {}, 0, "0", "0", "0", "0", 0, 2, 150, 4, 10, 0, {2, 15000, 4, 0}, 10,
         4 * 15000 * 4 * 0.00001 / 2},
        {"Rho 150 uS", 1, {}, 0, "0", "0", "0", "0", 0, 1, 150, 5, 0, 1, {1, 1000000.0 / 150, 5, 1}, 0,
         5 * (1000000.0 / 150) * 5 * 0.00001},
        {"Rho 4 mS", 1, {}, 0, "0", "0", "0", "0", 0, 1, 4, 5, 0, 2, {1, 250, 5, 2}, 0, 5 * 250.0 * 5 * 0.00001},
        {"stored rho' 15000 in Ohm-cm shows 150", 1, {2, 15000, 4, 0}, 12, "2", "150", "4", "12", 0, -1, -1, -1, -1,
         -1, {2, 15000, 4, 0}, 12, 1.2},
        {"stored rho' in uS shows the conductivity", 1, {2, 20000, 4, 1}, 0, "2", "50", "4", "0", 1, -1, -1, -1, -1,
         -1, {2, 20000, 4, 1}, 0, 4 * 20000 * 4 * 0.00001 / 2},
        {"five extra values keep four", 1, {2, 100, 3, 0, 77}, 0, "2", "1", "3", "0", 0, -1, -1, -1, -1, -1,
         {2, 100, 3, 0}, 0, 3 * 100 * 3 * 0.00001 / 2},
        {"volume mode keeps values 2 to 4", 0, {3, 15000, 4, 1}, 0, "3", "", "", "0", -1, -1, -1, -1, -1, -1,
         {3, 15000, 4, 1}, 0, 1.0 / 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = VolumeChannel(c.mode, c.stored, c.storedParallel);
        SimplePtr dialog(new CPVLoopVolumeSimpleCalibration(nullptr, c.mode));
        dialog->SetSettings(settings, 0);
        EXPECT_EQ(dialog->GetAlpha()->GetText()->GetValue(), c.alpha);
        EXPECT_EQ(dialog->GetParallel()->GetText()->GetValue(), c.parallel);
        // The Rho field exists in conductance mode only, and its pointer is null in volume mode.
        // The two checks of the mode in this test rely on that.
        EXPECT_EQ(dialog->GetRho() != nullptr, c.mode == 1);
        if (c.mode == 1)
        {
            EXPECT_EQ(dialog->GetRho()->GetText()->GetValue(), c.rho);
            EXPECT_EQ(dialog->GetLength()->GetText()->GetValue(), c.length);
            EXPECT_EQ(dialog->GetRhoUnit()->GetSelection(), c.unit);
        }
        if (c.userAlpha >= 0)
            Type(dialog->GetAlpha(), c.userAlpha);
        if (c.userRho >= 0)
            Type(dialog->GetRho(), c.userRho);
        if (c.userLength >= 0)
            Type(dialog->GetLength(), c.userLength);
        if (c.userParallel >= 0)
            Type(dialog->GetParallel(), c.userParallel);
        if (c.userUnit >= 0)
            dialog->GetRhoUnit()->SetSelection(c.userUnit);
        // An empty text means that the entries are accepted. It is asked before the read-back
        // because GetSettings leaves the settings untouched when the entries are refused.
        EXPECT_EQ(dialog->CheckEntries(), wxString());
        dialog->GetSettings(settings);
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
        // Four values are stored whatever came in: none are filled up with zeros and a fifth is
        // dropped. This is an assertion that ends the test, since the loop below indexes all four.
        ASSERT_EQ(d.m_extraParameters.size(), 4u);
        // The tolerance grows with the expected value, as rho' can be in the thousands: 15000
        // allows 0.000015, while values up to 1 allow 1e-9.
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(d.m_extraParameters[k], c.extras[k], 1e-9 * std::max(1.0, c.extras[k])) << k;
        EXPECT_EQ(d.m_parameters[0], c.parallelBack);
        EXPECT_NEAR(d.m_parameters[1], c.factor, 1e-12);

        // Opened again, the entries show as they were typed.
        SimplePtr again(new CPVLoopVolumeSimpleCalibration(nullptr, c.mode));
        again->SetSettings(settings, 0);
        // Only a typed Rho is compared, because it is the entry that is converted on the way in
        // and out: 150 uS is stored as about 6666.67 and has to come back as 150, not as a
        // neighbouring rounded text.
        if (c.mode == 1 && c.userRho >= 0)
            EXPECT_EQ(again->GetRho()->GetText()->GetValue(), CSpinDouble::Format(c.userRho));
    }
}

// A factor is refused when its formula divides by 0. That happens with alpha 0 in both modes and
// with a conductivity of 0, where rho' would be 1000000 / 0 or 1000 / 0. A Rho of 0 in Ohm-cm is
// only multiplied, so it gives a finite factor of 0 and passes, and alpha 0.001 gives 1000.
TEST(PVLoopVolumeSimpleCalibration, EntriesWithoutAFiniteFactorAreRefused)
{
    struct Case
    {
        const char* name;
        int mode;
        double alpha, rho;
        int unit;
        bool refused;
    };
    const Case cases[] = {
        {"alpha 0, volume", 0, 0, 0, 0, true},
        {"alpha 0, conductance", 1, 0, 150, 0, true},
        {"Rho 0 in uS", 1, 2, 0, 1, true},
        {"Rho 0 in mS", 1, 2, 0, 2, true},
        {"Rho 0 in Ohm-cm is a factor of 0", 1, 2, 0, 0, false},
        {"alpha 0.001", 0, 0.001, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = VolumeChannel(c.mode, {5, 100, 3, 0}, 7);
        // A copy, not a reference: GetSettings below writes to the same settings object, and a
        // reference would compare the channel with itself.
        const CCompChannelSettings before = settings.GetCompChannelSettings()[0];
        SimplePtr dialog(new CPVLoopVolumeSimpleCalibration(nullptr, c.mode));
        dialog->SetSettings(settings, 0);
        Type(dialog->GetAlpha(), c.alpha);
        if (c.mode == 1)
        {
            Type(dialog->GetRho(), c.rho);
            dialog->GetRhoUnit()->SetSelection(c.unit);
        }
        EXPECT_EQ(!dialog->CheckEntries().empty(), c.refused);
        // OK is refused with the reason (the dialog stays open).
        CDialogAnswers answers;
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
        EXPECT_EQ(answers.messages.size(), c.refused ? 1u : 0u);
        // A read-back of refused entries writes nothing, never inf or NaN.
        dialog->GetSettings(settings);
        const CCompChannelSettings& after = settings.GetCompChannelSettings()[0];
        if (c.refused)
            EXPECT_TRUE(after == before);
        for (double p : after.m_parameters)
            EXPECT_TRUE(std::isfinite(p));
    }
}

// Gives the calibration tests a recording with three channels, pressure at 0, volume at 1 and a
// drifting volume at 2, and a computed volume channel built on the first two. The tests work on
// m_settings, to which the computed channel is added after recording.
class PVLoopCalibrationRoadTest : public CRecordedChannelsFixture
{
protected:
    void SetUp() override
    {
        CRecordedChannelsFixture::SetUp();
        // The pressure in 0 .. 1 and the volume in 0 .. 200 (uL).
        Record({{"LV Pressure", 1.0, 0.0, true,
                 [](int i) { return static_cast<float>(synthetic_pv::Pressure(i)); }},
                {"LV Volume", 200.0, 0.0, true,
                 [](int i) { return static_cast<float>(200.0 * synthetic_pv::Volume(i)); }},
                // Low levels 0.3 + 0.015 k: a line that meets ESV = EDV below 0
                // (-102.237 by the oracle run with these levels).
                {"Drifting volume", 200.0, 0.0, true,
                 [](int i) { return static_cast<float>(200.0 * synthetic_pv::Volume(i, 0.3, 0.015)); }}},
               200, synthetic_pv::SAMPLES);
        m_settings = Module().GetAcquisitionSettings();
        CCompChannelSettings definition;
        definition.m_functionType = 17;
        definition.m_functionOption = 0;
        // Source 0 is the volume and source 1 the pressure, the reverse of their order in the
        // recording.
        definition.m_sourceChannels[0] = 1;
        definition.m_sourceChannels[1] = 0;
        // Alpha is 1, so the factor is exactly 1. Only three extra values are given, which lets a
        // later test see that OK brings them up to four.
        definition.m_extraParameters = {1.0, 1.0, 4.0};
        definition.m_samplingRate = m_settings.GetSpeed();
        // Taken before the push_back, so that it is the index of the definition about to be added.
        // The list of units is then brought to the same length.
        m_index = static_cast<int>(m_settings.GetCompChannelSettings().size());
        m_settings.GetCompChannelSettings().push_back(definition);
        m_settings.GetComputedUnitsSettings().resize(static_cast<size_t>(m_index) + 1);
    }
    // The user's part in the calibration dialog: cursors at 50 and 1150 (a drag
    // ends with the chart's cursor event), then OK or Cancel.
    static CDialogAnswers::Answer Measure(int button, std::function<void(CPvloopVolCalDlg&)> check = {})
    {
        // The button and the check are captured by value, as the returned function is called after
        // Measure has ended. The cast on the Cancel path is needed because both returns of the
        // lambda must have the same type, and button is an int.
        return [button, check](wxDialog* dialog) {
            auto* calibration = dynamic_cast<CPvloopVolCalDlg*>(dialog);
            if (!calibration)
                return static_cast<int>(wxID_CANCEL);
            calibration->GetRawChart()->SetCursorPositions(50.0f, 1150.0f);
            // The cursor event is sent by hand after the positions are set, standing in for the
            // end of a drag. The check runs after it and so sees a finished measurement.
            wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CPvloopVolCalDlg::ID_RAW_CHART);
            calibration->GetRawChart()->ProcessWindowEvent(moved);
            if (check)
                check(*calibration);
            return button;
        };
    }

    CAcquisitionSettings m_settings;
    int m_index = 0;
};

TEST_F(PVLoopCalibrationRoadTest, TheCalibrationDialogOpensOnTheRecordingAndFitsTheBolus)
{
    std::unique_ptr<CPvloopVolCalDlg, Closer<CPvloopVolCalDlg>> dialog(new CPvloopVolCalDlg(m_frame, 0));
    CVgfDocument* doc = m_doc.get();
    // The dialog gets the recorded data through this function, which maps a channel number to the
    // display channel of the document. It is set before SetSettings, after which the samples are
    // expected to be loaded.
    dialog->SetDisplayFinder([doc](int channel) { return doc->FindDsplChannelByMappedIndex(channel); });
    dialog->SetSettings(m_settings, m_index, 1.0f);
    ASSERT_EQ(dialog->GetSampleCount(), synthetic_pv::SAMPLES);
    // Only the channel the computed channel is built on, and every channel before it.
    EXPECT_EQ(dialog->GetVolumeList()->GetCount(), 1u);
    EXPECT_EQ(OnlineCalcSetup::SelectedChannel(*dialog->GetVolumeList(), -1), 1);
    EXPECT_EQ(OnlineCalcSetup::SelectedChannel(*dialog->GetPressureList(), -1), 0);
    // The list entries carry their channel number as client data. Computed channels are numbered
    // from 128, so 128 + m_index is the channel being set up, and the bound keeps it from being
    // offered as its own source.
    for (unsigned i = 0; i < dialog->GetPressureList()->GetCount(); ++i)
        EXPECT_LT(static_cast<int>(reinterpret_cast<intptr_t>(dialog->GetPressureList()->GetClientData(i))),
                  128 + m_index);
    // Opened: traces shown, cursors at 30 % and 60 %, no result yet.
    EXPECT_NEAR(dialog->GetRawChart()->m_cursor_pos[0], 360.0f, 1e-3);
    // Both positions fit a recording of 1200 samples: 0.3 * 1200 = 360 and 0.6 * 1200 = 720.
    EXPECT_NEAR(dialog->GetRawChart()->m_cursor_pos[1], 720.0f, 1e-3);
    EXPECT_EQ(dialog->GetTable()->GetRowCount(), 0);
    EXPECT_EQ(dialog->GetEquationLabel()->GetLabel(), "Equation:");
    EXPECT_EQ(dialog->GetRLabel()->GetLabel(), "R Value");
    EXPECT_EQ(dialog->GetSSELabel()->GetLabel(), "SSE");
    EXPECT_EQ(dialog->GetParallelLabel()->GetLabel(), "Parallel Volume:");
    std::vector<float> p, v;
    synthetic_pv::DisplayTraces(p, v);
    // The data is one array with the whole pressure trace first and the volume trace after it, so
    // volume sample i is at p.size() + i. The loop compares every 97th sample of both.
    ASSERT_EQ(dialog->GetData().size(), 2 * p.size());
    for (size_t i = 0; i < p.size(); i += 97)
    {
        EXPECT_NEAR(dialog->GetData()[i], p[i], 1e-6) << i;
        EXPECT_NEAR(dialog->GetData()[p.size() + i], v[i], 1e-6) << i;
    }

    // The user's part is called directly, without a modal loop, so the returned button id is not
    // used. OK is played further down by calling GetSettings.
    Measure(wxID_OK)(dialog.get());
    ASSERT_EQ(dialog->GetTable()->GetRowCount(), 10);
    EXPECT_NEAR(std::stod(dialog->GetTable()->GetCellText(0, 0).ToStdString()), 124.000001, 1e-3);
    EXPECT_NEAR(std::stod(dialog->GetTable()->GetCellText(9, 1).ToStdString()), 109.333336, 1e-3);
    // The parallel volume is where the fitted line meets ESV = EDV. With V = 0.5135 * V + 26.97
    // this is 26.97 / (1 - 0.5135), about 55.4.
    EXPECT_NEAR(dialog->GetParallelValue(), 55.4319580611, 1e-3);
    EXPECT_TRUE(dialog->GetParallelLabel()->GetLabel().StartsWith("Parallel Volume = 55.43"));
    EXPECT_TRUE(dialog->GetEquationLabel()->GetLabel().StartsWith("Equation: Ves = 0.513"));
    EXPECT_TRUE(dialog->GetRLabel()->GetLabel().StartsWith("R Value = 0.9866"));
    EXPECT_TRUE(dialog->GetSSELabel()->GetLabel().StartsWith("Sum of Squared Errors = 9.45"));
    // The XY chart: ten beats on the shared scale 0 .. 163.6, the line across it.
    ASSERT_EQ(dialog->GetCyclePoints().size(), 10u);
    // Points and line are divided by the common upper end of the scale, so the first beat lies at
    // 124 / 163.6, about 0.758. The volume is the one in column 0 of row 0.
    EXPECT_NEAR(dialog->GetCyclePoints()[0].x, 124.000001 / 163.600002527, 1e-6);
    ASSERT_EQ(dialog->GetRegressionLine().size(), 2u);
    EXPECT_NEAR(dialog->GetRegressionLine()[0].y, 26.9684892422 / 163.600002527, 1e-5);

    // Cursors around less than one beat: nothing changes.
    dialog->GetRawChart()->SetCursorPositions(131.0f, 229.0f);
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CPvloopVolCalDlg::ID_RAW_CHART);
    dialog->GetRawChart()->ProcessWindowEvent(moved);
    EXPECT_EQ(dialog->GetTable()->GetRowCount(), 10);
    EXPECT_NEAR(dialog->GetParallelValue(), 55.4319580611, 1e-3);

    // OK writes the channels and the parallel volume.
    dialog->GetSettings(m_settings);
    const CCompChannelSettings& d = m_settings.GetCompChannelSettings()[static_cast<size_t>(m_index)];
    EXPECT_EQ(d.m_sourceChannels[0], 1);
    EXPECT_EQ(d.m_sourceChannels[1], 0);
    EXPECT_NEAR(d.m_parameters[0], 55.4319580611, 1e-3);
}

// The measurement fills the parallel volume in; the channel takes it, with the
// two channels, only with the calibration's OK and then this dialog's OK.
TEST_F(PVLoopCalibrationRoadTest, TheMeasurementReachesTheChannelOnlyWithOk)
{
    struct Case
    {
        const char* name;
        int calibration;
        int dialog;
        double parallel; // stored afterwards
    };
    const Case cases[] = {
        {"measured, then Cancel here: nothing written", wxID_OK, wxID_CANCEL, 0.0},
        {"measurement cancelled, OK here", wxID_CANCEL, wxID_OK, 0.0},
        {"measured, then OK here", wxID_OK, wxID_OK, 55.4319580611},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from its own copy, so a value stored by one case cannot make the next
        // one pass.
        CAcquisitionSettings settings = m_settings;
        // The pressure source is cleared because the fixture already sets it to 0. Only from -1
        // can a stored 0 show that the choice made in the calibration has arrived.
        settings.GetCompChannelSettings()[static_cast<size_t>(m_index)].m_sourceChannels[1] = -1;
        const CCompChannelSettings before = settings.GetCompChannelSettings()[static_cast<size_t>(m_index)];
        CDialogAnswers answers;
        // A value the field cannot show. If the dialog never opens, the comparison of the shown
        // value fails instead of passing with 0.
        double shown = -1;
        // The answers are used in the order in which the dialogs open: this dialog, the hint, then
        // the calibration. The last two open inside the first answer, while its Calculate event is
        // handled, so all three have to be queued before OnFnSetup starts.
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* simple = dynamic_cast<CPVLoopVolumeSimpleCalibration*>(dialog);
            if (!simple)
                return static_cast<int>(wxID_CANCEL);
            wxCommandEvent calculate(wxEVT_BUTTON, CPVLoopVolumeSimpleCalibration::ID_CALCULATE);
            simple->ProcessWindowEvent(calculate);
            // Nothing is written while the dialog is open.
            EXPECT_TRUE(settings.GetCompChannelSettings()[static_cast<size_t>(m_index)] == before);
            // Handling the event has by now run through the hint and the calibration, so the field
            // already holds the result. With a cancelled calibration it still holds 0.
            shown = simple->GetParallel()->GetValue();
            return c.dialog;
        });
        answers.answers.push_back(CDialogAnswers::Reply(wxID_OK)); // the hint about alpha
        answers.answers.push_back(Measure(c.calibration, [](CPvloopVolCalDlg& calibration) {
            // The pressure channel is chosen in the calibration.
            OnlineCalcSetup::SelectChannel(*calibration.GetPressureList(), 0);
            // Selecting an entry from code sends no event in wxWidgets, so the choice is announced
            // by hand. Measure has sent its first cursor event while the channel had no pressure
            // source; the cursor event after this one repeats the measurement with the pressure
            // chosen.
            wxCommandEvent chosen(wxEVT_COMBOBOX, CPvloopVolCalDlg::ID_PRESSURE_CHANNEL);
            calibration.GetPressureList()->ProcessWindowEvent(chosen);
            calibration.GetRawChart()->SetCursorPositions(50.0f, 1150.0f);
            wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, CPvloopVolCalDlg::ID_RAW_CHART);
            calibration.GetRawChart()->ProcessWindowEvent(moved);
        }));
        AppResources::OnFnSetup(&settings, 128 + m_index, m_frame, m_doc.get());
        // Guards the indexed checks below. Titles are recorded for all three dialogs, while the
        // messages belong to message boxes, which is why the hint is message 0 but the calibration
        // is title 2.
        ASSERT_GE(answers.titles.size(), 3u);
        EXPECT_EQ(answers.titles[0], "PVLoop Volume Simple Calibration");
        EXPECT_EQ(answers.messages[0], "Please set the alpha value before calculating the parallel volume.");
        EXPECT_EQ(answers.titles[2], "PVLoop Volume Calibration Dialog");
        // The shown value follows the calibration's button alone: in the first case 55.43 is shown
        // although the Cancel that follows stores nothing.
        EXPECT_NEAR(shown, c.calibration == wxID_OK ? 55.4319580611 : 0.0, 1e-3);
        const CCompChannelSettings& after = settings.GetCompChannelSettings()[static_cast<size_t>(m_index)];
        if (c.dialog == wxID_CANCEL)
        {
            EXPECT_TRUE(after == before);
            continue;
        }
        EXPECT_NEAR(after.m_parameters[0], c.parallel, 1e-3);
        EXPECT_EQ(after.m_sourceChannels[1], c.calibration == wxID_OK ? 0 : -1);
        EXPECT_EQ(after.m_extraParameters.size(), 4u);
        EXPECT_EQ(after.m_parameters[1], 1.0); // 1 / alpha
    }
}
// A measurement below 0 (the field holds none) is said, not changed unseen.
TEST_F(PVLoopCalibrationRoadTest, AMeasuredValueBelowZeroIsSaid)
{
    CCompChannelSettings& d = m_settings.GetCompChannelSettings()[static_cast<size_t>(m_index)];
    // Switches the volume source to the drifting trace, whose fitted line meets ESV = EDV at a
    // negative volume.
    d.m_sourceChannels[0] = 2;
    SimplePtr dialog(new CPVLoopVolumeSimpleCalibration(m_frame, 0));
    CVgfDocument* doc = m_doc.get();
    dialog->SetDisplayFinder([doc](int channel) { return doc->FindDsplChannelByMappedIndex(channel); });
    dialog->SetSettings(m_settings, m_index);
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK)); // the hint about alpha
    // Read inside the calibration, because the field of the calling dialog cannot hold a negative
    // value and would not show what was measured.
    double measured = 0;
    answers.answers.push_back(Measure(wxID_OK, [&](CPvloopVolCalDlg& calibration) {
        measured = calibration.GetParallelValue();
    }));
    wxCommandEvent calculate(wxEVT_BUTTON, CPVLoopVolumeSimpleCalibration::ID_CALCULATE);
    dialog->ProcessWindowEvent(calculate);
    EXPECT_NEAR(measured, -102.237270804, 1e-3);
    // The hint about alpha and the notice about the negative value. The notice is checked by its
    // beginning, with the value given to three decimals, and the field stays at 0.
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_TRUE(answers.messages[1].StartsWith("The measured parallel value is -102.237, below 0"));
    EXPECT_EQ(dialog->GetParallel()->GetValue(), 0.0);
}
} // namespace PVLoopVolumeCalibrationDlgTestFile
