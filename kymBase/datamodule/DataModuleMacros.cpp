// The data module's side of macros: macros made from the output sequences of
// older files, and the stimulator names the macro editors show.
#include "datamodule/DataModule.h"

#include "channels/OutputSequence.h"
#include "macros/MacroTables.h"
#include "macros/MacroTrust.h"
#include "macros/MacroVector.h"

#include <wx/mstream.h>

void CDataModule::MakeMacrosFromSequences()
{
    if (!m_macros.empty())
        return;
    std::vector<CMacroVector> macros;
    for (const CStoredTextBlock& record : m_output_sequences)
    {
        const std::string bytes = MacroLinesToBytes(record.GetLines());
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        COutputSequence sequence;
        if (!sequence.Read(stream))
            continue;   // a record without its list of states names no sequence
        CMacroVector macro;
        macro.ConvertOutputSequencesToMacros(sequence, m_output_states);
        macros.push_back(std::move(macro));
    }
    m_macros = WriteMacroList(macros);
}

void CDataModule::UpdateMacroStimulatorNames() const
{
    wxArrayString titles;
    const size_t outputs = std::min<size_t>(static_cast<size_t>(std::max(0, m_acq_settings.m_num_outputs)),
                                            m_acq_settings.m_dac_settings.size());
    for (size_t i = 0; i < outputs; ++i)
        titles.Add(m_acq_settings.m_dac_settings[i].GetTitle());
    SetMacroStimulatorNames(titles);
}
