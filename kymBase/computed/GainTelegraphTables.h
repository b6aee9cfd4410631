#pragma once
// The amplifiers whose gain telegraph the gain-telegraph function decodes: the
// makers, their model lists as offered to the user, and each model's gain steps.
// The function and its set-up dialog both read them from here, so a model the
// dialog offers is always one the function knows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

// Gain steps of one amplifier model: the telegraph voltage selects the first step
// whose upper bound lies above it.
struct CKymGainTable
{
    static constexpr int MAX_STEPS = 22;
    int32_t steps;
    double reference_gain;
    double gains[MAX_STEPS];
    double upper_bounds[MAX_STEPS];
};

namespace vgf::gain_telegraph
{
// Makers by sub-type.
inline constexpr int32_t MAKER_WARNER = 0;
inline constexpr int32_t MAKER_DAGAN = 1;
inline constexpr int32_t MAKER_MISC = 2;
inline constexpr const char* MAKER_NAMES[] = {"Warner", "Dagan", "Misc"};

// Model names by model index (parameter 1); shown as written, never translated.
inline constexpr const char* WARNER_MODELS[] = {"PC501", "PC505", "BC525C", "BC525D", "OC725",
                                                "OC725A", "OC725B", "OC725C", "LPF8"};
inline constexpr const char* DAGAN_MODELS[] = {
    "PC-ONE x100", "PC-ONE x10", "PC-ONE x1", "PC-ONE x0.1", "3900A x 1", "3900A x 0.1",
    "CHEM-CLAMP", "TEV_200A", "CA-1B x0.05", "CA-1B x0.1", "CA-1B x0.5", "CA-1B x 1",
    "CA-1B x 5", "CA-1B x 10", "CA-1B x 50", "CA-1B x 100"};
inline constexpr const char* MISC_MODELS[] = {"TEV_200"};

// Upper bounds in volts of the telegraph steps.
inline constexpr CKymGainTable PC501 = {21, 1.0,
    {0.1, 0.2, 0.5, 1, 2, 5, 10, 1, 2, 5, 10, 20, 50, 100, 10, 20, 50, 100, 200, 500, 1000},
    {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1, 2.3, 2.5, 2.7, 2.9, 3.1, 3.3, 3.5, 3.7, 3.9, 4.1, 4.3}};
inline constexpr CKymGainTable PC505 = {15, 1.0,
    {1, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000},
    {0.3, 0.75, 1.2, 1.7, 2.2, 2.7, 3.2, 3.7, 4.2, 4.7, 5.2, 5.7, 6.2, 6.7, 7.2}};
inline constexpr CKymGainTable BC525C = {8, 1.0,
    {1000, 2000, 5000, 10000, 20000, 50000, 100000, 200000},
    {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7}};
inline constexpr CKymGainTable BC525D = {8, 1.0,
    {1, 2, 5, 10, 20, 50, 100, 200},
    {2.7, 3.2, 3.7, 4.2, 4.7, 5.2, 5.7, 6.2}};
inline constexpr CKymGainTable OC725 = {7, 1.0,
    {0.1, 0.2, 0.5, 1, 2, 5, 10},
    {0.1, 0.3, 0.5, 0.7, 0.9, 1.1, 1.3}};
inline constexpr CKymGainTable OC725C = {13, 1.0,
    {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100},
    {0.3, 0.5, 0.7, 0.9, 1.1, 1.3, 1.5, 1.7, 1.9, 2.1, 2.3, 2.5, 2.7}};

inline constexpr CKymGainTable PcOne(double reference)
{
    return {8, reference, {100, 200, 500, 1000, 2000, 5000, 10000, 20000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}};
}
inline constexpr CKymGainTable Ca1b(double reference)
{
    return {6, reference, {1000, 2000, 5000, 10000, 20000, 50000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4}};
}

// Warner models, in the order of WARNER_MODELS.
inline constexpr std::array<const CKymGainTable*, std::size(WARNER_MODELS)> WARNER = {
    &PC501, &PC505, &BC525C, &BC525D, &OC725, &OC725, &OC725, &OC725C, &BC525D};
// Dagan models, in the order of DAGAN_MODELS.
inline constexpr std::array<CKymGainTable, std::size(DAGAN_MODELS)> DAGAN = {
    PcOne(100.0), PcOne(10.0), PcOne(1.0), PcOne(0.1),
    CKymGainTable{8, 1.0, {1000, 2000, 5000, 10000, 20000, 50000, 100000, 500000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}},
    CKymGainTable{8, 1.0, {100, 200, 500, 1000, 2000, 5000, 10000, 50000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}},
    PcOne(1.0), // CHEM-CLAMP
    CKymGainTable{7, 1.0, {50, 100, 500, 1000, 2000, 5000, 10000}, {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8}},
    Ca1b(0.05), Ca1b(0.1), Ca1b(0.5), Ca1b(1.0), Ca1b(5.0), Ca1b(10.0), Ca1b(50.0), Ca1b(100.0),
};
inline constexpr CKymGainTable TEV_200 = {8, 1.0,
    {50, 100, 200, 500, 1000, 2000, 5000, 10000},
    {0.4, 0.8, 1.2, 1.6, 2.0, 2.4, 2.8, 3.2}};
// An unknown maker or model: the signal passes unchanged.
inline constexpr CKymGainTable NO_STEPS = {0, 1.0, {}, {}};

// The model names a maker offers (any maker other than Warner and Dagan offers the
// misc list) and how many there are.
inline const char* const* ModelNames(int32_t maker, std::size_t& count)
{
    if (maker == MAKER_WARNER)
    {
        count = std::size(WARNER_MODELS);
        return WARNER_MODELS;
    }
    if (maker == MAKER_DAGAN)
    {
        count = std::size(DAGAN_MODELS);
        return DAGAN_MODELS;
    }
    count = std::size(MISC_MODELS);
    return MISC_MODELS;
}

// The steps of a maker and model; the empty table for one the lists do not hold.
inline const CKymGainTable& Table(int32_t maker, int32_t model)
{
    if (maker == MAKER_WARNER && model >= 0 && model < static_cast<int32_t>(WARNER.size()))
        return *WARNER[static_cast<std::size_t>(model)];
    if (maker == MAKER_DAGAN && model >= 0 && model < static_cast<int32_t>(DAGAN.size()))
        return DAGAN[static_cast<std::size_t>(model)];
    if (maker == MAKER_MISC && model == 0)
        return TEV_200;
    return NO_STEPS;
}
} // namespace vgf::gain_telegraph
