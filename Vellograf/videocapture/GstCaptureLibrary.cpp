// The capture library on GStreamer. Sources are the v4l2 cameras found by the
// device monitor, a test picture and a test tone; a session turns its graph
// of nodes into one pipeline. Only element factories named here are made, so
// nothing a file or a user types chooses what code is loaded.
#include "videocapture/CaptureLibrary.h"

#include <gst/gst.h>
#include <pugixml.hpp>

#include <wx/string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <sys/stat.h>

const wchar_t* const CAPTURE_TEST_PATTERN_LINK = L"vgf:test-pattern";
const wchar_t* const CAPTURE_TEST_TONE_LINK = L"vgf:test-tone";

// Copies row by row because the source rows may be padded while the stored picture is tight: at a
// width of 321 a row holds 963 bytes, though the next one starts 964 bytes further on. `rgb` must
// hold stride times height bytes. A frame that was not taken yet is overwritten, so the newest one
// wins.
void CCaptureFrameSlot::Put(const uint8_t* rgb, int width, int height, size_t stride)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t row = static_cast<size_t>(width) * 3;
        m_rgb.resize(row * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            std::copy_n(rgb + static_cast<size_t>(y) * stride, row, m_rgb.data() + static_cast<size_t>(y) * row);
        m_width = width;
        m_height = height;
        m_new = true;
    }
    // Counted after the lock is released; the release order pairs with the acquire in
    // GetFrameCount, so whoever sees the new count finds this frame, or a newer one, in the slot.
    m_count.fetch_add(1, std::memory_order_release);
}

bool CCaptureFrameSlot::Take(std::vector<uint8_t>& rgb, int& width, int& height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without a new frame the caller's picture and size stay as they were.
    if (!m_new)
        return false;
    // A copy, not a move, so the slot keeps its buffer and the next Put of the same size need not
    // allocate.
    rgb = m_rgb;
    width = m_width;
    height = m_height;
    m_new = false;
    return true;
}

// Every file output node made by one call writes into the same file.
struct CCaptureFileTarget
{
    // UTF-8, as the file sink takes it. The object's address also serves as the key under which a
    // session finds the muxer for this file.
    std::string path;
};

// A plain description of one step of the graph; no GStreamer element exists until a session is
// built from it. Which fields count depends on `kind`: a source uses link, type and downstream, a
// window its slot, a file output its file, an encoder its codec, mode value and downstream, and a
// spreader only downstream. Nodes own what follows them and never what comes before, so handles
// held by the source nodes keep the whole graph alive.
class CCaptureNode
{
public:
    enum class Kind
    {
        Source,
        Window,
        FileOutput,
        Encoder,
        Spreader
    };
    Kind kind = Kind::Source;
    std::wstring link;
    CaptureMediaTypePtr type;
    std::vector<CaptureNodePtr> downstream;
    CaptureWindowPtr window;
    std::shared_ptr<CCaptureFileTarget> file;
    ECaptureEncoder encoder = ECaptureEncoder::H264;
    // Kept as the caller gave it; the limit of 100 is applied when the encoder element is set up.
    uint32_t modeValue = 50;
};

// Only remembers which codec was asked for and found installed. The encoder element itself is made
// later, once for each encoder node in a session.
class CCaptureEncoderFactory
{
public:
    ECaptureEncoder encoder = ECaptureEncoder::H264;
};

namespace GstCaptureLibraryFile
{
std::string ToUtf8(const std::wstring& text)
{
    return std::string(wxString(text).utf8_str());
}

std::wstring FromUtf8(const std::string& text)
{
    // wxWidgets returns an empty string for bytes that are not valid UTF-8, so such a name or path
    // comes out empty.
    return wxString::FromUTF8(text.c_str()).ToStdWstring();
}

// Starts GStreamer once for the process. The outcome and its reason are kept in statics, so later
// calls repeat the first answer, and a failed start is not tried again.
bool InitGStreamer(std::wstring& error)
{
    static std::once_flag once;
    static bool ok = false;
    static std::wstring reason;
    std::call_once(once, [] {
        GError* err = nullptr;
        // The checking form of the call reports a failure instead of ending the program, as
        // gst_init would.
        ok = gst_init_check(nullptr, nullptr, &err) != FALSE;
        if (!ok)
            reason = L"GStreamer could not be started: " + FromUtf8(err != nullptr ? err->message : "unknown reason");
        if (err != nullptr)
            g_error_free(err);
    });
    error = reason;
    return ok;
}

bool HasElement(const char* name)
{
    // Looks only in the registry and makes no element. The factory comes with a reference that has
    // to be given back.
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory == nullptr)
        return false;
    gst_object_unref(factory);
    return true;
}

// One source as the library describes it.
struct SSourceInfo
{
    std::wstring link;
    std::wstring name;
    bool video = true;
    std::vector<std::string> caps; // one per media type, in description order
};

// The whole text has to match: "/dev/video0" and "/dev/video12" pass, "/dev/video1234" and
// "/dev/video0/x" do not. The path must also be a character device at this moment, so a camera
// that was unplugged since the listing is refused.
bool IsCameraLink(const std::wstring& link)
{
    static const std::wregex pattern(L"/dev/video[0-9]{1,3}");
    if (!std::regex_match(link, pattern))
        return false;
    struct stat st{};
    return ::stat(ToUtf8(link).c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The position in this list is the media type number that callers pass back, so type 1 is 640 by
// 480. Reordering the sizes changes what a stored number means.
std::vector<std::string> TestPatternTypes()
{
    std::vector<std::string> types;
    const int sizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720}};
    for (const auto& s : sizes)
        types.push_back("video/x-raw,format=I420,width=" + std::to_string(s[0]) + ",height=" + std::to_string(s[1]) +
                        ",framerate=30/1");
    return types;
}

// The S16LE format here is what the fixed 16 bits in AddMediaType describe.
std::vector<std::string> TestToneTypes()
{
    return {"audio/x-raw,format=S16LE,layout=interleaved,channels=1,rate=44100",
            "audio/x-raw,format=S16LE,layout=interleaved,channels=1,rate=48000"};
}

// Fixed video types of one caps structure; a list of frame rates gives one type each.
void AddCameraTypes(const GstStructure* s, std::vector<std::string>& types)
{
    const char* name = gst_structure_get_name(s);
    if (std::string(name) != "video/x-raw" && std::string(name) != "image/jpeg")
        return;
    int width = 0;
    int height = 0;
    // The getters fail for a range or a list, so a structure without one definite width and height
    // adds no type.
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return;
    // Null when the structure names no single format, as is usual for JPEG; the caps text then
    // simply leaves it out.
    const char* format = gst_structure_get_string(s, "format");
    std::vector<std::pair<int, int>> rates;
    // The rate may be a single fraction or a list of them. Any other form, such as a range, leaves
    // `rates` empty and so adds no type.
    const GValue* rate = gst_structure_get_value(s, "framerate");
    if (rate != nullptr && GST_VALUE_HOLDS_FRACTION(rate))
        rates.emplace_back(gst_value_get_fraction_numerator(rate), gst_value_get_fraction_denominator(rate));
    else if (rate != nullptr && GST_VALUE_HOLDS_LIST(rate))
    {
        for (guint i = 0; i < gst_value_list_get_size(rate); ++i)
        {
            const GValue* r = gst_value_list_get_value(rate, i);
            if (GST_VALUE_HOLDS_FRACTION(r))
                rates.emplace_back(gst_value_get_fraction_numerator(r), gst_value_get_fraction_denominator(r));
        }
    }
    for (const auto& [num, den] : rates)
    {
        // Drops rates such as 0/1, which GStreamer uses for a variable rate and which would give
        // no fixed type.
        if (num <= 0 || den <= 0)
            continue;
        std::string caps = std::string(name);
        if (format != nullptr)
            caps += std::string(",format=") + format;
        caps += ",width=" + std::to_string(width) + ",height=" + std::to_string(height) +
                ",framerate=" + std::to_string(num) + "/" + std::to_string(den);
        // Structures can differ in fields that are not copied here and yield the same text twice;
        // only the first is kept, in the order found.
        if (std::find(types.begin(), types.end(), caps) == types.end())
            types.push_back(caps);
    }
}

// Lists the cameras first and then the two test sources. If the monitor cannot start, or finds
// nothing, the test sources are still there, so the list is never empty.
std::vector<SSourceInfo> EnumerateSources()
{
    std::vector<SSourceInfo> sources;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    if (gst_device_monitor_start(monitor))
    {
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* d = devices; d != nullptr; d = d->next)
        {
            GstDevice* device = GST_DEVICE(d->data);
            GstStructure* props = gst_device_get_properties(device);
            // The path points into `props`, so `props` may be freed only after its last use below.
            const char* path = props != nullptr ? gst_structure_get_string(props, "device.path") : nullptr;
            if (path != nullptr && IsCameraLink(FromUtf8(path)))
            {
                SSourceInfo info;
                info.link = FromUtf8(path);
                gchar* display = gst_device_get_display_name(device);
                info.name = FromUtf8(display != nullptr ? display : path);
                g_free(display);
                // A camera without caps, or with none that can be used, is still listed, but with
                // no media types.
                if (GstCaps* caps = gst_device_get_caps(device))
                {
                    for (guint i = 0; i < gst_caps_get_size(caps); ++i)
                        AddCameraTypes(gst_caps_get_structure(caps, i), info.caps);
                    gst_caps_unref(caps);
                }
                sources.push_back(std::move(info));
            }
            if (props != nullptr)
                gst_structure_free(props);
        }
        // The list and the devices in it both belong to the caller, so each device is released
        // along with the list.
        g_list_free_full(devices, gst_object_unref);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);

    sources.push_back({CAPTURE_TEST_PATTERN_LINK, L"Test pattern (no camera)", true, TestPatternTypes()});
    sources.push_back({CAPTURE_TEST_TONE_LINK, L"Test tone (no microphone)", false, TestToneTypes()});
    return sources;
}

// Writes an Attribute with its Name and a SingleValue child that carries the Value, the shape in
// which SourceEntry looks up links and names. pugixml copies the strings, so temporaries may be
// passed in.
void AddAttribute(pugi::xml_node block, const char* name, const std::string& value)
{
    pugi::xml_node attribute = block.append_child("Attribute");
    attribute.append_attribute("Name") = name;
    attribute.append_child("SingleValue").append_attribute("Value") = value.c_str();
}

void AddMediaType(pugi::xml_node list, size_t index, const std::string& capsText)
{
    pugi::xml_node type = list.append_child("MediaType");
    // The same number that GetSourceOutputMediaType takes, as both count through the source's caps
    // list.
    type.append_attribute("Index") = static_cast<unsigned>(index);
    GstCaps* caps = gst_caps_from_string(capsText.c_str());
    // Caps that cannot be read leave an element with only its Index, so the numbers of the types
    // after it do not shift.
    if (caps == nullptr || gst_caps_get_size(caps) == 0)
    {
        if (caps != nullptr)
            gst_caps_unref(caps);
        return;
    }
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int a = 0;
    int b = 0;
    if (gst_structure_get_int(s, "width", &a) && gst_structure_get_int(s, "height", &b))
    {
        pugi::xml_node item = type.append_child("MediaTypeItem");
        item.append_attribute("Name") = "MF_MT_FRAME_SIZE";
        pugi::xml_node parts = item.append_child("Value.ValueParts");
        pugi::xml_node w = parts.append_child("ValuePart");
        // Title has to be added before Value, because VideoText reads the two by position.
        w.append_attribute("Title") = "Width";
        w.append_attribute("Value") = a;
        pugi::xml_node h = parts.append_child("ValuePart");
        h.append_attribute("Title") = "Height";
        h.append_attribute("Value") = b;
    }
    if (gst_structure_get_fraction(s, "framerate", &a, &b) && b > 0)
    {
        pugi::xml_node item = type.append_child("MediaTypeItem");
        item.append_attribute("Name") = "MF_MT_FRAME_RATE";
        // A whole rate is written plainly, 30/1 as "30"; others keep the fraction, as in
        // "30000/1001".
        const std::string rate = b == 1 ? std::to_string(a) : std::to_string(a) + "/" + std::to_string(b);
        item.append_child("RatioValue").append_attribute("Value") = rate.c_str();
    }
    // Only audio caps have a "rate" field, so video types skip this block. The rate item goes
    // first because AudioText adds the unit together with the bits.
    if (gst_structure_get_int(s, "rate", &a))
    {
        pugi::xml_node item = type.append_child("MediaTypeItem");
        item.append_attribute("Name") = "MF_MT_AUDIO_SAMPLES_PER_SECOND";
        item.append_child("SingleValue").append_attribute("Value") = a;
        item = type.append_child("MediaTypeItem");
        item.append_attribute("Name") = "MF_MT_AUDIO_BITS_PER_SAMPLE";
        item.append_child("SingleValue").append_attribute("Value") = 16;
    }
    gst_caps_unref(caps);
}

std::wstring DescribeSources(const std::vector<SSourceInfo>& sources)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Sources");
    for (const SSourceInfo& source : sources)
    {
        pugi::xml_node node = root.append_child("Source");
        pugi::xml_node attributes = node.append_child("Source.Attributes");
        AddAttribute(attributes,
                     source.video ? "MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK"
                                  : "MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_SYMBOLIC_LINK",
                     ToUtf8(source.link));
        AddAttribute(attributes, "MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME", ToUtf8(source.name));
        pugi::xml_node stream = node.append_child("PresentationDescriptor").append_child("StreamDescriptor");
        // The reader compares this text exactly with "0", and stream 0 is also the only one
        // GetSourceOutputMediaType accepts.
        stream.append_attribute("Index") = "0";
        stream.append_attribute("MajorType") = source.video ? "Video" : "Audio";
        pugi::xml_node types = stream.append_child("MediaTypes");
        for (size_t i = 0; i < source.caps.size(); ++i)
            AddMediaType(types, i, source.caps[i]);
    }
    std::ostringstream text;
    // Without an encoding argument pugixml writes UTF-8, which is what the conversion on the next
    // line expects.
    doc.save(text, "", pugi::format_raw);
    return FromUtf8(text.str());
}

// The new element has a floating reference, which gst_bin_add takes over; until then the caller
// has to release it if it is not used.
GstElement* Make(const char* factory, std::wstring& error)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    // An earlier text is kept, so when several elements are missing the user reads about the first
    // one.
    if (element == nullptr && error.empty())
        error = L"The GStreamer element \"" + FromUtf8(factory) + L"\" is not installed.";
    return element;
}

// Runs one node graph as one GStreamer pipeline. Build comes first and makes all elements, Start
// sets them going, Stop finishes the file and Close releases the pipeline. A recording has to go
// through Stop before Close, since only Stop sends the end of stream. The session holds the source
// nodes, and through them the whole graph, for as long as it lives.
class CGstCaptureSession : public ICaptureSession
{
public:
    explicit CGstCaptureSession(std::vector<CaptureNodePtr> sources) : m_sources(std::move(sources)) {}
    // Also frees a pipeline that Build left half made.
    ~CGstCaptureSession() override { Close(); }

    // Builds the pipeline; false with the reason in the error.
    bool Build()
    {
        // Owns every element added to it, so the raw element pointers in this class are valid only
        // until Close.
        m_pipeline = gst_pipeline_new("vgf-capture");
        for (const CaptureNodePtr& source : m_sources)
            if (!BuildSource(*source))
                return false;
        return true;
    }

    // The start position is ignored. On failure the pipeline goes back to the null state and
    // m_error holds a reason.
    int32_t Start(int64_t) override
    {
        if (m_pipeline == nullptr)
            return CAPTURE_E_FAIL;
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        {
            // The elements often post a more exact reason on the bus, so that is looked for before
            // the general text is used.
            TakeBusError(0);
            if (m_error.empty())
                m_error = L"The capture could not be started.";
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            return CAPTURE_E_FAIL;
        }
        GstState state = GST_STATE_NULL;
        // Playing is reached asynchronously, so this waits up to ten seconds for the outcome. A
        // start still under way by then does not count as a failure and the session is treated as
        // running. The bus is read as well, since an error may be posted without the state change
        // failing.
        if (gst_element_get_state(m_pipeline, &state, nullptr, 10 * GST_SECOND) == GST_STATE_CHANGE_FAILURE ||
            TakeBusError(0))
        {
            if (m_error.empty())
                m_error = L"The capture could not be started.";
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            return CAPTURE_E_FAIL;
        }
        m_running = true;
        return CAPTURE_OK;
    }

    int32_t Stop() override
    {
        // Nothing to finish: a session that never started, or was stopped already, reports
        // success.
        if (m_pipeline == nullptr || !m_running)
            return CAPTURE_OK;
        m_running = false;
        // The end of stream travels through the muxer, which then writes the
        // file's index: without it the file would not play.
        gst_element_send_event(m_pipeline, gst_event_new_eos());
        GstBus* bus = gst_element_get_bus(m_pipeline);
        int32_t result = CAPTURE_OK;
        // The pipeline posts its end of stream only after all its sinks have seen it, the file
        // sink among them, so nothing may be shut down earlier. The wait ends at the first of the
        // end, an error or 20 seconds; other messages are dropped.
        if (GstMessage* msg = gst_bus_timed_pop_filtered(
                bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)))
        {
            if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR)
            {
                KeepError(msg);
                result = CAPTURE_E_FAIL;
            }
            gst_message_unref(msg);
        }
        else
        {
            m_error = L"The capture did not finish its file in time.";
            result = CAPTURE_E_FAIL;
        }
        gst_object_unref(bus);
        // Done on each of the three outcomes; going to the null state also closes the file.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        return result;
    }

    int32_t Close() override
    {
        if (m_pipeline != nullptr)
        {
            // GStreamer requires elements to be in the null state before their last reference
            // goes. Clearing the pointer makes a second Close, such as the destructor's, harmless.
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
            m_pipeline = nullptr;
        }
        m_running = false;
        return CAPTURE_OK;
    }

    std::wstring GetLastError() const override
    {
        // Errors wait on the bus until somebody asks, so asking fetches the next one. The cast is
        // needed because that stores the text in m_error. Once the session has stopped, the last
        // text is simply returned.
        if (m_pipeline != nullptr && m_running)
            const_cast<CGstCaptureSession*>(this)->TakeBusError(0);
        return m_error;
    }

    // Public so that CreateSession can copy the reason after a failed Build.
    std::wstring m_error;

private:
    // The window's slot as the streaming thread receives it. GLib's own locks hand
    // the pipeline to that thread and the thread sanitizer cannot see them; the
    // flag makes the hand-over of what the GUI thread built one it can.
    struct CPreviewTarget
    {
        explicit CPreviewTarget(CaptureWindowPtr slot) : window(std::move(slot))
        {
            // Set last, after the window is in place; the acquire in OnPreviewSample then sees a
            // complete object.
            published.store(true, std::memory_order_release);
        }
        CaptureWindowPtr window;
        std::atomic<bool> published{false};
    };

    // The capture's streaming thread: the frame goes into the window's slot.
    static GstFlowReturn OnPreviewSample(GstElement* sink, gpointer data)
    {
        // Owned by the signal connection, whose destroy callback deletes it, so it is not freed
        // here.
        auto* target = static_cast<CPreviewTarget*>(data);
        if (!target->published.load(std::memory_order_acquire))
            return GST_FLOW_OK;
        GstSample* sample = nullptr;
        // The sample comes with a reference of its own. Null means there is nothing to show, for
        // instance at the end of the stream.
        g_signal_emit_by_name(sink, "pull-sample", &sample);
        if (sample == nullptr)
            return GST_FLOW_OK;
        // Caps and buffer are borrowed from the sample, which is why it is released last.
        GstCaps* caps = gst_sample_get_caps(sample);
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        int width = 0;
        int height = 0;
        GstMapInfo map;
        if (caps != nullptr && buffer != nullptr && gst_caps_get_size(caps) > 0 &&
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "width", &width) &&
            gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height) && width > 0 && height > 0 &&
            gst_buffer_map(buffer, &map, GST_MAP_READ))
        {
            // RGB rows are padded to four bytes.
            const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
            // Put reads full padded rows, so a buffer that is too short is skipped. At 320 by 240
            // the stride is 960 bytes and 230400 bytes are needed.
            if (map.size >= stride * static_cast<size_t>(height))
                target->window->Put(map.data, width, height, stride);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        // A frame that could not be used still counts as handled; an error here would stop the
        // stream for the file as well.
        return GST_FLOW_OK;
    }

    // Replaces any earlier text. GStreamer hands over both the error and the debug string, so both
    // are freed, though only the message is kept.
    void KeepError(GstMessage* msg)
    {
        GError* err = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(msg, &err, &debug);
        m_error = FromUtf8(err != nullptr ? err->message : "capture error");
        if (err != nullptr)
            g_error_free(err);
        g_free(debug);
    }

    // Takes one error at most and waits up to `wait` for it, where 0 only looks. Messages of other
    // kinds that lie before it are discarded, so this must not run while somebody still needs an
    // end of stream from the bus.
    bool TakeBusError(GstClockTime wait)
    {
        GstBus* bus = gst_element_get_bus(m_pipeline);
        GstMessage* msg = gst_bus_timed_pop_filtered(bus, wait, GST_MESSAGE_ERROR);
        gst_object_unref(bus);
        if (msg == nullptr)
            return false;
        KeepError(msg);
        gst_message_unref(msg);
        return true;
    }

    bool Add(GstElement* element)
    {
        // Make has already noted which element is missing, so no text is set here.
        if (element == nullptr)
            return false;
        gst_bin_add(GST_BIN(m_pipeline), element);
        return true;
    }

    // Adds all the elements before linking any, because GStreamer joins only elements that share a
    // parent. They are joined in list order.
    bool Chain(std::initializer_list<GstElement*> elements)
    {
        for (GstElement* e : elements)
            if (!Add(e))
            {
                // Those not added are ours to free.
                for (GstElement* rest : elements)
                    if (rest != nullptr && GST_OBJECT_PARENT(rest) == nullptr)
                        gst_object_unref(rest);
                return false;
            }
        GstElement* previous = nullptr;
        for (GstElement* e : elements)
        {
            if (previous != nullptr && !gst_element_link(previous, e))
            {
                m_error = L"The capture elements could not be joined.";
                return false;
            }
            previous = e;
        }
        return true;
    }

    // Restricts what may pass to the given caps, which makes the neighbouring elements settle on
    // exactly that format.
    GstElement* CapsFilter(const std::string& capsText)
    {
        GstElement* filter = Make("capsfilter", m_error);
        if (filter == nullptr)
            return nullptr;
        GstCaps* caps = gst_caps_from_string(capsText.c_str());
        g_object_set(filter, "caps", caps, nullptr);
        // The filter took its own reference when the property was set, so the one from parsing is
        // given back.
        gst_caps_unref(caps);
        return filter;
    }

    // Makes the source element for the node's link, pins it to the chosen media type and then
    // builds every branch behind it. An unknown link, a missing element or a branch that fails
    // ends the whole build.
    bool BuildSource(const CCaptureNode& node)
    {
        GstElement* source = nullptr;
        if (node.link == CAPTURE_TEST_PATTERN_LINK)
        {
            source = Make("videotestsrc", m_error);
            if (source != nullptr)
            {
                // A live source produces its data in real time, as a camera does, instead of as
                // fast as the pipeline can take it.
                g_object_set(source, "is-live", TRUE, nullptr);
                // Colour bars that move: the user sees at once that the picture is live.
                gst_util_set_object_arg(G_OBJECT(source), "pattern", "smpte");
                g_object_set(source, "horizontal-speed", 2, nullptr);
            }
        }
        else if (node.link == CAPTURE_TEST_TONE_LINK)
        {
            source = Make("audiotestsrc", m_error);
            if (source != nullptr)
                g_object_set(source, "is-live", TRUE, "volume", 0.1, nullptr);
        }
        else if (IsCameraLink(node.link))
        {
            source = Make("v4l2src", m_error);
            if (source != nullptr)
                g_object_set(source, "device", ToUtf8(node.link).c_str(), nullptr);
        }
        else
            m_error = L"Unknown capture source \"" + node.link + L"\".";
        if (source == nullptr || node.type == nullptr)
        {
            // Not in the pipeline yet, so nobody else would release it.
            if (source != nullptr)
                gst_object_unref(source);
            return false;
        }
        GstElement* filter = CapsFilter(node.type->caps);
        GstElement* last = filter;
        if (!Chain({source, filter}))
            return false;
        // Tests for a prefix, so "image/jpeg,width=640,..." matches. Such frames are compressed,
        // while the converters further down take raw video.
        if (node.type->caps.rfind("image/jpeg", 0) == 0)
        {
            GstElement* decoder = Make("jpegdec", m_error);
            if (!Chain({filter, decoder}))
                return false;
            last = decoder;
        }
        for (const CaptureNodePtr& next : node.downstream)
            if (next == nullptr || !BuildBranch(*next, last))
                return false;
        return true;
    }

    // Both elements must already be in the pipeline. For a tee or a muxer, linking also requests a
    // new pad, so each call adds one more branch or stream.
    bool LinkTo(GstElement* upstream, GstElement* first)
    {
        if (gst_element_link(upstream, first))
            return true;
        m_error = L"The capture elements could not be joined.";
        return false;
    }

    // Builds the elements for one node behind `upstream` and calls itself for the nodes after it,
    // so the graph is made depth first.
    bool BuildBranch(const CCaptureNode& node, GstElement* upstream)
    {
        // Every node begins with a queue, which gives what follows a thread of its own. Behind a
        // tee this is essential: without it one branch could block the other.
        GstElement* queue = Make("queue", m_error);
        if (!Add(queue) || !LinkTo(upstream, queue))
            return false;
        switch (node.kind)
        {
        case CCaptureNode::Kind::Window:
        {
            // A small RGB picture, newest frame only: the window must never hold the capture up.
            GstElement* convert = Make("videoconvert", m_error);
            GstElement* scale = Make("videoscale", m_error);
            GstElement* filter = CapsFilter("video/x-raw,format=RGB,width=320,height=240,pixel-aspect-ratio=1/1");
            GstElement* sink = Make("appsink", m_error);
            if (!Chain({convert, scale, filter, sink}) || !LinkTo(queue, convert))
                return false;
            // Two waiting pictures at most; "downstream" leaking throws out the oldest when a new
            // one arrives, so the upstream side never waits for the preview.
            g_object_set(queue, "max-size-buffers", 2u, nullptr);
            gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
            // The sink hands out a frame as soon as it arrives, not at its clock time, and keeps a
            // single one, replacing it if it was not fetched.
            g_object_set(sink, "emit-signals", TRUE, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
            // Shares ownership of the slot, so a frame arriving after the window has gone still
            // has somewhere to land.
            auto* target = new CPreviewTarget(node.window);
            g_signal_connect_data(sink, "new-sample", G_CALLBACK(&CGstCaptureSession::OnPreviewSample), target,
                                  [](gpointer data, GClosure*) { delete static_cast<CPreviewTarget*>(data); },
                                  static_cast<GConnectFlags>(0));
            return true;
        }
        case CCaptureNode::Kind::Spreader:
        {
            GstElement* tee = Make("tee", m_error);
            if (!Add(tee) || !LinkTo(queue, tee))
                return false;
            // Each branch gets its own pad on the tee and so sees the whole stream.
            for (const CaptureNodePtr& next : node.downstream)
                if (next == nullptr || !BuildBranch(*next, tee))
                    return false;
            return true;
        }
        case CCaptureNode::Kind::Encoder:
        {
            GstElement* last = nullptr;
            if (node.encoder == ECaptureEncoder::H264)
            {
                // 4:2:0 keeps the file playable everywhere.
                GstElement* convert = Make("videoconvert", m_error);
                GstElement* filter = CapsFilter("video/x-raw,format=I420");
                GstElement* encoder = Make("x264enc", m_error);
                if (!Chain({convert, filter, encoder}) || !LinkTo(queue, convert))
                    return false;
                gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
                gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
                // Encodes at a constant quantizer, so the value set below decides the quality and
                // the bit rate follows the picture.
                gst_util_set_object_arg(G_OBJECT(encoder), "pass", "quant");
                // Mode value 0 to 100: the higher, the better the picture.
                const guint quality = std::min<uint32_t>(node.modeValue, 100);
                // A lower quantizer means a better picture: mode value 0 gives 51, 50 gives 51 -
                // 20 = 31 and 100 gives 10. The limit of 100 matters, because the sum is unsigned
                // and would wrap for large values. At least every 60th frame is a key frame, which
                // is two seconds at 30 frames.
                g_object_set(encoder, "quantizer", static_cast<guint>(51 - quality * 41 / 100), "key-int-max", 60u,
                             nullptr);
                last = encoder;
            }
            else
            {
                GstElement* convert = Make("audioconvert", m_error);
                GstElement* resample = Make("audioresample", m_error);
                GstElement* encoder = Make("avenc_aac", m_error);
                if (!Chain({convert, resample, encoder}) || !LinkTo(queue, convert))
                    return false;
                // Grows evenly with the mode value: 0 gives 64000 bits a second, 50 gives 128000
                // and 100 gives 192000.
                const gint bitrate = 64000 + static_cast<gint>(std::min<uint32_t>(node.modeValue, 100)) * 1280;
                g_object_set(encoder, "bitrate", bitrate, nullptr);
                last = encoder;
            }
            // The encoded stream goes on to whatever follows the encoder, normally a file output
            // node.
            for (const CaptureNodePtr& next : node.downstream)
                if (next == nullptr || !BuildBranch(*next, last))
                    return false;
            return true;
        }
        case CCaptureNode::Kind::FileOutput:
        {
            // Picture and sound nodes of one file reach the same muxer here, each linked to its
            // own pad.
            GstElement* mux = FileMuxer(node.file);
            return mux != nullptr && LinkTo(queue, mux);
        }
        case CCaptureNode::Kind::Source:
            break;
        }
        // Only a source node gets here. CreateSourceNode does not look at the kind of its
        // downstream node, so a source in the wrong place is found at this point.
        m_error = L"A capture source cannot follow another node.";
        return false;
    }

    // Makes the muxer and file sink for a target on first use and returns the same muxer
    // afterwards. With an H.264 and an AAC node from one CreateFileOutputNodes call, the first
    // creates the pair and the second finds it, so both streams end up in one MP4 file.
    GstElement* FileMuxer(const std::shared_ptr<CCaptureFileTarget>& target)
    {
        if (target == nullptr)
            return nullptr;
        auto found = m_muxers.find(target.get());
        if (found != m_muxers.end())
            return found->second;
        GstElement* mux = Make("mp4mux", m_error);
        GstElement* sink = Make("filesink", m_error);
        if (!Chain({mux, sink}))
            return nullptr;
        g_object_set(sink, "location", target->path.c_str(), nullptr);
        m_muxers[target.get()] = mux;
        return mux;
    }

    // Keeps the file targets alive too, so their addresses stay unique as keys in m_muxers.
    std::vector<CaptureNodePtr> m_sources;
    // The muxers belong to the pipeline; the map only points to them.
    std::map<const CCaptureFileTarget*, GstElement*> m_muxers;
    GstElement* m_pipeline = nullptr;
    // True only between a Start that worked and the next Stop or Close.
    bool m_running = false;
};

// Checks requests and hands out node descriptions, and leaves all pipeline work to the session. It
// remembers the latest source listing, because links and media type numbers are looked up in it,
// and the reason the last session could not be built.
class CGstCaptureLibrary : public ICaptureLibrary
{
public:
    int32_t GetSourceDescription(std::wstring& xml) override
    {
        // Stored before it is described, so the type numbers in the text fit the lookups that
        // follow.
        m_sources = EnumerateSources();
        xml = DescribeSources(m_sources);
        return CAPTURE_OK;
    }

    int32_t GetSourceOutputMediaType(const std::wstring& link, uint32_t stream, uint32_t mediaType,
                                     CaptureMediaTypePtr& out) override
    {
        const SSourceInfo* source = Find(link);
        if (source == nullptr || stream != 0 || mediaType >= source->caps.size())
            return CAPTURE_E_INVALIDARG;
        // Marked as not compressed even for a JPEG camera, since the session decodes those frames
        // right behind the source.
        out = std::make_shared<CCaptureMediaType>(CCaptureMediaType{source->video, false, source->caps[mediaType]});
        return CAPTURE_OK;
    }

    int32_t CreateSourceNode(const std::wstring& link, uint32_t stream, uint32_t mediaType,
                             const CaptureNodePtr& downstream, CaptureNodePtr& out) override
    {
        CaptureMediaTypePtr type;
        // Reuses the lookup as its check of link, stream and number. The node keeps the caps
        // themselves, so a later listing cannot change what it records.
        const int32_t result = GetSourceOutputMediaType(link, stream, mediaType, type);
        if (CaptureFailed(result) || downstream == nullptr)
            return CaptureFailed(result) ? result : CAPTURE_E_INVALIDARG;
        auto node = std::make_shared<CCaptureNode>();
        node->kind = CCaptureNode::Kind::Source;
        node->link = link;
        node->type = type;
        node->downstream.push_back(downstream);
        out = node;
        return CAPTURE_OK;
    }

    int32_t CreateWindowOutputNode(const CaptureWindowPtr& window, CaptureNodePtr& out) override
    {
        if (window == nullptr)
            return CAPTURE_E_INVALIDARG;
        // Asked now, so a missing element shows when the node is made and not only when the
        // session is built.
        if (!HasElement("appsink"))
            return CAPTURE_E_NOTFOUND;
        auto node = std::make_shared<CCaptureNode>();
        node->kind = CCaptureNode::Kind::Window;
        node->window = window;
        out = node;
        return CAPTURE_OK;
    }

    int32_t CreateFileOutputNodes(const std::vector<CaptureMediaTypePtr>& compressed, const std::wstring& file,
                                  std::vector<CaptureNodePtr>& out) override
    {
        if (compressed.empty() || file.empty() || !HasElement("mp4mux"))
            return CAPTURE_E_INVALIDARG;
        // One target for the whole call, which is what brings the streams together in one file.
        // Nothing is opened yet; the path goes to the file sink when a session is built.
        auto target = std::make_shared<CCaptureFileTarget>();
        target->path = ToUtf8(file);
        out.clear();
        for (const CaptureMediaTypePtr& type : compressed)
        {
            // A type that was not made has no stream in the file.
            if (type == nullptr)
            {
                // Keeps the positions in step with `compressed`. CreateEncoderNode refuses a null
                // downstream node, so such an entry cannot be wired up by mistake.
                out.push_back(nullptr);
                continue;
            }
            auto node = std::make_shared<CCaptureNode>();
            node->kind = CCaptureNode::Kind::FileOutput;
            node->type = type;
            node->file = target;
            out.push_back(node);
        }
        return CAPTURE_OK;
    }

    int32_t CreateEncoderFactory(ECaptureEncoder encoder, CaptureEncoderFactoryPtr& out) override
    {
        if (!HasElement(encoder == ECaptureEncoder::H264 ? "x264enc" : "avenc_aac"))
            return CAPTURE_E_NOTFOUND;
        auto factory = std::make_shared<CCaptureEncoderFactory>();
        factory->encoder = encoder;
        out = factory;
        return CAPTURE_OK;
    }

    int32_t CreateCompressedMediaType(const CaptureEncoderFactoryPtr& factory,
                                      const CaptureMediaTypePtr& uncompressed, uint32_t, uint32_t index,
                                      CaptureMediaTypePtr& out) override
    {
        // H.264 goes only with video and AAC only with audio. An audio type with the H.264 factory
        // compares false with true and is refused.
        if (factory == nullptr || uncompressed == nullptr || index != 0 ||
            uncompressed->video != (factory->encoder == ECaptureEncoder::H264))
            return CAPTURE_E_INVALIDARG;
        out = std::make_shared<CCaptureMediaType>(CCaptureMediaType{
            uncompressed->video, true,
            factory->encoder == ECaptureEncoder::H264 ? "video/x-h264" : "audio/mpeg,mpegversion=4"});
        return CAPTURE_OK;
    }

    int32_t CreateEncoderNode(const CaptureEncoderFactoryPtr& factory, const CaptureMediaTypePtr& uncompressed,
                              uint32_t modeValue, uint32_t index, const CaptureNodePtr& downstream,
                              CaptureNodePtr& out) override
    {
        if (factory == nullptr || uncompressed == nullptr || downstream == nullptr || index != 0 ||
            uncompressed->video != (factory->encoder == ECaptureEncoder::H264))
            return CAPTURE_E_INVALIDARG;
        auto node = std::make_shared<CCaptureNode>();
        node->kind = CCaptureNode::Kind::Encoder;
        node->encoder = factory->encoder;
        // The uncompressed type is only recorded; the converters in front of the encoder adapt to
        // whatever format arrives.
        node->type = uncompressed;
        node->modeValue = modeValue;
        node->downstream.push_back(downstream);
        out = node;
        return CAPTURE_OK;
    }

    int32_t CreateSpreaderNode(const std::vector<CaptureNodePtr>& downstream, CaptureNodePtr& out) override
    {
        // Every branch has to exist, so a caller with a single consumer links it directly and does
        // not pass a null beside it.
        if (downstream.empty() ||
            std::any_of(downstream.begin(), downstream.end(), [](const CaptureNodePtr& n) { return n == nullptr; }))
            return CAPTURE_E_INVALIDARG;
        auto node = std::make_shared<CCaptureNode>();
        node->kind = CCaptureNode::Kind::Spreader;
        node->downstream = downstream;
        out = node;
        return CAPTURE_OK;
    }

    int32_t CreateSession(const std::vector<CaptureNodePtr>& sources, CaptureSessionPtr& out) override
    {
        if (sources.empty())
            return CAPTURE_E_INVALIDARG;
        // A graph can be entered only at its sources. Each given node begins a chain, typically
        // one for the picture and one for the sound.
        for (const CaptureNodePtr& s : sources)
            if (s == nullptr || s->kind != CCaptureNode::Kind::Source)
                return CAPTURE_E_INVALIDARG;
        m_last_error.clear();
        auto session = std::make_shared<CGstCaptureSession>(sources);
        if (!session->Build())
        {
            // Copied before the session goes out of scope, which also releases its unfinished
            // pipeline. `out` is left alone on failure.
            m_last_error = session->m_error;
            return CAPTURE_E_FAIL;
        }
        out = session;
        return CAPTURE_OK;
    }

    std::wstring GetLastError() const override { return m_last_error; }

private:
    std::wstring m_last_error;

    // The returned pointer leads into m_sources and is good only until the next listing, so
    // callers use it at once and do not keep it.
    const SSourceInfo* Find(const std::wstring& link)
    {
        if (link.empty())
            return nullptr;
        // A lambda because the search may run twice: a new listing invalidates the first iterator.
        auto has = [&] {
            return std::find_if(m_sources.begin(), m_sources.end(),
                                [&](const SSourceInfo& s) { return s.link == link; });
        };
        auto found = has();
        if (found == m_sources.end())
        {
            // A link from an earlier listing: the sources may have changed since.
            m_sources = EnumerateSources();
            found = has();
        }
        return found == m_sources.end() ? nullptr : &*found;
    }

    std::vector<SSourceInfo> m_sources;
};
} // namespace GstCaptureLibraryFile

// Every call returns a library with its own source listing and last error, while the start of
// GStreamer is shared. `error` is written only when null is returned.
CaptureLibraryPtr OpenCaptureLibrary(std::wstring* error)
{
    using namespace GstCaptureLibraryFile;
    std::wstring reason;
    if (!InitGStreamer(reason))
    {
        if (error != nullptr)
            *error = reason;
        return nullptr;
    }
    return std::make_shared<CGstCaptureLibrary>();
}
