#pragma once
// A BDF+ recording as a 24-bit recorder's software writes it, through EDFlib (no
// code of ours): it starts at 04:05:56.394 on 4 March 2024 and names the patient,
// the recording and each signal's transducer and prefiltering; an EEG whose codes
// 16 bits over its range cannot tell apart, a respiration signal they can, and two
// annotations. The export tests check what comes back against it.
#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bdf_source
{
constexpr int RATE = 256;
constexpr int SECONDS = 10;
constexpr int N = RATE * SECONDS;
// The annotations of the source, seconds after its first sample.
constexpr double STIM_AT = 1.25;
constexpr double EYES_AT = 5.0;

// An EEG of a 24-bit recorder: a slow swing over 300,000 codes with a few codes of
// noise on it, so that 16 bits over its range cannot tell its codes apart.
inline std::vector<int> EegCodes()
{
    std::vector<int> codes;
    uint32_t noise = 5;
    for (int i = 0; i < N; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        codes.push_back(static_cast<int>(std::lround(150000.0 * std::sin(i * 0.003))) +
                        static_cast<int>(noise >> 8) % 41 - 20);
    }
    return codes;
}

// A respiration signal whose codes are whole multiples of 256: 16 bits hold them.
inline std::vector<int> RespCodes()
{
    std::vector<int> codes;
    for (int i = 0; i < N; ++i)
        codes.push_back(256 * static_cast<int>(std::lround(3000.0 * std::sin(i * 0.01) + (i % 3))));
    return codes;
}

// The source, written by EDFlib: BDF+, 04:05:56.394 on 4 March 2024, the patient,
// the recording and each signal's transducer and prefiltering, two annotations.
// Fp1 has about 0.03125 uV a code (±262144 uV over 24 bits, as the header's eight
// characters state them), Resp 2000 mV over 24 bits.
inline void WriteSource(const std::filesystem::path& path)
{
    const int handle = edfopen_file_writeonly(path.string().c_str(), EDFLIB_FILETYPE_BDFPLUS, 2);
    ASSERT_GE(handle, 0);
    const char* labels[] = {"Fp1", "Resp"};
    const char* units[] = {"uV", "mV"};
    const char* transducers[] = {"AgAgCl cup electrode", "Thermistor"};
    const char* filters[] = {"HP:0.1Hz LP:75Hz N:50Hz", "LP:10Hz"};
    const double physical[] = {262143.96875, 1000.0};
    for (int s = 0; s < 2; ++s)
    {
        ASSERT_EQ(edf_set_samplefrequency(handle, s, RATE), 0);
        ASSERT_EQ(edf_set_physical_maximum(handle, s, physical[s]), 0);
        ASSERT_EQ(edf_set_physical_minimum(handle, s, s == 0 ? -262144.0 : -1000.0), 0);
        ASSERT_EQ(edf_set_digital_maximum(handle, s, 8388607), 0);
        ASSERT_EQ(edf_set_digital_minimum(handle, s, -8388608), 0);
        ASSERT_EQ(edf_set_label(handle, s, labels[s]), 0);
        ASSERT_EQ(edf_set_physical_dimension(handle, s, units[s]), 0);
        ASSERT_EQ(edf_set_transducer(handle, s, transducers[s]), 0);
        ASSERT_EQ(edf_set_prefilter(handle, s, filters[s]), 0);
    }
    ASSERT_EQ(edf_set_startdatetime(handle, 2024, 3, 4, 4, 5, 56), 0);
    ASSERT_EQ(edf_set_subsecond_starttime(handle, 3940000), 0);
    ASSERT_EQ(edf_set_patientcode(handle, "MCH-0234567"), 0);
    ASSERT_EQ(edf_set_gender(handle, 0), 0);
    ASSERT_EQ(edf_set_birthdate(handle, 1951, 5, 2), 0);
    ASSERT_EQ(edf_set_patientname(handle, "Haagse Harry"), 0);
    ASSERT_EQ(edf_set_patient_additional(handle, "ward 7"), 0);
    ASSERT_EQ(edf_set_admincode(handle, "PSG-1234/2002"), 0);
    ASSERT_EQ(edf_set_technician(handle, "NN"), 0);
    ASSERT_EQ(edf_set_equipment(handle, "Telemetry03"), 0);
    ASSERT_EQ(edf_set_recording_additional(handle, "night 2"), 0);
    const std::vector<int> eeg = EegCodes(), resp = RespCodes();
    std::vector<int> record(RATE);
    for (int r = 0; r < SECONDS; ++r)
        for (const std::vector<int>* codes : {&eeg, &resp})
        {
            std::copy(codes->begin() + r * RATE, codes->begin() + (r + 1) * RATE, record.begin());
            ASSERT_EQ(edfwrite_digital_samples(handle, record.data()), 0);
        }
    ASSERT_EQ(edfwrite_annotation_utf8(handle, std::llround(STIM_AT * 10000), -1, "Stim on"), 0);
    ASSERT_EQ(edfwrite_annotation_utf8(handle, std::llround(EYES_AT * 10000), -1, "Eyes closed"), 0);
    ASSERT_EQ(edfclose_file(handle), 0);
}

// What EDFlib reads of a file's identification and signals.
struct SFields
{
    int filetype = -1;
    int hour = 0, minute = 0, second = 0, year = 0, month = 0, day = 0;
    long long subsecond = -1;
    std::string patientcode, gender, birthdate, name, patientMore, admincode, technician, equipment, recordingMore;
    std::vector<std::string> transducers, prefilters;
    // Each signal's scale as the header states it: value = low + (code - digital low) x step.
    std::vector<double> lows, steps;
    std::vector<int> digitalLows;
    std::vector<std::pair<long long, std::string>> annotations; // onset (100 ns after the first sample), text
    std::vector<std::vector<double>> values;

    bool operator==(const SFields&) const = default;
};

inline std::string Trimmed(const char* text)
{
    std::string out(text);
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

inline SFields ReadWithEdflib(const std::filesystem::path& path)
{
    SFields f;
    edf_hdr_struct h{};
    if (edfopen_file_readonly(path.string().c_str(), &h, EDFLIB_READ_ALL_ANNOTATIONS) != 0)
    {
        ADD_FAILURE() << path << ": EDFlib refuses it (" << h.filetype << ")";
        return f;
    }
    f.filetype = h.filetype;
    f.hour = h.starttime_hour, f.minute = h.starttime_minute, f.second = h.starttime_second;
    f.year = h.startdate_year, f.month = h.startdate_month, f.day = h.startdate_day;
    f.subsecond = h.starttime_subsecond;
    f.patientcode = h.patientcode, f.gender = h.gender, f.birthdate = h.birthdate, f.name = h.patient_name;
    f.patientMore = h.patient_additional, f.admincode = h.admincode, f.technician = h.technician;
    f.equipment = h.equipment, f.recordingMore = h.recording_additional;
    for (int s = 0; s < h.edfsignals; ++s)
    {
        const edf_param_struct& p = h.signalparam[s];
        f.lows.push_back(p.phys_min);
        f.steps.push_back((p.phys_max - p.phys_min) / (p.dig_max - p.dig_min));
        f.digitalLows.push_back(p.dig_min);
        f.transducers.push_back(Trimmed(h.signalparam[s].transducer));
        f.prefilters.push_back(Trimmed(h.signalparam[s].prefilter));
        std::vector<double> values(static_cast<size_t>(h.signalparam[s].smp_in_file));
        EXPECT_EQ(edfread_physical_samples(h.handle, s, static_cast<int>(values.size()), values.data()),
                  static_cast<int>(values.size()));
        f.values.push_back(std::move(values));
    }
    for (long long a = 0; a < h.annotations_in_file; ++a)
    {
        edf_annotation_struct annotation{};
        edf_get_annotation(h.handle, static_cast<int>(a), &annotation);
        f.annotations.emplace_back(annotation.onset, annotation.annotation);
    }
    edfclose_file(h.handle);
    return f;
}

} // namespace bdf_source
