#pragma once
// Exported files read back by libraries that no one here wrote: libbiosig and MNE
// (Debian's Python) for EDF and BDF, libmatio for MAT-files. Each reader gives what
// the file says, or false with the reader's complaint.
#include <cstdint>
#include <string>
#include <vector>

struct SBiosigEvent
{
    double onset = 0.0; // seconds
    std::string text;
};

struct SBiosigFile
{
    std::vector<std::string> labels;
    std::vector<std::string> units;
    std::vector<double> rates;
    std::vector<std::vector<double>> samples; // per channel
    std::vector<SBiosigEvent> events;
    int startYear = 0, startMonth = 0, startDay = 0, startHour = 0, startMinute = 0, startSecond = 0;
};

// False when the library is absent or refuses the file (error then says why).
bool ReadWithBiosig(const std::string& path, SBiosigFile& out, std::string& error);

struct SMneAnnotation
{
    double onset = 0.0;    // seconds
    double duration = 0.0; // seconds, 0 for none
    std::string text;
};

struct SMneFile
{
    double rate = 0.0;
    int64_t samples = 0; // per channel, as MNE sees the recording's length
    std::vector<std::string> labels;
    // The units as the file writes them (MNE reads them as Latin-1), per channel.
    std::vector<std::string> units;
    // The start, "YYYY-MM-DDTHH:MM:SS" as MNE reads it (whole seconds); empty for none.
    std::string start;
    // Per channel: volts per unit of the file, as MNE understood the unit (1 for V and
    // for any unit MNE does not know, 1e-3 for mV, 1e-6 for uV).
    std::vector<double> scales;
    std::vector<std::vector<double>> values; // per channel, in the file's units
    std::vector<SMneAnnotation> annotations;
};

// MNE's read_raw_edf through /usr/bin/python3; false when MNE is absent or refuses the
// file (error then holds what it said).
bool ReadWithMne(const std::string& path, SMneFile& out, std::string& error);

struct SMatVariable
{
    std::string name;
    int classType = 0;               // matio's class (MAT_C_DOUBLE 6, MAT_C_SINGLE 7, MAT_C_STRUCT 2, MAT_C_CHAR 4)
    std::vector<size_t> dims;
    std::vector<double> values;      // numeric data, column order
    double time = 0.0;               // struct field "time"
    std::u16string text;             // struct field "value"
};

bool ReadWithMatio(const std::string& path, std::vector<SMatVariable>& out, std::string& error);
