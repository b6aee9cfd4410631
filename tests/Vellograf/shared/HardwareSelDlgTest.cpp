// The order of several recorders as the user sets it: a hardware search (Tools >
// Find Hardware) that finds two or more simulated recorders opens the order dialog; Up and Down move the
// selected recorder, OK uses the recorders in that order, the close box keeps
// the old order, and the found-hardware report follows the list as left.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "frame/FrameIds.h"
#include "shared/HardwareSelDlg.h"

#include <wx/listbox.h>

#include <vector>

namespace HardwareSelDlgTestFile
{

namespace
{
const wxString FIRST = wxT("KYM366:2021B55N001F5");
const wxString SECOND = wxT("KYM366:2021B55N002F5");
const wxString THIRD = wxT("KYM366:2021B55N003F5");
constexpr int UP = CHardwareSelDlg::ID_UP;
constexpr int DOWN = CHardwareSelDlg::ID_DOWN;
constexpr int NONE = -1;

class HardwareSelDlgTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(900, 600));
    }
    void FindHardware()
    {
        wxCommandEvent event(wxEVT_MENU, ID_FIND_HARDWARE);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // The serial numbers of the recorders in use, in their order.
    std::vector<wxString> InUse()
    {
        std::vector<wxString> order;
        for (const CDevice* device : Module().GetAcquisitionModule().GetDevices())
            order.push_back(device->GetDeviceName() + wxT(":") + device->GetSerial());
        return order;
    }
};
}   // namespace

TEST_F(HardwareSelDlgTest, UpAndDownOrderTheRecordersAndOkUsesTheOrder)
{
    struct SMove
    {
        int select;   // the row selected before the press, NONE: none
        int button;
    };
    struct SRow
    {
        const char* what;
        std::vector<SMove> moves;
        int end;
        std::vector<wxString> listed;   // the list as the dialog ends
        std::vector<wxString> in_use;   // the recorders in use afterwards
    };
    const SRow rows[] = {
        {"OK without a move", {}, wxID_OK, {FIRST, SECOND, THIRD}, {FIRST, SECOND, THIRD}},
        {"the last one up twice", {{2, UP}, {1, UP}}, wxID_OK, {THIRD, FIRST, SECOND}, {THIRD, FIRST, SECOND}},
        {"the first one down", {{0, DOWN}}, wxID_OK, {SECOND, FIRST, THIRD}, {SECOND, FIRST, THIRD}},
        {"up on the first and down on the last", {{0, UP}, {2, DOWN}}, wxID_OK, {FIRST, SECOND, THIRD},
         {FIRST, SECOND, THIRD}},
        {"a press without a selection", {{NONE, UP}, {NONE, DOWN}}, wxID_OK, {FIRST, SECOND, THIRD},
         {FIRST, SECOND, THIRD}},
        {"moved, then closed with the close box", {{1, DOWN}}, wxID_CANCEL, {FIRST, THIRD, SECOND},
         {FIRST, SECOND, THIRD}},
    };
    CScopedSimulatedUsb usb("kym366:serial=2021B55N001F5;kym366:serial=2021B55N002F5;kym366:serial=2021B55N003F5");
    ASSERT_EQ(usb.Recorders().size(), 3u);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.what);
        CDialogAnswers dialogs;
        std::vector<wxString> listed;
        dialogs.answers.push_back([&](wxDialog* window) {
            auto* dialog = dynamic_cast<CHardwareSelDlg*>(window);
            if (!dialog)
                return static_cast<int>(wxID_ABORT);
            wxListBox* list = dialog->GetList();
            for (const SMove& move : row.moves)
            {
                if (move.select == NONE)
                    list->SetSelection(wxNOT_FOUND);
                else
                    list->SetSelection(move.select);
                ClickButton(dialog, move.button);
            }
            for (unsigned n = 0; n < list->GetCount(); ++n)
                listed.push_back(list->GetString(n));
            return row.end;
        });
        // The document's search, as Find Hardware and the start of a recording run it.
        wxArrayString report;
        EXPECT_EQ(m_doc->FindHardware(report, 1), 3);
        ASSERT_EQ(dialogs.titles, std::vector<wxString>{wxT("Hardware Selection")});
        EXPECT_EQ(listed, row.listed);
        EXPECT_EQ(InUse(), row.in_use);
        EXPECT_EQ(std::vector<wxString>(report.begin(), report.end()), row.listed);
    }
}

TEST_F(HardwareSelDlgTest, AMoveLeavesNoSelectionAndOneRecorderAsksNothing)
{
    {
        CScopedSimulatedUsb usb("kym366:serial=2021B55N001F5;kym366:serial=2021B55N002F5");
        CDialogAnswers dialogs;
        int selected_after = 0;
        dialogs.answers.push_back([&](wxDialog* window) {
            auto* dialog = dynamic_cast<CHardwareSelDlg*>(window);
            if (!dialog)
                return static_cast<int>(wxID_ABORT);
            dialog->GetList()->SetSelection(1);
            ClickButton(dialog, UP);
            selected_after = dialog->GetList()->GetSelection();
            return static_cast<int>(wxID_OK);
        });
        FindHardware();
        EXPECT_EQ(selected_after, wxNOT_FOUND);
        EXPECT_EQ(InUse(), (std::vector<wxString>{SECOND, FIRST}));
    }
    {
        CScopedSimulatedUsb usb("kym366:serial=2021B55N001F5");
        CDialogAnswers dialogs;
        FindHardware();
        EXPECT_TRUE(dialogs.titles.empty());
        EXPECT_EQ(InUse(), std::vector<wxString>{FIRST});
    }
}

} // namespace HardwareSelDlgTestFile
