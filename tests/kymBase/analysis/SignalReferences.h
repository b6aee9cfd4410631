#pragma once
// Reference values of the signal-processing tests, computed with numpy and scipy by
// tests/fixtures/signal/make_references.py (which describes each record) and kept in
// tests/fixtures/signal/references.txt: one record per line, a key and its numbers.
#include "support/TestPaths.h"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class CSignalReferences
{
public:
    static const CSignalReferences& Get()
    {
        static const CSignalReferences references("signal/references.txt");
        return references;
    }
    // Records of the same form in another file of the fixtures folder.
    explicit CSignalReferences(const std::string& file)
    {
        std::ifstream in(FixturesFolder() + "/" + file);
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string key, number;
            fields >> key;
            std::vector<double>& values = m_records[key];
            while (fields >> number)
            {
                double v = 0.0;
                // from_chars reads in the C locale whatever the process's locale is.
                std::from_chars(number.data(), number.data() + number.size(), v);
                values.push_back(v);
            }
        }
    }
    bool IsLoaded() const { return !m_records.empty(); }
    // The record's numbers; empty when there is no such record.
    const std::vector<double>& operator[](const std::string& key) const
    {
        static const std::vector<double> none;
        const auto it = m_records.find(key);
        return it == m_records.end() ? none : it->second;
    }

private:
    std::map<std::string, std::vector<double>> m_records;
};
