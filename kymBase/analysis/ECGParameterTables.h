#pragma once
// The vocabulary of the ECG analysis's results: 37 parameters per group of averaged
// beats, their long titles (column chooser), short names (column headers and
// exports), decimals, the parameters whose -1 means "not measured", and the help page.
// The tables are built once, before any message catalog is loaded, so they hold their
// words as written; nothing changes them afterwards.
#include <bitset>
#include <cstddef>

#include <wx/string.h>

namespace ECGParameters
{
constexpr size_t COUNT = 37;
// Length of a results row: the 37 parameters, one unused slot, then the eleven
// wave points of the group's average beat (sample positions within it).
constexpr size_t ROW_LENGTH = 49;

// Row entries named by the code that fills them.
enum : size_t
{
    GROUP = 0,
    TIME_AT_R = 1,
    HEART_RATE = 2,
    RR_INTERVAL = 3,
    DELTA_RR = 4,
    PR = 5,
    QRS = 6,
    QT = 7,
    QTC = 8,
    TP_DURATION = 13,
    P_AMPLITUDE = 14,
    R_AMPLITUDE = 16,
    T_AMPLITUDE = 18,
    ST_HEIGHT = 19,
    ISOELECTRIC = 36,
    P_BEGIN = 38,
    P_PEAK = 39,
    P_END = 40,
    Q_BEGIN = 41,
    Q_LOW = 42,
    R_PEAK = 43,
    S_LOW = 44,
    S_END = 45,
    T_BEGIN = 46,
    T_PEAK = 47,
    T_END = 48,
};

const wxString* Titles();     // COUNT entries
const wxString* ShortNames(); // COUNT entries
const int* Decimals();        // COUNT entries
// Bit i set: a value of exactly -1 in parameter i is shown blank and left out of the
// statistics. Every bit but the amplitudes and heights 14 to 20.
std::bitset<256> BlankIfMinusOne();
// The "ECG Algorithms" help page (HTML).
const wxString& HelpPage();
} // namespace ECGParameters
