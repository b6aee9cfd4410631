// The multipoint calibration dialog: what it shows for a stored definition,
// what Fit shows (values worked out by hand: y = 2x through (1,2), (2,4),
// (3,6)), the CSV import, the exports and what OK stores.
#include "channelfunctions/MultiPointCalDlg.h"

#include "../frame/DialogAnswers.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "charts/XYDataChart.h"
#include "computed/KymOnlineExpressionFunctions.h"
#include "shared/AppResources.h"
#include "shared/GridAdapter.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

namespace MultiPointCalDlgTestFile
{
using D = CMultiPointCalDlg;

// Every message stands over the dialog: one with the frame as its parent
// brought the frame up over the modal dialog, which then took every click.
// (The toolkit gives a box the dialog as its parent only while the dialog shows.)
void ExpectMessagesOver(const CDialogAnswers& answers, const wxWindow* dialog)
{
    // Without a message this checks nothing, so callers count the messages themselves, and they
    // must have shown the dialog beforehand.
    for (const wxWindow* parent : answers.parents)
        EXPECT_EQ(parent, dialog);
}

// Builds a calibration definition (type 5). The option is the model's list line, except that a
// polynomial is 100 plus its order. The extra values hold all current values first and then all
// calibrated ones: {1, 2, 3, 2, 4, 6} is (1,2), (2,4), (3,6). The default formula "A" is what the
// fit tests expect to find when a fit changed nothing.
CCompChannelSettings Definition(int32_t sub, std::vector<double> extra, const wxString& formula = "A")
{
    CCompChannelSettings d;
    d.m_functionType = 5;
    d.m_functionOption = sub;
    d.m_extraParameters = extra;
    d.m_expression = formula;
    return d;
}

// A dialog filled from the definition, without a raw display channel.
std::unique_ptr<D, void (*)(D*)> Open(const CCompChannelSettings& d)
{
    // A shown dialog is hidden at once: its deferred destruction must not
    // leave it in front of the windows of later tests.
    std::unique_ptr<D, void (*)(D*)> dialog(new D(nullptr), [](D* p) {
        p->Hide();
        p->Destroy();
    });
    dialog->SetCompChSettingsToDialog(d, nullptr);
    return dialog;
}

// Joins the two cells of each row with a bar, so that a failed comparison prints whole rows.
std::vector<wxString> Rows(const CGridAdapter& table)
{
    std::vector<wxString> cells;
    for (int r = 0; r < table.GetNumberRows(); ++r)
        cells.push_back(table.GetCellValue(r, 0) + "|" + table.GetCellValue(r, 1));
    return cells;
}

TEST(MultiPointCalDlg, ShowsTheStoredDefinition)
{
    struct Case
    {
        const char* name;
        int32_t sub;
        std::vector<double> extra;
        int model, order;
        bool orderShown;
        std::vector<wxString> rows;
    };
    const Case cases[] = {
        {"polynomial of order 4", 104, {}, 1, 4, true, {}},
        {"interpolation", 5, {1, 2, 3, 10, 20, 30}, 5, 2, false,
         {"1.000000|10.000000", "2.000000|20.000000", "3.000000|30.000000"}},
        {"seventh value not shown", 0, {1, 2, 3, 10, 20, 30, 99}, 0, 2, false,
         {"1.000000|10.000000", "2.000000|20.000000", "3.000000|30.000000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto dialog = Open(Definition(c.sub, c.extra));
        EXPECT_EQ(dialog->GetModelList()->GetSelection(), c.model);
        EXPECT_EQ(dialog->GetOrderBox()->GetValue(), c.order);
        EXPECT_EQ(dialog->GetOrderBox()->IsShown(), c.orderShown);
        EXPECT_EQ(Rows(*dialog->GetTable()), c.rows);
        EXPECT_EQ(dialog->GetTable()->GetColLabelValue(0), wxS("Current Value"));
        EXPECT_EQ(dialog->GetEquationBox()->GetValue(), wxS("Equation:"));
        // Without a raw channel there is nothing to measure.
        EXPECT_FALSE(dialog->GetDataChart()->IsShown());
    }
}

TEST(MultiPointCalDlg, FitShowsFormulaEquationAndFiguresInAnyLocale)
{
    // Set before the dialog is made, so that filling, fitting and formatting all run under the
    // decimal comma. The expected texts still have points, as the formula must.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    struct Case
    {
        const char* name;
        int model, order;
        std::vector<double> extra;
        wxString formula, equation, r, error;
        bool rShown;
        int orderAfter;
        wxString message;
    };
    // Four points do not carry order 5: the fit falls back to 2 and the order box shows it. The
    // curve 1 + 2x - 0.5x² meets them exactly, for instance 1 + 8 - 8 = 1 at x = 4. Equal
    // calibrated values have no spread to correlate, and R is shown as 0; equal current values
    // allow no slope at all and are refused. A single row is passed over without any message.
    const Case cases[] = {
        {"line", 0, 2, {1, 2, 3, 2, 4, 6}, "2.000000*A+0.000000", "Equation: y = 2.000000x + 0.000000",
         "R Value = 1.000000", "Sum of Squared Errors = 0.000000", true, 2, ""},
        {"equal calibrated values: R 0", 0, 2, {1, 2, 3, 5, 5, 5}, "0.000000*A+5.000000",
         "Equation: y = 0.000000x + 5.000000", "R Value = 0.000000", "Sum of Squared Errors = 0.000000", true, 2,
         ""},
        {"order 5 on four rows fits order 2", 1, 5, {0, 1, 2, 4, 1, 2.5, 3, 1}, "1.000000+A*2.000000+A*A*-0.500000",
         "Equation: y = 1.000000+2.000000x^1+-0.500000x^2", " ", "Sum of Squared Errors = 0.000000", false, 2, ""},
        {"logarithm of 0", 2, 2, {0, 1, 2, 1, 2, 3}, "A", "Equation:", " ", " ", true, 2,
         "Log functions take only positive numbers"},
        {"equal current values", 0, 2, {2, 2, 2, 1, 2, 3}, "A", "Equation:", " ", " ", true, 2,
         "These points give no usable fit of this model; the formula is unchanged."},
        // The worked example of the exponential with offset (e^x + 1 at x = 0 ... 4):
        // the end points' sum 57.599998 in single precision gives c = -18.972491,
        // a = 17.710865 (numpy, float32); a double sum would give -18.972489.
        {"exponential with offset", 4, 2, {0, 1, 2, 3, 4, 2, 3.718, 8.389, 21.09, 55.6},
         "17.710865*exp(0.310561*A)+-18.972491", "Equation: y = 17.710865exp(0.310561x)+ -18.972491",
         "R Value = 0.943638", "Sum of Squared Errors = 243.285097", true, 2, ""},
        // A calibrated 0 is refused, though the offset -13 would leave y - c positive.
        {"exponential with offset of 0", 4, 2, {0, 1, 2, 3, 4, 0, 2, 5, 12, 30}, "A", "Equation:", " ", " ", true, 2,
         "Log functions take only positive numbers"},
        // Values all positive, the offset 32 / 7 above the first: no formula with nan.
        {"offset above a calibrated value", 4, 2, {0, 1, 2, 3, 1, 5, 4, 1}, "A", "Equation:", " ", " ", true, 2,
         "These points give no usable fit of this model; the formula is unchanged."},
        {"interpolation keeps the formula", 5, 2, {1, 3, 10, 30}, "A", "", " ", " ", true, 2, ""},
        {"one row does nothing", 0, 2, {1, 2}, "A", "Equation:", " ", " ", true, 2, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Turns the row's model into the stored option, for example model 1 with order 5 into 105.
        auto dialog = Open(Definition(c.model == 1 ? 100 + c.order : c.model, c.extra));
        // Must come before the fit: the parent check at the end of the loop holds only for
        // messages raised while the dialog shows.
        dialog->Show();
        CDialogAnswers answers;
        wxCommandEvent fit(wxEVT_BUTTON, D::ID_FIT);
        dialog->ProcessWindowEvent(fit);
        EXPECT_EQ(dialog->GetFormula(), c.formula);
        EXPECT_EQ(dialog->GetEquationBox()->GetValue(), c.equation);
        EXPECT_EQ(dialog->GetRLabel()->GetLabel(), c.r);
        EXPECT_EQ(dialog->GetErrorLabel()->GetLabel(), c.error);
        // The R value is hidden only for the polynomial; the other models keep the label, blank
        // when there is no result.
        EXPECT_EQ(dialog->GetRLabel()->IsShown(), c.rShown);
        EXPECT_EQ(dialog->GetOrderBox()->GetValue(), c.orderAfter);
        if (c.message.empty())
            EXPECT_TRUE(answers.messages.empty());
        else
            EXPECT_EQ(answers.messages, std::vector<wxString>{c.message});
        ExpectMessagesOver(answers, dialog.get());
    }
}

TEST(MultiPointCalDlg, InterpolationPlotsPointsAndSegments)
{
    // Two points, (1,10) and (3,30), with no formula to compute: the plot is the points and the
    // straight piece between them.
    auto dialog = Open(Definition(5, {1, 3, 10, 30}));
    dialog->FitTable();
    ASSERT_EQ(dialog->GetPointSeries().size(), 2u);
    // Points are plotted as fractions of an axis that runs from the smallest value to 1.1 times
    // the largest plus 0.00001. For x this is 2 / 2.30001 and for y 20 / 23.00001, both about
    // 0.87. The small addition keeps the divisor from being zero when all values are 0.
    EXPECT_NEAR(dialog->GetPointSeries()[1].x, 2 / (1.1 * 3 + 0.00001 - 1), 1e-12);
    EXPECT_NEAR(dialog->GetPointSeries()[1].y, 20 / (1.1 * 30 + 0.00001 - 10), 1e-12);
    EXPECT_EQ(dialog->GetLineSeries().size(), 2u);
    EXPECT_EQ(dialog->GetXYChart()->GetSeriesColours()[1], wxColour(192, 192, 192));
}

TEST(MultiPointCalDlg, ImportReplacesTheTable)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    CTempDir dir;
    const std::string path = dir.Str() + "/points.csv";
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // imported. The heading, the lone "3" and the blank line are not pairs and are skipped; of "2,
    // 20, x" the space and the third field are dropped. 1.5 must be read with its point although
    // the locale uses a comma.
    std::ofstream(path) << "Current,Calibrated\n0,0\n1.5,10\n2, 20, x\n3\n\n";
    // Starts with the row (7,8), so an import that appended instead of replacing would show.
    auto dialog = Open(Definition(0, {7, 8}));
    dialog->Show();
    CDialogAnswers answers;
    EXPECT_TRUE(dialog->ImportTable(path));
    // Imported cells keep the text of the file, "1.5", unlike cells filled from a definition,
    // which have six decimals.
    EXPECT_EQ(Rows(*dialog->GetTable()), (std::vector<wxString>{"0|0", "1.5|10", "2|20"}));

    // Neither a missing file nor one without a pair loses the table.
    const std::string empty = dir.Str() + "/empty.csv";
    std::ofstream(empty) << "a,b\n";
    EXPECT_FALSE(dialog->ImportTable(empty));
    EXPECT_FALSE(dialog->ImportTable(dir.Str() + "/missing.csv"));
    EXPECT_EQ(Rows(*dialog->GetTable()), (std::vector<wxString>{"0|0", "1.5|10", "2|20"}));
    // The collector has stood since before the first import, so two messages also mean that the
    // successful import raised none.
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_TRUE(answers.messages[0].Contains("empty.csv")) << answers.messages[0];
    EXPECT_TRUE(answers.messages[1].Contains("missing.csv")) << answers.messages[1];
    ExpectMessagesOver(answers, dialog.get());
}

TEST(MultiPointCalDlg, ExportsTextAndPictures)
{
    CTempDir dir;
    auto dialog = Open(Definition(0, {1, 2, 3, 2, 4, 6}));
    // Fitted first, because the export writes the equation, R and error lines below the table.
    dialog->FitTable();
    dialog->Show();
    CDialogAnswers answers;
    // A name typed with .csv is written as .txt.
    EXPECT_TRUE(dialog->ExportTable(wxString::FromUTF8(dir.Str() + "/table.csv"), D::EXPORT_TEXT));
    EXPECT_EQ(answers.messages, std::vector<wxString>{"File Exported."});
    // Opened as binary so that the line ends are compared as written; text mode on Windows would
    // turn each "\r\n" into "\n".
    std::ifstream in(dir.Str() + "/table.txt", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Current Value\tCalibrated Value\r\n1.000000\t2.000000\r\n2.000000\t4.000000\r\n"
                    "3.000000\t6.000000\r\n\r\nEquation: y = 2.000000x + 0.000000\r\nR Value = 1.000000\r\n"
                    "Sum of Squared Errors = 0.000000\r\n");

    // A folder that does not exist: an error, never "File Exported.".
    answers.messages.clear();
    EXPECT_FALSE(dialog->ExportTable(wxString::FromUTF8(dir.Str() + "/no/such/table"), D::EXPORT_TEXT));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0], wxS("File Exported."));
    ExpectMessagesOver(answers, dialog.get());

}

TEST(MultiPointCalDlg, DeleteRowsAsksFirst)
{
    for (const int answer : {wxID_YES, wxID_NO})
    {
        auto dialog = Open(Definition(0, {1, 2, 3, 4, 10, 20, 30, 40}));
        dialog->GetTable()->SelectRow(1);
        // The second argument adds this row to the selection instead of replacing row 1. Rows
        // count from 0 here and from 1 in the question, hence "2 through 3".
        dialog->GetTable()->SelectRow(2, true);
        CDialogAnswers answers;
        // Queued before the menu event, because the question is asked and answered while that
        // event is being handled.
        answers.answers.push_back(CDialogAnswers::Reply(answer));
        wxCommandEvent menu(wxEVT_MENU, D::ID_DELETE_ROWS);
        dialog->ProcessWindowEvent(menu);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], wxS("Delete Rows 2 through 3?"));
        // Yes removes the two selected rows of four; No leaves all four.
        EXPECT_EQ(dialog->GetTable()->GetNumberRows(), answer == wxID_YES ? 2 : 4);
        if (answer == wxID_YES)
            EXPECT_EQ(Rows(*dialog->GetTable()), (std::vector<wxString>{"1.000000|10.000000", "4.000000|40.000000"}));
    }
    // Nothing selected: no question, no change.
    auto dialog = Open(Definition(0, {1, 2, 10, 20}));
    CDialogAnswers answers;
    // No reply is queued, as no question may come.
    dialog->DeleteSelectedRows();
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(dialog->GetTable()->GetNumberRows(), 2);
}

TEST(MultiPointCalDlg, OkStoresModelFormulaPointsAndUnits)
{
    struct Case
    {
        const char* name;
        int button;
        // What the user does in the open dialog before the button is pressed.
        std::function<void(D&)> user;
        int32_t sub;
        wxString formula;
        std::vector<double> extra;
        wxString units;
    };
    const Case cases[] = {
        {"fitted line", wxID_OK,
         [](D& d) {
             d.GetModelList()->SetSelection(0);
             d.FitTable();
         },
         0, "2.000000*A+0.000000", {1, 2, 3, 2, 4, 6}, "mmHg"},
        {"another model without Fit keeps the formula", wxID_OK,
         [](D& d) { d.GetModelList()->SetSelection(3); }, 3, "1.5*A", {1, 2, 3, 2, 4, 6}, "mmHg"},
        {"polynomial of order 3", wxID_OK,
         [](D& d) {
             d.GetModelList()->SetSelection(1);
             d.GetOrderBox()->SetValue(3);
         },
         103, "1.5*A", {1, 2, 3, 2, 4, 6}, "mmHg"},
        {"Convert with empty boxes adds an empty row, which is no point", wxID_OK,
         [](D& d) {
             wxCommandEvent convert(wxEVT_BUTTON, D::ID_CONVERT);
             d.ProcessWindowEvent(convert);
             EXPECT_EQ(d.GetTable()->GetNumberRows(), 4);
             dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(D::ID_UNITS, &d))->SetValue("kPa");
         },
         2, "1.5*A", {1, 2, 3, 2, 4, 6}, "kPa"},
        {"cancel", wxID_CANCEL, [](D& d) { d.GetTable()->SetCellValue(0, 0, "9"); }, 2, "1.5*A", {1, 2, 3, 2, 4, 6},
         "V"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings;
        // Two channels, with the second one edited, so that the first can show at the end that it
        // was left alone.
        settings.GetCompChannelSettings().resize(2);
        settings.GetComputedUnitsSettings().resize(2);
        settings.GetComputedUnitsSettings()[1].SetUnits("V");
        CChannelUnitsSettings sourceUnits;
        sourceUnits.SetUnits("mmHg");
        CCompChannelSettings& stored = settings.GetCompChannelSettings()[1];
        // Replaces the whole definition, so the source units and channel are set after it.
        stored = Definition(2, {1, 2, 3, 2, 4, 6}, "1.5*A");
        // Only the address is kept, so sourceUnits has to live until Edit has returned.
        stored.m_sourceUnits[0] = &sourceUnits;
        stored.m_sourceChannels[0] = 3;
        CDialogAnswers answers;
        // Capturing by reference is sound here because the reply runs inside the Edit call below,
        // while the case still exists. Another kind of dialog is answered with wxID_ABORT, which
        // matches neither expected button.
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* d = dynamic_cast<D*>(dialog);
            if (!d)
                return static_cast<int>(wxID_ABORT);
            c.user(*d);
            return c.button;
        });
        EXPECT_EQ(D::Edit(nullptr, settings, 1, nullptr), c.button);
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        EXPECT_EQ(d.m_functionOption, c.sub);
        EXPECT_EQ(d.m_expression, c.formula);
        EXPECT_EQ(d.m_extraParameters, c.extra);
        EXPECT_EQ(d.m_functionType, 5);
        EXPECT_EQ(d.m_sourceChannels[0], 3);
        EXPECT_EQ(settings.GetComputedUnitsSettings()[1].GetUnits(), c.units);
        // The neighbouring channel still equals a freshly made definition.
        EXPECT_EQ(settings.GetCompChannelSettings()[0], CCompChannelSettings());
    }
}

TEST(MultiPointCalDlg, OkRefusesACellThatIsNoNumber)
{
    auto dialog = Open(Definition(0, {1, 2, 10, 20}));
    // The letter O stands in place of a zero. Cell (1, 1) is in the second row, which the message
    // counts from 1.
    dialog->GetTable()->SetCellValue(1, 1, "2O");
    CDialogAnswers answers;
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    // The event goes straight to the dialog, so the OK handling is tested without a modal loop.
    dialog->ProcessWindowEvent(ok);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxS("Row 2: \"2O\" is not a number."));
}

// The fitted formula, stored under a comma-decimal locale, is one the channel
// computes with: y = 2x + 1 gives 6 at 2.5 (a formula written "2,000000*A"
// would not compile and the channel would pass the raw 2.5 through).
TEST(MultiPointCalDlg, StoredFitCalibratesTheChannelInAnyLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    CAcquisitionSettings settings;
    settings.GetCompChannelSettings().resize(1);
    settings.GetComputedUnitsSettings().resize(1);
    // The points are (0,1), (1,3) and (2,5), hence slope 2 and offset 1.
    settings.GetCompChannelSettings()[0] = Definition(0, {0, 1, 2, 1, 3, 5});
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        // A cast to a reference throws when another kind of dialog has opened, so the test cannot
        // go on with the wrong one.
        dynamic_cast<D&>(*dialog).FitTable();
        return static_cast<int>(wxID_OK);
    });
    D::Edit(nullptr, settings, 0, nullptr);
    CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
    EXPECT_EQ(d.m_expression, wxS("2.000000*A+1.000000"));
    // Built from the stored definition, as this is where the formula text has to compile: 2 * 2.5
    // + 1 = 6.
    CKymOnlineMultipointCalData channel(d);
    EXPECT_FLOAT_EQ(channel.CalculateValue(2.5f), 6.0f);
}

// Without a document there is no raw channel to calibrate.
TEST(MultiPointCalDlg, DispatcherNeedsTheRawChannel)
{
    CAcquisitionSettings settings;
    settings.GetCompChannelSettings().resize(1);
    settings.GetComputedUnitsSettings().resize(1);
    settings.GetCompChannelSettings()[0] = Definition(0, {});
    CDialogAnswers answers;
    // Channel 128 is the first computed channel. No reply is queued, since the message is expected
    // in place of the dialog.
    AppResources::OnFnSetup(&settings, 128, nullptr, nullptr);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxS("Raw Data Channel is not available."));
}
} // namespace MultiPointCalDlgTestFile

namespace MultiPointCalDlgTestFile
{
// The fit row as the user sees it, for each model chosen in turn: "to data"
// stands in the row of the model list, beside it, never above it, whether the
// order controls are shown (polynomial) or not.
TEST(MultiPointCalDlg, TheFitRowsLabelStaysInItsRowForEveryModel)
{
    // Opens with the straight line, so the order controls start hidden and the first model chosen
    // below has to bring them in.
    auto dialog = Open(Definition(0, {1, 2, 3, 10, 20, 30}));
    dialog->Show();
    wxStaticText* toData = nullptr;
    // The label is found by its text among the dialog's direct children.
    for (wxWindow* child : dialog->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == wxS("to data"))
            toData = text;
    ASSERT_NE(toData, nullptr);
    wxComboBox* models = dialog->GetModelList();
    // The polynomial is entered three times, twice from a model without an order, and left each
    // time, so both the appearing and the disappearing of the order controls are laid out.
    for (int model : {1, 0, 1, 5, 2, 1, 3})
    {
        SCOPED_TRACE(model);
        models->SetSelection(model);
        // Selecting from code sends no event, so the dialog learns of the new model, and lays the
        // row out again, only through this one.
        wxCommandEvent chosen(wxEVT_COMBOBOX, models->GetId());
        chosen.SetEventObject(models);
        chosen.SetInt(model);
        models->GetEventHandler()->ProcessEvent(chosen);
        // Lets waiting layout and size events be handled before anything is measured; positions
        // read too early could be those of the previous model.
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
        const wxRect row = models->GetScreenRect();
        const wxRect label = toData->GetScreenRect();
        EXPECT_TRUE(toData->IsShownOnScreen());
        // The middle is compared, not the edges, because a label and a combo box differ in height.
        const int middle = label.y + label.height / 2;
        EXPECT_GE(middle, row.y) << "above the row";
        EXPECT_LE(middle, row.GetBottom()) << "below the row";
        EXPECT_GT(label.x, models->GetScreenRect().GetRight()) << "beside the list";
        if (dialog->GetOrderBox()->IsShown())
            EXPECT_GT(label.x, dialog->GetOrderBox()->GetScreenRect().GetRight()) << "after the order";
        // Every control of the row gets the room its text needs, inside the window:
        // squeezed, "of order" and "to data" were drawn over each other.
        const wxRect inside = dialog->GetClientRect();
        for (wxWindow* control : dialog->GetChildren())
        {
            // Leaves out hidden controls, those wholly above or below the row, and windows of
            // their own that merely have the dialog as parent.
            if (!control->IsShown() || control->GetScreenRect().GetBottom() < row.y ||
                control->GetScreenRect().y > row.GetBottom() || control->IsTopLevel())
                continue;
            // Relative to the dialog, like the client area it is compared with; the screen
            // rectangles used above would not fit that comparison.
            const wxRect at = control->GetRect();
            EXPECT_GE(at.width, control->GetBestSize().x) << control->GetClassInfo()->GetClassName();
            EXPECT_LE(at.GetRight(), inside.GetRight()) << control->GetClassInfo()->GetClassName();
        }
    }
}
} // namespace MultiPointCalDlgTestFile
