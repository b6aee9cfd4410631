// The eye tracker's record lines as the session hands them on: taken from the
// link (CEyeTrackerLink::TakeRecords) and parsed by the gaze data, each kept
// sample written as a line of the capture file.
// Input: byte 0 bit 0 the record layout (set: version 1, with the left, right
// and blink attributes), bits 1 to 7 how many capture lines the file takes
// before it fails (0: it never fails); then the tracker's bytes.
#include "FuzzSupport.h"

#include "computed/GazePointData.h"
#include "devices/eyetracker/EyeTrackerLink.h"

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <string>

namespace
{
// A capture file that takes `lines` lines (0: any number), then fails.
class CLimitedBuffer : public std::stringbuf
{
public:
    explicit CLimitedBuffer(int lines) : m_lines(lines) {}
    int Lines() const { return m_taken; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        if (m_lines > 0 && m_taken >= m_lines)
            return 0;
        m_taken += static_cast<int>(std::count(s, s + n, '\n'));
        return std::stringbuf::xsputn(s, n);
    }

private:
    const int m_lines;
    int m_taken = 0;
};

// The capture line's fields: time, four of the fixation, its number and valid
// flag, the gaze position and its flag, the user data, the two pupils.
constexpr long CAPTURE_CARETS = 13;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size > 0)
    {
        CGazePointData gaze;
        gaze.m_format_version = (data[0] & 1) != 0 ? 1 : 2;
        gaze.SetScreen(0.0f, 0.0f, 1280.0f, 1024.0f);
        CEyeTrackerLink link;
        link.TakeBytes(reinterpret_cast<const char*>(data) + 1, size - 1);
        wxString text;
        const size_t lines = link.TakeRecords(text);
        CLimitedBuffer buffer(data[0] >> 1);
        std::ostream capture(&buffer);
        const CGazePointData::SParse report = gaze.ParseRecords(text, &capture);
        if (report.kept < 0 || report.dropped < 0 || report.refused < 0)
            vgf::fuzz::Fail("a negative count");
        if (static_cast<size_t>(report.kept) != gaze.m_samples.size())
            vgf::fuzz::Fail("kept samples and samples appended differ");
        if ((report.refused > 0) == report.first_error.empty())
            vgf::fuzz::Fail("a refusal without its reason, or a reason without a refusal");
        const size_t records = static_cast<size_t>(report.kept) + report.dropped + report.refused;
        size_t opened = 0;
        for (size_t at = text.find(wxS("<REC")); at != wxString::npos; at = text.find(wxS("<REC"), at + 1))
            ++opened;
        if (records > opened)
            vgf::fuzz::Fail("more records than \"<REC\" in the text");
        // Each line the link hands on starts with a record.
        if (records < lines)
            vgf::fuzz::Fail(std::to_string(lines) + " record lines gave " + std::to_string(records) + " records");
        // Each kept sample is one whole capture line: a caret or a line end in
        // its user data would split it.
        if (buffer.Lines() != report.kept)
            vgf::fuzz::Fail("capture lines and kept samples differ");
        std::istringstream in(buffer.str());
        for (std::string line; std::getline(in, line);)
            if (std::count(line.begin(), line.end(), '^') != CAPTURE_CARETS)
                vgf::fuzz::Fail("a capture line of another number of fields: " + line.substr(0, 200));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
