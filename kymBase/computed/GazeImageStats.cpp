/*
 * Groups a recording's gaze samples by the image their user text names, and writes the resulting
 * records as a comma-separated table. BuildImageList cuts the samples into segments and fills one
 * record per segment in m_images; ExportGazeImageStats writes a header and then one row per record
 * it is given. Header and rows are tied only by the order of their columns. Both read the shared
 * ImageChannelStatistics list for the last ones, so that list must not change during an export.
 */
#include "computed/GazeImageStats.h"

#include "computed/GazePointData.h"
#include "foundation/CFormat.h"
#include "foundation/CsvField.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<SImageChannelStatistic>& ImageChannelStatistics()
{
    static std::vector<SImageChannelStatistic> list;
    return list;
}

void GazePointImageStats::Reset()
{
    m_imageName = wxS("No-Image");
    m_startIndex = m_stopIndex = -1;
    m_gazeDistance = m_maxFixationDuration = m_maxVelocity = m_meanVelocity = 0.0f;
    m_x = m_y = 0.0f;
    // -1 marks an area the gaze has not reached. BuildImageList looks for a negative value to
    // catch the first entry; starting from 0, the time to an area would stay 0.
    m_timeToAoi.fill(-1.0f);
    m_timeInAoi.fill(0.0f);
    m_meanLeftPupil = m_maxLeftPupil = m_meanRightPupil = m_maxRightPupil = 0.0f;
    m_channelValues.clear();
}

bool GazePointImageStats::WriteCsvHeader(wxOutputStream& out)
{
    if (!out.IsOk())
        return false;
    wxTextOutputStream text(out, wxEOL_DOS, wxConvUTF8);
    text << _("Eyetracking Data Export from Vellograf\n");
    text << _("Image,Start Time, Stop Time, Gaze Distance, Max Fixation Duration, Max Velocity, Mean "
              "Velocity,Xpos,YPos,");
    text << _("Mean Left Pupil Diameter,Max Left Pupil Diameter,Mean Right Pupil Diameter,Max Right Pupil "
              "Diameter,");
    for (int i = 1; i <= 4; ++i)
        text << _("Time to AOI") << FormatCLocale("%d,", i) << _("Time in AOI") << FormatCLocale("%d,", i);
    for (const SImageChannelStatistic& s : ImageChannelStatistics())
        text << CsvField(s.title) << wxS(", ");
    text << wxS("\n");
    text.Flush();
    return out.IsOk();
}

bool GazePointImageStats::WriteCsvRow(wxOutputStream& out, double samplingRate) const
{
    if (!out.IsOk())
        return false;
    // A value over nothing (NaN) is left blank rather than written as a number.
    auto number = [](const char* format, double v) { return std::isfinite(v) ? FormatCLocale(format, v) : wxString(); };
    wxString row = CsvField(m_imageName) + wxS(",");
    // Without a usable rate the two times are blank, but their commas stay so that later columns
    // keep their place. With one, index 250 at 1000 samples per second becomes 0.2500.
    const bool rate = samplingRate > 0.0 && std::isfinite(samplingRate);
    row += (rate ? number("%.4f", m_startIndex / samplingRate) : wxString()) + wxS(",");
    row += (rate ? number("%.4f", m_stopIndex / samplingRate) : wxString()) + wxS(",");
    row += number("%.1f", m_gazeDistance) + wxS(",");
    for (float v : {m_maxFixationDuration, m_maxVelocity, m_meanVelocity, m_x, m_y})
        row += number("%.3f", v) + wxS(",");
    for (float v : {m_meanLeftPupil, m_maxLeftPupil, m_meanRightPupil, m_maxRightPupil})
        row += number("%.1f", v) + wxS(",");
    for (size_t i = 0; i < 4; ++i)
        row += number("%.3f", m_timeToAoi[i]) + wxS(",") + number("%.3f", m_timeInAoi[i]) + wxS(",");
    // One column per definition of the list, whether or not this record has a value.
    const size_t columns = ImageChannelStatistics().size();
    for (size_t i = 0; i < columns; ++i)
        row += (i < m_channelValues.size() ? number("%.3f", m_channelValues[i]) : wxString()) + wxS(",");
    wxTextOutputStream text(out, wxEOL_DOS, wxConvUTF8);
    text << row << wxS("\n");
    text.Flush();
    return out.IsOk();
}

bool ExportGazeImageStats(const wxString& path, const std::vector<GazePointImageStats>& images,
                          double samplingRate, wxString& error)
{
    // The reason goes back to the caller; the toolkit's own messages would repeat it.
    wxLogNull quiet;
    wxTempFileOutputStream out(path);
    if (!out.IsOk())
    {
        error = wxString::Format(_("Cannot create a file beside \"%s\"."), path);
        return false;
    }
    bool ok = GazePointImageStats::WriteCsvHeader(out);
    // After a failed write ok stays false and the remaining rows are skipped. An empty list still
    // gives a file with the header.
    for (const GazePointImageStats& image : images)
        ok = ok && image.WriteCsvRow(out, samplingRate);
    if (!ok || !out.Commit())
    {
        out.Discard();
        error = wxString::Format(_("Writing \"%s\" failed; the file was not changed."), path);
        return false;
    }
    return true;
}

namespace
{
// The image a user text names ("IMAGE:x:y:name"), the whole rest after the
// position, so a name with a colon stays whole; empty when it names none.
bool GazeImageOf(const wxString& user, wxString& name, int& x, int& y)
{
    // The tag may stand anywhere in the text. "IMAGE:10:20:a:b" leaves "10:20:a:b" with colons at
    // 2 and 5, so x is 10, y is 20 and the name is "a:b". Missing parts become 0 or an empty name,
    // and the result is still true.
    const size_t at = user.find(wxS("IMAGE:"));
    if (at == wxString::npos)
        return false;
    const wxString rest = user.substr(at + 6);
    const size_t c1 = rest.find(':');
    const size_t c2 = c1 == wxString::npos ? wxString::npos : rest.find(':', c1 + 1);
    x = wxAtoi(rest.substr(0, c1));
    y = c1 == wxString::npos ? 0 : wxAtoi(rest.substr(c1 + 1, c2 == wxString::npos ? wxString::npos : c2 - c1 - 1));
    name = c2 == wxString::npos ? wxString() : rest.substr(c2 + 1);
    return true;
}
} // namespace

// Works in two passes: the first finds where the image changes, the second measures each stretch.
// An image shown again after another gets a new record, so the names A A B A give three.
int32_t CGazePointData::BuildImageList(double samplingRate, const wxDateTime& blockStart)
{
    m_images.clear();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double t0 = TrackerTimeAtBlockStart(blockStart);
    const auto& areas = DisplaySettings().aoi;
    // Cuts off the fraction of a sample. The negated comparison also catches NaN, which like a
    // time before the block gives -1; the upper bound keeps the cast within int32_t.
    auto index = [&](float time) {
        const double i = (static_cast<double>(time) - t0) * samplingRate;
        if (!(i >= 0.0))
            return -1;
        return static_cast<int32_t>(std::min(i, static_cast<double>(std::numeric_limits<int32_t>::max())));
    };
    // Segments: [begin, end) of samples, from a sample naming a new image to the next.
    struct SSegment
    {
        size_t begin, end;
        wxString name;
        int x, y;
    };
    std::vector<SSegment> segments;
    wxString current = wxS("No-Image");
    for (size_t k = 0; k < m_samples.size(); ++k)
    {
        wxString name;
        int x = 0, y = 0;
        // A sample without the tag, or with the same name, continues the segment. The position is
        // therefore the one given by the segment's first sample.
        if (GazeImageOf(m_samples[k].m_user_data, name, x, y) && name != current)
        {
            if (!segments.empty())
                segments.back().end = k;
            // The end is provisional until the next image moves it back; the last segment keeps
            // it. Each segment holds at least one sample, which the use of end - 1 below relies
            // on.
            segments.push_back({k, m_samples.size(), name, x, y});
            current = name;
        }
    }
    for (const SSegment& seg : segments)
    {
        GazePointImageStats s;
        s.m_imageName = seg.name;
        s.m_startIndex = index(m_samples[seg.begin].m_time);
        s.m_stopIndex = index(m_samples[seg.end - 1].m_time);
        // Takes the image's position to the same zero point as px and py. With an origin of 100
        // and an image at 300, imageX is 200, and a gaze at px 250 lies 50 into the image.
        const double imageX = seg.x - m_origin_x, imageY = seg.y - m_origin_y;
        // The NaN maxima tell "no data" from a real 0. std::max would keep a NaN given as its
        // first argument, so the first value is assigned directly.
        double distance = 0.0, maxV = nan, sumV = 0.0, sumX = 0.0, sumY = 0.0, maxFix = 0.0;
        int pairs = 0, points = 0;
        double sumL = 0.0, maxL = nan, sumR = 0.0, maxR = nan;
        int nL = 0, nR = 0;
        for (size_t k = seg.begin; k < seg.end; ++k)
        {
            const CGazeSample& g = m_samples[k];
            maxFix = std::max(maxFix, static_cast<double>(g.m_fixation_duration));
            const double px = static_cast<double>(g.m_x) * m_screen_width, py = static_cast<double>(g.m_y) * m_screen_height;
            // A pupil size of 0 or less is not counted. Pupils and fixation duration are taken
            // before the gaze check, so a sample without a valid gaze still contributes them.
            if (g.m_left_pupil > 0.0f)
                sumL += g.m_left_pupil, ++nL, maxL = std::isnan(maxL) ? g.m_left_pupil : std::max(maxL, static_cast<double>(g.m_left_pupil));
            if (g.m_right_pupil > 0.0f)
                sumR += g.m_right_pupil, ++nR, maxR = std::isnan(maxR) ? g.m_right_pupil : std::max(maxR, static_cast<double>(g.m_right_pupil));
            if (!g.m_gaze_valid)
                continue;
            sumX += px, sumY += py, ++points;
            const double elapsed = static_cast<double>(g.m_time) - m_samples[seg.begin].m_time;
            // Time in an area: the time from this sample to the next of the segment.
            const double held = k + 1 < seg.end ? static_cast<double>(m_samples[k + 1].m_time) - g.m_time : 0.0;
            for (size_t a = 0; a < areas.size(); ++a)
                if (areas[a].Contains(static_cast<float>(px - imageX), static_cast<float>(py - imageY)))
                {
                    if (s.m_timeToAoi[a] < 0.0f)
                        s.m_timeToAoi[a] = static_cast<float>(elapsed);
                    s.m_timeInAoi[a] += static_cast<float>(held);
                }
            // Distance and velocity need two valid samples in a row within the segment; a gap is
            // not bridged, nor is the step from the previous image counted.
            if (k > seg.begin && m_samples[k - 1].m_gaze_valid)
            {
                const CGazeSample& p = m_samples[k - 1];
                const double d = std::hypot(px - static_cast<double>(p.m_x) * m_screen_width,
                                            py - static_cast<double>(p.m_y) * m_screen_height);
                distance += d;
                const double dt = static_cast<double>(g.m_time) - p.m_time;
                // Samples with equal times add distance but no velocity, which avoids a division
                // by zero. The mean is taken over pairs: steps of 10 in 0.1 s and 0 in 0.3 s give
                // 100 and 0, so 50.
                if (dt > 0.0)
                {
                    const double v = d / dt;
                    sumV += v, ++pairs;
                    maxV = std::isnan(maxV) ? v : std::max(maxV, v);
                }
            }
        }
        s.m_gazeDistance = static_cast<float>(distance);
        s.m_maxFixationDuration = static_cast<float>(maxFix);
        s.m_maxVelocity = static_cast<float>(maxV);
        s.m_meanVelocity = static_cast<float>(pairs ? sumV / pairs : nan);
        s.m_x = static_cast<float>(points ? sumX / points : nan);
        s.m_y = static_cast<float>(points ? sumY / points : nan);
        s.m_meanLeftPupil = static_cast<float>(nL ? sumL / nL : nan);
        s.m_maxLeftPupil = static_cast<float>(maxL);
        s.m_meanRightPupil = static_cast<float>(nR ? sumR / nR : nan);
        s.m_maxRightPupil = static_cast<float>(maxR);
        m_images.push_back(s);
    }
    return 0;
}
