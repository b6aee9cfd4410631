// The vessel normalisation dialog over a force channel's stored points: what it
// opens with, what its table and labels show after a fit (expected values from an
// independent numpy computation), deleting and editing rows, and what OK stores.
#include "charts/NormalizationDialog.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "support/CapturingLog.h"
#include "../frame/DialogAnswers.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace NormalizationDialogTestFile
{

namespace
{
// Each test opens the dialog over settings the fixture owns, drives it by posted events and reads
// its controls or m_settings back. Open replaces m_dialog without destroying the one before, so a
// test that opens several must destroy each and null the pointer itself.
class NormalizationDialogTest : public ::testing::Test
{
protected:
    // SetActiveTarget hands back the target it replaces. TearDown must put that one back, as the
    // log would otherwise keep pointing at m_log after the fixture is gone.
    void SetUp() override { m_old_log = wxLog::SetActiveTarget(&m_log); }
    void TearDown() override
    {
        if (m_dialog)
        {
            m_dialog->Hide();
            m_dialog->Destroy();
        }
        wxLog::SetActiveTarget(m_old_log);
    }
    // The settings are filled before SetData, which takes the points and parameters from the
    // channel built around them. All three lists are overwritten, so nothing a former case stored
    // leaks into the next.
    void Open(std::vector<float> x, std::vector<float> f, std::vector<float> parameters)
    {
        m_settings.SetNormalizationMicrometer(x);
        m_settings.SetNormalizationForce(f);
        m_settings.SetNormalizationParameters(parameters);
        m_channel = std::make_unique<CDisplayChannel>(0, 0, &m_settings);
        m_dialog = new CNormalizationDialog(nullptr);
        m_dialog->SetData(m_channel.get());
    }
    // Gives null when no child has the id or the child is of another class, so T must match the
    // control.
    template <typename T> T* Find(int id) { return wxDynamicCast(m_dialog->FindWindow(id), T); }
    wxGrid* Table() { return Find<wxGrid>(CNormalizationDialog::ID_TABLE); }
    wxString Label(int id) { return Find<wxStaticText>(id)->GetLabel(); }
    std::vector<wxString> Column(int column)
    {
        std::vector<wxString> out;
        for (int row = 0; row < Table()->GetNumberRows(); ++row)
            out.push_back(Table()->GetCellValue(row, column));
        return out;
    }
    // Sends the click straight to the dialog's handler. It has run by the time this returns, so
    // labels and table can be read at once.
    void Press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dialog->FindWindow(id));
        m_dialog->GetEventHandler()->ProcessEvent(click);
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    // Declared before m_channel, which holds on to its address, so that the channel is destroyed
    // first.
    CChannelUnitsSettings m_settings;
    std::unique_ptr<CDisplayChannel> m_channel;
    CNormalizationDialog* m_dialog = nullptr;
};

// Five points of one stretch: X the micrometer readings, F the forces. The first pair is the
// reference the others are measured against.
const std::vector<float> X = {0, 50, 100, 150, 200};
const std::vector<float> F = {0.5f, 0.6f, 0.8f, 1.2f, 2.0f};
} // namespace

TEST_F(NormalizationDialogTest, OpensWithTheStoredPointsAndStoresThemOnOK)
{
    struct Case
    {
        const char* name;
        std::vector<float> x, f, parameters;
        int rows;
        double target, length;
        int ratio;
        std::vector<float> stored_parameters;   // after OK, controls untouched
    };
    // Without parameters the defaults show. The third case stores a wire of 25, yet 40 is shown
    // and stored; the ratio 70.9 loses its fraction and becomes 70.
    const std::vector<Case> cases = {
        {"no points, no parameters", {}, {}, {}, 0, 13.3, 1.0, 90, {13.3f, 40, 1, 90, 0}},
        {"unequal lists cut to the shorter", {1, 2, 3}, {4, 5}, {}, 2, 13.3, 1.0, 90, {13.3f, 40, 1, 90, 0}},
        {"stored parameters, fifth kept", X, F, {20.5f, 25, 2.5f, 70.9f, 7}, 5, 20.5, 2.5, 70, {20.5f, 40, 2.5f, 70, 7}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(c.x, c.f, c.parameters);
        EXPECT_EQ(Table()->GetNumberRows(), c.rows);
        EXPECT_EQ(Find<wxSpinCtrl>(CNormalizationDialog::ID_WIRE_DIAMETER)->GetValue(), 40);
        EXPECT_NEAR(Find<wxSpinCtrlDouble>(CNormalizationDialog::ID_TARGET_PRESSURE)->GetValue(), c.target, 1e-5);
        EXPECT_NEAR(Find<wxSpinCtrlDouble>(CNormalizationDialog::ID_TISSUE_LENGTH)->GetValue(), c.length, 1e-5);
        EXPECT_EQ(Find<wxSpinCtrl>(CNormalizationDialog::ID_RATIO)->GetValue(), c.ratio);
        // Despite its name this writes the dialog's values into the channel's settings, which are
        // m_settings here.
        m_dialog->GetSettings(m_channel.get());
        const size_t n = static_cast<size_t>(c.rows);
        // The stored lists are cut as the table is: {1, 2, 3} against {4, 5} leaves {1, 2} and {4,
        // 5}.
        EXPECT_EQ(m_settings.GetNormalizationMicrometer(), std::vector<float>(c.x.begin(), c.x.begin() + n));
        EXPECT_EQ(m_settings.GetNormalizationForce(), std::vector<float>(c.f.begin(), c.f.begin() + n));
        const std::vector<float>& stored = m_settings.GetNormalizationParameters();
        ASSERT_EQ(stored.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(stored[i], c.stored_parameters[i], 1e-5) << "parameter " << i;
        m_dialog->Hide();
        m_dialog->Destroy();
        // Nulled so that TearDown does not destroy the same dialog a second time.
        m_dialog = nullptr;
    }
}

TEST_F(NormalizationDialogTest, FitShowsTheEquationIC100AndTheMicrometerSetting)
{
    Open(X, F, {13.3f, 40, 2.0f, 90, 0});
    // Pressures with the wire of 40 microns (numpy): row 0 is the reference.
    EXPECT_EQ(Column(0)[1], "50.000000");
    // The figures agree with 1000 x 2 pi x (F - F0) / (2 x length x IC), where IC = 2X + 205.66.
    // For X = 50 the force gain is 0.1, the length 2 and IC 305.66, which gives 0.513897. The
    // reference has no gain, hence 0.
    EXPECT_EQ(Column(2), (std::vector<wxString>{"0.000000", "0.513897", "1.161649", "2.174484", "3.890269"}));
    Press(CNormalizationDialog::ID_FIT);
    EXPECT_EQ(Label(CNormalizationDialog::ID_EQUATION), "Equation: y = 0.001767exp(0.008971x)");
    // With the ratio at 90, IC1 is 0.9 of IC100, about 516, and the micrometer setting (516 -
    // 205.66) / 2, about 155.
    EXPECT_EQ(Label(CNormalizationDialog::ID_RESULT), "IC100= 574, IC1 = 516, Micrometer = 155");
    // The axis ends agree with 5% beyond the fitted points: 0.95 x 305.66 = 290.4 and 1.05 x
    // 605.66 = 635.9. The reference, at 205.66, lies outside.
    EXPECT_EQ(Label(CNormalizationDialog::ID_X_MIN), " 290");
    EXPECT_EQ(Label(CNormalizationDialog::ID_X_MAX), " 636");
    EXPECT_EQ(Label(CNormalizationDialog::ID_X_TITLE), wxString::FromUTF8("IC(\xC2\xB5m"));

    // A lower ratio refits at once: IC1 = 0.5 x 574, micrometer (287 - 205.66) / 2.
    Find<wxSpinCtrl>(CNormalizationDialog::ID_RATIO)->SetValue(50);
    // SetValue on a spin control sends no event, so the change is announced by hand.
    wxSpinEvent ratio(wxEVT_SPINCTRL, CNormalizationDialog::ID_RATIO);
    m_dialog->GetEventHandler()->ProcessEvent(ratio);
    EXPECT_EQ(Label(CNormalizationDialog::ID_RESULT), "IC100= 574, IC1 = 287, Micrometer = 40");
}

TEST_F(NormalizationDialogTest, ReadingsWithoutFitSayWhy)
{
    struct Case
    {
        const char* name;
        std::vector<float> x, f;
        wxString shown;
        bool logged;
    };
    // Three ways to have no fit: too few points, no spread in the readings to take a slope from,
    // and a last force equal to the reference, whose gain of 0 has no logarithm. Only the last
    // also raises a message box.
    const std::vector<Case> cases = {
        {"reference and one step", {0, 50}, {1, 2}, "The fit needs the reference point and at least two more points.",
         false},
        {"equal readings", {0, 50, 50}, {1, 2, 3}, "The micrometer readings after the reference must not all be equal.",
         false},
        {"force not above the reference", {0, 50, 100}, {1, 2, 1}, "Log functions take only positive numbers", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Open(c.x, c.f, {13.3f, 40, 2.0f, 90, 0});
        m_dialog->Show();
        // Made anew for each case, so its messages are those of this one press.
        CDialogAnswers answers;
        Press(CNormalizationDialog::ID_FIT);
        EXPECT_EQ(Label(CNormalizationDialog::ID_EQUATION), c.shown);
        EXPECT_EQ(Label(CNormalizationDialog::ID_RESULT), "Micrometer X1 :");
        EXPECT_EQ(answers.messages, c.logged ? std::vector<wxString>{"Log functions take only positive numbers"}
                                             : std::vector<wxString>{});
        // Over the modal dialog: a box of the frame's brought the frame up over it.
        for (const wxWindow* parent : answers.parents)
            EXPECT_EQ(parent, m_dialog);
        m_dialog->Hide();
        m_dialog->Destroy();
        m_dialog = nullptr;
    }
}

TEST_F(NormalizationDialogTest, DeletedAndEditedRowsAreWhatOKStores)
{
    Open(X, F, {13.3f, 40, 2.0f, 90, 0});
    Table()->SelectRow(1);
    // The true adds row 3 to the selection; without it row 1 would be deselected and only one
    // point deleted.
    Table()->SelectRow(3, true);
    Press(CNormalizationDialog::ID_DELETE_POINT);
    EXPECT_EQ(Column(0), (std::vector<wxString>{"0.000000", "100.000000", "200.000000"}));
    // After the deletion row 2 is the former 200 reading, still paired with its force of 2.0.
    Table()->SetCellValue(2, 0, " 250 um ");   // the leading number counts
    m_dialog->GetSettings(m_channel.get());
    EXPECT_EQ(m_settings.GetNormalizationMicrometer(), (std::vector<float>{0, 100, 250}));
    EXPECT_EQ(m_settings.GetNormalizationForce(), (std::vector<float>{0.5f, 0.8f, 2.0f}));

    // A cell that is no number keeps the dialog open with the row named.
    Table()->SetCellValue(1, 1, "abc");
    // 0 is neither wxID_OK nor wxID_CANCEL, so finding it unchanged at the end shows that OK did
    // not close the dialog.
    m_dialog->SetReturnCode(0);
    m_dialog->Show();
    CDialogAnswers answers;
    Press(wxID_OK);
    // The message counts rows from 1, so grid row 1 is named as row 2.
    EXPECT_EQ(answers.messages, std::vector<wxString>{"Row 2: the micrometer reading or the force is not a number."});
    ASSERT_EQ(answers.parents.size(), 1u);
    EXPECT_EQ(answers.parents[0], m_dialog);
    EXPECT_EQ(m_dialog->GetReturnCode(), 0);
}

}
