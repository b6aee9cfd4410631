#pragma once
// Exported files read back by libraries that no one here wrote: libbiosig for EDF
// and BDF, libmatio for MAT-files. Each reader gives what the file says, or false
// with the reader's complaint.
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
