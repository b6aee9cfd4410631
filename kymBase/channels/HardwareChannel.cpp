/*
 * Converts raw hardware words to physical units, filters them and averages them into output
 * samples, with a list of modes supplying the scale. The list is built first; SetSampling then
 * stores the rates, designs the filter and has CreateConverter build the converter for the chosen
 * mode. Samples enter one at a time through AddSample and leave through TakeAverage, or pass in
 * blocks through AddWordsAndTake. Both ways share one filter, running sum and count, so a partial
 * average can carry over from one to the other until StartRun clears it.
 */
#include "channels/HardwareChannel.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

#include <wx/intl.h>

#include "channels/UnitsConverter.h"
#include "channels/UnitsConverterFactory.h"
#include "channels/WordBatches.h"

namespace
{
// Drivers size their tables with small counts; a larger request is not reserved
// up front (the lists still grow as modes are added).
constexpr int MAX_RESERVED_ENTRIES = 4096;

const ChannelModeInfo DEFAULT_MODE_INFO = {5.0f, -5.0f, 5.0, 65535.0, -5.0, 0.0, 1, wxS("Volts"), wxS("Record"), 0};
} // namespace

// ---------------------------------------------------------------------------
// HardwareFilterRecord

HardwareFilterRecord::HardwareFilterRecord(uint16_t v, const wxString& text) : value(v)
{
    SetName(text);
}

void HardwareFilterRecord::SetName(const wxString& text)
{
    int n = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const uint32_t cp = static_cast<uint32_t>(static_cast<wxUniChar>(*it).GetValue());
        if (cp > 0xFFFF)
        {
            // A character above 0xFFFF needs two units. If only one is left the text ends here, so
            // no half pair is stored.
            if (n + 2 > NAME_LENGTH)
                break;
            const uint32_t v = cp - 0x10000;
            // For U+1F600, v is 0xF600 and the pair becomes 0xD83D, 0xDE00.
            name[n++] = static_cast<char16_t>(0xD800 + (v >> 10));
            name[n++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        }
        else
        {
            if (n + 1 > NAME_LENGTH)
                break;
            name[n++] = static_cast<char16_t>(cp);
        }
    }
    // Clears the rest of the field up to and including the terminator at NAME_LENGTH, so nothing
    // of a longer earlier name remains.
    std::fill(name + n, name + NAME_LENGTH + 1, u'\0');
}

wxString HardwareFilterRecord::GetName() const
{
    wxString text;
    for (int i = 0; i < NAME_LENGTH && name[i] != 0; ++i)
    {
        const uint32_t u = name[i];
        // Only a complete pair is joined. A surrogate without its partner falls to the else branch
        // and is added as a single unit.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < NAME_LENGTH && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000)
        {
            const uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (static_cast<uint32_t>(name[i + 1]) - 0xDC00);
            text += wxUniChar(cp);
            ++i;
        }
        else
            text += wxUniChar(u);
    }
    return text;
}

// ---------------------------------------------------------------------------
// Construction and copying

CHardwareChannel::CHardwareChannel()
{
    m_modes.emplace_back(DEFAULT_MODE_INFO);
    // Keeps the same mode as the default, which gives Reset something to restore before any driver
    // has added modes.
    m_default_modes = m_modes;
    m_filter.Reset();
}

// The converter and the filter state are not copied. Until a mode operation builds a converter,
// the copied slope and offset do the conversion.
CHardwareChannel::CHardwareChannel(const CHardwareChannel& other)
    : m_value(other.m_value),
      m_slope(other.m_slope),
      m_offset(other.m_offset),
      m_sum(other.m_sum),
      m_count(0),
      m_mode_index(other.m_mode_index),
      m_hw_filter_index(other.m_hw_filter_index),
      m_rate(other.m_rate),
      m_cutoff_fraction(other.m_cutoff_fraction),
      m_output_rate(other.m_output_rate),
      m_modes(other.m_modes),
      m_default_modes(other.m_default_modes),
      m_hw_filters(other.m_hw_filters),
      m_name(other.m_name),
      m_settling_count(other.m_settling_count)
{
    std::copy(std::begin(other.m_electrode_position), std::end(other.m_electrode_position), std::begin(m_electrode_position));
}

CHardwareChannel& CHardwareChannel::operator=(const CHardwareChannel& other)
{
    // Going on with the same object would throw away its converter, filter state and sample count.
    if (this == &other)
        return *this;
    // The target keeps its own m_rate, m_output_rate and m_cutoff_fraction, which are not assigned
    // here.
    m_value = other.m_value;
    m_slope = other.m_slope;
    m_offset = other.m_offset;
    m_sum = other.m_sum;
    m_count = 0;
    m_mode_index = other.m_mode_index;
    m_hw_filter_index = other.m_hw_filter_index;
    m_modes = other.m_modes;
    m_default_modes = other.m_default_modes;
    m_hw_filters = other.m_hw_filters;
    m_name = other.m_name;
    std::copy(std::begin(other.m_electrode_position), std::end(other.m_electrode_position), std::begin(m_electrode_position));
    m_settling_count = other.m_settling_count;
    m_filter.Reset();
    // The old converter was built for the modes just replaced.
    m_converter.reset();
    return *this;
}

CHardwareChannel::~CHardwareChannel() = default;

// ---------------------------------------------------------------------------
// Sample path

void CHardwareChannel::AddConverted(float raw)
{
    // A channel copied from a driver's table has no converter until a mode operation
    // builds one; its slope and offset are what the base converter would apply.
    const float c = m_converter ? m_converter->Convert(raw) : m_slope * raw + m_offset;
    // The filter moves on with each value, so samples have to arrive in time order.
    m_sum += m_filter.Filter(static_cast<double>(c));
    ++m_count;
}

void CHardwareChannel::ConvertWords(const uint8_t* words, size_t strideBytes, size_t n, double* out, float slope,
                                    float offset) const
{
    // Successive words of this channel lie strideBytes apart, which allows interleaved channels to
    // be read in place.
    auto raw = [&](size_t i) { return static_cast<float>(LittleEndianWord(words + i * strideBytes)); };
    CKymHardwareChUnitsConverter* converter = m_converter.get();
    // The plain slope-and-offset converter is by far the most common: inline it.
    if (converter && typeid(*converter) != typeid(CKymHardwareChUnitsConverter))
    {
        // The converter's batch entry runs its steps without a virtual call each.
        float widened[BATCH_WORDS];
        // Works in pieces that fit the stack buffer, and in order, with out advancing alongside
        // the input.
        for (size_t done = 0; done < n;)
        {
            const size_t m = std::min(BATCH_WORDS, n - done);
            for (size_t i = 0; i < m; ++i)
                widened[i] = raw(done + i);
            converter->ConvertRun(widened, out + done, m);
            done += m;
        }
        return;
    }
    if (converter)
    {
        // The slope and offset passed in count only without a converter; otherwise its own values
        // replace them.
        slope = converter->GetSlope();
        offset = converter->GetOffset();
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<double>(slope * raw(i) + offset);
}

void CHardwareChannel::AddWordsAndTake(const uint8_t* words, size_t strideBytes, int samples, int subFrames,
                                       float* out, size_t outStride)
{
    // This shortcut needs an empty average: with m_count above 0, the first output would have to
    // include the words already added.
    if (subFrames == 1 && m_count == 0)
    {
        // One word a sample: its mean is (sum + v) / 1 with the sum 0 after the
        // first sample, so v itself but for a negative zero (made positive).
        double values[BATCH_WORDS];
        // m_sum can be non-zero while m_count is 0, as after copying a channel. That remainder
        // goes into the first output only, just as the averaging path would add it.
        double carry = m_sum;
        m_sum = 0.0;
        const CKymHardwareChUnitsConverter* converter = m_converter.get();
        const bool plain = converter == nullptr || typeid(*converter) == typeid(CKymHardwareChUnitsConverter);
        const float slope = converter ? converter->GetSlope() : m_slope;
        const float offset = converter ? converter->GetOffset() : m_offset;
        // A negative sample count is treated as 0 before the cast, which would otherwise make it
        // huge.
        for (size_t done = 0; done < static_cast<size_t>(std::max(samples, 0));)
        {
            const size_t n = std::min(BATCH_WORDS, static_cast<size_t>(samples) - done);
            const uint8_t* from = words + done * strideBytes;
            float* to = out + done * outStride;
            // The run must hold at least three values because the last three are handed to the
            // filter below.
            if (plain && n >= 3)
            {
                // The usual case in one pass: slope and offset, a pass-through filter
                // and only finite non-zero values, which every step leaves as they are
                // (a float is one when its bits without the sign lie in 1 .. FLT_MAX's).
                uint32_t notClean = 0;
                for (size_t i = 0; i < n; ++i)
                {
                    const float v = slope * static_cast<float>(LittleEndianWord(from + i * strideBytes)) + offset;
                    // Written straight to the output before the run is known to qualify. If it
                    // does not, the slower steps below convert the same words again and overwrite
                    // these values.
                    to[i * outStride] = v;
                    const uint32_t magnitude = std::bit_cast<uint32_t>(v) & 0x7FFFFFFFu;
                    // One unsigned comparison rejects both ends. Zero wraps to 0xFFFFFFFF, and
                    // infinity, 0x7F800000, gives exactly 0x7F7FFFFF; FLT_MAX gives 0x7F7FFFFE and
                    // passes.
                    notClean |= static_cast<uint32_t>(magnitude - 1u >= 0x7F7FFFFFu);
                }
                const auto last = [&](size_t k) { return static_cast<double>(to[(n - k) * outStride]); };
                if (notClean == 0 && m_filter.TakeUnchangedRun(last(3), last(2), last(1)))
                {
                    to[0] = static_cast<float>(carry + static_cast<double>(to[0]));
                    carry = 0.0;
                    done += n;
                    continue;
                }
            }
            ConvertWords(from, strideBytes, n, values, m_slope, m_offset);
            m_filter.FilterRun(values, n);
            to[0] = static_cast<float>(carry + values[0]);
            carry = 0.0;
            // Adding 0.0 turns a negative zero positive, so the result matches the averaging path,
            // whose sum starts at 0.0.
            for (size_t i = 1; i < n; ++i)
                to[i * outStride] = static_cast<float>(0.0 + values[i]);
            done += n;
        }
        return;
    }
    // Local copies serve the callbacks and are written back at the end, so an unfinished average
    // goes on in the next call.
    double sum = m_sum;
    int32_t count = m_count;
    GatherWordBatches<BATCH_WORDS>(
        samples, subFrames, out, outStride,
        [&](size_t first, size_t n, double* values) {
            ConvertWords(words + first * strideBytes, strideBytes, n, values, m_slope, m_offset);
            m_filter.FilterRun(values, n);
        },
        [&](double v) {
            sum += v;
            ++count;
        },
        [&] {
            // Dividing by the count rather than by subFrames also gives a true mean when words
            // from an earlier call are already in the sum.
            const double mean = sum / static_cast<double>(count); // as TakeAverage
            sum = 0.0;
            count = 0;
            return mean;
        });
    m_sum = sum;
    m_count = count;
}

double CHardwareChannel::TakeAverage()
{
    const double mean = m_sum / static_cast<double>(m_count); // NaN without samples
    // Clears only the average. The filter keeps its history, because the signal goes on into the
    // next output sample.
    m_sum = 0.0;
    m_count = 0;
    return mean;
}

int CHardwareChannel::AddSample(const uint16_t& raw)
{
    AddConverted(static_cast<float>(raw));
    return 0;
}

int CHardwareChannel::AddSample(const uint32_t& raw)
{
    // A float holds whole numbers exactly only up to 16777216, so 16777217 arrives as 16777216.
    AddConverted(static_cast<float>(raw));
    return 0;
}

int CHardwareChannel::AddSample(const int16_t& raw)
{
    AddConverted(static_cast<float>(raw));
    return 0;
}

int CHardwareChannel::AddSample(const int32_t& raw)
{
    AddConverted(static_cast<float>(raw));
    return 0;
}

int CHardwareChannel::AddFloatSample(const float& raw)
{
    AddConverted(raw);
    return 0;
}

// ---------------------------------------------------------------------------
// Building the mode list

int CHardwareChannel::SetModeCount(int modes, int filters)
{
    m_modes.clear();
    m_hw_filters.clear();
    if (modes > 0 && modes <= MAX_RESERVED_ENTRIES)
        m_modes.reserve(static_cast<size_t>(modes));
    if (filters > 0 && filters <= MAX_RESERVED_ENTRIES)
        m_hw_filters.reserve(static_cast<size_t>(filters));
    m_mode_index = 0;
    // No hardware filter is selected until AddHardwareFilter adds one and picks index 0. The
    // default modes stay as they were until the next mode is added.
    m_hw_filter_index = -1;
    return 0;
}

int CHardwareChannel::AddMode(ChannelModeInfo info, const wxString& units, const wxString& name, int p1, int p2,
                              int p3, int code)
{
    info.m_units = units;
    info.m_name = name;
    CChannelMode mode(info);
    mode.SetParameters(static_cast<float>(p1), static_cast<float>(p2), p3);
    mode.m_converterCode = code;
    m_modes.push_back(std::move(mode));
    // The defaults follow the list on each addition, so Reset later restores all the modes added.
    m_default_modes = m_modes;
    // Each addition selects the first mode again, and the converter is built for that one, not for
    // the mode just added.
    m_mode_index = 0;
    CreateConverter();
    return 0;
}

int CHardwareChannel::AppendMode(const ChannelModeInfo& info)
{
    m_modes.emplace_back(info);
    m_mode_index = 0;
    m_default_modes = m_modes;
    CreateConverter();
    return 0;
}

int CHardwareChannel::AddHardwareFilter(const HardwareFilterRecord& filter)
{
    m_hw_filters.push_back(filter);
    m_hw_filter_index = 0;
    return 0;
}

void CHardwareChannel::StartRun()
{
    // A partial average left by the last run must not leak into the first
    // sample of this one.
    m_sum = 0.0;
    m_count = 0;
    m_filter.Reset();
}

int CHardwareChannel::SetSampling(float oversampling, float outputRate, int mode)
{
    StartRun();
    m_output_rate = outputRate;
    m_rate = oversampling * outputRate;
    // With oversampling 4 and an output rate of 250, the input rate is 1000 and the fraction
    // 0.125, which is 125 Hz or half the output rate.
    const float fraction = 1.0f / (2.0f * oversampling);
    m_cutoff_fraction = fraction;
    // Designed before CreateConverter runs, since that may replace it with a narrower filter. On
    // an invalid mode the rates and the filter have already changed when the error is returned.
    m_filter.Design(fraction, m_rate, 0, 0);
    if (!IsValidMode(mode))
        return ERR_INVALID_MODE;
    m_mode_index = mode;
    CreateConverter();
    return 0;
}

// ---------------------------------------------------------------------------
// Choosing and changing modes

void CHardwareChannel::CreateConverter()
{
    if (!IsValidMode(m_mode_index))
        return;
    CChannelMode& mode = m_modes[static_cast<size_t>(m_mode_index)];
    // Equal raw points would give no slope, so the units points stand in for them: units 5 and -5
    // become raw 5 and -5, slope 1 and offset 0. The change is stored in the mode and stays there.
    if (mode.m_rawHigh == mode.m_rawLow)
    {
        mode.m_rawHigh = mode.m_unitsHigh;
        mode.m_rawLow = mode.m_unitsLow;
    }
    float slope = 1.0f;
    float offset = 0.0f;
    const float rawSpan = mode.m_rawHigh - mode.m_rawLow;
    // Both points equal in raw and in units: the one-to-one mode, not a division by zero.
    if (rawSpan != 0.0f)
    {
        // Draws a line through the two points. Units 10 and -10 at raw 2000 and 0 give slope 0.01
        // and offset 10 - 20 = -10.
        slope = (mode.m_unitsHigh - mode.m_unitsLow) / rawSpan;
        offset = mode.m_unitsHigh - slope * mode.m_rawHigh;
    }
    m_slope = slope;
    m_offset = offset;

    m_converter.reset();
    m_settling_count = 0;
    CUnitsConverterChoice choice = CreateUnitsConverter(mode, slope, offset, m_rate, m_output_rate);
    m_converter = std::move(choice.m_converter);
    // Falls back to the plain converter, so for a valid mode m_converter is set when this method
    // ends.
    if (!m_converter)
        m_converter = std::make_unique<CKymHardwareChUnitsConverter>(slope, offset);
    m_settling_count = choice.m_settlingCount;

    // A mode can only narrow the filter: with 0.125 in force, a fraction of 0.05 leads to a new
    // design, while 0.2 changes nothing. The narrow value then holds for later modes until
    // SetSampling or Reset sets another.
    if (choice.m_hasBandwidth && choice.m_bandwidth > 0.0 && m_cutoff_fraction > choice.m_fraction)
    {
        m_filter.Reset();
        m_cutoff_fraction = static_cast<float>(choice.m_fraction);
        m_filter.Design(choice.m_fraction, m_rate, 0, 0);
    }
}

int CHardwareChannel::SetMode(int index)
{
    if (!IsValidMode(index))
        return ERR_INVALID_MODE;
    m_mode_index = index;
    CreateConverter();
    return 0;
}

int CHardwareChannel::ApplyMode(float& slope, float& offset)
{
    if (!IsValidMode(m_mode_index))
        return ERR_INVALID_MODE;
    // Builds again before reading, so edits made to the mode since the last build are in the
    // values returned. On an error slope and offset are left untouched.
    CreateConverter();
    slope = m_slope;
    offset = m_offset;
    return 0;
}

int CHardwareChannel::SetModeLimits(int index, float unitsHigh, float rawHigh, float unitsLow, float rawLow)
{
    // A negative index means the current mode. An index that is still not valid is ignored, and
    // the result is 0 all the same.
    if (index < 0)
        index = m_mode_index;
    if (!IsValidMode(index))
        return 0;
    CChannelMode& mode = m_modes[static_cast<size_t>(index)];
    mode.m_unitsHigh = unitsHigh;
    mode.m_rawHigh = rawHigh;
    mode.m_unitsLow = unitsLow;
    mode.m_rawLow = rawLow;
    // Builds for the current mode, whichever mode was edited.
    CreateConverter();
    return 0;
}

int CHardwareChannel::SetModeScale(const CChannelMode& mode, float k)
{
    float a = 1.0f;
    float rawHigh = mode.m_unitsHigh; // a mode with equal raw points converts one to one
    if (mode.m_rawHigh != mode.m_rawLow)
    {
        a = (mode.m_unitsHigh - mode.m_unitsLow) / (mode.m_rawHigh - mode.m_rawLow);
        rawHigh = mode.m_rawHigh;
    }
    // The factor k scales the slope but not the offset. Units 10 and -10 at raw 2000 and 0 with k
    // = 2 give slope 0.02 and offset -10. Nothing is stored in the mode, so the next
    // CreateConverter undoes this.
    m_slope = a * k;
    m_offset = mode.m_unitsHigh - a * rawHigh;
    if (m_converter)
        m_converter->SetSlopeOffset(m_slope, m_offset);
    return 0;
}

int CHardwareChannel::SetModeHardwareCode(int index, int code, bool select)
{
    if (!IsValidMode(index))
        return ERR_INVALID_MODE;
    m_modes[static_cast<size_t>(index)].m_hardwareCode = code;
    // Only the index changes; SetMode or ApplyMode builds the converter for it.
    if (select)
        m_mode_index = index;
    return 0;
}

void CHardwareChannel::SetModeConverterType(int code)
{
    if (IsValidMode(m_mode_index))
        m_modes[static_cast<size_t>(m_mode_index)].m_converterCode = code;
}

int CHardwareChannel::SetModes(const std::vector<CChannelMode>& modes)
{
    // Handing in the channel's own list needs no copy. The converter in use is not rebuilt for the
    // new modes.
    if (m_mode_index >= 0 && &modes != &m_modes)
        m_modes = modes;
    return 0;
}

void CHardwareChannel::Reset()
{
    m_cutoff_fraction = 1.0f;
    m_settling_count = 0;
    m_count = 0;
    m_sum = 0.0;
    m_hw_filter_index = 0;
    m_rate = 1000.0f;
    m_output_rate = 1000.0f;
    m_value = 1;
    m_slope = 1.0f;
    m_offset = 0.0f;
    // The mode index is kept although the list may now be shorter; GetModeAt(-1) brings it back
    // into range.
    m_modes = m_default_modes;
    m_hw_filters.clear();
    m_filter.Reset();
    // Until the next mode operation builds a converter, samples pass one to one with slope 1 and
    // offset 0.
    m_converter.reset();
}

// ---------------------------------------------------------------------------
// Reading modes

CChannelMode* CHardwareChannel::GetModeAt(int index)
{
    if (index == -1)
    {
        if (m_modes.empty() || m_mode_index < 0)
            return nullptr;
        // Corrects the stored index as well: 5 in a list of three modes becomes 2.
        if (m_mode_index >= static_cast<int>(m_modes.size()))
            m_mode_index = static_cast<int>(m_modes.size()) - 1;
        return &m_modes[static_cast<size_t>(m_mode_index)];
    }
    if (!IsValidMode(index))
        return nullptr;
    // Points into the vector, so adding or replacing modes can make the pointer invalid.
    return &m_modes[static_cast<size_t>(index)];
}

int CHardwareChannel::GetModeCount(int& n) const
{
    n = static_cast<int>(m_modes.size());
    return 0;
}

int CHardwareChannel::GetModeHardwareCode(int& code) const
{
    // Without a current mode the output argument keeps its value and only the return code tells;
    // the range and parameter getters work the same way.
    const CChannelMode* mode = CurrentMode();
    if (!mode)
        return ERR_INVALID_MODE;
    code = mode->m_hardwareCode;
    return 0;
}

int CHardwareChannel::GetModeRange(float& top, float& bottom) const
{
    const CChannelMode* mode = CurrentMode();
    if (!mode)
        return ERR_INVALID_MODE;
    top = mode->m_top;
    bottom = mode->m_bottom;
    return 0;
}

int CHardwareChannel::GetModeParameters(int& p1, int& p2, int& gainCode, int& p3) const
{
    const CChannelMode* mode = CurrentMode();
    if (!mode)
        return ERR_INVALID_MODE;
    p1 = mode->m_parameter1;
    p2 = mode->m_parameter2;
    gainCode = mode->m_gainCode;
    p3 = mode->m_parameter3;
    return 0;
}

int CHardwareChannel::GetModeConverterType() const
{
    const CChannelMode* mode = CurrentMode();
    return mode ? mode->m_converterCode : 0;
}

wxString CHardwareChannel::GetModeName() const
{
    const CChannelMode* mode = CurrentMode();
    return mode ? mode->m_name : _("Error");
}

wxString CHardwareChannel::GetModeUnits() const
{
    const CChannelMode* mode = CurrentMode();
    return mode ? mode->m_units : _("Error");
}

float CHardwareChannel::RawToUnits(uint32_t raw) const
{
    // Computed in double, so a large raw value is not rounded before it is scaled. Only slope and
    // offset apply, not the further steps of a special converter or the filter.
    return static_cast<float>(static_cast<double>(raw) * m_slope + m_offset);
}

int CHardwareChannel::GetHardwareFilterCount(int& n) const
{
    n = static_cast<int>(m_hw_filters.size());
    return 0;
}

int CHardwareChannel::GetCounts(int& modes, int& filters, int& value) const
{
    modes = static_cast<int>(m_modes.size());
    filters = static_cast<int>(m_hw_filters.size());
    value = m_value;
    return 0;
}

int CHardwareChannel::GetHardwareFilterNames(wxArrayString& names, int& n) const
{
    names.Clear();
    // n is the number of names wanted and is not changed: one stored filter and n = 3 give its
    // name followed by two "NoFilter" entries.
    for (int i = 0; i < n; ++i)
    {
        if (i < static_cast<int>(m_hw_filters.size()))
            names.Add(m_hw_filters[static_cast<size_t>(i)].GetName());
        else
            names.Add(wxS("NoFilter"));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Options for the units settings

int CHardwareChannel::FillOptions(wxArrayString& names, int& optionType, std::vector<CChannelMode>& modes)
{
    // An empty list from the caller starts from the defaults, unless it is the default list
    // itself.
    if (modes.empty() && &modes != &m_default_modes)
        modes = m_default_modes;

    const bool valid = IsValidMode(m_mode_index);
    const int code = valid ? m_modes[static_cast<size_t>(m_mode_index)].m_converterCode : 0;
    // The caller's list is kept only if it was made for the same converter code, from 1 to 99;
    // otherwise it is rebuilt from the channel further down.
    if (valid && code >= 1 && code <= 99 && code == optionType)
    {
        // Merge: keep the user's option list and modes, refreshing the first n
        // (the default modes of a code-4 channel) from the channel.
        const size_t old = names.size();
        const size_t n = (code == 4) ? m_default_modes.size() : 0;
        // Entry 0 is not a mode, so names for n modes need n + 1 entries.
        while (names.size() < n + 1)
            names.Add(wxString());
        // With fewer modes than defaults the refresh is skipped, since m_modes[j] would run past
        // the end.
        if (m_modes.size() >= n)
        {
            if (modes.size() < n)
                modes.resize(n);
            for (size_t j = 0; j < n; ++j)
            {
                modes[j] = m_modes[j];
                names[j + 1] = m_modes[j].m_name;
            }
        }
        m_modes = modes;
        // Keeps the channel from ending up without modes when both the caller's list and the
        // defaults it was filled from were empty before this point.
        if (m_modes.empty())
        {
            m_modes = m_default_modes;
            modes = m_modes;
        }
        for (size_t i = std::max<size_t>(old, 1); i <= modes.size(); ++i)
            names.Add(modes[i - 1].m_name);
        return 0;
    }

    if (&modes != &m_modes)
        modes = m_modes;
    names.Clear();
    // With "Off" at entry 0, entry i stands for mode i - 1.
    names.Add(_("Off"));
    for (const CChannelMode& mode : modes)
        names.Add(mode.m_name);
    // Storing the code lets the next call with this list take the merge branch, if the code is
    // from 1 to 99.
    optionType = code;
    return 0;
}
