// The smoothing set-up dialog: what it shows for a stored definition (and the
// order of 2 it writes into the definition), what the user's choices store, the
// refusal of a Savitzky-Golay fit that cannot be made, and the dispatcher road.
#include "channelfunctions/SmoothingDialog.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace SmoothingDialogTestFile
{
using namespace setup_harness;
using D = CSmoothingDialog;

// A smoothing channel: polynomial order, window length, type.
auto Stored(double order, double window, double type)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 8;
        d.m_sourceChannels[0] = 0;
        d.m_parameters[0] = order;
        d.m_parameters[1] = 9.0;
        d.m_parameters[2] = window;
        d.m_parameters[3] = type;
    };
}

// The defaults a new smoothing channel gets: moving average over 3 points.
const auto NEW_SMOOTHING = Stored(1, 3, 0);

// Picks a type in the list as the user does (the list's event is sent).
Action Choose(int line)
{
    return [line](wxWindow* w) {
        if (!Select(line)(w))
            return false;
        wxCommandEvent selected(wxEVT_COMBOBOX, w->GetId());
        selected.SetEventObject(w);
        w->ProcessWindowEvent(selected);
        return true;
    };
}

TEST(SmoothingDialog, FillShowsTheDefinition)
{
    const std::vector<FillCase> table = {
        {"new: moving average", NEW_SMOOTHING, D::ID_TYPE, "0"},
        {"new: 1 point on each side", NEW_SMOOTHING, D::ID_POINTS, "1"},
        {"new: order raised to 2", NEW_SMOOTHING, D::ID_ORDER, "2"},
        {"even window 10 shows 4 points", Stored(2, 10, 1), D::ID_POINTS, "4"},
        {"2nd derivative", Stored(4, 11, 3), D::ID_TYPE, "3"},
        {"order 4", Stored(4, 11, 3), D::ID_ORDER, "4"},
        {"order 9 held to 6", Stored(9, 31, 1), D::ID_ORDER, "6"},
        {"type 5 is none", Stored(2, 11, 5), D::ID_TYPE, "-1"},
    };
    RunFill<D>(table, [] { return new D(nullptr); });

    // The order control serves the Savitzky-Golay types only.
    for (const double type : {0.0, 2.0})
    {
        CAcquisitionSettings settings = MakeSettings(3, 1, Stored(2, 5, type));
        D dialog(nullptr);
        dialog.SetSettings(settings, 1);
        EXPECT_EQ(dialog.GetOrderSpin()->IsEnabled(), type != 0.0);
        EXPECT_EQ(dialog.GetOrderLabel()->IsEnabled(), type != 0.0);
        Choose(type == 0.0 ? 1 : 0)(dialog.GetTypeList());
        EXPECT_EQ(dialog.GetOrderSpin()->IsEnabled(), type == 0.0);
        EXPECT_EQ(dialog.GetOrderLabel()->IsEnabled(), type == 0.0);
    }
    // Choosing the 3rd derivative raises the order to 3; the 1st keeps it.
    CAcquisitionSettings settings = MakeSettings(3, 1, Stored(2, 11, 0));
    D dialog(nullptr);
    dialog.SetSettings(settings, 1);
    Choose(2)(dialog.GetTypeList());
    EXPECT_EQ(dialog.GetOrderSpin()->GetValue(), 2);
    Choose(4)(dialog.GetTypeList());
    EXPECT_EQ(dialog.GetOrderSpin()->GetValue(), 3);
}

TEST(SmoothingDialog, ControlsWriteTheirParameters)
{
    const Action untouched = [](wxWindow*) { return true; };
    const std::vector<ReadBackCase> table = {
        {"5 points on each side: window 11", NEW_SMOOTHING, D::ID_POINTS, Spin(5), Param(2), 11},
        {"2nd derivative", Stored(4, 11, 0), D::ID_TYPE, Choose(3), Param(3), 3},
        {"order 4", Stored(2, 11, 3), D::ID_ORDER, Spin(4), Param(0), 4},
        {"even window 10 written back as 9", Stored(2, 10, 1), D::ID_TYPE, untouched, Param(2), 9},
        {"moving average stores the order too", NEW_SMOOTHING, D::ID_POINTS, untouched, Param(0), 2},
        {"second parameter untouched", NEW_SMOOTHING, D::ID_TYPE, Choose(1), Param(1), 9},
    };
    RunReadBack<D>(table, [] { return new D(nullptr); });
}

TEST(SmoothingDialog, OrderOfTwoStaysAfterCancel)
{
    CAcquisitionSettings settings = MakeSettings(2, 1, NEW_SMOOTHING);
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Smoothing Dialog");
    EXPECT_EQ(settings.GetCompChannelSettings()[1].m_parameters[0], 2.0);
    EXPECT_EQ(settings.GetCompChannelSettings()[1].m_parameters[2], 3.0);
}

// The user's road of the worked example: 2nd derivative, 5 points on each side,
// order 4, OK. And the fits that cannot be made: OK says why and stays open.
TEST(SmoothingDialog, OKStoresAFitThatCanBeMade)
{
    struct Row
    {
        const char* name;
        int type, points, order;
        const char* message; // empty: OK ends the dialog
        double window;       // stored after the dialog
    };
    const Row table[] = {
        {"2nd derivative, 5 points, order 4", 3, 5, 4, "", 11},
        {"order 2 over 3 points", 1, 1, 2, "", 3},
        {"order 4 over 5 points", 2, 2, 4, "", 5},
        {"moving average ignores the order", 0, 1, 6, "", 3},
        {"order 3 over 3 points", 1, 1, 3, "A polynomial of order 3 needs at least 2 points on each side.", 3},
        {"order 6 over 5 points", 1, 2, 6, "A polynomial of order 6 needs at least 3 points on each side.", 3},
        {"3rd derivative of order 2", 4, 5, 2, "This derivative needs a polynomial order of at least 3.", 3},
        {"no type", -1, 5, 2, "Choose a smoothing type.", 3},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = MakeSettings(2, 1, Stored(2, 3, 5));
        CDialogAnswers answers;
        bool ended = false;
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* d = dynamic_cast<D*>(dialog);
            if (row.type >= 0)
                Choose(row.type)(d->GetTypeList());
            d->GetPointsSpin()->SetValue(row.points);
            d->GetOrderSpin()->SetValue(row.order);
            // The OK button as the user presses it: a refusal shows its message.
            const size_t before = answers.messages.size();
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog);
            dialog->ProcessWindowEvent(ok);
            ended = answers.messages.size() == before;
            return ended ? static_cast<int>(wxID_OK) : static_cast<int>(wxID_CANCEL);
        });
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        if (*row.message)
        {
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_EQ(answers.messages[0], row.message);
            EXPECT_FALSE(ended);
            EXPECT_EQ(d.m_parameters[3], 5.0);
        }
        else
        {
            EXPECT_TRUE(answers.messages.empty());
            EXPECT_TRUE(ended);
            EXPECT_EQ(d.m_parameters[3], row.type);
            EXPECT_EQ(d.m_parameters[0], row.order);
        }
        EXPECT_EQ(d.m_parameters[2], row.window);
    }
}
} // namespace SmoothingDialogTestFile
