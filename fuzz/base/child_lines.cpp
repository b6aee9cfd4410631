// A child program's standard output read line by line (a converter's or a
// firmware tool's progress): the bytes reach the reader in pieces, as a pipe
// hands them on, and must give the lines that the whole output has.
// Input: byte 0 the piece the child writes at a time (1 to 256); then the output.
// The child is dd, copying the output from a file.
#include "FuzzSupport.h"

#include "foundation/Utf8.h"
#include "platform/LineReadingProcess.h"

#include <chrono>
#include <string>
#include <vector>

namespace
{
// A line as the output's bytes between two line ends give it, without a
// carriage return at its end: UTF-8 where the bytes are that, else each byte
// one character (Latin-1).
wxString Expected(std::string bytes)
{
    if (bytes.ends_with('\r'))
        bytes.pop_back();
    if (IsStrictUtf8(bytes.data(), bytes.size()))
        return wxString::FromUTF8(bytes.data(), bytes.size());
    wxString latin;
    for (unsigned char c : bytes)
        latin += wxUniChar(static_cast<unsigned>(c));
    return latin;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size > 0)
    {
        using vgf::fuzz::CFuzzFolder;
        const wxString file = CFuzzFolder::Get().WriteInput("output", data + 1, size - 1);
        // dd writes the output a block at a time: the pipe hands it on in
        // pieces of that size or, when the reader lags, of several together.
        CLineReadingProcess child;
        if (!child.Start({wxS("/bin/dd"), wxS("if=") + file, wxString::Format(wxS("bs=%d"), int{data[0]} + 1),
                          wxS("status=none")}))
            vgf::fuzz::Fail("/bin/dd does not start");
        std::vector<wxString> lines;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (child.IsRunning())
        {
            if (std::chrono::steady_clock::now() > limit)
                vgf::fuzz::Fail("the child's output did not end");
            for (const wxString& line : child.ReadLines(1))
                lines.push_back(line);
        }
        std::vector<wxString> expected;
        const std::string output(reinterpret_cast<const char*>(data) + 1, size - 1);
        size_t start = 0;
        for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
            expected.push_back(Expected(output.substr(start, end - start)));
        if (start < output.size())
            expected.push_back(Expected(output.substr(start)));
        if (lines.size() != expected.size())
            vgf::fuzz::Fail("the lines read differ from those of the whole output: " + std::to_string(lines.size()) +
                            " for " + std::to_string(expected.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] != expected[i])
                vgf::fuzz::Fail("line " + std::to_string(i + 1) + " reads as " + std::to_string(lines[i].length()) +
                                " characters \"" + lines[i].utf8_string().substr(0, 80) + "\" for " +
                                std::to_string(expected[i].length()) + " \"" +
                                expected[i].utf8_string().substr(0, 80) + "\"");
        if (child.GetExitCode() != 0)
            vgf::fuzz::Fail("/bin/dd ended with " + std::to_string(child.GetExitCode()));
    }
    vgf::fuzz::AfterCall();
    return 0;
}
