#pragma once
// The crash data files a folder holds, as the user finds them there: each
// recovery writes one of its own, "crash_data_" with the date and time of the
// recovery ("2025-03-04_10-15-30") and, when that name was taken, "_2", "_3", ...
// before ".kymdata". Sorted by name, which is their order in time.
#include <algorithm>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

inline bool IsRecoveryCrashDataName(const std::string& name)
{
    static const std::regex pattern(R"(crash_data_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(_[0-9]+)?\.kymdata)");
    return std::regex_match(name, pattern);
}

inline std::vector<std::filesystem::path> CrashDataFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && IsRecoveryCrashDataName(entry.path().filename().string()))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The date and time in a crash data file's name, in seconds as time(nullptr)
// counts them (the name is in local time); -1 for a name of another form.
inline long long CrashDataNameTime(const std::string& name)
{
    static const std::regex pattern(R"(crash_data_(\d{4})-(\d\d)-(\d\d)_(\d\d)-(\d\d)-(\d\d)(_[0-9]+)?\.kymdata)");
    std::smatch m;
    if (!std::regex_match(name, m, pattern))
        return -1;
    std::tm local{};
    local.tm_year = std::stoi(m[1]) - 1900;
    local.tm_mon = std::stoi(m[2]) - 1;
    local.tm_mday = std::stoi(m[3]);
    local.tm_hour = std::stoi(m[4]);
    local.tm_min = std::stoi(m[5]);
    local.tm_sec = std::stoi(m[6]);
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}
