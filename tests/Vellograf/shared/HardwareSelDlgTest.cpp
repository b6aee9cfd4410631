// The order of several recorders as the user sets it: a hardware search (Tools >
// Find Hardware) that finds two or more simulated recorders opens the order dialog; Up and Down move the
// selected recorder, OK uses the recorders in that order, the close box keeps
// the old order, and the found-hardware report follows the list as left.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "shared/FrameIds.h"
#include "shared/HardwareSelDlg.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"

#include <wx/listbox.h>

#include <algorithm>
#include <string>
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

// Two recorders found together record together: after the order is confirmed
// a recording takes the first analog input of each, frame for frame, in chart
// mode and in a scope sweep alike.
TEST_F(HardwareSelDlgTest, TwoRecordersRecordTogether)
{
    struct SCase
    {
        const char* what;
        int mode;
        float stopTime; // 0: the user stops
    };
    const SCase cases[] = {
        {"chart", CDataModule::MODE_CHART, 0.0f},
        {"scope sweep", CDataModule::MODE_SCOPE_MULTIPLE, 0.5f},
    };
    int run = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++run;
        CScopedSimulatedUsb usb("kym366:serial=2021B55N00" + std::to_string(run) +
                                "1F5,clock=manual;kym366:serial=2021B55N00" + std::to_string(run) + "2F5,clock=manual");
        ASSERT_EQ(usb.Recorders().size(), 2u);
        CDialogAnswers dialogs;
        dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        wxArrayString report;
        ASSERT_EQ(m_doc->FindHardware(report, 1), 2);
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        const int first_of_second =
            static_cast<int>(Module().GetAcquisitionModule().GetDevices()[0]->GetAnalogChannels().size());
        ASSERT_EQ(settings.m_ain_settings.size(), 2u * static_cast<size_t>(first_of_second));
        settings.m_speed = 1000.0;
        settings.m_stop_mode = 0;
        settings.m_acquisition_mode = c.mode;
        settings.m_stop_time = c.stopTime;
        settings.m_num_sweeps = 1;
        for (int i = 0; i < static_cast<int>(settings.m_ain_settings.size()); ++i)
            settings.SetChannelOption(i, i == 0 || i == first_of_second ? 1 : 0);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);

        const size_t blocksBefore = Module().GetBlockList().size();
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        for (const auto& recorder : usb.Recorders())
            recorder->AdvanceClock(1000 * 1000);
        if (c.stopTime > 0.0f)
            ASSERT_TRUE(recording_oracle::WaitFor([&] {
                wxAppConsole::GetInstance()->ProcessPendingEvents();
                return !Module().IsAcquiring() && Module().GetThread() == nullptr;
            }));
        else
        {
            ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 1000; }));
            ASSERT_EQ(m_doc->Stop(), 0);
        }
        ASSERT_EQ(Module().GetBlockList().size(), blocksBefore + 1);
        const CBlock& block = Module().GetBlockList().back();
        const std::vector<float> first = recording_oracle::BlockSamples(block, 0);
        const std::vector<float> second = recording_oracle::BlockSamples(block, first_of_second);
        ASSERT_GE(first.size(), c.stopTime > 0.0f ? 500u : 1000u);
        // The two recorders send the same sine from the same start: the same samples.
        EXPECT_EQ(second, first);
        EXPECT_NE(*std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()));
    }
}

// The mouse wheel over the dialog walks the selection: down (negative) to the
// next row, up to the one before; above the first row nothing is selected.
TEST(HardwareSelDlgWheelTest, TheWheelMovesTheSelection)
{
    struct SRow
    {
        int selected;   // before, NONE: none
        int rotation;
        int after;
    };
    const SRow rows[] = {
        {NONE, -120, 0}, {0, -120, 1}, {1, -120, 2}, {2, -120, 2},
        {NONE, 120, NONE}, {2, 120, 1}, {1, 0, 0}, {0, 120, NONE},
    };
    wxArrayString devices;
    devices.Add(FIRST);
    devices.Add(SECOND);
    devices.Add(THIRD);
    auto* dialog = new CHardwareSelDlg(nullptr, &devices, 10000, wxT("Hardware Selection"), wxDefaultPosition,
                                       wxSize(400, 300), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    for (const SRow& row : rows)
    {
        dialog->GetList()->SetSelection(row.selected);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = row.rotation;
        wheel.m_wheelDelta = 120;
        wheel.SetEventObject(dialog);
        dialog->ProcessWindowEvent(wheel);
        EXPECT_EQ(dialog->GetList()->GetSelection(), row.after) << row.selected << " " << row.rotation;
    }
    // The wheel only selects: the caller's list keeps its order.
    EXPECT_EQ(std::vector<wxString>(devices.begin(), devices.end()), (std::vector<wxString>{FIRST, SECOND, THIRD}));
    dialog->Destroy();
}

} // namespace HardwareSelDlgTestFile
