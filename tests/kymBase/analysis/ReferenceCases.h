/*
 * Turns a fixture file into cases, in file order, whose numbers are looked up by key; a file that
 * can't be opened or an absent key records a non-fatal gtest failure, and the test runs on with
 * empty data.
 */
#pragma once
// Reads the reference fixtures made by the Python scripts in tests/fixtures/analysis:
// blocks of "case <name> <model> <order>", lines "<key> <numbers...>", then "end".
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct CReferenceCase
{
    std::string name;
    int model = 0;
    int order = 0;
    std::map<std::string, std::vector<double>> values;

    const std::vector<double>& Values(const std::string& key) const
    {
        // Static because a reference to it is returned and must outlive the call.
        static const std::vector<double> empty;
        const auto it = values.find(key);
        EXPECT_NE(it, values.end()) << name << ": no " << key;
        return it == values.end() ? empty : it->second;
    }
    double Value(const std::string& key) const
    {
        const auto& v = Values(key);
        return v.empty() ? 0.0 : v.front();
    }
};

// The cases of the file at `path` (any folder).
inline std::vector<CReferenceCase> LoadReferenceCasesFrom(const std::string& path)
{
    std::vector<CReferenceCase> cases;
    std::ifstream file(path);
    EXPECT_TRUE(file.good()) << path;
    std::string line;
    CReferenceCase current;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        // Keeps the decimal point a point whatever the global locale is.
        words.imbue(std::locale::classic());
        std::string key;
        words >> key;
        if (key == "case")
            words >> current.name >> current.model >> current.order;
        else if (key == "end")
        {
            // Only an "end" line stores a block; the reset then keeps its keys out of the next
            // one.
            cases.push_back(current);
            current = {};
        }
        else
        {
            // A repeated key appends: "x 1 2" then "x 3" gives 1, 2, 3. A key without numbers
            // still exists, with an empty list.
            std::vector<double>& values = current.values[key];
            double v = 0;
            while (words >> v)
                values.push_back(v);
        }
    }
    return cases;
}

inline std::vector<CReferenceCase> LoadReferenceCases(const std::string& relativePath)
{
    return LoadReferenceCasesFrom(FixturesFolder() + "/" + relativePath);
}
