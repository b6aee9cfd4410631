// File > Export of the running frame on a real document: the file chooser and the
// option dialogs are answered by the test, and each written file is read back the
// way another program would read it (text rows, pictures by the image decoders,
// EDF through EDFlib, data files by opening them, simulator files byte by byte).
#include "frame/MainFrame.h"

#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "ShownLogBoxes.h"
#include "TwoSignalEdf.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "frame/ExportParametersDlg.h"
#include "mainwin/ProMainWindow.h"
#include "../mainwin/ChartTracePicture.h"
#include "channels/DisplayState.h"
#include "support/BdfSource.h"
#include "support/FullFolder.h"
#include "support/IndependentReaders.h"

#include <edflib.h>
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/spinctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ExportCommandTestFile
{

namespace
{
constexpr int EXPORT_TEST_SAMPLES = 300; // 3 s at 100 Hz

// The recorded values: Pulse rises by 0.01 mV a sample from 0, Resp falls by 0.01 mV from 5.
double PulseAt(int i) { return 0.01 * i; }
// One signal rises and the other falls, so a group's maximum lies at its last sample for Pulse and
// at its first for Resp. Mixed-up channels show as well: at sample 299 the values are 2.99 and
// 2.01.
double RespAt(int i) { return 5.0 - 0.01 * i; }

std::string ReadExportTestFile(const std::string& path)
{
    // Binary mode keeps line ends and zero bytes as written. A file that cannot be opened gives an
    // empty string, so the caller's check on size or content fails.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cells of a text table row, separated by commas, semicolons or tabs.
std::vector<wxString> ExportTestCells(const wxString& row)
{
    std::vector<wxString> cells;
    // Empty cells are kept, also at the end of a row, so a column number found in the title row is
    // right for the data rows.
    wxStringTokenizer tokens(row, wxT(",;\t"), wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens())
        cells.push_back(tokens.GetNextToken().Strip(wxString::both));
    return cells;
}

std::vector<wxString> ExportTestRows(const std::string& text)
{
    std::vector<wxString> rows;
    // In this mode a CR LF pair counts as one separator and blank lines vanish, so the number of
    // rows is the title row plus the data rows.
    wxStringTokenizer lines(wxString::FromUTF8(text), wxT("\r\n"), wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
        rows.push_back(lines.GetNextToken());
    return rows;
}

// SetUp imports a recording of two signals through the menu, so that the export runs on a document
// made in the same way as a user's. A test queues the answers for the dialogs it expects and then
// calls Export, which returns when the command is done.
class ExportCommandTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        // Image handlers stay registered for the whole process. Finding the JPEG one means that an
        // earlier test has already added them.
        if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG) == nullptr)
            wxInitAllImageHandlers(); // as the application does at start-up
        ASSERT_NO_FATAL_FAILURE(WriteTwoSignalEdf(PathOf("trial.edf"), 10.0,
                                                  [](int s, int i) { return s == 0 ? PulseAt(i) : RespAt(i); }));
        m_ui_script.open_path = wxString::FromUTF8(PathOf("trial.edf"));
        // "Use Current Settings for Import?"
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        Command(11068);
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
        // The messages and dialogs of the import are dropped, so that a test can check for empty
        // lists or exact counts of its own.
        m_log.messages.clear();
        m_answers.titles.clear();
        m_answers.messages.clear();
    }
    std::string PathOf(const std::string& name) const { return (m_dir.Path() / name).string(); }
    // Exports through the menu command as if the user typed the name and chose the entry.
    void Export(const std::string& typed, int entry)
    {
        // The typed name often carries an extension other than the entry's. The frame is expected
        // to replace it: "rows.csv" with entry 3 is written as rows.txt.
        m_ui_script.save_path = wxString::FromUTF8(PathOf(typed));
        // The entries used by the tests are 0 MATLAB, 1 DADiSP, 2 spreadsheet, 3 text, 4 JPEG, 5
        // PNG, 6 data file, 7 EDF and 8 simulator file.
        m_ui_script.save_filter = entry;
        Command(11071);
    }
    // Answers the export options dialog: the controls are set by the callback, then OK.
    static CDialogAnswers::Answer Options(std::function<void(CExportParametersDlg&)> set)
    {
        // The callback is copied into the answer, since the answer is called later, when this
        // function has returned. What the callback itself captures by reference must still exist
        // when Export runs.
        return [set](wxDialog* dialog) {
            auto* options = dynamic_cast<CExportParametersDlg*>(dialog);
            // A dialog of another class is cancelled, so an unexpected question makes the export
            // fail visibly and not go on with an unplanned OK.
            if (options == nullptr)
                return static_cast<int>(wxID_CANCEL);
            set(*options);
            return static_cast<int>(wxID_OK);
        };
    }
    // The column of a text table whose title contains the text, -1 when none.
    static int ColumnOf(const std::vector<wxString>& titles, const wxString& text)
    {
        // The first title containing the text is taken, because a title may hold more than the
        // channel's name.
        for (size_t c = 0; c < titles.size(); ++c)
            if (titles[c].Contains(text))
                return static_cast<int>(c);
        return -1;
    }

    CDialogAnswers m_answers;
};
} // namespace

TEST_F(ExportCommandTest, TheChooserOffersTheFormatsWithTextFirstAndTheDocumentsName)
{
    // An empty path stands for a user who cancels the file chooser.
    m_ui_script.save_path.clear();
    Command(11071);
    ASSERT_EQ(m_ui_script.save_dialogs, 1);
    EXPECT_EQ(m_ui_script.export_first_filter, 3);
    EXPECT_EQ(m_ui_script.export_message, "Choose a file to export all data");
    EXPECT_EQ(m_ui_script.default_name, m_doc->GetFileName() + "_Export");
    EXPECT_TRUE(m_answers.titles.empty()) << "a cancelled chooser opens nothing further";

    // With another window current, the export covers the displayed span alone, and the chooser's
    // message says so. AnotherActiveWindowExportsOnlyTheDisplayedSpan checks the data for the same
    // state.
    m_frame->OnFftWindowClick(3);
    Command(11071);
    EXPECT_EQ(m_ui_script.export_message, "Choose a file to Export only visible data");

    // A document never saved offers the name its window shows, not a bare "_Export".
    m_doc->SetFilePath(wxString());
    Command(11071);
    EXPECT_EQ(m_ui_script.default_name, "Untitled_Export");
}

TEST_F(ExportCommandTest, TextRowsHoldTheRecordedValues)
{
    struct Case
    {
        const char* what;
        int entry;
        const char* written;
        int mode, every;
        int rows;   // data rows expected
        int group;  // samples per row
    };
    // Means of ten turn 300 samples into 30 rows. Maxima of 7 give 43 rows: 42 full groups, and a
    // last one with the 6 samples from 294 to 299.
    const std::vector<Case> cases = {
        {"text, every sample", 3, "rows.txt", 0, 1, EXPORT_TEST_SAMPLES, 1},
        {"every n below 1 is every sample", 3, "zero.txt", 0, 0, EXPORT_TEST_SAMPLES, 1},
        {"spreadsheet, means of ten", 2, "means.xls", 1, 10, 30, 10},
        {"text, maxima of 7", 3, "max.txt", 2, 7, 43, 7},
    };
    for (const Case& c : cases)
    {
        m_answers.answers.push_back(Options([&](CExportParametersDlg& d) {
            d.m_export_mode->SetSelection(c.mode);
            d.m_every->SetValue(c.every);
        }));
        // The typed name ends in .csv, which none of the entries here writes, so a file under that
        // name would mean that the extension was not replaced.
        const std::string typed = std::filesystem::path(c.written).stem().string() + ".csv";
        Export(typed, c.entry);
        EXPECT_FALSE(std::filesystem::exists(PathOf(typed))) << c.what;
        ASSERT_TRUE(std::filesystem::exists(PathOf(c.written))) << c.what << ": " << m_log.messages.size();
        EXPECT_TRUE(m_log.Has("Data Exported.")) << c.what;
        m_log.messages.clear();
        const std::vector<wxString> rows = ExportTestRows(ReadExportTestFile(PathOf(c.written)));
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows + 1) << c.what;
        const std::vector<wxString> titles = ExportTestCells(rows[0]);
        const int pulse = ColumnOf(titles, "Pulse");
        const int resp = ColumnOf(titles, "Resp");
        // Column 0 holds the time, so a channel has to be found at 1 or later. This also catches
        // the -1 for a missing title.
        ASSERT_GE(pulse, 1) << c.what << ": " << rows[0];
        ASSERT_GE(resp, 1) << c.what << ": " << rows[0];
        for (int k = 0; k < c.rows; ++k)
        {
            const std::vector<wxString> cells = ExportTestCells(rows[static_cast<size_t>(k) + 1]);
            ASSERT_GT(cells.size(), static_cast<size_t>(std::max(pulse, resp))) << c.what << k;
            double time = 0, p = 0, r = 0;
            ASSERT_TRUE(cells[0].ToCDouble(&time) && cells[static_cast<size_t>(pulse)].ToCDouble(&p) &&
                        cells[static_cast<size_t>(resp)].ToCDouble(&r))
                << c.what << ": " << rows[static_cast<size_t>(k) + 1];
            const int first = k * c.group;
            // The last group can be short, so its end is held to the last sample: row 42 of the
            // maxima begins at 294, and min(301, 300) - 1 gives 299.
            const int last = std::min(first + c.group, EXPORT_TEST_SAMPLES) - 1;
            // These values hold for mode 0, where a row carries the group's first sample.
            double expectPulse = PulseAt(first), expectResp = RespAt(first);
            if (c.mode == 1)
            {
                // The signals are straight lines, so a group's mean is the mean of its two ends.
                // For samples 0 to 9 Pulse gives (0 + 0.09) / 2 = 0.045.
                expectPulse = (PulseAt(first) + PulseAt(last)) / 2;
                expectResp = (RespAt(first) + RespAt(last)) / 2;
            }
            else if (c.mode == 2)
            {
                // For samples 7 to 13 this expects 0.13 for Pulse, from the last sample, and 4.93
                // for Resp, from the first.
                expectPulse = PulseAt(last);
                expectResp = RespAt(first);
            }
            // A row carries the time of its first sample in all modes. Row 1 of the maxima of 7 is
            // at 0.07 s.
            EXPECT_NEAR(time, first / 100.0, 1e-6) << c.what << k;
            // The tolerance is a tenth of the step between two samples, so a value taken one
            // sample off fails.
            EXPECT_NEAR(p, expectPulse, 0.001) << c.what << k;
            EXPECT_NEAR(r, expectResp, 0.001) << c.what << k;
        }
    }
}

TEST_F(ExportCommandTest, TheOptionsDialogOffersWhatTheFormatTakes)
{
    struct Case
    {
        const char* what;
        int entry;
        bool fft;
        bool includes_enabled, separate_enabled;
    };
    const std::vector<Case> cases = {
        {"MATLAB", 0, false, false, false},
        {"DADiSP", 1, false, false, false},
        {"spreadsheet", 2, false, true, false},
        {"text", 3, false, true, true},
    };
    for (const Case& c : cases)
    {
        // The variables for the start values begin as the opposite of what is expected, so they
        // pass below only if the dialog was really read.
        bool shown = false, titles = false, time = false, day = false, separate = true;
        bool titlesOn = false, timeOn = false, dayOn = true, separateOn = true, everyOne = false;
        m_answers.answers.push_back([&](wxDialog* dialog) {
            // If some other dialog comes up, shown stays false and the assertion after the export
            // stops the test.
            auto* d = dynamic_cast<CExportParametersDlg*>(dialog);
            if (d == nullptr)
                return static_cast<int>(wxID_OK);
            shown = true;
            titles = d->m_titles->IsEnabled();
            time = d->m_time->IsEnabled();
            day = d->m_time_of_day->IsEnabled();
            separate = d->m_separate->IsEnabled();
            titlesOn = d->m_titles->GetValue();
            timeOn = d->m_time->GetValue();
            dayOn = d->m_time_of_day->GetValue();
            separateOn = d->m_separate->GetValue();
            everyOne = d->m_every->GetValue() == 1 && d->m_export_mode->GetSelection() == 0;
            // The dialog is inspected while it is open and then cancelled, which also checks that
            // Cancel leaves no file.
            return static_cast<int>(wxID_CANCEL);
        });
        Export("opts.txt", c.entry);
        ASSERT_TRUE(shown) << c.what;
        EXPECT_EQ(m_answers.titles.back(), "Export Parameters") << c.what;
        EXPECT_EQ(titles, c.includes_enabled) << c.what;
        EXPECT_EQ(time, c.includes_enabled) << c.what;
        EXPECT_EQ(day, c.includes_enabled) << c.what;
        EXPECT_EQ(separate, c.separate_enabled) << c.what;
        EXPECT_TRUE(titlesOn && timeOn && !dayOn && !separateOn && everyOne) << c.what << ": the start values";
        // Cancelled: nothing written under any name.
        for (const char* ext : {"txt", "mat", "dat", "xls"})
            EXPECT_FALSE(std::filesystem::exists(PathOf(std::string("opts.") + ext))) << c.what << ext;
        EXPECT_FALSE(m_log.Has("Data Exported.")) << c.what;
    }
}

TEST_F(ExportCommandTest, PicturesDecodeAtTheWindowsSize)
{
    // The window is shown and its pending work done before its size is read, so the size compared
    // with the pictures is the one the user would see.
    m_frame->Show();
    m_frame->Raise();
    wxTheApp->ProcessIdle();
    const wxSize size = m_frame->GetProMainWindow()->GetClientSize();
    struct Case
    {
        int entry;
        const char* written;
        wxBitmapType type;
        std::string magic;
    };
    const std::vector<Case> cases = {
        {4, "shot.jpg", wxBITMAP_TYPE_JPEG, "\xFF\xD8\xFF"},
        {5, "shot.png", wxBITMAP_TYPE_PNG, "\x89PNG"},
    };
    for (const Case& c : cases)
    {
        Export("shot.bmp", c.entry);
        EXPECT_FALSE(std::filesystem::exists(PathOf("shot.bmp")));
        const std::string bytes = ReadExportTestFile(PathOf(c.written));
        // A search backwards from position 0 can match just at the start, so this asks whether the
        // file begins with the format's signature.
        ASSERT_EQ(bytes.rfind(c.magic, 0), 0u) << c.written;
        wxImage image;
        // The type is given explicitly, so a file of another format under this extension would not
        // load.
        ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(PathOf(c.written)), c.type)) << c.written;
        EXPECT_EQ(image.GetSize(), size) << c.written;
        EXPECT_FALSE(m_frame->GetCursor().IsSameAs(*wxHOURGLASS_CURSOR)) << "the standard cursor again";
    }
    EXPECT_TRUE(m_answers.titles.empty()) << "pictures ask nothing further";
}

TEST_F(ExportCommandTest, TheEdfFileReadsBackThroughEdflib)
{
    Export("trial_Export.csv", 7);
    EXPECT_TRUE(m_answers.titles.empty()) << "EDF asks nothing further";
    edf_hdr_struct header{};
    // EDFlib returns 0 on success and fills the header, whose handle the later calls need.
    ASSERT_EQ(edfopen_file_readonly(PathOf("trial_Export.edf").c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS), 0)
        << (m_log.messages.empty() ? "" : m_log.messages.back());
    int found = 0;
    for (int s = 0; s < header.edfsignals; ++s)
    {
        // The label is compared by its beginning, and signals that are neither Pulse nor Resp are
        // passed over. The count at the end makes sure that both were there.
        const std::string label = header.signalparam[s].label;
        const bool pulse = label.rfind("Pulse", 0) == 0;
        if (!pulse && label.rfind("Resp", 0) != 0)
            continue;
        ++found;
        std::vector<double> values(EXPORT_TEST_SAMPLES);
        ASSERT_EQ(edfread_physical_samples(header.handle, s, EXPORT_TEST_SAMPLES, values.data()), EXPORT_TEST_SAMPLES);
        // The allowed difference of 0.002 is a fifth of the step from one sample to the next, so
        // shifted data would fail.
        for (int i = 0; i < EXPORT_TEST_SAMPLES; ++i)
            ASSERT_NEAR(values[static_cast<size_t>(i)], pulse ? PulseAt(i) : RespAt(i), 0.002) << label << i;
    }
    edfclose_file(header.handle);
    EXPECT_EQ(found, 2);
}

TEST_F(ExportCommandTest, EdfFilesOfSeveralBlocksAreNamedAsWrittenAndKeepWholeMarks)
{
    // A second block, and a mark whose text is longer than any fixed annotation slot.
    ASSERT_TRUE(Module().ImportEDFFile(wxString::FromUTF8(PathOf("trial.edf"))));
    // Importing through the module adds a block to the one from SetUp, whereas the menu command
    // used in other tests leaves a single block.
    ASSERT_EQ(Module().GetBlockList().size(), 2u);
    const std::string text = "Drug A 10 mg/kg i.v. over 30 s, then the flush of 0.5 ml saline through the same line";
    COnlineBlock& first = Module().GetBlockList().front();
    // The mark stands at sample 150, which is 1.5 s at 100 Hz. The cast selects the AddMark of the
    // base class.
    ASSERT_EQ(static_cast<CBlock&>(first).AddMark(wxString::FromUTF8(text), 150, -1), 0);
    // With two blocks the name is numbered before the extension, and no file appears under the
    // name as typed.
    Export("trial_Export.edf", 7);

    EXPECT_TRUE(std::filesystem::exists(PathOf("trial_Export1.edf")));
    EXPECT_TRUE(std::filesystem::exists(PathOf("trial_Export2.edf")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("trial_Export.edf")));
    const wxString status = m_frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(status.Contains("trial_Export1.edf") && status.Contains("trial_Export2.edf")) << status;
    // The plain name is not part of "trial_Export1.edf", so this finds a status line that repeats
    // the typed name in place of the files written.
    EXPECT_FALSE(status.Contains("trial_Export.edf")) << status;
    EXPECT_TRUE(m_log.messages.empty()) << "no padding to tell of: " << m_log.messages.front();

    SMneFile file;
    std::string error;
    ASSERT_TRUE(ReadWithMne(PathOf("trial_Export1.edf"), file, error)) << error;
    EXPECT_EQ(file.samples, EXPORT_TEST_SAMPLES);
    EXPECT_DOUBLE_EQ(file.rate, 100.0);
    bool whole = false;
    // Text and position are checked together, so a mark cut short or moved does not count.
    for (const SMneAnnotation& annotation : file.annotations)
        whole = whole || (annotation.text == text && std::fabs(annotation.onset - 1.5) < 1e-6);
    EXPECT_TRUE(whole) << "the mark's whole text at 1.5 s";
    // Each exported value is the recorded one to half a step of the file's 16-bit scale.
    for (size_t ch = 0; ch < file.labels.size(); ++ch)
    {
        const bool pulse = file.labels[ch] == "Pulse";
        ASSERT_TRUE(pulse || file.labels[ch] == "Resp") << file.labels[ch];
        EXPECT_EQ(file.scales[ch], 1e-3) << "millivolts";
        const CDataChannel* channel = first.FindDataChannel(pulse ? 0 : 1);
        ASSERT_NE(channel, nullptr);
        // The recorded span sets the size of a step in the file. Pulse spans about 2.99 mV, so
        // half a step is about 0.5 * 2.99 / 65534 = 0.000023 mV, far finer than the 0.01 mV
        // between samples.
        double low = channel->GetSample(0), high = low;
        for (int i = 0; i < EXPORT_TEST_SAMPLES; ++i)
        {
            low = std::min<double>(low, channel->GetSample(i));
            high = std::max<double>(high, channel->GetSample(i));
        }
        // The header's range may be a little wider than the samples' (8-character texts).
        const double halfStep = 0.5 * (high - low) / 65534.0 * 1.01;
        for (int i = 0; i < EXPORT_TEST_SAMPLES; ++i)
            ASSERT_NEAR(file.values[ch][static_cast<size_t>(i)], channel->GetSample(i), halfStep) << ch << " " << i;
    }
}

TEST_F(ExportCommandTest, ZerosAfterTheRecordedDataAreToldToTheUser)
{
    // 61.01 s at 100 Hz: 6101 samples (a prime) that no record length of 0.1 s to 60 s divides.
    ASSERT_NO_FATAL_FAILURE(WriteTwoSignalEdf(PathOf("long.edf"), 10.0, [](int, int i) { return 0.001 * i; }, 62));
    m_ui_script.open_path = wxString::FromUTF8(PathOf("long.edf"));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    Command(11068);
    // The menu command put this recording in place of the one from SetUp, so front() is the long
    // one.
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    // The recording stopped at 61.01 s.
    Module().GetBlockList().front().SetPointCount(6101);
    // The number of points was changed directly on the block, so the module's time axis has to be
    // brought up to date before the export uses it.
    Module().UpdateTimeAxis();
    m_log.messages.clear();
    Export("long_Export.edf", 7);

    ASSERT_TRUE(std::filesystem::exists(PathOf("long_Export.edf")));
    EXPECT_TRUE(m_frame->GetStatusBar()->GetStatusText(0).Contains("long_Export.edf"));
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.Has("long_Export.edf holds 61.01 s of recorded data")) << m_log.messages.front();
    EXPECT_TRUE(m_log.Has("zeros to 62 s")) << m_log.messages.front();

    SMneFile file;
    std::string error;
    ASSERT_TRUE(ReadWithMne(PathOf("long_Export.edf"), file, error)) << error;
    // The file is filled up to whole seconds: 62 s at 100 Hz make 6200 samples, of which the last
    // 99, from index 6101 on, are zeros.
    EXPECT_EQ(file.samples, 6200);
    bool told = false;
    for (const SMneAnnotation& annotation : file.annotations)
        told = told || (annotation.text == "Block ends, zeros follow" && std::fabs(annotation.onset - 61.01) < 1e-6);
    EXPECT_TRUE(told) << "the file marks where the recorded data end";
    for (size_t ch = 0; ch < file.values.size(); ++ch)
    {
        // Index 6100 is the last recorded sample, 0.001 * 6100 = 6.1. It must not be lost to the
        // zeros that follow.
        EXPECT_NEAR(file.values[ch][6100], 6.1, 0.001);
        for (size_t i = 6101; i < 6200; ++i)
            ASSERT_EQ(file.values[ch][i], 0.0) << i;
    }
}

// A text export onto a full disk: the message names the file and the
// system's reason, and the old file of that name stays whole.
TEST_F(ExportCommandTest, ATextExportOntoAFullDiskSaysWhyAndKeepsTheOldFile)
{
    const CFullFolder full(m_dir.Path() / "full", {{"rows.txt", "old rows"}});
    // The empty callback accepts the dialog with its start values.
    m_answers.answers.push_back(Options([](CExportParametersDlg&) {}));
    Export("full/rows.txt", 3);
    EXPECT_FALSE(m_log.Has("Data Exported."));
    // One message says it all: the export, the file and the reason (not only
    // the toolkit's own line about a failed close).
    const wxString path = wxString::FromUTF8((full.Path() / "rows.txt").string());
    EXPECT_TRUE(std::any_of(m_log.messages.begin(), m_log.messages.end(), [&](const wxString& m) {
        return m.Contains("Export: " + path) && m.Contains("No space left on device");
    })) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_EQ(ReadExportTestFile((full.Path() / "rows.txt").string()), "old rows");
    // Any other name would be a partly written file left behind. The filler belongs to the
    // folder's own setup.
    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
        EXPECT_TRUE(entry.path().filename() == "rows.txt" || entry.path().filename() == "filler") << entry.path();
}

// Every kind of File > Export onto a full disk: the user is shown one box,
// and its first lines name the file asked for and the system's reason (not
// "Opening File for Writing" twice); the old file of that name stays whole and
// nothing is left beside it.
TEST_F(ExportCommandTest, EveryExportOntoAFullDiskSaysOnceWhichFileAndWhy)
{
    struct SRow
    {
        const char* name;
        int entry;
        const char* dialog; // the dialog the export asks first, if any
    };
    const SRow rows[] = {{"e.edf", 7, ""},        {"m.mat", 0, "options"},  {"t.txt", 3, "options"},
                         {"x.xls", 2, "options"}, {"d.dat", 1, "options"},  {"s.kymsim", 8, "simulation"},
                         {"p.png", 5, ""},        {"j.jpg", 4, ""}};
    std::vector<std::pair<std::string, std::string>> old_files;
    // Each old file has a text of its own, so a file overwritten with another's content would be
    // noticed too.
    for (const SRow& row : rows)
        old_files.emplace_back(row.name, std::string("old ") + row.name);
    // All old files are created together with the full folder, because later there would be no
    // room for them.
    const CFullFolder full(m_dir.Path() / "full", old_files);
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxString path = wxString::FromUTF8((full.Path() / row.name).string());
        // An answer is queued just for the kinds that ask something. One left over would answer
        // the next row's dialog, which the check for an empty queue after the export rules out.
        if (std::string(row.dialog) == "options")
            m_answers.answers.push_back(Options([](CExportParametersDlg&) {}));
        if (std::string(row.dialog) == "simulation")
            m_answers.answers.push_back([](wxDialog* dialog) {
                auto* d = dynamic_cast<ExportSimulationDataFile*>(dialog);
                if (d == nullptr)
                    return static_cast<int>(wxID_CANCEL);
                d->m_channel_1->SetStringSelection("Pulse");
                return static_cast<int>(wxID_OK);
            });
        // A new collector for each row, so the box counted below belongs to this export.
        CShownLogBoxes shown;
        Export("full/" + std::string(row.name), row.entry);
        shown.Show();
        EXPECT_TRUE(m_answers.answers.empty());
        ASSERT_EQ(shown.boxes.size(), 1u) << shown.boxes.front().headline;
        const wxString& box = shown.boxes[0].headline;
        // Empty details mean that the reason is in the box itself and not in a second message
        // folded away behind it.
        EXPECT_TRUE(shown.boxes[0].details.empty());
        // Pictures have a wording of their own, which names the path twice.
        const bool picture = row.entry == 4 || row.entry == 5;
        const wxString expected =
            picture ? "The picture could not be written to " + path + ".\nCannot write " + path +
                          ": No space left on device."
                    : "Export: " + path + "\nThe file could not be written: No space left on device.";
        // The whole text is compared, so a second sentence or a repeated reason would fail.
        EXPECT_EQ(box, expected);
        EXPECT_EQ(ReadExportTestFile((full.Path() / row.name).string()), std::string("old ") + row.name);
    }
    for (const auto& entry : std::filesystem::directory_iterator(full.Path()))
    {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "filler" || std::any_of(std::begin(rows), std::end(rows),
                                                    [&](const SRow& r) { return name == r.name; }))
            << name;
    }
}

TEST_F(ExportCommandTest, TheDataFileOpensWithTheRecording)
{
    // The displayed span is set to the whole recording, from 0 to 3 s.
    m_doc->GetDocumentKeys().displayStart = 0.0;
    m_doc->SetDisplayTime(3.0);
    Export("copy.txt", 6);
    ASSERT_TRUE(std::filesystem::exists(PathOf("copy.kymdata")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("copy.txt")));
    // The copy is loaded into the same document. One block afterwards means that it replaced the
    // recording and was not added to it.
    ASSERT_EQ(m_doc->LoadFile(wxString::FromUTF8(PathOf("copy.kymdata")), nullptr, true, false), 0)
        << m_doc->GetLastFileError();
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_EQ(Module().GetBlockList().front().GetPointCount(), EXPORT_TEST_SAMPLES);
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[0].GetTitle(), "Pulse");
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[1].GetTitle(), "Resp");
}

TEST_F(ExportCommandTest, TheSimulatorFileHoldsTheChosenChannelInMicrovolts)
{
    // What the window shows before: the whole recording, the cursors where they stand.
    m_frame->GetProMainWindow()->DrawGraph(true);
    // This is a reference to the live state, so the values to compare later are copied out before
    // the export.
    const CDisplayState& state = DisplayState();
    const int32_t shownPoints = state.m_num_data_points;
    const int32_t cursors[] = {state.m_cursor1, state.m_cursor2};
    const STraceRows before = TraceRowsOfChannel(*m_frame, *m_doc, 0);
    // These two checks make sure that there is a trace at all. Otherwise the comparison after the
    // export could pass on two empty charts.
    ASSERT_GT(shownPoints, 100);
    ASSERT_GT(before.rows.size(), 20u) << "the rising pulse crosses its chart";
    bool shown = false;
    m_answers.answers.push_back([&](wxDialog* dialog) {
        auto* d = dynamic_cast<ExportSimulationDataFile*>(dialog);
        if (d == nullptr)
            return static_cast<int>(wxID_CANCEL);
        shown = true;
        d->m_channel_1->SetStringSelection("Pulse");
        d->m_channel_2->SetSelection(0); // "None"
        return static_cast<int>(wxID_OK);
    });
    Export("ecg.dat", 8);
    ASSERT_TRUE(shown);
    const std::string bytes = ReadExportTestFile(PathOf("ecg.kymsim"));
    // The file is a header of 32 bytes and one 4-byte word per sample: 32 + 4 * 300 = 1232 bytes.
    ASSERT_EQ(bytes.size(), 32u + 4u * EXPORT_TEST_SAMPLES) << (m_log.messages.empty() ? "" : m_log.messages.back());
    const auto word = [&](size_t at) {
        // Each byte goes through uint8_t first. A plain char may be signed, and a byte of 0x80 or
        // more would then spread ones over the upper bits. The lowest byte comes first in the
        // file.
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    // The header gives the sampling rate in its first word and the number of samples in its third.
    EXPECT_EQ(word(0), 100u);
    EXPECT_EQ(word(4), 1u);
    EXPECT_EQ(word(8), static_cast<uint32_t>(EXPORT_TEST_SAMPLES));
    for (int i = 0; i < EXPORT_TEST_SAMPLES; ++i)
    {
        const uint32_t w = word(32 + 4 * static_cast<size_t>(i));
        // The chosen channel is in the lower 16 bits in microvolts: sample 150 is 1.5 mV and so
        // 1500. The expected value is rounded because 0.01 * i * 1000 can come out just below a
        // whole number.
        ASSERT_EQ(static_cast<int16_t>(w & 0xFFFF), static_cast<int16_t>(std::lround(PulseAt(i) * 1000))) << i;
        // The upper 16 bits belong to the second channel and are zero when "None" is chosen.
        ASSERT_EQ(w >> 16, 0u) << i;
    }
    // The export leaves the document's display as it was: the same length and
    // cursors, and the chart draws the same rising trace.
    EXPECT_EQ(state.m_num_data_points, shownPoints);
    EXPECT_EQ(state.m_cursor1, cursors[0]);
    EXPECT_EQ(state.m_cursor2, cursors[1]);
    // The chart is drawn again so that the comparison sees what the state after the export
    // produces, not the picture left from before.
    m_frame->GetProMainWindow()->DrawGraph(true);
    const STraceRows after = TraceRowsOfChannel(*m_frame, *m_doc, 0);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.columns, before.columns);

    // Cancelling the channel dialog writes nothing.
    Export("none.kymsim", 8);
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.kymsim")));
}

// A µV channel goes into the simulator file as microvolts: a square wave of
// ±100 µV is ±100 in every word. A second channel in mmHg is written as if it
// were millivolts, and the user is told so, as of its values the file cannot hold.
TEST_F(ExportCommandTest, AMicrovoltChannelGoesToTheSimulatorFileInMicrovolts)
{
    const std::string path = PathOf("square.edf");
    {
        // The source file is written with EDFlib directly, so its units and values do not depend
        // on the application's own export.
        const int handle = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS, 2);
        ASSERT_GE(handle, 0);
        const char* labels[] = {"EEG", "BP"};
        const char* units[] = {"uV", "mmHg"};
        for (int s = 0; s < 2; ++s)
        {
            edf_set_samplefrequency(handle, s, 100);
            edf_set_physical_maximum(handle, s, s == 0 ? 200.0 : 300.0);
            edf_set_physical_minimum(handle, s, s == 0 ? -200.0 : -300.0);
            edf_set_digital_maximum(handle, s, 32767);
            edf_set_digital_minimum(handle, s, -32768);
            edf_set_label(handle, s, labels[s]);
            edf_set_physical_dimension(handle, s, units[s]);
        }
        // EDFlib expects the samples record by record and, within a record, signal by signal. Two
        // records of 100 samples give 200 samples per signal.
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < 2; ++s)
            {
                // EEG changes sign every 10 samples. A record's 100 samples hold five full
                // periods, so the pattern runs on across the records and can be checked with i %
                // 20 over all 200. BP alternates between 80 and 120.
                std::vector<double> values;
                for (int i = 0; i < 100; ++i)
                    values.push_back(s == 0 ? (i % 20 < 10 ? 100.0 : -100.0) : 80.0 + 40.0 * (i % 2));
                ASSERT_EQ(edfwrite_physical_samples(handle, values.data()), 0);
            }
        // Closing completes the file, so it has to come before the import.
        ASSERT_EQ(edfclose_file(handle), 0);
    }
    m_ui_script.open_path = wxString::FromUTF8(path);
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // "Use Current Settings for Import?"
    Command(11068);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    m_log.messages.clear();
    m_answers.answers.push_back([&](wxDialog* dialog) {
        auto* d = dynamic_cast<ExportSimulationDataFile*>(dialog);
        if (d == nullptr)
            return static_cast<int>(wxID_CANCEL);
        d->m_channel_1->SetStringSelection("EEG");
        d->m_channel_2->SetStringSelection("BP");
        return static_cast<int>(wxID_OK);
    });
    Export("square.kymsim", 8);
    const std::string bytes = ReadExportTestFile(PathOf("square.kymsim"));
    ASSERT_EQ(bytes.size(), 32u + 4u * 200u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    for (size_t i = 0; i < 200; ++i)
    {
        const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[32 + 4 * i + k]); };
        // The two bytes are joined and then read as a signed number: 9C FF gives 0xFF9C, which is
        // -100.
        const auto eeg = static_cast<int16_t>(at(0) | at(1) << 8);
        const auto bp = static_cast<int16_t>(at(2) | at(3) << 8);
        ASSERT_EQ(eeg, i % 20 < 10 ? 100 : -100) << i;
        // Taken as millivolts, 80 is 80000 microvolts. That is more than a signed 16-bit word
        // holds, so the largest value, 32767, is written in its place.
        ASSERT_EQ(bp, 32767) << i << " (80 and 120 mmHg taken as mV lie beyond 32.767 mV)";
    }
    EXPECT_TRUE(m_log.Has("square.kymsim: \"BP\" is in mmHg, not in volts")) << m_log.messages.front();
    EXPECT_TRUE(m_log.Has("200 of the 200 values of \"BP\" lie beyond what the file holds"))
        << m_log.messages.front();
    EXPECT_FALSE(m_log.Has("\"EEG\"")) << "the microvolts fit";
}

// A 24-bit recording that starts at 04:05:56.394 (another program's BDF+), saved as
// the import saves it and opened again: File > Export as EDF says, before anything
// is written, which channel 16 bits cannot keep and offers BDF+. EDF+ as the user
// chose writes 16 bits and says what it lost; BDF+ keeps every code; Cancel writes
// nothing. Either file keeps the start's fraction and the source's identification,
// as EDFlib reads them.
TEST_F(ExportCommandTest, A24BitRecordingThatStartsWithinASecondExportsAsTheUserChooses)
{
    const auto source = m_dir.Path() / "night.bdf";
    ASSERT_NO_FATAL_FAILURE(bdf_source::WriteSource(source));
    // The source is read by EDFlib before the application touches it, and the exported files are
    // compared with this reading.
    const bdf_source::SFields original = bdf_source::ReadWithEdflib(source);
    m_ui_script.open_path = wxString::FromUTF8(source.string());
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES)); // "Use Current Settings for Import?"
    Command(11068);
    ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    // Opening the data file that the import saved shows that the start's fraction and the
    // identification survive saving and loading, not merely the import.
    m_frame->OpenFile(wxString::FromUTF8(PathOf("night.kymdata")));
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_EQ(Module().GetBlockList().front().GetStartTime(), wxDateTime(4, wxDateTime::Mar, 2024, 4, 5, 56, 394));
    m_log.messages.clear();
    m_answers.titles.clear();
    m_answers.messages.clear();

    // The comparison for both formats returns what it read, so that the BDF+ case can go on to
    // check the samples.
    const auto expectSame = [&](const std::string& name, int filetype) {
        SCOPED_TRACE(name);
        const bdf_source::SFields read = bdf_source::ReadWithEdflib(m_dir.Path() / name);
        EXPECT_EQ(read.filetype, filetype);
        // EDFlib counts the fraction of the start in units of 100 ns, so 0.394 s is 3940000.
        EXPECT_EQ(read.subsecond, 3940000);
        EXPECT_EQ(std::tie(read.hour, read.minute, read.second),
                  std::tie(original.hour, original.minute, original.second));
        EXPECT_EQ(std::tie(read.patientcode, read.birthdate, read.name, read.admincode, read.equipment),
                  std::tie(original.patientcode, original.birthdate, original.name, original.admincode,
                           original.equipment));
        EXPECT_EQ(read.transducers, original.transducers);
        EXPECT_EQ(read.prefilters, original.prefilters);
        return read;
    };

    // EDF+ as chosen.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    Export("night_Export.edf", 7);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], "Export as EDF");
    ASSERT_EQ(m_answers.messages.size(), 1u);
    EXPECT_TRUE(m_answers.messages[0].Contains("\"Fp1\" moves in steps of 0.03125 uV")) << m_answers.messages[0];
    EXPECT_TRUE(m_answers.messages[0].Contains("so its values would move by up to")) << m_answers.messages[0];
    // A channel that 16 bits can hold is not mentioned.
    EXPECT_FALSE(m_answers.messages[0].Contains("Resp")) << m_answers.messages[0];
    EXPECT_TRUE(m_answers.messages[0].Contains("Export as BDF+ to night_Export.bdf instead?")) << m_answers.messages[0];
    ASSERT_TRUE(std::filesystem::exists(PathOf("night_Export.edf")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("night_Export.bdf")));
    EXPECT_TRUE(m_log.Has("night_Export.edf: \"Fp1\" moves in steps of 0.03125 uV")) << m_log.messages.size();
    // The question before the export says "would move", and the message afterwards says "moved".
    // Each wording is checked where it belongs.
    EXPECT_TRUE(m_log.Has("so its values moved by up to")) << m_log.messages.size();
    expectSame("night_Export.edf", EDFLIB_FILETYPE_EDFPLUS);

    // BDF+ in its place: every code of the source comes back.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    m_log.messages.clear();
    Export("night_Export.edf", 7);
    ASSERT_TRUE(std::filesystem::exists(PathOf("night_Export.bdf")));
    EXPECT_TRUE(m_frame->GetStatusBar()->GetStatusText(0).Contains("night_Export.bdf"));
    // With 24 bits nothing is lost, so there is nothing to tell the user.
    EXPECT_TRUE(m_log.messages.empty()) << m_log.messages.front();
    const bdf_source::SFields bdf = expectSame("night_Export.bdf", EDFLIB_FILETYPE_BDFPLUS);
    ASSERT_EQ(bdf.values.size(), 2u);
    const std::vector<int> codes = bdf_source::EegCodes();
    ASSERT_EQ(bdf.values[0].size(), codes.size());
    // The physical values are turned back into the source's codes: the distance from the lowest
    // value, divided by the step, plus the lowest code. A value one step above the lowest gives
    // the lowest code plus one. Rounding removes the small error of the division.
    for (size_t i = 0; i < codes.size(); ++i)
        ASSERT_EQ(std::lround((bdf.values[0][i] - original.lows[0]) / original.steps[0]) + original.digitalLows[0],
                  codes[i])
            << i;

    // Cancel: nothing is written.
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    Export("none.edf", 7);
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.edf")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("none.bdf")));
    EXPECT_FALSE(m_frame->GetCursor().IsSameAs(*wxHOURGLASS_CURSOR)) << "the standard cursor again";
}

TEST_F(ExportCommandTest, AFailedExportSaysWhyAndNotThatItWorked)
{
    m_answers.answers.push_back(Options([](CExportParametersDlg&) {}));
    // The folder "missing" does not exist, so the file cannot be created.
    Export("missing/out.txt", 3);
    EXPECT_FALSE(m_log.messages.empty());
    EXPECT_FALSE(m_log.Has("Data Exported."));
    // Whatever stands under the name stays when the new file cannot take its place.
    std::filesystem::create_directory(PathOf("taken.txt"));
    // The name is taken by a folder with a file in it, which a new file cannot replace. The stream
    // is a temporary, so it is closed and its text written at the end of this statement, before
    // the export.
    std::ofstream(PathOf("taken.txt/inside")) << "kept";
    m_log.messages.clear();
    m_answers.answers.push_back(Options([](CExportParametersDlg&) {}));
    Export("taken.txt", 3);
    EXPECT_EQ(ReadExportTestFile(PathOf("taken.txt/inside")), "kept");
    EXPECT_FALSE(m_log.Has("Data Exported."));
    EXPECT_FALSE(m_log.messages.empty());
}

TEST_F(ExportCommandTest, AnotherActiveWindowExportsOnlyTheDisplayedSpan)
{
    // The span shown runs from 1 s to 2 s, which is samples 100 to 199.
    m_doc->GetDocumentKeys().displayStart = 1.0;
    m_doc->SetDisplayTime(1.0);
    // This makes window 4 the current one. With the main window current, as in the other simulator
    // tests, the whole recording is exported.
    m_frame->OnFftWindowClick(3);
    ASSERT_EQ(m_frame->GetCurrentWindow(), 4);
    m_answers.answers.push_back([](wxDialog* dialog) {
        auto* d = dynamic_cast<ExportSimulationDataFile*>(dialog);
        if (d == nullptr)
            return static_cast<int>(wxID_CANCEL);
        d->m_channel_1->SetStringSelection("Pulse");
        d->m_channel_2->SetSelection(0);
        return static_cast<int>(wxID_OK);
    });
    Export("span.kymsim", 8);
    const std::string bytes = ReadExportTestFile(PathOf("span.kymsim"));
    ASSERT_EQ(bytes.size(), 32u + 4u * 100u) << "the second of the three seconds only";
    for (int i = 0; i < 100; ++i)
    {
        const size_t at = 32 + 4 * static_cast<size_t>(i);
        const auto low = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
        // The first word must be sample 100, 1.0 mV or 1000 microvolts. A start at sample 0 would
        // give 0.
        ASSERT_EQ(low, static_cast<int16_t>(std::lround(PulseAt(100 + i) * 1000))) << i;
    }
}

TEST_F(ExportCommandTest, MatlabAndDadispEntriesWriteTheirFormats)
{
    struct Case
    {
        int entry;
        const char* written;
        std::string starts;
    };
    const std::vector<Case> cases = {
        {0, "m.mat", "MatLab Mat-File"},
        {1, "m.dat", ""},
    };
    for (const Case& c : cases)
    {
        m_answers.answers.push_back(Options([](CExportParametersDlg&) {}));
        Export("m.txt", c.entry);
        EXPECT_FALSE(std::filesystem::exists(PathOf("m.txt"))) << c.written;
        const std::string bytes = ReadExportTestFile(PathOf(c.written));
        ASSERT_FALSE(bytes.empty()) << c.written;
        EXPECT_EQ(bytes.rfind(c.starts, 0), 0u) << c.written;
        if (c.entry == 0)
        {
            // This comes before substr, which throws when its start lies beyond the end of the
            // string.
            ASSERT_GE(bytes.size(), 128u);
            EXPECT_EQ(bytes.substr(126, 2), "IM") << "a level-5 MAT-file, little-endian";
        }
        else
            EXPECT_NE(bytes.find("Pulse"), std::string::npos) << "the series are named after their channels";
        EXPECT_TRUE(m_log.Has("Data Exported.")) << c.written;
        // Emptied so that the next format's success message cannot be this one's.
        m_log.messages.clear();
    }
}

}  // namespace ExportCommandTestFile
