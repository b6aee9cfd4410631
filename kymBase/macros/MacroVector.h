#pragma once
// A macro: a name and its steps in run order, and the list of a document's
// macros read from the records the data module keeps.
#include "macros/MacroObject.h"

#include <vector>

class CStoredTextBlock;

class CMacroVector
{
public:
    // Replaces name and steps with the next macro block of lines[pos...]; true
    // when at least one step was read. A block without steps reads as empty
    // (true, no steps), so that the macros after it are kept.
    bool ReadMacroVectorSettings(const wxArrayString& lines, size_t& pos);
    void WriteMacroVectorSettings(wxArrayString& lines) const;

    bool operator==(const CMacroVector& other) const
    {
        return m_name == other.m_name && m_steps == other.m_steps;
    }

    std::vector<CMacroObject> m_steps;
    wxString m_name = wxT("Macro");
};

using MacroSequence = CMacroVector;

// The macros of the data module's records, one record per macro block; a
// record that holds no readable block gives no macro.
std::vector<CMacroVector> ReadMacroList(const std::vector<CStoredTextBlock>& records);
// One record per macro, as the data module keeps them.
std::vector<CStoredTextBlock> WriteMacroList(const std::vector<CMacroVector>& macros);
