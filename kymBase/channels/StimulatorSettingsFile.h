#pragma once
// Stimulator settings files (".kymstim"): the protocol of one output, as the two
// parameter lines of its record, exported from one output and imported into
// another. An import starts from the receiving output's record, so its limits
// (and its own capability record) stay; the protocol read is refused whole when
// the file is unreadable or damaged or its mode is not offered by the output.
#include <wx/string.h>

class CDacChannelSettings;

enum class StimulatorFileResult
{
    OK,
    // The file could not be opened or read.
    UNREADABLE,
    // The file holds no complete parameter line, or a field that is not a number.
    DAMAGED,
    // The protocol's mode is outside 0 to 20 or not offered by the output.
    MODE_NOT_OFFERED,
    // The file could not be written; an existing file is kept as it was.
    WRITE_FAILED
};

// Reads the file into a copy of `current`; on OK `imported` holds the protocol,
// limited to the output's capability record. On any other result `imported` is
// `current` unchanged, and so are the shared toolbar steps that a parameter line
// carries.
StimulatorFileResult ImportStimulatorSettings(const CDacChannelSettings& current, const wxString& path,
                                              CDacChannelSettings& imported);
// Writes the record's two parameter lines, replacing the file whole or not at all.
StimulatorFileResult ExportStimulatorSettings(const CDacChannelSettings& record, const wxString& path);
// The user's message for a result (empty for OK), naming the file.
wxString StimulatorFileMessage(StimulatorFileResult result, const wxString& path);
// Whether a file name ends in ".kymstim", in any case.
bool IsStimulatorSettingsFileName(const wxString& name);
