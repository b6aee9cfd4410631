// An EDF or BDF recording imported by File > Import (the first byte chooses the
// extension): the header's faults named, or a block made of its signals. The
// header check also runs on every input as it stands. The check asked before an
// import agrees with the import; the texts of the header reach the channels
// without a control character; every signal of the file became a channel, in the
// file's order and with its label, or is named as left out; no value changed
// beyond what the import says of it: a signal at the block's rate holds the
// file's values through the header's scale (worked out here from the header's
// fields and the record bytes), a held one those values step by step, a
// converted one stays within the reach of a band-limited conversion, and the
// values outside a signal's declared digital range are counted as said; every
// annotation that became a mark lies at the sample nearest its onset with its
// text; the block starts when the file says.
#include "FuzzSupport.h"
#include "SettingsTargets.h"

#include "data/EDFFile.h"
#include "data/EDFHeaderCheck.h"
#include "datamodule/DataModule.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
bool HasControl(const wxString& text)
{
    for (const wxUniChar c : text)
        if (c.GetValue() < 0x20 || (c.GetValue() >= 0x7F && c.GetValue() <= 0x9F))
            return true;
    return false;
}

bool AnyNote(const std::vector<wxString>& notes, const wxString& start, const wxString& part = wxString())
{
    return std::any_of(notes.begin(), notes.end(),
                       [&](const wxString& note) { return note.StartsWith(start) && note.Contains(part); });
}

// The physical values of one data signal, decoded from the records as the format
// lays them out: little-endian digital values of 2 (EDF) or 3 (BDF) bytes, each
// mapped linearly from the digital range onto the physical one, none held to the
// range. `outside` counts those beyond the digital range.
std::vector<double> Decode(const std::string& bytes, const SEDFHeader& header, size_t index, int64_t& outside)
{
    const int width = header.bdf ? 3 : 2;
    int64_t before = 0, recordBytes = 0;
    for (size_t s = 0; s < header.signals.size(); ++s)
    {
        if (s < index)
            before += header.signals[s].samples_per_record * width;
        recordBytes += header.signals[s].samples_per_record * width;
    }
    const SEDFSignalHeader& signal = header.signals[index];
    const double scale = (signal.physical_maximum - signal.physical_minimum) /
                         (static_cast<double>(signal.digital_maximum) - signal.digital_minimum);
    std::vector<double> values;
    outside = 0;
    for (int64_t r = 0; r < header.records; ++r)
        for (int64_t k = 0; k < signal.samples_per_record; ++k)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + header.header_bytes +
                            r * recordBytes + before + k * width;
            int32_t digital = width == 3 ? (p[0] | p[1] << 8 | p[2] << 16) : (p[0] | p[1] << 8);
            if (digital >= (width == 3 ? 0x800000 : 0x8000))
                digital -= width == 3 ? 0x1000000 : 0x10000;
            outside += digital < signal.digital_minimum || digital > signal.digital_maximum ? 1 : 0;
            values.push_back(signal.physical_minimum + (digital - signal.digital_minimum) * scale);
        }
    return values;
}

// Whether a block's sample is the float of a value worked out here, but for the
// rounding of the two ways of working out the scale.
bool Same(float sample, double value, const SEDFSignalHeader& signal)
{
    const double reach = std::abs(signal.physical_maximum) + std::abs(signal.physical_minimum);
    return std::abs(sample - value) <= 1e-6 * std::abs(value) + 1e-9 * reach + 1e-30;
}

// The channels of the block against the file's signals.
void CheckSignals(const std::string& bytes, const CEDFFile& file, const COnlineBlock& block,
                  const CAcquisitionSettings& settings, const std::vector<wxString>& notes)
{
    SEDFHeader header;
    if (!CEDFHeaderCheck::Read(bytes, static_cast<int64_t>(bytes.size()), header).empty())
        vgf::fuzz::Fail("an imported file's header is refused when read again");
    std::vector<size_t> data;
    for (size_t s = 0; s < header.signals.size(); ++s)
        if (!header.signals[s].annotations)
            data.push_back(s);
    if (static_cast<int>(data.size()) != file.GetSignalCount())
        vgf::fuzz::Fail("the signals of an imported file are counted otherwise when read again");
    int analog = 0;
    for (const CDataChannel* channel : block.GetChannels())
        analog += channel->GetKind() == CDataChannel::KIND_ANALOG ? 1 : 0;
    if (analog > CDataModule::MOST_IMPORTED_SIGNALS)
        vgf::fuzz::Fail("more channels than a document holds");
    const double rate = block.GetRate();
    const int64_t points = block.GetPointCount();
    int next = 0; // the next analog channel, which the next signal imported fills
    for (int d = 0; d < static_cast<int>(data.size()); ++d)
    {
        const SEDFSignalHeader& signal = header.signals[data[static_cast<size_t>(d)]];
        const wxString label = file.GetLabel(d);
        const wxString named = wxString::Format(wxT("%d (\"%s\")"), d + 1, label);
        const bool leftOut = std::any_of(notes.begin(), notes.end(), [&](const wxString& note) {
            return note.Contains(named) && note.Contains(wxT("not imported"));
        });
        if (leftOut)
            continue;
        if (next >= analog)
            vgf::fuzz::Fail("a signal is neither a channel nor named as left out");
        const int number = next++;
        // An empty label leaves the channel its default title.
        if (!label.empty() && settings.m_ain_settings[static_cast<size_t>(number)].GetTitle() != label)
            vgf::fuzz::Fail("a channel's title is not its signal's label");
        const CDataChannel* channel = block.FindDataChannel(number);
        if (channel == nullptr || channel->GetSampleCount() < points)
            vgf::fuzz::Fail("a channel of an imported signal lacks samples");
        int64_t outside = 0;
        const std::vector<double> values = Decode(bytes, header, data[static_cast<size_t>(d)], outside);
        const wxString start = wxString::Format(wxT("Signal %d (\"%s\") "), d + 1, label);
        if ((outside > 0) != AnyNote(notes, start + wxString::Format(wxT("holds %lld sample"),
                                                                     static_cast<long long>(outside))))
            vgf::fuzz::Fail("values outside a signal's digital range are not counted as they are");
        const double signalRate = static_cast<double>(signal.samples_per_record) / header.record_seconds;
        const bool converted = AnyNote(notes, start + wxT("was sampled at"), wxT("converted to the block's"));
        const bool held = AnyNote(notes, start + wxT("was sampled at"), wxT("each of its values was held"));
        if (signalRate == rate)
        {
            if (converted || held)
                vgf::fuzz::Fail("a signal at the block's rate is said to be converted");
            for (int64_t i = 0; i < points; ++i)
                if (!Same(channel->GetSample(static_cast<int32_t>(i)), values[static_cast<size_t>(i)], signal))
                    vgf::fuzz::Fail("a sample of a signal at the block's rate is not the file's value");
            continue;
        }
        if (converted == held)
            vgf::fuzz::Fail("a signal of another rate is not said to be converted or held");
        if (held)
        {
            for (int64_t i = 0; i < points; ++i)
            {
                const auto at = std::min(static_cast<size_t>(std::floor(i * signalRate / rate + 1e-9)),
                                         values.size() - 1);
                // Where rounding puts the step on the other side of a sample, the neighbour.
                const float sample = channel->GetSample(static_cast<int32_t>(i));
                if (!Same(sample, values[at], signal) && !(at > 0 && Same(sample, values[at - 1], signal)))
                    vgf::fuzz::Fail("a held sample is not a value of its signal");
            }
            continue;
        }
        // A band-limited conversion puts back the line through the ends, and its
        // taps (their sum of magnitudes well below 4) weigh what is left, which is
        // at most twice the span of the values.
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const double span = *high - *low;
        for (int64_t i = 0; i < points; ++i)
        {
            const double sample = channel->GetSample(static_cast<int32_t>(i));
            if (!std::isfinite(sample) || sample < *low - 8 * span - 1e-6 * std::abs(*low) - 1e-30 ||
                sample > *high + 8 * span + 1e-6 * std::abs(*high) + 1e-30)
                vgf::fuzz::Fail("a converted sample lies beyond what the conversion can make");
        }
    }
    if (next != analog)
        vgf::fuzz::Fail("a channel holds no signal of the file");
}

// The imported block against a second reading of the file.
void CheckBlock(const wxString& path, const std::string& bytes, const COnlineBlock& block,
                const CAcquisitionSettings& settings, const std::vector<wxString>& notes)
{
    CEDFFile file;
    if (file.Open(path) != 0)
        vgf::fuzz::Fail("an imported file does not open again");
    for (int s = 0; s < file.GetSignalCount(); ++s)
        if (HasControl(file.GetLabel(s)) || HasControl(file.GetPhysicalDimension(s)) ||
            HasControl(file.GetTransducer(s)))
            vgf::fuzz::Fail("a text of a signal holds a control character");
    if (HasControl(file.GetPatient()) || HasControl(file.GetRecording()))
        vgf::fuzz::Fail("an identification holds a control character");
    CheckSignals(bytes, file, block, settings, notes);
    SEDFAnnotations annotations;
    if (!file.ReadAnnotations(annotations))
        vgf::fuzz::Fail("the annotations of an imported file cannot be read again");
    const double first = annotations.first_record_onset.value_or(0.0);
    wxDateTime start = file.GetStartTime();
    if (annotations.first_record_onset)
        start = AddBlockSeconds(start, first);
    if (start.IsValid() && block.GetStartTime() != start)
        vgf::fuzz::Fail("the block does not start when the file does");
    // Where each annotation's text asks for a mark.
    std::multimap<int64_t, wxString> asked;
    const int64_t points = block.GetPointCount();
    for (const SEDFAnnotation& a : annotations.items)
    {
        const double at = std::floor((a.onset - first) * block.GetRate() + 0.5);
        if (at >= 0.0 && at <= static_cast<double>(points))
            asked.emplace(std::min(static_cast<int64_t>(at), points - 1), CMark::CleanText(a.text));
    }
    if (block.GetMarks().size() > annotations.items.size())
        vgf::fuzz::Fail("more marks than annotations");
    for (const CMark& mark : block.GetMarks())
    {
        if (mark.GetDatapointIndex() < 0 || mark.GetDatapointIndex() >= points)
            vgf::fuzz::Fail("a mark outside the block");
        if (HasControl(mark.GetMarkValue()))
            vgf::fuzz::Fail("a mark's text holds a control character");
        bool found = false;
        const auto [from, to] = asked.equal_range(mark.GetDatapointIndex());
        for (auto it = from; it != to && !found; ++it)
            found = mark.GetMarkValue().StartsWith(it->second);
        if (!found)
            vgf::fuzz::Fail("a mark lies where no annotation asked for it");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    SEDFHeader header;
    if (CEDFHeaderCheck::Read(bytes, static_cast<int64_t>(bytes.size()), header).empty())
        for (const SEDFSignalHeader& signal : header.signals)
            if (HasControl(signal.label) || HasControl(signal.physical_dimension))
                vgf::fuzz::Fail("a header text holds a control character");
    CDataModule& module = vgf::fuzz::Module();
    const size_t blocks = module.GetBlockList().size();
    int32_t result = 0;
    wxString reason;
    const wxString path = vgf::fuzz::CFuzzFolder::Get().WriteInput((data[0] & 1) ? "in.bdf" : "in.edf", bytes);
    wxString refusal;
    const bool accepted = module.CheckEDFFile(path, &refusal);
    if (module.ImportEDFFile(path, &result, &reason))
    {
        if (module.GetBlockList().size() != blocks + 1)
            vgf::fuzz::Fail("an import that succeeded added no block");
        if (!accepted)
            vgf::fuzz::Fail("a file refused before the import was imported");
        CheckBlock(path, bytes, module.GetBlockList().back(), module.GetAcquisitionSettings(),
                   module.GetLastImportNotes());
    }
    else
    {
        if (result == 16 && reason.empty())
            vgf::fuzz::Fail("a refused file without its reason");
        if (accepted && result == 16)
            vgf::fuzz::Fail("a file taken before the import was refused by it");
        if (!accepted && reason != refusal)
            vgf::fuzz::Fail("the import and the check before it give other reasons");
    }
    module.GetBlockList().clear();
    vgf::fuzz::AfterCall();
    vgf::fuzz::PrepareModule(module);
    return 0;
}
