#include "eeg/MontageChannelData.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/ElectrodePositions.h"
#include "channels/HardwareChannel.h"
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"
#include "eeg/MontageBandPower.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <algorithm>

namespace {

const wxString TRIMMED = wxS(" \t\r\n");

wxString Trimmed(const wxString& text)
{
    const size_t first = text.find_first_not_of(TRIMMED);
    if (first == wxString::npos)
        return wxString();
    const size_t last = text.find_last_not_of(TRIMMED);
    return text.Mid(first, last - first + 1);
}

// The position of the channel's electrode: its hardware channel's, else that
// of the 10-20 site the montage names. Only the amplifier's own inputs carry a
// position; a reopened file, an imported one or another recorder's inputs named
// after the sites would otherwise put no electrode on the head.
void CopyPosition(const CDisplayChannel& channel, const wxString& site, std::array<float, 3>& position)
{
    const CChannelUnitsSettings* units = channel.GetSettings();
    const CHardwareChannel* hardware = units ? units->GetHardwareChannel() : nullptr;
    if (hardware && hardware->GetElectrodePosition()[0] < CMontageChannelData::NO_POSITION)
    {
        const float* p = hardware->GetElectrodePosition();
        position = {p[0], p[1], p[2]};
    }
    else if (const auto named = electrodes::PositionOfSite(site))
        position = *named;
    else if (hardware)
        position = {CMontageChannelData::NO_POSITION, CMontageChannelData::NO_POSITION,
                    CMontageChannelData::NO_POSITION};
}

int ValueIndex(int i)
{
    return i + 4 * g_eeg_display_kind;
}

} // namespace

CMontageChannelData::CMontageChannelData() = default;

CMontageChannelData::CMontageChannelData(const wxString& active, const wxString& reference)
    : m_active_electrode(active), m_reference_electrode(reference)
{
}

CMontageChannelData::~CMontageChannelData() = default;

bool CMontageChannelData::ParseLine(const wxString& line)
{
    m_active_channel = nullptr;
    m_reference_channel = nullptr;
    const std::vector<wxString> parts = SplitMontageLine(line);
    if (parts.empty())
        return false;
    m_active_electrode = UnescapeMontageName(Trimmed(parts[0]));
    if (parts.size() < 2)
        return false;
    m_reference_electrode = UnescapeMontageName(Trimmed(parts[1]));
    return true;
}

void CMontageChannelData::WriteLine(wxCLocaleTextOutputStream& out) const
{
    out << EscapeMontageName(m_active_electrode) << "^" << EscapeMontageName(m_reference_electrode) << "^\n";
}

void CMontageChannelData::BindElectrodes(std::vector<CDisplayChannel>& channels)
{
    std::vector<CDisplayChannel*> list;
    list.reserve(channels.size());
    for (CDisplayChannel& channel : channels)
        list.push_back(&channel);
    BindElectrodes(list);
}

bool CMontageChannelData::WantsReference() const
{
    return !electrodes::SiteKey(m_reference_electrode).empty() && !IsGroundName(m_reference_electrode);
}

bool CMontageChannelData::HasTrace() const
{
    return m_active_channel && (m_reference_channel || !WantsReference());
}

bool CMontageChannelData::IsGroundName(const wxString& name)
{
    return electrodes::SiteKey(name) == wxS("GND");
}

bool CMontageChannelData::IsReferenceName(const wxString& name)
{
    return electrodes::SiteKey(name) == wxS("REF");
}

void CMontageChannelData::BindElectrodes(const std::vector<CDisplayChannel*>& channels)
{
    // One lookup for every name, the head map's too (electrodes::SiteKey): any
    // case, an "EEG " prefix, the 10-10 names of the 10-20 sites. A name binds a
    // whole label, never a part of one: a channel labelled "F" must never take
    // the electrode "Fz", whatever the order of the channels.
    m_active_channel = nullptr;
    m_reference_channel = nullptr;
    const wxString& active = m_active_electrode;
    const wxString& reference = m_reference_electrode;
    bool activeWanted = !electrodes::SiteKey(active).empty();
    bool referenceWanted = WantsReference();
    const bool isRef = IsReferenceName(reference);

    const auto bindActive = [&](CDisplayChannel* channel) {
        m_active_channel = channel;
        CopyPosition(*channel, active, m_active_position);
        activeWanted = false;
    };
    const auto bindReference = [&](CDisplayChannel* channel) {
        m_reference_channel = channel;
        CopyPosition(*channel, reference, m_reference_position);
        referenceWanted = false;
    };
    // The first channel (with units settings) whose label names the electrode,
    // else the first whose title does.
    const auto find = [&channels](const wxString& name) -> CDisplayChannel* {
        for (CDisplayChannel* channel : channels)
            if (channel && channel->GetSettings() && electrodes::SameSite(channel->GetSettings()->GetLabel(), name))
                return channel;
        for (CDisplayChannel* channel : channels)
            if (channel && channel->GetSettings() && electrodes::SameSite(channel->GetTitle(), name))
                return channel;
        return nullptr;
    };

    // "Ref" is first the channel chosen by its number.
    if (referenceWanted && isRef && g_eeg_reference_channel >= 0)
        for (CDisplayChannel* channel : channels)
            if (channel && channel->GetChannelIndex() == g_eeg_reference_channel)
            {
                bindReference(channel);
                break;
            }
    if (activeWanted)
        if (CDisplayChannel* channel = find(active))
            bindActive(channel);
    if (referenceWanted)
        if (CDisplayChannel* channel = find(reference))
            bindReference(channel);
    // The amplifier reference, when no channel stands for it, is Cz.
    if (m_active_channel && referenceWanted && isRef)
        if (CDisplayChannel* channel = find(wxS("Cz")))
            bindReference(channel);
}

void CMontageChannelData::ComputeBandPowers()
{
    if (!m_active_channel)
        return;
    m_band_powers.clear();
    // A pair whose reference is missing is no trace: its active electrode alone
    // would be shown under the pair's name.
    if (!HasTrace())
        return;
    CDisplayState& state = DisplayState();
    CMontageSpectrum spectrum(state.m_sampling_rate);
    if (!spectrum.IsUsable())
        return;
    spectrum.LimitBins(CMontageSpectrum::BinsFor(EEG_FIXED_BANDS));
    const int n = spectrum.SegmentLength();
    const int epochs = state.m_num_data_points / n;
    // An epoch across the seam of two blocks joins two recordings: it is left
    // out like one that touches an artifact.
    const std::vector<int32_t> seams = state.GetSweepEnds();
    std::vector<double> power;
    for (int e = 0; e < epochs; ++e)
    {
        BandPowerEntry entry{};
        power.assign(static_cast<size_t>(spectrum.BinCount()), 0.0);
        const bool acrossSeam = std::any_of(seams.begin(), seams.end(),
                                            [&](int32_t seam) { return seam > e * n && seam < (e + 1) * n; });
        if (!acrossSeam && spectrum.AddSegmentPower(*this, e * n, power))
            for (size_t b = 0; b < EEG_FIXED_BANDS.size(); ++b)
                entry[b] = static_cast<float>(spectrum.BandSum(power, EEG_FIXED_BANDS[b]));
        m_band_powers.push_back(entry);
    }
}

float CMontageChannelData::GetValue(int i) const
{
    const int n = ValueIndex(i);
    if (n < 0 || n >= VALUE_COUNT)
        return 0.0f;
    const float b = m_baseline[static_cast<size_t>(n)];
    const float v = m_values[static_cast<size_t>(n)];
    if (!g_eeg_percent_change)
        return v - b;
    return b != 0.0f ? (v - b) * 100.0f / b : v;
}

void CMontageChannelData::SetValue(int i, float value)
{
    const int n = ValueIndex(i);
    if (n >= 0 && n < VALUE_COUNT)
        m_values[static_cast<size_t>(n)] = value;
}

void CMontageChannelData::ClearBaseline()
{
    m_baseline.fill(0.0f);
}

void CMontageChannelData::SetBaseline()
{
    const int k = g_eeg_display_kind;
    if (k < 0 || k >= EEG_DISPLAY_KIND_COUNT)
        return;
    for (int i = 0; i < 4; ++i)
        m_baseline[static_cast<size_t>(4 * k + i)] = m_values[static_cast<size_t>(4 * k + i)];
}
