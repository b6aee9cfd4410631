#pragma once
// Writes a small EDF+ recording through EDFlib for the import and export tests:
// signals "Pulse" and "Resp" in mV at 100 Hz for 3 s (or the seconds given),
// physical range ±range.
#include <edflib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// value(signal, sample) gives each sample; the caller asserts with ASSERT_NO_FATAL_FAILURE.
inline void WriteTwoSignalEdf(const std::string& path, double range, const std::function<double(int, int)>& value,
                              int seconds = 3)
{
    const int handle = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS, 2);
    ASSERT_GE(handle, 0);
    const char* labels[] = {"Pulse", "Resp"};
    for (int s = 0; s < 2; ++s)
    {
        edf_set_samplefrequency(handle, s, 100);
        edf_set_physical_maximum(handle, s, range);
        edf_set_physical_minimum(handle, s, -range);
        edf_set_digital_maximum(handle, s, 32767);
        edf_set_digital_minimum(handle, s, -32768);
        edf_set_label(handle, s, labels[s]);
        edf_set_physical_dimension(handle, s, "mV");
    }
    for (int r = 0; r < seconds; ++r)
        for (int s = 0; s < 2; ++s)
        {
            std::vector<double> buffer;
            for (int i = r * 100; i < r * 100 + 100; ++i)
                buffer.push_back(value(s, i));
            ASSERT_EQ(edfwrite_physical_samples(handle, buffer.data()), 0);
        }
    ASSERT_EQ(edfclose_file(handle), 0);
}
