// The capture source lists read from hand-written descriptions: which sources
// a kind lists, the texts of their formats, and a clear error for a damaged text.
#include "videocapture/CaptureSources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CaptureSourcesTestFile
{

// Builds small capture source descriptions as XML text and checks what the parser and the two
// collectors read from them. The helpers nest: items go into a media type, media types and
// attributes into a source, and the tests put the sources under a root element. A text first
// passes through ParseCaptureDescription, which fills the document that CollectCaptureSources or
// CollectVideoMediaTypes then walks. The damaged texts take the same road, so a collector also
// meets the document of a failed parse.
const std::wstring VIDCAP = L"MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK";
const std::wstring AUDCAP = L"MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_SYMBOLIC_LINK";
const std::wstring FRIENDLY = L"MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME";

// The value goes into the markup as it stands, so a name with special characters must come with
// its entities already written, as in the last case of the first test.
std::wstring Attribute(const std::wstring& name, const std::wstring& value)
{
    return L"<Attribute Name=\"" + name + L"\"><SingleValue Value=\"" + value + L"\"/></Attribute>";
}

std::wstring FrameSize(int w, int h)
{
    return L"<Item Name=\"MF_MT_FRAME_SIZE\"><Parts><Part Title=\"Width\" Value=\"" + std::to_wstring(w) +
           L"\"/><Part Title=\"Height\" Value=\"" + std::to_wstring(h) + L"\"/></Parts></Item>";
}

// The rate is a single value, unlike the size with its two titled parts; 30 comes back as "Frame
// rate: 30".
std::wstring FrameRate(int r)
{
    return L"<Item Name=\"MF_MT_FRAME_RATE\"><Ratio Value=\"" + std::to_wstring(r) + L"\"/></Item>";
}

// The stream index is text and not a number, so that a case can write "00": equal to 0 as a
// number, yet expected to give no formats.
std::wstring Source(const std::wstring& attributes, const std::wstring& types, const std::wstring& index = L"0")
{
    return L"<Source><Source.Attributes>" + attributes + L"</Source.Attributes><PresentationDescriptor>" +
           L"<StreamDescriptor Index=\"" + index + L"\"><MediaTypes>" + types +
           L"</MediaTypes></StreamDescriptor></PresentationDescriptor></Source>";
}

std::wstring Type(const std::wstring& items)
{
    return L"<MediaType>" + items + L"</MediaType>";
}

struct SListCase
{
    const char* what;
    std::wstring xml;
    ECaptureSourceKind kind;
    // In the order of the description; the comparison goes position by position.
    std::vector<CaptureSourceEntry> expected;
};

TEST(CaptureSourcesTest, ListsFollowTheDescription)
{
    // Three media types, but two texts are expected: the third has just a subtype and must leave
    // no entry, not even an empty one.
    const std::wstring camera =
        Source(Attribute(VIDCAP, L"/dev/video0") + Attribute(FRIENDLY, L"Lab camera"),
               Type(FrameSize(640, 480) + FrameRate(30)) + Type(FrameSize(1280, 720) + FrameRate(15)) +
                   Type(L"<Item Name=\"MF_MT_SUBTYPE\"><V Value=\"x\"/></Item>"));
    // Both audio items belong to one media type and are joined into one text, "44100 Hz, Bits:
    // 16".
    const std::wstring mic = Source(
        Attribute(AUDCAP, L"mic-1") + Attribute(FRIENDLY, L"Desk mic"),
        Type(L"<Item Name=\"MF_MT_AUDIO_SAMPLES_PER_SECOND\"><V Value=\"44100\"/></Item>"
             L"<Item Name=\"MF_MT_AUDIO_BITS_PER_SAMPLE\"><V Value=\"16\"/></Item>"));
    // One source with two links is listed under either kind, with that kind's link. Its media type
    // has a frame size and nothing about sound, so the audio entry has no texts.
    const std::wstring both = Source(Attribute(VIDCAP, L"v") + Attribute(AUDCAP, L"a") + Attribute(FRIENDLY, L"Both"),
                                     Type(FrameSize(320, 240)));
    // The first attribute block lacks the name; the second, inside the same source, has both.
    const std::wstring split = L"<Source><Source.Attributes>" + Attribute(VIDCAP, L"first") +
                               L"</Source.Attributes><Source.Attributes>" + Attribute(VIDCAP, L"second") +
                               Attribute(FRIENDLY, L"Split") + L"</Source.Attributes></Source>";
    // The texts are compared to the letter. Their pieces follow the order of the items, and the
    // comma belongs to the rate's piece: a rate of 25 written before 800 x 600 gives ", Frame
    // rate: 25Width: 800, Height: 600".
    const std::vector<SListCase> cases = {
        {"camera and microphone, video", L"<Sources>" + camera + mic + L"</Sources>", ECaptureSourceKind::Video,
         {{L"/dev/video0", L"Lab camera",
           {L"Width: 640, Height: 480, Frame rate: 30", L"Width: 1280, Height: 720, Frame rate: 15"}}}},
        {"camera and microphone, audio", L"<Sources>" + camera + mic + L"</Sources>", ECaptureSourceKind::Audio,
         {{L"mic-1", L"Desk mic", {L"44100 Hz, Bits: 16"}}}},
        {"a source with both links, video", L"<S>" + both + L"</S>", ECaptureSourceKind::Video,
         {{L"v", L"Both", {L"Width: 320, Height: 240"}}}},
        {"a source with both links, audio", L"<S>" + both + L"</S>", ECaptureSourceKind::Audio,
         {{L"a", L"Both", {}}}},
        {"name in a later attribute block", L"<S>" + split + L"</S>", ECaptureSourceKind::Video,
         {{L"second", L"Split", {}}}},
        {"stream written \"00\" has no texts",
         L"<S>" + Source(Attribute(VIDCAP, L"z") + Attribute(FRIENDLY, L"Zero"), Type(FrameSize(320, 240)), L"00") +
             L"</S>",
         ECaptureSourceKind::Video, {{L"z", L"Zero", {}}}},
        {"rate before size",
         L"<S>" + Source(Attribute(VIDCAP, L"r") + Attribute(FRIENDLY, L"Rate"), Type(FrameRate(25) + FrameSize(800, 600))) +
             L"</S>",
         ECaptureSourceKind::Video, {{L"r", L"Rate", {L", Frame rate: 25Width: 800, Height: 600"}}}},
        {"no link of the kind", L"<S>" + mic + L"</S>", ECaptureSourceKind::Video, {}},
        {"names with markup characters",
         L"<S>" + Source(Attribute(VIDCAP, L"/dev/video2") + Attribute(FRIENDLY, L"Cam &amp; &lt;2&gt;"), L"") + L"</S>",
         ECaptureSourceKind::Video, {{L"/dev/video2", L"Cam & <2>", {}}}},
    };
    for (const SListCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        std::wstring error;
        // The message is narrowed character by character, which is enough for plain ASCII and
        // serves the failure output alone.
        ASSERT_TRUE(ParseCaptureDescription(c.xml, doc, error)) << std::string(error.begin(), error.end());
        std::vector<CaptureSourceEntry> found;
        CollectCaptureSources(doc, found, c.kind);
        // Must end the test on a mismatch: the loop below indexes the expected list by the
        // positions found and would run past its end if too many sources were listed.
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ(found[i].link, c.expected[i].link);
            EXPECT_EQ(found[i].name, c.expected[i].name);
            EXPECT_EQ(found[i].texts, c.expected[i].texts);
        }
    }
}

// The two links differ by one trailing zero. A search by prefix for "/dev/video0" would take in
// "/dev/video00" as well and add its 640 x 480 to the texts.
TEST(CaptureSourcesTest, FormatsOfOneCameraByItsLink)
{
    const std::wstring xml =
        L"<S>" + Source(Attribute(VIDCAP, L"/dev/video0") + Attribute(FRIENDLY, L"A"), Type(FrameSize(320, 240))) +
        Source(Attribute(VIDCAP, L"/dev/video00") + Attribute(FRIENDLY, L"B"), Type(FrameSize(640, 480))) + L"</S>";
    pugi::xml_document doc;
    std::wstring error;
    ASSERT_TRUE(ParseCaptureDescription(xml, doc, error));
    std::vector<std::wstring> texts;
    CollectVideoMediaTypes(doc, L"/dev/video0", texts);
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Width: 320, Height: 240"});
    // Emptied here so that the next check does not depend on whether the collector clears the
    // vector itself.
    texts.clear();
    CollectVideoMediaTypes(doc, L"/dev/video", texts);
    EXPECT_TRUE(texts.empty()); // the link matches whole, never a prefix
}

TEST(CaptureSourcesTest, DamagedDescriptionGivesAClearError)
{
    struct SCase
    {
        const char* what;
        std::wstring xml;
        // A part of the message that belongs to this kind of damage; the phrase shared by all
        // cases is checked apart from it.
        std::wstring says;
    };
    const std::vector<SCase> cases = {
        {"cut off", L"<Sources><Source><Source.Attributes>", L"not valid XML"},
        {"mismatched end tag", L"<Sources><Source></Sources>", L"not valid XML"},
        {"bad attribute", L"<Sources><Source Name=x/></Sources>", L"not valid XML"},
        {"empty", L"", L"empty"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        std::wstring error;
        EXPECT_FALSE(ParseCaptureDescription(c.xml, doc, error));
        EXPECT_NE(error.find(L"capture source description"), std::wstring::npos);
        EXPECT_NE(error.find(c.says), std::wstring::npos) << std::string(error.begin(), error.end());
        std::vector<CaptureSourceEntry> found;
        // Called in spite of the failed parse, so the collector has to cope with whatever tree the
        // parser left in the document.
        CollectCaptureSources(doc, found, ECaptureSourceKind::Video);
        EXPECT_TRUE(found.empty()); // nothing half-read is listed
    }
    // The place of the fault is given in characters: the "=" of the bad attribute.
    pugi::xml_document doc;
    std::wstring error;
    // The result is not looked at, since the table above already expects this same text to fail.
    // The place is counted from 1: 9 characters for the root tag, 7 for the opening of the inner
    // tag, 1 space and 4 for "Name" make 21, so the "=" is character 22.
    ParseCaptureDescription(L"<Sources><Source Name=x/></Sources>", doc, error);
    EXPECT_NE(error.find(L"at character 22"), std::wstring::npos) << std::string(error.begin(), error.end());
}

} // namespace CaptureSourcesTestFile
