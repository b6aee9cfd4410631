// File > Import and File > Export of the running frame on a real document, the
// file dialogs answered by the test: an EDF file written here through EDFlib comes
// in as a block with its channels, goes out again through File > Export and is read
// back through EDFlib; a damaged file is reported and changes nothing. scipy's real
// ECG at 360 a second, written as EDF by a few lines of Python, keeps its rate and
// its samples through the import, the saved data file and opening it again; a
// signal of another rate beside it is converted and the user is told.
#include "frame/MainFrame.h"

#include "DialogAnswers.h"
#include "frame/MarksDialog.h"
#include "shared/FrameIds.h"
#include "ScriptedFrameFixture.h"
#include "TwoSignalEdf.h"
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "mainwin/ProMainWindow.h"
#include "spectrum/FFTWindow.h"
#include "document/EDFSignalChoiceDialog.h"
#include "support/EdfOfOtherWriters.h"
#include "support/EdfPlusByHand.h"
#include "support/IndependentReaders.h"
#include "support/IndependentSignals.h"

#include <edflib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MainFrameImportExportTestFile
{

namespace
{
class MainFrameImportExportTest : public CScriptedFrameFixture
{
protected:
    std::string PathOf(const std::string& name) const { return (m_dir.Path() / name).string(); }
    wxString WxPathOf(const std::string& name) const { return wxString::FromUTF8(PathOf(name)); }
    // Answers the "Use Current Settings for Import?" question of an EDF import.
    CDialogAnswers m_answers;
};

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Two signals at 100 Hz for 3 s; sample i of signal s is 100 s + i / 10.
void WriteEdf(const std::string& path)
{
    ASSERT_NO_FATAL_FAILURE(
        WriteTwoSignalEdf(path, 500.0, [](int s, int i) { return 100.0 * s + i / 10; }));
}
} // namespace

TEST_F(MainFrameImportExportTest, ImportThenExportThroughTheMenus)
{
    WriteEdf(PathOf("in.edf"));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_ui_script.open_path = wxString::FromUTF8(PathOf("in.edf"));
    Command(11068);
    ASSERT_EQ(m_ui_script.open_dialogs, 1);
    // The recording is the one block of a new document.
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[1].GetTitle(), "Resp");
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File Imported");

    // Export chosen with the EDF filter entry and no extension typed.
    m_ui_script.save_path = wxString::FromUTF8(PathOf("out"));
    m_ui_script.save_filter = 7;
    Command(11071);
    ASSERT_EQ(m_ui_script.save_dialogs, 1);
    edf_hdr_struct header{};
    ASSERT_EQ(edfopen_file_readonly(PathOf("out.edf").c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS), 0)
        << (m_log.messages.empty() ? "" : m_log.messages.back());
    // The view shows the imported channels; find "Resp" and compare its samples.
    int resp = -1;
    for (int s = 0; s < header.edfsignals; ++s)
        if (std::string(header.signalparam[s].label).rfind("Resp", 0) == 0)
            resp = s;
    ASSERT_GE(resp, 0);
    EXPECT_EQ(header.signalparam[resp].smp_in_datarecord, 100);
    std::vector<double> values(300);
    ASSERT_EQ(edfread_physical_samples(header.handle, resp, 300, values.data()), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR(values[static_cast<size_t>(i)], 100.0 + i / 10, 0.05) << i;
    edfclose_file(header.handle);
}

TEST_F(MainFrameImportExportTest, ExportWritesTheSpectrumWhileItsWindowIsShown)
{
    WriteEdf(PathOf("in.edf"));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_ui_script.open_path = wxString::FromUTF8(PathOf("in.edf"));
    Command(11068);
    m_frame->OnFftWindowClick(3);
    CFFTWindow* spectrum = m_frame->GetFFTWindow();
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(spectrum->IsShown());
    spectrum->SetResolution(1); // 1 Hz: one row per hertz
    spectrum->SetSpectrumValues(std::vector<double>{2.0, 0.5});
    m_ui_script.save_path = wxString::FromUTF8(PathOf("spec.xls"));
    m_ui_script.save_filter = 2;
    Command(11071);
    std::ifstream in(PathOf("spec.xls"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Frequency (Hz)\tFFT\r\n0.000000\t2\r\n1.000000\t0.5\r\n");
    EXPECT_TRUE(m_frame->GetStatusBar()->GetStatusText(0).Contains("spec.xls"));
    // Back on the main window, Export writes the recording again.
    m_frame->OnFftWindowClick(0);
    m_ui_script.save_path = wxString::FromUTF8(PathOf("rec.xls"));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_OK)); // the export options as they start
    Command(11071);
    std::ifstream again(PathOf("rec.xls"), std::ios::binary);
    const std::string recording((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(recording.rfind("Frequency", 0), std::string::npos);
    EXPECT_FALSE(recording.empty());
}

TEST_F(MainFrameImportExportTest, ADamagedFileIsReportedAndChangesNothing)
{
    std::ofstream(PathOf("bad.edf"), std::ios::binary) << "0       not an EDF header";
    const size_t before = Module().GetBlockList().size();
    const double speed = Module().GetAcquisitionSettings().GetSpeed();
    m_ui_script.open_path = wxString::FromUTF8(PathOf("bad.edf"));
    Command(11068);
    EXPECT_EQ(Module().GetBlockList().size(), before);
    EXPECT_EQ(Module().GetAcquisitionSettings().GetSpeed(), speed);
    // The refusal with what is wrong in the file, before any question.
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_TRUE(m_answers.messages.back().Contains("Error! Importing file:")) << m_answers.messages.back();
    EXPECT_TRUE(m_answers.messages.back().Contains("bad.edf")) << m_answers.messages.back();
    EXPECT_TRUE(m_answers.messages.back().Contains("less than the 256 bytes of an EDF or BDF header"))
        << m_answers.messages.back();
    // An untitled document; nothing saved.
    EXPECT_TRUE(m_frame->GetFilePath().empty());
    EXPECT_FALSE(std::filesystem::exists(PathOf("bad.kymdata")));
    // An export into a folder that does not exist says so too.
    m_ui_script.save_path = wxString::FromUTF8(PathOf("missing/x.txt"));
    m_ui_script.save_filter = 3;
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    m_log.messages.clear();
    Command(11071);
    ASSERT_FALSE(m_log.messages.empty());
}

TEST_F(MainFrameImportExportTest, A360HzEcgKeepsItsRateThroughImportSaveAndOpen)
{
    std::string error;
    const std::vector<double> ecg = independent_signals::RealEcg(m_dir.Path() / "py");
    ASSERT_FALSE(ecg.empty());
    const std::vector<double> minute(ecg.begin(), ecg.begin() + 360 * 60);
    std::vector<double> slow;
    for (size_t i = 0; i < minute.size(); i += 4)
        slow.push_back(minute[i]);
    struct Case
    {
        const char* what;
        std::vector<independent_signals::SHandSignal> signals;
        bool said; // a conversion the user is told of
    };
    const std::vector<Case> cases = {
        {"the ECG alone", {{"ECG", "mV", 360, "-8", "8", minute}}, false},
        {"beside a signal at 90 a second",
         {{"ECG", "mV", 360, "-8", "8", minute}, {"Slow", "mV", 90, "-8", "8", slow}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(PathOf("ecg.kymdata"));
        ASSERT_TRUE(independent_signals::WriteEdfByHand(PathOf("ecg.edf"), false, "1", c.signals, m_dir.Path() / "py",
                                                        error))
            << error;
        m_log.messages.clear();
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        m_ui_script.open_path = WxPathOf("ecg.edf");
        Command(11068);
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
        // What the user sees: the file's rate in the main window, and the conversion said.
        ASSERT_NE(m_frame->GetProMainWindow(), nullptr);
        EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 360 s/sec");
        EXPECT_EQ(m_log.Has("Signal 2 (\"Slow\") was sampled at 90 samples/s; it was converted to the block's 360 "
                            "samples/s"),
                  c.said);
        // Saved beside the recording, opened again: the same rate, every sample.
        ASSERT_EQ(m_frame->GetFilePath(), WxPathOf("ecg.kymdata"));
        m_frame->OpenFile(WxPathOf("ecg.kymdata"));
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        const COnlineBlock& block = Module().GetBlockList().front();
        EXPECT_EQ(block.GetRate(), 360.0);
        EXPECT_EQ(Module().GetAcquisitionSettings().GetSpeed(), 360.0);
        EXPECT_EQ(m_frame->GetProMainWindow()->GetSpeedLabel()->GetLabel(), "Speed: 360 s/sec");
        ASSERT_EQ(block.GetPointCount(), 360 * 60);
        const CDataChannel* channel = block.FindDataChannel(0);
        ASSERT_NE(channel, nullptr);
        double worst = 0.0;
        for (size_t i = 0; i < minute.size(); ++i)
            worst = std::max(worst, std::abs(channel->GetSample(static_cast<int>(i)) - minute[i]));
        // The EDF step: 16 mV over 65535 steps.
        EXPECT_LE(worst, 16.0 / 65535.0);
        EXPECT_NEAR(Module().GetTotalTime(), 60.0, 1e-9);
    }
}

// A ten-minute arterial pressure whose first 10 s lie between 27 and 56 mmHg and
// whose later beats reach 64.2 mmHg (its baseline rises 8.2 mmHg over 200 s):
// imported and shown for 600 s, its axis holds the whole trace, the record's
// smallest and largest value (by hand from the formula: 27 and 27 + 8.2 + 29).
TEST_F(MainFrameImportExportTest, AnImportedRecordsAxisHoldsItsWholeTrace)
{
    std::vector<double> pressure(600 * 125);
    double lo = 1e9, hi = -1e9, firstHi = -1e9;
    for (size_t i = 0; i < pressure.size(); ++i)
    {
        const double t = static_cast<double>(i) / 125.0;
        const double phase = std::fmod(t, 0.8) / 0.8;
        const double pulse = phase < 0.15 ? phase / 0.15 : std::exp(-(phase - 0.15) * 3.0);
        pressure[i] = 27.0 + (t < 10.0 ? 0.0 : std::min((t - 10.0) / 200.0, 1.0) * 8.2) + 29.0 * pulse;
        lo = std::min(lo, pressure[i]);
        hi = std::max(hi, pressure[i]);
        if (t < 10.0)
            firstHi = std::max(firstHi, pressure[i]);
    }
    ASSERT_NEAR(hi, 64.2, 0.01);
    ASSERT_NEAR(firstHi, 56.0, 0.01);
    std::string error;
    ASSERT_TRUE(independent_signals::WriteEdfByHand(PathOf("abp.edf"), false, "1",
                                                    {{"ABP", "mmHg", 125, "-50", "300", pressure}},
                                                    m_dir.Path() / "py", error))
        << error;
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_ui_script.open_path = WxPathOf("abp.edf");
    Command(11068);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    ASSERT_EQ(m_doc->SetDisplayTime(600.0), 0);
    const CDisplayChannel* abp = Module().FindDsplChannelByMappedIndex(0);
    ASSERT_NE(abp, nullptr);
    // Within the EDF's digital step (350 mmHg over 65535).
    EXPECT_GE(abp->GetYMax(), hi - 0.01);
    EXPECT_LE(abp->GetYMin(), lo + 0.01);
    // And not a range for some other trace: a tenth beyond each end.
    EXPECT_LE(abp->GetYMax(), hi + 0.2 * (hi - lo));
    EXPECT_GE(abp->GetYMin(), lo - 0.2 * (hi - lo));
}

// The EDF road: the question, then a new document with the current settings
// (Yes) or the default ones (No), saved beside the recording; Cancel changes
// nothing. A data file of that name already there is never overwritten: the
// import is saved under the next free name.
TEST_F(MainFrameImportExportTest, EdfImportAsksForTheSettingsAndSavesANewDocumentBesideTheRecording)
{
    struct Case
    {
        const char* what;
        int answer;
        bool existing_data_file;   // in.kymdata is there before the import
        bool imported;
        bool marker_kept;          // the third channel's title of the open settings
    } cases[] = {
        {"current settings", wxID_YES, false, true, true},
        {"default settings", wxID_NO, false, true, false},
        {"cancel", wxID_CANCEL, false, false, true},
        {"name taken", wxID_YES, true, true, true},
    };
    const std::string keep = "a data file of someone else";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(PathOf("in.kymdata"));
        WriteEdf(PathOf("in.edf"));
        // The open document: a saved data file whose third channel the user named.
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        settings.GetAnalogUnitsSettings().resize(std::max<size_t>(settings.GetAnalogUnitsSettings().size(), 3));
        settings.GetAnalogUnitsSettings()[2].SetTitle("Marker");
        m_doc->SetAcquisitionSettings(settings, false, true);
        ASSERT_EQ(m_doc->SaveFile(WxPathOf("open.kymdata"), false, false), 0);
        m_frame->OpenFile(WxPathOf("open.kymdata"));
        ASSERT_EQ(m_frame->GetFilePath(), WxPathOf("open.kymdata"));
        const std::string open_bytes = FileBytes(PathOf("open.kymdata"));
        const size_t blocks = Module().GetBlockList().size();
        if (c.existing_data_file)
            std::ofstream(PathOf("in.kymdata"), std::ios::binary) << keep;

        m_answers.titles.clear();
        m_answers.messages.clear();
        m_answers.answers.push_back(CDialogAnswers::Reply(c.answer));
        m_ui_script.open_path = WxPathOf("in.edf");
        Command(11068);

        ASSERT_EQ(m_answers.messages.size(), 1u);
        EXPECT_EQ(m_answers.messages[0], "Use Current Settings for Import?");
        EXPECT_EQ(m_answers.titles[0], "Import EDF file");
        EXPECT_EQ(FileBytes(PathOf("open.kymdata")), open_bytes);
        EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[2].GetTitle() == "Marker",
                  c.marker_kept);
        if (!c.imported)
        {
            EXPECT_EQ(m_frame->GetFilePath(), WxPathOf("open.kymdata"));
            EXPECT_EQ(Module().GetBlockList().size(), blocks);
            EXPECT_FALSE(std::filesystem::exists(PathOf("in.kymdata")));
            continue;
        }
        EXPECT_EQ(Module().GetBlockList().size(), 1u);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File Imported");
        // A name already taken: that file stays, the import goes under the next free name.
        const char* saved_as = c.existing_data_file ? "in_2.kymdata" : "in.kymdata";
        if (c.existing_data_file)
            EXPECT_EQ(FileBytes(PathOf("in.kymdata")), keep);
        EXPECT_EQ(m_frame->GetFilePath(), WxPathOf(saved_as));
        // The saved file holds the recording: read back, its "Resp" channel
        // has the samples written above.
        m_frame->OpenFile(WxPathOf(saved_as));
        ASSERT_EQ(Module().GetBlockList().size(), 1u);
        EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[1].GetTitle(), "Resp");
        const CDataChannel* resp = Module().GetBlockList().front().FindDataChannel(1);
        ASSERT_NE(resp, nullptr);
        EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), 300);
        for (int i = 0; i < 300; i += 37)
            EXPECT_NEAR(resp->GetSample(i), 100.0 + i / 10, 0.05) << i;
    }
}

// Both answers of the EDF question first offer to save unsaved data; Cancel
// there ends the import with the document and its file as they were.
TEST_F(MainFrameImportExportTest, CancelledSaveQuestionEndsTheEdfImport)
{
    WriteEdf(PathOf("in.edf"));
    ASSERT_EQ(m_doc->SaveFile(WxPathOf("open.kymdata"), false, false), 0);
    m_frame->OpenFile(WxPathOf("open.kymdata"));
    const std::string open_bytes = FileBytes(PathOf("open.kymdata"));
    const size_t blocks = Module().GetBlockList().size();
    for (int answer : {wxID_YES, wxID_NO})
    {
        SCOPED_TRACE(answer);
        Module().SetModifiedFlags(Module().GetModifiedFlags() | CDataModule::MODIFIED_DOCUMENT);
        m_ui_script.answer = ESaveAnswer::Cancel;
        m_ui_script.questions = 0;
        m_answers.answers.push_back(CDialogAnswers::Reply(answer));
        m_ui_script.open_path = WxPathOf("in.edf");
        Command(11068);
        EXPECT_TRUE(m_answers.answers.empty());
        EXPECT_EQ(m_ui_script.questions, 1);
        EXPECT_EQ(m_frame->GetFilePath(), WxPathOf("open.kymdata"));
        EXPECT_EQ(Module().GetBlockList().size(), blocks);
        EXPECT_TRUE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT);
        EXPECT_FALSE(std::filesystem::exists(PathOf("in.kymdata")));
        EXPECT_EQ(FileBytes(PathOf("open.kymdata")), open_bytes);
    }
}

// Another program's EDF+ recording, laid out by hand: a UTF-8 label, a unit with
// the Latin-1 degree, the start 01.01.94 00.00.00 and three annotations, one
// with a duration. File > Import shows the labels and units as written, the marks
// dialog lists the annotations at their times (the start of the file's day plus
// the onset, to the sample), the saved document keeps them, and File > Export as
// EDF writes them again with the start, as MNE reads that file.
TEST_F(MainFrameImportExportTest, AnotherWritersRecordingKeepsItsTextsMarksAndStartThroughImportSaveAndExport)
{
    edf_by_hand::SFile file;
    file.date = "01.01.94";
    file.time = "00.00.00";
    for (int s = 0; s < 2; ++s)
    {
        std::vector<double> values;
        for (int i = 0; i < 2000; ++i)
            values.push_back(std::sin(i * (s + 1) * 0.01) * 30.0 + 10.0 * s);
        file.signals.push_back({s == 0 ? "Fl\xC3\xBCssigkeit" : "Temp", s == 0 ? "ml" : "\xB0" "C", "", 100, "-50",
                                "50", values});
    }
    file.tals = {{0, "+0", "", {"RECORD START"}}, {5, "+5.5", "2.5", {"Apnea"}}, {19, "+20", "", {"REC STOP"}}};
    std::string error;
    ASSERT_TRUE(edf_by_hand::Write(PathOf("other.edf"), file, m_dir.Path() / "py", error)) << error;
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_ui_script.open_path = WxPathOf("other.edf");
    Command(11068);
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File Imported");

    const wxDateTime start(1, wxDateTime::Jan, 1994, 0, 0, 0);
    const std::vector<std::pair<wxString, wxString>> rows = {
        {"RECORD START", "00:00:00.000"}, {"Apnea (duration 2.5 s)", "00:00:05.500"}, {"REC STOP", "00:00:19.990"}};
    auto expectDocument = [&](const char* when) {
        SCOPED_TRACE(when);
        const CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        EXPECT_EQ(settings.m_ain_settings[0].GetTitle(), wxString::FromUTF8("Fl\xC3\xBCssigkeit"));
        EXPECT_EQ(settings.m_ain_settings[1].GetUnits(), wxString::FromUTF8("\xC2\xB0" "C"));
        EXPECT_EQ(Module().GetBlockList().front().GetStartTime(), start);
        // What the marks dialog lists: text and time of day of each mark.
        std::vector<std::pair<wxString, wxString>> listed;
        m_answers.answers.push_back([&](wxDialog* dialog) {
            if (auto* marks = dynamic_cast<CMarksDialog*>(dialog))
                for (int row = 0; row < marks->GetMarksSheet()->GetNumberRows(); ++row)
                    listed.emplace_back(marks->GetMarksSheet()->GetCellValue(row, CMarksDialog::COL_MARK),
                                        marks->GetMarksSheet()->GetCellValue(row, CMarksDialog::COL_TIME));
            return static_cast<int>(wxID_CANCEL);
        });
        Command(ID_MARKS_DIALOG);
        EXPECT_EQ(listed, rows);
    };
    expectDocument("imported");
    ASSERT_EQ(m_frame->GetFilePath(), WxPathOf("other.kymdata"));
    m_frame->OpenFile(WxPathOf("other.kymdata"));
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    expectDocument("saved and opened again");

    m_ui_script.save_path = WxPathOf("out");
    m_ui_script.save_filter = 7;
    Command(11071);
    SMneFile exported;
    ASSERT_TRUE(ReadWithMne(PathOf("out.edf"), exported, error)) << error;
    EXPECT_EQ(exported.start, "1994-01-01T00:00:00");
    std::vector<std::pair<std::string, double>> annotations;
    for (const SMneAnnotation& a : exported.annotations)
        annotations.emplace_back(a.text, std::round(a.onset * 100.0) / 100.0);
    for (const auto& expected : std::vector<std::pair<std::string, double>>{
             {"RECORD START", 0.0}, {"Apnea (duration 2.5 s)", 5.5}, {"REC STOP", 19.99}})
        EXPECT_NE(std::find(annotations.begin(), annotations.end(), expected), annotations.end()) << expected.first;
}

namespace
{
// 139 signals "S1" .. "S139" at 10 a second for 2 s, sample i of signal s digital
// s * 100 + i (0.1 uV a step), and one of half a sample a second.
void WriteManySignals(const std::string& path, const std::filesystem::path& scratch)
{
    edf_of_other_writers::SFile file;
    file.records_written = 2;
    file.duration = "2";
    for (int s = 0; s < 140; ++s)
    {
        const bool slow = s == 3;
        edf_of_other_writers::SSignal signal{slow ? "Temp" : "S" + std::to_string(s < 3 ? s + 1 : s), "uV", "",
                                             slow ? 1 : 20, "-3276.8", "3276.7", "", "", {}};
        for (int i = 0; i < 2 * signal.perRecord; ++i)
            signal.digital.push_back(s * 100 + i);
        file.signals.push_back(signal);
    }
    std::string error;
    ASSERT_TRUE(edf_of_other_writers::Write(path, file, scratch, error)) << error;
}

// The list's entries ticked, by the number each starts with (the file's, from 1).
std::vector<int> Ticked(CEDFSignalChoiceDialog& dialog)
{
    std::vector<int> numbers;
    for (unsigned i = 0; i < dialog.GetList()->GetCount(); ++i)
        if (dialog.GetList()->IsChecked(i))
            numbers.push_back(wxAtoi(dialog.GetList()->GetString(i).BeforeFirst(' ')));
    return numbers;
}

// Ticks or unticks entry i of the list as a click does.
void Toggle(CEDFSignalChoiceDialog& dialog, unsigned i)
{
    dialog.GetList()->Check(i, !dialog.GetList()->IsChecked(i));
    wxCommandEvent event(wxEVT_CHECKLISTBOX, CEDFSignalChoiceDialog::ID_LIST);
    event.SetInt(static_cast<int>(i));
    event.SetEventObject(dialog.GetList());
    dialog.GetList()->ProcessWindowEvent(event);
}
} // namespace

// A file of more signals than a document holds (139 that can be channels and one
// of half a sample a second): before any question of the import, the user is shown
// every signal, the first 64 ticked, and the slow one named as left out in any
// case. More than 64 ticked, or none, and "Import" cannot be pressed; the count
// says what to do. The signals ticked become the document's channels with their
// samples, and the import names those left out. Cancel there imports nothing.
TEST_F(MainFrameImportExportTest, AFileOfMoreSignalsThanADocumentHoldsAsksWhichToImport)
{
    WriteManySignals(PathOf("many.edf"), m_dir.Path() / "py");
    const size_t blocks = Module().GetBlockList().size();
    // Cancelled: no question follows, nothing changes.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    m_ui_script.open_path = WxPathOf("many.edf");
    Command(11068);
    ASSERT_EQ(m_answers.titles, std::vector<wxString>{"Choose the Signals to Import"});
    EXPECT_EQ(Module().GetBlockList().size(), blocks);
    EXPECT_FALSE(std::filesystem::exists(PathOf("many.kymdata")));

    // The last 64 signals chosen, the fourth (S3's neighbour) unticked again.
    std::vector<int> first, shown;
    wxString intro;
    std::vector<std::pair<wxString, bool>> counts;
    m_answers.titles.clear();
    m_answers.answers.push_back([&](wxDialog* d) {
        auto* dialog = dynamic_cast<CEDFSignalChoiceDialog*>(d);
        if (dialog == nullptr)
            return static_cast<int>(wxID_CANCEL);
        first = Ticked(*dialog);
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child); text != nullptr && intro.empty())
                intro = text->GetLabel();
        const auto count = [&] {
            counts.emplace_back(dialog->GetCountText()->GetLabel(), dialog->FindWindow(wxID_OK)->IsEnabled());
        };
        count();
        for (unsigned i = 64; i < dialog->GetList()->GetCount(); ++i)
            Toggle(*dialog, i);
        count();
        ClickButton(dialog, CEDFSignalChoiceDialog::ID_UNTICK_ALL);
        count();
        for (unsigned i = 75; i < dialog->GetList()->GetCount(); ++i)
            Toggle(*dialog, i);
        Toggle(*dialog, 3);
        Toggle(*dialog, 3);
        count();
        shown = Ticked(*dialog);
        return static_cast<int>(wxID_OK);
    });
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_log.messages.clear();
    Command(11068);
    ASSERT_EQ(m_answers.titles, (std::vector<wxString>{"Choose the Signals to Import", "Import EDF file"}));
    // The file's numbers: 1 to 3, then 5 to 140 (4 is the slow one, not listed).
    std::vector<int> expectedFirst = {1, 2, 3};
    for (int n = 5; n <= 65; ++n)
        expectedFirst.push_back(n);
    EXPECT_EQ(first, expectedFirst);
    EXPECT_TRUE(intro.Contains("many.edf holds 139 signals; a document holds 64.")) << intro;
    EXPECT_TRUE(intro.Contains("Left out in any case, with less than one sample a second: 4 (\"Temp\").")) << intro;
    const std::vector<std::pair<wxString, bool>> expectedCounts = {
        {"64 of 64 ticked.", true}, {"139 ticked: untick 75.", false}, {"None ticked: tick at least one.", false},
        {"64 of 64 ticked.", true}};
    EXPECT_EQ(counts, expectedCounts);
    std::vector<int> expectedShown;
    for (int n = 77; n <= 140; ++n)
        expectedShown.push_back(n);
    EXPECT_EQ(shown, expectedShown);

    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    const COnlineBlock& block = Module().GetBlockList().front();
    ASSERT_EQ(block.GetChannels().size(), 64u);
    for (int ch = 0; ch < 64; ++ch)
    {
        // File signal 76 + ch (from 0), labelled "S" and its number less the slow one.
        EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[static_cast<size_t>(ch)].GetTitle(),
                  wxString::Format("S%d", 76 + ch))
            << ch;
        const CDataChannel* channel = block.FindDataChannel(ch);
        ASSERT_NE(channel, nullptr);
        ASSERT_EQ(channel->GetSampleCount(), 40);
        for (int i = 0; i < 40; i += 13)
            EXPECT_NEAR(channel->GetSample(i), ((76 + ch) * 100 + i) * 0.1, 1e-3) << ch << " " << i;
    }
    // What the user is told: the slow signal and the 75 not chosen, by number and label.
    EXPECT_TRUE(m_log.Has("Signal 4 (\"Temp\") has 1 sample in each data record of 2 s (0.5 samples/s)"));
    EXPECT_TRUE(m_log.Has("The file holds 139 signals that can be channels; a document holds 64. These 75 were not "
                          "imported (not chosen): 1 (\"S1\"), 2 (\"S2\"), 3 (\"S3\"), 5 (\"S4\"), "))
        << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_TRUE(m_log.Has(", 76 (\"S75\")."));
}

// A recording whose writer stopped in the middle of its last record (EDFlib's
// three records of 1 s, 100 bytes taken off the end): File > Import takes the two
// whole records, shows them, and tells the user what was left out and why.
TEST_F(MainFrameImportExportTest, AFileCutShortImportsItsWholeRecordsAndSaysWhatWasLeft)
{
    WriteEdf(PathOf("whole.edf"));
    const std::string bytes = FileBytes(PathOf("whole.edf"));
    // Pulse, Resp and the annotation signal: a header of 4 x 256 bytes, then three records.
    const size_t record = (bytes.size() - 1024) / 3;
    ASSERT_EQ(bytes.size(), 1024 + 3 * record);
    std::ofstream(PathOf("cut.edf"), std::ios::binary) << bytes.substr(0, bytes.size() - 100);
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_ui_script.open_path = WxPathOf("cut.edf");
    Command(11068);
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    const COnlineBlock& block = Module().GetBlockList().front();
    ASSERT_EQ(block.GetPointCount(), 200);
    for (int i = 0; i < 200; i += 17)
        EXPECT_NEAR(block.FindDataChannel(1)->GetSample(i), 100.0 + i / 10, 0.05) << i;
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "File Imported");
    EXPECT_TRUE(m_log.Has(wxString::Format("The header announces 3 data records (the header field \"number of data "
                                           "records\", bytes 237 to 244), but the file holds 2 whole ones and %zu "
                                           "bytes of the next, which was cut short and left out: 2 s were imported.",
                                           record - 100)))
        << (m_log.messages.empty() ? "" : m_log.messages.back());
}

}  // namespace MainFrameImportExportTestFile
