/*
 * Draws the four waveform pictures as bitmaps. Each sketch function fills a CSketch with a curve
 * and its marks in fractions of the picture, and Render alone turns those fractions into pixels,
 * so the sketches know nothing of margins or fonts. AdvancedCalcDiagram picks the sketch by mode
 * and passes it straight on; nothing is kept between calls. Spirometry and Peak take the heights
 * of their levels and arrows from the constants or the curve that shape the trace, so the marks
 * stay on the trace when those change.
 */
#include "analysis/AdvancedCalculationsDiagrams.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/intl.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace AdvancedCalcDiagramsFile
{
namespace
{
const double PI = 3.14159265358979323846;

// A picture in fractions of its size: x from the left, y from the bottom.
struct CSketch
{
    int width = 400;
    int height = 160;
    // Takes x and gives y, both as fractions. It must be set before Render, since calling an empty
    // std::function throws.
    std::function<double(double)> curve;
    double cursors[2] = {0.0, 1.0};
    struct Span // a double-headed vertical arrow from y0 to y1 at x
    {
        double x, y0, y1;
        wxString label;
    };
    struct Level // a dotted level from x0 to x1, labelled at its right end
    {
        double y, x0, x1;
        wxString label;
    };
    struct Tick // a dotted time line at x, labelled below
    {
        double x;
        wxString label;
    };
    struct Label
    {
        double x, y;
        wxString text;
    };
    std::vector<Span> spans;
    std::vector<Level> levels;
    std::vector<Tick> ticks;
    std::vector<Label> labels;
};

// Paints in layers: trace, levels, ticks, arrows, labels and last the cursors, which therefore lie
// over everything else.
wxBitmap Render(const CSketch& s)
{
    wxBitmap bitmap(s.width, s.height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Without a graphics context the caller still gets a valid bitmap, just a white one.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    if (!gc)
        return bitmap;
    // Room for the tick labels below and a margin at each side.
    const double left = 6, right = s.width - 6, top = 8, bottom = s.height - 18;
    // Pixel y grows downwards, so Y subtracts from the bottom. At 600 x 160 the bottom is 142:
    // Y(0) = 142, Y(0.5) = 75, Y(1) = 8, and X(0.5) = 300.
    auto X = [&](double f) { return left + f * (right - left); };
    auto Y = [&](double f) { return bottom - f * (bottom - top); };
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(std::max(7, font.GetPointSize() - 2));
    gc->SetFont(font, wxColour(0, 0, 0));

    wxGraphicsPath trace = gc->CreatePath();
    // Two samples per pixel keep narrow waves smooth: the ECG's Q wave has a width of 0.004, about
    // 4.5 steps of 1/1136.
    const int steps = s.width * 2;
    for (int k = 0; k <= steps; ++k)
    {
        const double f = static_cast<double>(k) / steps;
        if (k == 0)
            trace.MoveToPoint(X(f), Y(s.curve(f)));
        else
            trace.AddLineToPoint(X(f), Y(s.curve(f)));
    }
    gc->SetPen(wxPen(wxColour(200, 40, 40), 2));
    gc->StrokePath(trace);

    wxPen dotted(wxColour(110, 110, 110), 1, wxPENSTYLE_DOT);
    for (const auto& level : s.levels)
    {
        gc->SetPen(dotted);
        gc->StrokeLine(X(level.x0), Y(level.y), X(level.x1), Y(level.y));
        double w = 0, h = 0;
        gc->GetTextExtent(level.label, &w, &h);
        gc->DrawText(level.label, X(level.x1) + 3, Y(level.y) - h / 2);
    }
    for (const auto& tick : s.ticks)
    {
        gc->SetPen(dotted);
        gc->StrokeLine(X(tick.x), top, X(tick.x), bottom);
        double w = 0, h = 0;
        gc->GetTextExtent(tick.label, &w, &h);
        gc->DrawText(tick.label, X(tick.x) - w / 2, bottom + 2);
    }
    gc->SetPen(wxPen(wxColour(0, 90, 0), 1));
    gc->SetBrush(wxBrush(wxColour(0, 90, 0)));
    for (const auto& span : s.spans)
    {
        const double x = X(span.x), a = Y(span.y0), b = Y(span.y1);
        gc->StrokeLine(x, a, x, b);
        // On screen b < a means that y1 lies above y0. Each head's base is set 5 pixels from its
        // tip towards the other end, so both heads point outwards whichever way round the span was
        // given.
        const double dir = b < a ? 1.0 : -1.0;
        for (const auto& [tip, sign] : {std::pair{a, -dir}, std::pair{b, dir}})
        {
            wxGraphicsPath head = gc->CreatePath();
            head.MoveToPoint(x, tip);
            head.AddLineToPoint(x - 3, tip + 5 * sign);
            head.AddLineToPoint(x + 3, tip + 5 * sign);
            head.CloseSubpath();
            gc->FillPath(head);
        }
        double w = 0, h = 0;
        gc->GetTextExtent(span.label, &w, &h);
        gc->DrawText(span.label, x + 4, (a + b) / 2 - h / 2);
    }
    for (const auto& label : s.labels)
    {
        double w = 0, h = 0;
        gc->GetTextExtent(label.text, &w, &h);
        gc->DrawText(label.text, X(label.x) - w / 2, Y(label.y) - h / 2);
    }
    // The two cursors, numbered at their tops.
    gc->SetPen(wxPen(wxColour(0, 0, 255), 1));
    for (int c = 0; c < 2; ++c)
    {
        const double x = X(s.cursors[c]);
        gc->StrokeLine(x, top, x, bottom);
        gc->DrawText(wxString::Format(wxS("%d"), c + 1), x + 2, top - 6);
    }
    // The context draws through the DC, so it has to finish and go before the bitmap is taken out
    // of the DC; the bitmap is complete and free for other use only after both steps.
    gc.reset();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A smooth step: 0 up to u = 0, 0.5 at u = 0.5 and 1 from u = 1 on, flat at both ends so that it
// joins level pieces without a corner.
double Raised(double u)
{
    return 0.5 * (1.0 - std::cos(PI * std::clamp(u, 0.0, 1.0)));
}

// Not normalised: it is 1 at the centre and about 0.61 one width away, so the factor in front of a
// call is the height of the wave.
double Gauss(double t, double centre, double width)
{
    const double d = (t - centre) / width;
    return std::exp(-0.5 * d * d);
}

// Tidal breaths, a maximal breath in to T0, a forced breath out, tidal again.
CSketch Spirometry()
{
    CSketch s;
    s.width = 600;
    s.height = 160;
    constexpr double low = 0.35, high = 0.55, top = 0.95, floor = 0.08;
    constexpr double t0 = 0.57, out = 0.75;
    // The pieces meet without a jump. A breath lasts 0.15, so three of them end at low exactly at
    // 0.45; the rise reaches top at t0; subtracting exp(-5) and dividing by 1 - exp(-5) makes the
    // fall start at top and end exactly at floor; the last piece starts at floor and climbs back
    // towards low.
    s.curve = [=](double t) {
        if (t < 0.45)
            return low + (high - low) * 0.5 * (1.0 - std::cos(2.0 * PI * t / 0.15));
        if (t < t0)
            return low + (top - low) * Raised((t - 0.45) / (t0 - 0.45));
        if (t < out)
            return floor + (top - floor) * (std::exp(-5.0 * (t - t0) / (out - t0)) - std::exp(-5.0)) /
                               (1.0 - std::exp(-5.0));
        return floor + (low - floor) * (1.0 - std::exp(-(t - out) * 12.0));
    };
    // The first cursor stands at the foot of the third breath (2 * 0.15), the second after the
    // forced breath out has ended at 0.75.
    s.cursors[0] = 0.30;
    s.cursors[1] = 0.82;
    const double t1 = 0.61, t3 = 0.68;
    s.ticks = {{t0, wxS("T0")}, {t1, wxS("T1")}, {t3, wxS("T3")}};
    s.levels = {{top, 0.46, 0.90, wxEmptyString}, {high, 0.32, 0.90, wxEmptyString},
                {low, 0.30, 0.90, wxEmptyString}, {floor, 0.70, 0.90, wxEmptyString}};
    // The last two arrows start on the trace itself, so the curve has to be set before this line.
    // At t1 it has fallen to about 0.36, and the arrow measures from there up to top.
    s.spans = {{0.40, low, high, wxS("TV")},
               {0.50, high, top, wxS("IRV")},
               {0.86, floor, low, wxS("ERV")},
               {0.93, floor, top, wxS("VC")},
               {t1, s.curve(t1), top, wxS("FEV1")},
               {t3, s.curve(t3), top, wxS("FEV3")}};
    return s;
}

// One heartbeat around its R peak at r, as a sum of five bumps: P, Q, R, S and T in that order,
// with Q and S negative. The offsets are fractions of the picture's width, not of the beat.
double Beat(double t, double r)
{
    return 0.12 * Gauss(t, r - 0.065, 0.012) - 0.08 * Gauss(t, r - 0.012, 0.004) + 0.6 * Gauss(t, r, 0.005) -
           0.15 * Gauss(t, r + 0.013, 0.005) + 0.2 * Gauss(t, r + 0.1, 0.022);
}

// Three beats; the cursors bracket the middle one from before P to after T.
CSketch Ecg()
{
    CSketch s;
    s.width = 568;
    s.height = 152;
    const double beats[3] = {1.0 / 6.0, 0.5, 5.0 / 6.0};
    s.curve = [beats](double t) {
        // The resting line. The beats lie a third of the width apart, so their bumps hardly
        // overlap and can simply be added.
        double v = 0.25;
        for (double r : beats)
            v += Beat(t, r);
        return v;
    };
    s.cursors[0] = 0.40;
    s.cursors[1] = 0.66;
    const double r = beats[1];
    // The x values follow the offsets in Beat, with Q, R and S moved a little aside to keep clear
    // of the trace. The heights are set by hand, so a changed amplitude in Beat needs a new height
    // here.
    s.labels = {{r - 0.065, 0.47, wxS("P")}, {r - 0.02, 0.1, wxS("Q")}, {r + 0.02, 0.92, wxS("R")},
                {r + 0.022, 0.03, wxS("S")}, {r + 0.1, 0.53, wxS("T")}};
    return s;
}

// The pressure over one period, u from 0 to 1. Both branches give 1 at u = 0.17, so the rise
// passes into the decay without a jump; the small bump at 0.42 follows the notch.
double PressurePhase(double u)
{
    const double systole = u < 0.17 ? Raised(u / 0.17) : std::exp(-(u - 0.17) / 0.3);
    return 0.15 + 0.68 * systole + 0.08 * Gauss(u, 0.42, 0.03);
}

// Three pulses; the cursors sit at the feet of two consecutive ones.
CSketch BloodPressure()
{
    CSketch s;
    s.width = 600;
    s.height = 160;
    constexpr double first = 0.05, period = 1.0 / 3.0;
    s.curve = [=](double t) {
        // Adding a period keeps the argument of fmod positive left of the first foot, where the
        // result would otherwise be negative: t = 0 gives u = 0.85, the tail of an earlier pulse.
        const double u = std::fmod(t - first + period, period) / period;
        return PressurePhase(u);
    };
    s.cursors[0] = first + period;
    s.cursors[1] = first + 2.0 * period;
    // 0.17 is the phase at which PressurePhase peaks, so the two have to change together.
    const double peak = first + period + 0.17 * period;
    const double notch = first + period + 0.38 * period;
    s.labels = {{peak, 0.93, _("Max")}, {notch + 0.02, 0.62, _("Notch")}, {first + period - 0.03, 0.08, wxS("LVEDP")}};
    return s;
}

// One pulse on its baseline, with the levels and times the measurement uses.
CSketch Peak()
{
    CSketch s;
    s.width = 400;
    s.height = 184;
    constexpr double base = 0.12, top = 0.86, onset = 0.12, peak = 0.30, end = 0.52;
    s.curve = [=](double t) {
        if (t < onset || t > end)
            return base;
        if (t < peak)
            return base + (top - base) * Raised((t - onset) / (peak - onset));
        return base + (top - base) * Raised((end - t) / (end - peak));
    };
    const double amp = top - base;
    auto level = [&](double fraction) { return base + fraction * amp; };
    // Where the rising and falling edges cross a fraction of the amplitude.
    auto rising = [&](double f) { return onset + (peak - onset) * std::acos(1.0 - 2.0 * f) / PI; };
    // The falling edge is mirrored, so the distance is taken back from the end: f = 0.75 crosses
    // at about 0.373 and f = 0.25 at about 0.447.
    auto falling = [&](double f) { return end - (end - peak) * std::acos(1.0 - 2.0 * f) / PI; };
    s.cursors[0] = 0.04;
    s.cursors[1] = 0.58;
    // The levels' names stand right of the second cursor.
    constexpr double names = 0.62;
    s.levels = {{top, 0.20, names, _("Max")},
                {level(0.75), rising(0.75), names, _("Upper Threshold")},
                {level(0.5), rising(0.5), names, _("Middle Threshold")},
                {level(0.25), rising(0.25), names, _("Lower Threshold")},
                {base, 0.0, names, _("Baseline")}};
    s.spans = {{peak, base, top, _("Mid Amp.")}};
    // The pairs of lines enclose the rise and the fall between the lower and the upper threshold;
    // the labels below are centred near the middle of each pair.
    s.ticks = {{rising(0.25), wxEmptyString}, {rising(0.75), wxEmptyString}, {falling(0.75), wxEmptyString},
               {falling(0.25), wxEmptyString}};
    s.labels = {{0.5 * (rising(0.25) + rising(0.75)) - 0.02, 0.03, _("rise time")},
                {0.5 * (falling(0.75) + falling(0.25)) + 0.03, 0.03, _("fall time")}};
    return s;
}
} // namespace
} // namespace AdvancedCalcDiagramsFile

wxBitmap AdvancedCalcDiagram(int mode)
{
    using namespace AdvancedCalcDiagramsFile;
    switch (mode)
    {
    case 0:
        return Render(Spirometry());
    case 1:
        return Render(Ecg());
    case 2:
        return Render(BloodPressure());
    // Mode 3 and any value outside 0 to 2 give the peak picture.
    default:
        return Render(Peak());
    }
}
