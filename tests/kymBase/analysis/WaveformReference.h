#pragma once
// The reference values of tests/fixtures/analysis/waveform_reference.txt: synthetic
// waveforms and what numpy computes for them (make_waveform_reference.py beside the
// file made it). One "key: values" line each, numbers in the C locale.
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "channels/DataChannel.h"
#include "support/TestPaths.h"

class CWaveformReference
{
public:
    static const CWaveformReference& Get()
    {
        static const CWaveformReference reference;
        return reference;
    }

    bool IsLoaded() const { return !m_values.empty(); }

    // The values of a key; empty when the file lacks it.
    const std::vector<double>& Values(const std::string& key) const
    {
        static const std::vector<double> none;
        const auto it = m_values.find(key);
        return it == m_values.end() ? none : it->second;
    }
    double Value(const std::string& key, size_t index = 0) const
    {
        const std::vector<double>& v = Values(key);
        return index < v.size() ? v[index] : -12345.0;
    }
    CSampleStore Samples(const std::string& key) const
    {
        CSampleStore samples;
        for (double v : Values(key))
            samples.push_back(static_cast<float>(v));
        return samples;
    }

private:
    CWaveformReference()
    {
        std::ifstream file(FixturesFolder() + "/analysis/waveform_reference.txt");
        std::string line;
        while (std::getline(file, line))
        {
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            std::istringstream numbers(line.substr(colon + 1));
            numbers.imbue(std::locale::classic());
            std::vector<double>& values = m_values[line.substr(0, colon)];
            for (double v; numbers >> v;)
                values.push_back(v);
        }
    }

    std::map<std::string, std::vector<double>> m_values;
};
