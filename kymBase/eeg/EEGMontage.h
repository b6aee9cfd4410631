#pragma once
// An EEG montage: a named, ordered list of traces, each an active electrode
// against a reference electrode, with the Y-axis range the EEG display draws it
// in. The data module owns the one montage list of a run (the built-in montages
// first, then the user's); the EEG views and the montage editor work on copies.
//
// The montage text block (inside the EEG settings block of the settings file and
// of the data file member "eeg_montage.txt"):
//     "    EEG_MONTAGE_DATA_PARAMETERS^" range "^" type "^" reference channel "^"
//     name
//     "    EEG_MONTAGE_CHANNEL_DATA_BEGIN^" channel count
//     active "^" reference "^"            (one line per trace)
//     "    EEG_MONTAGE_CHANNEL_DATA_END"
// Names are escaped so that no name can split a line or end one: a backslash
// before "^", "\" and the line ends ("\^", "\\", "\r", "\n"); a name without
// those characters is written as it stands.
#include "eeg/MontageChannelData.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class CDisplayChannel;
class wxInputStream;
class wxOutputStream;
class wxCLocaleTextOutputStream;

class CEEGMontage
{
public:
    static constexpr int32_t TYPE_USER = 0;
    static constexpr int32_t TYPE_BIPOLAR = 1;          // built in
    static constexpr int32_t TYPE_REFERENTIAL_CZ = 2;   // built in, against Cz
    static constexpr int32_t TYPE_REFERENTIAL_REF = 3;  // built in, against Ref
    static constexpr double DEFAULT_RANGE = 0.5;

    // Type 0 (a user montage) and range 0.5; name and channels stay.
    void SetDefaults();
    bool IsUserMontage() const { return m_type == TYPE_USER; }

    wxString m_name;
    double m_yaxis_range = DEFAULT_RANGE;
    std::vector<CMontageChannelData> m_channels;
    int32_t m_type = TYPE_USER;
};

using CEEGMontageList = std::vector<CEEGMontage>;

// The range the display draws a montage in: the montage's own, except that the
// default range (0.5, in the channels' units) is taken as "not chosen" and
// becomes the widest display range (top less bottom) of the bound active
// channels, so that a trace fills its row as it fills its own chart. The
// EEG recorder's millivolt inputs span hundreds of units: at 0.5 each trace
// crossed dozens of rows and was drawn as vertical strokes.
double DisplayedYAxisRange(const CEEGMontage& montage);

// The next line of a text, without its line end; false when the text is
// exhausted (nothing was read).
using CEEGLineSource = std::function<bool(wxString& line)>;

// Writes the montage's text block; the parameter line carries referenceChannel.
// The stream overload writes g_eeg_reference_channel, CR LF line ends, UTF-8.
bool WriteEEGMontageSettings(const CEEGMontage& montage, wxCLocaleTextOutputStream& out, int32_t referenceChannel);
bool WriteEEGMontageSettings(const CEEGMontage& montage, wxOutputStream& stream);

// Reads one montage block into the record, which is reused from block to block
// (a field a block does not set keeps its value). True when a block with its
// channel list was read; false at "END_ACQUISITION_EEG_SETTINGS", when no
// channel header follows, or at the end of the text. A reference channel number
// on the parameter line is stored in referenceChannel; the stream overload
// stores it in g_eeg_reference_channel.
bool ReadEEGMontageSettings(CEEGMontage& montage, const CEEGLineSource& nextLine, int32_t& referenceChannel);
bool ReadEEGMontageSettings(CEEGMontage& montage, wxInputStream& stream);

// Binds every trace to the display channels. A name binds the first display
// channel (with units settings) whose label names the same electrode
// (electrodes::SameSite: any case, an "EEG " prefix, T7/T8/P7/P8 for
// T3/T4/T5/T6), else the first whose title does; never a channel whose label
// is only a part of the name. "Ref" binds the channel numbered
// g_eeg_reference_channel, else a channel named "Ref", else (with the active
// electrode bound) the channel named Cz; "Gnd" binds nothing. Unbound names
// get null channels; positions are copied from the bound channels' hardware
// channels, else from the 10-20 site the name gives.
void BindMontageElectrodes(CEEGMontage& montage, const std::vector<CDisplayChannel*>& channels);
void BindMontageElectrodes(CEEGMontage& montage, std::vector<CDisplayChannel>& channels);
// The electrodes of the montage that the last binding found no channel for, each
// once, in trace order (actives and wanted references alike).
std::vector<wxString> MissingMontageElectrodes(const CEEGMontage& montage);
// CMontageChannelData::ComputeBandPowers on every trace.
void ComputeMontageBandPowers(CEEGMontage& montage);
void ClearMontageBaselines(CEEGMontage& montage);
void SetMontageBaselines(CEEGMontage& montage);

// The text block's escaping of a name, and its inverse (an unknown escape and a
// lone trailing backslash stand for themselves).
wxString EscapeMontageName(const wxString& name);
wxString UnescapeMontageName(const wxString& text);
// Splits a block line at its unescaped carets: parts are taken from the left;
// a further part only while a character other than a caret is left, so
// trailing carets give no empty parts, a line of carets gives one empty part
// and an empty line none. The parts keep their escapes.
std::vector<wxString> SplitMontageLine(const wxString& line);
