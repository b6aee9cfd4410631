/*
 * Lays out each variable as a block of bytes whose tags carry the size of what follows, so the
 * sizes are worked out before the first byte goes out. A small byte buffer collects the structured
 * parts, and one template writes the numeric matrices: head, values, padding, then a single flush.
 * The matrix methods differ only in where the values come from, a ready array or a callback that
 * fills slices. CMatlab holds no state, so the order of the calls is the order in the file, and
 * WriteHeader has to come first.
 */
#include "data/Matlab.h"

#include "foundation/CheckedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Two sets of codes share numbers: the MI_ codes name a storage type in a tag, the CLASS_ codes
// name the array class in the flags. MI_UINT16 and CLASS_CHAR are both 4, so a mix-up compiles and
// still writes a plausible file.
enum : uint32_t
{
    MI_INT8 = 1,
    MI_INT32 = 5,
    MI_UINT16 = 4,
    MI_SINGLE = 7,
    MI_DOUBLE = 9,
    MI_MATRIX = 14,
    CLASS_STRUCT = 2,
    CLASS_CHAR = 4,
    CLASS_DOUBLE = 6,
    CLASS_SINGLE = 7
};

// Builds the bytes of one variable; the file is written once per variable.
class CBytes
{
public:
    // The shifts put the lowest byte first on whatever host runs this: 0x130 becomes 30 01 00 00.
    // Raw, in contrast, copies memory as it lies.
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Tag(uint32_t type, uint32_t bytes)
    {
        U32(type);
        U32(bytes);
    }
    // The small-element form: count in the upper 16 bits, type in the lower.
    void SmallTag(uint32_t type, uint32_t bytes) { U32((bytes << 16) | type); }
    void Raw(const void* data, size_t n) { m_bytes.append(static_cast<const char*>(data), n); }
    void Zeros(size_t n) { m_bytes.append(n, '\0'); }
    void Flags(uint32_t arrayClass)
    {
        Tag(6, 8); // miUINT32
        U32(arrayClass);
        U32(0);
    }
    void Dimensions(int32_t rows, int32_t columns)
    {
        Tag(MI_INT32, 8);
        I32(rows);
        I32(columns);
    }
    // `flush`: the bytes leave the process now (a variable's head is followed by its data).
    bool WriteTo(CCheckedFile& file, bool flush = true) const
    {
        return file.Write(m_bytes) && (!flush || file.Flush());
    }
    size_t Size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// The outer remainder turns a full 8 into 0: n = 5 gives 3, n = 8 gives 0.
uint32_t Padding(uint64_t n) { return static_cast<uint32_t>((8 - n % 8) % 8); }
} // namespace

bool CMatlab::WriteHeader(CCheckedFile& file, int32_t blocks) const
{
    CBytes out;
    char header[128] = {};
    const char text[] = "MatLab Mat-File : Platform PCWIN: Created by VelloGraf:";
    std::memcpy(header, text, sizeof text - 1);
    header[124] = 0x00;
    header[125] = 0x01;
    header[126] = 'I';
    header[127] = 'M';
    out.Raw(header, sizeof header);
    // 48 is the sum of the parts below: flags 16, dimensions 16, name 8 and value 8. The 8 bytes
    // of this tag itself do not count.
    out.Tag(MI_MATRIX, 48);
    out.Flags(CLASS_DOUBLE);
    out.Dimensions(1, 1);
    out.SmallTag(MI_INT8, 1);
    out.Raw("n\0\0\0", 4);
    // The count as a whole 32-bit value: a byte would keep it modulo 256.
    out.SmallTag(MI_INT32, 4);
    out.I32(blocks);
    return out.WriteTo(file);
}

namespace
{
// A rows x columns numeric matrix of `element`-byte values in column order, the data
// padded to whole 8-byte words; `data` writes the values and answers false when the
// file refused them. The number of values written, or 0.
template <typename Data>
int64_t WriteNumericMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns, uint32_t element,
                           uint32_t dataType, uint32_t arrayClass, Data&& data)
{
    // Characters outside ASCII are replaced here, so the lengths below must come from the
    // converted text and not from `name`.
    const wxScopedCharBuffer text = name.ToAscii();
    const uint64_t length = text.length();
    const uint32_t padding = Padding(length);
    if (rows < 0 || columns < 0 || rows > std::numeric_limits<int32_t>::max() ||
        columns > std::numeric_limits<int32_t>::max())
        return 0;
    const uint64_t bytes = element * static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
    const uint32_t dataPadding = Padding(bytes);
    // 48 covers the flags (16), the dimensions (16) and the tags of name and data (8 each). A 3 x
    // 1 float matrix named "ab" gives 48 + 2 + 6 + 12 + 4 = 72.
    const uint64_t total = 48 + length + padding + bytes + dataPadding;
    if (total > std::numeric_limits<uint32_t>::max())
        return 0;
    CBytes head;
    head.Tag(MI_MATRIX, static_cast<uint32_t>(total));
    head.Flags(arrayClass);
    head.Dimensions(static_cast<int32_t>(rows), static_cast<int32_t>(columns));
    head.Tag(MI_INT8, static_cast<uint32_t>(length));
    head.Raw(text.data(), length);
    // The filler is the first `padding` digits, at most 7. A reader goes by the length in the tag,
    // so their values do not matter.
    head.Raw("01234567", padding);
    head.Tag(dataType, static_cast<uint32_t>(bytes));
    if (!head.WriteTo(file, false))
        return 0;
    const size_t count = static_cast<size_t>(rows * columns);
    // An empty matrix still gets its complete head, but `data` is not called, and the result is 0
    // just as after a failure.
    if (count > 0 && !data())
        return 0;
    if (dataPadding > 0 && !file.Write("01234567", dataPadding))
        return 0;
    return file.Flush() ? static_cast<int64_t>(count) : 0;
}

int64_t WriteValues(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns, const void* values,
                    uint32_t element, uint32_t dataType, uint32_t arrayClass)
{
    return WriteNumericMatrix(file, name, rows, columns, element, dataType, arrayClass, [&] {
        const size_t count = static_cast<size_t>(rows * columns);
        return file.Write(values, element * count);
    });
}
} // namespace

int64_t CMatlab::WriteDoubleMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns,
                                   const double* values) const
{
    return WriteValues(file, name, rows, columns, values, sizeof(double), MI_DOUBLE, CLASS_DOUBLE);
}

int64_t CMatlab::WriteDoubleMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns,
                                   const CColumnFill& fill) const
{
    return WriteNumericMatrix(file, name, rows, columns, sizeof(double), MI_DOUBLE, CLASS_DOUBLE, [&] {
        // Slices are gathered into writes of a few of them: fewer, larger writes
        // cost the system less per byte.
        constexpr int64_t SLICES_PER_WRITE = 4;
        // The buffer holds at most 4 x 32768 = 131072 values, or the whole matrix when that is
        // smaller. A slice is never longer than the buffer, so after a flush the next one fits.
        std::vector<double> values(static_cast<size_t>(std::min(rows * columns, SLICES_PER_WRITE * COLUMN_SLICE)));
        size_t held = 0;
        const auto flush = [&] {
            const bool written = file.Write(values.data(), sizeof(double) * held);
            held = 0;
            return written;
        };
        for (int64_t c = 0; c < columns; ++c)
            for (int64_t first = 0; first < rows; first += COLUMN_SLICE)
            {
                const int64_t n = std::min(COLUMN_SLICE, rows - first);
                // With 50000 rows the slices are 32768 and 17232 values. After two columns 100000
                // are held, and another 32768 would pass 131072, so the 100000 go out first.
                if (held + static_cast<size_t>(n) > values.size() && !flush())
                    return false;
                fill(c, first, n, values.data() + held);
                held += static_cast<size_t>(n);
            }
        return held == 0 || flush();
    });
}

int64_t CMatlab::WriteFloatMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns,
                                  const float* values) const
{
    return WriteValues(file, name, rows, columns, values, sizeof(float), MI_SINGLE, CLASS_SINGLE);
}

bool CMatlab::WriteMarkStruct(CCheckedFile& file, const wxString& text, double time, int32_t number) const
{
    const std::u16string units = text.ToStdWstring().empty() ? std::u16string() : [&] {
        std::u16string s;
        for (wxUniChar c : text)
        {
            const uint32_t code = c.GetValue();
            if (code >= 0x10000)
            {
                // Code points above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is
                // 0xF600, which gives 0xD83D and 0xDE00. `t` therefore counts 16-bit units, not
                // characters.
                s.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
                s.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
            }
            else
                s.push_back(static_cast<char16_t>(code));
        }
        return s;
    }();
    const uint64_t t = units.size();
    const uint32_t padding = Padding(2 * t);
    if (240 + 2 * t + padding > std::numeric_limits<uint32_t>::max())
        return false;
    CBytes out;
    // 240 is flags 16, dimensions 16, name 8, slot length 8, field names 72, the whole "time"
    // element 64, and 56 for the tag and fixed parts of "value".
    out.Tag(MI_MATRIX, static_cast<uint32_t>(240 + 2 * t + padding));
    out.Flags(CLASS_STRUCT);
    out.Dimensions(1, 1);
    // The second remainder brings negative numbers into 0 to 999: -7 gives 993, 1005 gives 5 and
    // the name "m005". The name thus has exactly the four characters its tag states.
    const int32_t running = ((number % 1000) + 1000) % 1000;
    char name[5];
    std::snprintf(name, sizeof name, "m%03d", static_cast<int>(running));
    out.SmallTag(MI_INT8, 4);
    out.Raw(name, 4);
    out.SmallTag(MI_INT32, 4);
    // Each field name fills a slot of 32 bytes, so two fields need 64, and "value" starts at
    // offset 32. The field elements must follow in the same order as the names.
    out.I32(32);
    out.Tag(MI_INT8, 64);
    char fields[64] = {};
    std::memcpy(fields, "time", 4);
    std::memcpy(fields + 32, "value", 5);
    out.Raw(fields, sizeof fields);
    // Field "time".
    out.Tag(MI_MATRIX, 56);
    out.Flags(CLASS_DOUBLE);
    out.Dimensions(1, 1);
    out.Tag(MI_INT8, 0);
    out.Tag(MI_DOUBLE, 8);
    out.Raw(&time, sizeof time);
    // Field "value".
    out.Tag(MI_MATRIX, static_cast<uint32_t>(48 + 2 * t + padding));
    out.Flags(CLASS_CHAR);
    out.Dimensions(1, static_cast<int32_t>(t));
    out.Tag(MI_INT8, 0);
    out.Tag(MI_UINT16, static_cast<uint32_t>(2 * t));
    for (char16_t unit : units)
    {
        const char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        out.Raw(bytes, 2);
    }
    out.Zeros(padding);
    return out.WriteTo(file);
}
