// The block's channel structure: creating the data channels from the acquisition
// settings, recomputing the computed channels, and changing one channel's scaling
// with its stored samples.
#include "data/Block.h"

#include "computed/ComputedChannelRoutines.h"
#include "computed/RecomputeProgress.h"

#include <wx/intl.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <optional>

namespace
{
constexpr int ANALOG_LIMIT = 64;   // analog channels a block can number
constexpr int OUTPUT_LIMIT = 32;
constexpr int DIGITAL_LIMIT = 4;
// Where the device ranges may end (one past the last index of a kind).
constexpr int ANALOG_RANGE_LIMIT = 96;
// NextBoundary searches below the limit, so 33 lets it find a boundary at bit 32, the one that
// closes a range holding the last output, 31. In the same way 5 admits bit 4, which closes a range
// ending with digital input 3.
constexpr int OUTPUT_RANGE_LIMIT = 33;
constexpr int DIGITAL_RANGE_LIMIT = 5;

// The first index after `start`, below `limit`, whose bit is set; -1 when none.
template <size_t N>
int NextBoundary(const std::bitset<N>& bits, int start, int limit)
{
    // The search begins after `start`, so the boundary that ended one range is not found again as
    // the end of the next. With bits 8 and 16 set, starts of 0, 8 and 16 give 8, 16 and -1. The
    // second bound keeps test() from throwing when the limit exceeds the bitset's size.
    for (int i = start + 1; i < limit && i < static_cast<int>(N); ++i)
        if (bits.test(static_cast<size_t>(i)))
            return i;
    return -1;
}

// The range test has to come before the shift, because shifting a 64-bit value by a negative count
// or by 64 or more is undefined.
bool Used(uint64_t mask, int index) { return index >= 0 && index < 64 && ((mask >> index) & 1u) != 0; }
} // namespace

// Rebuilds every channel array from m_acquisition_settings, and the samples held by the old
// channels are lost. A device channel is made only when its used bit is set and a settings entry
// exists for its index. The result is RESULT_OK in every case.
int32_t CBlock::CreateChannels()
{
    const CAcquisitionSettings& s = m_acquisition_settings;
    m_analog_channels.clear();
    m_dac_channels.clear();
    m_din_channels.clear();
    m_computed_channels.clear();
    m_channels.clear();
    // The entries point at sample stores, and the stores owned by the channels just cleared no
    // longer exist.
    m_channel_data.fill(nullptr);
    m_settling_count = 0;

    const int analogCount = std::min<int>(ANALOG_LIMIT, static_cast<int>(s.m_ain_settings.size()));
    const int outputCount = std::min<int>(OUTPUT_LIMIT, static_cast<int>(s.m_dac_settings.size()));
    const int digitalCount = std::min<int>(DIGITAL_LIMIT, static_cast<int>(s.m_din_settings.size()));
    // Room for every channel up front: the channel list points into these arrays.
    m_analog_channels.reserve(static_cast<size_t>(std::popcount(s.m_analog_used)));
    // The number of set bits is an upper bound, since a used channel without a settings entry is
    // skipped below. Appending therefore stays within the reserved room and moves no element.
    m_dac_channels.reserve(static_cast<size_t>(std::popcount(s.m_dac_used)));
    m_din_channels.reserve(static_cast<size_t>(std::popcount(s.m_din_used)));
    m_computed_channels.reserve(s.m_comp_channels.size());

    // Each channel made, in the order the devices' frames hold them: its kind
    // and its place among the channels of its kind.
    std::vector<std::pair<int, int32_t>> made;
    // Makes the used channels of one kind with indices from `first` up to but not including `end`,
    // and returns how many it made. Successive calls append to the same arrays, so the order of
    // the calls fixes the order in `made`.
    auto createRange = [&](int kind, int first, int end) -> int32_t {
        int32_t created = 0;
        for (int i = std::max(first, 0); i < end; ++i)
        {
            switch (kind)
            {
            case CHANNEL_KIND_ANALOG:
                // This `continue` belongs to the for loop, not the switch: a skipped index gets no
                // entry in `made` and is not counted.
                if (i >= analogCount || !Used(s.m_analog_used, i))
                    continue;
                m_analog_channels.emplace_back(i).InitCalibration(s.m_ain_settings[static_cast<size_t>(i)], i);
                // The block keeps the largest settling count of its analog channels.
                m_settling_count = std::max(m_settling_count, m_analog_channels.back().GetSettlingCount());
                break;
            case CHANNEL_KIND_OUTPUT:
                if (i >= outputCount || !Used(s.m_dac_used, i))
                    continue;
                // The channel is numbered from FIRST_OUTPUT_CHANNEL, while its settings are looked
                // up by the plain index within the kind.
                m_dac_channels.emplace_back(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + i)
                    .InitCalibration(s.m_dac_settings[static_cast<size_t>(i)],
                                     CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + i);
                break;
            default:
                if (i >= digitalCount || !Used(s.m_din_used, i))
                    continue;
                // Digital inputs keep the data channel's own scaling (states 0 and 1).
                m_din_channels.emplace_back(CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL + i);
                break;
            }
            // The place is the position in the kind's array, which differs from the index once a
            // channel is unused. With analog channels 0, 1 and 3 in use, channel 3 has place 2.
            const size_t place = kind == CHANNEL_KIND_ANALOG   ? m_analog_channels.size()
                                 : kind == CHANNEL_KIND_OUTPUT ? m_dac_channels.size()
                                                               : m_din_channels.size();
            made.emplace_back(kind, static_cast<int32_t>(place) - 1);
            ++created;
        }
        return created;
    };

    m_device_channel_counts.clear();
    // The analog boundaries alone decide the number of devices. Without one, all channels are
    // treated as belonging to a single device.
    const int devices = static_cast<int>(s.m_analog_device_ends.count());
    if (devices == 0)
    {
        createRange(CHANNEL_KIND_ANALOG, 0, ANALOG_LIMIT);
        createRange(CHANNEL_KIND_OUTPUT, 0, OUTPUT_LIMIT);
        createRange(CHANNEL_KIND_DIGITAL, 0, DIGITAL_LIMIT);
        m_device_channel_counts.push_back(std::popcount(s.m_analog_used) + std::popcount(s.m_dac_used) +
                                          std::popcount(s.m_din_used));
    }
    else
    {
        const std::bitset<64> outputEnds(s.m_dac_device_ends);
        const std::bitset<32> digitalEnds(s.m_device_flags);
        int analogStart = 0, outputStart = 0, digitalStart = 0;
        // Each pass gives one device the stretch up to the next boundary of each kind. With analog
        // ends 8 and 16 and a single output end 2, device 0 takes analog 0 to 7 and outputs 0 and
        // 1. Device 1 takes analog 8 to 15 and no outputs, and outputStart stays at 2.
        for (int d = 0; d < devices; ++d)
        {
            // A range with no further boundary is empty; the next device starts where it would have.
            const int analogEnd = NextBoundary(s.m_analog_device_ends, analogStart, ANALOG_RANGE_LIMIT);
            const int outputEnd = NextBoundary(outputEnds, outputStart, OUTPUT_RANGE_LIMIT);
            const int digitalEnd = NextBoundary(digitalEnds, digitalStart, DIGITAL_RANGE_LIMIT);
            int32_t created = 0;
            if (analogEnd >= 0)
                created += createRange(CHANNEL_KIND_ANALOG, analogStart, analogEnd);
            if (outputEnd >= 0)
                created += createRange(CHANNEL_KIND_OUTPUT, outputStart, outputEnd);
            if (digitalEnd >= 0)
                created += createRange(CHANNEL_KIND_DIGITAL, digitalStart, digitalEnd);
            // A device that made no channels still gets its entry of 0, so that entry d belongs to
            // device d.
            m_device_channel_counts.push_back(created);
            // A start moves only when a boundary was found. Storing -1 would make the next search
            // begin at bit 0 and hand out channels a second time.
            if (analogEnd >= 0)
                analogStart = analogEnd;
            if (outputEnd >= 0)
                outputStart = outputEnd;
            if (digitalEnd >= 0)
                digitalStart = digitalEnd;
        }
    }
    RebuildChannelPointers();
    // A device before the last with outputs or digital inputs puts them in its
    // frames ahead of the next device's inputs, which the channel list holds first.
    m_device_frame_order.clear();
    // The numbers stored are positions in a list of all analog channels, then all outputs, then
    // all digital inputs. Two devices with two analog channels and one output each make A0, A1,
    // O0, A2, A3, O1. With 4 inputs and 2 outputs, the frame order becomes 0, 1, 4, 2, 3, 5.
    const int32_t inputs = static_cast<int32_t>(m_analog_channels.size());
    const int32_t outputs = static_cast<int32_t>(m_dac_channels.size());
    for (const auto& [kind, place] : made)
        m_device_frame_order.push_back(kind == CHANNEL_KIND_ANALOG   ? place
                                       : kind == CHANNEL_KIND_OUTPUT ? inputs + place
                                                                     : inputs + outputs + place);

    for (size_t c = 0; c < s.m_comp_channels.size(); ++c)
    {
        const int number = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + static_cast<int>(c);
        // The per-channel tables have BLOCK_CHANNEL_COUNT entries and are indexed by channel
        // number, so definitions beyond that get no channel.
        if (number >= BLOCK_CHANNEL_COUNT)
            break;
        CComputedDataChannel& channel = m_computed_channels.emplace_back(number);
        if (c < s.m_comp_settings.size())
            channel.InitCalibration(s.m_comp_settings[c], number);
    }
    return vgf::RESULT_OK;
}

namespace
{
// What a cancellable walk over the computed channels changes, kept so that a
// cancelled walk can put it back.
struct CComputedWalkUndo
{
    struct CChannelState
    {
        // Moved back into the channel on a cancel. An empty `computed` beside it means the channel
        // had no computed definition, and restoring then forgets whatever the walk set.
        CSampleStore samples;
        std::optional<CCompChannelSettings> computed;
    };
    std::array<CSampleStore*, BLOCK_CHANNEL_COUNT> table{};
    std::array<uint64_t, BLOCK_CHANNEL_COUNT / 64> changed{};
    std::array<int32_t, BLOCK_CHANNEL_COUNT> delays{};
    std::vector<CDataChannel*> flagged;       // real channels whose changed flag the walk takes
    std::vector<bool> computedFlags;           // the computed channels' changed flags
    // A count is enough here, because a rebuild only appends to these settings and cutting the
    // list back to this length undoes it.
    size_t ownUnits = 0;                       // the block's computed units settings
    bool rebuilt = false;                      // the walk rebuilds the computed channel list
    std::vector<CComputedDataChannel> channels; // the whole list, when rebuilt
    // Filled only when the list is not rebuilt. Entry k belongs to computed channel k, so
    // restoring goes by position.
    std::vector<CChannelState> walked;         // each channel the walk reached, in order
    std::vector<CCompChannelSettings> definitions; // each definition the walk reached
};
} // namespace

// Publishes the samples of the real and then the computed channels in m_channel_data, and
// calculates the computed channels one by one in list order. The definitions in `settings` are
// changed on the way. Returns the first newly raised positive code, RESULT_OK when there is none,
// or RECOMPUTE_CANCELLED after putting the earlier state back. Without a `progress` the walk
// cannot be cancelled.
int32_t CBlock::CalculateComputedChannels(CAcquisitionSettings& settings, const CStatusText& status,
                                          CRecomputeProgress* progress)
{
    int32_t pending = vgf::RESULT_OK;
    bool open = true;
    auto& definitions = settings.m_comp_channels;
    // The cap keeps the highest computed channel number below BLOCK_CHANNEL_COUNT, the size of the
    // tables.
    const size_t D = std::min<size_t>(definitions.size(), BLOCK_CHANNEL_COUNT - CAcquisitionSettings::FIRST_COMPUTED_CHANNEL);
    const size_t C = m_computed_channels.size();

    std::optional<CComputedWalkUndo> undo;
    // The copies, sample stores included, are made only when a cancel is possible. This has to
    // happen before the channels are exposed below, since that step takes their changed flags.
    if (progress != nullptr)
    {
        undo.emplace();
        undo->table = m_channel_data;
        undo->changed = m_changed_channels;
        undo->delays = m_delays;
        for (CDataChannel* channel : m_channels)
            if (channel->IsChanged())
                undo->flagged.push_back(channel);
        for (const CComputedDataChannel& channel : m_computed_channels)
            undo->computedFlags.push_back(channel.IsChanged());
        undo->ownUnits = m_acquisition_settings.m_comp_settings.size();
        undo->rebuilt = D != C;
        if (undo->rebuilt)
            undo->channels = m_computed_channels;
    }
    // Puts back what the walk changed, the channels it reached last first.
    auto restore = [&] {
        for (size_t k = undo->definitions.size(); k-- > 0;)
            definitions[k] = undo->definitions[k];
        if (undo->rebuilt)
        {
            // Copies hold no function object; the list is rebuilt (and its functions made
            // again) by the next walk anyway, since its length still differs.
            m_computed_channels = std::move(undo->channels);
            auto& ownUnits = m_acquisition_settings.m_comp_settings;
            ownUnits.erase(ownUnits.begin() + static_cast<std::ptrdiff_t>(std::min(undo->ownUnits, ownUnits.size())),
                           ownUnits.end());
        }
        else
        {
            for (size_t k = undo->walked.size(); k-- > 0;)
            {
                CComputedDataChannel& channel = m_computed_channels[k];
                channel.GetSamplesForWriting() = std::move(undo->walked[k].samples);
                if (undo->walked[k].computed)
                    channel.SetComputedDefinition(*undo->walked[k].computed);
                else
                    channel.ForgetComputedDefinition();
            }
        }
        m_channel_data = undo->table;
        m_changed_channels = undo->changed;
        m_delays = undo->delays;
        for (CDataChannel* channel : undo->flagged)
            channel->RestoreChanged(true);
        for (size_t k = 0; k < m_computed_channels.size() && k < undo->computedFlags.size(); ++k)
        {
            CComputedDataChannel& channel = m_computed_channels[k];
            channel.RestoreChanged(undo->computedFlags[k]);
            // The table pointed at the channel's own store, which may have moved.
            const int32_t number = channel.GetChannelIndex();
            // An entry that was null before the walk stays null; only entries that were in use are
            // pointed at the store's present address.
            if (IsChannelNumber(number) && m_channel_data[static_cast<size_t>(number)] != nullptr)
                m_channel_data[static_cast<size_t>(number)] = &channel.GetSamplesForWriting();
        }
    };

    m_channel_data.fill(nullptr);
    bool complete = false;
    if (D != C)
    {
        auto& ownUnits = m_acquisition_settings.m_comp_settings;
        // Appends only the units settings the block lacks, so those it already has keep their own
        // scaling. With 2 of its own, 4 definitions and 3 entries in `settings`, only entry 2 is
        // added.
        for (size_t i = ownUnits.size(); i < D && i < settings.m_comp_settings.size(); ++i)
            ownUnits.push_back(settings.m_comp_settings[i]);
        m_computed_channels.resize(D);
        for (size_t i = 0; i < D; ++i)
        {
            const int number = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + static_cast<int>(i);
            CComputedDataChannel& channel = m_computed_channels[i];
            if (i < settings.m_comp_settings.size())
                channel.InitCalibration(settings.m_comp_settings[i], number);
            else
                channel = CComputedDataChannel(number);
            // After a change of length, an old definition could belong to a channel at another
            // position, so none is kept.
            channel.ForgetComputedDefinition();
        }
        complete = true;
    }
    m_delays.fill(0);

    // Only the channels in m_channels raise this value. The computed channels are exposed as well,
    // but what they return is not used.
    int32_t largest = 0;
    for (CDataChannel* channel : m_channels)
        largest = std::max(largest, channel->ExposeForComputation(m_changed_channels, m_channel_data, m_decimation));
    // Computed channels read each other by number too, and a recalibrated computed
    // channel counts as changed for the channels computed from it.
    for (CComputedDataChannel& channel : m_computed_channels)
        channel.ExposeForComputation(m_changed_channels, m_channel_data, m_decimation);

    // New gaze samples or changed eye-tracker settings (areas of interest, time
    // offset): the channels are computed again.
    if (m_gaze_data.TestAndClearChanged())
        complete = true;

    const int total = static_cast<int>(m_computed_channels.size());
    // At this point the list has D entries, whether or not it was rebuilt, and D is at most the
    // number of definitions, so definitions[i] exists.
    for (size_t i = 0; i < m_computed_channels.size(); ++i)
    {
        // A cancel is noticed between channels only: a calculation under way finishes first, and a
        // request made during the last channel no longer has an effect.
        if (progress != nullptr && progress->IsCancelRequested())
        {
            restore();
            if (status)
                status(wxString::Format(_("Calculation cancelled: Block %d is unchanged"), m_block_number + 1));
            // Leaving here skips the assignment at the end, so m_last_calc_result keeps the value
            // of the last finished walk.
            return RECOMPUTE_CANCELLED;
        }
        if (status)
            status(wxString::Format(_("Calculating data for Block %d: Computed Channel %d"), m_block_number + 1,
                                    static_cast<int>(i) + 1));
        CCompChannelSettings& definition = definitions[i];
        if (undo)
        {
            // The copies must be taken before the context is set and the channel calculated,
            // because both steps can change what is being saved.
            undo->definitions.push_back(definition);
            if (!undo->rebuilt)
                undo->walked.push_back({m_computed_channels[i].GetSamples(),
                                        m_computed_channels[i].GetComputedDefinition()});
        }
        definition.SetCalculationContext(settings.GetStartBarometricPressure(), settings.m_calc_data_list);
        CComputedChannelJob job{m_computed_channels[i], definition, m_acquisition_settings,
                                std::span<CSampleStore*>(m_channel_data), m_changed_channels,
                                largest, m_delays, m_marks, m_gaze_data};
        const int32_t code = CalculateComputedChannelData(job, complete);
        // Only the first positive code that differs from the last walk's result is kept, so a
        // repeated message is not raised again at once. With a last result of 5 and codes 5, 7 and
        // 9, the walk returns 7. Later channels are still calculated.
        if (open && code > 0 && code != m_last_calc_result)
        {
            pending = code;
            open = false;
        }
        if (progress != nullptr)
            progress->Report(static_cast<int>(i) + 1, total);
    }
    if (status)
        status(wxString::Format(_("Done Calculating data for Block %d"), m_block_number + 1));
    m_last_calc_result = pending;
    return pending;
}

// Pairs each computed channel with the definition at the same position, which is meaningful only
// while both lists have the same length.
void CBlock::KeepRecordedComputedChannels(const CAcquisitionSettings& settings)
{
    const auto& definitions = settings.m_comp_channels;
    if (definitions.size() != m_computed_channels.size())
        return; // the next recalculation rebuilds the list anyway
    for (size_t i = 0; i < m_computed_channels.size(); ++i)
        m_computed_channels[i].KeepRecordedSamples(definitions[i], GetRate());
}

// ---------------------------------------------------------------- scaling

std::vector<CChannelUnitsSettings>* CBlock::UnitsSettingsOfKind(int32_t kind)
{
    // The pointer leads into the block's own settings, so writing through it changes the block. An
    // unknown kind gives null.
    CAcquisitionSettings& s = m_acquisition_settings;
    switch (kind)
    {
    case CHANNEL_KIND_ANALOG: return &s.m_ain_settings;
    case CHANNEL_KIND_OUTPUT: return &s.m_dac_settings;
    case CHANNEL_KIND_DIGITAL: return &s.m_din_settings;
    case CHANNEL_KIND_COMPUTED: return &s.m_comp_settings;
    default: return nullptr;
    }
}

// Searches by channel number, because unused channels leave gaps and the number does not give the
// array position. The pointer goes stale when the channel arrays are rebuilt; null means an
// unknown kind or a channel that was not made.
CDataChannel* CBlock::FindChannelOfKind(int32_t kind, int32_t channel)
{
    auto find = [channel](auto& channels) -> CDataChannel* {
        for (auto& c : channels)
            if (c.GetChannelIndex() == channel)
                return &c;
        return nullptr;
    };
    switch (kind)
    {
    case CHANNEL_KIND_ANALOG: return find(m_analog_channels);
    case CHANNEL_KIND_OUTPUT: return find(m_dac_channels);
    case CHANNEL_KIND_DIGITAL: return find(m_din_channels);
    case CHANNEL_KIND_COMPUTED: return find(m_computed_channels);
    default: return nullptr;
    }
}

void CBlock::ApplyUnitsSettings(int32_t kind, int32_t channel, const CChannelUnitsSettings& settings, bool force)
{
    // Only the channel with that number accepts the settings; the others answer 22.
    auto offer = [&](CDataChannel& c) { c.SetCalibration(settings, channel, force); };
    // The answers to the offers are dropped, so settings for a channel that was not made pass
    // without an error.
    switch (kind)
    {
    case CHANNEL_KIND_ANALOG: std::for_each(m_analog_channels.begin(), m_analog_channels.end(), offer); break;
    case CHANNEL_KIND_OUTPUT: std::for_each(m_dac_channels.begin(), m_dac_channels.end(), offer); break;
    case CHANNEL_KIND_DIGITAL: std::for_each(m_din_channels.begin(), m_din_channels.end(), offer); break;
    case CHANNEL_KIND_COMPUTED: std::for_each(m_computed_channels.begin(), m_computed_channels.end(), offer); break;
    default: break;
    }
}

// Changes the stored settings and the live channel together, so that both hold the same scaling.
// `index` counts within the kind and is not a channel number. An unknown kind is ignored with
// RESULT_OK, whereas an index without a settings entry is an error.
int32_t CBlock::SetCalibration(const CChannelUnitsSettings& settings, int32_t kind, int32_t index, bool force)
{
    std::vector<CChannelUnitsSettings>* units = UnitsSettingsOfKind(kind);
    if (units == nullptr)
        return vgf::RESULT_OK;
    if (index < 0 || static_cast<size_t>(index) >= units->size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    (*units)[static_cast<size_t>(index)] = settings;
    ApplyUnitsSettings(kind, FirstChannelNumberOfKind(kind) + index, settings, force);
    return vgf::RESULT_OK;
}

// Takes a channel number, unlike SetCalibration, and converts it to an index for the settings
// lookup. The stored entry is inverted in place and then offered to the channel.
void CBlock::InvertChannel(int32_t kind, int32_t channel, bool force)
{
    std::vector<CChannelUnitsSettings>* units = UnitsSettingsOfKind(kind);
    if (units == nullptr)
        return;
    const int32_t index = channel - FirstChannelNumberOfKind(kind);
    if (index < 0 || static_cast<size_t>(index) >= units->size())
        return;
    CChannelUnitsSettings& entry = (*units)[static_cast<size_t>(index)];
    entry.Invert();
    ApplyUnitsSettings(kind, channel, entry, force);
}

// Shifts a channel's scaling so that the mean of its samples between `start` and `end`, in
// seconds, becomes `baseline`. A missing channel, an empty one or an empty window leaves
// everything as it was and still returns RESULT_OK.
int32_t CBlock::SetBaseline(int32_t index, double start, double end, double baseline, int32_t kind)
{
    const int32_t first = FirstChannelNumberOfKind(kind);
    if (first < 0 || index < 0 || index > 255)
        return vgf::RESULT_OK;
    const CDataChannel* channel = FindChannelOfKind(kind, first + index);
    if (channel == nullptr || channel->GetSampleCount() == 0)
        return vgf::RESULT_OK;

    // Window in samples, fractions cut off, limited to the stored samples.
    const double rate = GetRate();
    // At 1000 samples a second, a window from 0.0105 to 0.0209 s becomes 10 to 20, and samples 10
    // to 19 are averaged.
    const double a = std::trunc(start * rate);
    const double b = std::trunc(end * rate);
    // Must precede the clamping, which lets NaN through, and converting NaN to an integer is
    // undefined.
    if (!std::isfinite(a) || !std::isfinite(b))
        return vgf::RESULT_OK;
    const double count = static_cast<double>(channel->GetSampleCount());
    const auto from = static_cast<int32_t>(std::clamp(a, 0.0, count));
    const auto to = static_cast<int32_t>(std::clamp(b, 0.0, count));
    // Also keeps the division for the mean from dividing by zero.
    if (to <= from)
        return vgf::RESULT_OK;
    double sum = 0.0;
    const CSampleStore& samples = channel->GetSamples();
    for (int32_t i = from; i < to; ++i)
        sum += samples[static_cast<size_t>(i)];
    const double mean = sum / static_cast<double>(to - from);

    // Not null here: a channel was found above, so the kind is one of the four that have settings.
    std::vector<CChannelUnitsSettings>* units = UnitsSettingsOfKind(kind);
    if (static_cast<size_t>(index) >= units->size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    CChannelUnitsSettings moved = (*units)[static_cast<size_t>(index)];
    // Offset, top and bottom move by the same amount, so the distance from top to bottom stays the
    // same. With a mean of 2.5 and a baseline of 0 the shift is -2.5: offset 1 becomes -1.5, top
    // 10 becomes 7.5 and bottom -10 becomes -12.5.
    const double shift = baseline - mean;
    moved.SetOffset(moved.GetOffset() + shift);
    moved.SetTop(moved.GetTop() + shift);
    moved.SetBottom(moved.GetBottom() + shift);
    return SetCalibration(moved, kind, index, true);
}
