#pragma once
// A playback exercise: a named list of block indices, each with a loop-back
// entry, and a number. The playback section of the settings file holds one
// "BEGIN_EXERCISE" block per exercise.
#include <cstdint>
#include <vector>

#include <wx/string.h>

class wxInputStream;
class wxOutputStream;
class wxCLocaleTextInputStream;

class PlaybackExercise
{
public:
    // The five lines of the block; 0.
    int Write(wxOutputStream& stream) const;
    // One block: true when its "END_EXERCISE" line was read (the loop-back list is
    // then padded with 0 to the length of the block list); false when the stream
    // ends first or is already at its end. Entries that are not whole numbers are
    // left out.
    bool Read(wxInputStream& stream);
    bool Read(wxCLocaleTextInputStream& text);

    wxString m_name;
    std::vector<int32_t> m_block_indices;
    std::vector<int32_t> m_loop_back;
    int32_t m_number = 1;
};
