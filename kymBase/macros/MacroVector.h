#pragma once
// A macro: a name and its steps in run order, and the list of a document's
// macros read from the records the data module keeps.
#include "channels/OutputState.h"
#include "macros/MacroObject.h"

#include <vector>

class COutputSequence;
class CStoredTextBlock;

class CMacroVector
{
public:
    // Replaces name and steps with the next macro block of lines[pos...]; true
    // when at least one step was read. A block without steps reads as empty
    // (true, no steps), so that the macros after it are kept.
    bool ReadMacroVectorSettings(const wxArrayString& lines, size_t& pos);
    // The same, for a reader that refuses a damaged macro: the first step whose
    // numbers are damaged (CMacroObject::ReadMacroObjectSettings) or steps beyond
    // MAX_STEPS are described in `problem`.
    bool ReadMacroVectorSettings(const wxArrayString& lines, size_t& pos, wxString& problem);
    // Steps of one macro; a longer macro is a damaged file.
    static constexpr size_t MAX_STEPS = 100000;
    void WriteMacroVectorSettings(wxArrayString& lines) const;

    // Replaces name and steps with the macro that runs the output sequence of
    // an older file: the sequence's states (looked up in the table, a missing
    // one as a default state) as steps, after a Wait until Recording and, with
    // two repeats or more, inside a loop. The stimulator's tool bar steps give
    // the sizes of the stimulator changes.
    void ConvertOutputSequencesToMacros(const COutputSequence& sequence, COutputStateMap states);

    bool operator==(const CMacroVector& other) const
    {
        return m_name == other.m_name && m_steps == other.m_steps;
    }

    std::vector<CMacroObject> m_steps;
    wxString m_name = wxT("Macro");
};

// The lines of a macro page's step list, one per step in run order: the
// step's description after four spaces per open block. A closing step lowers
// the level before its own line, an opening one raises it after its line; no
// spaces while the level is 0 or below. Describing may bring steps of older
// forms up to date (CMacroObject::GetDescription).
wxArrayString DescribeMacroSteps(CMacroVector& macro);

// The macros of the data module's records, one record per macro block; a
// record that holds no readable block gives no macro.
std::vector<CMacroVector> ReadMacroList(const std::vector<CStoredTextBlock>& records);
// One record per macro, as the data module keeps them.
std::vector<CStoredTextBlock> WriteMacroList(const std::vector<CMacroVector>& macros);
