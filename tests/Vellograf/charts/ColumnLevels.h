#pragma once
// Traces with a known picture: `perColumn` samples for each pixel column of a chart
// `height` rows high, every sample 0.4 of a pixel above a whole row (level k is
// drawn on row height - 1 - k, whatever the rounding), and each column starting
// with one of its extremes. Such a column, drawn one pixel wide, is coloured
// exactly from its highest to its lowest sample, stretched to meet the first
// sample of the next column (the join that keeps the trace whole). The expected
// rows are worked out here from the levels alone.
#include <wx/colour.h>
#include <wx/image.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct CColumnLevels
{
    int height = 0;
    int columns = 0;
    int perColumn = 0;
    std::vector<int> levels;   // one per sample

    // Column c runs over levels range(c).first .. range(c).second.
    static CColumnLevels Make(int columns, int perColumn, int height,
                              const std::function<std::pair<int, int>(int)>& range)
    {
        CColumnLevels t;
        t.height = height;
        t.columns = columns;
        t.perColumn = perColumn;
        for (int c = 0; c < columns; ++c)
        {
            const auto [low, high] = range(c);
            for (int j = 0; j < perColumn; ++j)
            {
                int k = low + (j * 7 + c) % (high - low + 1);
                if (j == 0)
                    k = c % 2 ? low : high;
                else if (j == 5)
                    k = c % 2 ? high : low;
                t.levels.push_back(k);
            }
        }
        return t;
    }

    // The samples for a channel whose range is bottom..top.
    std::vector<float> Samples(double bottom = 0.0, double top = 1.0) const
    {
        std::vector<float> samples;
        for (int k : levels)
            samples.push_back(static_cast<float>(bottom + (k + 0.4) / height * (top - bottom)));
        return samples;
    }

    // Rows [first, second) of each column.
    std::vector<std::pair<int, int>> ExpectedRows() const
    {
        std::vector<std::pair<int, int>> rows;
        for (int c = 0; c < columns; ++c)
        {
            const auto begin = levels.begin() + static_cast<std::ptrdiff_t>(c) * perColumn;
            int low = *std::min_element(begin, begin + perColumn);
            int high = *std::max_element(begin, begin + perColumn);
            if (c + 1 < columns)
            {
                const int next = *(begin + perColumn);
                low = std::min(low, next);
                high = std::max(high, next);
            }
            rows.emplace_back(height - 1 - high, height - low);
        }
        return rows;
    }

    // Empty when the chart's picture at (x0, y0) in `image` holds the colour exactly
    // on the expected rows of every column, else the first column that does not.
    std::string Mismatch(const wxImage& image, const wxColour& colour, int x0 = 0, int y0 = 0) const
    {
        if (!image.IsOk() || image.GetWidth() < x0 + columns || image.GetHeight() < y0 + height)
            return "no picture of the chart";
        const auto rows = ExpectedRows();
        for (int x = 0; x < columns; ++x)
        {
            int first = -1, last = -1, count = 0;
            for (int y = 0; y < height; ++y)
                if (image.GetRed(x0 + x, y0 + y) == colour.Red() && image.GetGreen(x0 + x, y0 + y) == colour.Green() &&
                    image.GetBlue(x0 + x, y0 + y) == colour.Blue())
                {
                    first = first < 0 ? y : first;
                    last = y;
                    ++count;
                }
            const auto [top, bottom] = rows[static_cast<size_t>(x)];
            if (first != top || last != bottom - 1 || count != bottom - top)
                return "column " + std::to_string(x) + ": rows " + std::to_string(first) + ".." +
                       std::to_string(last) + " (" + std::to_string(count) + "), expected " + std::to_string(top) +
                       ".." + std::to_string(bottom - 1);
        }
        return {};
    }
};
