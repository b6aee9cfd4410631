// The EEG montage display on the real frame, over recordings of the simulated
// EEG recorder (24 inputs, 500 samples per second): reached through Advanced >
// EEG > View Montages, its band-value table checked against numpy, and its
// copies and exports checked in the files and the journal table the user gets.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"
#include "support/ScreenShot.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "eeg/EEGDisplay.h"
#include "eeg/EEGSettings.h"
#include "eeg/KymEEGChart.h"
#include "eeg/KymEEGHeadViewGC.h"
#include "analysis/FindDialog.h"
#include "journal/JournalPanel.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/radiobut.h>
#include <wx/regex.h>
#include <wx/spinctrl.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace EEGDisplayTestFile
{

namespace
{
constexpr double RATE = 500.0;
constexpr int INPUTS = 24;

// The band values of the traces, computed by numpy from the raw samples as the
// display is meant to: for the power kinds each whole one-second segment of the
// selection that lies inside the data, less its own mean, under a Blackman
// window, zero padding to ten seconds, the forward transform scaled by 2 / M and
// half the squared magnitude per bin, averaged over the segments and summed over
// the bins of each band (no whole segment: no values, "nan"); for the amplitude
// kinds the mean and the clipped peak-to-peak of each window.
const char* const ORACLE = R"PY(
import sys
import numpy as np
f32 = np.float32
text = open(sys.argv[1]).read().split('\n')
head = text[0].split()
rate, kind, start, length = f32(head[0]), int(head[1]), int(head[2]), int(head[3])
low = [f32(v) for v in text[1].split()]
high = [f32(v) for v in text[2].split()]
rows = [l for l in text[3:] if l.strip()]
for i in range(0, len(rows), 3):
    scale = float(rows[i])
    active = np.array([f32(v) for v in rows[i + 1].split()], dtype=np.float32)
    ref = np.array([f32(v) for v in rows[i + 2].split()], dtype=np.float32)
    x = (active - ref).astype(np.float64) * scale
    def sample(k):
        return x[k] if 0 <= k < len(x) else 0.0
    values = []
    if kind in (1, 2):
        for b in range(4):
            lo = min(int(f32(f32(rate * low[b]) / f32(1000)) + f32(start)), len(x))
            hi = min(int(f32(f32(rate * high[b]) / f32(1000)) + f32(start)), len(x))
            seg = np.array([sample(k) for k in range(lo, hi)])
            if kind == 1:
                values.append(seg.sum() / (hi - lo) if hi > lo else 0.0)
            else:
                values.append(max([-10000.0] + list(seg)) - min([10000.0] + list(seg)))
    else:
        bands = [(8, 12), (12, 40), (4, 7), (1, 3)] if kind == 0 else [(int(low[b]), int(high[b])) for b in range(4)]
        n = int(rate)
        m = int(f32(rate * f32(10)))
        h = m // 2
        segments = (min(start + length, len(x)) - start) // n
        w = 0.42 - 0.5 * np.cos(2 * np.pi * np.arange(n) / n) + 0.08 * np.cos(4 * np.pi * np.arange(n) / n)
        power = np.zeros(h)
        used = 0
        if segments < 1:
            print('nan nan nan nan')
            continue
        for s in range(int(segments)):
            p = start + s * n
            seg = x[p:p + n]
            seg = (seg - seg.mean()) * w
            spectrum = np.fft.fft(seg, m) * 2.0 / m
            power += 0.5 * np.abs(spectrum[:h]) ** 2
            used += 1
        power /= used
        for a, b in bands:
            values.append(power[10 * a:min(10 * b, h)].sum())
    print(' '.join(repr(float(v)) for v in values))
)PY";

std::string ShellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the oracle on the file; one row of four values per trace.
std::vector<std::vector<double>> RunOracle(const std::string& path)
{
    const std::string command = "/usr/bin/python3 -c " + ShellQuoted(ORACLE) + " " + ShellQuoted(path) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    if (pipe)
    {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream items(line);
        std::vector<double> row;
        // strtod reads "nan" too.
        for (std::string item; items >> item;)
            row.push_back(std::strtod(item.c_str(), nullptr));
        EXPECT_EQ(row.size(), 4u) << text;
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Cells(const std::string& line, char separator)
{
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line)
    {
        if (c == separator)
        {
            cells.push_back(cell);
            cell.clear();
        }
        else
            cell += c;
    }
    cells.push_back(cell);
    return cells;
}

} // namespace

class EEGDisplayTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        wxInitAllImageHandlers();
        ResetEEGSettings();
        MakeFrame(wxSize(1200, 900));
    }
    void TearDown() override
    {
        ResetEEGSettings();
        CFrameDocumentFixture::TearDown();
    }

    // The EEG recorder with all 24 inputs at 500 samples per second.
    void PlugEEG()
    {
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("eeg:serial=EEG2021N00" + std::to_string(10 + ++run) +
                                                      "F9X,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        settings.m_speed = RATE;
        settings.m_stop_mode = 0;
        for (int c = 0; c < INPUTS; ++c)
            settings.SetChannelOption(c, 1);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
        m_frame->OnAcqSettingsChanged();
    }

    // Records, stops and shows all of it.
    void RecordEEGSeconds(int seconds)
    {
        ASSERT_NO_FATAL_FAILURE(PlugEEG());
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        m_usb->Recorders().front()->AdvanceClock(static_cast<uint64_t>(seconds) * 1000 * 1000);
        ASSERT_TRUE(recording_oracle::WaitFor(
            [&] { return Module().GetRecordedPointCount() >= static_cast<int64_t>(seconds * RATE); }));
        ASSERT_EQ(m_doc->Stop(), 0);
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(seconds), 0);
        m_frame->OnFileChanged();
        Pump([] { return false; }, 5);
    }

    // Advanced > EEG > View Montages, as the menu sends it.
    CEEGDisplay* OpenEEGView()
    {
        EXPECT_NE(m_frame->GetMenuBar()->FindItem(11149), nullptr);
        wxCommandEvent event(wxEVT_MENU, 11149);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        Pump([] { return false; }, 5);
        return m_frame->GetEEGDisplay();
    }

    void SelectMontage(CEEGDisplay* panel, int index)
    {
        panel->GetMontageChoice()->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, CEEGDisplay::ID_MONTAGE_CHOICE);
        event.SetInt(index);
        event.SetEventObject(panel->GetMontageChoice());
        panel->GetMontageChoice()->ProcessWindowEvent(event);
    }

    // The montage whose name holds the text.
    static int MontageNamed(CEEGDisplay* panel, const wxString& part)
    {
        const auto& montages = panel->GetMontages();
        for (size_t m = 0; m < montages.size(); ++m)
            if (montages[m].m_name.Contains(part))
                return static_cast<int>(m);
        ADD_FAILURE() << "no montage named " << part;
        return 0;
    }

    // A command of one of the panel's pop-up menus, as the menu sends it.
    static void PanelMenu(CEEGDisplay* panel, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(panel);
        panel->ProcessWindowEvent(event);
    }

    static void SetCursors(int first, int second)
    {
        DisplayState().m_cursor_mode = 2;
        DisplayState().m_cursor1 = first;
        DisplayState().m_cursor2 = second;
    }

    // The traces' raw samples for the oracle: rate, kind, first cursor and
    // distance, the band limits, then scale, active and reference samples per trace.
    std::vector<std::vector<double>> OracleValues(const CEEGMontage& montage, int kind, int start, int length,
                                                  const std::array<float, 4>& low, const std::array<float, 4>& high)
    {
        const wxString path = wxString((m_dir.Path() / "oracle.txt").string());
        std::ofstream out(path.ToStdString());
        out.precision(9);
        out << RATE << " " << kind << " " << start << " " << length << "\n";
        for (float v : low)
            out << v << " ";
        out << "\n";
        for (float v : high)
            out << v << " ";
        out << "\n";
        const int points = DisplayState().m_num_data_points;
        for (const CMontageChannelData& trace : montage.m_channels)
        {
            if (!trace.m_active_channel)
                continue;
            // Millivolts are shown as microvolts.
            const bool millivolts = trace.m_active_channel->GetUnitsText().Lower().Contains("mv");
            out << (millivolts ? 1000.0 : 1.0) << "\n";
            for (int k = 0; k < points; ++k)
                out << trace.m_active_channel->GetValueAt(k) << " ";
            out << "\n";
            for (int k = 0; k < points; ++k)
                out << (trace.m_reference_channel ? trace.m_reference_channel->GetValueAt(k) : 0.0f) << " ";
            out << "\n";
        }
        out.close();
        return RunOracle(path.ToStdString());
    }

    // The values note as one line (the pane wraps it to its width).
    static wxString NoteText(CEEGDisplay* panel)
    {
        wxString text = panel->GetValuesNote()->GetLabel();
        text.Replace(wxT("\n"), wxT(" "));
        return text;
    }

    static double Cell(wxGrid* table, int row, int column)
    {
        double value = 0.0;
        EXPECT_TRUE(table->GetCellValue(row, column).ToCDouble(&value)) << table->GetCellValue(row, column);
        return value;
    }

    // Fills the table for the cursors 0 .. 2.5 s.
    CEEGDisplay* CalculatedPanel()
    {
        RecordEEGSeconds(4);
        CEEGDisplay* panel = OpenEEGView();
        SelectMontage(panel, MontageNamed(panel, wxT("LB-18.1")));
        SetCursors(0, static_cast<int>(2.5 * RATE));
        ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
        return panel;
    }

    // A user montage of two traces, FP1 against F7 and O1 against Cz, selected.
    int SelectTwoTraceMontage(CEEGDisplay* panel)
    {
        CEEGMontageList montages = Module().GetMontages();
        CEEGMontage two;
        two.m_name = wxT("Two");
        two.m_channels = {CMontageChannelData(wxT("FP1"), wxT("F7")), CMontageChannelData(wxT("O1"), wxT("Cz"))};
        montages.push_back(two);
        Module().SetMontages(montages);
        panel->UpdateFromDocument(m_doc.get());
        const int index = static_cast<int>(montages.size()) - 1;
        SelectMontage(panel, index);
        return index;
    }

    // The find dialog in time mode: `seconds` selected every `every` seconds,
    // `count` times, to the journal or to the file.
    static CDialogAnswers::Answer AutoFindAnswer(double seconds, double every, int count, const wxString& file)
    {
        return [=](wxDialog* dialog) {
            auto* find = dynamic_cast<CFindDialog*>(dialog);
            if (!find)
                return static_cast<int>(wxID_CANCEL);
            if (auto* box = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(CFindDialog::ID_TIME_SELECT)))
                box->SetValue(seconds);
            if (auto* box = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(CFindDialog::ID_TIME_EVERY)))
                box->SetValue(every);
            if (auto* repeat = dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(CFindDialog::ID_REPEAT_COUNT)))
                repeat->SetValue(count);
            find->m_choose_export_file = [file](const wxString&, const wxString&) { return file; };
            auto* target = dynamic_cast<wxRadioButton*>(
                dialog->FindWindow(file.empty() ? CFindDialog::ID_EXPORT_JOURNAL : CFindDialog::ID_EXPORT_FILE));
            if (!target)
                return static_cast<int>(wxID_CANCEL);
            target->SetValue(true);
            wxCommandEvent click(wxEVT_RADIOBUTTON, target->GetId());
            click.SetEventObject(target);
            target->ProcessWindowEvent(click);
            // A file chosen before stays unless Browse chooses another.
            if (!file.empty())
            {
                wxCommandEvent browse(wxEVT_BUTTON, CFindDialog::ID_EXPORT_BROWSE);
                dialog->ProcessWindowEvent(browse);
            }
            return static_cast<int>(wxID_OK);
        };
    }

    CDialogAnswers m_answers;
};

TEST_F(EEGDisplayTest, ViewMontagesShowsThePaneWithTheMontagesAndTheirTraces)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(2));
    CEEGDisplay* panel = m_frame->GetEEGDisplay();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetId(), 11199);
    EXPECT_FALSE(m_frame->IsEEGDisplayShown());

    OpenEEGView();
    EXPECT_TRUE(m_frame->IsEEGDisplayShown());
    EXPECT_TRUE(panel->IsShownOnScreen());
    EXPECT_NE(m_doc->GetDocumentKeys().toolbarVisible & 0x40u, 0u);
    // The 23 built-in montages, in the choice by name.
    ASSERT_GE(panel->GetMontageChoice()->GetCount(), 23u);
    EXPECT_EQ(panel->GetMontageChoice()->GetString(0), panel->GetMontages()[0].m_name);

    const int index = MontageNamed(panel, wxT("LB-18.1"));
    SelectMontage(panel, index);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
    wxGrid* table = panel->GetTable();
    ASSERT_EQ(table->GetNumberRows(), static_cast<int>(montage.m_channels.size()));
    ASSERT_EQ(table->GetNumberCols(), 4);
    EXPECT_EQ(table->GetRowLabelValue(0), wxT("FP1-F7"));
    const wxString greek[4] = {wxT("\u03B1 pwr"), wxT("\u03B2 pwr"), wxT("\u03B8 pwr"), wxT("\u03B4 pwr")};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(table->GetColLabelValue(c), greek[c]);
    for (int r = 0; r < table->GetNumberRows(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(table->GetCellValue(r, c).empty());
    // The bound traces belong to recorded channels.
    EXPECT_NE(montage.m_channels[0].m_active_channel, nullptr);
    EXPECT_NE(montage.m_channels[0].m_reference_channel, nullptr);

    // The time labels show the displayed span once the panel is idle.
    Pump([&] { return !panel->GetTimeLabel(0)->GetLabel().empty(); });
    EXPECT_FALSE(panel->GetTimeLabel(4)->GetLabel().empty());
}

TEST_F(EEGDisplayTest, BandValuesMatchNumpyForEveryDisplayKind)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(4));
    CEEGDisplay* panel = OpenEEGView();
    const int index = MontageNamed(panel, wxT("LB-18.1"));
    SelectMontage(panel, index);
    const struct
    {
        int kind;
        int first;
        int second;
        const char* column0;
        const char* value_label;
    } cases[] = {
        // 2.5 s between the cursors: two whole seconds are analysed.
        {0, 0, 1250, "\u03B1 pwr", "Power"},
        // 0.3 s: no whole second, no values.
        {0, 200, 350, "\u03B1 pwr", "Power"},
        {1, 100, 900, "100-200", "Mean Amplitude"},
        {2, 100, 900, "100-200", "Max-Min Amplitude"},
        {3, 0, 1000, "1-3Hz pwr", "Power"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        g_eeg_display_kind = c.kind;
        CEEGBandLimits limits;
        if (c.kind == 3)
            limits = CEEGBandLimits{{1.0f, 4.0f, 8.0f, 12.0f}, {3.0f, 7.0f, 12.0f, 40.0f}};
        Module().GetBandLimits() = limits;
        panel->UpdateFromDocument(m_doc.get());
        SelectMontage(panel, index);
        SetCursors(c.first, c.second);
        ClickButton(panel, CEEGDisplay::ID_RECALCULATE);

        wxGrid* table = panel->GetTable();
        EXPECT_EQ(table->GetColLabelValue(0), wxString::FromUTF8(c.column0));
        EXPECT_EQ(panel->GetValueLabel()->GetLabel(), c.value_label);
        const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
        const auto expected =
            OracleValues(montage, c.kind, c.first, c.second - c.first, panel->GetBandLow(), panel->GetBandHigh());
        ASSERT_EQ(expected.size(), montage.m_channels.size());
        for (size_t r = 0; r < expected.size(); ++r)
        {
            const double largest = std::max({std::fabs(expected[r][0]), std::fabs(expected[r][1]),
                                             std::fabs(expected[r][2]), std::fabs(expected[r][3])});
            for (int b = 0; b < 4; ++b)
            {
                const double e = expected[r][static_cast<size_t>(b)];
                if (std::isnan(e))
                    EXPECT_EQ(table->GetCellValue(static_cast<int>(r), b), wxString());
                else
                    EXPECT_NEAR(Cell(table, static_cast<int>(r), b), e, std::fabs(e) * 1e-4 + largest * 1e-6)
                        << "row " << r << " column " << b;
            }
        }
        // The cursors stay where they were put; the note says what was analysed.
        EXPECT_EQ(DisplayState().m_cursor1, c.first);
        EXPECT_EQ(DisplayState().m_cursor2, c.second);
        if (c.kind == 0)
            EXPECT_EQ(NoteText(panel),
                      c.second - c.first < RATE
                          ? wxString("The selection holds no whole second of data (0.300 s): band powers need a "
                                     "selection of at least 1 s.")
                          : wxString("Mean power of 2 whole seconds of the selection. The last 0.500 s is shorter "
                                     "than a second and not analysed."));
    }
    // 2 Hz sines: the delta band holds most of the power of the first kind.
    g_eeg_display_kind = 0;
    SetCursors(0, 1000);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_GT(Cell(panel->GetTable(), 0, 3), 100.0 * Cell(panel->GetTable(), 0, 0));
}

TEST_F(EEGDisplayTest, SegmentsThatAllTouchAnArtifactLeaveBlankCells)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(5));
    CEEGDisplay* panel = OpenEEGView();
    SelectMontage(panel, MontageNamed(panel, wxT("LB-18.1")));
    // An artifact on every channel over the first three seconds: its start and
    // end marks, as a recording puts them.
    ASSERT_EQ(m_doc->AddMarkAt(wxT("artifact"), -1, 0, 900), 0);
    ASSERT_EQ(m_doc->AddMarkAt(wxT("artifact"), -1, static_cast<int>(3 * RATE), 901), 0);
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(5), 0);

    SetCursors(0, static_cast<int>(2 * RATE));
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    wxGrid* table = panel->GetTable();
    for (int r = 0; r < table->GetNumberRows(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(table->GetCellValue(r, c), wxString()) << r << " " << c;
    wxString text;
    panel->GetSheetAsText(text, wxT(","), -1);
    EXPECT_FALSE(text.Lower().Contains(wxT("nan"))) << text;

    // A whole second after the artifact gives numbers again.
    SetCursors(static_cast<int>(3 * RATE) + 1, static_cast<int>(4 * RATE) + 1);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_GT(Cell(table, 0, 3), 0.0);
}

TEST_F(EEGDisplayTest, ExportTableWritesTheTableAndAsksBeforeReplacingAFile)
{
    CEEGDisplay* panel = CalculatedPanel();
    wxGrid* table = panel->GetTable();
    const wxString path = wxString((m_dir.Path() / "table.csv").string());

    m_answers.answers.push_back(CDialogAnswers::ChooseFile(path));
    PanelMenu(panel, CEEGDisplay::ID_EXPORT_TABLE);
    const std::vector<std::string> lines = test_files::CrLfLines(test_files::ReadFile(path.ToStdString()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(table->GetNumberRows() + 1));
    std::string header = ",";
    for (int c = 0; c < 4; ++c)
        header += table->GetColLabelValue(c).utf8_string() + ",";
    EXPECT_EQ(lines[0], header);
    for (int r = 0; r < table->GetNumberRows(); ++r)
    {
        const std::vector<std::string> cells = Cells(lines[static_cast<size_t>(r + 1)], ',');
        ASSERT_EQ(cells.size(), 6u) << lines[static_cast<size_t>(r + 1)];
        EXPECT_EQ(cells[0], table->GetRowLabelValue(r).utf8_string());
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cells[static_cast<size_t>(c + 1)], table->GetCellValue(r, c).utf8_string());
        EXPECT_EQ(cells[5], "");
    }

    // The file exists: No keeps it, Yes replaces it.
    test_files::WriteFile(path.ToStdString(), "keep me\r\n");
    m_answers.answers.push_back(CDialogAnswers::ChooseFile(path));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    PanelMenu(panel, CEEGDisplay::ID_EXPORT_TABLE);
    EXPECT_EQ(test_files::ReadFile(path.ToStdString()), "keep me\r\n");
    ASSERT_FALSE(m_answers.messages.empty());
    EXPECT_TRUE(m_answers.messages.back().Contains(wxT("already exists")));
    m_answers.answers.push_back(CDialogAnswers::ChooseFile(path));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    PanelMenu(panel, CEEGDisplay::ID_EXPORT_TABLE);
    EXPECT_EQ(test_files::CrLfLines(test_files::ReadFile(path.ToStdString())), lines);
}

TEST_F(EEGDisplayTest, ExportMontageWritesTheTracesAndSaysWhenItCannot)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(2));
    CEEGDisplay* panel = OpenEEGView();
    const int index = MontageNamed(panel, wxT("LB-18.1"));
    SelectMontage(panel, index);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
    const wxString path = wxString((m_dir.Path() / "montage.csv").string());

    m_answers.answers.push_back(CDialogAnswers::ChooseFile(path));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    PanelMenu(panel, CEEGDisplay::ID_EXPORT_MONTAGE);
    ASSERT_FALSE(m_answers.messages.empty());
    EXPECT_EQ(m_answers.messages.back(), wxT("EEG Montage Data Exported"));
    const std::vector<std::string> lines = test_files::CrLfLines(test_files::ReadFile(path.ToStdString()));
    const int points = DisplayState().m_num_data_points;
    ASSERT_EQ(points, static_cast<int>(2 * RATE));
    ASSERT_EQ(lines.size(), static_cast<size_t>(points + 1));
    const std::vector<std::string> header = Cells(lines[0], ',');
    ASSERT_EQ(header.size(), montage.m_channels.size() + 2);
    EXPECT_EQ(header[0], "Time");
    EXPECT_EQ(header[1], "FP1-F7");
    for (int i : {0, 1, 250, points - 1})
    {
        const std::vector<std::string> cells = Cells(lines[static_cast<size_t>(i + 1)], ',');
        ASSERT_EQ(cells.size(), montage.m_channels.size() + 2);
        EXPECT_NEAR(std::stod(cells[0]), i / RATE, 1e-6);
        for (size_t t = 0; t < montage.m_channels.size(); ++t)
        {
            const CMontageChannelData& trace = montage.m_channels[t];
            ASSERT_NE(trace.m_active_channel, nullptr);
            // In the channel's own units: active less reference.
            const double expected =
                trace.m_active_channel->GetValueAt(i) -
                (trace.m_reference_channel ? trace.m_reference_channel->GetValueAt(i) : 0.0f);
            EXPECT_NEAR(std::stod(cells[t + 1]), expected, std::fabs(expected) * 1e-5 + 1e-9) << i << " " << t;
        }
    }

    // An existing file stays when the user says No; nothing is reported as exported.
    test_files::WriteFile(path.ToStdString(), "keep me");
    const size_t shown = m_answers.messages.size();
    m_answers.answers.push_back(CDialogAnswers::ChooseFile(path));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
    PanelMenu(panel, CEEGDisplay::ID_EXPORT_MONTAGE);
    EXPECT_EQ(test_files::ReadFile(path.ToStdString()), "keep me");
    EXPECT_EQ(m_answers.messages.size(), shown + 1);

    // The chosen folder is gone by the time of writing (a removed stick): the
    // failure is said, not a success.
    const std::filesystem::path gone = m_dir.Path() / "stick";
    std::filesystem::create_directories(gone);
    const wxString nowhere = wxString((gone / "montage.csv").string());
    m_answers.answers.push_back(CDialogAnswers::ChooseFile(nowhere, [gone] { std::filesystem::remove_all(gone); }));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    PanelMenu(panel, CEEGDisplay::ID_EXPORT_MONTAGE);
    ASSERT_EQ(m_answers.messages.size(), shown + 2);
    EXPECT_TRUE(m_answers.messages.back().Contains(wxT("could not be written"))) << m_answers.messages.back();
    EXPECT_FALSE(wxFileExists(nowhere));
}

TEST_F(EEGDisplayTest, CopySelectionToJournalAppendsTheWholeTableWithTheDisplaySeparator)
{
    CEEGDisplay* panel = CalculatedPanel();
    auto* journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
    ASSERT_NE(journal, nullptr);
    wxGrid* sheet = journal->GetTable();
    // Semicolons between the cells.
    Module().GetDisplaySettings().m_data_separator = 3;
    const int before = sheet->GetNumberRows();
    std::vector<std::vector<wxString>> existing;

    PanelMenu(panel, CEEGDisplay::ID_COPY_TO_JOURNAL);
    wxGrid* table = panel->GetTable();
    ASSERT_GE(sheet->GetNumberRows(), before + table->GetNumberRows() + 1);
    // The appended rows are the last ones of the journal table.
    const int first = sheet->GetNumberRows() - (table->GetNumberRows() + 1);
    ASSERT_GE(sheet->GetNumberCols(), 5);
    EXPECT_EQ(sheet->GetCellValue(first, 0), wxString());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(sheet->GetCellValue(first, c + 1), table->GetColLabelValue(c));
    for (int r = 0; r < table->GetNumberRows(); ++r)
    {
        EXPECT_EQ(sheet->GetCellValue(first + 1 + r, 0), table->GetRowLabelValue(r));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sheet->GetCellValue(first + 1 + r, c + 1), table->GetCellValue(r, c));
    }
}

TEST_F(EEGDisplayTest, BaselineAndNormalizeShowChangesFromTheBaseline)
{
    CEEGDisplay* panel = CalculatedPanel();
    wxGrid* table = panel->GetTable();
    const double plain = Cell(table, 0, 3);
    ASSERT_GT(plain, 0.0);
    PanelMenu(panel, CEEGDisplay::ID_SET_BASELINE);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_EQ(Cell(table, 0, 3), 0.0);
    PanelMenu(panel, CEEGDisplay::ID_NORMALIZE);
    EXPECT_TRUE(g_eeg_percent_change);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_EQ(Cell(table, 0, 3), 0.0);
    PanelMenu(panel, CEEGDisplay::ID_CLEAR_BASELINE);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_NEAR(Cell(table, 0, 3), plain, plain * 1e-5);
}

// AutoFind on a montage of two traces with the journal table 100 columns wide:
// the table is first narrowed to the 8 values of a line, then widened by the
// appended lines; a header line of row labels (one per value), one of column
// labels, then one line per region found, whose values are the band powers numpy
// computes for the region the cursors were left on.
TEST_F(EEGDisplayTest, AutoFindWritesOneLineOfValuesPerFoundRegion)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(6));
    CEEGDisplay* panel = OpenEEGView();
    const int index = SelectTwoTraceMontage(panel);
    auto* journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
    ASSERT_NE(journal, nullptr);
    wxGrid* sheet = journal->GetTable();
    Module().GetDisplaySettings().m_data_separator = 2;
    ASSERT_TRUE(m_frame->SetJournalTableColumns(100));
    const int before = sheet->GetNumberRows();
    SetCursors(0, 100);
    const int redraws = m_frame->GetEventCounts().redraw;

    m_answers.answers.push_back(AutoFindAnswer(1.0, 2.0, 2, wxString()));
    PanelMenu(panel, CEEGDisplay::ID_AUTO_FIND);
    ASSERT_FALSE(m_answers.titles.empty());
    EXPECT_EQ(m_answers.titles.front(), wxT("Find Dialog"));
    EXPECT_GT(m_frame->GetEventCounts().redraw, redraws);
    ASSERT_EQ(sheet->GetNumberRows(), before + 4);
    const int columns = m_frame->GetJournalTableColumns();
    EXPECT_GE(columns, 9);
    EXPECT_LT(columns, 100);
    const wxString rowLabels[2] = {wxT("FP1-F7"), wxT("O1-Cz")};
    const wxString greek[4] = {wxT("\u03B1 pwr"), wxT("\u03B2 pwr"), wxT("\u03B8 pwr"), wxT("\u03B4 pwr")};
    EXPECT_EQ(sheet->GetCellValue(before, 0), wxString());
    EXPECT_EQ(sheet->GetCellValue(before + 1, 0), wxT("Time"));
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 2; ++r)
        {
            EXPECT_EQ(sheet->GetCellValue(before, 1 + 2 * b + r), rowLabels[r]);
            EXPECT_EQ(sheet->GetCellValue(before + 1, 1 + 2 * b + r), greek[b]);
        }
    // Each line begins with the time of day at its region's first cursor.
    for (int line = 2; line < 4; ++line)
        EXPECT_TRUE(wxRegEx(wxT("^[0-9]+:[0-9]{2}:[0-9]{2}\\.[0-9]+$")).Matches(sheet->GetCellValue(before + line, 0)))
            << sheet->GetCellValue(before + line, 0);
    EXPECT_NE(sheet->GetCellValue(before + 2, 0), sheet->GetCellValue(before + 3, 0));

    // The last line holds the values of the region the cursors show now.
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
    const int start = DisplayState().m_cursor1;
    const auto expected = OracleValues(montage, 0, start, DisplayState().m_cursor2 - start, panel->GetBandLow(),
                                       panel->GetBandHigh());
    ASSERT_EQ(expected.size(), 2u);
    for (int b = 0; b < 4; ++b)
        for (int r = 0; r < 2; ++r)
        {
            const double e = expected[static_cast<size_t>(r)][static_cast<size_t>(b)];
            double got = 0.0;
            ASSERT_TRUE(sheet->GetCellValue(before + 3, 1 + 2 * b + r).ToCDouble(&got));
            EXPECT_NEAR(got, e, std::fabs(e) * 1e-4 + 1e-9) << "band " << b << " trace " << r;
        }
}

// AutoFind into a file appends the header and the lines there, with the display
// settings' separator; a file that cannot be opened is said at once and nothing
// is searched or sent to the journal.
TEST_F(EEGDisplayTest, AutoFindIntoAFileAppendsAndSaysWhenItCannot)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(6));
    CEEGDisplay* panel = OpenEEGView();
    SelectTwoTraceMontage(panel);
    Module().GetDisplaySettings().m_data_separator = 3;
    const wxString path = wxString((m_dir.Path() / "found.txt").string());
    test_files::WriteFile(path.ToStdString(), "kept\n");
    auto* journal = dynamic_cast<CJournalPanel*>(m_frame->GetJournal());
    ASSERT_NE(journal, nullptr);
    const int rows = journal->GetTable()->GetNumberRows();
    SetCursors(0, 100);

    m_answers.answers.push_back(AutoFindAnswer(1.0, 1.5, 3, path));
    PanelMenu(panel, CEEGDisplay::ID_AUTO_FIND);
    const std::string text = test_files::ReadFile(path.ToStdString());
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << text;
    EXPECT_EQ(lines[0], "kept");
    EXPECT_EQ(lines[1], ";FP1-F7;O1-Cz;FP1-F7;O1-Cz;FP1-F7;O1-Cz;FP1-F7;O1-Cz;");
    EXPECT_EQ(Cells(lines[2], ';').size(), 10u);
    for (size_t l = 3; l < 6; ++l)
    {
        const std::vector<std::string> cells = Cells(lines[l], ';');
        ASSERT_EQ(cells.size(), 10u) << lines[l];
        for (size_t c = 1; c < 9; ++c)
            EXPECT_NO_THROW(std::stod(cells[c])) << lines[l];
        EXPECT_EQ(cells[9], "");
    }
    EXPECT_EQ(journal->GetTable()->GetNumberRows(), rows);

    const wxString nowhere = wxString((m_dir.Path() / "gone" / "found.txt").string());
    const int cursor = DisplayState().m_cursor1;
    m_answers.answers.push_back(AutoFindAnswer(1.0, 1.5, 3, nowhere));
    PanelMenu(panel, CEEGDisplay::ID_AUTO_FIND);
    ASSERT_FALSE(m_answers.messages.empty());
    EXPECT_TRUE(m_answers.messages.back().Contains(wxT("could not be written"))) << m_answers.messages.back();
    EXPECT_EQ(DisplayState().m_cursor1, cursor);
    EXPECT_EQ(journal->GetTable()->GetNumberRows(), rows);

    // Cancelled, the find dialog runs nothing.
    const size_t shown = m_answers.titles.size();
    PanelMenu(panel, CEEGDisplay::ID_AUTO_FIND);
    EXPECT_EQ(m_answers.titles.size(), shown + 1);
    EXPECT_EQ(test_files::ReadFile(path.ToStdString()), text);
}

// "Copy Table" puts the label row and one row per trace on the clipboard, every
// cell followed by a comma; "Copy Graph" of either menu the pane's or the map's
// picture at its size.
TEST_F(EEGDisplayTest, CopiesPutTheTableAndThePicturesOnTheClipboard)
{
    CEEGDisplay* panel = CalculatedPanel();
    wxGrid* table = panel->GetTable();
    wxString expected = wxT(",");
    for (int c = 0; c < 4; ++c)
        expected << table->GetColLabelValue(c) << wxT(",");
    expected << wxT("\n");
    for (int r = 0; r < table->GetNumberRows(); ++r)
    {
        expected << table->GetRowLabelValue(r) << wxT(",");
        for (int c = 0; c < 4; ++c)
            expected << table->GetCellValue(r, c) << wxT(",");
        expected << wxT("\n");
    }
    ASSERT_TRUE(expected.StartsWith(wxT(",\u03B1 pwr,\u03B2 pwr,\u03B8 pwr,\u03B4 pwr,\nFP1-F7,")));
    PanelMenu(panel, CEEGDisplay::ID_COPY_TABLE);
    wxString copied;
    if (wxTheClipboard->Open())
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            copied = data.GetText();
        wxTheClipboard->Close();
    }
    EXPECT_EQ(copied, expected);

    const wxBitmap pane = panel->GetMontageBitmap();
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.GetSize(), panel->GetMontagePane()->GetSize());
    const wxBitmap head = panel->GetHeadViewBitmap();
    ASSERT_TRUE(head.IsOk());
    EXPECT_EQ(head.GetSize(), panel->GetHeadView()->GetClientSize());
    PanelMenu(panel, CEEGDisplay::ID_COPY_HEAD_GRAPH);
    bool bitmap = false;
    if (wxTheClipboard->Open())
    {
        bitmap = wxTheClipboard->IsSupported(wxDF_BITMAP);
        wxTheClipboard->Close();
    }
    EXPECT_TRUE(bitmap);
}

// A typed Y range waits for the apply button; with a power view the apply button
// computes every trace's band powers, one entry per second of the display, and the
// chart takes the power scale.
TEST_F(EEGDisplayTest, ApplyTakesTheRangeAndComputesThePowerViews)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(4));
    CEEGDisplay* panel = OpenEEGView();
    const int index = MontageNamed(panel, wxT("LB-18.1"));
    SelectMontage(panel, index);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
    const double shown = montage.m_yaxis_range;
    panel->GetYRangeSpin()->SetValue(150.0);
    EXPECT_DOUBLE_EQ(montage.m_yaxis_range, shown);
    ClickButton(panel, CEEGDisplay::ID_APPLY_RANGE);
    EXPECT_DOUBLE_EQ(montage.m_yaxis_range, 150.0);
    // The data view computes no band powers.
    EXPECT_TRUE(montage.m_channels[0].m_band_powers.empty());

    panel->GetViewChoice()->SetSelection(1);
    wxCommandEvent view(wxEVT_CHOICE, CEEGDisplay::ID_VIEW_CHOICE);
    view.SetInt(1);
    view.SetEventObject(panel->GetViewChoice());
    panel->GetViewChoice()->ProcessWindowEvent(view);
    EXPECT_EQ(panel->GetChart()->GetDisplayMode(), 1);
    panel->GetPowerSpin()->SetValue(35.0);
    ClickButton(panel, CEEGDisplay::ID_APPLY_RANGE);
    EXPECT_FLOAT_EQ(static_cast<float>(panel->GetChart()->m_power_scale), 35.0f);
    for (const CMontageChannelData& trace : montage.m_channels)
        EXPECT_EQ(trace.m_band_powers.size(), 4u);
    // The 2 Hz sines put their power in the delta band.
    EXPECT_GT(montage.m_channels[0].m_band_powers[1][3], 100.0f * montage.m_channels[0].m_band_powers[1][0]);

    // Saving hands the range to the data module.
    panel->SaveSettingsToDocument();
    EXPECT_DOUBLE_EQ(Module().GetMontages()[static_cast<size_t>(index)].m_yaxis_range, 150.0);
}

// Marks of no channel are labelled over the strip, at most 64; a mark of a channel
// gets none; labels that are not needed any more are hidden.
TEST_F(EEGDisplayTest, MarkLabelsForMarksOfNoChannelAtMostSixtyFour)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(4));
    CEEGDisplay* panel = OpenEEGView();
    ASSERT_EQ(m_doc->AddMarkAt(wxT("on FP1"), 0, 10, 0), 0);
    for (int k = 0; k < 65; ++k)
        ASSERT_EQ(m_doc->AddMarkAt(wxString::Format(wxT("m%d"), k), -1, 20 + 25 * k, 0), 0);
    m_doc->SetDisplayStartTime(0.0);
    ASSERT_EQ(m_doc->SetDisplayTime(4), 0);
    panel->UpdateDisplay();
    const auto shownLabels = [&] {
        std::vector<wxString> texts;
        for (wxStaticText* label : panel->GetMarkLabels())
            if (label->IsShown())
                texts.push_back(label->GetLabel());
        return texts;
    };
    std::vector<wxString> texts = shownLabels();
    ASSERT_EQ(texts.size(), 64u);
    EXPECT_EQ(texts.front(), wxT("m0"));
    EXPECT_EQ(texts.back(), wxT("m63"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), wxString(wxT("on FP1"))), 0);

    // Only the first three seconds' worth on display from the fourth second on:
    // the marks before it lie left of the display and get no label.
    m_doc->SetDisplayStartTime(3.0);
    ASSERT_EQ(m_doc->SetDisplayTime(1), 0);
    panel->UpdateDisplay();
    texts = shownLabels();
    EXPECT_LT(texts.size(), 64u);
    EXPECT_EQ(panel->GetMarkLabels().size(), 64u);
}

// The head display dialog set to custom power with a first band of 8.5 to 12.5
// Hz, then ended with `button`.
CDialogAnswers::Answer CustomBandAnswer(int button)
{
    return [button](wxDialog* dialog) {
        auto* kind = dynamic_cast<wxChoice*>(dialog->FindWindow(10001));
        auto* start = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(10002));
        auto* stop = dynamic_cast<wxSpinCtrlDouble*>(dialog->FindWindow(10003));
        if (!kind || !start || !stop)
            return static_cast<int>(wxID_CANCEL);
        kind->SetSelection(3);
        start->SetValue(8.5);
        stop->SetValue(12.5);
        return button;
    };
}

// The gear opens the head display dialog; OK takes the kind and the limits into
// the panel and the data module, Cancel nothing.
TEST_F(EEGDisplayTest, HeadDisplayDialogFromTheGearSetsKindAndLimits)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(2));
    CEEGDisplay* panel = OpenEEGView();
    const CEEGBandLimits before = Module().GetBandLimits();
    m_answers.answers.push_back(CustomBandAnswer(wxID_CANCEL));
    ClickButton(panel, CEEGDisplay::ID_SETTINGS);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], wxT("EEGHeadDisplayDialog"));
    EXPECT_EQ(g_eeg_display_kind, 0);
    EXPECT_TRUE(Module().GetBandLimits() == before);

    m_answers.answers.push_back(CustomBandAnswer(wxID_OK));
    ClickButton(panel, CEEGDisplay::ID_SETTINGS);
    EXPECT_EQ(g_eeg_display_kind, 3);
    EXPECT_FLOAT_EQ(Module().GetBandLimits().m_start[0], 8.5f);
    EXPECT_FLOAT_EQ(Module().GetBandLimits().m_stop[0], 12.5f);
    EXPECT_FLOAT_EQ(panel->GetBandLow()[0], 8.5f);
    EXPECT_FLOAT_EQ(panel->GetBandHigh()[0], 12.5f);
    // Custom power with 8.5 to 12.5: bins 80 to 119 (8 to 12 Hz in whole hertz),
    // labelled with the limits as given.
    SelectMontage(panel, MontageNamed(panel, wxT("LB-18.1")));
    SetCursors(0, 1000);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_EQ(panel->GetTable()->GetColLabelValue(0), wxT("8.5-12.5Hz pwr"));
    const double custom = Cell(panel->GetTable(), 0, 0);
    g_eeg_display_kind = 0;
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    EXPECT_NEAR(custom, Cell(panel->GetTable(), 0, 0), std::fabs(custom) * 1e-5);
}

// "Edit" opens the montage editor on the panel's list; Cancel leaves the list,
// the selection, the chart and the table as they were.
TEST_F(EEGDisplayTest, EditCancelledChangesNothing)
{
    CEEGDisplay* panel = CalculatedPanel();
    const int index = panel->GetMontageIndex();
    const size_t count = panel->GetMontages().size();
    const wxString cell = panel->GetTable()->GetCellValue(0, 0);
    ASSERT_FALSE(cell.empty());
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    ClickButton(panel, CEEGDisplay::ID_EDIT);
    ASSERT_EQ(m_answers.titles.size(), 1u);
    EXPECT_EQ(m_answers.titles[0], wxT("Montage Setup Dialog"));
    EXPECT_EQ(panel->GetMontageIndex(), index);
    EXPECT_EQ(panel->GetMontages().size(), count);
    EXPECT_EQ(Module().GetMontages().size(), count);
    EXPECT_EQ(panel->GetTable()->GetCellValue(0, 0), cell);
}

// The frame refills the panel's montages from the data module when the settings
// change or a recording starts: the montage chosen in the panel, its applied Y
// range and its baselines come back with them.
TEST_F(EEGDisplayTest, TheChosenMontageItsRangeAndBaselinesOutlastARefill)
{
    CEEGDisplay* panel = CalculatedPanel();
    const int index = MontageNamed(panel, wxT("R-18.1 wrt Cz"));
    ASSERT_NE(index, 0);
    SelectMontage(panel, index);
    panel->GetYRangeSpin()->SetValue(120.0);
    ClickButton(panel, CEEGDisplay::ID_APPLY_RANGE);
    ClickButton(panel, CEEGDisplay::ID_RECALCULATE);
    PanelMenu(panel, CEEGDisplay::ID_SET_BASELINE);
    const float baseline = panel->GetMontages()[static_cast<size_t>(index)].m_channels[0].m_baseline[3];
    ASSERT_GT(baseline, 0.0f);

    m_frame->OnAcqSettingsChanged();
    EXPECT_EQ(panel->GetMontageIndex(), index);
    EXPECT_EQ(panel->GetMontageChoice()->GetSelection(), index);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
    EXPECT_DOUBLE_EQ(montage.m_yaxis_range, 120.0);
    EXPECT_DOUBLE_EQ(panel->GetYRangeSpin()->GetValue(), 120.0);
    EXPECT_EQ(montage.m_channels[0].m_baseline[3], baseline);
    EXPECT_EQ(panel->GetTable()->GetRowLabelValue(0), wxT("F7-Cz"));
}

} // namespace EEGDisplayTestFile

namespace EEGDisplayTestFile
{
// A montage whose range was never chosen (the built-in default) is drawn in
// the range its recorder's channels are shown in, so that each trace of the
// EEG recorder's millivolt inputs stays a trace in its own row; a range the
// user applied is kept as applied.
TEST_F(EEGDisplayTest, ADefaultRangeShowsTheEEGRecordersInputsAsTracesInTheirRows)
{
    ASSERT_NO_FATAL_FAILURE(RecordEEGSeconds(2));
    CEEGDisplay* panel = OpenEEGView();
    const int index = SelectTwoTraceMontage(panel);
    const CEEGMontage& montage = panel->GetMontages()[static_cast<size_t>(index)];
    ASSERT_NE(montage.m_channels[0].m_active_channel, nullptr);
    ASSERT_NE(montage.m_channels[1].m_active_channel, nullptr);
    CDisplayChannel& fp1 = *montage.m_channels[0].m_active_channel;
    CDisplayChannel& o1 = *montage.m_channels[1].m_active_channel;
    // Both inputs are shown on the recorder's range: top less bottom is the range.
    const double span = fp1.GetYMax() - fp1.GetYMin();
    ASSERT_GT(span, 100.0) << "the recorder's inputs are millivolts of tens to hundreds";
    EXPECT_DOUBLE_EQ(o1.GetYMax() - o1.GetYMin(), span);
    EXPECT_DOUBLE_EQ(panel->GetYRangeSpin()->GetValue(), span);
    EXPECT_DOUBLE_EQ(montage.m_yaxis_range, span);

    const wxColour first(255, 0, 255), second(0, 160, 0);
    fp1.SetColour(first);
    o1.SetColour(second);
    CKymEEGChart* chart = panel->GetChart();
    chart->Refresh(true);
    // The first trace's ink, row by row of the chart on the screen: all of it in
    // the upper half (its row) but for the reach of a sine of a whole row.
    const auto inkRows = [](const wxImage& image, const wxColour& colour) {
        std::vector<int> rows;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                    image.GetBlue(x, y) == colour.Blue())
                {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const wxImage shot = WaitForScreen([&] { return chart->GetScreenRect(); }, [] { return true; },
                                       [&](const wxImage& image) { return !inkRows(image, first).empty(); });
    const std::vector<int> rows = inkRows(shot, first);
    ASSERT_FALSE(rows.empty()) << "the first trace is not drawn";
    const int height = shot.GetHeight();
    EXPECT_GE(rows.back() - rows.front(), height / 10) << "a trace, not a flat line";
    EXPECT_LT(rows.back(), height * 3 / 4) << "the first trace reaches into the second row: strokes";
    const std::vector<int> lower = inkRows(shot, second);
    ASSERT_FALSE(lower.empty());
    EXPECT_GT(lower.front(), height / 4);

    // Applied, a typed range is the one drawn.
    panel->GetYRangeSpin()->SetValue(150.0);
    ClickButton(panel, CEEGDisplay::ID_APPLY_RANGE);
    EXPECT_DOUBLE_EQ(montage.m_yaxis_range, 150.0);
    panel->UpdateFromDocument(m_doc.get());
    EXPECT_DOUBLE_EQ(panel->GetYRangeSpin()->GetValue(), 150.0);
}
} // namespace EEGDisplayTestFile
