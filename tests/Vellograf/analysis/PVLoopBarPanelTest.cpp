// The PV-loop and OSB result bars of the main recording window as the user meets
// them: shown by their frame commands, headed by the chosen results, each new
// result exported once to the journal or appended to the file the user chose
// (a number that is not a number, or one single precision cannot hold, is new
// once, not at every refresh), a file that cannot be written reported, and the
// set-up opened from the bar's menu (not while the bar is busy).
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/scrolbar.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "Vellograf/frame/DialogAnswers.h"
#include "ResultBarFixture.h"
#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "analysis/osb/OSBBarPanel.h"
#include "analysis/pvloop/PVLoopBarPanel.h"
#include "channelfunctions/OnlineCalcSetup.h"
#include "channelfunctions/OnlineOSBSetupDlg.h"
#include "channelfunctions/OnlinePVLoopSetupDlg.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

#include "kymBase/datamodule/RecordingOracle.h"
#include "support/RecordingWait.h"
#include "support/SimulatedUsb.h"

namespace PVLoopBarPanelTestFile
{
namespace
{
constexpr int CMD_PV_LOOP_BAR = 11045;
constexpr int CMD_OSB_BAR = 11058;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class ResultBarTest : public CResultBarFixture
{
protected:
    void TearDown() override
    {
        COnlineResultBar::SetExportConfirmation(nullptr);
        CPVLoopBarPanel::SetSetupBusy(false);
        CResultBarFixture::TearDown();
    }
    // The record of kind 1 with these chosen results, then the bar shown.
    CPVLoopBarPanel* ShowBar(std::vector<int32_t> chosen)
    {
        m_record = Module().GetOnlineCalcData(1);
        m_record->m_selectedResults = std::move(chosen);
        Command(CMD_PV_LOOP_BAR);
        auto* bar = dynamic_cast<CPVLoopBarPanel*>(m_frame->GetProMainWindow()->GetPVLoopBar());
        return bar && bar->IsShown() ? bar : nullptr;
    }
    // One refresh of the display, then the events it queued.
    void Refresh(COnlineResultBar& bar)
    {
        if (auto* pv = dynamic_cast<CPVLoopBarPanel*>(&bar))
            pv->UpdateResults();
        else if (auto* osb = dynamic_cast<COSBBarPanel*>(&bar))
            osb->UpdateResults();
        wxTheApp->ProcessPendingEvents();
    }
};
} // namespace

TEST_F(ResultBarTest, ColumnsFollowTheChosenResults)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> chosen;
        std::vector<wxString> headers;
    };
    const Case cases[] = {
        {"number, time and heart rate", {0, 1, 2}, {" # ", "Time", " HR "}},
        {"end systolic and diastolic volume", {11, 12}, {" ESV ", " EDV "}},
        {"numbers from a damaged file", {99, -4, 19}, {"?", "?", "  EA   "}},
        {"none chosen", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPVLoopBarPanel* bar = ShowBar(c.chosen);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(Headers(*bar), c.headers);
        EXPECT_EQ(bar->m_sheet->GetRowCount(), 1);
        // GTK's scroll bar keeps a range of at least 1.
        EXPECT_EQ(bar->m_scroll_bar->GetRange(), std::max(1, static_cast<int>(c.chosen.size())));
        Command(CMD_PV_LOOP_BAR);
        ASSERT_FALSE(bar->IsShown());
    }
}

TEST_F(ResultBarTest, EachNewResultGoesToTheJournalOnce)
{
    Module().GetDisplaySettings().m_data_separator = 1; // tab
    Module().GetDisplaySettings().m_data_precision = 1;
    CPVLoopBarPanel* bar = ShowBar({0, 2});
    ASSERT_NE(bar, nullptr);
    m_record->m_switched_on = 1; // a recording started with the bar shown
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // Export off: the values show, nothing is exported.
    Publish({4, 0, 71.25});
    Refresh(*bar);
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), "71.2");
    EXPECT_EQ(m_frame->GetJournalResults(), wxString());

    m_record->m_exportMode = CKymOnlineCalcData::EXPORT_JOURNAL;
    struct Step
    {
        double number;
        double value;
        bool exported;
    };
    const Step steps[] = {
        {5, 72, true},   {5, 73, false},       // the same result, another value: no line
        {nan, 74, true}, {nan, 75, false},     // not a number: new once
        {16777217, 76, true}, {16777217, 77, false}, // more digits than single precision holds
        {16777218, 78, true},
    };
    wxString expected = wxS(" \t HR \t\n");
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.number);
        Publish({s.number, 0, s.value});
        Refresh(*bar);
        // A value that is not a number leaves its field empty.
        if (s.exported)
            expected += (std::isnan(s.number) ? wxString() : wxString::Format("%g", s.number)) +
                        wxString::Format("\t%g\t\n", s.value);
        EXPECT_EQ(m_frame->GetJournalResults(), expected);
    }
}

TEST_F(ResultBarTest, NewResultsAreAppendedToTheChosenFile)
{
    CPVLoopBarPanel* bar = ShowBar({0, 2});
    ASSERT_NE(bar, nullptr);
    const std::string path = (m_dir.Path() / "pv results.csv").string();
    OnlineCalcSetup::NoteChosenExportFile(wxString::FromUTF8(path));
    m_record->m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    m_record->m_exportFile = wxString::FromUTF8(path).ToStdWstring();
    m_record->m_switched_on = 1;
    int asked = 0;
    COnlineResultBar::SetExportConfirmation([&](wxWindow*, const wxString&) {
        ++asked;
        return false;
    });
    Publish({1, 0, 12.5});
    Refresh(*bar);
    Publish({1, 0, 13});
    Refresh(*bar);
    Publish({2, 0, 72});
    Refresh(*bar);
    EXPECT_EQ(Read(path), " # ,  HR , \n1, 12.5, \n2, 72, \n");
    EXPECT_EQ(asked, 0); // chosen with Browse: no question
    EXPECT_EQ(m_record->m_switched_on, 2);

    // No result chosen: each new result still appends a line, an empty one.
    m_record->m_selectedResults.clear();
    bar->UpdateFnGrid();
    Publish({3, 0, 1});
    Refresh(*bar);
    EXPECT_EQ(Read(path), " # ,  HR , \n1, 12.5, \n2, 72, \n\n");
}

TEST_F(ResultBarTest, AFileThatCannotBeWrittenIsReportedAndNothingIsLost)
{
    CPVLoopBarPanel* bar = ShowBar({0, 2});
    ASSERT_NE(bar, nullptr);
    m_record->m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    m_record->m_switched_on = 1;
    COnlineResultBar::SetExportConfirmation([](wxWindow*, const wxString&) { return true; });

    // A folder where the file should be: reported once, the header kept for later.
    const wxString folder = wxString::FromUTF8((m_dir.Path() / "a folder").string());
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    m_record->m_exportFile = folder.ToStdWstring();
    for (double n : {1.0, 2.0})
    {
        Publish({n, 0, 60});
        Refresh(*bar);
    }
    const auto reported = std::count_if(m_log.messages.begin(), m_log.messages.end(), [](const wxString& m) {
        return m.Contains("could not be appended");
    });
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(m_record->m_switched_on, 1);

    // A file name that is no full path: said, nothing written anywhere.
    m_log.messages.clear();
    m_record->m_exportFile = L"relative.csv";
    Publish({3, 0, 60});
    Refresh(*bar);
    EXPECT_TRUE(m_log.Has("is not the full path of a file"));

    // The next result to a writable file brings the header with it.
    const std::string path = (m_dir.Path() / "later.csv").string();
    m_record->m_exportFile = wxString::FromUTF8(path).ToStdWstring();
    Publish({4, 0, 61});
    Refresh(*bar);
    EXPECT_EQ(Read(path), " # ,  HR , \n4, 61, \n");
}

TEST_F(ResultBarTest, AFileTheUserDidNotChooseIsAskedForOnce)
{
    CPVLoopBarPanel* bar = ShowBar({0});
    ASSERT_NE(bar, nullptr);
    const std::string path = (m_dir.Path() / "named elsewhere.csv").string();
    m_record->m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    m_record->m_exportFile = wxString::FromUTF8(path).ToStdWstring();
    int asked = 0;
    COnlineResultBar::SetExportConfirmation([&](wxWindow*, const wxString&) {
        ++asked;
        return false;
    });
    for (double n : {1.0, 2.0, 3.0})
    {
        Publish({n});
        Refresh(*bar);
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(ResultBarTest, SetupFromTheBarsMenuAndNotWhileBusy)
{
    CPVLoopBarPanel* bar = ShowBar({0});
    ASSERT_NE(bar, nullptr);
    wxCommandEvent setup(wxEVT_MENU, COnlineResultBar::ID_SETUP);
    {
        // Cancel: the columns stay.
        CDialogAnswers answers;
        int id = 0;
        answers.answers.push_back([&](wxDialog* dialog) {
            id = dialog->GetId();
            return static_cast<int>(wxID_CANCEL);
        });
        bar->ProcessWindowEvent(setup);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Online Calculation Setup");
        EXPECT_EQ(id, COnlinePVLoopSetupDlg::ID_DIALOG);
        EXPECT_EQ(Headers(*bar), (std::vector<wxString>{" # "}));
        EXPECT_FALSE(CPVLoopBarPanel::IsSetupBusy());
    }
    {
        CDialogAnswers answers;
        answers.answers.push_back([](wxDialog* dialog) {
            auto* pv = dynamic_cast<COnlinePVLoopSetupDlg*>(dialog);
            if (!pv)
                return static_cast<int>(wxID_CANCEL);
            // Busy while the set-up is open.
            EXPECT_TRUE(CPVLoopBarPanel::IsSetupBusy());
            pv->GetCalculations()->SetSelection(wxNOT_FOUND);
            pv->GetCalculations()->SetSelection(11);
            pv->GetCalculations()->SetSelection(13);
            return static_cast<int>(wxID_OK);
        });
        bar->ProcessWindowEvent(setup);
        EXPECT_EQ(Headers(*bar), (std::vector<wxString>{" ESV ", " SV  "}));
        EXPECT_EQ(m_record->m_kind, 1);
    }
    {
        // While busy (a set-up open, or a new file being taken) only the grid is rebuilt.
        CDialogAnswers answers;
        CPVLoopBarPanel::SetSetupBusy(true);
        m_record->m_selectedResults = {1};
        bar->ProcessWindowEvent(setup);
        EXPECT_TRUE(answers.titles.empty());
        EXPECT_EQ(Headers(*bar), (std::vector<wxString>{"Time"}));
        CPVLoopBarPanel::SetSetupBusy(false);
    }
}

TEST_F(ResultBarTest, TheOSBBarShowsItsResultsAndOpensItsSetup)
{
    Module().GetDisplaySettings().m_data_separator = 2; // ", "
    CKymOnlineCalcData* record = Module().GetOnlineCalcData(12);
    record->m_selectedResults = {0, 2, 5};
    Command(CMD_OSB_BAR);
    auto* bar = dynamic_cast<COSBBarPanel*>(m_frame->GetProMainWindow()->GetOSBBar());
    ASSERT_TRUE(bar && bar->IsShown());
    EXPECT_EQ(Headers(*bar), (std::vector<wxString>{"#", "Heart Rate", "SpO2"}));

    record->m_exportMode = CKymOnlineCalcData::EXPORT_JOURNAL;
    record->m_switched_on = 1;
    record->m_results = {1, 0, 61, 0, 0, 97.5, 0, 0, 0, 0};
    record->PublishResults();
    Refresh(*bar);
    Refresh(*bar);
    EXPECT_EQ(m_frame->GetJournalResults(),
              wxString("#, Heart Rate, SpO2, \n1.000000, 61.000000, 97.500000, \n"));

    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* osb = dynamic_cast<COnlineOSBSetupDlg*>(dialog);
        if (!osb)
            return static_cast<int>(wxID_CANCEL);
        osb->GetCalculations()->SetSelection(wxNOT_FOUND);
        osb->GetCalculations()->SetSelection(7);
        return static_cast<int>(wxID_OK);
    });
    wxCommandEvent setup(wxEVT_MENU, COnlineResultBar::ID_SETUP);
    bar->ProcessWindowEvent(setup);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Online Calculation Setup");
    EXPECT_EQ(Headers(*bar), (std::vector<wxString>{"Resp. Rate"}));
    EXPECT_EQ(record->m_kind, 12);
}
// A recording from the simulated recorder (two inputs a quarter of a period
// apart: a loop) with the PV-loop bar shown: the bar's shown state switches the
// calculation on, each display refresh fills the bar with the row the worker
// last published, and each new result goes to the journal once.
class ResultBarRecordingTest : public ResultBarTest
{
protected:
    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        ResultBarTest::TearDown();
        m_usb.reset();
    }
    // Steps of 20 ms: the bar needs seconds of beats, and each step redraws the window.
    bool WaitUntil(const std::function<bool()>& ready) { return WaitWhileRecording(m_usb.get(), ready, 20000); }
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
};

TEST_F(ResultBarRecordingTest, TheBarFillsWithLiveRowsAndExportsEachOnce)
{
    m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
        [](const wxString&, const wxString&, wxString&) { return -1; });
    m_usb = std::make_unique<CScopedSimulatedUsb>("lns366:serial=2022B12N345F8,clock=manual");
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    CAcquisitionSettings& acquisition = Module().GetAcquisitionSettings();
    recording_oracle::SelectThreeChannels(acquisition, 1000.0);
    acquisition.SetChannelOption(1, 1);
    acquisition.UpdateChannelMasks(false);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);

    CKymOnlineCalcData stored = *Module().GetOnlineCalcData(1);
    stored.m_kind = 1;
    stored.m_channels = {0, 1};
    // The inputs swing over about a tenth of the displayed range each side.
    stored.m_parameters = {1, 55, 45};
    stored.m_window = 1;
    stored.m_selectedResults = {0, 2};
    stored.m_exportMode = CKymOnlineCalcData::EXPORT_JOURNAL;
    ASSERT_EQ(Module().SetOnlineCalcData(stored, 1), 0);
    Command(CMD_PV_LOOP_BAR);
    auto* bar = dynamic_cast<CPVLoopBarPanel*>(m_frame->GetProMainWindow()->GetPVLoopBar());
    ASSERT_TRUE(bar && bar->IsShown());
    m_record = Module().GetOnlineCalcData(1);

    m_frame->Show();
    m_frame->GetProMainWindow()->StartRecording(true);
    ASSERT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(m_record->m_switched_on, 1);
    auto shownBeat = [&] {
        double n = 0;
        return bar->m_sheet->GetCellText(0, 0).ToCDouble(&n) ? n : 0.0;
    };
    // The window refreshes the bar as the display refreshes (here: at once,
    // rather than at the next idle time of a window on screen).
    ASSERT_TRUE(WaitUntil([&] {
        m_frame->GetProMainWindow()->Redraw(true);
        return shownBeat() >= 3.0;
    }));
    EXPECT_TRUE(bar->IsShown());
    ASSERT_EQ(m_doc->Stop(), 0);
    wxTheApp->ProcessPendingEvents();

    // The bar shows the last published row, whole.
    std::vector<double> row;
    m_record->ReadResults(row);
    ASSERT_GE(row.size(), 3u);
    bar->UpdateResults();
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), wxString::Format("%.0f", row[0])); // the beat number, whole
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), wxString::Format(bar->m_value_format, row[2]));
    // One journal line per result shown, after the header; the results count up.
    wxArrayString journal = wxSplit(m_frame->GetJournalResults(), '\n');
    ASSERT_GE(journal.size(), 3u);
    double previous = 0;
    for (size_t i = 1; i + 1 < journal.size(); ++i)
    {
        double n = 0;
        ASSERT_TRUE(journal[i].BeforeFirst('\t').ToCDouble(&n)) << journal[i];
        EXPECT_GT(n, previous);
        previous = n;
    }
}
// The road of a user who shows the bar on the simulated recorder and records
// without opening its Setup (its inputs in volts, none titled): the bar proposes
// Input 1 as the pressure and Input 2 as the volume, learns its thresholds from
// Input 1's 1 Hz sine, and its rows read 60 beats a minute. A user's thresholds
// above the sine find no beat: the bar says why, naming the channel.
TEST_F(ResultBarRecordingTest, AnUnsetBarProposesTwoInputsAndFindsTheBeatsOrSaysWhyNot)
{
    struct Case
    {
        const char* name;
        bool userThresholdsAboveTheSine;
    };
    m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
        [](const wxString&, const wxString&, wxString&) { return -1; });
    m_usb = std::make_unique<CScopedSimulatedUsb>("lns366:serial=2022B12N345F8,clock=manual");
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    CAcquisitionSettings& acquisition = Module().GetAcquisitionSettings();
    recording_oracle::SelectThreeChannels(acquisition, 1000.0);
    acquisition.UpdateChannelMasks(false);
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    Command(CMD_PV_LOOP_BAR);
    auto* bar = dynamic_cast<CPVLoopBarPanel*>(m_frame->GetProMainWindow()->GetPVLoopBar());
    ASSERT_TRUE(bar && bar->IsShown());
    m_record = Module().GetOnlineCalcData(1);
    EXPECT_TRUE(m_record->m_proposed);
    ASSERT_EQ(m_record->m_channels, (std::vector<int32_t>{0, 1}));
    m_frame->Show();

    for (const Case c : {Case{"proposed", false}, Case{"above the sine", true}})
    {
        SCOPED_TRACE(c.name);
        if (c.userThresholdsAboveTheSine)
        {
            CKymOnlineCalcData stored = *m_record;
            stored.m_parameters = {1, 60, 50}; // the sine reaches 56 % of the displayed range
            stored.m_proposed = false;
            ASSERT_EQ(Module().SetOnlineCalcData(stored, 1), 0);
        }
        m_frame->GetProMainWindow()->StartRecording(true);
        ASSERT_TRUE(Module().IsAcquiring());
        if (!c.userThresholdsAboveTheSine)
        {
            ASSERT_TRUE(WaitUntil([&] {
                m_frame->GetProMainWindow()->Redraw(true);
                double n = 0;
                return bar->m_sheet->GetCellText(0, 0).ToCDouble(&n) && n >= 3.0;
            }));
            std::vector<double> row;
            m_record->ReadResults(row);
            ASSERT_GE(row.size(), 3u);
            EXPECT_NEAR(row[2], 60.0, 1.0);
            EXPECT_EQ(bar->GetHint(), wxString());
        }
        else
        {
            ASSERT_TRUE(WaitUntil([&] {
                m_frame->GetProMainWindow()->Redraw(true);
                return !bar->GetHint().empty();
            }));
            const wxString hint = bar->GetHint();
            EXPECT_TRUE(hint.StartsWith("No beat found in \"Input 1\": it stayed below the upper threshold")) << hint;
            EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), wxString());
        }
        ASSERT_EQ(m_doc->Stop(), 0);
        wxTheApp->ProcessPendingEvents();
    }
}

} // namespace PVLoopBarPanelTestFile

namespace PVLoopBarPanelTestFile
{
// What the PV-loop and OSB bars' cells show, in the data precision (3): nothing
// before the first result (no "0.0" that reads as one), each result in the one
// format, and after a rebuild of the bar (the setup's OK) the same results in
// the same format, not a placeholder of another look.
TEST_F(ResultBarTest, TheBarsCellsKeepOneFormatThroughARebuild)
{
    Module().GetDisplaySettings().m_data_precision = 3;
    CPVLoopBarPanel* pv = ShowBar({0, 2});
    ASSERT_NE(pv, nullptr);
    CKymOnlineCalcData* osbRecord = Module().GetOnlineCalcData(12);
    osbRecord->m_selectedResults = {0, 2};
    Command(CMD_OSB_BAR);
    auto* osb = dynamic_cast<COSBBarPanel*>(m_frame->GetProMainWindow()->GetOSBBar());
    ASSERT_TRUE(osb && osb->IsShown());
    for (COnlineResultBar* bar : std::initializer_list<COnlineResultBar*>{pv, osb})
    {
        SCOPED_TRACE(bar == pv ? "PV loop" : "OSB");
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), wxString());
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), wxString());
    }
    // Nor when the window refreshes the OSB bar before any recording: no block
    // averaged, no heart rate of 0.000.
    Refresh(*osb);
    EXPECT_EQ(osb->m_sheet->GetCellText(0, 0), wxString());
    EXPECT_EQ(osb->m_sheet->GetCellText(0, 1), wxString());
    m_record->m_switched_on = 1;
    Publish({4, 0, 71.25});
    osbRecord->m_switched_on = 1;
    osbRecord->m_results = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    osbRecord->PublishResults();
    for (COnlineResultBar* bar : std::initializer_list<COnlineResultBar*>{pv, osb})
    {
        SCOPED_TRACE(bar == pv ? "PV loop" : "OSB");
        Refresh(*bar);
        const wxString first = bar == pv ? wxS("4") : wxS("1"); // the result number, whole
        const wxString third = bar == pv ? wxS("71.250") : wxS("0.000");
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), first);
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), third);
        // Rebuilt as after the setup's OK: the same texts.
        if (bar == pv)
            pv->ShowSetupDialog(true);
        else
            osb->ShowSetupDialog(true);
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), first);
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), third);
    }
}
} // namespace PVLoopBarPanelTestFile
