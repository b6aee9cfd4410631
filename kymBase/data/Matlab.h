#pragma once
// A writer of MATLAB Level 5 MAT-files (little-endian): the 128-byte header with the
// block count, double matrices and mark structs with a time and a text value.
// Written through a checked file, which keeps the system's reason of a failure.
#include <wx/string.h>

#include <cstdint>
#include <functional>

class CCheckedFile;

class CMatlab
{
public:
    virtual ~CMatlab() = default;

    // The header and the 1 x 1 double "n" holding the number of blocks (stored as a
    // 32-bit integer, which every reader widens to double). True when written.
    bool WriteHeader(CCheckedFile& file, int32_t blocks) const;
    // A rows x columns double matrix, values in column order. The number of values
    // written: rows x columns, or 0 when the file refused them or the matrix is too
    // large for the format's 32-bit sizes.
    int64_t WriteDoubleMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns,
                              const double* values) const;
    // The same matrix written a column at a time, never whole in memory: `fill`
    // puts the n values of column `column` from row `first` on into `out`, in
    // slices of at most COLUMN_SLICE rows.
    static constexpr int64_t COLUMN_SLICE = 32768;
    using CColumnFill = std::function<void(int64_t column, int64_t first, int64_t n, double* out)>;
    int64_t WriteDoubleMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns,
                              const CColumnFill& fill) const;
    // The same for single-precision values, the data padded to whole 8-byte words.
    int64_t WriteFloatMatrix(CCheckedFile& file, const wxString& name, int64_t rows, int64_t columns,
                             const float* values) const;
    // A 1 x 1 struct "m<nnn>" (running number modulo 1000) with the fields "time"
    // (seconds) and "value" (the text). True when written.
    bool WriteMarkStruct(CCheckedFile& file, const wxString& text, double time, int32_t number) const;
};
