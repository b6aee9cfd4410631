#pragma once
// The cameras and microphones the capture library describes, as lists: each
// source with its link, its name and one text per media type of its stream 0.
#include <pugixml.hpp>

#include <string>
#include <vector>

struct CaptureSourceEntry
{
    std::wstring link;
    std::wstring name;
    std::vector<std::wstring> texts;
};

// A source as the set-up dialog lists it.
struct CaptureSourceChoice
{
    std::wstring name;
    std::vector<std::wstring> texts;
};

enum class ECaptureSourceKind
{
    Video,
    Audio
};

// Parses the library's description; false, with a message naming the fault
// and where it lies, when the text is not well-formed XML.
bool ParseCaptureDescription(const std::wstring& xml, pugi::xml_document& doc, std::wstring& error);

void CollectCaptureSources(const pugi::xml_document& doc, std::vector<CaptureSourceEntry>& sources,
                           ECaptureSourceKind kind);
void CollectVideoMediaTypes(const pugi::xml_document& doc, std::wstring link, std::vector<std::wstring>& texts);

// The library's sources of one kind; empty when the library cannot be had or
// its description cannot be read (the reason then goes to `error`).
std::vector<CaptureSourceEntry> GetVideoCaptureSources(std::wstring* error = nullptr);
std::vector<CaptureSourceEntry> GetAudioCaptureSources(std::wstring* error = nullptr);
