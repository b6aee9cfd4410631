/*
 * Turns the capture library's XML description into lists of sources with readable media type
 * texts. A query opens the library, fetches the text, parses it and then collects the sources of
 * one kind; the first step that fails ends it with an empty list and a reason. Collecting rests on
 * one recursive walk over the document, with small visitors that pick out elements by name. The
 * element and attribute layout read here is the one DescribeSources writes, so the two must change
 * together.
 */
#include "videocapture/CaptureSources.h"

#include "videocapture/CaptureLibrary.h"

#include <wx/string.h>

#include <cstring>
#include <functional>

namespace CaptureSourcesFile
{
// These names are matched exactly against the Name attributes in the description. Which link name
// a source carries is what tells a camera from a microphone.
const wchar_t* const VIDEO_LINK_NAME = L"MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK";
const wchar_t* const AUDIO_LINK_NAME = L"MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_AUDCAP_SYMBOLIC_LINK";
const wchar_t* const FRIENDLY_NAME = L"MF_DEVSOURCE_ATTRIBUTE_FRIENDLY_NAME";

std::wstring Wide(const char* utf8)
{
    return wxString::FromUTF8(utf8).ToStdWstring();
}

bool Named(const pugi::xml_node& node, const char* name)
{
    // The type check keeps text and other non-element nodes out before names are compared.
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

std::wstring NameOf(const pugi::xml_node& node)
{
    return Wide(node.attribute("Name").value());
}

// Depth-first, document order, over the descendants of `root`; stops when `visit` says so.
bool WalkDescendants(const pugi::xml_node& root, const std::function<bool(const pugi::xml_node&)>& visit)
{
    // `root` itself is not visited. A true result travels up through the recursion and ends the
    // whole walk, not just the current branch.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
    {
        if (visit(child) || WalkDescendants(child, visit))
            return true;
    }
    return false;
}

pugi::xml_node ChildNamed(const pugi::xml_node& block, const wchar_t* name)
{
    // Compares the Name attribute, not the element's tag. The first match wins, and an empty node,
    // which tests as false, means there was none.
    for (pugi::xml_node child = block.first_child(); child; child = child.next_sibling())
        if (NameOf(child) == name)
            return child;
    return {};
}

std::wstring AttributeValue(const pugi::xml_attribute& attribute)
{
    return Wide(attribute.value());
}

// Joins the items in document order. A 640 by 480 type at 30 frames gives "Width: 640, Height:
// 480, Frame rate: 30". Items with other names are passed over, and a type with none of the known
// items gives an empty text.
std::wstring VideoText(const pugi::xml_node& mediaType)
{
    std::wstring text;
    for (pugi::xml_node item = mediaType.first_child(); item; item = item.next_sibling())
    {
        const std::wstring name = NameOf(item);
        if (name == L"MF_MT_FRAME_SIZE")
        {
            pugi::xml_node parts = item.first_child();
            if (!parts)
                continue;
            pugi::xml_node first = parts.first_child();
            if (!first)
                continue;
            // Attributes are read by position: the first is the title and the second the value, so
            // the writer must keep that order.
            text += AttributeValue(first.first_attribute()) + L": " +
                    AttributeValue(first.first_attribute().next_attribute());
            if (pugi::xml_node second = first.next_sibling())
                text += L", " + AttributeValue(second.first_attribute()) + L": " +
                        AttributeValue(second.first_attribute().next_attribute());
        }
        else if (name == L"MF_MT_FRAME_RATE")
        {
            if (pugi::xml_node rate = item.first_child())
                text += L", Frame rate: " + AttributeValue(rate.first_attribute());
        }
    }
    return text;
}

// Gives for example "44100 Hz, Bits: 16". The unit is added with the bits item, so the rate has to
// come before it in the document.
std::wstring AudioText(const pugi::xml_node& mediaType)
{
    std::wstring text;
    for (pugi::xml_node item = mediaType.first_child(); item; item = item.next_sibling())
    {
        const std::wstring name = NameOf(item);
        // pugixml's empty handles may be chained, so an item without a child adds an empty text
        // here.
        if (name == L"MF_MT_AUDIO_SAMPLES_PER_SECOND")
            text += AttributeValue(item.first_child().first_attribute());
        else if (name == L"MF_MT_AUDIO_BITS_PER_SAMPLE" && item.first_child())
            text += L" Hz, Bits: " + AttributeValue(item.first_child().first_attribute());
    }
    return text;
}

// The texts of the media types of a source's first stream numbered exactly "0".
std::vector<std::wstring> MediaTypeTexts(const pugi::xml_node& source, ECaptureSourceKind kind)
{
    std::vector<std::wstring> texts;
    pugi::xml_node stream;
    WalkDescendants(source, [&](const pugi::xml_node& node) {
        if (Named(node, "StreamDescriptor") && std::strcmp(node.attribute("Index").value(), "0") == 0)
        {
            // A pugixml node is a light handle into the document, so keeping it beyond the walk is
            // fine while the document lives.
            stream = node;
            return true;
        }
        return false;
    });
    if (!stream)
        return texts;
    WalkDescendants(stream, [&](const pugi::xml_node& node) {
        if (Named(node, "MediaType"))
        {
            std::wstring text = kind == ECaptureSourceKind::Video ? VideoText(node) : AudioText(node);
            if (!text.empty())
                texts.push_back(std::move(text));
        }
        // Goes on after a match, because all types of the stream are wanted; the walk for the
        // stream above stops at its first hit.
        return false;
    });
    return texts;
}

// The entry of one source, when an attribute block gives both its link and its name.
bool SourceEntry(const pugi::xml_node& source, const wchar_t* linkName, CaptureSourceEntry& entry)
{
    bool made = false;
    WalkDescendants(source, [&](const pugi::xml_node& node) {
        if (!Named(node, "Source.Attributes"))
            return false;
        const pugi::xml_node link = ChildNamed(node, linkName);
        const pugi::xml_node name = ChildNamed(node, FRIENDLY_NAME);
        // A source of the other kind has no link under this name, so it makes no entry; this is
        // how the lists are kept apart.
        if (!link || !name)
            return false;
        const pugi::xml_attribute linkValue = link.first_child().attribute("Value");
        const pugi::xml_attribute nameValue = name.first_child().attribute("Value");
        if (linkValue && nameValue)
        {
            entry.link = AttributeValue(linkValue);
            entry.name = AttributeValue(nameValue);
            made = true;
        }
        // The first block that has both children settles the matter, even when one of them lacks
        // its Value and no entry is made.
        return true;
    });
    return made;
}

void EachSource(const pugi::xml_document& doc, const std::function<void(const pugi::xml_node&)>& visit)
{
    WalkDescendants(doc, [&](const pugi::xml_node& node) {
        if (Named(node, "Source"))
            visit(node);
        // Returning false keeps the walk going, so each Source element in the document is visited.
        return false;
    });
}

// `error` is written only on failure, so a caller that reuses a string should clear it beforehand.
std::vector<CaptureSourceEntry> QuerySources(ECaptureSourceKind kind, std::wstring* error)
{
    std::vector<CaptureSourceEntry> sources;
    std::wstring reason;
    CaptureLibraryPtr library = OpenCaptureLibrary(&reason);
    std::wstring xml;
    pugi::xml_document doc;
    if (library == nullptr)
    {
        if (error != nullptr)
            *error = reason;
        return sources;
    }
    if (CaptureFailed(library->GetSourceDescription(xml)))
    {
        if (error != nullptr)
            *error = L"The capture sources could not be listed.";
        return sources;
    }
    if (!ParseCaptureDescription(xml, doc, reason))
    {
        if (error != nullptr)
            *error = reason;
        return sources;
    }
    CollectCaptureSources(doc, sources, kind);
    return sources;
}
} // namespace CaptureSourcesFile

bool ParseCaptureDescription(const std::wstring& xml, pugi::xml_document& doc, std::wstring& error)
{
    // Emptied first, so a failed parse cannot leave the sources of an earlier description behind.
    doc.reset();
    if (xml.empty())
    {
        error = L"The capture source description is empty.";
        return false;
    }
    // pugixml takes the size in bytes, while xml.size() counts wide characters. Naming the
    // encoding keeps it from having to detect one.
    const pugi::xml_parse_result result =
        doc.load_buffer(xml.data(), xml.size() * sizeof(wchar_t), pugi::parse_default, pugi::encoding_wchar);
    if (!result)
    {
        // pugixml counts in its own UTF-8 units: exact for the ASCII of the markup.
        error = L"The capture source description is not valid XML: " +
                CaptureSourcesFile::Wide(result.description()) + L" at character " +
                std::to_wstring(result.offset) + L".";
        doc.reset();
        return false;
    }
    return true;
}

void CollectCaptureSources(const pugi::xml_document& doc, std::vector<CaptureSourceEntry>& sources,
                           ECaptureSourceKind kind)
{
    using namespace CaptureSourcesFile;
    const wchar_t* linkName = kind == ECaptureSourceKind::Video ? VIDEO_LINK_NAME : AUDIO_LINK_NAME;
    EachSource(doc, [&](const pugi::xml_node& source) {
        CaptureSourceEntry entry;
        if (!SourceEntry(source, linkName, entry))
            return;
        entry.texts = MediaTypeTexts(source, kind);
        // Appends to the caller's list without clearing it.
        sources.push_back(std::move(entry));
    });
}

// Appends the video texts of every source with this link, so two sources sharing a link both
// contribute. An unknown link adds nothing.
void CollectVideoMediaTypes(const pugi::xml_document& doc, std::wstring link, std::vector<std::wstring>& texts)
{
    using namespace CaptureSourcesFile;
    EachSource(doc, [&](const pugi::xml_node& source) {
        bool match = false;
        WalkDescendants(source, [&](const pugi::xml_node& node) {
            if (!Named(node, "Source.Attributes"))
                return false;
            const pugi::xml_node child = ChildNamed(node, VIDEO_LINK_NAME);
            if (child && AttributeValue(child.first_child().attribute("Value")) == link)
            {
                match = true;
                return true;
            }
            // A block without the link does not rule the source out; later attribute blocks are
            // still looked at.
            return false;
        });
        if (!match)
            return;
        for (std::wstring& text : MediaTypeTexts(source, ECaptureSourceKind::Video))
            texts.push_back(std::move(text));
    });
}

std::vector<CaptureSourceEntry> GetVideoCaptureSources(std::wstring* error)
{
    return CaptureSourcesFile::QuerySources(ECaptureSourceKind::Video, error);
}

std::vector<CaptureSourceEntry> GetAudioCaptureSources(std::wstring* error)
{
    return CaptureSourcesFile::QuerySources(ECaptureSourceKind::Audio, error);
}
