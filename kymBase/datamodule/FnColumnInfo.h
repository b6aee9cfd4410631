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

    bool operator==(const FnColumnInfo&) const = default;
};
