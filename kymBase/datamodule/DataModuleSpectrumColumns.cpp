#include "analysis/MeasurementLists.h"
#include "analysis/SpectrumValues.h"
#include "datamodule/DataModule.h"

// The column commands are the spectrum parameter menu's.
static_assert(CDataModule::FFT_COLUMN_COMMANDS[0] == CMeasurementLists::SPECTRUM_BASES[0] &&
              CDataModule::FFT_COLUMN_COMMANDS[1] == CMeasurementLists::SPECTRUM_BASES[1] &&
              CDataModule::FFT_COLUMN_COMMAND_END == CMeasurementLists::SPECTRUM_BASES[2]);

bool CDataModule::LookupRangeLabel(std::vector<FnColumnInfo>& columns, int command, int column)
{
    const bool exists = column >= 0 && column < static_cast<int>(columns.size());
    if (command == -1)
    {
        if (exists)
            columns.erase(columns.begin() + column);
        return exists;
    }
    if (command < FFT_COLUMN_COMMANDS[0] || command > FFT_COLUMN_COMMAND_END)
        return false;
    // The group whose first command is the largest one not above the command.
    const int group = command >= FFT_COLUMN_COMMANDS[1] ? 1 : 0;
    const int parameter = command - FFT_COLUMN_COMMANDS[group];
    const std::vector<wxString>& names = spectrum::ParameterNames(group);
    // A command past the group's named parameters has no column to give.
    if (parameter >= static_cast<int>(names.size()))
        return false;
    FnColumnInfo fn;
    fn.fn_group = group;
    fn.fn_index = parameter;
    fn.col_width = FnColumnInfo::DEFAULT_WIDTH;
    fn.col_label = names[static_cast<size_t>(parameter)];
    if (exists)
        columns[static_cast<size_t>(column)] = fn;
    else
        columns.push_back(fn);
    return true;
}
