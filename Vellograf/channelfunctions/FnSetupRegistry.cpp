/*
 * Maps a function type and sub-type to what its set-up does: run a dialog, say that it comes
 * later, do nothing, or prompt for a time shift. The one shared registry is built on first use,
 * with the built-in rows first and then the dialogs, which replace rows of the same key. A lookup
 * scans from the front, so row order decides between overlapping ranges. The registry only selects
 * a row; acting on its outcome and flags is left to the caller.
 */
#include "channelfunctions/FnSetupRegistry.h"

#include <wx/intl.h>

namespace
{
// The two ends span all of int32_t, so a LO to HI row also takes negative sub-types, and {11, LO,
// 4} takes -1 as well as 4.
constexpr int32_t LO = CFnSetupRegistry::ANY_LOW;
constexpr int32_t HI = CFnSetupRegistry::ANY_HIGH;
using O = CFnSetupRegistry::Outcome;
} // namespace

CFnSetupRegistry& CFnSetupRegistry::Get()
{
    // The order of the two steps matters: RegisterDialog copies input requirements from rows
    // already present, and RegisterBuiltIn appends without looking for duplicates. The dialogs get
    // the local r because calling Get() inside this initializer would re-enter the unfinished
    // static.
    static CFnSetupRegistry registry = [] {
        CFnSetupRegistry r;
        r.RegisterBuiltIn();
        RegisterChannelFunctionDialogs(r);
        return r;
    }();
    return registry;
}

// The title goes in exactly as passed, while rows keep theirs untranslated, so a row's title has
// to be translated before the call.
wxString CFnSetupRegistry::LaterMessage(const wxString& title)
{
    return wxString::Format(_("Set-up for this function (%s) comes with a later version."), title);
}

wxString CFnSetupRegistry::LaterWindowMessage(const wxString& title)
{
    return wxString::Format(_("%s comes with a later version."), title);
}

void CFnSetupRegistry::Register(Row row)
{
    // Only an identical type, low and high count as the same row. A merely overlapping range is
    // appended, so (7, 3, 3) would land behind the built-in (7, LO, HI) and Find would never reach
    // it.
    for (Row& existing : m_rows)
        if (existing.type == row.type && existing.low == row.low && existing.high == row.high)
        {
            existing = std::move(row);
            return;
        }
    // Growing the vector can move the rows, so a pointer from Find must not be kept across this.
    m_rows.push_back(std::move(row));
}

void CFnSetupRegistry::RegisterDialog(int32_t type, int32_t low, int32_t high, const wxString& title,
                                      Handler handler, bool needsRaw)
{
    Row row;
    row.type = type;
    row.low = low;
    row.high = high;
    row.outcome = O::Dialog;
    row.title = title;
    row.needs_raw = needsRaw;
    // A dialog replacing a Later row keeps that row's input requirements.
    for (const Row& existing : m_rows)
        if (existing.type == type && existing.low == low && existing.high == high)
        {
            // The old row can switch needs_raw on but not off. A dialog for (21, 0, 1) registered
            // with needsRaw false still requires the raw channel, because the built-in row does.
            row.needs_raw = row.needs_raw || existing.needs_raw;
            row.needs_document = existing.needs_document;
        }
    row.handler = std::move(handler);
    Register(std::move(row));
}

const CFnSetupRegistry::Row* CFnSetupRegistry::Find(int32_t type, int32_t subType) const
{
    // Both ends are inclusive. With the built-in rows of type 11, sub-type 4 stops at the first
    // row, 8 and 9 at their own, and 5 falls through to the LO to HI row.
    for (const Row& row : m_rows)
        if (row.type == type && subType >= row.low && subType <= row.high)
            return &row;
    return nullptr;
}

// Every function type with its outcome. The order inside a type matters: the
// first row whose range holds the sub-type wins.
void CFnSetupRegistry::RegisterBuiltIn()
{
    struct Entry
    {
        int32_t type, low, high;
        O outcome;
        const char* title;
        bool raw;
        bool document;
    };
    // Narrow ranges must stand above the LO to HI row of their type, which would otherwise hide
    // them. wxTRANSLATE only marks a title for the message catalogue and leaves the text
    // unchanged.
    static const Entry TABLE[] = {
        {1, LO, HI, O::Later, wxTRANSLATE("Periodic Setup"), false, false},
        {2, LO, HI, O::Later, wxTRANSLATE("Integral Setup"), false, false},
        {3, LO, HI, O::Nothing, "", false, false},
        {21, 0, 1, O::Later, wxTRANSLATE("Transducer Calibration Dialog"), true, false},
        {21, LO, HI, O::Nothing, "", false, false},
        {4, 3, 4, O::Later, wxTRANSLATE("Metabolic Calculation Dialog"), false, true},
        {4, 5, 5, O::Later, wxTRANSLATE("RER Calculation Dialog"), false, false},
        {4, 6, 6, O::Later, wxTRANSLATE("Metabolic Energy Estimation Dialog"), false, false},
        {4, 9, 9, O::Nothing, "", false, false},
        {4, LO, HI, O::Later, wxTRANSLATE("Spirometer Calibration Dialog"), true, false},
        {5, LO, HI, O::Later, wxTRANSLATE("Multipoint Units Conversion Dialog"), true, false},
        {15, LO, HI, O::Later, wxTRANSLATE("Cross Time Channel Setup Dialog"), false, false},
        {16, LO, HI, O::Later, wxTRANSLATE("Template Match Dialog"), true, false},
        {18, LO, HI, O::TimeShift, wxTRANSLATE("Time Shift Channel Dialog"), false, false},
        {20, 0, 0, O::Later, wxTRANSLATE("Sonometry Dialog"), false, false},
        {20, LO, HI, O::Nothing, "", false, false},
        {22, 1, 1, O::Later, "Mu5_spo2", false, false},
        {22, LO, HI, O::Nothing, "", false, false},
        {6, LO, HI, O::Later, wxTRANSLATE("Channel Math Setup Dialog"), false, false},
        {7, 1, 1, O::Later, wxTRANSLATE("Notch Filter Dialog"), false, false},
        {7, 2, 2, O::Later, wxTRANSLATE("Window Filter Dialog"), false, false},
        {7, LO, HI, O::Later, wxTRANSLATE("Filter Setup Dialog"), false, false},
        {8, LO, HI, O::Later, wxTRANSLATE("Smoothing Dialog"), false, false},
        {9, LO, HI, O::Later, wxTRANSLATE("AutoCorrelation Dialog"), true, false},
        {11, LO, 4, O::Later, wxTRANSLATE("Cardiac Setup"), false, false},
        {11, 8, 8, O::Nothing, "", false, false},
        {11, 9, 9, O::Later, wxTRANSLATE("QRS Rate Setup"), false, false},
        {11, LO, HI, O::Later, wxTRANSLATE("Periodic Setup"), true, false},
        {10, LO, HI, O::Later, wxTRANSLATE("Power Setup Dialog"), false, false},
        {13, LO, HI, O::Later, wxTRANSLATE("Gain Telegraph Dialog"), false, false},
        {14, LO, HI, O::Later, wxTRANSLATE("Digital Inputs"), false, false},
        {19, 4, 4, O::Later, wxTRANSLATE("Correct Response Dialog"), false, false},
        {19, LO, HI, O::Nothing, "", false, false},
        {12, 16, 16, O::Later, wxTRANSLATE("EEG Index Setup Dialog"), false, false},
        {12, LO, HI, O::Nothing, "", false, false},
        {23, 1, 1, O::Later, wxTRANSLATE("Eye Tracking Area of Interest Setup Dialog"), false, false},
        {23, 2, 2, O::Later, wxTRANSLATE("Eye Tracking Pupil Diameter Setup Dialog"), false, false},
        {23, LO, HI, O::Nothing, "", false, false},
        {17, LO, 1, O::Later, wxTRANSLATE("PVLoop Volume Simple Calibration"), false, false},
        {17, 2, 4, O::Later, wxTRANSLATE("Admittance Volume Calculation Dialog"), false, false},
        {17, LO, HI, O::Later, wxTRANSLATE("Wall Stress Dialog"), false, false},
        {100, LO, HI, O::Later, wxTRANSLATE("Online Calculation Setup"), false, false},
        {101, LO, HI, O::Later, wxTRANSLATE("Online Calculation Setup"), false, false},
        {102, LO, HI, O::Later, wxTRANSLATE("Online Metabolic Calculations Setup"), false, false},
        {103, LO, HI, O::Later, wxTRANSLATE("Online Metabolic Calculations Setup"), false, false},
        {24, 0, 0, O::Later, wxTRANSLATE("BioFeedback Setup Dialog"), false, false},
        {24, 2, 2, O::Later, wxTRANSLATE("Baseline Setup Dialog"), false, false},
        {24, LO, HI, O::Nothing, "", false, false},
        {25, 0, 2, O::Later, wxTRANSLATE("Timed EMG Analysis Dialog"), false, false},
        {25, 4, 4, O::Later, wxTRANSLATE("Timed EMG Analysis Dialog"), false, false},
        {25, 3, 3, O::Later, wxTRANSLATE("ThresholdDialog"), false, false},
        {25, 10, 10, O::Later, wxTRANSLATE("EMG Frequency Ratio Dialog"), false, false},
        {25, LO, HI, O::Later, wxTRANSLATE("EMG Frequency Analysis Dialog"), false, false},
    };
    for (const Entry& e : TABLE)
    {
        Row row;
        row.type = e.type;
        row.low = e.low;
        row.high = e.high;
        row.outcome = e.outcome;
        row.title = wxString::FromUTF8(e.title);
        row.needs_raw = e.raw;
        row.needs_document = e.document;
        // Appended directly, not through Register, so a second run would add every row again. No
        // handler is set here, and calling an empty std::function throws, so check the outcome
        // before calling a row's handler.
        m_rows.push_back(std::move(row));
    }
}
