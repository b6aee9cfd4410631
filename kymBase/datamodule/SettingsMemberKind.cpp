/*
 * Maps member kinds to file names and back through one table indexed by kind.
 */
#include "datamodule/SettingsMemberKind.h"

namespace {
// The order must follow the enum values, since the kind is the index: entry 7 is "audit.txt".
const char* const MEMBER_NAMES[SETTINGS_MEMBER_KIND_COUNT] = {
    "Views.txt",     "acq_setting.txt", "blk",           "out_seq.txt",           "info.txt",
    "journal.xml",   "",                "audit.txt",     "playback.txt",          "erg_setting.txt",
    "jrnl_table.txt", "eeg_montage.txt", "metabolic_protocol.txt", "macro.txt", "event.txt",
    "met_graphdata.txt", "gazepoint_set.txt"};
}

wxString GetSettingsMemberName(int32_t kind)
{
    if (kind < 0 || kind >= SETTINGS_MEMBER_KIND_COUNT)
        return wxString();
    return wxString::FromUTF8(MEMBER_NAMES[kind]);
}

int32_t FindSettingsMemberKind(const wxString& name)
{
    for (int32_t kind = 0; kind < SETTINGS_MEMBER_KIND_COUNT; ++kind)
    {
        // These kinds have no single top-level file name; skipping them makes both "blk" and an
        // empty name return -1.
        if (kind == SETTINGS_MEMBER_BLOCKS || kind == SETTINGS_MEMBER_PLAYBACK)
            continue;
        if (name == MEMBER_NAMES[kind])
            return kind;
    }
    return -1;
}
