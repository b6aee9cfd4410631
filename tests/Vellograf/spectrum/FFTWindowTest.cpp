// The spectrum window on a simulated recording: the spectrum against an
// independent direct DFT of the selection, the values row, the zoom and range
// operations worked by hand, the exports read back byte by byte, and the picture.
#include "../document/RecordedDocumentFixture.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/KymFFTChart.h"
#include "spectrum/FFTWindow.h"
#include "spectrum/SpectrumAxis.h"
#include "support/IndependentZipReader.h"

#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/scrolbar.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <numbers>

namespace
{
// Power of bin k of the selection [first, end) in segments of n samples: each
// Blackman-windowed segment (zeros past the end) summed directly, scaled by 2 / n
// as the window's transform is, |X|^2 / 2, averaged over the segments.
double DirectPower(const CDisplayChannel& ch, int first, int end, int n, int k)
{
    const double pi = std::numbers::pi;
    const int segments = (end - first + n - 1) / n;
    double total = 0.0;
    for (int s = 0; s < segments; ++s)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const int i = first + s * n + j;
            const double w = 0.42 - 0.5 * std::cos(2 * pi * j / n) + 0.08 * std::cos(4 * pi * j / n);
            const double x = i < end ? static_cast<float>(ch.GetDisplayValue(i)) * w : 0.0;
            re += x * std::cos(2 * pi * k * j / n);
            im -= x * std::sin(2 * pi * k * j / n);
        }
        re *= 2.0 / n;
        im *= 2.0 / n;
        total += (re * re + im * im) / 2.0;
    }
    return total / segments;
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
    // 1500 samples selected: two segments of 1000 at "1 Hz", the second half zeros.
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
