#pragma once
// The real ECG that Debian's python3-scipy ships (five minutes of an arrhythmia
// record at 360 samples/s: normal beats, wide ventricular beats, noise and a
// saturated stretch), resampled to the rates a test asks for, and the beats that
// independent detectors find in it (tests/fixtures/analysis/real_ecg.py). Both come
// from Python once per test process and are kept in a folder of their own.
//
// The scoring below is plain arithmetic on beat times, apart from the program.
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace real_ecg
{
constexpr double RECORD_RATE = 360.0;
constexpr double RECORD_SECONDS = 300.0;

struct CRecord
{
    std::string error;                        // why the record is not there
    std::vector<double> beats;                // reference beat times, s
    std::map<int, std::vector<float>> rates; // samples (mV) at each rate asked for
};

inline CRecord& Cache()
{
    static CRecord record;
    return record;
}

inline CTempDir& Folder()
{
    static CTempDir folder;
    return folder;
}

inline std::string Script()
{
    return (std::filesystem::path(FixturesFolder()) / "analysis" / "real_ecg.py").string();
}

// The record at `rate` samples/s; empty with the reason in `error` when Python could
// not make it.
inline const std::vector<float>& Samples(int rate, std::string& error)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    CRecord& record = Cache();
    auto found = record.rates.find(rate);
    if (found != record.rates.end())
        return found->second;
    const std::string folder = Folder().Str();
    const std::string command = "/usr/bin/python3 '" + Script() + "' '" + folder + "' " + std::to_string(rate) +
                                " > '" + folder + "/log.txt' 2>&1";
    std::vector<float>& samples = record.rates[rate];
    if (std::system(command.c_str()) != 0)
    {
        std::ifstream log(folder + "/log.txt");
        error = "the real ECG could not be made: " + std::string(std::istreambuf_iterator<char>(log), {});
        return samples;
    }
    std::ifstream in(folder + "/ecg_" + std::to_string(rate) + ".f32", std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff bytes = in.tellg();
    in.seekg(0);
    samples.resize(static_cast<size_t>(bytes / 4));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
    if (record.beats.empty())
    {
        std::ifstream beats(folder + "/beats.txt");
        for (double t; beats >> t;)
            record.beats.push_back(t);
    }
    return samples;
}

inline const std::vector<double>& ReferenceBeats()
{
    return Cache().beats;
}

struct CScore
{
    int truePositives = 0;
    int missed = 0;
    int extra = 0;
    double Sensitivity() const { return truePositives + missed ? double(truePositives) / (truePositives + missed) : 0.0; }
    double Predictivity() const { return truePositives + extra ? double(truePositives) / (truePositives + extra) : 0.0; }
};

// Each reference beat matched to the first unmatched detection within `tolerance`
// seconds; both lists in seconds.
inline CScore Score(const std::vector<double>& reference, std::vector<double> detected, double tolerance = 0.05)
{
    std::sort(detected.begin(), detected.end());
    std::vector<bool> used(detected.size(), false);
    CScore score;
    for (double t : reference)
    {
        auto k = static_cast<size_t>(std::lower_bound(detected.begin(), detected.end(), t - tolerance) -
                                     detected.begin());
        bool hit = false;
        for (; k < detected.size() && detected[k] <= t + tolerance; ++k)
            if (!used[k])
            {
                used[k] = true;
                hit = true;
                break;
            }
        hit ? ++score.truePositives : ++score.missed;
    }
    score.extra = static_cast<int>(detected.size()) - score.truePositives;
    return score;
}

// Beats per minute over the R-R intervals of `times` (s), leaving out those above
// twice their median (a stretch without beats).
inline double MeanRate(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::vector<double> rr;
    for (size_t i = 1; i < times.size(); ++i)
        rr.push_back(times[i] - times[i - 1]);
    if (rr.empty())
        return 0.0;
    std::vector<double> sorted = rr;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    double sum = 0.0;
    int n = 0;
    for (double r : rr)
        if (r <= 2.0 * median)
        {
            sum += r;
            ++n;
        }
    return n ? 60.0 * n / sum : 0.0;
}
} // namespace real_ecg
