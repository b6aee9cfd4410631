// The multiple-devices dialog: the boxes as the user leaves them give the model
// codes of the devices in order (1500 for the Analog Discovery), up to the
// first box left at "None".
#include "shared/MultipleDeviceDialog.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include <memory>
#include <vector>

namespace MultipleDeviceDialogTestFile
{

TEST(MultipleDeviceDialogTest, TheAnswerListsTheDevicesUpToTheFirstNone)
{
    const wxString D = wxT("Discovery Studio");
    const wxString N = wxT("None");
    struct SRow
    {
        std::vector<wxString> later;   // boxes two to four; empty: as the dialog opens
        std::vector<int> answer;
    };
    const SRow rows[] = {
        {{}, {1500}},
        {{N, N, N}, {1500}},
        {{D, D, N}, {1500, 1500, 1500}},
        {{N, D, N}, {1500}},
        {{D, D, D}, {1500, 1500, 1500, 1500}},
    };
    for (const SRow& row : rows)
    {
        // Made by class name, as the toolkit can.
        std::unique_ptr<CMultipleDeviceDialog> dialog(
            dynamic_cast<CMultipleDeviceDialog*>(wxCreateDynamicObject(wxT("CMultipleDeviceDialog"))));
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->Create(nullptr, 10000, wxT("Multiple Devices")));
        EXPECT_EQ(dialog->GetName(), wxT("dialog"));
        wxComboBox* first = dialog->GetDeviceBox(0);
        EXPECT_EQ(first->GetId(), 17433);
        EXPECT_EQ(first->GetCount(), 1u);
        EXPECT_EQ(first->GetStringSelection(), D);
        for (size_t i = 0; i < row.later.size(); ++i)
        {
            wxComboBox* box = dialog->GetDeviceBox(i + 1);
            EXPECT_EQ(box->GetId(), 17434 + static_cast<int>(i));
            EXPECT_EQ(box->GetStringSelection(), N);   // as it opens
            ASSERT_TRUE(box->SetStringSelection(row.later[i]));
        }
        EXPECT_EQ(dialog->GetDeviceList(), row.answer);
        // Asked again, the same answer: the list is not added to.
        EXPECT_EQ(dialog->GetDeviceList(), row.answer);
        dialog.release()->Destroy();
    }
}

} // namespace MultipleDeviceDialogTestFile
