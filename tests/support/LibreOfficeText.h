#pragma once
// Documents read back by a reader that is not ours: a command's output, and a
// headless LibreOffice that turns a document into plain text.
#include "FileBytes.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_readers
{
// Runs a command and returns its standard output; the exit status goes to `status`.
inline std::string Capture(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

// The document as LibreOffice's plain-text export gives it (without a byte
// order mark), converted in `work` with a profile of its own there. False,
// with LibreOffice's output in `log`, when the conversion fails.
inline bool ConvertToTextWithLibreOffice(const std::filesystem::path& document, const std::filesystem::path& work,
                                         std::string& text, std::string& log)
{
    const std::filesystem::path out = work / "converted";
    const std::string command = "soffice --headless --norestore -env:UserInstallation=file://" +
                                (work / "lo-profile").string() + " --convert-to txt:Text --outdir '" + out.string() +
                                "' '" + document.string() + "' 2>&1";
    int status = 0;
    log = Capture(command, status);
    if (status != 0)
        return false;
    const std::filesystem::path converted = out / document.stem().concat(".txt");
    if (!std::filesystem::exists(converted))
        return false;
    text = test_files::ReadFile(converted);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return true;
}
} // namespace test_readers
