#pragma once
// Defaults of a new computed channel picked from a chart's function menu: the menu
// command identifier selects the function type and sub-function, the source channel
// gives the title and units, and each type brings its parameter defaults.
//
// Command identifiers: 20000..20112 select types 0 to 25 (the function table below
// gives their boundaries); 22227..22245, 22248..22263, 22266..22277 and 22280..22299
// select types 100 to 103, one result column of the pressure-volume loop, blood
// pressure, metabolic cart and mixing chamber online calculations.
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class CAcquisitionSettings;
class CChannelUnitsSettings;
class CCompChannelSettings;

class CComputedChannelDefaults
{
public:
    static constexpr int32_t FUNCTION_TABLE_SIZE = 26;
    static constexpr int32_t FIRST_COMMAND = 20000;
    static constexpr int32_t END_COMMAND = 20113; // first identifier after the table

    // Entry `type` (0..25) of the computed-function table, translated: "Raw", or the
    // type name, ";" and the sub-function short names separated by ",". Empty for
    // any other type.
    static wxString GetFunctionTableEntry(int32_t type);

    // First command identifier of type 0..26 (26: END_COMMAND); -1 outside.
    static int32_t GetCommandBase(int32_t type);

    // Function type and sub-function of a command identifier; false (type -1,
    // sub-function 0) for an identifier outside every range.
    static bool DecodeCommand(int32_t command, int32_t& type, int32_t& subFunction);

    // The units settings that a channel number names (analog 0-63 (64), outputs from
    // 65, digital inputs from 96, computed from 128), or null when the number lies
    // outside its list.
    static const CChannelUnitsSettings* FindUnitsSettings(const CAcquisitionSettings& settings, int32_t channel);
    static CChannelUnitsSettings* FindUnitsSettings(CAcquisitionSettings& settings, int32_t channel);

    // The definition of a new computed channel for `command` reading `sourceChannel`,
    // and the new channel's displayed and raw units and displayed range in
    // `units` (a range that holds the function's values where they can be
    // foreseen, else one to be taken from its first values). Never fails: an
    // unknown identifier gives type -1 with an empty name; an unknown source the
    // first analog channel's title and units.
    static CCompChannelSettings Make(const CAcquisitionSettings& settings, int32_t command, int32_t sourceChannel,
                                     CChannelUnitsSettings& units);

    // Result-column names and units of the online calculations (types 100 to 103),
    // entry 0 being the time column. Those calculations publish their tables here;
    // without a table the name stays empty and the source's units are kept.
    static void SetOnlineColumns(int32_t type, const wxArrayString& names, const wxArrayString& units);
};
