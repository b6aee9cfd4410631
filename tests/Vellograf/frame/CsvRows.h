#pragma once
// The rows of a comma-separated file as another program reads them: CR LF or LF
// line ends, each row split at its commas, empty cells (a trailing comma) dropped.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<std::string>> ReadCsv(const std::filesystem::path& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::stringstream split(line);
        std::string cell;
        while (std::getline(split, cell, ','))
            if (!cell.empty())
                cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}
