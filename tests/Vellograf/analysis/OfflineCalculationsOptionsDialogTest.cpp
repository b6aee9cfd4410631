// The table options dialog on its own: the parameters it offers (never the
// first), the selection and time entry it opens with, and the mask it gives back.
#include "analysis/OfflineCalculationsOptionsDialog.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <bitset>
#include <memory>
#include <vector>

namespace OfflineCalculationsOptionsDialogTestFile
{

namespace
{
// wxDialog is a top-level window, so Destroy() puts it on wxWidgets' pending-delete list instead
// of deleting it at once. A plain delete could leave queued events pointing at a dead window.
struct DialogCloser
{
    void operator()(wxDialog* dialog) const { dialog->Destroy(); }
};
using DialogPtr = std::unique_ptr<COfflineCalculationsOptionsDialog, DialogCloser>;

// A name's index is its bit in the mask: "Stroke volume" is bit 1 and list item 0. "Beat #(#)" at
// index 0 gets no list item, yet its bit is set in each mask the dialog gives back.
const wxString NAMES[] = {"Beat #(#)", "Stroke volume", "Ejection fraction", "Heart rate"};

// The dialog has no parent and is never run modally; the tests set and read its controls directly.
// `names` must point to at least `count` strings.
DialogPtr MakeDialog(const wxString* names, int count, const std::bitset<256>& mask)
{
    return DialogPtr(new COfflineCalculationsOptionsDialog(nullptr, names, count, mask, 10443,
                                                           "Offline Calculations Options Dialog", wxDefaultPosition,
                                                           wxSize(400, 600), wxDEFAULT_DIALOG_STYLE));
}

// An empty list gives a mask with no bit set. A bit of 256 or more makes bitset::set throw
// std::out_of_range.
std::bitset<256> Bits(std::initializer_list<size_t> set)
{
    std::bitset<256> mask;
    for (size_t bit : set)
        mask.set(bit);
    return mask;
}

// The result is compared as a vector, so order counts: expected positions are written in ascending
// order.
std::vector<int> Selected(const wxListBox& list)
{
    wxArrayInt selections;
    list.GetSelections(selections);
    return std::vector<int>(selections.begin(), selections.end());
}
} // namespace

// Bit 255 chooses the time entry and is no parameter: {2, 255} selects item 1 and opens on the
// time of day, while bit 200 changes neither control. Bit 0 has no item to select.
TEST(OfflineCalculationsOptionsDialogTest, ControlsAsOpened)
{
    const struct
    {
        const char* what;
        std::bitset<256> mask;
        std::vector<int> selected;
        const char* time;
    } cases[] = {
        {"nothing", Bits({}), {}, "Display Time from Selection Start"},
        // Bit i is list item i - 1; bits past the names select nothing.
        {"bits 1 and 3", Bits({0, 1, 3, 7, 200}), {0, 2}, "Display Time from Selection Start"},
        {"time of day", Bits({2, 255}), {1}, "Display Time of Day"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DialogPtr dialog = MakeDialog(NAMES, 4, c.mask);
        auto* label = dynamic_cast<wxStaticText*>(dialog->FindWindow(wxID_STATIC));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), "Parameters to Display");
        wxListBox* list = dialog->GetParameterList();
        ASSERT_EQ(list->GetId(), 10448);
        EXPECT_TRUE(list->HasFlag(wxLB_EXTENDED));
        // The array copies the three strings while the temporary vector still exists.
        EXPECT_EQ(list->GetStrings(), wxArrayString(3, std::vector<wxString>{"Stroke volume", "Ejection fraction",
                                                                                "Heart rate"}.data()));
        EXPECT_EQ(Selected(*list), c.selected);
        wxComboBox* time = dialog->GetTimeChoice();
        ASSERT_EQ(time->GetId(), 10537);
        ASSERT_EQ(time->GetCount(), 2u);
        EXPECT_EQ(time->GetString(0), "Display Time from Selection Start");
        EXPECT_EQ(time->GetString(1), "Display Time of Day");
        EXPECT_EQ(time->GetValue(), c.time);
        EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
        EXPECT_NE(dialog->FindWindow(wxID_CANCEL), nullptr);
    }
}

TEST(OfflineCalculationsOptionsDialogTest, MaskFromTheChoices)
{
    const struct
    {
        const char* what;
        std::bitset<256> opened;
        std::vector<int> select;   // list items the user leaves selected
        int timeEntry;             // -1: the user types a text instead
        std::bitset<256> expected;
    } cases[] = {
        // Only the first parameter stays; stray bits from the opener go.
        {"nothing selected", Bits({1, 2, 3, 9, 254, 255}), {}, 0, Bits({0})},
        {"list positions are one below the bits", Bits({}), {0, 2}, 0, Bits({0, 1, 3})},
        {"time of day", Bits({}), {1}, 1, Bits({0, 2, 255})},
        {"a typed text is the time of day", Bits({}), {}, -1, Bits({0, 255})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DialogPtr dialog = MakeDialog(NAMES, 4, c.opened);
        wxListBox* list = dialog->GetParameterList();
        // The dialog opens with the items of `opened` selected, and in a multiple-selection list
        // SetSelection adds to what is there. Without this, the first case would keep bits 1 to 3.
        list->DeselectAll();
        for (int item : c.select)
            list->SetSelection(item);
        // "hh:mm" matches neither entry, and the expected mask still has bit 255.
        if (c.timeEntry < 0)
            dialog->GetTimeChoice()->SetValue("hh:mm");
        else
            dialog->GetTimeChoice()->SetSelection(c.timeEntry);
        // The whole mask is compared, so a leftover such as bit 9 or 254 from `opened` fails the
        // case.
        EXPECT_EQ(dialog->GetSettings(), c.expected);
    }
}

// 256 names: the list stops at parameter 254, below the time bit.
TEST(OfflineCalculationsOptionsDialogTest, RoomForParametersOneTo254)
{
    std::vector<wxString> names;
    for (int i = 0; i < 300; ++i)
        names.push_back(wxString::Format("P%d", i));
    // data() is taken only once the vector is full, since growing it could move the strings.
    DialogPtr dialog = MakeDialog(names.data(), 300, Bits({}));
    wxListBox* list = dialog->GetParameterList();
    // ASSERT ends the test here on a shorter list, before item 253 is read.
    ASSERT_EQ(list->GetCount(), 254u);
    EXPECT_EQ(list->GetString(253), "P254");
    // The last item, 253, maps to bit 254. Bit 255 stays clear because the empty opening mask
    // leaves the time entry at selection start.
    list->SetSelection(253);
    EXPECT_EQ(dialog->GetSettings(), Bits({0, 254}));
}

} // namespace OfflineCalculationsOptionsDialogTestFile
