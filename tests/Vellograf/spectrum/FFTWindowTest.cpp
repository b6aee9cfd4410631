// The spectrum window on a simulated recording: the spectrum against an
// independent direct DFT of the selection, the values row, the zoom and range
// operations worked by hand, the exports read back byte by byte, and the picture.
#include "../document/RecordedDocumentFixture.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymChGraph.h"
#include "charts/KymFFTChart.h"
#include "spectrum/FFTWindow.h"
#include "shared/KymGrid.h"
#include "spectrum/SpectrumAxis.h"
#include "support/FullFolder.h"
#include "support/ScreenShot.h"
#include "support/YieldUntil.h"
#include "support/IndependentZipReader.h"
#include "xy/XYwinChart.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/scrolbar.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <numbers>

namespace FFTWindowTestFile
{

namespace
{
// Power of bin k of the selection [first, end) in segments of n samples: each
// Blackman-windowed segment summed directly, scaled by 2 / n as the window's
// transform is, |X|^2 / 2, averaged over the whole segments; the samples after
// the last whole one are not used. A selection shorter than n is one segment
// with zeros past its end, divided by the share of the window's energy (the sum
// of its squares) that its samples cover.
double DirectPower(const CDisplayChannel& ch, int first, int end, int n, int k)
{
    const double pi = std::numbers::pi;
    auto window = [&](int j) { return 0.42 - 0.5 * std::cos(2 * pi * j / n) + 0.08 * std::cos(4 * pi * j / n); };
    const int whole = (end - first) / n;
    const int segments = whole > 0 ? whole : 1;
    double total = 0.0;
    for (int s = 0; s < segments; ++s)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const int i = first + s * n + j;
            const double x = i < end ? static_cast<float>(ch.GetDisplayValue(i)) * window(j) : 0.0;
            re += x * std::cos(2 * pi * k * j / n);
            im -= x * std::sin(2 * pi * k * j / n);
        }
        re *= 2.0 / n;
        im *= 2.0 / n;
        total += (re * re + im * im) / 2.0;
    }
    double covered = 1.0;
    if (whole == 0)
    {
        double part = 0.0, all = 0.0;
        for (int j = 0; j < n; ++j)
        {
            all += window(j) * window(j);
            if (j < end - first)
                part += window(j) * window(j);
        }
        covered = part / all;
    }
    return total / segments / covered;
}

wxString ReadAll(const wxString& path)
{
    wxFFile file(path, "rb");
    wxString text;
    if (file.IsOpened())
        file.ReadAll(&text, wxConvUTF8);
    return text;
}
}   // namespace

class FFTWindowTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, "spectrum", wxDefaultPosition, wxSize(900, 700));
        m_window = new CFFTWindow(m_frame, 11197, m_doc.get());
        // A fresh document holds no colours yet: the charts get plain ones.
        CDisplaySettings& settings = CkymBaseChart::SharedSettings();
        settings.m_graph_background = *wxWHITE;
        settings.m_grid_colour = wxColour(220, 220, 220);
        settings.m_cursor_colour = wxColour(0, 0, 255);
        settings.m_graph_line_width = 2;
        m_frame->Show();
        std::setlocale(LC_NUMERIC, "C");
    }
    void TearDown() override
    {
        // Gone before the document: a frame left to idle-time destruction would
        // outlive it.
        delete m_frame;
        CRecordedDocumentFixture::TearDown();
        // The charts' settings copy must not outlive this document.
        CkymBaseChart::ResetSharedState();
    }
    // Two seconds at 1000 samples per second, all of it displayed.
    void RecordTwoSeconds()
    {
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
        ASSERT_FLOAT_EQ(DisplayState().m_sampling_rate, 1000.0f);
    }
    wxString TempPath(const wxString& name) { return wxFileName::GetTempDir() + "/vgf-fft-" + name; }

    wxFrame* m_frame = nullptr;
    CFFTWindow* m_window = nullptr;
};

TEST_F(FFTWindowTest, SpectrumOfTheSelectionMatchesADirectTransform)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    // 1500 samples selected: one whole segment of 1000 at "1 Hz", the last 500 left out.
    DisplayState().m_cursor1 = 200;
    DisplayState().m_cursor2 = 1700;
    m_window->ActivateWindow();
    ASSERT_NE(m_window->GetChannel(), nullptr);
    EXPECT_EQ(m_window->GetTitleText()->GetLabel(),
              wxString::Format("Power Spectrum of %s", m_window->GetChannel()->GetTitle()));
    const std::vector<double>& spectrum = m_window->GetSpectrum();
    ASSERT_EQ(spectrum.size(), 500u);
    for (int k : {0, 1, 2, 3, 5, 10, 50, 125, 375, 499})
    {
        const double want = DirectPower(*m_window->GetChannel(), 200, 1700, 1000, k);
        EXPECT_NEAR(spectrum[static_cast<size_t>(k)], want, 1e-9 + 1e-6 * std::fabs(want)) << "bin " << k;
    }

    // "10 Hz": 100-point segments, 50 bins 10 Hz apart.
    m_window->SetResolution(0);
    ASSERT_EQ(spectrum.size(), 50u);
    for (int k : {0, 1, 7})
    {
        const double want = DirectPower(*m_window->GetChannel(), 200, 1700, 100, k);
        EXPECT_NEAR(spectrum[static_cast<size_t>(k)], want, 1e-9 + 1e-6 * std::fabs(want)) << "bin " << k;
    }

    // Values row: cursor bins 12 and 37 of 50 (a quarter and three quarters).
    m_window->ApplyZoom();
    wxGrid* sheet = m_window->GetSheet();
    ASSERT_EQ(sheet->GetNumberCols(), 9);
    EXPECT_EQ(sheet->GetColLabelValue(0), "Power1");
    EXPECT_EQ(sheet->GetColLabelValue(8), "Add Function");
    EXPECT_EQ(sheet->GetCellValue(0, 2), "120.000");   // Freq1: bin 12 x 10 Hz
    EXPECT_EQ(sheet->GetCellValue(0, 3), "370.000");   // Freq2
    double power1 = 0.0;
    ASSERT_TRUE(sheet->GetCellValue(0, 0).ToCDouble(&power1));
    const double want = DirectPower(*m_window->GetChannel(), 200, 1700, 100, 12);
    EXPECT_NEAR(power1, want, 1e-5 * std::fabs(want) + 1e-12);

    // Normalize: the largest bin is exactly 1.
    m_window->SetResolution(1);
    auto* normalize = wxDynamicCast(m_window->FindWindow(CFFTWindow::ID_NORMALIZE), wxCheckBox);
    ASSERT_NE(normalize, nullptr);
    normalize->SetValue(true);
    wxCommandEvent none;
    m_window->OnNormalize(none);
    EXPECT_EQ(*std::max_element(spectrum.begin(), spectrum.end()), 1.0);
}

TEST_F(FFTWindowTest, SpanAndRangeOperationsByHand)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();   // R = 1000, T = 1: F = 500
    wxCommandEvent none;
    m_window->m_x_start = 0.25f;
    m_window->m_x_end = 0.75f;
    m_window->ApplyZoom();
    EXPECT_EQ(m_window->GetBinScroll()->GetThumbPosition(), 125);
    EXPECT_EQ(m_window->GetBinScroll()->GetThumbSize(), 250);
    EXPECT_EQ(m_window->GetBinScroll()->GetRange(), 500);
    m_window->m_x_start = 0.2513f;
    m_window->ApplyZoom();
    EXPECT_FLOAT_EQ(m_window->m_x_start, 0.25f);
    // The frequency axis shows 125..375 Hz.
    EXPECT_DOUBLE_EQ(m_window->GetFrequencyAxis()->GetMinimum(), 125.0);
    EXPECT_DOUBLE_EQ(m_window->GetFrequencyAxis()->GetMaximum(), 375.0);

    m_window->m_x_start = 0.6f;
    m_window->m_x_end = 1.0f;
    m_window->OnDoubleDisplayTime(none);
    EXPECT_NEAR(m_window->m_x_start, 0.2f, 1e-6);
    EXPECT_NEAR(m_window->m_x_end, 1.0f, 1e-6);
    m_window->OnHalfDisplayTime(none);
    EXPECT_NEAR(m_window->m_x_end, 0.6f, 1e-6);

    // A line-down step moves the span by one bin; a thumb drag to 100 starts it there.
    m_window->m_x_start = 0.0f;
    m_window->m_x_end = 0.5f;
    wxScrollEvent down(wxEVT_SCROLL_LINEDOWN, CFFTWindow::ID_BIN_SCROLL, 0);
    m_window->OnBinScroll(down);
    EXPECT_NEAR(m_window->m_x_start, 0.002f, 1e-6);
    wxScrollEvent thumb(wxEVT_SCROLL_THUMBTRACK, CFFTWindow::ID_BIN_SCROLL, 100);
    m_window->OnBinScroll(thumb);
    EXPECT_NEAR(m_window->m_x_start, 0.2f, 1e-6);
    EXPECT_NEAR(m_window->m_x_end, 0.7f, 1e-6);

    // Range: zoom in on 0..1, zoom out with largest 0.5 and smallest 0.01, autoscale.
    std::vector<double> values(500, 0.01);
    values[100] = 0.5;
    m_window->SetSpectrumValues(values);
    m_window->m_power_min = 0.0f;
    m_window->m_power_max = 1.0f;
    m_window->OnZoomIn(none);
    EXPECT_FLOAT_EQ(m_window->m_power_min, 0.25f);
    EXPECT_FLOAT_EQ(m_window->m_power_max, 0.75f);
    m_window->OnZoomOut(none);
    m_window->ApplyZoom();
    EXPECT_FLOAT_EQ(m_window->m_power_min, 0.0f);
    EXPECT_FLOAT_EQ(m_window->m_power_max, 0.55f);
    for (int i = 0; i < 500; ++i)
        values[static_cast<size_t>(i)] = 2.0 + 8.0 * (i % 7) / 6.0;   // 2..10
    m_window->SetSpectrumValues(values);
    m_window->m_x_start = 0.0f;
    m_window->m_x_end = 1.0f;
    m_window->OnAutoScale(none);
    EXPECT_FLOAT_EQ(m_window->m_power_min, 1.6f);
    EXPECT_FLOAT_EQ(m_window->m_power_max, 11.0f);
    EXPECT_TRUE(m_window->IsRedrawPending());

    // Cursor bins past the spectrum are bounded in the values row.
    m_window->GetChart()->SetCursorBins(10, 900);
    m_window->UpdateSpectrumValues();
    EXPECT_EQ(m_window->GetSheet()->GetCellValue(0, 3), "499.000");
}

TEST_F(FFTWindowTest, DeferredRefreshRunsOncePerIdleCycle)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();
    m_window->RefreshAll();
    const int before = m_window->GetRefreshCount();
    m_window->RedrawWindow(false);
    m_window->RedrawWindow(false);
    EXPECT_EQ(m_window->GetRefreshCount(), before);
    wxIdleEvent idle;
    m_window->ProcessWindowEvent(idle);
    m_window->ProcessWindowEvent(idle);
    EXPECT_EQ(m_window->GetRefreshCount(), before + 1);
    EXPECT_FALSE(m_window->IsRefreshPending());
    EXPECT_FALSE(m_window->IsRedrawPending());
}

TEST_F(FFTWindowTest, ExportsAreWrittenWholeOrNotAtAll)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();
    m_window->SetResolution(0);   // T = 0.1 s: rows 10 Hz apart
    m_window->SetSpectrumValues(std::vector<double>{1.5, 0.25, 3e-7});

    const wxString xls = TempPath("a.xls");
    ASSERT_EQ(m_window->Export(xls), 0);
    EXPECT_EQ(ReadAll(xls), "Frequency (Hz)\tFFT\r\n0.000000\t1.5\r\n10.000000\t0.25\r\n20.000000\t3e-07\r\n");

    const wxString dat = TempPath("b.dat");
    ASSERT_EQ(m_window->Export(dat), 0);
    EXPECT_EQ(ReadAll(dat), "VERSION \t NEXT \r\n SERIES \tFrequency,\tFFT\r\n"
                            "FILE_TYPE \t ASCII \r\n STORAGE_MODE \t INTERLACED \r\n NUM_SERIES \t 2 \r\n"
                            "NUM_COLUMNS \t 2\r\nNUM_SAMPS \t 3 \r\n VERT_UNITS \tPower\r\n"
                            "COMMENT \tExported from VellografZed\r\nDATA\r\n"
                            "0.000000\t1.5\r\n10.000000\t0.25\r\n20.000000\t3e-07\r\n");

    // .txt takes the display settings' separator; the search is case-sensitive.
    m_doc->GetDataModule().GetDisplaySettings().m_data_separator = 2;
    const wxString txt = TempPath("c.txt");
    ASSERT_EQ(m_window->Export(txt), 0);
    EXPECT_TRUE(ReadAll(txt).StartsWith("Frequency (Hz), FFT\r\n0.000000, 1.5\r\n"));
    EXPECT_EQ(m_window->Export(TempPath("d.TXT")), 15);
    EXPECT_FALSE(wxFileExists(TempPath("d.TXT")));
    EXPECT_EQ(m_window->Export(TempPath("e.csv")), 15);

    // A folder that does not exist: 15 and nothing written; an existing file is
    // kept whole when its replacement cannot be written.
    EXPECT_EQ(m_window->Export(TempPath("missing/f.xls")), 15);
    const wxString before = ReadAll(xls);
    m_window->SetSpectrumValues(std::vector<double>(4, 9.0));
    wxFileName::Mkdir(TempPath("blocked.xls"));
    EXPECT_EQ(m_window->Export(TempPath("blocked.xls")), 15);
    wxFileName::Rmdir(TempPath("blocked.xls"));
    EXPECT_EQ(ReadAll(xls), before);
    for (const char* name : {"a.xls", "b.dat", "c.txt"})
        wxRemoveFile(TempPath(name));

    // MAT: "n" (1), the selection's samples under the channel's title, the spectrum as
    // "FFT"; read back by SciPy.
    m_window->SetSpectrumValues(std::vector<double>{1.5, 0.25, 3e-7});
    int32_t start = 0, end = 0;
    DisplayState().GetCursorIndexRange(&start, &end);
    ASSERT_GT(end, start);
    const wxString mat = TempPath("g.mat");
    ASSERT_EQ(m_window->Export(mat), 0);
    const std::string title = m_window->GetChannel()->GetTitle().ToStdString();
    const std::string script = "import scipy.io as s; d = s.loadmat('" + mat.ToStdString() +
                               "'); c = d['" + title + "']; print(int(d['n'][0][0]), c.dtype, c.shape[0], "
                               "'%.9g' % float(c[0][0]), [float(v) for v in d['FFT'][:, 0]])";
    int status = 0;
    const std::string output = independent_zip::CommandOutput("/usr/bin/python3 -c \"" + script + "\" 2>&1", status);
    const std::string got = output.substr(0, output.find('\n') + 1);
    wxRemoveFile(mat);
    if (output.find("No module named") != std::string::npos)
        GTEST_SKIP() << "SciPy is not installed";
    const float first = static_cast<float>(m_window->GetChannel()->GetDisplayValue(start));
    char firstText[32];
    std::snprintf(firstText, sizeof firstText, "%.9g", static_cast<double>(first));
    EXPECT_EQ(got, "1 float32 " + std::to_string(end - start) + " " + firstText + " [1.5, 0.25, 3e-07]\n");
}

// The spectrum exported onto a full disk in every format: each export fails,
// says why in the system's words naming the file, and keeps the old file whole.
TEST_F(FFTWindowTest, AnExportOntoAFullDiskSaysWhyAndKeepsTheOldFile)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();
    m_window->SetSpectrumValues(std::vector<double>(2000, 0.5));
    const char* names[] = {"s.xls", "s.dat", "s.txt", "s.mat"};
    std::vector<std::pair<std::string, std::string>> old_files;
    for (const char* name : names)
        old_files.emplace_back(name, std::string("old ") + name);
    const CFullFolder full(m_dir.Path() / "full", old_files);
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const wxString path = wxString::FromUTF8((full.Path() / name).string());
        EXPECT_EQ(m_window->Export(path), CFFTWindow::EXPORT_FAILED);
        const wxString& why = m_window->GetExportFailure();
        EXPECT_TRUE(why.StartsWith("Cannot ") && why.Contains(" " + path) &&
                    why.EndsWith(": No space left on device."))
            << why;
        EXPECT_EQ(ReadAll(path), wxString("old ") + name);
    }
    wxArrayString left;
    wxDir::GetAllFiles(wxString::FromUTF8(full.Str()), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(left.size(), std::size(names) + (full.IsRealDisk() ? 1 : 0)) << "the old files (and the filler)";
}

TEST_F(FFTWindowTest, PictureShowsTheBarsAndCursors)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();
    // One tall bin in the middle of ten: its step is drawn in the channel's colour.
    std::vector<double> values(10, 0.0);
    values[5] = 1.0;
    m_window->SetResolution(1);
    m_window->SetSpectrumValues(values);
    m_window->m_power_min = 0.0f;
    m_window->m_power_max = 1.0f;
    m_window->ApplyZoom();
    CkymFFTChart* chart = m_window->GetChart();
    const wxImage image = chart->GetBitmap().ConvertToImage();
    ASSERT_TRUE(image.IsOk());
    const int w = image.GetWidth(), h = image.GetHeight();
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 50);
    const wxColour trace = m_window->GetChannel()->GetColour();
    auto near = [&](int x, int y, const wxColour& c) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
            {
                const int px = std::clamp(x + dx, 0, w - 1), py = std::clamp(y + dy, 0, h - 1);
                if (std::abs(image.GetRed(px, py) - c.Red()) <= 8 && std::abs(image.GetGreen(px, py) - c.Green()) <= 8 &&
                    std::abs(image.GetBlue(px, py) - c.Blue()) <= 8)
                    return true;
            }
        return false;
    };
    // The top of bin 5 spans 0.5..0.6 of the width at the top edge.
    EXPECT_TRUE(near(static_cast<int>(w * 0.55), 1, trace));
    EXPECT_FALSE(near(static_cast<int>(w * 0.35), 1, trace));
    EXPECT_TRUE(near(static_cast<int>(w * 0.35), h - 2, trace));
    // The cursors at a quarter and three quarters of the width.
    const wxColour cursor = CkymBaseChart::SharedSettings().m_cursor_colour;
    EXPECT_TRUE(near(w / 4, h / 2, cursor));
    EXPECT_TRUE(near(3 * w / 4, h / 2, cursor));
    const wxBitmap pane = m_window->GetSpectrumPaneBitmap();
    EXPECT_TRUE(pane.IsOk());
}

// While recording the window reads the live ring on the GUI thread as the live
// charts do; the worker keeps recording meanwhile.
TEST_F(FFTWindowTest, LiveSpectrumFollowsTheRecording)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    m_window->ActivateWindow();
    ASSERT_NE(m_window->GetChannel(), nullptr);
    // Live mode of the charts, as the recording window sets it.
    m_window->GetChart()->SetCursorMode(2, 0, 1, true);
    ASSERT_TRUE(CkymBaseChart::IsOnline());
    m_usb->Recorders().front()->AdvanceClock(3 * 1000 * 1000);
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 3000; }));
    bool computed = false;
    // The display window fills as the GUI thread takes the new samples.
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        wxTheApp->Yield();
        computed = m_window->CalculateSpectrum();
        return computed;
    }));
    EXPECT_GT(m_window->GetLiveUpdateCount(), 0);
    const std::vector<double>& spectrum = m_window->GetSpectrum();
    ASSERT_EQ(spectrum.size(), static_cast<size_t>(DisplayState().m_sampling_rate / 2));
    EXPECT_GT(*std::max_element(spectrum.begin(), spectrum.end()), 0.0);
    // The recording goes on.
    const int32_t before = Module().GetRecordedPointCount();
    m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
    EXPECT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() > before; }));
    CkymBaseChart::ResetSharedState();
    ASSERT_EQ(m_doc->Stop(), 0);
}

namespace
{
struct MenuEntry
{
    int id;          // wxID_SEPARATOR for a separator, 0 for a submenu
    wxString text;   // the item's text or the submenu's title
};

std::vector<MenuEntry> Entries(const wxMenu& menu)
{
    std::vector<MenuEntry> out;
    for (const wxMenuItem* item : menu.GetMenuItems())
        out.push_back({item->IsSeparator() ? wxID_SEPARATOR : item->IsSubMenu() ? 0 : item->GetId(),
                       item->IsSeparator() ? wxString() : item->GetItemLabelText()});
    return out;
}

std::vector<wxString> ColumnLabels(const wxGrid& grid)
{
    std::vector<wxString> out;
    for (int c = 0; c < grid.GetNumberCols(); ++c)
        out.push_back(grid.GetColLabelValue(c));
    return out;
}

// The parameters each spectrum column menu offers, written out as the user
// reads them: group title, then (command, name) in menu order.
const std::vector<std::pair<int, const char*>> GENERAL = {
    {21524, "Power1"},     {21525, "Power2"},          {21526, "Freq1"},
    {21527, "Freq2"},      {21528, "P2-P1"},           {21529, "F2-F1"},
    {21530, "Max Power"},  {21531, " Min Power"},      {21532, "Mean Power"},
    {21533, " MaxP-MinP"}, {21534, "Freq at Max Power"}, {21535, "Freq at Min Power"},
    {21536, "Mean Freq."}, {21537, "Median Freq."},    {21538, "Dispersion"}};

void ExpectParameterSubmenus(const wxMenu& menu, size_t first)
{
    const wxMenuItemList& items = menu.GetMenuItems();
    ASSERT_EQ(items.size(), first + 2);
    const wxMenuItem* general = items[first];
    ASSERT_TRUE(general->IsSubMenu());
    EXPECT_EQ(general->GetItemLabelText(), "General");
    const std::vector<MenuEntry> g = Entries(*general->GetSubMenu());
    ASSERT_EQ(g.size(), GENERAL.size());
    for (size_t k = 0; k < g.size(); ++k)
    {
        EXPECT_EQ(g[k].id, GENERAL[k].first) << k;
        // The names as the lists hold them, two with a leading space.
        EXPECT_EQ(g[k].text, GENERAL[k].second) << k;
    }
    const wxMenuItem* area = items[first + 1];
    ASSERT_TRUE(area->IsSubMenu());
    EXPECT_EQ(area->GetItemLabelText(), "Integral(Area)");
    const std::vector<MenuEntry> a = Entries(*area->GetSubMenu());
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].id, 21725);
    EXPECT_EQ(a[0].text, "Power between Cursors");
}

// Dark pixels of an image, by column: the x ranges (first, last) of the runs of
// columns holding text, runs closer than `gap` joined.
std::vector<std::pair<int, int>> TextRuns(const wxImage& image, int gap)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.GetWidth(); ++x)
    {
        bool dark = false;
        for (int y = 0; y < image.GetHeight() && !dark; ++y)
            dark = image.GetRed(x, y) < 90 && image.GetGreen(x, y) < 90 && image.GetBlue(x, y) < 90;
        if (!dark)
            continue;
        if (!runs.empty() && x - runs.back().second <= gap)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}
}   // namespace

TEST_F(FFTWindowTest, SpectrumColumnMenusReplaceAppendAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    DisplayState().m_cursor1 = 0;
    DisplayState().m_cursor2 = 2000;
    Module().GetFFTWinFns().clear();
    m_window->ActivateWindow();
    kymGrid* sheet = m_window->GetSheet();
    // A new document's columns, then "Add Function".
    const std::vector<wxString> first = {"Power1", "Power2",     "Freq1",      "Freq2",
                                         "Max Power", "Freq at Max Power", "Mean Freq.", "Power between Cursors",
                                         "Add Function"};
    EXPECT_EQ(ColumnLabels(*sheet), first);

    // The "Add Function" column: no Delete, only the parameters.
    std::unique_ptr<wxMenu> menu = m_window->BuildFFTColumnMenu(8);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(m_window->GetClickedColumn(), -1);
    ExpectParameterSubmenus(*menu, 0);
    // A defined column: Delete, a separator, the parameters.
    menu = m_window->BuildFFTColumnMenu(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(m_window->GetClickedColumn(), 2);
    const std::vector<MenuEntry> top = Entries(*menu);
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top[0].id, 21523);
    EXPECT_EQ(top[0].text, "Delete");
    EXPECT_EQ(top[1].id, wxID_SEPARATOR);
    ExpectParameterSubmenus(*menu, 2);
    EXPECT_EQ(m_window->BuildFFTColumnMenu(-1), nullptr);

    // "Max Power" into column 2: the command reaches the window as the popup
    // menu's command would.
    m_window->BuildFFTColumnMenu(2);
    wxCommandEvent choose(wxEVT_MENU, 21530);
    m_window->ProcessWindowEvent(choose);
    std::vector<wxString> want = first;
    want[2] = "Max Power";
    EXPECT_EQ(ColumnLabels(*sheet), want);
    const FnColumnInfo stored = Module().GetFFTWinFns()[2];
    EXPECT_EQ(stored.fn_group, 0);
    EXPECT_EQ(stored.fn_index, 6);
    EXPECT_EQ(stored.col_width, 70);
    // Its value: the largest bin from cursor bin a up to, not including, bin b,
    // read from the spectrum directly.
    int a = -1, b = -1;
    m_window->GetChart()->GetCursorBins(a, b);
    const std::vector<double>& spectrum = m_window->GetSpectrum();
    ASSERT_GT(b, a + 1);
    const double largest = *std::max_element(spectrum.begin() + a, spectrum.begin() + b);
    double shown = 0.0;
    ASSERT_TRUE(sheet->GetCellValue(0, 2).ToCDouble(&shown)) << sheet->GetCellValue(0, 2);
    EXPECT_NEAR(shown, largest, 1e-5 * largest);

    // Delete column 0; then every column, leaving "Add Function" alone.
    m_window->BuildFFTColumnMenu(0);
    wxCommandEvent remove(wxEVT_MENU, 21523);
    m_window->ProcessWindowEvent(remove);
    want.erase(want.begin());
    EXPECT_EQ(ColumnLabels(*sheet), want);
    while (sheet->GetNumberCols() > 1)
    {
        m_window->BuildFFTColumnMenu(0);
        m_window->ProcessWindowEvent(remove);
    }
    EXPECT_EQ(ColumnLabels(*sheet), std::vector<wxString>{"Add Function"});
    EXPECT_TRUE(Module().GetFFTWinFns().empty());
    // A parameter chosen on "Add Function" is appended.
    m_window->BuildFFTColumnMenu(0);
    wxCommandEvent area(wxEVT_MENU, 21725);
    m_window->ProcessWindowEvent(area);
    EXPECT_EQ(ColumnLabels(*sheet), (std::vector<wxString>{"Power between Cursors", "Add Function"}));
    // The sum of the bins a..b-1, in the display precision's fixed format.
    double sum = 0.0;
    for (int j = a; j < b; ++j)
        sum += spectrum[static_cast<size_t>(j)];
    ASSERT_TRUE(sheet->GetCellValue(0, 0).ToCDouble(&shown)) << sheet->GetCellValue(0, 0);
    EXPECT_NEAR(shown, sum, 1e-3 + 1e-6 * sum);
}

TEST_F(FFTWindowTest, FunctionHeaderScrollsHidesAndKeepsWidths)
{
    std::vector<FnColumnInfo>& fns = m_doc->GetFnColumns();
    fns.clear();
    for (int i = 0; i < 12; ++i)
        fns.push_back({0, i, 100, wxString::Format("F%d", i)});
    m_window->ActivateWindow();
    wxTheApp->Yield(true);
    kymGrid* header = m_window->GetFunctionHeader();
    wxScrollBar* scroll = m_window->GetFunctionScroll();
    // Columns whose right edge (after the 1-pixel row label) lies inside the
    // header: counted here from the header's width alone.
    const int width = header->GetClientSize().x;
    ASSERT_GT(width, 200);
    ASSERT_LT(width, 1201);
    int fit = 0;
    while (fit < 12 && 1 + 100 * (fit + 1) <= width)
        ++fit;
    scroll->SetThumbPosition(3);
    m_window->RebuildFunctionHeader();
    ASSERT_EQ(header->GetNumberCols(), 13);
    EXPECT_EQ(header->GetNumberRows(), 0);
    EXPECT_EQ(header->GetColLabelValue(12), "Add Function");
    EXPECT_EQ(m_window->GetFunctionFirstColumn(), 3);
    for (int c = 0; c < 12; ++c)
    {
        EXPECT_EQ(header->GetColLabelValue(c), wxString::Format("F%d", c));
        EXPECT_EQ(header->GetColSize(c), c < 3 ? 0 : 100) << c;
    }
    EXPECT_EQ(scroll->GetThumbPosition(), 3);
    EXPECT_EQ(scroll->GetThumbSize(), fit);
    EXPECT_EQ(scroll->GetRange(), 13);
    EXPECT_EQ(scroll->GetPageSize(), fit);

    // A column resized by the user keeps its width in the document's list.
    header->SetColSize(4, 120);
    wxGridSizeEvent sized(header->GetId(), wxEVT_GRID_COL_SIZE, header, 4);
    header->ProcessWindowEvent(sized);
    EXPECT_EQ(fns[4].col_width, 120);
    m_window->RebuildFunctionHeader();
    EXPECT_EQ(header->GetColSize(4), 120);

    // The "Add Function" column offers the four function groups, then a
    // separator and "Parameters", and no Delete.
    {
        std::unique_ptr<wxMenu> add = m_window->BuildFnColumnMenu(12);
        ASSERT_NE(add, nullptr);
        const std::vector<MenuEntry> groups = Entries(*add);
        ASSERT_EQ(groups.size(), 6u);
        EXPECT_EQ(groups[4].id, wxID_SEPARATOR);
        EXPECT_EQ(groups[5].id, 20115);
        EXPECT_EQ(groups[5].text, "Parameters");
        const char* titles[] = {"General", "Derivative", "Integral(Area)", "NIBP"};
        const size_t counts[] = {22, 5, 6, 3};
        for (size_t g = 0; g < 4; ++g)
        {
            EXPECT_EQ(groups[g].text, titles[g]);
            wxMenu* sub = add->FindItemByPosition(g)->GetSubMenu();
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->GetMenuItemCount(), counts[g]) << titles[g];
        }
        EXPECT_EQ(add->FindItemByPosition(0)->GetSubMenu()->FindItem(20122)->GetItemLabelText(), "Max");
        EXPECT_EQ(add->FindItemByPosition(2)->GetSubMenu()->FindItem(20317)->GetItemLabelText(), "Area");
    }

    // Delete from the header's menu.
    std::unique_ptr<wxMenu> menu = m_window->BuildFnColumnMenu(5);
    ASSERT_NE(menu, nullptr);
    const std::vector<MenuEntry> items = Entries(*menu);
    ASSERT_GE(items.size(), 1u);
    EXPECT_EQ(items[0].id, 20114);
    EXPECT_EQ(items[0].text, "Delete");
    wxCommandEvent remove(wxEVT_MENU, 20114);
    m_window->ProcessWindowEvent(remove);
    ASSERT_EQ(fns.size(), 11u);
    EXPECT_EQ(fns[5].col_label, "F6");
    EXPECT_EQ(header->GetNumberCols(), 12);
    EXPECT_EQ(header->GetColLabelValue(5), "F6");

    // "Max" chosen on "Add Function" is appended; "dV1/dt" chosen on column 0
    // replaces it. Both show in the header.
    ASSERT_NE(m_window->BuildFnColumnMenu(11), nullptr);
    wxCommandEvent addMax(wxEVT_MENU, 20122);
    m_window->ProcessWindowEvent(addMax);
    ASSERT_EQ(fns.size(), 12u);
    EXPECT_EQ(fns[11].col_label, "Max");
    EXPECT_EQ(fns[11].fn_group, 0);
    EXPECT_EQ(fns[11].fn_index, 6);
    ASSERT_NE(m_window->BuildFnColumnMenu(0), nullptr);
    wxCommandEvent derivative(wxEVT_MENU, 20217);
    m_window->ProcessWindowEvent(derivative);
    ASSERT_EQ(fns.size(), 12u);
    EXPECT_EQ(fns[0].col_label, "dV1/dt");
    EXPECT_EQ(fns[0].fn_group, 1);
    EXPECT_EQ(header->GetNumberCols(), 13);
    EXPECT_EQ(header->GetColLabelValue(0), "dV1/dt");
    EXPECT_EQ(header->GetColLabelValue(11), "Max");
    fns.resize(11);
    m_window->RebuildFunctionHeader();

    // A narrower window shows fewer columns; the scroll bar follows once the new
    // size is laid out.
    const int before = header->GetClientSize().x;
    m_frame->SetSize(wxSize(700, 700));
    m_frame->Layout();
    int narrow = 0;
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        const int now = header->GetClientSize().x;
        narrow = 0;
        while (narrow < 11 && 1 + 100 * (narrow + 1) + (narrow >= 4 ? 20 : 0) <= now)
            ++narrow;
        return now < before && scroll->GetThumbSize() == narrow;
    })) << "thumb " << scroll->GetThumbSize() << ", want " << narrow;

    // Two columns fit: all shown from the first, the scroll bar covers them all.
    fns.resize(2);
    m_window->RebuildFunctionHeader();
    EXPECT_EQ(m_window->GetFunctionFirstColumn(), 0);
    EXPECT_EQ(header->GetColSize(0), 100);
    EXPECT_EQ(scroll->GetThumbPosition(), 0);
    EXPECT_EQ(scroll->GetThumbSize(), 3);
    EXPECT_EQ(scroll->GetRange(), 3);
}

// The five time labels name the times at the left edge, the quarters and the
// right edge of the shown two seconds, and stand at those places under the
// trace: on the screen and in the window's picture.
TEST_F(FFTWindowTest, TimeLabelsStandAtTheTimesTheyName)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();
    m_window->RefreshAll();
    m_frame->Layout();
    wxTheApp->Yield(true);
    // Times of the display's samples 0, 500, 1000, 1500 and 1999 at 1000 per second.
    const double times[5] = {0.0, 0.5, 1.0, 1.5, 1.999};
    for (int i = 0; i < 5; ++i)
    {
        const wxString text = m_window->GetTimeLabel(i)->GetLabel();
        double t = -1.0;
        wxString number = text;
        number.Replace(",", ".");
        ASSERT_TRUE(number.BeforeFirst(' ').ToCDouble(&t)) << "label " << i << ": " << text;
        // Short times are given in milliseconds.
        if (number.AfterFirst(' ').StartsWith("ms"))
            t /= 1000.0;
        EXPECT_NEAR(t, times[i], 0.0015) << "label " << i << ": " << text;
    }
    // The row of labels, from the time panel's left edge to its right edge.
    wxWindow* panel = m_window->FindWindow(CFFTWindow::ID_TIME_CHART);
    ASSERT_NE(panel, nullptr);
    const wxRect trace(panel->GetScreenPosition(), panel->GetSize());
    const wxStaticText* label0 = m_window->GetTimeLabel(0);
    const int rowTop = label0->GetScreenPosition().y;
    const int rowHeight = label0->GetSize().y;
    ASSERT_GT(rowHeight, 5);
    ASSERT_GT(trace.width, 400);
    auto check = [&](const std::vector<std::pair<int, int>>& runs, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(runs.size(), 5u);
        const int slack = 20;
        // Left label starts at the left edge, right one ends at the right edge,
        // the others are centred on their quarter points.
        EXPECT_LE(std::abs(runs[0].first - 0), slack);
        EXPECT_LE(std::abs(runs[4].second - trace.width), slack);
        for (int i = 1; i <= 3; ++i)
        {
            const int centre = (runs[static_cast<size_t>(i)].first + runs[static_cast<size_t>(i)].second) / 2;
            EXPECT_LE(std::abs(centre - trace.width * i / 4), slack) << "label " << i;
        }
    };
    const wxImage screen = WaitForScreen(
        [&] { return wxRect(trace.x, rowTop, trace.width, rowHeight); }, [] { return true; },
        [](const wxImage& image) { return TextRuns(image, 12).size() == 5; });
    check(TextRuns(screen, 12), "screen");
    const wxImage picture = m_window->GetWindowBitmap().ConvertToImage();
    const wxPoint origin = m_window->GetScreenPosition();
    const wxImage row = picture.GetSubImage(wxRect(trace.x - origin.x, rowTop - origin.y, trace.width, rowHeight));
    check(TextRuns(row, 12), "picture");
}

TEST_F(FFTWindowTest, WindowMenuOffersTheJournalAndCopyGraph)
{
    const std::unique_ptr<wxMenu> menu = m_window->BuildWindowMenu();
    const std::vector<MenuEntry> items = Entries(*menu);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].id, 11115);
    EXPECT_EQ(items[0].text, "Add Title to Journal ");
    EXPECT_EQ(items[1].id, 11116);
    EXPECT_EQ(items[1].text, "Add All Data to Journal ");
    EXPECT_EQ(items[2].id, 11107);
    EXPECT_EQ(items[2].text, "Copy Graph");
    EXPECT_EQ(items[3].id, wxID_SEPARATOR);
    // The accelerators shown beside the journal items.
    EXPECT_EQ(menu->FindItem(11115)->GetItemLabel().AfterFirst('\t'), "Ctrl+T");
    EXPECT_EQ(menu->FindItem(11116)->GetItemLabel().AfterFirst('\t'), "Ctrl+D");
    // The menu button sits at the start of the tool row.
    EXPECT_NE(m_window->FindWindow(17284), nullptr);
}

// The upper trace carries its channel panel: the channel choice stands above the
// trace and names the analysed channel; choosing another channel in it analyses
// that channel, on the screen and in the values.
TEST_F(FFTWindowTest, ChannelChoiceAboveTheTracePicksTheAnalysedChannel)
{
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    // One display channel for each recorded channel.
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    ASSERT_NO_FATAL_FAILURE(RecordAndShowSeconds(2));
    DisplayState().m_cursor1 = 200;
    DisplayState().m_cursor2 = 1700;
    m_window->ActivateWindow();
    m_window->RefreshAll();
    m_frame->Layout();
    wxTheApp->Yield(true);

    // The recorded channels: analog input 0, output 65 and digital input 96.
    std::vector<CDisplayChannel>& channels = Module().GetDisplayChannels();
    ASSERT_EQ(channels.size(), 3u);
    CXYwinChart* panel = m_window->GetTimePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(m_window->FindWindow(CFFTWindow::ID_TIME_CHART), panel);
    EXPECT_TRUE(panel->IsShown());
    wxComboBox* choice = panel->GetChannelChoice();
    ASSERT_EQ(choice->GetCount(), 3u);
    const int numbers[3] = {0, 65, 96};
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_EQ(reinterpret_cast<wxIntPtr>(choice->GetClientData(i)), numbers[i]) << "entry " << i;
        EXPECT_EQ(choice->GetString(i), channels[i].GetTitle()) << "entry " << i;
    }
    EXPECT_EQ(choice->GetValue(), channels[0].GetTitle());
    EXPECT_EQ(panel->GetChannel(), &channels[0]);

    // The choice sits in the bar above the trace, within the panel's width.
    const wxRect choiceBox(choice->GetScreenPosition(), choice->GetSize());
    const wxRect graphBox(panel->GetGraph()->GetScreenPosition(), panel->GetGraph()->GetSize());
    ASSERT_GT(graphBox.height, 20);
    EXPECT_LE(choiceBox.GetBottom(), graphBox.GetTop());
    EXPECT_GE(choiceBox.x, panel->GetScreenPosition().x);
    EXPECT_LE(choiceBox.GetRight(), panel->GetScreenPosition().x + panel->GetSize().x);
    // Its text is on the screen.
    const wxImage before = WaitForScreen([&] { return choiceBox; }, [] { return true; },
                                         [](const wxImage& image) { return !TextRuns(image, 4).empty(); });
    ASSERT_FALSE(TextRuns(before, 4).empty());
    const std::vector<double> first = m_window->GetSpectrum();
    ASSERT_EQ(first.size(), 500u);

    // The user picks the output channel: the panel's choice event reaches the window.
    choice->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetInt(1);
    choice->GetEventHandler()->ProcessEvent(chosen);

    CDisplayChannel* output = &channels[1];
    ASSERT_EQ(m_window->GetChannel(), output);
    EXPECT_EQ(output->GetMappedIndex(), 65);
    EXPECT_EQ(panel->GetChannel(), output);
    EXPECT_EQ(m_window->GetTitleText()->GetLabel(), wxString::Format("Power Spectrum of %s", output->GetTitle()));
    const std::vector<double>& spectrum = m_window->GetSpectrum();
    ASSERT_EQ(spectrum.size(), 500u);
    bool differs = false;
    for (int k : {0, 1, 2, 3, 5, 10, 50, 125, 375, 499})
    {
        const double want = DirectPower(*output, 200, 1700, 1000, k);
        EXPECT_NEAR(spectrum[static_cast<size_t>(k)], want, 1e-9 + 1e-6 * std::fabs(want)) << "bin " << k;
        const double was = first[static_cast<size_t>(k)];
        differs = differs || std::fabs(spectrum[static_cast<size_t>(k)] - was) > 1e-6 * (std::fabs(was) + 1e-3);
    }
    EXPECT_TRUE(differs);
    // The choice on the screen now names the output channel.
    const wxImage after = WaitForScreen([&] { return choiceBox; }, [] { return true; },
                                        [&](const wxImage& image) { return DifferingPixels(before, image) > 0; });
    EXPECT_GT(DifferingPixels(before, after), 0);
    EXPECT_EQ(choice->GetValue(), output->GetTitle());
}

// The snap's worked examples, as display lengths, segment sizes and selections.
TEST(FFTWindowSnapTest, SelectionsSnapToWholeSegments)
{
    struct Row
    {
        int32_t first, second, segment, length;
        int32_t wantFirst, wantSecond;
    };
    const Row rows[] = {
        {100, 2600, 1000, 10000, 100, 2100},   // remainder exactly half: rounds down
        {100, 2700, 1000, 10000, 100, 3100},   // remainder above half: one more segment
        {100, 2700, 1000, 3000, 100, 2100},    // ... unless that passes the display's end
        {100, 2700, 1000, 3101, 100, 3100},    // ... which it may reach at its last sample
        {100, 400, 1000, 10000, 100, 1100},    // under one segment: one whole segment
        {4800, 5100, 1000, 5000, 3999, 4999},  // ... moved back from the display's end
        {500, 500, 1000, 10000, 500, 1500},    // one cursor
        {0, 3000, 1000, 10000, 0, 3000},       // already whole
    };
    for (const Row& row : rows)
    {
        int32_t first = row.first, second = row.second;
        ASSERT_TRUE(CFFTWindow::SnapToWholeSegments(first, second, row.segment, row.length))
            << row.first << ".." << row.second;
        EXPECT_EQ(first, row.wantFirst) << row.first << ".." << row.second;
        EXPECT_EQ(second, row.wantSecond) << row.first << ".." << row.second;
    }
    // No snap without a whole segment on the display or without a selection.
    int32_t first = 0, second = 50;
    EXPECT_FALSE(CFFTWindow::SnapToWholeSegments(first, second, 1000, 1000));
    EXPECT_FALSE(CFFTWindow::SnapToWholeSegments(first, second, 0, 1000));
    first = -1;
    second = -1;
    EXPECT_FALSE(CFFTWindow::SnapToWholeSegments(first, second, 100, 1000));
}

// Dragging the trace's second cursor with the mouse: while it moves the spectrum
// stays; on release the cursors shown snap to whole "10 Hz" segments of 100 samples
// and the spectrum is that of the snapped stretch. With SnapToGrid off the
// selection stays as dragged.
TEST_F(FFTWindowTest, CursorDragSnapsToWholeSegmentsOnRelease)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    DisplayState().m_cursor1 = 200;
    DisplayState().m_cursor2 = 700;
    m_window->ActivateWindow();
    m_window->SetResolution(0);
    m_window->RefreshAll();
    m_frame->Layout();
    wxTheApp->Yield(true);
    CkymChGraph* graph = m_window->GetTimePanel()->GetGraph();
    const int width = graph->GetClientSize().x;
    const int32_t length = DisplayState().m_num_data_points;
    ASSERT_GT(width, 200);
    ASSERT_EQ(length, 2000);
    auto mouse = [&](wxEventType type, int x, bool leftDown) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, graph->GetClientSize().y / 2));
        event.m_x = x;
        event.m_y = graph->GetClientSize().y / 2;
        event.SetLeftDown(leftDown);
        event.SetEventObject(graph);
        graph->GetEventHandler()->ProcessEvent(event);
    };
    auto dragSecondCursorTo = [&](int x) {
        // The graph hit-tests the cursors where it last drew them.
        graph->Refresh();
        graph->Update();
        const int from = static_cast<int>(static_cast<double>(graph->m_cursor_pos[1]) / (length - 1) * width);
        mouse(wxEVT_LEFT_DOWN, from, true);
        mouse(wxEVT_MOTION, x, true);
    };
    auto release = [&](int x) {
        mouse(wxEVT_LEFT_UP, x, false);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    };

    const std::vector<double> before = m_window->GetSpectrum();
    // A stretch of about 3.6 segments: 360 samples plus the rounding of the pixel.
    const int target = static_cast<int>((200 + 360) * static_cast<double>(width) / length) + 1;
    dragSecondCursorTo(target);
    const int32_t dragged = DisplayState().m_cursor2;
    ASSERT_NE(dragged, 700) << "the drag did not reach the cursor";
    ASSERT_GT(dragged - 200, 350);
    ASSERT_LT(dragged - 200, 400);
    EXPECT_EQ(m_window->GetSpectrum(), before) << "a move alone does not recalculate";

    wxString label, readout;
    m_doc->GetCursorReadout(label, readout);
    release(target);
    // 3 whole segments and a remainder above half a segment: the time panel shows 4
    // segments, to 600. The shared pair (the main window's selection and its T2-T1
    // read-out) stays where the drag left it, and the spectrum is that pair's.
    EXPECT_EQ(DisplayState().m_cursor1, 200);
    EXPECT_EQ(DisplayState().m_cursor2, dragged);
    wxString labelAfter, readoutAfter;
    m_doc->GetCursorReadout(labelAfter, readoutAfter);
    EXPECT_EQ(readoutAfter, readout);
    EXPECT_FLOAT_EQ(graph->m_cursor_pos[0], 200.0f);
    EXPECT_FLOAT_EQ(graph->m_cursor_pos[1], 600.0f);
    {
        // The picture: the snapped cursor at 600 is drawn, none at the dragged place.
        graph->Refresh();
        graph->Update();
        const wxImage image = graph->GetBitmap().ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        const int w = image.GetWidth(), h = image.GetHeight();
        const wxColour cursor = CkymBaseChart::SharedSettings().m_cursor_colour;
        auto cursorAt = [&](int32_t sample) {
            const int x = static_cast<int>(static_cast<double>(sample) / (length - 1) * w);
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int px = std::clamp(x + dx, 0, w - 1);
                if (image.GetRed(px, h / 4) == cursor.Red() && image.GetGreen(px, h / 4) == cursor.Green() &&
                    image.GetBlue(px, h / 4) == cursor.Blue())
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(cursorAt(200));
        EXPECT_TRUE(cursorAt(600));
        EXPECT_FALSE(cursorAt(dragged));
    }
    EXPECT_EQ(m_window->GetWindowSamples(), 100);
    const std::vector<double>& spectrum = m_window->GetSpectrum();
    ASSERT_EQ(spectrum.size(), 50u);
    for (int k : {0, 1, 3, 10, 49})
    {
        const double want = DirectPower(*m_window->GetChannel(), 200, dragged, 100, k);
        EXPECT_NEAR(spectrum[static_cast<size_t>(k)], want, 1e-9 + 1e-6 * std::fabs(want)) << "bin " << k;
    }

    // SnapToGrid off: the dragged stretch is analysed as it stands.
    auto* snap = wxDynamicCast(m_window->FindWindow(CFFTWindow::ID_SNAP), wxCheckBox);
    ASSERT_NE(snap, nullptr);
    snap->SetValue(false);
    const int second = static_cast<int>((200 + 250) * static_cast<double>(width) / length) + 1;
    dragSecondCursorTo(second);
    const int32_t unsnapped = DisplayState().m_cursor2;
    ASSERT_NE(unsnapped, dragged);
    release(second);
    EXPECT_EQ(DisplayState().m_cursor2, unsnapped);
    EXPECT_FALSE(graph->ShowsOwnCursors()) << "the panel follows the shared pair again";
    EXPECT_FLOAT_EQ(graph->m_cursor_pos[1], static_cast<float>(unsnapped));
    for (int k : {0, 2, 10})
    {
        const double want = DirectPower(*m_window->GetChannel(), 200, unsnapped, 100, k);
        EXPECT_NEAR(spectrum[static_cast<size_t>(k)], want, 1e-9 + 1e-6 * std::fabs(want)) << "bin " << k;
    }
}

// A selection a sample past a whole number of segments must not dilute the
// spectrum with a segment of zeros; one shorter than a segment is scaled for
// the zeros it is padded with. The tool row says how the selection was used.
TEST_F(FFTWindowTest, APartSegmentNeitherCutsNorDilutesThePower)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    m_window->ActivateWindow();
    m_window->SetResolution(1);   // N = 1000
    wxLogNull quiet;   // the short selection's padding warning
    const struct
    {
        int count;
        const char* said;
    } cases[] = {
        {1000, "1 segment of 1000 samples"},
        {1001, "1 segment of 1000 samples, the last 1 sample left out"},
        {1999, "1 segment of 1000 samples, the last 999 samples left out"},
        {1800, "1 segment of 1000 samples, the last 800 samples left out"},
        {600, "600 of 1000 samples, power scaled for the zeros"},
    };
    std::vector<double> first;
    for (const auto& c : cases)
    {
        DisplayState().m_cursor1 = 0;
        DisplayState().m_cursor2 = c.count;
        ASSERT_TRUE(m_window->CalculateSpectrum()) << c.count;
        const std::vector<double>& spectrum = m_window->GetSpectrum();
        ASSERT_EQ(spectrum.size(), 500u);
        for (int k : {0, 1, 2, 5, 40, 250})
        {
            const double want = DirectPower(*m_window->GetChannel(), 0, c.count, 1000, k);
            EXPECT_NEAR(spectrum[static_cast<size_t>(k)], want, 1e-9 + 1e-6 * std::fabs(want))
                << c.count << " samples, bin " << k;
        }
        if (first.empty())
            first = spectrum;
        else if (c.count > 1000)
            for (size_t k = 0; k < first.size(); ++k)
                ASSERT_DOUBLE_EQ(spectrum[k], first[k]) << c.count << " samples, bin " << k;
        EXPECT_EQ(m_window->GetSegmentsText()->GetLabel().ToStdString(), c.said);
    }
}

// The window opens with its power axis fitted to the spectrum, not on 0 to 1.
TEST_F(FFTWindowTest, OpensWithThePowerAxisFittedToTheSpectrum)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    DisplayState().m_cursor1 = 0;
    DisplayState().m_cursor2 = 2000;
    for (int opening = 0; opening < 2; ++opening)
    {
        m_window->ActivateWindow();
        wxTheApp->Yield(true);
        const std::vector<double>& spectrum = m_window->GetSpectrum();
        ASSERT_FALSE(spectrum.empty());
        const double largest = *std::max_element(spectrum.begin(), spectrum.end());
        ASSERT_GT(largest, 0.0);
        EXPECT_GE(m_window->m_power_max, largest) << "opening " << opening;
        EXPECT_LE(m_window->m_power_max, 1.1 * largest * (1 + 1e-6)) << "opening " << opening;
        EXPECT_DOUBLE_EQ(m_window->GetPowerAxis()->GetMaximum(), m_window->m_power_max);
        // Another range chosen by hand is fitted again at the next opening.
        m_window->m_power_max = 1e-9f;
    }
}

// A short window (another pane docked below takes the frame's height) keeps
// room for the spectrum chart under the trace.
TEST_F(FFTWindowTest, AShortWindowKeepsTheSpectrumChartTall)
{
    ASSERT_NO_FATAL_FAILURE(RecordTwoSeconds());
    const struct
    {
        int height;   // the window's
        int chart;    // the least height of the spectrum chart
        int trace;    // and of the trace above
    } cases[] = {{330, 40, 15}, {400, 60, 30}, {700, 100, 60}, {330, 40, 15}, {700, 100, 60}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.height);
        m_frame->SetClientSize(900, c.height);
        m_frame->Layout();
        m_window->ActivateWindow();
        CkymFFTChart* chart = m_window->GetChart();
        // The X server applies the new size when it gets to it.
        EXPECT_TRUE(YieldUntil([&] { return m_frame->GetClientSize().y == c.height && chart->GetClientSize().y >= c.chart; }))
            << "frame " << m_frame->GetClientSize().y << ", chart " << chart->GetClientSize().y;
        m_window->ApplyZoom();
        EXPECT_GE(chart->GetClientSize().y, c.chart);
        const wxImage image = chart->GetBitmap().ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        ASSERT_GE(image.GetHeight(), c.chart);
        const wxColour trace = m_window->GetChannel()->GetColour();
        int drawn = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (std::abs(image.GetRed(x, y) - trace.Red()) <= 8 &&
                    std::abs(image.GetGreen(x, y) - trace.Green()) <= 8 &&
                    std::abs(image.GetBlue(x, y) - trace.Blue()) <= 8)
                    ++drawn;
        EXPECT_GT(drawn, 20);
        EXPECT_GE(m_window->GetTimePanel()->GetGraph()->GetSize().y, c.trace);
    }
}

}  // namespace FFTWindowTestFile
