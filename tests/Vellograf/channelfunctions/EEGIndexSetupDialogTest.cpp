// The EEG index set-up as the user meets it: a new channel opens on Relaxation,
// presets store their band masks (bit 0 Alpha, 1 Beta, 2 Theta, 3 Delta, as the
// index reads them), Custom stores the bands picked and comes back as stored,
// and "Gamma", which the index has no band for, cannot be chosen.
#include "channelfunctions/EEGIndexSetupDialog.h"

#include "SetupDialogHarness.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include <memory>

namespace EEGIndexSetupDialogTestFile
{
namespace
{
using setup_harness::MakeSettings;

// Lets unique_ptr end a dialog with Destroy instead of delete, since wxWidgets may have to put off
// deleting a top-level window until its pending events are handled.
struct Closer
{
    void operator()(CEEGIndexSetupDialog* d) const { d->Destroy(); }
};
using DialogPtr = std::unique_ptr<CEEGIndexSetupDialog, Closer>;

// As the user does it: the control changes, then its event runs.
void ChooseType(CEEGIndexSetupDialog& d, int item)
{
    // SetSelection sends no event, so without the one built below the dialog would not learn of
    // the new type.
    d.GetTypeChoice()->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, CEEGIndexSetupDialog::ID_TYPE);
    event.SetEventObject(d.GetTypeChoice());
    event.SetInt(item);
    d.GetTypeChoice()->ProcessWindowEvent(event);
}
void PickBands(CEEGIndexSetupDialog& d, wxListBox* list, std::vector<int> items)
{
    // Selecting adds to what is already selected in a multiple-selection list, so the old
    // selection is cleared first. With no items the list just ends up empty, and the event still
    // tells the dialog about it.
    list->SetSelection(wxNOT_FOUND);
    for (int item : items)
        list->SetSelection(item);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    list->ProcessWindowEvent(event);
    (void)d;
}

// Collects log messages while it lives, so that a test can count them and nothing is shown to a
// user. It makes itself the active target on construction and puts the former one back on
// destruction, so nested instances must end in reverse order.
class CQuietLog : public wxLog
{
public:
    std::vector<wxString> texts;
    CQuietLog() { m_old = wxLog::SetActiveTarget(this); }
    ~CQuietLog() override { wxLog::SetActiveTarget(m_old); }

protected:
    // The level is ignored: a warning and an error count alike in texts.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { texts.push_back(msg); }

private:
    wxLog* m_old = nullptr;
};
} // namespace

TEST(EEGIndexSetupDialog, EachRoadStoresTheMasksTheIndexReads)
{
    struct Case
    {
        const char* name;
        // Goes into parameter 2, which holds the type code; the two masks are in parameters 0 and
        // 1.
        double storedCode;
        std::function<void(CEEGIndexSetupDialog&)> user;
        double numerator, denominator, code;
        const char* numeratorText;
        const char* denominatorText;
    };
    // List items have the same numbers as the mask bits. Items 0 and 3 give 1 + 8 = 9, and Task
    // Engagement's denominator is Alpha 1 + Theta 4 = 5. Item 4 is Gamma: picking 1 and 4 leaves
    // only Beta, mask 2, and picking 4 alone leaves mask 0. Switching from a preset to Custom
    // empties the equation text, yet the preset's masks 2 and 1 are still stored.
    const std::vector<Case> cases = {
        {"a new channel (code 51) is Relaxation", 51, nullptr, 1, 2, 1, "Alpha Power", "Beta Power"},
        {"a code below 0 is Relaxation", -2, nullptr, 1, 2, 1, "Alpha Power", "Beta Power"},
        {"Attention", 1, [](CEEGIndexSetupDialog& d) { ChooseType(d, 2); }, 2, 1, 2, "Beta Power", "Alpha Power"},
        {"Task Engagement", 1, [](CEEGIndexSetupDialog& d) { ChooseType(d, 3); }, 2, 5, 3, "Beta Power",
         "Alpha Power + Theta Power"},
        {"Custom: Alpha and Delta over Beta", 1,
         [](CEEGIndexSetupDialog& d) {
             ChooseType(d, 0);
             PickBands(d, d.GetNumeratorList(), {0, 3});
             PickBands(d, d.GetDenominatorList(), {1});
         },
         9, 2, 0, "Alpha Power + Delta Power", "Beta Power"},
        {"Custom keeps the preset's bands until changed", 2, [](CEEGIndexSetupDialog& d) { ChooseType(d, 0); }, 2,
         1, 0, "", ""},
        {"Custom with nothing chosen", 1,
         [](CEEGIndexSetupDialog& d) {
             ChooseType(d, 0);
             PickBands(d, d.GetNumeratorList(), {});
             PickBands(d, d.GetDenominatorList(), {});
         },
         0, 0, 0, "", ""},
        {"Gamma cannot be chosen", 0,
         [](CEEGIndexSetupDialog& d) {
             PickBands(d, d.GetNumeratorList(), {1, 4});
             PickBands(d, d.GetDenominatorList(), {4});
         },
         2, 0, 0, "Beta Power", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the dialog, so it is still the active target when the dialog's deleter
        // runs at the end of the pass.
        CQuietLog log;
        CAcquisitionSettings settings = MakeSettings(3, 1, [&](CCompChannelSettings& d) {
            d.m_functionType = 12;
            d.m_functionOption = 16;
            d.m_parameters[2] = c.storedCode;
        });
        DialogPtr dialog(new CEEGIndexSetupDialog(nullptr));
        dialog->SetSettings(settings, 1);
        if (c.user)
            c.user(*dialog);
        // What the equation shows before OK.
        EXPECT_EQ(dialog->GetNumeratorText()->GetLabel(), c.numeratorText);
        EXPECT_EQ(dialog->GetDenominatorText()->GetLabel(), c.denominatorText);
        // Nothing has been written to the settings up to here; this call stands in for OK and the
        // checks below read its result.
        dialog->GetSettings(settings);
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        EXPECT_EQ(d.m_parameters[0], c.numerator);
        EXPECT_EQ(d.m_parameters[1], c.denominator);
        EXPECT_EQ(d.m_parameters[2], c.code);
        EXPECT_EQ(d.m_parameters[3], 0.0);
        // The neighbouring channel must not receive the numerator mask, which would show an index
        // mix-up.
        EXPECT_EQ(settings.GetCompChannelSettings()[0].m_parameters[0], 0.0);
    }
}

TEST(EEGIndexSetupDialog, PresetsLockTheListsAndCustomComesBackAsStored)
{
    CQuietLog log;
    CAcquisitionSettings settings = MakeSettings(1, 0, [](CCompChannelSettings& d) {
        d.m_parameters[0] = 9 + 16; // Alpha, Delta and a stray bit 4 from a file
        d.m_parameters[1] = 6;      // Beta, Theta
        d.m_parameters[2] = 0;
    });
    DialogPtr dialog(new CEEGIndexSetupDialog(nullptr));
    dialog->SetSettings(settings, 0);
    EXPECT_TRUE(dialog->GetNumeratorList()->IsEnabled());
    EXPECT_EQ(dialog->GetTypeChoice()->GetSelection(), 0);
    EXPECT_EQ(dialog->GetNumeratorText()->GetLabel(), "Alpha Power + Delta Power");
    EXPECT_EQ(dialog->GetDenominatorText()->GetLabel(), "Beta Power + Theta Power");
    // The stored 25 is 16 + 8 + 1; the stray 16 has no band and is dropped, leaving 9.
    EXPECT_EQ(dialog->GetNumeratorMask(), 9u);
    EXPECT_EQ(dialog->GetDenominatorMask(), 6u);

    // A preset fixes its own bands, so both lists are disabled; with Custom, checked above, they
    // can be used.
    ChooseType(*dialog, 1);
    EXPECT_FALSE(dialog->GetNumeratorList()->IsEnabled());
    EXPECT_FALSE(dialog->GetDenominatorList()->IsEnabled());
    // A second Gamma pick is not announced again.
    ChooseType(*dialog, 0);
    PickBands(*dialog, dialog->GetNumeratorList(), {4});
    PickBands(*dialog, dialog->GetNumeratorList(), {4});
    // The log has been collecting since the start of the test, so a count of one also shows that
    // loading the stray bit and changing the type said nothing.
    EXPECT_EQ(log.texts.size(), 1u);
    EXPECT_FALSE(dialog->GetNumeratorList()->IsSelected(4));
}
} // namespace EEGIndexSetupDialogTestFile
