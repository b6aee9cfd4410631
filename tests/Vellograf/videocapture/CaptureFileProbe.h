#pragma once
// What gst-discoverer-1.0, a reader outside the program, says of a media file:
// its duration and the lines that name its streams.
#include <cstdio>
#include <string>

struct SMediaProbe
{
    bool ran = false;
    double seconds = 0.0;
    std::string text;
};

inline SMediaProbe ProbeMediaFile(const std::string& path)
{
    SMediaProbe probe;
    const std::string command = "gst-discoverer-1.0 '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return probe;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr)
        probe.text += line;
    probe.ran = pclose(pipe) == 0;
    // "Duration: 0:00:02.000000000"
    const size_t at = probe.text.find("Duration: ");
    if (at != std::string::npos)
    {
        int h = 0;
        int m = 0;
        double s = 0.0;
        if (std::sscanf(probe.text.c_str() + at + 10, "%d:%d:%lf", &h, &m, &s) == 3)
            probe.seconds = h * 3600.0 + m * 60.0 + s;
    }
    return probe;
}
