#pragma once
// Helpers of the record tests: a record's written bytes, a stream over bytes,
// and files in a temporary folder.
#include <wx/mstream.h>

#include <filesystem>
#include <fstream>
#include <string>

// What write(stream) puts into a memory stream, as bytes.
template <typename Write>
std::string WrittenBytes(Write&& write)
{
    wxMemoryOutputStream memory;
    write(memory);
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// An input stream over its own copy of the bytes (the memory stream only
// refers to them, so the copy is made before it).
struct CBytesHolder
{
    std::string m_bytes;
};

class CBytesStream : private CBytesHolder, public wxMemoryInputStream
{
public:
    explicit CBytesStream(std::string bytes)
        : CBytesHolder{std::move(bytes)}, wxMemoryInputStream(m_bytes.data(), m_bytes.size())
    {
    }
};

inline void WriteBytesFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

inline std::string ReadBytesFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
