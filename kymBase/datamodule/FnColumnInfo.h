#pragma once
// One function column of the analysis, XY, FFT or online-XY window's function
// list: which function it shows, how wide it is and what its heading says.
#include <wx/string.h>

#include <cstdint>

struct FnColumnInfo
{
    static constexpr int32_t DEFAULT_WIDTH = 70; // width of a column when it is added

    int32_t fn_group = 0;
    int32_t fn_index = 0;
    int32_t col_width = DEFAULT_WIDTH;
    wxString col_label;
    // A column the user added this run and has not sized (not kept in files):
    // it grows to show its values whole. Stored and dragged widths stay.
    bool fit_to_values = false;

    // The column as stored: the run's own flag is not compared.
    bool operator==(const FnColumnInfo& other) const
    {
        return fn_group == other.fn_group && fn_index == other.fn_index && col_width == other.col_width &&
               col_label == other.col_label;
    }
};
