// EDF and BDF import into a block (the file read by CEDFFile), and the block's EDF+ export.
#include "data/Block.h"

#include "channels/DisplayChannel.h"
#include "data/BandLimitedResampler.h"
#include "data/EDFFile.h"
#include "data/EDFWriter.h"
#include "data/ExportParameters.h"
#include "data/ImportedBlockFolder.h"
#include "foundation/CFormat.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ParallelFor.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace
{
// Bytes of whole data records read at a time in the single pass over the file.
constexpr int64_t RECORD_CHUNK_BYTES = int64_t{8} << 20;
// Marks where the recorded samples end when zeros fill the last record after them.
const wxString ZERO_FILL_ANNOTATION = wxS("Block ends, zeros follow");
// What the export writes at the start of every file; the export writes it again.
const wxString BLOCK_START_ANNOTATION = wxS("Block starts");
// Annotations named one by one in a note, at most.
constexpr size_t NAMED_ANNOTATIONS = 5;

// The file's annotations as marks of the block on all its channels, each at the
// sample nearest its onset; a duration, which a mark cannot hold, goes into its
// text. What cannot become a mark is said in `notes`.
void AnnotationsToMarks(const SEDFAnnotations& annotations, double rate, int64_t points, int32_t block,
                        CMarkList& marks, std::vector<wxString>* notes)
{
    const double first = annotations.first_record_onset.value_or(0.0);
    std::vector<const SEDFAnnotation*> outside;
    for (const SEDFAnnotation& annotation : annotations.items)
    {
        if (annotation.text == BLOCK_START_ANNOTATION && annotation.onset == first)
            continue;
        const double at = std::floor((annotation.onset - first) * rate + 0.5);
        if (!(at >= 0.0 && at <= static_cast<double>(points)) || points < 1)
        {
            outside.push_back(&annotation);
            continue;
        }
        // One at the recording's end (a stop) belongs to its last sample.
        const int64_t sample = std::min(static_cast<int64_t>(at), points - 1);
        wxString text = annotation.text;
        if (annotation.seconds > 0.0)
            text += wxT(" (") + wxString::Format(_("duration %s s"), annotation.duration) + wxT(")");
        CMark mark(wxString(), block, static_cast<int32_t>(sample), -1, true, MARK_KIND_USER);
        mark.SetText(text);
        marks.push_back(mark);
    }
    SortMarks(marks);
    if (notes == nullptr)
        return;
    if (!outside.empty())
    {
        wxString named;
        for (size_t n = 0; n < outside.size() && n < NAMED_ANNOTATIONS; ++n)
            named += (n == 0 ? wxString() : wxString(", ")) +
                     wxString::Format(_("\"%s\" at %g s"), outside[n]->text, outside[n]->onset - first);
        if (outside.size() > NAMED_ANNOTATIONS)
            named += wxT(", ...");
        notes->push_back(wxString::Format(
            wxPLURAL("%zu annotation of the file lies outside its recorded samples (0 s to %g s) and was not "
                     "made a mark: %s.",
                     "%zu annotations of the file lie outside its recorded samples (0 s to %g s) and were not "
                     "made marks: %s.",
                     outside.size()),
            outside.size(), static_cast<double>(points) / rate, named));
    }
    if (annotations.unreadable > 0)
        notes->push_back(wxString::Format(wxPLURAL("%lld annotation of the file does not follow the EDF+ format "
                                                   "and was left out (in data record %lld).",
                                                   "%lld annotations of the file do not follow the EDF+ format "
                                                   "and were left out (the first in data record %lld).",
                                                   annotations.unreadable),
                                          static_cast<long long>(annotations.unreadable),
                                          static_cast<long long>(annotations.first_unreadable_record + 1)));
}
// What the import says of a signal whose digital values leave the range its header declares.
wxString OutsideNote(const CEDFFile& file, int signal, int64_t count, const SEDFOutside& outside)
{
    const wxString unit = file.GetPhysicalDimension(signal);
    const auto value = [&](int32_t digital) { return FormatCLocale("%g", file.PhysicalValue(signal, digital)); };
    const double low = file.PhysicalValue(signal, file.GetDigitalMinimum(signal));
    const double high = file.PhysicalValue(signal, file.GetDigitalMaximum(signal));
    const wxString declared =
        wxString::Format(_("the digital range of %d to %d that its header declares (%s to %s %s)"),
                         file.GetDigitalMinimum(signal), file.GetDigitalMaximum(signal),
                         FormatCLocale("%g", std::min(low, high)), FormatCLocale("%g", std::max(low, high)), unit);
    if (outside.count == 1)
        return wxString::Format(_("Signal %d (\"%s\") holds 1 sample (of %lld) outside %s; it was kept through the "
                                  "same scale: %s %s."),
                                signal + 1, file.GetLabel(signal), static_cast<long long>(count), declared,
                                value(outside.lowest), unit);
    // The file's scale may run either way.
    wxString from = value(outside.lowest), to = value(outside.highest);
    if (file.PhysicalValue(signal, outside.lowest) > file.PhysicalValue(signal, outside.highest))
        std::swap(from, to);
    return wxString::Format(_("Signal %d (\"%s\") holds %lld samples (of %lld) outside %s; they were kept through "
                              "the same scale, from %s to %s %s."),
                            signal + 1, file.GetLabel(signal), static_cast<long long>(outside.count),
                            static_cast<long long>(count), declared, from, to, unit);
}
} // namespace

int32_t CBlock::ImportEDFFile(const CAcquisitionSettings& settings, CEDFFile& file, const wxString& folder,
                              const CStatusText& status, const CProgressGauge& gauge, std::vector<wxString>* notes,
                              const std::vector<int>* chosen)
{
    auto show = [&](const wxString& text) {
        if (status)
            status(text);
    };
    auto progress = [&](int value) {
        if (gauge)
            gauge(value);
    };
    auto note = [&](const wxString& text) {
        WriteDiagnosticLog(wxT("CBlock::ImportEDFFile: ") + text + wxT("\n"));
        if (notes != nullptr)
            notes->push_back(text);
    };
    progress(0);
    if (notes != nullptr)
        notes->clear();
    if (!file.IsOpen())
        return vgf::ERR_OPEN_FILE_READ;
    const int signals = file.GetSignalCount();
    if (signals < 1)
        return vgf::ERR_OPEN_FILE_READ;
    const double speed = settings.GetSpeed();
    if (!(speed >= 1.0) || !std::isfinite(speed) || speed > 1e9)
        return vgf::ERR_NO_SAMPLING_RATE;
    const double blockRate = speed;
    // The signals the analog channels take, in order: the ones chosen, or every
    // signal that can be a channel.
    std::vector<int> taken;
    if (chosen != nullptr)
        taken = *chosen;
    else
        for (int s = 0; s < signals; ++s)
            if (file.IsImportable(s))
                taken.push_back(s);
    // The header's counts come from outside: together they must fit into the file,
    // at two bytes a sample at least, before any buffer is sized by them.
    int64_t points = 0;
    int64_t total = 0;
    for (const int s : taken)
    {
        if (s < 0 || s >= signals)
            return vgf::ERR_INVALID_CHANNEL;
        const int64_t count = file.GetSamplesInFile(s);
        if (count < 0 || count > file.GetFileBytes() / 2)
            return vgf::ERR_OPEN_FILE_READ;
        if (!file.IsImportable(s) || !(file.GetSignalRate(s) > 0.0))
            return vgf::ERR_NO_SAMPLING_RATE;
        total += count;
        if (total > file.GetFileBytes() / 2)
            return vgf::ERR_OPEN_FILE_READ;
        // The block lasts as long as the longest signal.
        points = std::max(points, CBandLimitedResampler::ConvertedCount(count, file.GetSignalRate(s), blockRate));
    }
    if (points > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) ||
        static_cast<uint64_t>(points) > CSampleStore::max_size())
        return vgf::ERR_INSUFFICIENT_MEMORY;

    TakeImportedSettings(settings);
    m_marks.clear();
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
        return vgf::ERR_CREATING_FOLDER;
    SetWorkingFolder(folder);

    progress(10);
    SetPointCount(static_cast<int32_t>(points));
    for (const wxString& text : file.GetReadingNotes())
        note(text);
    // How a signal comes to the block's rate.
    enum class EWay
    {
        COPY,  // at the block's rate: sample for sample
        HOLD,  // status and trigger codes: each held until the next
        CONVERT // band-limited
    };
    // The signals to read, one per analog channel in order. A signal at the block's
    // rate is copied sample for sample; any other is kept whole and converted after.
    struct Reading
    {
        CDataChannel* channel;
        int number; // the channel's, from 1
        int signal;
        int64_t count;
        double rate;
        EWay way;
        float* direct;              // where its samples go as they are decoded, when it is copied in one pass
        std::vector<double> values; // the signal's samples read last
        std::vector<float> kept;    // all its samples, when they are converted
        SEDFOutside outside;        // its digital values outside the header's range
    };
    std::vector<Reading> readings;
    size_t next = 0;
    for (size_t p = 0; p < m_channels.size(); ++p)
    {
        CDataChannel& channel = *m_channels[p];
        channel.ClearData();
        // Analog channels take the signals in order; others get none.
        if (channel.GetKind() != CDataChannel::KIND_ANALOG || next >= taken.size())
        {
            // Channels the file has no signal for (outputs or inputs left on) hold
            // zeros, so that they do not shorten the block.
            for (int64_t i = 0; i < points; ++i)
                channel.AppendScaledValue(0.0);
            continue;
        }
        const int signal = taken[next++];
        channel.GetSamplesForWriting().reserve(static_cast<size_t>(points));
        const double rate = file.GetSignalRate(signal);
        const EWay way = rate == blockRate ? EWay::COPY : file.IsStatusSignal(signal) ? EWay::HOLD : EWay::CONVERT;
        readings.push_back(
            {&channel, static_cast<int>(p) + 1, signal, file.GetSamplesInFile(signal), rate, way, nullptr, {}, {}, {}});
        if (way != EWay::COPY)
            readings.back().kept.reserve(static_cast<size_t>(readings.back().count));
    }
    // What the file says of the recording and of each signal goes with the block to its exports.
    CRecordingIdentity& identity = m_acquisition_settings.m_identity;
    identity = CRecordingIdentity();
    identity.patient = file.GetPatient();
    identity.recording = file.GetRecording();
    for (const Reading& reading : readings)
        identity.SetChannel(reading.channel->GetChannelIndex(), file.GetTransducer(reading.signal),
                            file.GetPrefiltering(reading.signal));
    // All signals in one pass over the data records; each piece of records is
    // taken into the channels side by side, and its annotations are collected.
    show(_("Loading File buffer: This may take some time..."));
    SEDFAnnotations annotations;
    const int64_t records = file.GetRecordCount();
    const int64_t recordBytes = file.GetRecordBytes();
    const int64_t chunk = std::clamp<int64_t>(RECORD_CHUNK_BYTES / recordBytes, 1, records);
    std::vector<unsigned char> raw(static_cast<size_t>(chunk * recordBytes));
    // A signal at the block's rate goes straight into its channel, scaled as it is
    // decoded: no copy in between and no call a sample.
    for (Reading& reading : readings)
        if (reading.way == EWay::COPY && reading.count == records * file.GetSamplesPerRecord(reading.signal) &&
            reading.count > 0)
        {
            CSampleStore& samples = reading.channel->GetSamplesForWriting();
            samples.ResizeForOverwrite(static_cast<size_t>(reading.count));
            reading.direct = samples.data();
        }
    // A read that fails leaves no channel half filled.
    const auto clearDirect = [&] {
        for (Reading& reading : readings)
            if (reading.direct != nullptr)
                reading.channel->ClearData();
    };
    for (int64_t first = 0; first < records; first += chunk)
    {
        const int64_t n = std::min(chunk, records - first);
        if (!file.ReadRecords(first, n, raw.data()))
        {
            clearDirect();
            WriteDiagnosticLog(wxString::Format("CBlock::ImportEDFFile: data record %lld could not be read\n",
                                                static_cast<long long>(first)));
            return vgf::ERR_OPEN_FILE_READ;
        }
        if (file.HasAnnotations())
            for (int64_t record = 0; record < n; ++record)
                file.TakeAnnotations(first + record, raw.data() + record * recordBytes, annotations);
        ParallelFor(readings.size(), [&](size_t r) {
            Reading& reading = readings[r];
            const int perRecord = file.GetSamplesPerRecord(reading.signal);
            if (reading.direct != nullptr)
            {
                // The channel's own scaling (AppendScaledValue's), sample for sample.
                const double slope = reading.channel->GetSlope();
                const double offset = reading.channel->GetOffset();
                float* out = reading.direct + first * perRecord;
                for (int64_t record = 0; record < n; ++record)
                    file.ForEachPhysicalSample(
                        reading.signal, raw.data() + record * recordBytes,
                        [&](double value) { *out++ = static_cast<float>(value * slope + offset); }, reading.outside);
                return;
            }
            reading.values.resize(static_cast<size_t>(n * perRecord));
            double* value = reading.values.data();
            for (int64_t record = 0; record < n; ++record)
                value = file.PhysicalSamples(reading.signal, raw.data() + record * recordBytes, value, reading.outside);
            if (reading.way == EWay::COPY)
                for (const double v : reading.values)
                    reading.channel->AppendScaledValue(v);
            else
                reading.kept.insert(reading.kept.end(), reading.values.begin(), reading.values.end());
        });
        progress(static_cast<int>(10 + 50 * (first + n) / records));
    }
    // Records that do not follow one another cannot make one block.
    if (annotations.gap_record >= 0)
    {
        clearDirect();
        WriteDiagnosticLog(wxString::Format("CBlock::ImportEDFFile: data record %lld does not follow the one before\n",
                                            static_cast<long long>(annotations.gap_record + 1)));
        return vgf::ERR_OPEN_FILE_READ;
    }
    // The block starts when the file's first record does.
    wxDateTime start = file.GetStartTime();
    if (annotations.first_record_onset)
        start = AddBlockSeconds(start, *annotations.first_record_onset);
    m_acquisition_settings.SetStartTime(start.IsValid() ? start : file.GetStartTime());
    // The signals of other rates, converted side by side; one converter for each rate.
    progress(60);
    std::map<double, CBandLimitedResampler> converters;
    for (const Reading& reading : readings)
        if (reading.way == EWay::CONVERT && converters.count(reading.rate) == 0)
            converters.emplace(reading.rate, CBandLimitedResampler(reading.rate, blockRate, file.GetSampleBits()));
    if (std::any_of(readings.begin(), readings.end(), [](const Reading& reading) { return reading.way != EWay::COPY; }))
        show(wxString::Format(_("Converting signals to %s samples/s: This may take some time..."),
                              FormatSamplingRate(blockRate)));
    std::vector<char> failed(readings.size(), 0);
    ParallelFor(readings.size(), [&](size_t r) {
        Reading& reading = readings[r];
        reading.values = std::vector<double>();
        if (reading.way == EWay::COPY)
            return;
        const auto count = static_cast<size_t>(
            std::min(points, CBandLimitedResampler::ConvertedCount(reading.count, reading.rate, blockRate)));
        std::vector<float> converted;
        if (reading.way == EWay::HOLD
                ? !CBandLimitedResampler::Hold(reading.kept.data(), reading.kept.size(), reading.rate, blockRate, count,
                                               converted)
                : !converters.at(reading.rate).Convert(reading.kept.data(), reading.kept.size(), count, converted))
        {
            failed[r] = 1;
            return;
        }
        reading.kept = std::vector<float>();
        for (const float value : converted)
            reading.channel->AppendScaledValue(value);
    });
    int32_t shortest = static_cast<int32_t>(points);
    for (size_t r = 0; r < readings.size(); ++r)
    {
        Reading& reading = readings[r];
        if (failed[r] != 0)
        {
            WriteDiagnosticLog(wxString::Format("CBlock::ImportEDFFile: signal %d could not be converted\n",
                                                reading.signal));
            return vgf::ERR_OPEN_FILE_READ;
        }
        // Nothing imported changes unsaid.
        const wxString label = file.GetLabel(reading.signal);
        if (reading.way == EWay::CONVERT)
            note(wxString::Format(
                _("Signal %d (\"%s\") was sampled at %s samples/s; it was converted to the block's %s samples/s by %s."),
                reading.signal + 1, label, FormatSamplingRate(reading.rate), FormatSamplingRate(blockRate),
                converters.at(reading.rate).Describe()));
        else if (reading.way == EWay::HOLD)
            note(wxString::Format(_("Signal %d (\"%s\") was sampled at %s samples/s; each of its values was held "
                                    "until the next at the block's %s samples/s, so that its status or trigger codes "
                                    "stay as written."),
                                  reading.signal + 1, label, FormatSamplingRate(reading.rate),
                                  FormatSamplingRate(blockRate)));
        if (reading.outside.count > 0)
            note(OutsideNote(file, reading.signal, reading.count, reading.outside));
        show(wxString::Format(_("Reading Data for Channel %d: Samples Read = %d out of %d"), reading.number,
                              static_cast<int>(reading.count), static_cast<int>(reading.count)));
        shortest = std::min(shortest, reading.channel->GetSampleCount());
    }
    progress(80);
    SetPointCount(shortest);
    AnnotationsToMarks(annotations, blockRate, shortest, m_block_number, m_marks, notes);

    // The folder's files are staged and take the place of the old ones together.
    show(_("Saving Vellograf Datafile: Please Wait..."));
    const int32_t written = WriteImportedBlockFolder(
        *this, folder, [&](int channel) { show(wxString::Format(_("Saving Data for Channel %d"), channel)); }, progress);
    if (written != vgf::RESULT_OK)
        return written;
    show(_("Done Saving Vellograf Datafile"));
    progress(100);
    show(_("Done Reading File"));
    return vgf::RESULT_OK;
}

namespace
{
// What a file of `sampleBytes` bytes a sample does (or, once `written`, did) to the
// values of a channel with these steps: empty when it keeps every step apart.
wxString EdfStepLoss(const CDisplayChannel& channel, const CEDFWriter::SSteps& steps, int sampleBytes, bool written)
{
    const double held = CEDFWriter::HeldLevels(sampleBytes);
    if (!(steps.step > 0.0) || steps.levels <= held + 0.5)
        return {};
    const wxString format =
        written ? _("\"%s\" moves in steps of %s %s, %s of them between its lowest and its highest value; %s holds "
                    "%s, so its values moved by up to %s of its steps.")
                : _("\"%s\" moves in steps of %s %s, %s of them between its lowest and its highest value; %s holds "
                    "%s, so its values would move by up to %s of its steps.");
    return wxString::Format(format, channel.GetTitle(), wxString::Format("%.4g", steps.step), channel.GetUnitsText(),
                            wxString::Format("%.0f", steps.levels),
                            sampleBytes == CEDFWriter::BDF_SAMPLE_BYTES ? _("24-bit BDF+") : _("16-bit EDF+"),
                            wxString::Format("%.0f", held), wxString::Format("%.1f", steps.levels / held / 2.0));
}
} // namespace

std::vector<wxString> CBlock::EDFStepLosses(const std::vector<CDisplayChannel*>& channels, bool bdf, bool written)
{
    const int64_t u = GetPointCount();
    std::vector<const CSampleStore*> stores;
    for (const CDisplayChannel* channel : channels)
        stores.push_back(channel == nullptr || u <= 0 ? nullptr : ChannelStore(channel->GetChannelIndex()));
    // The channels side by side.
    std::vector<CEDFWriter::SSteps> steps(channels.size());
    ParallelFor(channels.size(), [&](size_t c) {
        if (stores[c] != nullptr)
            steps[c] = CEDFWriter::MeasureSteps(stores[c]->data(),
                                                std::min<int64_t>(u, static_cast<int64_t>(stores[c]->size())));
    });
    std::vector<wxString> losses;
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const wxString loss = stores[c] == nullptr ? wxString()
                                                   : EdfStepLoss(*channels[c], steps[c],
                                                              bdf ? CEDFWriter::BDF_SAMPLE_BYTES
                                                                  : CEDFWriter::EDF_SAMPLE_BYTES,
                                                              written);
        if (!loss.empty())
            losses.push_back(loss);
    }
    return losses;
}

int32_t CBlock::ExportEDF(const wxString& path, const std::vector<CDisplayChannel*>& channels, double& start,
                          double& duration, ExportReport* report, bool bdf)
{
    const int64_t u = GetPointCount();
    const size_t k = channels.size();
    if (u <= 0 || k == 0)
        return vgf::RESULT_OK;
    if (k > CEDFWriter::MOST_SIGNALS)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const double rate = GetRate();
    CEDFWriter::SLayout layout;
    if (!(rate > 0.0) || !std::isfinite(rate) || !CEDFWriter::ChooseLayout(u, rate, k, layout))
        return vgf::ERR_NO_SAMPLING_RATE;

    // The start's fraction of a second goes into the records' time-keeping, so that
    // the block and its marks stay where they were.
    CEDFWriter writer(layout, GetStartTime(), bdf ? CEDFWriter::BDF_SAMPLE_BYTES : CEDFWriter::EDF_SAMPLE_BYTES);
    // What an imported file said of its recording and signals is said again.
    const CRecordingIdentity& identity = m_acquisition_settings.m_identity;
    writer.SetIdentity(identity.patient, identity.recording);
    for (const CDisplayChannel* channel : channels)
    {
        CEDFWriter::SSignal signal{channel->GetTitle(), channel->GetUnitsText(), nullptr, 0, {}, {}};
        if (const CRecordingIdentity::SChannel* origin = identity.Channel(channel->GetChannelIndex()))
        {
            signal.transducer = origin->transducer;
            signal.prefiltering = origin->prefiltering;
        }
        // A channel without samples writes zeros.
        if (const CSampleStore* store = ChannelStore(channel->GetChannelIndex()); store != nullptr)
        {
            signal.samples = store->data();
            signal.count = std::min<int64_t>(u, static_cast<int64_t>(store->size()));
        }
        writer.AddSignal(signal);
    }
    // The time of sample `index`, in the writer's ticks of 100 ns, to the nearest tick.
    const bool wholeRate = rate == std::trunc(rate) && rate <= 1e9;
    auto ticksOf = [&](int64_t index) {
        if (wholeRate)
        {
            const auto r = static_cast<int64_t>(rate);
            return (index * 10000000 + r / 2) / r;
        }
        return static_cast<int64_t>(std::llround(static_cast<double>(index) * 1e7 / rate));
    };
    writer.AddAnnotation(0, BLOCK_START_ANNOTATION);
    CMarkList marks = m_marks;
    marks.sort(CompareMarks);
    for (const CMark& mark : marks)
        if (mark.GetDatapointIndex() >= 0 && mark.GetDatapointIndex() < u)
            writer.AddAnnotation(ticksOf(mark.GetDatapointIndex()), mark.GetMarkValue());
    const wxString recorded = wxString::FromUTF8(CEDFWriter::OnsetText(ticksOf(u)).substr(1));
    const wxString filled = wxString::FromUTF8(CEDFWriter::OnsetText(layout.records * layout.ticks).substr(1));
    if (layout.padding > 0)
    {
        // Readers take the file for as long as its records: the zeros after the
        // recorded samples are said in the file itself.
        writer.AddAnnotation(ticksOf(u), ZERO_FILL_ANNOTATION);
        writer.SetRecordingNote(wxString::Format("Recorded %s s, zero-filled to %s s", recorded, filled));
    }

    CReplacedFile target(path);
    const int32_t written = writer.Write(target.GetTemporaryPath());
    if (written != vgf::RESULT_OK)
        return written;
    if (!target.Commit())
        return vgf::ERR_OPEN_FILE_WRITE;
    if (report != nullptr)
    {
        report->files.push_back(path);
        if (layout.padding > 0)
            report->notes.push_back(wxString::Format(
                _("%s holds %s s of recorded data; its last data record is filled up with zeros to %s s. "
                  "The annotation \"%s\" marks where the recorded data end."),
                wxFileName(path).GetFullName(), recorded, filled, ZERO_FILL_ANNOTATION));
        // The steps the file's samples could not keep apart are said with it.
        const int sampleBytes = bdf ? CEDFWriter::BDF_SAMPLE_BYTES : CEDFWriter::EDF_SAMPLE_BYTES;
        for (size_t c = 0; c < k && c < writer.MeasuredSteps().size(); ++c)
        {
            const wxString loss = EdfStepLoss(*channels[c], writer.MeasuredSteps()[c], sampleBytes, true);
            if (!loss.empty())
                report->notes.push_back(wxFileName(path).GetFullName() + ": " + loss);
        }
        for (const wxString& field : writer.CutFields())
            report->notes.push_back(
                wxString::Format(_("%s: the %s of the imported file is longer than its header field and was cut to "
                                   "80 characters."),
                                 wxFileName(path).GetFullName(), field));
    }
    duration -= static_cast<double>(u) / rate;
    start = 0.0;
    return vgf::RESULT_OK;
}
