// The notch filter set-up dialog and the mains clean filter dialog: what they
// show for a stored definition, what OK stores, the dispatcher road, and the
// clean filter dialog made by its class name.
#include "channelfunctions/NotchFilterDialog.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>

namespace NotchFilterDialogTestFile
{
using namespace setup_harness;
using D = CNotchFilterDialog;

// Builds a setter for a notch filter definition. The harmonic flags come in the order of the
// parameter slots, third before second, so Stored(50, 0, 1) means 50 Hz with the 2nd harmonic on
// and the 3rd off. Swapping the two arguments still compiles.
auto Stored(double mains, double third, double second)
{
    // Captures by value, because the setter is kept in tables and in NEW_NOTCH and runs long after
    // the arguments of Stored are gone.
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 7;
        d.m_functionOption = 1;
        d.m_sourceChannels[0] = 0;
        d.m_parameters[0] = mains;
        d.m_parameters[1] = third;
        d.m_parameters[2] = second;
        // A marker in a slot the dialog has no business with; the row "fourth parameter untouched"
        // expects this 7 back after OK.
        d.m_parameters[3] = 7.0;
    };
}

// The defaults a new notch filter channel gets.
const auto NEW_NOTCH = Stored(60, 1, 0);

TEST(NotchFilterDialog, FillShowsTheDefinition)
{
    // Each row names a stored definition, a control and the state it must show, "1" for chosen or
    // ticked and "0" for not. 50 selects the 50 Hz button, while 0 and 55 fall to 60 Hz. A
    // harmonic flag counts as set when it is not zero, so 0.5 ticks the box.
    const std::vector<FillCase> table = {
        {"new notch: 60 Hz", NEW_NOTCH, D::ID_60HZ, "1"},
        {"new notch: not 50 Hz", NEW_NOTCH, D::ID_50HZ, "0"},
        {"new notch: 3rd harmonic ticked", NEW_NOTCH, D::ID_THIRD, "1"},
        {"new notch: 2nd harmonic not", NEW_NOTCH, D::ID_SECOND, "0"},
        {"50 Hz", Stored(50, 0, 1), D::ID_50HZ, "1"},
        {"50 Hz: 2nd harmonic ticked", Stored(50, 0, 1), D::ID_SECOND, "1"},
        {"50 Hz: 3rd harmonic not", Stored(50, 0, 1), D::ID_THIRD, "0"},
        {"55 from a file reads as 60", Stored(55, 0, 0), D::ID_60HZ, "1"},
        {"0 reads as 60", Stored(0, 0, 0), D::ID_60HZ, "1"},
        {"any non-zero harmonic flag ticks", Stored(60, -2, 0.5), D::ID_SECOND, "1"},
    };
    RunFill<D>(table, [] { return new D(nullptr); });
}

TEST(NotchFilterDialog, ControlsWriteTheirParameters)
{
    // Leaves the controls as the fill set them, so these rows show what OK stores when the user
    // changes nothing.
    const Action untouched = [](wxWindow*) { return true; };
    // Storing normalises what the controls cannot hold: 55 comes back as 60 and a flag of 0.5 as
    // 1, even without a user action. The parameter checked need not belong to the control named in
    // the row; ticking the 2nd harmonic, for instance, must leave the 3rd at 1.
    const std::vector<ReadBackCase> table = {
        {"new notch stores 60", NEW_NOTCH, D::ID_60HZ, untouched, Param(0), 60},
        {"new notch stores 3rd harmonic", NEW_NOTCH, D::ID_60HZ, untouched, Param(1), 1},
        {"new notch stores no 2nd harmonic", NEW_NOTCH, D::ID_60HZ, untouched, Param(2), 0},
        {"55 is stored as 60", Stored(55, 0, 0), D::ID_THIRD, untouched, Param(0), 60},
        {"50 Hz picked", NEW_NOTCH, D::ID_50HZ, Pick(), Param(0), 50},
        {"2nd harmonic ticked at 50 Hz", Stored(50, 1, 0), D::ID_SECOND, Check(wxCHK_CHECKED), Param(2), 1},
        {"3rd harmonic kept at 50 Hz", Stored(50, 1, 0), D::ID_SECOND, Check(wxCHK_CHECKED), Param(1), 1},
        {"3rd harmonic unticked", NEW_NOTCH, D::ID_THIRD, Check(wxCHK_UNCHECKED), Param(1), 0},
        {"flag 0.5 stored as 1", Stored(60, 0.5, 0), D::ID_50HZ, untouched, Param(1), 1},
        {"fourth parameter untouched", NEW_NOTCH, D::ID_50HZ, Pick(), Param(3), 7},
    };
    RunReadBack<D>(table, [] { return new D(nullptr); });
}

TEST(NotchFilterDialog, DispatcherOpensItAndWritesBackOnlyOnOK)
{
    // Both buttons get the same edits, so the difference in the stored values can come from the
    // button alone.
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = MakeSettings(2, 1, NEW_NOTCH);
        CDialogAnswers answers;
        // Runs while the dialog is open: it edits the controls first and then returns the button
        // that ends the dialog. On Cancel the edits must be lost and 60 Hz without 2nd harmonic
        // remain.
        answers.answers.push_back([button](wxDialog* dialog) {
            Pick()(wxWindow::FindWindowById(D::ID_50HZ, dialog));
            Check(wxCHK_CHECKED)(wxWindow::FindWindowById(D::ID_SECOND, dialog));
            return button;
        });
        // 129 is 128 plus the channel's index 1, the same place where MakeSettings put the
        // definition and where it is read back below.
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        // Stops the test here if no dialog was opened, as titles[0] would then be read out of
        // range.
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Notch Filter Dialog");
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        EXPECT_EQ(d.m_parameters[0], button == wxID_OK ? 50.0 : 60.0);
        EXPECT_EQ(d.m_parameters[1], 1.0);
        EXPECT_EQ(d.m_parameters[2], button == wxID_OK ? 1.0 : 0.0);
    }
}

TEST(NotchFilterDialog, CleanFilterDialogChoosesOnlyTheMains)
{
    struct Row
    {
        const char* name;
        double stored;
        bool pick50;
        double expected;
    };
    const Row table[] = {
        {"50 stays 50", 50, false, 50},
        {"0 opens on 60 and OK stores 60", 0, false, 60},
        {"55 opens on 60", 55, false, 60},
        {"50 picked", 60, true, 50},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CCompChannelSettings d;
        d.m_parameters[0] = row.stored;
        // Slot 1 is the 3rd harmonic flag in the notch dialog. This dialog has no control for it,
        // so the 3.0 must come through unchanged instead of being turned into 1.
        d.m_parameters[1] = 3.0;
        CERGcleandialog dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d);
        auto* radio50 = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(D::ID_50HZ, &dialog));
        ASSERT_NE(radio50, nullptr);
        EXPECT_EQ(radio50->GetLabel(), "50 Hz Clean Filter");
        EXPECT_EQ(radio50->GetValue(), row.stored == 50);
        EXPECT_EQ(wxWindow::FindWindowById(D::ID_THIRD, &dialog), nullptr);
        // Setting the value from code sends no wxWidgets event, so the 50 expected below has to
        // come from the button's state when the settings are read.
        if (row.pick50)
            radio50->SetValue(true);
        dialog.GetCompChSettingsFromDialog(d);
        EXPECT_EQ(d.m_parameters[0], row.expected);
        EXPECT_EQ(d.m_parameters[1], 3.0);
    }

    // Made by its class name: no parent and no controls until created.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("CERGcleandialog"));
    // The factory returns a plain wxObject, or null for a class name that is not registered; the
    // cast and the check after it cover both.
    auto* clean = dynamic_cast<CERGcleandialog*>(made.get());
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(clean->GetParent(), nullptr);
    EXPECT_TRUE(clean->GetChildren().empty());
    // Second step of the two-step creation: the default-constructed object gets its window and its
    // controls here, which the two lookups below depend on.
    ASSERT_TRUE(clean->Create(nullptr, CERGcleandialog::ID_DIALOG, "Clean", wxDefaultPosition, wxSize(400, 300),
                              CSetupDialogBase::STYLE_FIXED));
    EXPECT_NE(wxWindow::FindWindowById(D::ID_60HZ, clean), nullptr);
    EXPECT_EQ(wxWindow::FindWindowById(D::ID_SECOND, clean), nullptr);
    // A wxWidgets top-level window is ended with Destroy, which takes over the deletion. The
    // unique_ptr must therefore give up the pointer afterwards, or the dialog would be deleted
    // twice.
    clean->Destroy();
    made.release();
}
} // namespace NotchFilterDialogTestFile
