#pragma once
// A named list of output states played in order, with a repeat count. The
// document's sequence entry lists the sequences after the states, one
// "BEGIN_SEQUENCE" block each, and ends the list with "END_ALL_SEQUENCES".
#include <cstdint>
#include <vector>

#include <wx/string.h>

class wxInputStream;
class wxOutputStream;
class wxCLocaleTextInputStream;

class COutputSequence
{
public:
    COutputSequence() = default;
    COutputSequence(const COutputSequence&) = default;
    COutputSequence& operator=(const COutputSequence&) = default;
    virtual ~COutputSequence() = default;

    // The four lines of the block; true.
    bool Write(wxOutputStream& stream) const;
    // One block: true when a sequence with a "STATES" line was read; false at
    // "END_ALL_SEQUENCES", at the end of the stream or when it cannot be read.
    // Lines without a key are skipped; a list entry that is not a whole number is
    // left out. The record changes only as far as lines were read.
    bool Read(wxInputStream& stream);
    bool Read(wxCLocaleTextInputStream& text);

    std::vector<int32_t> m_states;
    int32_t m_repeat_count = 1;
    wxString m_name;
};
