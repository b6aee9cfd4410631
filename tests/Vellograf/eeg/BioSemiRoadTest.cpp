// A 64-electrode EEG recording of another writer, as a user meets it: File >
// Import of a BDF file as a BioSemi amplifier writes it (tests/fixtures/eeg/
// biosemi64.bdf: 2048 samples per second, 24 bits, the 10-10 names "Fp1" ...
// "T7", "P8", an offset of about -16 700 uV on every electrode; made by
// make_biosemi64.py, which also makes the other writers' spellings here), the
// recording window naming all 64 inputs, Advanced > EEG > View Montages with the
// 10-20 montages bound to the 10-10 inputs, and the band values of the selected
// whole seconds against MNE's reading of the file and numpy.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "datamodule/DataModule.h"
#include "eeg/EEGDisplay.h"
#include "eeg/EEGSettings.h"
#include "eeg/KymEEGHeadViewGC.h"
#include "mainwin/ChannelBar.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/stattext.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace BioSemiRoadTestFile
{
namespace
{
constexpr int RATE = 2048;
constexpr int SAMPLES = 3 * RATE;

// Band powers of pairs of the file's electrodes as MNE reads them: each whole
// second from the given starts, less its own mean, under a periodic Blackman
// window, padded to ten seconds, the transform scaled by 2 / M, half the squared
// magnitude per 0.1 Hz bin, averaged over the seconds, summed over alpha 8-12,
// beta 12-40, theta 4-7 and delta 1-3 Hz. Arguments: the file, the starts
// (comma-separated), then pairs "active:reference".
const char* const ORACLE = R"PY(
import sys
import mne
import numpy as np
raw = mne.io.read_raw_bdf(sys.argv[1], preload=True, verbose='error')
data = raw.get_data() * 1e6
names = raw.ch_names
starts = [int(s) for s in sys.argv[2].split(',')]
rate = int(raw.info['sfreq'])
n, m = rate, 10 * rate
w = 0.42 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n) + 0.08 * np.cos(4 * np.pi * np.arange(n) / n)
for pair in sys.argv[3:]:
    a, b = pair.split(':')
    x = data[names.index(a)] - data[names.index(b)]
    power = np.zeros(m // 2)
    for s in starts:
        seg = x[s:s + n]
        spectrum = np.fft.fft((seg - seg.mean()) * w, m) * 2.0 / m
        power += 0.5 * np.abs(spectrum[:m // 2]) ** 2
    power /= len(starts)
    print(' '.join(repr(float(power[10 * lo:10 * hi].sum())) for lo, hi in ((8, 12), (12, 40), (4, 7), (1, 3))))
)PY";

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Shell(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r"))
    {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// The cap's names of the 10-20 sites, as its maker names them: the table that
// says which 10-10 electrode stands where a 10-20 name is.
std::string CapName(const wxString& site)
{
    static const std::map<std::string, std::string> names = {
        {"FP1", "Fp1"}, {"FP2", "Fp2"}, {"T3", "T7"}, {"T4", "T8"}, {"T5", "P7"}, {"T6", "P8"}};
    const auto it = names.find(site.ToStdString());
    return it != names.end() ? it->second : site.ToStdString();
}
} // namespace

class BioSemiRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        ResetEEGSettings();
        MakeFrame(wxSize(1400, 1000));
    }
    void TearDown() override
    {
        ResetEEGSettings();
        CFrameDocumentFixture::TearDown();
    }

    // A copy of the file in the test's folder (the import writes its data file
    // beside the file it reads), or the file in another writer's spelling.
    std::string File(const std::string& labels)
    {
        const std::string path = (m_dir.Path() / ("cap_" + labels + ".bdf")).string();
        const std::string made =
            labels == "site"
                ? Shell("cp " + Quoted(FixturesFolder() + "/eeg/biosemi64.bdf") + " " + Quoted(path))
                : Shell("/usr/bin/python3 " + Quoted(FixturesFolder() + "/eeg/make_biosemi64.py") + " " + Quoted(path) +
                      " --labels " + labels);
        EXPECT_EQ(made, "");
        return path;
    }

    // File > Import..., the file chosen, "Use Current Settings for Import?" No.
    void Import(const std::string& path)
    {
        m_file_ui.open_path = wxString::FromUTF8(path);
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
        Command(11068);
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_answers.messages.empty() ? "" : m_answers.messages.back());
        ASSERT_EQ(DisplayState().m_num_data_points, SAMPLES);
        Pump([] { return false; }, 5);
    }

    // Advanced > EEG > View Montages, and the montage named.
    CEEGDisplay* ShowMontage(const wxString& name)
    {
        Command(11149);
        CEEGDisplay* panel = m_frame->GetEEGDisplay();
        EXPECT_TRUE(panel && panel->IsShownOnScreen());
        if (!panel)
            return nullptr;
        int index = -1;
        for (size_t m = 0; m < panel->GetMontages().size(); ++m)
            if (panel->GetMontages()[m].m_name.Contains(name))
                index = static_cast<int>(m);
        EXPECT_GE(index, 0) << name;
        panel->GetMontageChoice()->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, CEEGDisplay::ID_MONTAGE_CHOICE);
        event.SetInt(index);
        event.SetEventObject(panel->GetMontageChoice());
        panel->GetMontageChoice()->ProcessWindowEvent(event);
        return panel;
    }

    static wxString Note(wxStaticText* note)
    {
        wxString text = note->GetLabel();
        text.Replace(wxT("\n"), wxT(" "));
        return text;
    }

    CDialogAnswers m_answers;
};

// All 64 inputs in one window: each chart is lower than a channel bar, and
// each names its input itself, in black over its own corner.
TEST_F(BioSemiRoadTest, TheRecordingWindowNamesAllSixtyFourInputs)
{
    ASSERT_NO_FATAL_FAILURE(Import(File("site")));
    CMainChartPanel* charts = m_frame->GetProMainWindow()->GetChartPanel();
    ASSERT_TRUE(Pump([&] { return charts->GetBoundCount() == 64; }));
    wxBitmap bitmap;
    charts->GetChartsBitmap(bitmap);
    ASSERT_TRUE(bitmap.IsOk());
    const wxImage image = bitmap.ConvertToImage();
    for (int slot = 0; slot < 64; ++slot)
    {
        SCOPED_TRACE(slot);
        CkymChGraph* chart = charts->GetChart(slot);
        ASSERT_NE(chart->GetDisplayChannel(), nullptr);
        EXPECT_TRUE(chart->IsTitleShown());
        EXPECT_FALSE(charts->GetChannelBar(slot)->IsShown());
        // Dark pixels of the title at the chart's left, where the trace is blue.
        const wxRect area(charts->GetSashWindow(slot)->GetPosition() + chart->GetPosition(),
                          wxSize(std::min(24, chart->GetSize().x), chart->GetSize().y));
        int dark = 0;
        for (int y = area.y; y < area.GetBottom() && y < image.GetHeight(); ++y)
            for (int x = area.x; x < area.GetRight() && x < image.GetWidth(); ++x)
                dark += image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90 ? 1 : 0;
        EXPECT_GE(dark, 4);
    }
}

// The 10-20 montages find the 10-10 inputs of every writer's spelling (T7 for
// T3, "EEG FP1" for FP1); the ear electrodes a cap lacks are named, and their
// traces stay empty rather than showing one electrode under a pair's name.
class BioSemiSpellingTest : public BioSemiRoadTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(BioSemiSpellingTest, MontagesBindTheCapAndNameWhatItLacks)
{
    const std::string labels = GetParam();
    ASSERT_NO_FATAL_FAILURE(Import(File(labels)));
    CEEGDisplay* panel = ShowMontage(wxT("LB-18.1"));
    ASSERT_NE(panel, nullptr);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(panel->GetMontageIndex())];
    ASSERT_EQ(montage.m_channels.size(), 18u);
    for (const CMontageChannelData& trace : montage.m_channels)
    {
        ASSERT_TRUE(trace.HasTrace()) << trace.m_active_electrode << "-" << trace.m_reference_electrode;
        const wxString name(CapName(trace.m_active_electrode));
        const wxString want = labels == "site"     ? name
                              : labels == "eeg"    ? wxS("EEG ") + name
                              : labels == "upper"  ? name.Upper()
                                                   : (wxS("EEG ") + name).Upper();
        EXPECT_EQ(trace.m_active_channel->GetTitle(), want);
    }
    EXPECT_FALSE(panel->GetBindingNote()->IsShown());

    panel = ShowMontage(wxT("TB-18.2"));
    EXPECT_TRUE(panel->GetBindingNote()->IsShown());
    EXPECT_EQ(Note(panel->GetBindingNote()), wxT("Not in this recording: A1, A2 (2 of 18 traces stay empty)"));
    const CEEGMontage& transverse = panel->GetMontages()[static_cast<size_t>(panel->GetMontageIndex())];
    for (const CMontageChannelData& trace : transverse.m_channels)
        EXPECT_EQ(trace.HasTrace(), trace.m_active_electrode != wxT("A1") && trace.m_reference_electrode != wxT("A2"))
            << trace.m_active_electrode << "-" << trace.m_reference_electrode;
    // Exported, those traces are blank columns, not flat lines of zeros.
    if (labels == "site")
    {
        const std::string csv = (m_dir.Path() / "tb182.csv").string();
        wxString error;
        ASSERT_TRUE(panel->WriteMontageFile(wxString::FromUTF8(csv), error)) << error;
        std::ifstream in(csv);
        std::string header, row;
        ASSERT_TRUE(std::getline(in, header));
        ASSERT_TRUE(std::getline(in, row));
        // The cells of a line, whatever its line end.
        const auto cellsOf = [](std::string line) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> out;
            std::istringstream items(line);
            for (std::string cell; std::getline(items, cell, ',');)
                out.push_back(cell);
            return out;
        };
        const std::vector<std::string> names = cellsOf(header);
        const std::vector<std::string> cells = cellsOf(row);
        ASSERT_EQ(names.size(), 19u);
        ASSERT_EQ(cells.size(), 19u);
        for (size_t c = 1; c < names.size(); ++c)
        {
            const bool ear = names[c].find('A') != std::string::npos;
            EXPECT_EQ(cells[c].empty(), ear) << names[c] << " " << cells[c];
        }
    }
    // The table rows of those traces stay empty after a calculation.
    DisplayState().m_cursor_mode = 2;
    DisplayState().m_cursor1 = RATE;
    DisplayState().m_cursor2 = 2 * RATE;
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    for (size_t r = 0; r < transverse.m_channels.size(); ++r)
        EXPECT_EQ(panel->GetTable()->GetCellValue(static_cast<int>(r), 0).empty(), !transverse.m_channels[r].HasTrace())
            << r;
}

INSTANTIATE_TEST_SUITE_P(Writers, BioSemiSpellingTest, ::testing::Values("site", "upper", "eeg", "eegupper"));

// The band values of the whole seconds selected, against MNE and numpy: the
// offset of the amplifier does not reach them, nothing past the data is read,
// the cursors stay and the note says what was left out.
TEST_F(BioSemiRoadTest, BandValuesOfTheSelectedSecondsMatchMne)
{
    const std::string path = File("site");
    ASSERT_NO_FATAL_FAILURE(Import(path));
    CEEGDisplay* panel = ShowMontage(wxT("LB-18.1"));
    ASSERT_NE(panel, nullptr);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(panel->GetMontageIndex())];
    std::string pairs;
    for (const CMontageChannelData& trace : montage.m_channels)
        pairs += " " + CapName(trace.m_active_electrode) + ":" + CapName(trace.m_reference_electrode);

    struct Case
    {
        const char* what;
        int first, second;
        const char* starts; // the whole seconds, by hand
        const char* note;
    };
    const Case cases[] = {
        {"the file's second second", RATE, 2 * RATE, "2048",
         "Power of 1 whole second of the selection."},
        {"2.4 s: two whole seconds", RATE / 2, RATE / 2 + 4915, "1024,3072",
         "Mean power of 2 whole seconds of the selection. The last 0.400 s is shorter than a second and not "
         "analysed."},
        {"the last 333 ms of the file", SAMPLES - 683, SAMPLES - 1, "",
         "The selection holds no whole second of data (0.333 s): band powers need a selection of at least 1 s."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DisplayState().m_cursor_mode = 2;
        DisplayState().m_cursor1 = c.first;
        DisplayState().m_cursor2 = c.second;
        ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
        EXPECT_EQ(DisplayState().m_cursor1, c.first);
        EXPECT_EQ(DisplayState().m_cursor2, c.second);
        EXPECT_EQ(Note(panel->GetValuesNote()), wxString::FromUTF8(c.note));
        wxGrid* table = panel->GetTable();
        // The head map shows the values, or nothing when there are none.
        EXPECT_EQ(panel->GetHeadView()->GetMontageChannels() != nullptr, *c.starts != '\0');
        if (*c.starts == '\0')
        {
            for (int r = 0; r < table->GetNumberRows(); ++r)
                for (int b = 0; b < 4; ++b)
                    EXPECT_EQ(table->GetCellValue(r, b), wxString()) << r << " " << b;
            continue;
        }
        const std::string text = Shell("/usr/bin/python3 -c " + Quoted(ORACLE) + " " + Quoted(path) + " " + c.starts + pairs);
        std::istringstream lines(text);
        for (int r = 0; r < table->GetNumberRows(); ++r)
        {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line)) << text;
            std::istringstream values(line);
            for (int b = 0; b < 4; ++b)
            {
                double want = 0.0;
                ASSERT_TRUE(values >> want) << text;
                double got = 0.0;
                ASSERT_TRUE(table->GetCellValue(r, b).ToCDouble(&got)) << r << " " << b;
                // The program keeps samples in single precision, at about -16 700 uV.
                EXPECT_NEAR(got, want, 2e-3 * want + 1e-4) << table->GetRowLabelValue(r) << " band " << b;
            }
        }
    }
}

} // namespace BioSemiRoadTestFile
