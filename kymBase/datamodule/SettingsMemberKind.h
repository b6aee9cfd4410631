#pragma once
// The container members that the data module writes and reads, numbered as the
// document hands them to CDataModule::WriteSettingsFile / ReadSettingsFile.
#include <wx/string.h>

#include <cstdint>

enum SettingsMemberKind : int32_t
{
    SETTINGS_MEMBER_VIEWS = 0,            // "Views.txt": the data module's own block
    SETTINGS_MEMBER_ACQ_SETTINGS = 1,     // "acq_setting.txt"
    SETTINGS_MEMBER_BLOCKS = 2,           // "blk" members
    SETTINGS_MEMBER_SEQUENCES = 3,        // "out_seq.txt"
    SETTINGS_MEMBER_INFO = 4,             // "info.txt"
    SETTINGS_MEMBER_JOURNAL = 5,          // "journal.xml"
    SETTINGS_MEMBER_PLAYBACK = 6,         // no member
    SETTINGS_MEMBER_AUDIT = 7,            // "audit.txt"
    SETTINGS_MEMBER_PLAYBACK_FILE = 8,    // "playback.txt"
    SETTINGS_MEMBER_ERG = 9,              // "erg_setting.txt" (always empty)
    SETTINGS_MEMBER_JOURNAL_TABLE = 10,   // "jrnl_table.txt"
    SETTINGS_MEMBER_EEG = 11,             // "eeg_montage.txt"
    SETTINGS_MEMBER_METABOLIC = 12,       // "metabolic_protocol.txt"
    SETTINGS_MEMBER_MACROS = 13,          // "macro.txt"
    SETTINGS_MEMBER_EVENTS = 14,          // "event.txt"
    SETTINGS_MEMBER_MET_GRAPH = 15,       // "met_graphdata.txt"
    SETTINGS_MEMBER_GAZEPOINT = 16,       // "gazepoint_set.txt"
    SETTINGS_MEMBER_KIND_COUNT = 17
};

// The member name of a kind ("blk" for the block members, empty for kind 6 and
// for numbers outside 0..16).
wxString GetSettingsMemberName(int32_t kind);
// The kind of a top-level member name (exact match), -1 for any other name.
int32_t FindSettingsMemberKind(const wxString& name);
