#include "computed/GazeRecords.h"

#include "computed/GazePointData.h"
#include "foundation/CFormat.h"
#include "foundation/XmlElement.h"

#include <wx/intl.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace gaze_record_text
{
std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

// Numbers in the capture file use "." whatever the user's language.
std::string Fixed(double value, int decimals) { return Utf8(FormatCLocale("%.*f", decimals, value)); }
// The stream's default real formatting: at most six significant digits.
std::string General(double value) { return Utf8(FormatCLocale("%g", value)); }
std::string Integer(long long value) { return Utf8(FormatCLocale("%lld", value)); }

// The integer part of a screen edge, truncated toward zero; not a number gives 0.
long long Truncated(float value)
{
    if (!std::isfinite(value))
        return 0;
    const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<long long>(std::max(-limit, std::min(limit, static_cast<double>(value))));
}

bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal real in the C locale; the whole value must be the number.
bool ToReal(const wxString& value, float& out)
{
    const std::string text = Utf8(value);
    if (text.empty() || text.size() > 64)
        return false;
    double d = 0.0;
    const char* first = text.data();
    if (*first == '+')
        ++first;
    const auto r = std::from_chars(first, text.data() + text.size(), d);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(d))
        return false;
    out = static_cast<float>(d);
    return true;
}
} // namespace gaze_record_text


bool ParseGazeRecord(const wxString& text, size_t begin, int32_t formatVersion, GazePointSample& sample,
                     size_t& end, wxString& error)
{
    CXmlElement element;
    if (!ParseXmlElement(text, begin, element, end, error))
        return false;
    sample = GazePointSample();
    auto real = [&](const char* name, float& out) {
        const wxString* value = element.Find(name);
        if (!value)
        {
            error = wxString::Format(_("the record has no %s"), name);
            return false;
        }
        if (!gaze_record_text::ToReal(*value, out))
        {
            error = wxString::Format(_("%s is not a number: \"%s\""), name, value->Left(40));
            return false;
        }
        return true;
    };
    bool ok = real("TIME", sample.TIME) && real("FPOGX", sample.FPOGX) && real("FPOGY", sample.FPOGY) &&
              real("FPOGS", sample.FPOGS) && real("FPOGD", sample.FPOGD) && real("FPOGID", sample.FPOGID) &&
              real("FPOGV", sample.FPOGV) && real("BPOGX", sample.BPOGX) && real("BPOGY", sample.BPOGY) &&
              real("BPOGV", sample.BPOGV);
    if (ok && formatVersion == 1)
        ok = real("LPOGX", sample.LPOGX) && real("LPOGY", sample.LPOGY) && real("LPOGV", sample.LPOGV) &&
             real("RPOGX", sample.RPOGX) && real("RPOGY", sample.RPOGY) && real("RPOGV", sample.RPOGV) &&
             real("BKID", sample.BKID) && real("BKDUR", sample.BKDUR) && real("BKPMIN", sample.BKPMIN);
    // A pupil diameter counts only when its valid flag is at least 1.
    auto pupil = [&](const char* d, const char* s, const char* v, float& out) {
        float diameter = 0.0f, scale = 0.0f, valid = 0.0f;
        if (!(real(d, diameter) && real(s, scale) && real(v, valid)))
            return false;
        out = valid >= 1.0f ? diameter * scale : 0.0f;
        return true;
    };
    ok = ok && pupil("LPD", "LPS", "LPV", sample.LPD) && pupil("RPD", "RPS", "RPV", sample.RPD);
    if (!ok)
        return false;
    const wxString* user = element.Find("USER");
    if (!user)
    {
        error = _("the record has no USER");
        return false;
    }
    sample.USER = *user;
    return true;
}

std::ostream& GazePointSample::WriteCaptureLine(std::ostream& out) const
{
    if (!out.good())
        return out;
    std::string line = gaze_record_text::General(TIME) + '^';
    for (float v : {FPOGX, FPOGY, FPOGS, FPOGD})
        line += gaze_record_text::Fixed(v, 5) + '^';
    line += gaze_record_text::Fixed(FPOGID, 0) + '^' + gaze_record_text::Fixed(FPOGV, 0) + '^';
    line += gaze_record_text::Fixed(BPOGX, 5) + '^' + gaze_record_text::Fixed(BPOGY, 5) + '^' + gaze_record_text::Fixed(BPOGV, 0) + '^';
    // Escaped: a caret or a line end would split the capture line.
    line += gaze_record_text::Utf8(EscapeGazeField(USER)) + '^';
    line += gaze_record_text::Fixed(LPD, 3) + '^' + gaze_record_text::Fixed(RPD, 3) + "^\n";
    return out.write(line.data(), static_cast<std::streamsize>(line.size()));
}

CGazeSample GazePointSample::ToGazeSample(float screenWidth, float screenHeight) const
{
    CGazeSample s;
    s.m_time = TIME;
    s.m_x = BPOGX;
    s.m_y = BPOGY;
    s.m_screen_x = BPOGX * screenWidth;
    s.m_screen_y = BPOGY * screenHeight;
    s.m_left_pupil = LPD;
    s.m_right_pupil = RPD;
    s.m_fixation_x = FPOGX;
    s.m_fixation_y = FPOGY;
    s.m_fixation_duration = FPOGD;
    s.m_fixation_number = FPOGID;
    s.m_fixation_start = FPOGS;
    s.m_fixation_valid = FPOGV >= 1.0f;
    s.m_user_data = USER;
    s.m_gaze_valid = BPOGV >= 1.0f;
    return s;
}

CGazePointData::SParse CGazePointData::ParseRecords(const wxString& text, std::ostream* capture)
{
    SParse report;
    m_new_data = true;
    size_t position = 0;
    for (;;)
    {
        const size_t found = text.find(wxS("<REC"), position);
        if (found == wxString::npos)
            break;
        // "<RECORD" and the like are other elements.
        if (found + 4 < text.length() && !gaze_record_text::IsBlank(text[found + 4]) && text[found + 4] != '/' &&
            text[found + 4] != '>')
        {
            position = found + 4;
            continue;
        }
        GazePointSample sample;
        wxString error;
        // The tracker sends a record a line (the link hands them on so): one cut
        // inside a value must not read on into the next line's record.
        const size_t lineEnd = text.find(wxS('\n'), found);
        const wxString line = text.substr(found, lineEnd == wxString::npos ? wxString::npos : lineEnd - found);
        size_t end = 4;
        const bool parsed = ParseGazeRecord(line, 0, m_format_version, sample, end, error);
        end += found;
        if (!parsed)
        {
            if (report.refused++ == 0)
                report.first_error = error;
        }
        else if (capture && capture->good() && sample.WriteCaptureLine(*capture).good())
        {
            m_samples.push_back(sample.ToGazeSample(m_screen_width, m_screen_height));
            ++report.kept;
        }
        else
            ++report.dropped;
        position = std::max(end, found + 4);
    }
    return report;
}

std::ostream& CGazePointData::WriteCaptureHeader(std::ostream& out) const
{
    if (!out.good())
        return out;
    const CGazeDisplaySettings& settings = DisplaySettings();
    std::string head = "BEGIN_GAZEPOINT_SETTINGS \n";
    if (m_start_time.IsValid())
        head += "STARTTIME^" + gaze_record_text::Utf8(m_start_time.Format(wxS("%Y-%m-%d^%H:%M:%S^%l"))) + "\n";
    head += "SCREENSIZE^" + gaze_record_text::Integer(gaze_record_text::Truncated(m_origin_x)) + '^' + gaze_record_text::Integer(gaze_record_text::Truncated(m_origin_y)) + '^' +
            gaze_record_text::Integer(gaze_record_text::Truncated(m_screen_height)) + '^' + gaze_record_text::Integer(gaze_record_text::Truncated(m_screen_width)) + "^\n";
    // Escaped, so that carets and line ends in them cannot split their lines.
    auto text = [](const wxString& t) { return gaze_record_text::Utf8(EscapeGazeField(t)); };
    head += "EYETRACKERNAME^" + text(m_tracker_name) + "^\n";
    head += "EYETRACKER_SERIALNUMBER^" + text(m_tracker_serial_number) + "^\n";
    head += "EYETRACKER_API^" + text(m_tracker_api) + "^\n";
    head += "EYETRACKER_COMPANY^" + text(m_tracker_company) + "^\n";
    head += "USEREYETRACKERSETTING_DSPLY_SCALING^" + gaze_record_text::Integer(settings.scaling) + "^\n";
    head += "USEREYETRACKERSETTING_GAZE_DURATION^" + gaze_record_text::General(settings.gaze_duration) + "^\n";
    head += "USEREYETRACKERSETTING_CIRCLE_SIZE^" + gaze_record_text::Integer(settings.circle_size) + "^\n";
    head += "USEREYETRACKERSETTING_OUTLIER_FILTER^" + gaze_record_text::General(settings.outlier_filter) + "^\n";
    head += "USEREYETRACKERSETTING_TIME_OFFSET^" + gaze_record_text::General(settings.time_offset) + "^\n";
    for (const CGazeAreaOfInterest& aoi : settings.aoi)
        head += "USEREYETRACKERSETTING_AOI^" + gaze_record_text::Integer(aoi.m_shape) + '^' + gaze_record_text::General(aoi.m_a) + '^' +
                gaze_record_text::General(aoi.m_b) + '^' + gaze_record_text::General(aoi.m_c) + '^' + gaze_record_text::General(aoi.m_d) + "^\n";
    head += "END_GAZEPOINT_SETTINGS \nBEGIN_GAZEPOINTv2_DATA \n";
    return out.write(head.data(), static_cast<std::streamsize>(head.size()));
}
