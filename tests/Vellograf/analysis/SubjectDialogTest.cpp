// Advanced > Subject... in the real frame: the dialog shows the document's
// subject, OK stores what the controls hold (never converting units), Cancel
// keeps the document's subject, and the dialog's own Load/Save Subject buttons
// go through subject files.
#include "analysis/SubjectDialog.h"

#include "../frame/DialogAnswers.h"
#include "../frame/MenuCommandFrameFixture.h"
#include "document/VgfDocument.h"
#include "platform/usb/SimulatedQvNibpSensor.h"
#include "support/FileBytes.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

namespace SubjectDialogTestFile
{
namespace
{
template <class T>
T* Control(wxWindow* dialog, int id)
{
    T* control = dynamic_cast<T*>(wxWindow::FindWindowById(id, dialog));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// The controls with the id, in the order they were made (the BP rows share ids).
std::vector<wxSpinCtrl*> Spins(wxWindow* window, int id)
{
    std::vector<wxSpinCtrl*> found;
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(child); spin && spin->GetId() == id)
            found.push_back(spin);
        for (wxSpinCtrl* inner : Spins(child, id))
            found.push_back(inner);
    }
    return found;
}

SubjectTimedData Earlier(int day)
{
    SubjectTimedData t;
    t.m_start_time = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Mar, 2026, 10, 15, 30);
    t.m_age = 30 + day;
    t.m_max_hr = 170 + day;
    t.m_mean_rer = 0.5;
    return t;
}

class SubjectDialogTest : public CMenuCommandFrameFixture
{
protected:
    // The id of Advanced > Subject... as the menu bar holds it.
    int SubjectCommand()
    {
        wxMenuBar* bar = m_frame->GetMenuBar();
        EXPECT_NE(bar, nullptr);
        if (!bar)
            return wxID_NONE;
        wxMenu* advanced = bar->GetMenu(static_cast<size_t>(m_frame->GetAdvancedMenuIndex()));
        EXPECT_EQ(bar->GetMenuLabelText(static_cast<size_t>(m_frame->GetAdvancedMenuIndex())), "Advanced");
        for (wxMenuItem* item : advanced->GetMenuItems())
            if (item->GetItemLabelText() == "Subject...")
                return item->GetId();
        ADD_FAILURE() << "no Subject... in Advanced";
        return wxID_NONE;
    }

    // Opens the dialog from the menu and lets `act` work in it before it ends with its answer.
    void OpenAndAnswer(const std::function<int(cSubjectDialog&)>& act)
    {
        m_dialogs.answers.push_back([act](wxDialog* d) {
            auto* dialog = dynamic_cast<cSubjectDialog*>(d);
            EXPECT_NE(dialog, nullptr);
            return dialog ? act(*dialog) : static_cast<int>(wxID_CANCEL);
        });
        Menu(SubjectCommand());
        EXPECT_TRUE(m_dialogs.answers.empty());
    }

    CDialogAnswers m_dialogs;
};
} // namespace

TEST_F(SubjectDialogTest, AdvancedSubjectOpensTheDialogAndOkStoresTheValues)
{
    CSubject& subject = m_doc->GetSubject();
    subject.m_name = wxS("Doc Person");
    subject.m_height = 72.9f;
    subject.m_height_units = 1;
    subject.m_weight = 200;
    subject.m_weight_units = 1;
    subject.m_max_hr = -1;
    for (int day = 1; day <= 7; ++day)
        subject.m_history.push_back(Earlier(day));
    subject.m_bp_table[5] = 77;

    OpenAndAnswer([](cSubjectDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), wxS("Subject Setup Dialog"));
        EXPECT_EQ(Control<wxTextCtrl>(&dialog, cSubjectDialog::ID_NAME)->GetValue(), wxS("Doc Person"));
        // The fraction is dropped, never rounded up.
        EXPECT_EQ(Control<wxSpinCtrl>(&dialog, cSubjectDialog::ID_HEIGHT)->GetValue(), 72);
        EXPECT_EQ(Control<wxChoice>(&dialog, cSubjectDialog::ID_HEIGHT_UNITS)->GetSelection(), 1);
        // No recorder here can calibrate a blood-pressure sensor.
        EXPECT_FALSE(dialog.GetCalibrateButton()->IsShown());
        wxGrid* table = dialog.GetMetabolicTable();
        EXPECT_EQ(table->GetNumberRows(), 7);
        EXPECT_EQ(table->GetNumberCols(), 19);
        EXPECT_EQ(table->GetColLabelValue(18), wxS("HR @ Rec2"));
        EXPECT_EQ(table->GetCellValue(6, 1), wxS("37"));
        EXPECT_EQ(table->GetCellValue(6, 5), wxS("177"));
        EXPECT_FALSE(table->IsEditable());

        Control<wxTextCtrl>(&dialog, cSubjectDialog::ID_NAME)->SetValue(wxS("Ann Lee"));
        Control<wxSpinCtrl>(&dialog, cSubjectDialog::ID_AGE)->SetValue(40);
        Control<wxChoice>(&dialog, cSubjectDialog::ID_SEX)->SetSelection(1);
        Control<wxChoice>(&dialog, cSubjectDialog::ID_HEIGHT_UNITS)->SetSelection(0);
        Control<wxSpinCtrl>(&dialog, cSubjectDialog::ID_HEIGHT)->SetValue(180);
        // Pounds changed to kilograms: the number stays 200.
        Control<wxChoice>(&dialog, cSubjectDialog::ID_WEIGHT_UNITS)->SetSelection(0);
        const std::vector<wxSpinCtrl*> systolic = Spins(&dialog, cSubjectDialog::ID_SYSTOLIC);
        const std::vector<wxSpinCtrl*> diastolic = Spins(&dialog, cSubjectDialog::ID_DIASTOLIC);
        EXPECT_EQ(systolic.size(), 3u);
        EXPECT_EQ(diastolic.size(), 3u);
        if (systolic.size() == 3 && diastolic.size() == 3)
        {
            EXPECT_EQ(systolic[2]->GetValue(), 117);
            systolic[1]->SetValue(130);
            diastolic[2]->SetValue(90);
        }
        return static_cast<int>(wxID_OK);
    });
    EXPECT_EQ(subject.m_name, wxS("Ann Lee"));
    EXPECT_EQ(subject.m_age, 40);
    EXPECT_EQ(subject.m_sex, 1);
    EXPECT_EQ(subject.m_height, 180.0f);
    EXPECT_EQ(subject.m_height_units, 0);
    EXPECT_EQ(subject.m_weight, 200.0f);
    EXPECT_EQ(subject.m_weight_units, 0);
    // -1 lies below the control's range: OK stores 0.
    EXPECT_EQ(subject.m_max_hr, 0);
    EXPECT_EQ(subject.m_bp_systolic[1], 130);
    EXPECT_EQ(subject.m_bp_diastolic[2], 90);
    EXPECT_EQ(subject.m_bp_systolic[0], 111);
    EXPECT_EQ(subject.m_history.size(), 7u);
    EXPECT_EQ(subject.m_bp_table[5], 77);

    // Cancel keeps the document's subject, whatever was typed.
    const CSubject before = subject;
    OpenAndAnswer([](cSubjectDialog& dialog) {
        Control<wxTextCtrl>(&dialog, cSubjectDialog::ID_NAME)->SetValue(wxS("Someone else"));
        return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_TRUE(subject == before);
}

// With the QV-NIBP sensor found the BP page offers its calibration: the pair
// typed in the dialog goes to the sensor, the sensor's table comes back into
// the dialog's subject and stays in the document whatever the dialog's end;
// another recorder keeps the button hidden.
TEST_F(SubjectDialogTest, CalibrateBPSensorIsOfferedWithTheSensorAndFillsTheTable)
{
    const struct
    {
        const char* plugged;
        bool shown;
    } rows[] = {{"kym366:serial=2021B55N001F5", false}, {"qvnibp:polls=3", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.plugged);
        CScopedSimulatedUsb usb(row.plugged);
        ASSERT_EQ(usb.Recorders().size(), 1u);
        wxArrayString report;
        ASSERT_EQ(m_doc->FindHardware(report, 1), 1);
        CSubject& subject = m_doc->GetSubject();
        subject.m_bp_table.fill(0);
        bool shown = false;
        OpenAndAnswer([&](cSubjectDialog& dialog) {
            shown = dialog.GetCalibrateButton()->IsShown();
            const std::vector<wxSpinCtrl*> systolic = Spins(&dialog, cSubjectDialog::ID_SYSTOLIC);
            const std::vector<wxSpinCtrl*> diastolic = Spins(&dialog, cSubjectDialog::ID_DIASTOLIC);
            if (shown && systolic.size() == 3 && diastolic.size() == 3)
            {
                systolic[0]->SetValue(131);
                diastolic[0]->SetValue(86);
                ClickButton(&dialog, cSubjectDialog::ID_CALIBRATE_BP);
            }
            return static_cast<int>(wxID_CANCEL);
        });
        EXPECT_EQ(shown, row.shown);
        if (!row.shown)
            continue;
        auto& sensor = static_cast<CSimulatedQvNibpSensor&>(*usb.Recorders().front());
        const auto references = sensor.GetReferenceBlocks();
        ASSERT_EQ(references.size(), 1u);
        // 131 = 0x83, 86 = 0x56, little-endian 32-bit.
        EXPECT_EQ(std::vector<uint8_t>(references[0].begin(), references[0].begin() + 8),
                  (std::vector<uint8_t>{0x83, 0, 0, 0, 0x56, 0, 0, 0}));
        // The sensor's table, (7 j + 3) mod 256, kept although the dialog was cancelled.
        for (size_t j = 0; j < CSubject::BP_TABLE_SIZE; ++j)
            ASSERT_EQ(subject.m_bp_table[j], static_cast<uint8_t>((7 * j + 3) % 256)) << j;
        EXPECT_EQ(subject.m_bp_systolic[0], 131);
    }
}

// Save Subject writes what the controls show even when the dialog is then
// cancelled; Load Subject brings a file's subject (without the record of the
// document's own recording) into the controls, and only OK into the document.
TEST_F(SubjectDialogTest, LoadAndSaveSubjectGoThroughSubjectFiles)
{
    CTempDir dir;
    const wxString saved = wxString::FromUTF8((dir.Path() / "ann.kymsub").string());
    OpenAndAnswer([&](cSubjectDialog& dialog) {
        Control<wxTextCtrl>(&dialog, cSubjectDialog::ID_NAME)->SetValue(wxS("Ann Lee"));
        Control<wxSpinCtrl>(&dialog, cSubjectDialog::ID_AGE)->SetValue(44);
        m_dialogs.answers.push_back([&](wxDialog* d) {
            // The file name offered is the name typed at the moment of saving.
            if (auto* chooser = dynamic_cast<wxFileDialog*>(d))
                EXPECT_EQ(chooser->GetFilename(), wxS("Ann Lee"));
            return CDialogAnswers::ChooseFile(saved)(d);
        });
        ClickButton(&dialog, cSubjectDialog::ID_SAVE_SUBJECT);
        return static_cast<int>(wxID_CANCEL);
    });
    EXPECT_EQ(m_doc->GetSubject().m_name, wxS("Name"));
    CSubject onDisk;
    wxString error;
    ASSERT_TRUE(onDisk.LoadFile(saved, wxDateTime(), error)) << error;
    EXPECT_EQ(onDisk.m_name, wxS("Ann Lee"));
    EXPECT_EQ(onDisk.m_age, 44);

    // A file whose earlier tests include one at the document's own start time.
    CSubject withHistory = onDisk;
    withHistory.m_history = {Earlier(1), Earlier(2)};
    withHistory.m_history[1].m_start_time = m_doc->GetDataModule().GetStartTime();
    withHistory.m_history[1].m_start_time.SetMillisecond(0);
    const wxString loaded = wxString::FromUTF8((dir.Path() / "history.kymsub").string());
    ASSERT_TRUE(withHistory.SaveFile(loaded, error)) << error;
    const wxString notSubject = wxString::FromUTF8((dir.Path() / "notes.kymsub").string());
    test_files::WriteFile(notSubject.utf8_string(), "just notes\r\n");

    OpenAndAnswer([&](cSubjectDialog& dialog) {
        m_dialogs.answers.push_back(CDialogAnswers::ChooseFile(loaded));
        ClickButton(&dialog, cSubjectDialog::ID_LOAD_SUBJECT);
        EXPECT_EQ(Control<wxTextCtrl>(&dialog, cSubjectDialog::ID_NAME)->GetValue(), wxS("Ann Lee"));
        const bool ownRecording = m_doc->GetDataModule().GetStartTime().IsValid();
        EXPECT_EQ(dialog.GetWorkingSubject().m_history.size(), ownRecording ? 1u : 2u);
        wxGrid* table = dialog.GetMetabolicTable();
        EXPECT_EQ(table->GetNumberRows(), 5);
        EXPECT_EQ(table->GetCellValue(0, 1), wxS("31"));
        EXPECT_EQ(table->GetCellValue(4, 1), wxString());
        // A file that holds no subject keeps what the dialog shows and says why.
        m_dialogs.answers.push_back(CDialogAnswers::ChooseFile(notSubject));
        m_dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        ClickButton(&dialog, cSubjectDialog::ID_LOAD_SUBJECT);
        EXPECT_EQ(Control<wxTextCtrl>(&dialog, cSubjectDialog::ID_NAME)->GetValue(), wxS("Ann Lee"));
        EXPECT_FALSE(m_dialogs.messages.empty());
        if (!m_dialogs.messages.empty())
            EXPECT_TRUE(m_dialogs.messages.back().Contains(wxS("holds no subject data"))) << m_dialogs.messages.back();
        return static_cast<int>(wxID_OK);
    });
    EXPECT_EQ(m_doc->GetSubject().m_name, wxS("Ann Lee"));
    EXPECT_EQ(m_doc->GetSubject().m_age, 44);
}
// Values from a file that the controls cannot show: an index outside a
// choice selects its first item, a number beyond a control's range its limit.
TEST_F(SubjectDialogTest, OutOfRangeValuesComeBackWithinTheControls)
{
    CSubject& subject = m_doc->GetSubject();
    subject.m_sex = 5;
    subject.m_height_units = -3;
    subject.m_age = 250;
    subject.m_height = 1e20f;
    subject.m_weight = 5000;
    OpenAndAnswer([](cSubjectDialog&) { return static_cast<int>(wxID_OK); });
    EXPECT_EQ(subject.m_sex, 0);
    EXPECT_EQ(subject.m_height_units, 0);
    EXPECT_EQ(subject.m_age, 200);
    EXPECT_EQ(subject.m_height, 0.0f);
    EXPECT_EQ(subject.m_weight, 1000.0f);
}
} // namespace SubjectDialogTestFile
