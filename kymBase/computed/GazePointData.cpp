/*
 * Keeps a block's gaze samples and converts them to and from the caret-separated text they are
 * stored in. WriteSettings and ReadSettings are the two halves of that format: each line starts
 * with a key from gaze_block, the settings come first and the sample lines follow between their
 * own markers. SettingsText and ReadSettingsText run the same pair over memory. The user's
 * settings are one static record shared by all objects; its generation counter lets each object
 * notice a change for itself through TestAndClearChanged.
 */
#include "computed/GazePointData.h"

#include "computed/GazeRecords.h"
#include "foundation/CFormat.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/mstream.h>

#include <algorithm>
#include <cmath>
#include <limits>

const wxString CGazePointData::BLOCK_MEMBER_FILE = wxS("gazepoint.txt");

// Created at the first call, so an object whose m_settings_seen initializer comes here during
// program start already finds a complete record.
CGazeDisplaySettings& CGazePointData::DisplaySettings()
{
    static CGazeDisplaySettings settings;
    return settings;
}

// The lead is how long after the block the gaze data began; without both valid times it counts as
// 0. A first sample at 100.0 s, a lead of 2 s and an offset of 0.5 s give 97.5, so that sample
// lies 2.5 s into the block.
double CGazePointData::TrackerTimeAtBlockStart(const wxDateTime& blockStart) const
{
    if (m_samples.empty())
        return 0.0;
    double lead = 0.0;
    if (m_start_time.IsValid() && blockStart.IsValid())
        lead = (m_start_time - blockStart).GetMilliseconds().ToDouble() / 1000.0;
    return static_cast<double>(m_samples.front().m_time) -
           (lead + static_cast<double>(DisplaySettings().time_offset));
}

// Members left out of the list take their defaults: no images, no new data, version 2. A member
// added to the class must be added here and in the assignment by hand.
CGazePointData::CGazePointData(const CGazePointData& other)
    : m_samples(other.m_samples), m_screen_width(other.m_screen_width), m_screen_height(other.m_screen_height),
      m_origin_x(other.m_origin_x), m_origin_y(other.m_origin_y), m_start_time(other.m_start_time),
      m_settings_seen(other.m_settings_seen), m_tracker_name(other.m_tracker_name),
      m_tracker_serial_number(other.m_tracker_serial_number), m_tracker_api(other.m_tracker_api),
      m_tracker_company(other.m_tracker_company)
{
}

// Unlike the copy constructor, this leaves m_settings_seen alone, so the object still reports a
// settings change it has not seen itself. m_images keeps describing the former samples until
// BuildImageList runs.
CGazePointData& CGazePointData::operator=(const CGazePointData& other)
{
    if (this == &other)
        return *this;
    m_samples = other.m_samples;
    m_screen_width = other.m_screen_width;
    m_screen_height = other.m_screen_height;
    m_origin_x = other.m_origin_x;
    m_origin_y = other.m_origin_y;
    m_start_time = other.m_start_time;
    m_tracker_name = other.m_tracker_name;
    m_tracker_serial_number = other.m_tracker_serial_number;
    m_tracker_api = other.m_tracker_api;
    m_tracker_company = other.m_tracker_company;
    m_format_version = 2;
    return *this;
}

bool CGazePointData::TestAndClearChanged()
{
    CGazeDisplaySettings& settings = DisplaySettings();
    // The shared changed flag reaches just the first object that asks, the generation reaches each
    // one. If it goes from 4 to 5, two objects that saw 4 both get true once, although the first
    // call has already cleared the flag.
    const bool changed = settings.changed || m_new_data || settings.generation != m_settings_seen;
    settings.changed = false;
    m_settings_seen = settings.generation;
    m_new_data = false;
    return changed;
}

wxString EscapeGazeField(const wxString& text)
{
    if (text.find_first_of(wxS("%^\r\n")) == wxString::npos)
        return text;
    wxString out;
    out.reserve(text.length() + 8);
    for (wxUniChar c : text)
    {
        // The percent sign must be escaped too, or a text that already holds "%5E" would come back
        // as a caret. It is written as "%255E" and read back unchanged.
        if (c == '%')
            out += wxS("%25");
        else if (c == '^')
            out += wxS("%5E");
        else if (c == '\r')
            out += wxS("%0D");
        else if (c == '\n')
            out += wxS("%0A");
        else
            out += c;
    }
    return out;
}

wxString UnescapeGazeField(const wxString& text)
{
    if (text.find('%') == wxString::npos)
        return text;
    static const struct
    {
        const wchar_t* code;
        wxUniChar c;
    } codes[] = {{L"%25", '%'}, {L"%5E", '^'}, {L"%0D", '\r'}, {L"%0A", '\n'}};
    wxString out;
    out.reserve(text.length());
    // One pass from left to right that never looks again at what it has produced: "%255E" gives
    // "%" and then the plain "5E". Replacing code after code over the whole text would turn it
    // into a caret. A code cut off at the end matches nothing and is kept.
    for (size_t i = 0; i < text.length();)
    {
        bool done = false;
        if (text[i] == '%')
            for (const auto& code : codes)
                if (text.compare(i, 3, code.code) == 0)
                {
                    out += code.c;
                    i += 3;
                    done = true;
                    break;
                }
        if (!done)
            out += text[i++];
    }
    return out;
}

namespace gaze_block
{
// These spellings are the stored format. The reader compares them exactly and passes over a key it
// does not know, so changing one silently loses that line from existing files.
const char* const BEGIN_SETTINGS = "BEGIN_GAZEPOINT_SETTINGS";
const char* const END_SETTINGS = "END_GAZEPOINT_SETTINGS";
const char* const BEGIN_DATA_V2 = "BEGIN_GAZEPOINTv2_DATA";
// Read but not written: WriteSettings puts out the version 2 marker.
const char* const BEGIN_DATA_V1 = "BEGIN_GAZEPOINT_DATA";
const char* const END_DATA = "END_GAZEPOINT_DATA";
const char* const START_TIME = "STARTTIME";
const char* const SCREEN = "SCREENSIZE";
const char* const NAME = "EYETRACKERNAME";
const char* const SERIAL = "EYETRACKER_SERIALNUMBER";
const char* const API = "EYETRACKER_API";
const char* const COMPANY = "EYETRACKER_COMPANY";
const char* const SCALING = "USEREYETRACKERSETTING_DSPLY_SCALING";
const char* const DURATION = "USEREYETRACKERSETTING_GAZE_DURATION";
const char* const CIRCLE = "USEREYETRACKERSETTING_CIRCLE_SIZE";
const char* const OUTLIER = "USEREYETRACKERSETTING_OUTLIER_FILTER";
const char* const OFFSET = "USEREYETRACKERSETTING_TIME_OFFSET";
const char* const AOI = "USEREYETRACKERSETTING_AOI";
const char* const HEATMAP = "USEREYETRACKERSETTING_HEATMAP_MAX";
const char* const FLAGS = "USEREYETRACKERSETTING_BOOL_VARIABLES";

// A real of the C locale; anything else, or beyond a float, reads as 0.
float Real(const std::vector<wxString>& fields, size_t n)
{
    double v = 0.0;
    // The range is tested before the cast because converting a double beyond float's range is
    // undefined.
    if (n >= fields.size() || !ParseMemberDouble(fields[n], v) ||
        std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return 0.0f;
    return static_cast<float>(v);
}

// The leading whole number of a field; no digits give 0.
int32_t Integer(const std::vector<wxString>& fields, size_t n)
{
    int32_t v = 0;
    if (n >= fields.size() || !ParseLeadingInt(fields[n], v))
        return 0;
    return v;
}

wxString Text(const std::vector<wxString>& fields, size_t n)
{
    return n < fields.size() ? UnescapeGazeField(fields[n]) : wxString();
}

// The line's key: its first field, blanks around it aside. Only the key decides
// what a line is, so that a key name inside a text is never taken for one.
wxString Key(const wxString& line)
{
    // The writer puts a blank after some markers, such as the end of the settings; stripping makes
    // them equal to their constants.
    return LineKey(line, wxS("^")).Strip(wxString::both);
}

void ReadStartTime(const std::vector<wxString>& fields, wxDateTime& time)
{
    wxDateTime parsed;
    bool ok = false;
    // Takes date, time and milliseconds either as separate fields, as WriteSettings puts them out,
    // or as one field split at blanks. Missing milliseconds are passed as an empty text. If
    // parsing fails, the caller's time stays as it was.
    if (fields.size() > 2)
        ok = ParseMemberStartTime(fields[1], fields[2], fields.size() > 3 ? fields[3] : wxString(), parsed);
    else if (fields.size() == 2)
    {
        const std::vector<wxString> parts = SplitTokens(fields[1], wxS(" \t"));
        ok = parts.size() >= 2 &&
             ParseMemberStartTime(parts[0], parts[1], parts.size() > 2 ? parts[2] : wxString(), parsed);
    }
    if (ok)
        time = parsed;
}

// One sample line in the layout of the format version.
GazePointSample ReadSample(const std::vector<wxString>& f, int32_t version)
{
    GazePointSample s;
    // Fields are known by position alone, so the order here must match the sample line in
    // WriteSettings. Version 1 has nine more values: the user text is field 10 in version 2 and
    // field 19 in version 1, counted from 0. A short line gives zeros and an empty text for the
    // rest.
    size_t i = 0;
    for (float* v : {&s.TIME, &s.FPOGX, &s.FPOGY, &s.FPOGS, &s.FPOGD, &s.FPOGID, &s.FPOGV})
        *v = Real(f, i++);
    if (version == 1)
        for (float* v : {&s.LPOGX, &s.LPOGY, &s.LPOGV, &s.RPOGX, &s.RPOGY, &s.RPOGV})
            *v = Real(f, i++);
    for (float* v : {&s.BPOGX, &s.BPOGY, &s.BPOGV})
        *v = Real(f, i++);
    if (version == 1)
        for (float* v : {&s.BKID, &s.BKDUR, &s.BKPMIN})
            *v = Real(f, i++);
    s.USER = Text(f, i++);
    s.LPD = Real(f, i++);
    s.RPD = Real(f, i++);
    return s;
}
} // namespace gaze_block

bool CGazePointData::WriteSettings(wxOutputStream& stream, bool settingsOnly) const
{
    {
        // The text writer is destroyed at the end of this inner block, before the stream is asked
        // for its state.
        wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
        WriteSettings(out, settingsOnly);
    }
    return stream.IsOk();
}

void CGazePointData::WriteSettings(wxCLocaleTextOutputStream& out, bool settingsOnly) const
{
    namespace k = gaze_block;
    CGazeDisplaySettings& user = DisplaySettings();
    const wxString caret = wxS("^");
    const wxString end = wxS("^\n");
    // Clamps as double before the cast, since an out-of-range conversion to an integer is
    // undefined. 1919.9 becomes 1919; infinity and NaN become 0.
    auto truncated = [](float v) {
        if (!std::isfinite(v))
            return int32_t{0};
        return static_cast<int32_t>(std::clamp(static_cast<double>(v), -2147483648.0, 2147483647.0));
    };
    out << wxString(k::BEGIN_SETTINGS) << wxS("\n");
    if (m_start_time.IsValid())
        out << wxString(k::START_TIME) << caret << m_start_time.Format(wxS("%Y-%m-%d^%H:%M:%S^%l")) << wxS("\n");
    // Height goes before width here, and ReadSettings takes fields 3 and 4 in that order.
    out << wxString(k::SCREEN) << caret << truncated(m_origin_x) << caret << truncated(m_origin_y) << caret
        << truncated(m_screen_height) << caret << truncated(m_screen_width) << end;
    out << wxString(k::NAME) << caret << EscapeGazeField(m_tracker_name) << end;
    out << wxString(k::SERIAL) << caret << EscapeGazeField(m_tracker_serial_number) << end;
    out << wxString(k::API) << caret << EscapeGazeField(m_tracker_api) << end;
    out << wxString(k::COMPANY) << caret << EscapeGazeField(m_tracker_company) << end;
    out << wxString(k::SCALING) << caret << static_cast<int32_t>(user.scaling) << end;
    out << wxString(k::DURATION) << caret << static_cast<double>(user.gaze_duration) << end;
    out << wxString(k::CIRCLE) << caret << static_cast<int32_t>(user.circle_size) << end;
    out << wxString(k::OUTLIER) << caret << static_cast<double>(user.outlier_filter) << end;
    out << wxString(k::OFFSET) << caret << static_cast<double>(user.time_offset) << end;
    out << wxString(k::HEATMAP) << caret << static_cast<int32_t>(user.heatmap_max) << end;
    // Updates the shared record even though the method is const. Areas and heat map on with
    // fixations off give 1 + 4 = 5.
    user.packed_flags = (user.show_aoi ? 1 : 0) | (user.show_fixations ? 2 : 0) | (user.show_heatmap ? 4 : 0);
    out << wxString(k::FLAGS) << caret << user.packed_flags << end;
    // Area lines carry no number and the reader fills areas in order of arrival, so unused areas
    // are written too; skipping one would shift those after it.
    for (const CGazeAreaOfInterest& a : user.aoi)
        out << wxString(k::AOI) << caret << a.m_shape << caret << static_cast<double>(a.m_a) << caret
            << static_cast<double>(a.m_b) << caret << static_cast<double>(a.m_c) << caret
            << static_cast<double>(a.m_d) << end;
    out << wxString(k::END_SETTINGS) << wxS(" \n");
    out << wxString(k::BEGIN_DATA_V2) << wxS(" \n");
    // The data markers are written even without samples, so the reader finds an empty data part.
    // m_screen_x and m_screen_y are not stored.
    if (!settingsOnly)
        for (const CGazeSample& s : m_samples)
            out << FormatCLocale("%.3f^%.5f^%.5f^%.3f^%.3f^%.0f^%.0f^%.4f^%.4f^%.0f^", s.m_time, s.m_fixation_x,
                                 s.m_fixation_y, s.m_fixation_start, s.m_fixation_duration, s.m_fixation_number,
                                 s.m_fixation_valid ? 1.0 : 0.0, s.m_x, s.m_y, s.m_gaze_valid ? 1.0 : 0.0)
                << EscapeGazeField(s.m_user_data) << FormatCLocale("^%.3f^%.3f^\n", s.m_left_pupil, s.m_right_pupil);
    out << wxString(k::END_DATA) << wxS(" \n");
}

void CGazePointData::ReadSettings(wxInputStream& stream, CGazeDisplaySettings* user)
{
    namespace k = gaze_block;
    wxCLocaleTextInputStream in(stream, wxS(" \t"), wxConvUTF8);
    auto more = [&]() { return stream.IsOk() && !stream.Eof(); };
    // The settings part.
    int areas = 0;
    // Each line is handled before the stream is tested again, so a last line without a line end
    // still counts. If the end marker is missing, this loop uses up the whole stream and no
    // samples are read.
    while (stream.IsOk())
    {
        const wxString line = in.ReadLine();
        const wxString key = k::Key(line);
        if (key == k::END_SETTINGS)
            break;
        // The order of the tests matters: keys before the test of user belong to the block and are
        // read in both cases, those after it only when a settings record is given. A scaling of
        // 5000 is stored as 100, and one without digits as 1.
        const std::vector<wxString> f = SplitFields(line, '^');
        if (key == k::START_TIME)
            k::ReadStartTime(f, m_start_time);
        else if (key == k::SCREEN)
        {
            m_origin_x = k::Real(f, 1);
            m_origin_y = k::Real(f, 2);
            m_screen_height = k::Real(f, 3);
            m_screen_width = k::Real(f, 4);
        }
        else if (key == k::NAME)
            m_tracker_name = k::Text(f, 1);
        else if (key == k::SERIAL)
            m_tracker_serial_number = k::Text(f, 1);
        else if (key == k::API)
            m_tracker_api = k::Text(f, 1);
        else if (key == k::COMPANY)
            m_tracker_company = k::Text(f, 1);
        else if (!user)
            continue;
        // Whole-number settings are kept within what the set-up dialog offers: a
        // file from elsewhere must not make the display draw a giant picture.
        else if (key == k::SCALING)
            user->scaling = std::clamp(k::Integer(f, 1), 1, 100);
        else if (key == k::CIRCLE)
            user->circle_size = std::clamp(k::Integer(f, 1), 5, 500);
        else if (key == k::HEATMAP)
            user->heatmap_max = std::clamp(k::Integer(f, 1), 1, 100000);
        else if (key == k::DURATION)
            user->gaze_duration = k::Real(f, 1);
        else if (key == k::OUTLIER)
            user->outlier_filter = k::Real(f, 1);
        else if (key == k::OFFSET)
            user->time_offset = k::Real(f, 1);
        else if (key == k::FLAGS)
        {
            user->packed_flags = k::Integer(f, 1);
            user->show_aoi = (user->packed_flags & 1) != 0;
            user->show_fixations = (user->packed_flags & 2) != 0;
            user->show_heatmap = (user->packed_flags & 4) != 0;
        }
        else if (key == k::AOI && areas < AREA_COUNT)
        {
            // Lines beyond the fourth area are passed over, and areas the block does not mention
            // keep their values. An unknown shape becomes SHAPE_NONE, which contains no point.
            CGazeAreaOfInterest& a = user->aoi[static_cast<size_t>(areas++)];
            const int32_t shape = k::Integer(f, 1);
            a.m_shape = shape >= CGazeAreaOfInterest::SHAPE_NONE && shape <= CGazeAreaOfInterest::SHAPE_RECTANGLE
                            ? shape
                            : CGazeAreaOfInterest::SHAPE_NONE;
            a.m_a = k::Real(f, 2);
            a.m_b = k::Real(f, 3);
            a.m_c = k::Real(f, 4);
            a.m_d = k::Real(f, 5);
        }
    }
    // Counts once per read, whichever settings were found, so that each object's next
    // TestAndClearChanged reports a change.
    if (user)
        ++user->generation;
    m_format_version = 2;
    // Cleared before the data marker is looked for, so a block without one leaves no samples
    // rather than the old ones.
    m_samples.clear();
    // The data header decides the layout of the sample lines.
    while (more())
    {
        const wxString key = k::Key(in.ReadLine());
        if (key == k::BEGIN_DATA_V2 || key == k::BEGIN_DATA_V1)
        {
            m_format_version = key == k::BEGIN_DATA_V1 ? 1 : 2;
            break;
        }
    }
    while (more())
    {
        const wxString line = in.ReadLine();
        if (k::Key(line) == k::END_DATA)
            break;
        const GazePointSample s = k::ReadSample(SplitFields(line, '^'), m_format_version);
        // Blank or unreadable lines give a time of 0 and are dropped here, as is a sample at time
        // 0 or below. The conversion is given the screen size, which is why the settings must come
        // before the data.
        if (s.TIME > 0.0f)
            m_samples.push_back(s.ToGazeSample(m_screen_width, m_screen_height));
    }
}

wxString CGazePointData::SettingsText(bool settingsOnly) const
{
    wxMemoryOutputStream out;
    WriteSettings(out, settingsOnly);
    const wxStreamBuffer* buffer = out.GetOutputStreamBuffer();
    // The buffer has no closing zero, so the number of bytes written is passed along.
    return wxString::FromUTF8(static_cast<const char*>(buffer->GetBufferStart()), buffer->GetIntPosition());
}

void CGazePointData::ReadSettingsText(const wxString& text, CGazeDisplaySettings* user)
{
    // The memory stream reads straight from this buffer, which must therefore outlive it. The
    // length is in UTF-8 bytes, not characters.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    wxMemoryInputStream in(utf8.data(), utf8.length());
    ReadSettings(in, user);
}
