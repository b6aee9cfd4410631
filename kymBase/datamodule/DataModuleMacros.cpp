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
    // The titles the devices gave the outputs they found (a user's own title
    // of an output channel is no stimulator's name); an output no device
    // found keeps its name, and without any the names stay as they are.
    wxArrayString titles;
    const size_t outputs = std::min<size_t>(static_cast<size_t>(std::max(0, m_acq_settings.m_num_outputs)),
                                            m_acq_settings.m_dac_settings.size());
    size_t found = 0;
    for (size_t i = 0; i < outputs; ++i)
    {
        const CChannelUnitsSettings& output = m_acq_settings.m_dac_settings[i];
        titles.Add(output.GetHardwareChannel() ? output.GetDefaultTitle() : wxString());
        if (output.GetHardwareChannel())
            found = i + 1;
    }
    if (found == 0)
        return;
    titles.resize(found);
    SetMacroStimulatorNames(titles);
}
