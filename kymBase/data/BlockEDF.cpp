// EDF and BDF import into a block, and the block's EDF+ export, through EDFlib.
#include "data/Block.h"

#include "channels/DisplayChannel.h"
#include "data/EDFFile.h"
#include "data/ExportParameters.h"
#include "data/ImportedBlockFolder.h"
#include "data/RateConversion.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ParallelFor.h"

#include <edflib.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// Samples of one signal read per library call.
constexpr int READ_CHUNK = 1 << 20;
// Bytes of whole data records read at a time in the single pass over the file.
constexpr int64_t RECORD_CHUNK_BYTES = int64_t{8} << 20;
// EDF+ keeps at most this many annotation signals per record.
constexpr int MAX_ANNOTATION_SIGNALS = 64;
// A data record may last at most 60 s, in the library's units of 10 microseconds.
constexpr int64_t MAX_RECORD_UNITS = 6000000;

// The header fields hold 8 characters: the smallest such text not below `value`
// (above: true) or not above it, so that the range written still covers the data.
double HeaderBound(double value, bool above)
{
    for (int decimals = 7; decimals >= 0; --decimals)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        if (std::strlen(text) > 8)
            continue;
        double written = std::strtod(text, nullptr);
        const double unit = std::pow(10.0, -decimals);
        if (above && written < value)
            written += unit;
        if (!above && written > value)
            written -= unit;
        std::snprintf(text, sizeof text, "%.*f", decimals, written);
        if (std::strlen(text) <= 8)
            return std::strtod(text, nullptr);
    }
    return above ? 99999999.0 : -9999999.0;
}
} // namespace

int32_t CBlock::ImportEDFFile(const CAcquisitionSettings& settings, CEDFFile& file, const wxString& folder,
                              const CStatusText& status, const CProgressGauge& gauge)
{
    auto show = [&](const wxString& text) {
        if (status)
            status(text);
    };
    auto progress = [&](int value) {
        if (gauge)
            gauge(value);
    };
    progress(0);
    if (!file.IsOpen())
        return vgf::ERR_OPEN_FILE_READ;
    const int signals = file.GetSignalCount();
    if (signals < 1)
        return vgf::ERR_OPEN_FILE_READ;
    // The header's counts come from outside: together they must fit into the file,
    // at two bytes a sample at least, before any buffer is sized by them.
    int64_t longest = 0;
    int64_t total = 0;
    for (int s = 0; s < signals; ++s)
    {
        const int64_t count = file.GetSamplesInFile(s);
        if (count < 0 || count > file.GetFileBytes() / 2)
            return vgf::ERR_OPEN_FILE_READ;
        if (file.GetSampleRate(s) < 1)
            return vgf::ERR_NO_SAMPLING_RATE;
        longest = std::max(longest, count);
        total += count;
        if (total > file.GetFileBytes() / 2)
            return vgf::ERR_OPEN_FILE_READ;
    }
    const double speed = settings.GetSpeed();
    if (!(speed >= 1.0) || !std::isfinite(speed) || speed > 1e9)
        return vgf::ERR_NO_SAMPLING_RATE;
    const auto blockRate = static_cast<int64_t>(speed);
    const int64_t points = longest * blockRate / file.GetSampleRate(0);
    if (points > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) ||
        static_cast<uint64_t>(points) > CSampleStore::max_size())
        return vgf::ERR_INSUFFICIENT_MEMORY;

    TakeImportedSettings(settings);
    m_marks.clear();
    m_acquisition_settings.SetStartTime(wxDateTime::Now());
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL))
        return vgf::ERR_CREATING_FOLDER;
    SetWorkingFolder(folder);

    progress(10);
    SetPointCount(static_cast<int32_t>(points));
    // The signals to read, one per analog channel in order.
    struct Reading
    {
        CDataChannel* channel;
        int number; // the channel's, from 1
        int signal;
        int64_t count;
        CRateConversion conversion;
        int64_t next = 0;
        int64_t emitted = 0;
        std::vector<double> values; // the signal's samples read last
    };
    std::vector<Reading> readings;
    for (size_t p = 0; p < m_channels.size(); ++p)
    {
        CDataChannel& channel = *m_channels[p];
        channel.ClearData();
        // Analog channels take the signals in order; others get none.
        const int signal = channel.GetKind() == CDataChannel::KIND_ANALOG ? static_cast<int>(p) : signals;
        if (signal >= signals)
        {
            // Channels the file has no signal for (outputs or inputs left on) hold
            // zeros, so that they do not shorten the block.
            for (int64_t i = 0; i < points; ++i)
                channel.AppendScaledValue(0.0);
            continue;
        }
        channel.GetSamplesForWriting().reserve(static_cast<size_t>(points));
        readings.push_back({&channel, static_cast<int>(p) + 1, signal, file.GetSamplesInFile(signal),
                            CRateConversion(file.GetSampleRate(signal), blockRate), 0, 0, {}});
    }
    if (file.HasRecordLayout())
    {
        // All signals in one pass over the data records; each piece of records is
        // converted into the channels side by side.
        show(_("Loading File buffer: This may take some time..."));
        const int64_t records = file.GetRecordCount();
        const int64_t recordBytes = file.GetRecordBytes();
        const int64_t chunk = std::clamp<int64_t>(RECORD_CHUNK_BYTES / recordBytes, 1, records);
        std::vector<unsigned char> raw(static_cast<size_t>(chunk * recordBytes));
        for (int64_t first = 0; first < records; first += chunk)
        {
            const int64_t n = std::min(chunk, records - first);
            if (!file.ReadRecords(first, n, raw.data()))
            {
                WriteDiagnosticLog(wxString::Format("CBlock::ImportEDFFile: data record %lld could not be read\n",
                                                    static_cast<long long>(first)));
                return vgf::ERR_OPEN_FILE_READ;
            }
            ParallelFor(readings.size(), [&](size_t r) {
                Reading& reading = readings[r];
                const int perRecord = file.GetSamplesPerRecord(reading.signal);
                reading.values.resize(static_cast<size_t>(n * perRecord));
                double* value = reading.values.data();
                for (int64_t record = 0; record < n; ++record)
                    value = file.PhysicalSamples(reading.signal, raw.data() + record * recordBytes, value);
                const int64_t base = first * perRecord;
                reading.conversion.Resume(
                    reading.next, reading.emitted, base + n * perRecord, reading.count, points,
                    [&](int64_t index) { return reading.values[static_cast<size_t>(index - base)]; },
                    [&](double v) { reading.channel->AppendScaledValue(v); });
            });
            progress(static_cast<int>(10 + 60 * (first + n) / records));
        }
    }
    else
    {
        // A layout the header does not confirm: the library reads signal by signal.
        for (Reading& reading : readings)
        {
            show(wxString::Format(_("Loading File buffer for Channel %d: This may take some time..."), reading.number));
            reading.values.assign(static_cast<size_t>(reading.count), 0.0);
            int64_t read = 0;
            while (read < reading.count)
            {
                const int want = static_cast<int>(std::min<int64_t>(READ_CHUNK, reading.count - read));
                const int got = file.ReadPhysicalSamples(reading.signal, want, reading.values.data() + read);
                if (got != want)
                {
                    WriteDiagnosticLog(
                        wxString::Format("CBlock::ImportEDFFile: signal %d could not be read\n", reading.signal));
                    return vgf::ERR_OPEN_FILE_READ;
                }
                read += got;
                progress(static_cast<int>(10 + 60 * read / std::max<int64_t>(reading.count, 1)));
            }
            show(wxString::Format(_("Loaded File buffer for Channel %d"), reading.number));
            reading.conversion.Run(reading.values.data(), read, points,
                                   [&](double value) { reading.channel->AppendScaledValue(value); });
            reading.values = std::vector<double>();
        }
    }
    int32_t shortest = static_cast<int32_t>(points);
    for (Reading& reading : readings)
    {
        reading.values = std::vector<double>();
        show(wxString::Format(_("Reading Data for Channel %d: Samples Read = %d out of %d"), reading.number,
                              static_cast<int>(reading.count), static_cast<int>(reading.count)));
        shortest = std::min(shortest, reading.channel->GetSampleCount());
    }
    progress(80);
    SetPointCount(shortest);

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

int32_t CBlock::ExportEDF(const wxString& path, const std::vector<CDisplayChannel*>& channels, double& start,
                          double& duration)
{
    const int64_t u = GetPointCount();
    const int k = static_cast<int>(channels.size());
    if (u <= 0 || k == 0)
        return vgf::RESULT_OK;
    if (k > EDFLIB_MAXSIGNALS)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const double rate = GetRate();
    if (!(rate > 0.0) || !std::isfinite(rate))
        return vgf::ERR_NO_SAMPLING_RATE;
    // Records last one second, R samples each; a rate below 1 Hz gets one sample per
    // record and records as long as its sample interval.
    // A rate with a fraction gets records of the fewest whole seconds (up to 60) that
    // hold a whole number of samples.
    int64_t perRecord = static_cast<int64_t>(rate);
    int64_t recordUnits = 100000;
    if (rate < 1.0)
    {
        perRecord = 1;
        recordUnits = std::llround(100000.0 / rate);
        if (recordUnits > MAX_RECORD_UNITS)
            return vgf::ERR_NO_SAMPLING_RATE;
    }
    else if (rate != std::trunc(rate))
    {
        perRecord = 0;
        for (int64_t seconds = 2; seconds <= 60 && perRecord == 0; ++seconds)
            if (std::fabs(rate * seconds - std::round(rate * seconds)) < 1e-9 * rate * seconds)
            {
                perRecord = std::llround(rate * seconds);
                recordUnits = seconds * 100000;
            }
        if (perRecord == 0)
            return vgf::ERR_NO_SAMPLING_RATE;
    }
    const bool wholeSecondRecords = recordUnits == 100000;
    const int64_t full = u / perRecord;
    const int64_t rest = u - full * perRecord;
    const int64_t records = full + (rest > 0 ? 1 : 0);

    std::vector<const CSampleStore*> stores(channels.size());
    std::vector<double> lows(channels.size()), highs(channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
    {
        const CSampleStore* store = ChannelStore(channels[c]->GetChannelIndex());
        if (store != nullptr && store->empty())
            store = nullptr;
        stores[c] = store;
        // The physical range is the range of the samples written (padding zeros
        // included), so that no sample is clipped.
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        const int64_t have = store == nullptr ? 0 : std::min<int64_t>(u, static_cast<int64_t>(store->size()));
        for (int64_t i = 0; i < have; ++i)
        {
            const double v = (*store)[static_cast<size_t>(i)];
            if (std::isfinite(v))
            {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        if (have < records * perRecord)
        {
            low = std::min(low, 0.0);
            high = std::max(high, 0.0);
        }
        if (!(low <= high))
            low = high = 0.0;
        if (high - low < 1e-6 * std::max(1.0, std::fabs(high)))
        {
            low -= std::max(1.0, std::fabs(low));
            high += std::max(1.0, std::fabs(high));
        }
        lows[c] = HeaderBound(low, false);
        highs[c] = HeaderBound(high, true);
    }

    // Every mark of the block and "Block starts" need a slot; each annotation signal
    // holds one annotation per record.
    CMarkList marks = m_marks;
    marks.sort(CompareMarks);
    int64_t annotations = 1;
    for (const CMark& mark : marks)
        if (mark.GetDatapointIndex() >= 0 && mark.GetDatapointIndex() < u)
            ++annotations;
    const int64_t annotationSignals = (annotations + records - 1) / records;
    if (annotationSignals > MAX_ANNOTATION_SIGNALS)
        return vgf::ERR_ARRAY_TOO_SMALL;

    CReplacedFile target(path);
    const int handle =
        edfopen_file_writeonly(target.GetTemporaryPath().utf8_str().data(), EDFLIB_FILETYPE_EDFPLUS, k);
    if (handle < 0)
        return vgf::ERR_OPEN_FILE_WRITE;
    bool ok = true;
    auto check = [&ok](int result) { ok = ok && result == 0; };
    const wxDateTime begin = GetStartTime();
    if (begin.IsValid())
    {
        const wxDateTime::Tm tm = begin.GetTm(wxDateTime::Local);
        check(edf_set_startdatetime(handle, tm.year, tm.mon + 1, tm.mday, tm.hour, tm.min, tm.sec));
    }
    if (recordUnits != 100000)
        check(edf_set_datarecord_duration(handle, static_cast<int>(recordUnits)));
    check(edf_set_number_of_annotation_signals(handle, static_cast<int>(std::max<int64_t>(1, annotationSignals))));
    for (int c = 0; c < k; ++c)
        check(edf_set_samplefrequency(handle, c, static_cast<int>(perRecord)));
    for (int c = 0; c < k; ++c)
    {
        check(edf_set_physical_maximum(handle, c, highs[static_cast<size_t>(c)]));
        check(edf_set_physical_minimum(handle, c, lows[static_cast<size_t>(c)]));
    }
    for (int c = 0; c < k; ++c)
    {
        check(edf_set_digital_maximum(handle, c, 32767));
        check(edf_set_digital_minimum(handle, c, -32767));
    }
    for (int c = 0; c < k; ++c)
        check(edf_set_label(handle, c, channels[static_cast<size_t>(c)]->GetTitle().utf8_str().data()));
    for (int c = 0; c < k; ++c)
        check(edf_set_physical_dimension(handle, c, channels[static_cast<size_t>(c)]->GetUnitsText().utf8_str().data()));

    std::vector<double> record(static_cast<size_t>(perRecord));
    for (int64_t r = 0; r < records && ok; ++r)
        for (size_t c = 0; c < stores.size() && ok; ++c)
        {
            const CSampleStore* store = stores[c];
            const int64_t have = store == nullptr ? 0 : std::min<int64_t>(u, static_cast<int64_t>(store->size()));
            for (int64_t i = 0; i < perRecord; ++i)
            {
                const int64_t index = r * perRecord + i;
                record[static_cast<size_t>(i)] = index < have ? (*store)[static_cast<size_t>(index)] : 0.0;
            }
            check(edfwrite_physical_samples(handle, record.data()));
        }
    check(edfwrite_annotation_utf8(handle, 0, -1, "Block starts"));
    for (const CMark& mark : marks)
    {
        const int64_t index = mark.GetDatapointIndex();
        if (index < 0 || index >= u || !ok)
            continue;
        const auto onset = wholeSecondRecords ? index * 10000 / perRecord : std::llround(index * 10000.0 / rate);
        check(edfwrite_annotation_utf8(handle, onset, -1, mark.GetMarkValue().utf8_str().data()));
    }
    // The file is closed in every case; only a whole file replaces the target.
    ok = edfclose_file(handle) == 0 && ok;
    if (!ok || !target.Commit())
        return vgf::ERR_OPEN_FILE_WRITE;
    duration -= static_cast<double>(u) / rate;
    start = 0.0;
    return vgf::RESULT_OK;
}
