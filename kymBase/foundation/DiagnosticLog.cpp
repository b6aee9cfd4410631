#include "foundation/DiagnosticLog.h"

#include <cstdio>
#include <mutex>

namespace {
// One lock for the path and the file: lines from several threads never interleave.
std::mutex g_logMutex;
wxString g_logPath;
} // namespace

void SetDiagnosticLogPath(const wxString& path)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logPath = path;
}

wxString GetDiagnosticLogPath()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_logPath;
}

bool IsDiagnosticLogOn()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return !g_logPath.empty();
}

bool WriteDiagnosticLog(const wxString& text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logPath.empty())
        return true;
    // Opened and closed for every line so the log survives a crash.
    FILE* file = std::fopen(g_logPath.fn_str(), "a");
    if (!file)
        return false;
    const wxScopedCharBuffer bytes = text.utf8_str();
    const size_t written = std::fwrite(bytes.data(), 1, bytes.length(), file);
    const bool closed = std::fclose(file) == 0;
    return written == bytes.length() && closed;
}
