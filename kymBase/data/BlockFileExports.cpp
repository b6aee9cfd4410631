// Block exports to delimited text, DADiSP's ASCII series files and MAT-files: the
// export window (a start in the block and a remaining duration shared by the
// block calls) cut into rows of `count` samples each.
#include "data/Block.h"

#include "channels/DisplayChannel.h"
#include "data/ExportParameters.h"
#include "data/GeneralNumber.h"
#include "data/Matlab.h"
#include "foundation/CheckedFile.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/OrderedPieces.h"
#include "foundation/ParallelFor.h"

#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


#include <algorithm>
#include <charconv>
#include <thread>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{
// The part of a block the window covers: n samples from index first on.
struct SWindow
{
    int64_t first = 0;
    int64_t n = 0;
};

// The samples from the block's start to `seconds`, cut to a whole sample. A time a
// rounding error short of a sample counts as reaching it: the times of a window
// are sums and differences of block durations (the remaining duration after the
// blocks before, 1003 samples / 1 kHz * 1 kHz giving 1002.99...), and a cut there
// would lose the block's last sample.
double SamplesTo(double seconds, double rate)
{
    const double samples = seconds * rate;
    return std::floor(samples + 1e-4 + std::abs(samples) * 1e-12);
}

SWindow WindowOf(double start, double duration, int64_t samples, double rate)
{
    SWindow window;
    if (!(rate > 0.0) || !std::isfinite(rate) || samples <= 0 || !std::isfinite(start) || std::isnan(duration))
        return window;
    const double blockSeconds = static_cast<double>(samples) / rate;
    const double first = SamplesTo(start, rate);
    // To the block's end when the duration reaches it.
    const double last = duration <= blockSeconds - start ? SamplesTo(start + duration, rate)
                                                         : static_cast<double>(samples);
    window.first = static_cast<int64_t>(std::clamp(first, 0.0, static_cast<double>(samples)));
    const auto end = static_cast<int64_t>(std::clamp(last, 0.0, static_cast<double>(samples)));
    window.n = end - window.first;
    return window;
}

// One channel's value over the samples [from, to) of its store: the first, the mean,
// the largest or the smallest; `none` for a channel without those samples.
double RowValue(const CSampleStore* store, int64_t from, int64_t to, int32_t mode, double none = 0.0)
{
    if (store == nullptr)
        return none;
    to = std::min<int64_t>(to, static_cast<int64_t>(store->size()));
    if (from >= to)
        return none;
    const float* v = store->data();
    switch (mode)
    {
    case ExportParameters::MEAN_VALUE:
    {
        double sum = 0.0;
        for (int64_t i = from; i < to; ++i)
            sum += v[i];
        return sum / static_cast<double>(to - from);
    }
    case ExportParameters::MAX_VALUE: return *std::max_element(v + from, v + to);
    case ExportParameters::MIN_VALUE: return *std::min_element(v + from, v + to);
    default: return v[from];
    }
}

// "%g" in the C locale, whatever the process locale.
void AppendNumber(std::string& out, double value)
{
    char buffer[GENERAL_NUMBER_MAX];
    out.append(buffer, WriteGeneralNumber(buffer, value));
}

std::string Number(double value)
{
    std::string out;
    AppendNumber(out, value);
    return out;
}

std::string Utf8(const wxString& text) { return text.utf8_string(); }

// The samples a channel's store holds (none without a store).
int64_t StoredSamples(const CSampleStore* store) { return store == nullptr ? 0 : static_cast<int64_t>(store->size()); }

bool WriteText(wxOutputStream& stream, const std::string& text) { return stream.WriteAll(text.data(), text.size()); }

} // namespace

int32_t CBlock::ExportText(wxOutputStream& stream, const wxString& separator,
                           const std::vector<CDisplayChannel*>& channels, double& start, double& duration,
                           const ExportParameters& options)
{
    const double rate = GetRate();
    const SWindow window = WindowOf(start, duration, GetPointCount(), rate);
    if (window.n <= 0 || channels.empty())
        return vgf::RESULT_OK;
    const int64_t count = std::max<int32_t>(1, options.every_points);
    CMarkList marks = m_marks;
    marks.sort(CompareMarks);
    std::vector<const CSampleStore*> stores;
    for (const CDisplayChannel* channel : channels)
        stores.push_back(ChannelStore(channel->GetChannelIndex()));
    // From this row on some channel has no sample (a channel that was off in this
    // block, or one that ends early): its cells stay empty, as a value there
    // would be a measurement that was never made.
    int64_t complete = std::numeric_limits<int64_t>::max();
    for (const CSampleStore* store : stores)
        complete = std::min(complete, StoredSamples(store));

    const std::string eol = "\r\n"; // written as its two bytes below
    const std::string sep = Utf8(separator);
    std::string text;
    bool ok = true;
    auto flush = [&](bool always) {
        if (always || text.size() > (size_t{1} << 16))
        {
            ok = ok && WriteText(stream, text);
            text.clear();
        }
    };
    if (options.include_titles)
    {
        std::string line;
        if (options.include_time_of_day)
            line += Utf8(_("TimeOfDay")) + sep;
        if (options.include_time)
            line += Utf8(_("Time"));
        for (const CDisplayChannel* channel : channels)
            line += (line.empty() ? std::string() : sep) + Utf8(channel->GetTitle());
        text += line + eol;
    }
    // The rows [from, to) appended to `out`; `mark` is the first mark not before
    // row `from`. Touches nothing but `out`, so pieces of rows run side by side.
    const size_t rowRoom = (GENERAL_NUMBER_MAX + sep.size()) * (stores.size() + 1) + eol.size();
    // The row's numbers: the time, then the channels' values.
    const size_t columns = stores.size() + (options.include_time ? 1 : 0);
    // Rows of one sample each are gathered a block at a time, channel by channel,
    // which reads each channel's samples in order; a block of a few kilobytes stays
    // in the first-level cache.
    constexpr int64_t BLOCK_ROWS = 64;
    const auto gather = [&](int64_t from, int64_t rows, double* block) {
        size_t column = 0;
        if (options.include_time)
        {
            for (int64_t r = 0; r < rows; ++r)
                block[static_cast<size_t>(r) * columns] = static_cast<double>(from + r) / rate;
            ++column;
        }
        for (const CSampleStore* store : stores)
        {
            const int64_t have =
                store == nullptr ? 0 : std::clamp<int64_t>(static_cast<int64_t>(store->size()) - from, 0, rows);
            const float* samples = store == nullptr ? nullptr : store->data() + from;
            double* to = block + column;
            for (int64_t r = 0; r < have; ++r)
                to[static_cast<size_t>(r) * columns] = samples[r];
            for (int64_t r = have; r < rows; ++r)
                to[static_cast<size_t>(r) * columns] = 0.0;
            ++column;
        }
    };
    const auto formatRows = [&](int64_t from, int64_t to, CMarkList::const_iterator mark, CPieceBuffer& out) {
        // Room for every row's numbers at once: the piece never grows for them.
        out.Room(rowRoom * static_cast<size_t>((to - from + count - 1) / count));
        std::vector<double> values(columns * static_cast<size_t>(BLOCK_ROWS));
        int64_t blockStart = from, blockEnd = from;
        for (int64_t row = from; row < to; row += count)
        {
            // A block of rows without marks, times of day or empty cells is written at once.
            if (count == 1 && !options.include_time_of_day && row >= blockEnd && row < complete)
            {
                const int64_t rows = std::min({to, row + BLOCK_ROWS, complete}) - row;
                while (mark != marks.end() && mark->GetDatapointIndex() < row)
                    ++mark;
                if (mark == marks.end() || mark->GetDatapointIndex() >= row + rows)
                {
                    gather(row, rows, values.data());
                    out.Commit(WriteGeneralNumberRows(out.Room(rowRoom * static_cast<size_t>(rows)), values.data(),
                                                      static_cast<size_t>(rows), columns, sep, eol));
                    row += rows - 1;
                    continue;
                }
            }
            const int64_t end = std::min(row + count, window.first + window.n);
            const double seconds = static_cast<double>(row) / rate;
            if (options.include_time_of_day)
            {
                const wxDateTime at =
                    GetStartTime() + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(std::trunc(seconds * 1000.0)));
                out.Append(Utf8(at.Format("%H:%M:%S.%l")) + sep);
            }
            const double* numbers = values.data();
            if (count == 1)
            {
                if (row >= blockEnd)
                {
                    blockStart = row;
                    blockEnd = std::min(to, row + BLOCK_ROWS);
                    gather(row, blockEnd - row, values.data());
                }
                numbers += static_cast<size_t>(row - blockStart) * columns;
            }
            else
            {
                size_t n = 0;
                if (options.include_time)
                    values[n++] = seconds;
                for (const CSampleStore* store : stores)
                    values[n++] = RowValue(store, row, end, options.export_type);
            }
            char* at = out.Room(rowRoom);
            if (row < complete)
                at = WriteGeneralNumbers(at, numbers, columns, sep);
            else
            {
                size_t column = 0;
                if (options.include_time)
                    at = WriteGeneralNumber(at, numbers[column++]);
                for (const CSampleStore* store : stores)
                {
                    if (column > 0)
                        at = std::copy(sep.begin(), sep.end(), at);
                    if (StoredSamples(store) > row)
                        at = WriteGeneralNumber(at, numbers[column]);
                    ++column;
                }
            }
            // Marks of the row's samples follow its values.
            while (mark != marks.end() && mark->GetDatapointIndex() < row)
                ++mark;
            if (mark != marks.end() && mark->GetDatapointIndex() < row + count)
            {
                out.Commit(at);
                for (auto m = mark; m != marks.end() && m->GetDatapointIndex() < row + count; ++m)
                    out.Append(sep + Utf8(m->GetMarkValue()));
                at = out.Room(eol.size());
            }
            at[0] = '\r';
            at[1] = '\n';
            out.Commit(at + 2);
        }
    };
    const int64_t last = window.first + window.n;
    // Pieces of whole rows: formatting the numbers is most of the work, so workers
    // format the pieces side by side while this thread writes them in order (the
    // time of day goes through the toolkit's dates: on this thread alone). A
    // piece's room is a few megabytes whatever the number of columns.
    const int64_t pieceRows =
        std::max<int64_t>(count, static_cast<int64_t>((size_t{4} << 20) / rowRoom) / count * count);
    const int64_t pieces = (window.n + pieceRows - 1) / pieceRows;
    const size_t workers = options.include_time_of_day
                               ? 0
                               : std::min<size_t>(UsableCores(),
                                                  static_cast<size_t>(pieces));
    // Each piece's first mark.
    std::vector<CMarkList::const_iterator> firstMarks;
    firstMarks.reserve(static_cast<size_t>(pieces));
    for (auto mark = marks.cbegin(); firstMarks.size() < static_cast<size_t>(pieces);)
    {
        const int64_t from = window.first + static_cast<int64_t>(firstMarks.size()) * pieceRows;
        while (mark != marks.cend() && mark->GetDatapointIndex() < from)
            ++mark;
        firstMarks.push_back(mark);
    }
    const auto formatPiece = [&](int64_t p, CPieceBuffer& out) {
        const int64_t from = window.first + p * pieceRows;
        formatRows(from, std::min(last, from + pieceRows), firstMarks[static_cast<size_t>(p)], out);
    };
    flush(true);
    ok = ok && MakeAndWriteInOrder(pieces, workers, formatPiece, [&](const CPieceBuffer& piece) {
             return piece.Size() == 0 || stream.WriteAll(piece.Data(), piece.Size());
         });
    flush(true);
    if (!ok)
        return vgf::ERR_OPEN_FILE_WRITE;
    duration -= static_cast<double>(window.n) / rate;
    start = 0.0;
    return vgf::RESULT_OK;
}

int32_t CBlock::ExportDADiSP(const wxString& path, const std::vector<CDisplayChannel*>& channels, double& start,
                             double& duration, int32_t mode, int32_t count, bool /*titles*/, bool time)
{
    CReplacedFile target(path);
    CCheckedFileOutputStream stream(target.GetTemporaryPath(), "wb");
    if (!stream.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    const double rate = GetRate();
    const SWindow window = WindowOf(start, duration, GetPointCount(), rate);
    bool ok = true;
    if (window.n > 0 && !channels.empty())
    {
        const int64_t step = std::max<int32_t>(1, count);
        // The header counts what the rows hold: every row written (the last may cover
        // fewer samples) and the time series only when it is written.
        const int64_t rows = (window.n + step - 1) / step;
        const size_t series = channels.size() + (time ? 1 : 0);
        wxString names;
        wxString units;
        if (time)
        {
            names << _("Time");
            units << _("sec");
        }
        for (const CDisplayChannel* channel : channels)
        {
            names << (names.empty() ? "" : ",\t") << channel->GetTitle();
            units << (units.empty() ? "" : ",\t") << channel->GetUnitsText();
        }
        names.Replace(" ", "_");
        units.Replace(" ", "_");
        std::string text;
        text += "VERSION \t NEXT \n SERIES \t" + Utf8(names) + "\n" + "FILE_TYPE \t ASCII \n " +
                "STORAGE_MODE \t INTERLACED \n " + "NUM_SERIES \t " + std::to_string(series) + " \n " +
                "NUM_COLUMNS \t " + std::to_string(series) + " \n " + "NUM_SAMPS \t " + std::to_string(rows) +
                " \n " + "RATE \t " + Number(rate) + " \n " + "VERT_UNITS \t" + Utf8(units) + "\n" +
                "COMMENT \tExported from " + "Korrin" + "\n" + "DATA\n";
        std::vector<const CSampleStore*> stores;
        for (const CDisplayChannel* channel : channels)
            stores.push_back(ChannelStore(channel->GetChannelIndex()));
        for (int64_t row = window.first; row < window.first + window.n && ok; row += step)
        {
            const int64_t end = std::min(row + step, window.first + window.n);
            bool first = true;
            if (time)
            {
                AppendNumber(text, static_cast<double>(row) / rate);
                first = false;
            }
            for (const CSampleStore* store : stores)
            {
                if (!first)
                    text += "\t";
                first = false;
                AppendNumber(text, RowValue(store, row, end, mode));
            }
            text += "\n";
            if (text.size() > (size_t{1} << 16))
            {
                ok = WriteText(stream, text);
                text.clear();
            }
        }
        ok = ok && WriteText(stream, text);
    }
    ok = stream.Close() && ok;
    if (!ok || !target.Commit())
        return vgf::ERR_OPEN_FILE_WRITE;
    if (window.n > 0 && !channels.empty())
    {
        duration -= static_cast<double>(window.n) / rate;
        start = 0.0;
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::ExportMatlab(CCheckedFile& file, const std::vector<CDisplayChannel*>& channels, double& start,
                             double& duration, int32_t position, int32_t& markCounter, int32_t mode, int32_t count)
{
    const double rate = GetRate();
    const SWindow window = WindowOf(start, duration, GetPointCount(), rate);
    if (window.n <= 0 || channels.empty())
        return vgf::RESULT_OK;
    const int64_t step = std::max<int32_t>(1, count);
    // A trailing group of fewer than `count` samples makes no row here.
    const int64_t rows = window.n / step;
    const int64_t columns = static_cast<int64_t>(channels.size()) + 1;
    std::vector<const CSampleStore*> stores;
    for (const CDisplayChannel* channel : channels)
        stores.push_back(ChannelStore(channel->GetChannelIndex()));
    // A row where a channel has no sample holds NaN there, MATLAB's missing value,
    // not a 0 that reads as a measurement.
    constexpr double NO_VALUE = std::numeric_limits<double>::quiet_NaN();
    // Column by column, a slice at a time: the matrix is never whole in memory.
    const auto fill = [&](int64_t column, int64_t first, int64_t n, double* out) {
        if (column == 0)
        {
            for (int64_t r = 0; r < n; ++r)
                out[r] = start + static_cast<double>((first + r) * step) / rate;
            return;
        }
        const CSampleStore* store = stores[static_cast<size_t>(column - 1)];
        const int64_t from = window.first + first * step;
        if (step == 1 && store != nullptr)
        {
            // One sample per row is its own first, mean, largest and smallest value.
            const int64_t have = std::clamp<int64_t>(static_cast<int64_t>(store->size()) - from, 0, n);
            const float* samples = store->data() + from;
            int64_t r = 0;
#if defined(__SSE2__)
            // Four at a time: the conversion is most of the work between the writes.
            for (; r + 4 <= have; r += 4)
            {
                const __m128 four = _mm_loadu_ps(samples + r);
                _mm_storeu_pd(out + r, _mm_cvtps_pd(four));
                _mm_storeu_pd(out + r + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
            }
#endif
            for (; r < have; ++r)
                out[r] = samples[r];
            std::fill(out + have, out + n, NO_VALUE);
            return;
        }
        for (int64_t r = 0; r < n; ++r)
            out[r] = RowValue(store, from + r * step, from + (r + 1) * step, mode, NO_VALUE);
    };
    const CMatlab writer;
    if (writer.WriteDoubleMatrix(file, wxString::Format("b%d", static_cast<int>(position)), rows, columns, fill) !=
        rows * columns)
        return vgf::ERR_OPEN_FILE_WRITE;
    CMarkList marks = m_marks;
    marks.sort(CompareMarks);
    for (const CMark& mark : marks)
    {
        const int64_t index = mark.GetDatapointIndex();
        if (index < window.first || index >= window.first + window.n)
            continue;
        if (!writer.WriteMarkStruct(file, mark.GetMarkValue(), static_cast<double>(index) / rate, markCounter))
            return vgf::ERR_OPEN_FILE_WRITE;
        ++markCounter;
    }
    duration -= static_cast<double>(window.n) / rate;
    start = 0.0;
    return vgf::RESULT_OK;
}
