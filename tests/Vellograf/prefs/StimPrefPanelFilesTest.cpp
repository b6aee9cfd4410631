// The stimulator page's preview, settings files and the custom table's copy and
// paste, as the user reaches them: the preview drawn at the next idle time after
// an edit, Export and Import through the page's buttons (the file dialog
// answered by the test), refused files with their message and the record kept,
// and the table's Copy and Paste through the real clipboard with a tab-separated
// fixture.
#include "prefs/StimPrefPanel.h"

#include "channels/DacChannelSettings.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "shared/FileDialogFilter.h"
#include "shared/GridClipboard.h"
#include "shared/KymGrid.h"

#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <fnmatch.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace StimPrefPanelFilesTestFile
{

namespace
{
class CAnsweredStimPage : public CStimPrefPanel
{
public:
    explicit CAnsweredStimPage(wxWindow* parent) : CStimPrefPanel(parent) {}
    wxString ChooseSettingsFile(bool save) override
    {
        m_asked.push_back(save);
        return m_answer;
    }
    void ShowLimitMessage(const wxString& text, const wxString& caption) override
    {
        m_messages.emplace_back(text, caption);
    }
    wxString m_answer;
    std::vector<bool> m_asked;
    std::vector<std::pair<wxString, wxString>> m_messages;
};

// Two outputs: the first offers Off to Custom_Voltage and Custom_Time_Voltage
// (0x2FF) with 20 custom points, the second only Off, Pulse and Train.
CDacChannelSettings Output(uint32_t modes, float maxAmplitude)
{
    CDacChannelSettings r;
    DacOutputCapabilities& c = r.m_capabilities;
    c.timeBase = 0.0001f;
    c.minAmplitude = -maxAmplitude;
    c.maxAmplitude = maxAmplitude;
    c.amplitudeResolution = 0.001f;
    c.maxDelay = 0.6f;
    c.maxWidth = 0.5f;
    c.maxWidthMode1 = 5.0f;
    c.maxInterTrain = 0.5f;
    c.segmentLimit = 15;
    c.maxRepetitions = 250;
    c.segmentMemory = 20;
    c.offeredModes = static_cast<int32_t>(modes);
    c.flags = 0x3;
    return r;
}

CDacChannelSettings TrainOn(CDacChannelSettings r)
{
    r.m_mode = CDacChannelSettings::MODE_TRAIN;
    r.m_amplitude = 2.0f;
    r.m_pulse_count = 3;
    r.m_pulse_width = 0.002f;
    r.m_off_time = 0.003f;
    r.m_train_count = 2;
    r.m_inter_train = 0.01f;
    return r;
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

wxString ClipboardText()
{
    wxString text;
    EXPECT_TRUE(GetTextFromClipboard(text));
    return text;
}

class StimPrefPanelFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("stimulator"), wxPoint(20, 20), wxSize(1000, 760));
        m_page = new CAnsweredStimPage(m_frame);
        m_frame->Show();
        const std::vector<CDacChannelSettings> outputs = {TrainOn(Output(0x2FF, 10.0f)), Output(0x07, 5.0f)};
        m_page->SetStimulatorList(outputs, {});
        m_page->UpdateControls();
        Idle();
        m_page->m_messages.clear();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    void Idle()
    {
        for (int i = 0; i < 3; ++i)
            wxTheApp->ProcessIdle();
    }
    void Command(wxEventType type, int id)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(m_page);
        m_page->GetEventHandler()->ProcessEvent(event);
    }
    void ChooseOutput(int index)
    {
        auto* choice = static_cast<wxComboBox*>(m_page->FindWindow(CStimPrefPanel::ID_STIMULATOR_CHOICE));
        choice->SetSelection(index);
        Command(wxEVT_COMBOBOX, CStimPrefPanel::ID_STIMULATOR_CHOICE);
        Idle();
    }
    void ChooseMode(int code)
    {
        auto* modes = static_cast<wxComboBox*>(m_page->FindWindow(CStimPrefPanel::ID_MODE_CHOICE));
        for (unsigned i = 0; i < modes->GetCount(); ++i)
            if (reinterpret_cast<intptr_t>(modes->GetClientData(i)) == code)
                modes->SetSelection(static_cast<int>(i));
        Command(wxEVT_COMBOBOX, CStimPrefPanel::ID_MODE_CHOICE);
        Idle();
    }

    wxFrame* m_frame = nullptr;
    CAnsweredStimPage* m_page = nullptr;
    CTempDir m_dir;
};
} // namespace

// The first idle time after the page was filled draws the Train protocol: one
// blue polyline of the preview's points in the chart, the axis from the
// preview's scale in the output's units, and the status line.
TEST_F(StimPrefPanelFilesTest, PreviewIsDrawnAtIdleAfterAnEdit)
{
    CXYDataChart* chart = m_page->GetChart();
    ASSERT_TRUE(chart->IsShown());
    ASSERT_FALSE(m_page->IsUpdatePending());
    ASSERT_EQ(chart->m_xy_series.size(), 1u);
    const COutputPreview& preview = m_page->GetPreview();
    ASSERT_EQ(preview.GetOutcome(), COutputPreview::DRAW_SERIES);
    const ChartPointList& drawn = *chart->m_xy_series[0];
    ASSERT_EQ(drawn.size(), preview.GetPoints().size());
    ASSERT_FALSE(drawn.empty());
    // 3 pulses of 2 ms, 3 ms off, 10 ms between 2 trains: 50 ms at 0.1 ms, give or
    // take a step lost to a float quotient per time.
    EXPECT_NEAR(static_cast<double>(drawn.size()), 500.0, 12.0);
    EXPECT_EQ(chart->m_series_colours.at(0), *wxBLUE);
    EXPECT_EQ(chart->m_series_styles.at(0), 2);
    EXPECT_DOUBLE_EQ(m_page->GetAxisPanel()->GetMaximum(), preview.GetTop());
    EXPECT_DOUBLE_EQ(m_page->GetAxisPanel()->GetMinimum(), preview.GetBottom());
    EXPECT_EQ(m_page->GetAxisPanel()->GetTitle(), "Volts");
    EXPECT_EQ(m_page->GetStatusText()->GetLabel(), "Status: Ok");
    // The levels 0 and 2 V with the 5 % margins: bottom -0.11, top 2.11.
    EXPECT_NEAR(preview.GetBottom(), -0.11, 1e-6);
    EXPECT_NEAR(preview.GetTop(), 2.11, 1e-6);

    // The chart shows the line in blue.
    const wxImage image = chart->RenderBitmap(400, 120).ConvertToImage();
    int blue = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            blue += image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 255 ? 1 : 0;
    EXPECT_GT(blue, 100);

    // An edit only asks; the next idle time redraws from the new value.
    static_cast<wxSpinCtrlDouble*>(m_page->GetRowValue(CStimPrefPanel::ROW_AMPLITUDE))->SetValue(4.0);
    Command(wxEVT_SPINCTRLDOUBLE, CStimPrefPanel::ROW_IDS[CStimPrefPanel::ROW_AMPLITUDE].value);
    EXPECT_TRUE(m_page->IsUpdatePending());
    EXPECT_NEAR(m_page->GetPreview().GetTop(), 2.11, 1e-6);
    Idle();
    EXPECT_FALSE(m_page->IsUpdatePending());
    EXPECT_NEAR(m_page->GetPreview().GetTop(), 4.22, 1e-6);
}

// A mode without a drawing leaves an empty chart and the axis at the time-off
// level; a custom table of one value keeps what was drawn.
TEST_F(StimPrefPanelFilesTest, CustomModeWithoutEnoughValuesKeepsTheDrawing)
{
    const size_t before = m_page->GetChart()->m_xy_series.at(0)->size();
    ChooseMode(CDacChannelSettings::MODE_CUSTOM_VOLTAGE);
    EXPECT_EQ(m_page->GetPreview().GetOutcome(), COutputPreview::KEEP);
    EXPECT_EQ(m_page->GetChart()->m_xy_series.at(0)->size(), before);
}

// Export writes the current output's protocol; Import into the second output
// gives it the same protocol with its own limits.
TEST_F(StimPrefPanelFilesTest, ExportAndImportThroughTheButtons)
{
    const std::filesystem::path path = m_dir.Path() / "train.kymstim";
    m_page->m_answer = wxString::FromUTF8(path.string());
    Command(wxEVT_BUTTON, CStimPrefPanel::ID_EXPORT);
    ASSERT_EQ(m_page->m_asked, std::vector<bool>{true});
    EXPECT_TRUE(m_page->m_messages.empty());
    const std::string bytes = ReadAll(path);
    // The parameter line's mode field: Train.
    EXPECT_NE(bytes.find("    DAC_PARAMETERS: "), std::string::npos);
    EXPECT_NE(bytes.find(": 2: "), std::string::npos);

    ChooseOutput(1);
    ASSERT_EQ(m_page->GetSelectedIndex(), 1);
    ASSERT_EQ(m_page->GetCurrentRecord()->m_mode, CDacChannelSettings::MODE_OFF);
    Command(wxEVT_BUTTON, CStimPrefPanel::ID_IMPORT);
    ASSERT_EQ(m_page->m_asked, (std::vector<bool>{true, false}));
    EXPECT_TRUE(m_page->m_messages.empty());
    Idle();
    const CDacChannelSettings& second = m_page->GetWorkingList()[1];
    EXPECT_EQ(second.m_mode, CDacChannelSettings::MODE_TRAIN);
    EXPECT_FLOAT_EQ(second.m_amplitude, 2.0f);
    EXPECT_EQ(second.m_pulse_count, 3);
    EXPECT_EQ(second.m_train_count, 2);
    EXPECT_NEAR(second.m_pulse_width, 0.002f, 1e-7);
    EXPECT_NEAR(second.m_off_time, 0.003f, 1e-7);
    EXPECT_NEAR(second.m_inter_train, 0.01f, 1e-7);
    // Its own limits stay.
    EXPECT_EQ(second.m_capabilities.maxAmplitude, 5.0f);
    EXPECT_EQ(second.m_capabilities.offeredModes, 0x07);
    // The first output is as it was.
    EXPECT_EQ(m_page->GetWorkingList()[0].m_capabilities.maxAmplitude, 10.0f);

    // A cancelled dialog does nothing.
    m_page->m_answer.clear();
    Command(wxEVT_BUTTON, CStimPrefPanel::ID_IMPORT);
    Command(wxEVT_BUTTON, CStimPrefPanel::ID_EXPORT);
    EXPECT_TRUE(m_page->m_messages.empty());
}

// Files the output cannot take are refused with a message; the record keeps its
// values.
TEST_F(StimPrefPanelFilesTest, RefusedImportsKeepTheRecord)
{
    // A Custom_Voltage protocol from the first output, for the second, which
    // does not offer it.
    const std::filesystem::path custom = m_dir.Path() / "custom.kymstim";
    ChooseMode(CDacChannelSettings::MODE_CUSTOM_VOLTAGE);
    m_page->ExportSettingsFile(wxString::FromUTF8(custom.string()));
    ASSERT_TRUE(std::filesystem::exists(custom));
    const std::filesystem::path damaged = m_dir.Path() / "damaged.kymstim";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "    DAC_PARAMETERS: 0.5: 1.0: 2\r\n";
    }
    struct Case
    {
        std::filesystem::path path;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {custom, "Stimulator does not support the chosen protocol, unable to copy settings", "Message"},
        {damaged, "\"damaged.kymstim\" is not a complete stimulator settings file. The settings were not changed.",
         "Message"},
        {m_dir.Path() / "absent.kymstim",
         "The stimulator settings file \"absent.kymstim\" could not be read. The settings were not changed.",
         "Message"},
    };
    ChooseOutput(1);
    const CDacChannelSettings before = *m_page->GetCurrentRecord();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.string());
        m_page->m_messages.clear();
        m_page->m_answer = wxString::FromUTF8(c.path.string());
        Command(wxEVT_BUTTON, CStimPrefPanel::ID_IMPORT);
        ASSERT_EQ(m_page->m_messages.size(), 1u);
        EXPECT_EQ(m_page->m_messages[0].first, c.text);
        EXPECT_EQ(m_page->m_messages[0].second, c.caption);
        Idle();
        bool amplitudeChanged = false;
        EXPECT_EQ(m_page->GetCurrentRecord()->Compare(before, amplitudeChanged), 0u);
    }
}

// An export that cannot be written says so.
TEST_F(StimPrefPanelFilesTest, FailedExportIsReported)
{
    m_page->m_answer = wxString::FromUTF8((m_dir.Path() / "missing folder" / "x.kymstim").string());
    Command(wxEVT_BUTTON, CStimPrefPanel::ID_EXPORT);
    ASSERT_EQ(m_page->m_messages.size(), 1u);
    EXPECT_NE(m_page->m_messages[0].first.Find(wxT("could not be written")), wxNOT_FOUND);
}

// The import dialog's filter finds settings files whatever the case of their
// extension; the text shown stays.
TEST(StimPrefPanelFilesFilter, PatternsMatchAnyCase)
{
    EXPECT_EQ(AnyCaseFilter(wxT("Stimulator Settings (*.kymstim)|*.kymstim")),
              "Stimulator Settings (*.kymstim)|*.[kK][yY][mM][sS][tT][iI][mM]");
    EXPECT_EQ(AnyCaseFilter(wxT("A (*.a1)|*.a1;*.B|All|*")), "A (*.a1)|*.[aA]1;*.[bB]|All|*");
    // The toolkit's file chooser matches shell patterns, as fnmatch does.
    const std::string pattern = AnyCaseFilter(wxT("x|*.kymstim")).AfterFirst('|').ToStdString();
    EXPECT_EQ(fnmatch(pattern.c_str(), "TRAIN.KYMSTIM", 0), 0);
    EXPECT_EQ(fnmatch(pattern.c_str(), "train.kymstim", 0), 0);
    EXPECT_NE(fnmatch(pattern.c_str(), "train.kymsim", 0), 0);
}

// A mode without a drawing leaves the chart empty and gives the axis the
// time-off level as top and bottom; Audio draws its sketch and keeps the
// frequency field on the record's frequency.
TEST_F(StimPrefPanelFilesTest, ModesWithoutDrawingAndTheAudioSketch)
{
    CDacChannelSettings analog = Output(0x1FFFFF, 10.0f);
    analog.m_mode = 11;
    analog.m_time_off_level = 1.5f;
    CDacChannelSettings audio = Output(0x1FFFFF, 10.0f);
    audio.m_mode = 16;
    audio.m_pulse_count = 2;
    audio.m_pulse_width = 0.125f;
    audio.m_time_off_level = 0.25f;
    audio.m_entry_flags = 1;
    audio.m_frequency = 400.0f;
    m_page->SetStimulatorList({analog, audio}, {});
    Idle();
    EXPECT_EQ(m_page->GetPreview().GetOutcome(), COutputPreview::CLEAR_CHART);
    ASSERT_EQ(m_page->GetChart()->m_xy_series.size(), 1u);
    EXPECT_TRUE(m_page->GetChart()->m_xy_series[0]->empty());
    EXPECT_DOUBLE_EQ(m_page->GetAxisPanel()->GetMaximum(), 1.5);
    EXPECT_DOUBLE_EQ(m_page->GetAxisPanel()->GetMinimum(), 1.5);
    // The axis of an empty range still draws.
    EXPECT_TRUE(m_page->GetAxisPanel()->Render().IsOk());

    ChooseOutput(1);
    EXPECT_EQ(m_page->GetCurrentRecord()->m_mode, 16);
    EXPECT_EQ(m_page->GetPreview().GetOutcome(), COutputPreview::DRAW_SERIES);
    // Two beeps: 2 + 7 points each.
    EXPECT_EQ(m_page->GetChart()->m_xy_series.at(0)->size(), 16u);
    EXPECT_DOUBLE_EQ(
        static_cast<wxSpinCtrlDouble*>(m_page->GetRowValue(CStimPrefPanel::ROW_FREQUENCY))->GetValue(),
        static_cast<double>(m_page->GetCurrentRecord()->m_frequency));
}

// The chart of the preview shows no cursors.
TEST_F(StimPrefPanelFilesTest, PreviewChartHasNoCursors)
{
    EXPECT_EQ(m_page->GetChart()->GetCursorCount(), 0);
}

TEST_F(StimPrefPanelFilesTest, TableMenuHoldsCopyAndPaste)
{
    const std::unique_ptr<wxMenu> menu = m_page->BuildTableMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), CStimPrefPanel::ID_COPY);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Copy");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), CStimPrefPanel::ID_PASTE);
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "Paste");
}

// Pasting the fixture (two tab-separated rows of milliseconds and volts) with the
// cursor on row 10, column 0 of the Custom_Time_Voltage table fills rows 10 and
// 11; the record gets them at the next read-back; copying the two rows gives the
// same text back.
TEST_F(StimPrefPanelFilesTest, PasteAndCopyTimeVoltageRows)
{
    ChooseMode(CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE);
    kymGrid* table = m_page->GetCustomTable();
    ASSERT_TRUE(table->IsShown());
    ASSERT_EQ(table->GetNumberRows(), 20);
    // The fixture holds "10\t1\n20\t2.5\n".
    const std::string fixture = ReadAll(std::filesystem::path(FixturesFolder()) / "prefs" / "stim_custom_pairs.tsv");
    ASSERT_EQ(fixture, "10\t1\n20\t2.5\n");
    ASSERT_TRUE(PutTextOnClipboard(wxString::FromUTF8(fixture)));
    table->ClearSelection();
    table->SetGridCursor(10, 0);
    Command(wxEVT_MENU, CStimPrefPanel::ID_PASTE);
    EXPECT_EQ(table->GetCellValue(10, 0), "10");
    EXPECT_EQ(table->GetCellValue(10, 1), "1");
    EXPECT_EQ(table->GetCellValue(11, 0), "20");
    EXPECT_EQ(table->GetCellValue(11, 1), "2.5");
    EXPECT_EQ(table->GetCellValue(12, 0), "");
    // Paste neither asks for a preview nor stores into the record.
    EXPECT_FALSE(m_page->IsUpdatePending());
    m_page->GetSettingsFromControls();
    EXPECT_EQ(m_page->GetCurrentRecord()->m_custom_points, (std::vector<float>{0.010f, 1.0f, 0.020f, 2.5f}));

    // Copy of the selected rows, then of the cursor cell alone.
    PutTextOnClipboard(wxT("nothing"));
    table->SelectBlock(10, 0, 11, 1);
    Command(wxEVT_MENU, CStimPrefPanel::ID_COPY);
    EXPECT_EQ(ClipboardText(), wxString::FromUTF8(fixture));
    table->ClearSelection();
    table->SetGridCursor(11, 1);
    Command(wxEVT_MENU, CStimPrefPanel::ID_COPY);
    EXPECT_EQ(ClipboardText(), "2.5\n");

    // A paste at the last row is cut at the table's end.
    PutTextOnClipboard(wxString::FromUTF8(fixture));
    table->SetGridCursor(19, 0);
    Command(wxEVT_MENU, CStimPrefPanel::ID_PASTE);
    EXPECT_EQ(table->GetCellValue(19, 0), "10");
    EXPECT_EQ(table->GetCellValue(19, 1), "1");
    EXPECT_EQ(table->GetNumberRows(), 20);
}

// Lines of one number each, pasted with the cursor in column 1 of the
// Custom_Voltage table, fill one row per line from the cursor down; the
// read-only time column keeps its times, even under a paste of two columns.
TEST_F(StimPrefPanelFilesTest, PasteVoltageColumn)
{
    ChooseMode(CDacChannelSettings::MODE_CUSTOM_VOLTAGE);
    kymGrid* table = m_page->GetCustomTable();
    ASSERT_EQ(table->GetNumberRows(), 40);
    const wxString time2 = table->GetCellValue(2, 0);
    ASSERT_FALSE(time2.empty());
    PutTextOnClipboard(wxT("0.5\r\n-1.25\r\n3\r\n"));
    table->ClearSelection();
    table->SetGridCursor(0, 1);
    Command(wxEVT_MENU, CStimPrefPanel::ID_PASTE);
    EXPECT_EQ(table->GetCellValue(0, 1), "0.5");
    EXPECT_EQ(table->GetCellValue(1, 1), "-1.25");
    EXPECT_EQ(table->GetCellValue(2, 1), "3");
    PutTextOnClipboard(wxT("99\t7\n"));
    table->SetGridCursor(2, 0);
    Command(wxEVT_MENU, CStimPrefPanel::ID_PASTE);
    EXPECT_EQ(table->GetCellValue(2, 0), time2);
    EXPECT_EQ(table->GetCellValue(2, 1), "7");
    m_page->GetSettingsFromControls();
    EXPECT_EQ(m_page->GetCurrentRecord()->m_custom_points, (std::vector<float>{0.5f, -1.25f, 7.0f}));
}

} // namespace StimPrefPanelFilesTestFile
