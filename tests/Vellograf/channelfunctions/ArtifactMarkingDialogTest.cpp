// The band dialog of the automatic artifact marking: what it shows for a band,
// how far the two fields reach, and what the user's typing gives back.
#include "channelfunctions/ArtifactMarkingDialog.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace ArtifactMarkingDialogTestFile
{

// The fields reach twice the larger bound, at least 100000 either way, and show
// each bound with six significant digits, which is also what comes back.
TEST(ArtifactMarkingDialog, BandIsShownAndReadBackWithinItsRange)
{
    struct Case
    {
        const char* name;
        float upper, lower;
        const char *shown_lower, *shown_upper;
        double reach;             // what a typed 1e9 becomes
        float back_upper, back_lower;
    };
    const Case cases[] = {
        {"-5 to 5", 5.0f, -5.0f, "-5", "5", 100000.0, 5.0f, -5.0f},
        {"0 to 80000", 80000.0f, 0.0f, "0", "80000", 160000.0, 80000.0f, 0.0f},
        {"small bottom", 1.0f, -0.0012345678f, "-0.00123457", "1", 100000.0, 1.0f, -0.00123457f},
        {"lower above upper", 1.0f, 2.0f, "2", "1", 100000.0, 1.0f, 2.0f},
    };
    wxFrame frame(nullptr, wxID_ANY, "band");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CArtifactMarkingDialog dialog(&frame);
        EXPECT_EQ(dialog.SetLimits(c.upper, c.lower), 0);
        EXPECT_EQ(dialog.GetLowerCtrl()->GetText()->GetValue(), c.shown_lower);
        EXPECT_EQ(dialog.GetUpperCtrl()->GetText()->GetValue(), c.shown_upper);
        float upper = 0, lower = 0;
        EXPECT_EQ(dialog.GetLimits(upper, lower), 0);
        EXPECT_EQ(upper, c.back_upper);
        EXPECT_EQ(lower, c.back_lower);
        dialog.GetUpperCtrl()->GetText()->ChangeValue("1e9");
        dialog.GetLowerCtrl()->GetText()->ChangeValue("-1e9");
        dialog.GetLimits(upper, lower);
        EXPECT_EQ(upper, static_cast<float>(c.reach));
        EXPECT_EQ(lower, static_cast<float>(-c.reach));
    }
}

// Typing into a field: a number outside the range goes to its end, text that is
// no number gives back the previous value when the field is left, and the arrow
// keys step by 0.001.
TEST(ArtifactMarkingDialog, TypedTextAndArrowKeys)
{
    wxFrame frame(nullptr, wxID_ANY, "band");
    CArtifactMarkingDialog dialog(&frame);
    dialog.SetLimits(5.0f, -5.0f);
    wxTextCtrl* upper = dialog.GetUpperCtrl()->GetText();

    upper->ChangeValue("abc");
    wxFocusEvent leave(wxEVT_KILL_FOCUS, upper->GetId());
    leave.SetEventObject(upper);
    upper->ProcessWindowEvent(leave);
    EXPECT_EQ(upper->GetValue(), "5");

    upper->ChangeValue("250000");
    upper->ProcessWindowEvent(leave);
    EXPECT_EQ(upper->GetValue(), "100000");

    upper->ChangeValue("2");
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_UP;
    key.SetEventObject(upper);
    upper->ProcessWindowEvent(key);
    EXPECT_EQ(upper->GetValue(), "2.001");
    key.m_keyCode = WXK_DOWN;
    upper->ProcessWindowEvent(key);
    upper->ProcessWindowEvent(key);
    EXPECT_EQ(upper->GetValue(), "1.999");
}

// The window as the user sees it: its title and id, the texts, and the narrow
// fields.
TEST(ArtifactMarkingDialog, TextsIdsAndNarrowFields)
{
    wxFrame frame(nullptr, wxID_ANY, "band");
    CArtifactMarkingDialog dialog(&frame);
    EXPECT_EQ(dialog.GetTitle(), "Artifact Marking Dialog");
    EXPECT_EQ(dialog.GetId(), 10663);
    EXPECT_EQ(dialog.GetLowerCtrl()->GetId(), 10453);
    EXPECT_EQ(dialog.GetUpperCtrl()->GetId(), 10452);
    EXPECT_EQ(dialog.GetLowerCtrl()->GetText()->GetValue(), "0");
    auto* band = dynamic_cast<wxStaticText*>(dialog.FindWindow(10449));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetLabel(), "< Valid  Amplitude <");
    wxStaticBox* box = nullptr;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* found = dynamic_cast<wxStaticBox*>(child))
            box = found;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), "Artifact Marking");
    auto* text = dynamic_cast<wxStaticText*>(box->FindWindow(wxID_STATIC));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetLabel(), "Mark the region in the channel as an Artifact if the signal is outside the bounds");
    // At least the narrow width, and the longest value fits its text.
    for (CSpinDouble* field : {dialog.GetLowerCtrl(), dialog.GetUpperCtrl()})
    {
        wxTextCtrl* text = field->GetText();
        EXPECT_GE(text->GetSize().GetWidth(), ScaledPixels(80));
        EXPECT_GE(text->GetSize().GetWidth(),
                  text->GetSizeFromTextSize(text->GetTextExtent("-1.23457e-05").GetWidth()).GetWidth());
    }
    // The fitted size replaces the 400 x 300 asked for.
    EXPECT_EQ(dialog.GetMinSize(), dialog.GetSize());
}

} // namespace ArtifactMarkingDialogTestFile
