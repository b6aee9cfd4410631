// The digital-input set-up dialog under the virtual display: built with its
// controls, filled from a computed channel's parameters, written back on OK and
// left alone on Cancel.
#include "channelfunctions/DigInputSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <functional>

namespace DigInputSetupDlgTestFile
{

namespace
{
// Settings with three computed channels; channel 1 is the one edited.
CAcquisitionSettings MakeSettings(double select, double complement, double condition, double reset, int option)
{
    CAcquisitionSettings settings;
    // Three channels, so the edited one has a neighbour on either side; the write-back test
    // compares channel 0 before and after to catch a write to the wrong index.
    settings.GetCompChannelSettings().resize(3);
    // The reference stays valid only because the vector is not resized again below.
    CCompChannelSettings& r = settings.GetCompChannelSettings()[1];
    r.m_functionType = 14;
    r.m_functionOption = option;
    r.m_parameters[0] = select;
    r.m_parameters[1] = complement;
    r.m_parameters[2] = condition;
    r.m_parameters[3] = reset;
    return settings;
}

// Runs the dialog as the set-up does; `user` acts on it while it is shown and
// then ends it with `button`.
int RunModal(CAcquisitionSettings& settings, int button, std::function<void(CDigInputSetupDlg&)> user)
{
    // Edit blocks until the dialog ends, so the user's part has to be queued before the call. It
    // then runs from the modal event loop, when the dialog exists and is shown. The lambda copies
    // button and user, so it does not depend on this function's parameters.
    wxTheApp->CallAfter([button, user] {
        auto* dialog = dynamic_cast<CDigInputSetupDlg*>(wxWindow::FindWindowById(CDigInputSetupDlg::ID_DIALOG));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsModal());
        user(*dialog);
        // This ends the dialog without a click on the button itself, so what Edit does with the
        // settings has to follow from the code passed here. The callers expect that same code back
        // as Edit's result.
        dialog->EndModal(button);
    });
    return CDigInputSetupDlg::Edit(nullptr, settings, 1);
}

wxCheckBoxState Bit(const CDigInputSetupDlg& dialog, int bit)
{
    return dialog.GetBitBox(bit)->Get3StateValue();
}
} // namespace

TEST(DigInputSetupDlg, BuiltWithItsControls)
{
    // No settings are given to the dialog here, so the expectations below describe the state it
    // has straight after construction.
    CDigInputSetupDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetName(), wxS("dialog"));
    EXPECT_EQ(dialog.GetTitle(), wxS("Digital Inputs"));
    EXPECT_EQ(dialog.GetId(), CDigInputSetupDlg::ID_DIALOG);
    // This style keeps command events of the controls from travelling up to the dialog's parent.
    EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    for (int bit = 0; bit < CDigInputSetupDlg::BITS; ++bit)
    {
        // Box and label ids run in step with the bit number: bit 0 has 17309 and 17342, bit 15 has
        // 17324 and 17357. The dialog's ids must stay consecutive for these lookups to work.
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(17309 + bit));
        ASSERT_NE(box, nullptr) << bit;
        EXPECT_TRUE(box->Is3State());
        // The user must be able to click through to the third state, because it is the one that
        // puts a bit into the complement mask.
        EXPECT_TRUE(box->Is3rdStateAllowedForUser());
        EXPECT_EQ(box->Get3StateValue(), wxCHK_UNCHECKED);
        auto* label = dynamic_cast<wxStaticText*>(dialog.FindWindow(17342 + bit));
        ASSERT_NE(label, nullptr) << bit;
        EXPECT_EQ(label->GetLabel(), wxString::Format("%d", bit));
        // Bit 15 stands at the left.
        if (bit > 0)
            EXPECT_LT(label->GetPosition().x, dynamic_cast<wxStaticText*>(dialog.FindWindow(17342 + bit - 1))
                                                  ->GetPosition().x);
    }
    auto* condition = dynamic_cast<wxComboBox*>(dialog.FindWindow(17302));
    ASSERT_NE(condition, nullptr);
    ASSERT_EQ(condition->GetCount(), 2u);
    EXPECT_EQ(condition->GetString(0), wxS("Any Bit is Set"));
    EXPECT_EQ(condition->GetString(1), wxS("All Bits are Set"));
    // The first entry is already selected before any channel is loaded; it corresponds to a stored
    // condition of 0.
    EXPECT_EQ(condition->GetValue(), wxS("Any Bit is Set"));
    auto* spin = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(17304));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 1000);
    EXPECT_FALSE(spin->IsShown()); // hidden until a count function is edited
    const char* legends[] = {"Select Input", "Complement Input before selecting", "Unselected Inputs"};
    // Runs parallel to legends: entry i is the box state that legend i explains, so both arrays
    // must keep the same order.
    const wxCheckBoxState states[] = {wxCHK_CHECKED, wxCHK_UNDETERMINED, wxCHK_UNCHECKED};
    for (int i = 0; i < 3; ++i)
    {
        auto* legend = dynamic_cast<wxCheckBox*>(dialog.FindWindow(17306 + i));
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->GetLabel(), wxString::FromUTF8(legends[i]));
        EXPECT_EQ(legend->Get3StateValue(), states[i]);
        EXPECT_FALSE(legend->Is3rdStateAllowedForUser());
        // A click does not change the legend.
        legend->Set3StateValue(wxCHK_UNCHECKED == states[i] ? wxCHK_CHECKED : wxCHK_UNCHECKED);
        // A hand-made event runs the handlers but does not toggle the box. The state is therefore
        // changed first, as a real click would, and the handler has to put the legend's own state
        // back.
        wxCommandEvent click(wxEVT_CHECKBOX, 17306 + i);
        click.SetEventObject(legend);
        legend->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(legend->Get3StateValue(), states[i]) << legends[i];
    }
    EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
}

TEST(DigInputSetupDlg, FilledFromTheComputedChannel)
{
    struct Case
    {
        const char* what;
        double select;
        double complement;
        double condition;
        double reset;
        int option;
        // Expected states of bits 0, 1, 2, 15.
        wxCheckBoxState b0, b1, b2, b15;
        const char* conditionText;
        int spin;
        bool resetShown;
    };
    // Masks are truncated to whole numbers and cut to bits 0 to 15. 0x18000 is bits 16 and 15, so
    // only bit 15 shows checked; 0x4.0p0 is a hexadecimal floating literal for 4, which is bit 2.
    // In the last case 1.9 becomes 1, 0.7 becomes 0 and the reset value 2.9 becomes 2. The reset
    // row is expected for option 6 but not for 0 or 5.
    const Case cases[] = {
        {"select 1, complement 2, raw", 1, 2, 0, 5, 0, wxCHK_CHECKED, wxCHK_UNDETERMINED, wxCHK_UNCHECKED,
         wxCHK_UNCHECKED, "Any Bit is Set", 5, false},
        {"a bit in both masks shows checked", 3, 3, 1, 7, 5, wxCHK_CHECKED, wxCHK_CHECKED, wxCHK_UNCHECKED,
         wxCHK_UNCHECKED, "All Bits are Set", 7, false},
        {"count shows the reset row; bits above 15 are dropped", 0x18000, 0x4.0p0, 1, 30, 6, wxCHK_UNCHECKED,
         wxCHK_UNCHECKED, wxCHK_UNDETERMINED, wxCHK_CHECKED, "All Bits are Set", 30, true},
        {"fractions are truncated", 1.9, 0.7, 1.5, 2.9, 6, wxCHK_CHECKED, wxCHK_UNCHECKED, wxCHK_UNCHECKED,
         wxCHK_UNCHECKED, "All Bits are Set", 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAcquisitionSettings settings = MakeSettings(c.select, c.complement, c.condition, c.reset, c.option);
        CDigInputSetupDlg dialog(nullptr);
        dialog.SetSettings(settings, 1);
        EXPECT_EQ(dialog.GetChannelIndex(), 1);
        EXPECT_EQ(Bit(dialog, 0), c.b0);
        EXPECT_EQ(Bit(dialog, 1), c.b1);
        EXPECT_EQ(Bit(dialog, 2), c.b2);
        EXPECT_EQ(Bit(dialog, 15), c.b15);
        EXPECT_EQ(dialog.GetConditionBox()->GetValue(), wxString::FromUTF8(c.conditionText));
        // The value is checked even where the control is hidden: options 0 and 5 still load 5 and
        // 7 into it.
        EXPECT_EQ(dialog.GetResetSpin()->GetValue(), c.spin);
        EXPECT_EQ(dialog.GetResetSpin()->IsShown(), c.resetShown);
        // These two windows have the ids on either side of the spin control's 17304 and must be
        // shown and hidden together with it.
        EXPECT_EQ(dialog.FindWindow(17303)->IsShown(), c.resetShown);
        EXPECT_EQ(dialog.FindWindow(17305)->IsShown(), c.resetShown);
    }
}

TEST(DigInputSetupDlg, OkWritesBackAndCancelChangesNothing)
{
    struct Case
    {
        const char* what;
        int button;
        double select;
        double complement;
        // May be empty, which means that the dialog is closed without touching a control.
        std::function<void(CDigInputSetupDlg&)> user;
        double expected[4];
    };
    // In the first case 0x10005 is bits 16, 2 and 0, and 0x6 is bits 2 and 1. Bit 16 is dropped
    // and bit 2, being in both masks, shows checked, so the select mask becomes 5 and the
    // complement mask keeps only bit 1, which is 2.
    const Case cases[] = {
        {"OK without changes: a bit in both masks ends in the select mask only", wxID_OK, 0x10005, 0x6, {},
         {5, 2, 1, 9}},
        {"OK after the user's changes", wxID_OK, 1, 0,
         [](CDigInputSetupDlg& d) {
             d.GetBitBox(0)->Set3StateValue(wxCHK_UNCHECKED);
             d.GetBitBox(3)->Set3StateValue(wxCHK_CHECKED);
             // The third state goes to the complement mask: bit 15 alone gives 0x8000, while bit 3
             // alone gives the select mask 8.
             d.GetBitBox(15)->Set3StateValue(wxCHK_UNDETERMINED);
             d.GetConditionBox()->SetSelection(0);
             d.GetResetSpin()->SetValue(12);
         },
         {8, 0x8000, 0, 12}},
        {"OK with every box unchecked gives both masks 0", wxID_OK, 0xFF, 0xFF00,
         [](CDigInputSetupDlg& d) {
             // The stored masks 0xFF and 0xFF00 together cover bits 0 to 15, so this has to clear
             // bits from both.
             for (int bit = 0; bit < CDigInputSetupDlg::BITS; ++bit)
                 d.GetBitBox(bit)->Set3StateValue(wxCHK_UNCHECKED);
         },
         {0, 0, 1, 9}},
        {"Cancel after changes keeps the settings", wxID_CANCEL, 1, 2,
         [](CDigInputSetupDlg& d) {
             d.GetBitBox(0)->Set3StateValue(wxCHK_UNCHECKED);
             d.GetResetSpin()->SetValue(99);
         },
         {1, 2, 1, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Condition 1, reset value 9 and option 6 are the same for every case; an expected 1 or 9
        // in the last two places means that the stored value survived.
        CAcquisitionSettings settings = MakeSettings(c.select, c.complement, 1, 9, 6);
        const CCompChannelSettings other = settings.GetCompChannelSettings()[0];
        // Calling an empty std::function throws, so a case without user actions gets a lambda that
        // does nothing.
        EXPECT_EQ(RunModal(settings, c.button, c.user ? c.user : [](CDigInputSetupDlg&) {}), c.button);
        const CCompChannelSettings& r = settings.GetCompChannelSettings()[1];
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.m_parameters[i], c.expected[i]) << "parameter " << i + 1;
        EXPECT_EQ(r.m_functionOption, 6);
        EXPECT_TRUE(settings.GetCompChannelSettings()[0] == other);
    }
}

}  // namespace DigInputSetupDlgTestFile
