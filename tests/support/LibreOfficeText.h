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

// The document converted by a headless LibreOffice to `format` ("txt:Text",
// "pdf", "fodt") in `work`, with a profile of its own there: the converted
// file's content (without a byte order mark), whose name ends in `ext`.
// False, with LibreOffice's output in `log`, when the conversion fails.
inline bool ConvertWithLibreOffice(const std::filesystem::path& document, const std::filesystem::path& work,
                                   const std::string& format, const std::string& ext, std::string& converted,
                                   std::string& log)
{
    const std::filesystem::path out = work / "converted";
    const std::string command = "soffice --headless --norestore -env:UserInstallation=file://" +
                                (work / "lo-profile").string() + " --convert-to " + format + " --outdir '" +
                                out.string() + "' '" + document.string() + "' 2>&1";
    int status = 0;
    log = Capture(command, status);
    const std::filesystem::path file = out / (document.stem().string() + "." + ext);
    if (status != 0 || !std::filesystem::exists(file))
        return false;
    converted = test_files::ReadFile(file);
    if (converted.rfind("\xEF\xBB\xBF", 0) == 0)
        converted.erase(0, 3);
    return true;
}

// The document as LibreOffice's plain-text export gives it.
inline bool ConvertToTextWithLibreOffice(const std::filesystem::path& document, const std::filesystem::path& work,
                                         std::string& text, std::string& log)
{
    return ConvertWithLibreOffice(document, work, "txt:Text", "txt", text, log);
}
} // namespace test_readers
