#pragma once
// The text block of one computed-channel definition inside the acquisition-settings
// block ("    FUNCTION: " ... "  END_COMP_CHANNEL_SETTING"), over the fields the
// definition record holds so far: function type and sub-type, function name,
// sources, sampling rate and parameters 1 to 4. The expression text, extra
// parameters and mark string are not held by the record yet: the writer writes the
// default expression "A", the reader skips those lines.
class wxOutputStream;
class wxCLocaleTextInputStream;
class CCompChannelSettings;

void WriteCompChannelBlock(wxOutputStream& stream, const CCompChannelSettings& settings);
// Reads one definition into the record; fields whose lines are missing keep their
// values (the list is read into one record, so a block inherits the one before).
// True at the block's end line or the end of the stream; false at a line whose key
// is "COMP_CH_SETTINGS_END" (consumed) or one that ends the enclosing block (left
// for its reader).
bool ReadCompChannelBlock(wxCLocaleTextInputStream& text, CCompChannelSettings& settings);
