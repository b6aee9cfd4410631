/*
 * Fills the catalogue of output states with its built-in entries. BuildDefaultOutputStates empties
 * the map, then runs through the kinds and hands each entry to Put, which derives the key from
 * kind and index. Names are translated while the map is built, so after a change of language they
 * stay as they were until it is built again.
 */
#include "channels/OutputState.h"

#include <wx/intl.h>

namespace {

// The 26 actions of one output channel, in the order they are stored; indices
// 10 and 11 are not used.
struct OutputAction
{
    // Becomes the last three digits of the key, so it has to stay below 1000 and unique within the
    // table; a repeated index would replace the earlier action.
    int32_t index;
    const char* direction; // null: the parameter text is the whole action
    const char* parameter;
};

// wxTRANSLATE only marks the texts for the message catalogue; the translation itself happens when
// the states are built. The map sorts by key, so the order of the rows does not affect the result:
// 26 and 27 stand before 18 here but come after it in the map.
constexpr OutputAction OUTPUT_ACTIONS[] = {
    {0, nullptr, wxTRANSLATE("Fire")},
    {1, nullptr, wxTRANSLATE("Stop")},
    {2, wxTRANSLATE("Increment"), wxTRANSLATE("Pulse Amplitude")},
    {3, wxTRANSLATE("Decrement"), wxTRANSLATE("Pulse Amplitude")},
    {4, wxTRANSLATE("Increment"), wxTRANSLATE("Start Amplitude")},
    {5, wxTRANSLATE("Decrement"), wxTRANSLATE("Start Amplitude")},
    {6, wxTRANSLATE("Increment"), wxTRANSLATE("Stop Amplitude")},
    {7, wxTRANSLATE("Decrement"), wxTRANSLATE("Stop Amplitude")},
    {8, wxTRANSLATE("Increment"), wxTRANSLATE("Holding Potential")},
    {9, wxTRANSLATE("Decrement"), wxTRANSLATE("Holding Potential")},
    {12, wxTRANSLATE("Increment"), wxTRANSLATE("Num Steps")},
    {13, wxTRANSLATE("Decrement"), wxTRANSLATE("Num Steps")},
    {14, wxTRANSLATE("Increment"), wxTRANSLATE("Num Pulses")},
    {15, wxTRANSLATE("Decrement"), wxTRANSLATE("Num Pulses")},
    {26, wxTRANSLATE("Increment"), wxTRANSLATE("Num Trains")},
    {27, wxTRANSLATE("Decrement"), wxTRANSLATE("Num Trains")},
    {18, wxTRANSLATE("Increment"), wxTRANSLATE("Pulse Width")},
    {19, wxTRANSLATE("Decrement"), wxTRANSLATE("Pulse Width")},
    {20, wxTRANSLATE("Increment"), wxTRANSLATE("Frequency")},
    {21, wxTRANSLATE("Decrement"), wxTRANSLATE("Frequency")},
    {16, wxTRANSLATE("Increment"), wxTRANSLATE("Step Width")},
    {17, wxTRANSLATE("Decrement"), wxTRANSLATE("Step Width")},
    {22, wxTRANSLATE("Increment"), wxTRANSLATE("Inter Step Duration")},
    {23, wxTRANSLATE("Decrement"), wxTRANSLATE("Inter Step Duration")},
    {24, wxTRANSLATE("Increment"), wxTRANSLATE("InterTrain Duration")},
    {25, wxTRANSLATE("Decrement"), wxTRANSLATE("InterTrain Duration")},
};

// The position in this array is the state's index: Black gets key 44000 and White 44007. Inserting
// a colour in the middle would shift the keys of those behind it.
const char* const COLOURS[] = {wxTRANSLATE("Black"),  wxTRANSLATE("Blue"),       wxTRANSLATE("Cyan"),
                               wxTRANSLATE("Green"),  wxTRANSLATE("Yellow"),     wxTRANSLATE("Light Grey"),
                               wxTRANSLATE("Red"),    wxTRANSLATE("White")};

const char* const RANDOM_IMAGES[] = {"Random jpg", "Random png", "Random gif", "Random bmp", "Random tiff"};

// Channel numbers serve as kinds 0 to 31. A 33rd channel would take kind 32, which is the
// recording control.
constexpr int32_t OUTPUT_CHANNELS = 32;
constexpr int32_t DIGITAL_LINES = 32;
constexpr int32_t MESSAGES = 32;
constexpr int32_t MARKS = 32;
constexpr int32_t APPLICATIONS = 16;
// Counts both the event waits and their timeouts.
constexpr int32_t EVENT_WAITS = 4;

// Stores one state; a key already present is replaced.
void Put(COutputStateMap& catalogue, int32_t kind, int32_t index, const wxString& name,
         const wxString& value, int32_t aux = -2)
{
    COutputState state;
    state.m_kind = kind;
    state.m_index = index;
    state.m_name = name;
    state.m_value = value;
    state.m_aux = aux;
    // The key is kind * 1000 + index, so digital line on with index 5 is stored under 33005. An
    // index of 1000 or more would land among the keys of the next kind.
    catalogue.insert_or_assign(state.Key(), state);
}

void Put(COutputStateMap& catalogue, int32_t kind, int32_t index, const wxString& text)
{
    Put(catalogue, kind, index, text, text);
}

} // namespace

void BuildDefaultOutputStates(COutputStateMap& catalogue)
{
    catalogue.clear();
    const wxString on = _("On");
    const wxString off = _("Off");
    // Index 0 stands for all lines together, which moves the single lines up by one: D0 has index
    // 1 and D31 has index 32.
    Put(catalogue, OUTPUT_STATE_DIGITAL_LINE_ON, 0, _("All") + wxT(" ") + on);
    Put(catalogue, OUTPUT_STATE_DIGITAL_LINE_OFF, 0, _("All") + wxT(" ") + off);
    for (int32_t j = 0; j < DIGITAL_LINES; ++j)
    {
        Put(catalogue, OUTPUT_STATE_DIGITAL_LINE_ON, j + 1, wxString::Format(wxT("D%d %s"), j, on));
        Put(catalogue, OUTPUT_STATE_DIGITAL_LINE_OFF, j + 1, wxString::Format(wxT("D%d %s"), j, off));
    }
    Put(catalogue, OUTPUT_STATE_RECORDING_CONTROL, 0, _("Stop Recording"));
    Put(catalogue, OUTPUT_STATE_RECORDING_CONTROL, 1, _("Update"));
    Put(catalogue, OUTPUT_STATE_RECORDING_CONTROL, 2, _("Resume Sequence"));
    for (int32_t c = 0; c < OUTPUT_CHANNELS; ++c)
        for (const OutputAction& action : OUTPUT_ACTIONS)
        {
            // Direction and parameter are translated separately and joined by a blank. Fire and
            // Stop have no direction and use the parameter alone.
            const wxString text = action.direction == nullptr
                                      ? wxGetTranslation(action.parameter)
                                      : wxString::Format(wxT("%s %s"), wxGetTranslation(action.direction),
                                                         wxGetTranslation(action.parameter));
            // The channel number is the kind: channel 3 with action 26 gets key 3026 and the text
            // "Increment Num Trains" before translation.
            Put(catalogue, c, action.index, text);
        }
    const wxString message = _("Message");
    for (int32_t k = 0; k < MESSAGES; ++k)
        Put(catalogue, OUTPUT_STATE_MESSAGE, k, wxString::Format(wxT("%s %d"), message, k + 1));
    // The three media groups share one kind and must not overlap. This one counts down from 999
    // (Random jpg) to 995 (Random tiff), the wildcards take 990 to 994 and the paired extensions
    // 984 to 988. The bound 5 has to match the length of RANDOM_IMAGES.
    for (int32_t n = 0; n < 5; ++n)
        Put(catalogue, OUTPUT_STATE_MEDIA, 999 - n, wxString::FromUTF8(RANDOM_IMAGES[n]));
    for (int32_t n = 1; n <= 5; ++n)
        Put(catalogue, OUTPUT_STATE_MEDIA, 989 + n, wxString::Format(wxT("Wildcard media%d"), n));
    for (int32_t n = 1; n <= 5; ++n)
        Put(catalogue, OUTPUT_STATE_MEDIA, 983 + n, wxString::Format(wxT("Paired File Extension.%d"), n));
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(COLOURS)); ++i)
        Put(catalogue, OUTPUT_STATE_COLOUR, i, wxGetTranslation(COLOURS[i]));
    const wxString application = _("Application");
    // Name and value differ here: untranslated, index 0 is named "Application 1" and has the value
    // "Application1.exe".
    for (int32_t i = 0; i < APPLICATIONS; ++i)
        Put(catalogue, OUTPUT_STATE_APPLICATION, i, wxString::Format(wxT("%s %d"), application, i + 1),
            wxString::Format(wxT("%s%d.exe"), application, i + 1));
    const wxString wait = _("Wait for Event");
    for (int32_t l = 0; l < EVENT_WAITS; ++l)
        Put(catalogue, OUTPUT_STATE_WAIT_FOR_EVENT, l, wxString::Format(wxT("%s %d"), wait, l + 1));
    const wxString timeout = _("Timeout(s)");
    // Timeouts share the kind of the waits but start at 100, so the waits at 0 to 3 and the
    // timeouts at 100 to 103 keep separate keys.
    for (int32_t n = 1; n <= EVENT_WAITS; ++n)
        Put(catalogue, OUTPUT_STATE_WAIT_FOR_EVENT, 99 + n, wxString::Format(wxT("%s %d"), timeout, n));
    Put(catalogue, OUTPUT_STATE_GAZE_MESSAGES, 0, _("Enable Gazepoint Messages"));
    const wxString mark = _("Mark");
    for (int32_t m = 0; m < MARKS; ++m)
    {
        const wxString text = wxString::Format(wxT("%s %d"), mark, m + 1);
        // Marks carry -1 as the auxiliary value, where the other states built here keep the
        // default -2.
        Put(catalogue, OUTPUT_STATE_MARK, m, text, text, -1);
    }
}
