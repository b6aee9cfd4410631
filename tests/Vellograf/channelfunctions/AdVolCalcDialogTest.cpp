// The admittance set-up (function 17, sub-types 2 to 4): opened by the channel-
// function dispatcher, filled from a stored definition, the species presets, and
// what OK stores. Expected texts and values are those of the presets and the
// storing rules the set-up is written from (not read from the dialog's code); the
// channels are those of SourceChannelSettings.h (computed channel 2 = 130).
#include "channelfunctions/AdVolCalcDialog.h"

#include "../frame/DialogAnswers.h"
#include "SourceChannelSettings.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/SetupDialogBase.h"
#include "shared/AppResources.h"
#include "shared/GridAdapter.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/stattext.h>

#include <vector>

namespace AdVolCalcDialogTestFile
{
namespace
{
// Both tables are flat lists of magnitude and phase pairs, the order in which Table() reads the
// sheet, so row r, column c is element 2 * r + c: 3000 in row 3 is element 6 and its phase 1 is
// element 7. The stored extra parameters 0 to 11 use the same order.
const std::vector<double> RODENT_TABLE = {500, 4, 1000, 3, 2000, 2, 3000, 1, 4000, 0.5, 5000, 0.5};
const std::vector<double> LARGE_TABLE = {4000, 0, 6000, 0, 7000, 0, 8000, 0, 9000, 0, 10000, 0};
// The row labels belong to the preset as much as the cells do, and they differ from the rodent
// magnitudes: the row labelled 1000 holds 500. Changing a preset therefore means keeping the table
// and its labels in step.
const std::vector<wxString> RODENT_LABELS = {"1000", "2000", "4000", "6000", "8000", "10000"};
const std::vector<wxString> LARGE_LABELS = {"4000", "6000", "7000", "8000", "9000", "10000"};

// `more` runs after the type and sub-type are set, so a test can add to the definition or override
// either of them.
CAcquisitionSettings Stored(int sub, const std::function<void(CCompChannelSettings&)>& more = {})
{
    return source_channels::Make([&](CCompChannelSettings& d) {
        d.m_functionType = 17;
        d.m_functionOption = sub;
        if (more)
            more(d);
    });
}

// Index 2 is computed channel 2, the same channel that the dispatcher tests address as 130 and
// that the others pass to SetSettings as 2.
CCompChannelSettings& Channel(CAcquisitionSettings& s) { return s.GetCompChannelSettings()[2]; }

// The twelve cells, row by row, read as numbers.
std::vector<double> Table(const CAdVolCalcDialog& dialog)
{
    std::vector<double> cells;
    for (int r = 0; r < CAdVolCalcDialog::ROWS; ++r)
        for (int c = 0; c < 2; ++c)
        {
            // A start value found in neither preset, so a cell without any leading number shows up
            // as -999 in the comparison instead of passing for a real entry. ToCDouble expects a
            // decimal point whatever the locale.
            double value = -999.0;
            dialog.GetSheet()->CellText(r, c).ToCDouble(&value);
            cells.push_back(value);
        }
    return cells;
}

std::vector<wxString> RowLabels(const CAdVolCalcDialog& dialog)
{
    std::vector<wxString> labels;
    for (int r = 0; r < CAdVolCalcDialog::ROWS; ++r)
        labels.push_back(dialog.GetSheet()->GetRowLabelValue(r));
    return labels;
}

// The user picks a species from the list.
void ChooseSpecies(CAdVolCalcDialog& dialog, int line)
{
    wxComboBox* list = dialog.GetSpeciesList();
    // SetSelection sends no event in wxWidgets, so the selection alone would not reach the
    // dialog's handler. The event is built by hand and processed at once, which means the table
    // and labels can be checked as soon as this function returns.
    list->SetSelection(line);
    wxCommandEvent chosen(wxEVT_COMBOBOX, list->GetId());
    chosen.SetInt(line);
    chosen.SetEventObject(list);
    list->ProcessWindowEvent(chosen);
}

wxString Label(const CAdVolCalcDialog& dialog, int id)
{
    auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(id, &dialog));
    // An id that is absent, or that belongs to something other than a static text, gives "(none)",
    // so the comparison fails with a readable value instead of dereferencing null.
    return text ? text->GetLabel() : wxString("(none)");
}

// `a` is taken by value and extended as a copy, so the shared preset tables can be passed in
// without being changed.
std::vector<double> Concat(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(AdVolCalcDialog, TheDispatcherOpensItForTheThreeAdmittanceFunctions)
{
    for (int sub : {2, 3, 4})
    {
        SCOPED_TRACE(sub);
        CAcquisitionSettings settings = Stored(sub);
        CDialogAnswers answers;
        int id = 0;
        bool pressure = false;
        // The dialog is at hand only while the dispatcher shows it, so its id and the presence of
        // the pressure list are copied out here and checked after OnFnSetup returns.
        answers.answers.push_back([&](wxDialog* dialog) {
            id = dialog->GetId();
            pressure = wxWindow::FindWindowById(CAdVolCalcDialog::ID_PRESSURE, dialog) != nullptr;
            return static_cast<int>(wxID_CANCEL);
        });
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Admittance Volume Calculation Dialog");
        EXPECT_EQ(id, 10489);
        EXPECT_EQ(pressure, sub == 2) << "only volume reads a pressure channel";
        // Cancel leaves the channel as it was.
        CAcquisitionSettings untouched = Stored(sub);
        // The reference is built afresh by the same Stored() call, so the comparison covers the
        // whole channel definition and not just the fields this dialog edits.
        EXPECT_EQ(Channel(settings), Channel(untouched));
        EXPECT_EQ(settings.GetComputedUnitsSettings()[2].GetUnits(), untouched.GetComputedUnitsSettings()[2].GetUnits());
    }
}

TEST(AdVolCalcDialog, OkInTheDispatcherStoresTheDialog)
{
    CAcquisitionSettings settings = Stored(3);
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* spin = dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(CAdVolCalcDialog::ID_SIGMA_EPSILON, dialog));
        // The spinner works in thousands of the stored parameter: 95.5 entered here is stored as
        // 95500 in parameter 1.
        if (spin)
            spin->SetValue(95.5);
        return static_cast<int>(wxID_OK);
    });
    AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
    EXPECT_EQ(Channel(settings).GetParameter(1), 95500.0);
    EXPECT_EQ(settings.GetComputedUnitsSettings()[2].GetUnits(), "uS");
}

// A newly added function: no extra parameters. The sheet shows the stored
// species' preset, and OK stores fifteen values.
TEST(AdVolCalcDialog, ANewFunctionShowsThePresetAndStoresFifteenValues)
{
    struct Case
    {
        int sub;
        double species;
        std::vector<double> table;
        std::vector<wxString> labels;
        // For volume these come from the stroke volume, segment length and resistivity spinners,
        // and 0.5 is the lower limit of the segment length. The conductances have no such
        // spinners, so the three missing values are filled with 1.0.
        std::vector<double> tail; // x12..x14 after OK
    };
    const Case cases[] = {
        {2, 0, RODENT_TABLE, RODENT_LABELS, {0.0, 0.5, 0.0}},
        {2, 10, LARGE_TABLE, LARGE_LABELS, {0.0, 0.5, 0.0}},
        {3, 0, RODENT_TABLE, RODENT_LABELS, {1.0, 1.0, 1.0}},
        {4, 10, LARGE_TABLE, LARGE_LABELS, {1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases)
    {
        // Gives a different number for each case: 200, 210, 300 and 410.
        SCOPED_TRACE(c.sub * 100 + c.species);
        CAcquisitionSettings settings = Stored(c.sub, [&](CCompChannelSettings& d) { d.SetParameter(2, c.species); });
        CAdVolCalcDialog dialog(nullptr, c.sub);
        dialog.SetSettings(settings, 2);
        EXPECT_EQ(dialog.GetSpeciesList()->GetSelection(), c.species == 0 ? 0 : 1);
        EXPECT_EQ(Table(dialog), c.table);
        EXPECT_EQ(RowLabels(dialog), c.labels);
        EXPECT_EQ(dialog.GetSheet()->GetCornerLabelValue(), "Conductivity (uS)");
        EXPECT_EQ(dialog.GetSheet()->GetColLabelValue(0), "Magnitude (uS)");
        EXPECT_EQ(dialog.GetSheet()->GetColLabelValue(1), "Phase (deg)");
        dialog.GetSettings(settings);
        EXPECT_EQ(Channel(settings).m_extraParameters, Concat(c.table, c.tail));
    }
}

TEST(AdVolCalcDialog, ALongListFillsTheTableAndSpinnersAndIsCutToFifteen)
{
    // With 21 values, elements 0 to 11 fill the table, 12 to 14 the three spinners (121.5, 131.5
    // and 141.5), and the six from 15 on must be gone after GetSettings.
    std::vector<double> stored;
    for (int k = 0; k < 21; ++k)
        stored.push_back(10.0 * k + 1.5); // 1.5, 11.5, ... 201.5
    CAcquisitionSettings settings = Stored(2, [&](CCompChannelSettings& d) { d.m_extraParameters = stored; });
    CAdVolCalcDialog dialog(nullptr, 2);
    dialog.SetSettings(settings, 2);
    EXPECT_EQ(Table(dialog), std::vector<double>(stored.begin(), stored.begin() + 12));
    EXPECT_EQ(dialog.GetStrokeVolume()->GetValue(), 121.5);
    EXPECT_EQ(dialog.GetSegmentLength()->GetValue(), 100.0) << "131.5 mm is beyond the spinner's 100";
    EXPECT_EQ(dialog.GetBloodResistivity()->GetValue(), 141.5);
    // Element 13 was stored as 131.5 and is shown as 100, so entering 7 proves that the stored
    // value comes from the spinner and is neither the old number nor the limit.
    dialog.GetSegmentLength()->SetValue(7.0);
    dialog.GetSettings(settings);
    std::vector<double> expected(stored.begin(), stored.begin() + 15);
    expected[13] = 7.0;
    EXPECT_EQ(Channel(settings).m_extraParameters, expected);
}

TEST(AdVolCalcDialog, ChangingTheSpeciesRewritesTheTableAndUnitLabels)
{
    CAcquisitionSettings settings = Stored(2);
    CAdVolCalcDialog dialog(nullptr, 2);
    dialog.SetSettings(settings, 2);
    EXPECT_EQ(Label(dialog, CAdVolCalcDialog::ID_GB_ED_UNIT), "uS");
    EXPECT_EQ(Label(dialog, CAdVolCalcDialog::ID_STROKE_VOLUME_UNIT), "uL");
    // A user's edit in row 2, where the rodent preset has 2000. It must survive neither the change
    // to the large animal nor the change back, because choosing a species writes the whole preset
    // again.
    dialog.GetSheet()->SetCellValue(2, 0, "2222");

    ChooseSpecies(dialog, 1);
    EXPECT_EQ(Table(dialog), LARGE_TABLE);
    EXPECT_EQ(RowLabels(dialog), LARGE_LABELS);
    EXPECT_EQ(Label(dialog, CAdVolCalcDialog::ID_GB_ED_UNIT), "mS");
    EXPECT_EQ(Label(dialog, CAdVolCalcDialog::ID_GB_ES_UNIT), "mS");
    EXPECT_EQ(Label(dialog, CAdVolCalcDialog::ID_STROKE_VOLUME_UNIT), "mL");

    ChooseSpecies(dialog, 0);
    EXPECT_EQ(Table(dialog), RODENT_TABLE) << "the edit made before is lost";
    EXPECT_EQ(RowLabels(dialog), RODENT_LABELS);
    EXPECT_EQ(Label(dialog, CAdVolCalcDialog::ID_GB_ES_UNIT), "uS");
}

TEST(AdVolCalcDialog, TheSpeciesGivesTheCodeAndTheUnits)
{
    struct Case
    {
        int sub;
        int line;
        double code;
        const char* units;
    };
    const Case cases[] = {{2, 1, 10, "mL"}, {3, 1, 10, "mS"}, {4, 1, 10, "mS"},
                          {2, 0, 0, "uL"},  {3, 0, 0, "uS"},  {4, 0, 0, "uS"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sub * 10 + c.line);
        // Species 5 is neither of the two codes, so a 0 or 10 read back later can only come from
        // the line chosen in the list.
        CAcquisitionSettings settings = Stored(c.sub, [](CCompChannelSettings& d) { d.SetParameter(2, 5.0); });
        CAdVolCalcDialog dialog(nullptr, c.sub);
        dialog.SetSettings(settings, 2);
        ChooseSpecies(dialog, c.line);
        dialog.GetSettings(settings);
        EXPECT_EQ(Channel(settings).GetParameter(2), c.code);
        EXPECT_EQ(settings.GetComputedUnitsSettings()[2].GetUnits(), c.units);
        EXPECT_EQ(settings.GetComputedUnitsSettings()[2].GetHardwareUnits(), c.units);
    }
}

TEST(AdVolCalcDialog, WhatEachFieldStoresAndWhatTheConductancesKeep)
{
    for (int sub : {2, 3, 4})
    {
        SCOPED_TRACE(sub);
        CAcquisitionSettings settings = Stored(sub, [](CCompChannelSettings& d) {
            d.m_sourceChannels[0] = 0;
            d.m_sourceChannels[1] = 1;
            d.m_sourceChannels[2] = 65;
            // No list of this dialog shows source channel 3, so its 96 must come through
            // GetSettings unchanged for all three sub-types.
            d.m_sourceChannels[3] = 96;
            d.SetParameter(1, 120000.0);
            d.SetParameter(3, 1635.0);
            d.SetParameter(4, 2345.0);
            // All fifteen values are present, so the conductances must keep 25, 0.2 and 2 as they
            // are; the 1.0 fill applies to values that are absent.
            d.m_extraParameters = Concat(RODENT_TABLE, {25.0, 0.2, 2.0});
        });
        CCompChannelSettings before = Channel(settings);
        CAdVolCalcDialog dialog(nullptr, sub);
        dialog.SetSettings(settings, 2);
        EXPECT_EQ(dialog.GetSigmaEpsilon()->GetValue(), 120.0);
        EXPECT_EQ(dialog.GetMagnitudeList()->GetSelection(), 0);
        EXPECT_EQ(dialog.GetPhaseList()->GetSelection(), 1);
        if (sub == 2)
        {
            EXPECT_EQ(dialog.GetPressureList()->GetSelection(), 3);
            EXPECT_EQ(dialog.GetGbEs()->GetValue(), 1635.0);
            EXPECT_EQ(dialog.GetGbEd()->GetValue(), 2345.0);
            EXPECT_EQ(dialog.GetSegmentLength()->GetValue(), 0.5) << "0.2 mm shown at the lower limit";
        }
        else
            EXPECT_EQ(dialog.GetPressureList(), nullptr);

        // List positions are not channel numbers, so a wrong mapping shows here: position 2 must
        // store channel 3, and position 5 channel 128.
        dialog.GetMagnitudeList()->SetSelection(2);  // "Pressure", channel 3
        dialog.GetPhaseList()->SetSelection(5);      // "Calc A", channel 128
        dialog.GetSigmaEpsilon()->SetValue(80.25);
        dialog.GetSheet()->SetCellValue(0, 0, "650");
        dialog.GetSheet()->SetCellValue(5, 1, "0.25");
        if (sub == 2)
        {
            dialog.GetPressureList()->SetSelection(4);  // "Trigger", 96
            dialog.GetGbEs()->SetValue(1500.0);
            dialog.GetGbEd()->SetValue(2500.0);
            dialog.GetStrokeVolume()->SetValue(40.0);
            dialog.GetSegmentLength()->SetValue(5.0);
            dialog.GetBloodResistivity()->SetValue(1.5);
        }
        dialog.GetSettings(settings);

        // Starting from a copy of the stored channel means that any field not listed below must be
        // unchanged. For sub-types 3 and 4 that includes the pressure channel, parameters 3 and 4
        // and elements 12 to 14.
        CCompChannelSettings expected = before;
        expected.m_sourceChannels[0] = 3;
        expected.m_sourceChannels[1] = 128;
        expected.SetParameter(1, 80250.0);
        expected.SetParameter(2, 0.0);
        expected.m_extraParameters[0] = 650.0;
        // Row 5, column 1 is element 2 * 5 + 1 = 11, the last cell of the table.
        expected.m_extraParameters[11] = 0.25;
        if (sub == 2)
        {
            expected.m_sourceChannels[2] = 96;
            expected.SetParameter(3, 1500.0);
            expected.SetParameter(4, 2500.0);
            expected.m_extraParameters[12] = 40.0;
            expected.m_extraParameters[13] = 5.0;
            expected.m_extraParameters[14] = 1.5;
        }
        EXPECT_EQ(Channel(settings), expected);
    }
}

TEST(AdVolCalcDialog, CellsThatAreNoNumberStoreTheFallbacks)
{
    CCompChannelSettings stored;
    CAcquisitionSettings settings = Stored(4);
    CAdVolCalcDialog dialog(nullptr, 4);
    dialog.SetSettings(settings, 2);
    // A number followed by other text counts as no number, so the 12 is not picked out of it. The
    // other three cells try an empty text, plain letters and an overflow.
    dialog.GetSheet()->SetCellValue(1, 0, "12 uS");
    dialog.GetSheet()->SetCellValue(1, 1, "");
    dialog.GetSheet()->SetCellValue(3, 0, "abc");
    dialog.GetSheet()->SetCellValue(3, 1, "1e400");
    dialog.GetSettings(settings);
    const std::vector<double>& x = Channel(settings).m_extraParameters;
    EXPECT_EQ(x[2], 1000.0);
    // The fallbacks are 1000 for a magnitude and 1 for a phase, not the preset's cell: the preset
    // has 3 here and 3000 in element 6. Elements 2 and 7 have equal preset and fallback values, so
    // these two tell the rules apart.
    EXPECT_EQ(x[3], 1.0);
    EXPECT_EQ(x[6], 1000.0);
    EXPECT_EQ(x[7], 1.0) << "a number beyond double's range is none";
    EXPECT_EQ(x[0], 500.0);
}

TEST(AdVolCalcDialog, TheTableReadsTheSameUnderACommaDecimalLocale)
{
    CScopedCommaLocale comma;
    // Without an active comma locale the checks below would pass without testing anything, so the
    // test stops here.
    ASSERT_TRUE(comma.IsActive());
    CAcquisitionSettings settings =
        Stored(3, [](CCompChannelSettings& d) { d.m_extraParameters = Concat(RODENT_TABLE, {1, 1, 1}); });
    CAdVolCalcDialog dialog(nullptr, 3);
    dialog.SetSettings(settings, 2);
    dialog.GetSheet()->SetCellValue(0, 1, "2,75");   // typed as the user writes it
    dialog.GetSettings(settings);
    const std::vector<double>& x = Channel(settings).m_extraParameters;
    EXPECT_EQ(x[1], 2.75);
    // This cell was not touched: the dialog wrote it as text and parsed it again under the comma
    // locale. If writing and reading disagreed on the separator, 0.5 would not come back.
    EXPECT_EQ(x[9], 0.5) << "the shown 0.5 reads back";
}

// The stored channel is not offered (a later computed channel) and the user
// chose nothing, or typed over the list: the stored channel stays, where the
// unchecked read stored the channel of list position -1.
TEST(AdVolCalcDialog, AListWithoutAChosenEntryKeepsTheStoredChannel)
{
    CAcquisitionSettings settings = Stored(2, [](CCompChannelSettings& d) {
        // 131 is the computed channel after the one being edited (130). The offered list ends with
        // Calc A and Calc B, so neither 131 nor the 250 below has an entry to select.
        d.m_sourceChannels[0] = 131;
        d.m_sourceChannels[1] = 1;
        d.m_sourceChannels[2] = 250;
    });
    CAdVolCalcDialog dialog(nullptr, 2);
    dialog.SetSettings(settings, 2);
    EXPECT_EQ(dialog.GetMagnitudeList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.GetPressureList()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(source_channels::Items(*dialog.GetMagnitudeList()),
              (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger", "Calc A", "Calc B"}));
    // The phase list did have its stored channel 1 selected; typing over it takes the selection
    // away, which covers the second way of having no chosen entry.
    source_channels::TypeOver(dialog.GetPhaseList());
    dialog.GetSettings(settings);
    EXPECT_EQ(Channel(settings).m_sourceChannels[0], 131);
    EXPECT_EQ(Channel(settings).m_sourceChannels[1], 1);
    EXPECT_EQ(Channel(settings).m_sourceChannels[2], 250);
}

// A volume calibration without a field factor gives the channel no value; OK
// says why and keeps the dialog open, and a usable one is accepted.
TEST(AdVolCalcDialog, OkRefusesAVolumeCalibrationWithoutAFieldFactor)
{
    struct Case
    {
        double strokeVolume, length, rho, ges, ged;
        const char* reason; // a word of the message; null: accepted
    };
    // The first and last cases differ only in the stroke volume, 0 against 40. The second keeps 40
    // but has both conductances at 0, and the third has a length of 100 and the larger conductance
    // in the end-systolic field.
    const Case cases[] = {
        {0, 5, 1, 1500, 2500, "division by zero"},
        {40, 5, 1, 0, 0, "division by zero"},
        {40, 100, 1, 2500, 1500, "square root of a negative number"},
        {40, 5, 1, 1500, 2500, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strokeVolume + c.length + c.ges);
        CAcquisitionSettings settings = Stored(2);
        CAdVolCalcDialog dialog(nullptr, 2);
        dialog.SetSettings(settings, 2);
        dialog.GetStrokeVolume()->SetValue(c.strokeVolume);
        dialog.GetSegmentLength()->SetValue(c.length);
        dialog.GetBloodResistivity()->SetValue(c.rho);
        dialog.GetGbEs()->SetValue(c.ges);
        dialog.GetGbEd()->SetValue(c.ged);
        // Must exist before the OK event is sent, because it collects the message boxes raised
        // meanwhile. No answers are queued, since no further dialog is expected.
        CDialogAnswers answers;
        dialog.Show();   // without a modal loop an accepted OK hides the dialog
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog.FindWindow(wxID_OK));
        dialog.FindWindow(wxID_OK)->ProcessWindowEvent(ok);
        if (c.reason)
        {
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_NE(answers.messages[0].Find(c.reason), wxNOT_FOUND) << answers.messages[0];
            EXPECT_TRUE(dialog.IsShown());
        }
        else
        {
            EXPECT_TRUE(answers.messages.empty());
            EXPECT_FALSE(dialog.IsShown());
        }
    }
    // The conductances need no field factor.
    CAcquisitionSettings settings = Stored(3);
    CAdVolCalcDialog blood(nullptr, 3);
    blood.SetSettings(settings, 2);
    // An empty text means that the entries are accepted. Sub-type 3 passes with its stored values
    // as they are, without any calibration entries.
    EXPECT_TRUE(blood.CheckEntries().empty());
}

TEST(AdVolCalcDialog, ThePagesHoldTheControlsOfTheSubType)
{
    CAdVolCalcDialog volume(nullptr, 2);
    auto* notebook = dynamic_cast<wxNotebook*>(volume.FindWindow(CAdVolCalcDialog::ID_NOTEBOOK));
    ASSERT_NE(notebook, nullptr);
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetPageText(0), "Settings");
    EXPECT_EQ(notebook->GetPageText(1), "Catheter Calibration");
    // SetSettings has not run on this dialog, so this is the value set on construction. Once
    // filled, the spinner shows parameter 1 divided by 1000, such as 120.0 for a stored 120000.
    EXPECT_EQ(volume.GetSigmaEpsilon()->GetValue(), 120000.0) << "as created";
    for (int id : {10490, 10491, 10492, 10493, 10494, 10495, 10496, 10497, 10499, 10503, 10504, 10505, 10506, 10507})
        EXPECT_NE(volume.FindWindow(id), nullptr) << id;
    CAdVolCalcDialog muscle(nullptr, 4);
    // These ids exist for volume but must be absent for sub-type 4. The other five of the list
    // above (10491 to 10493, 10503 and 10504) are left out because nothing is claimed about them
    // here.
    for (int id : {10490, 10494, 10495, 10496, 10497, 10499, 10505, 10506, 10507})
        EXPECT_EQ(muscle.FindWindow(id), nullptr) << id;
    EXPECT_EQ(muscle.GetStrokeVolume(), nullptr);
    EXPECT_EQ(source_channels::Items(*muscle.GetSpeciesList()), (std::vector<wxString>{"Rodent", "Large Animal"}));

    // Made by its class name: volume, and no controls until created.
    wxObject* made = wxCreateDynamicObject("CAdVolCalcDialog");
    // wxCreateDynamicObject returns null for a class name it does not know, and the cast keeps
    // that null, so the assertion below catches a class that is no longer registered.
    auto* byName = dynamic_cast<CAdVolCalcDialog*>(made);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetSubType(), 2);
    EXPECT_EQ(byName->GetMagnitudeList(), nullptr);
    // The object was only constructed, never created as a window, so it is deleted directly
    // through wxObject's virtual destructor.
    delete made;
}

} // namespace AdVolCalcDialogTestFile
