#pragma once
// Constant tables of the sensor functions: thermocouple and thermistor curves, the
// saturated water-vapour pressure and the oxygen dissociation points of the pulse
// oximeter. The same tables serve the per-sample functions and any block routine.
#include <array>
#include <cstddef>

namespace vgf::sensor_tables
{
// Entries per temperature table: 0 to 50 degrees C, one per degree.
inline constexpr std::size_t TEMPERATURE_ENTRIES = 51;

// Sensor voltages of the two voltage-output probes (volts, rising with temperature).
inline constexpr std::array<double, TEMPERATURE_ENTRIES> VOLTAGE_V0 = {
    -7.7924862704, -7.597284446, -7.3967431263, -7.1914091876,
    -6.9814016838, -6.7667500122, -6.5476537347, -6.3242130103,
    -6.0965781556, -5.8649008097, -5.6293584638, -5.3901371436,
    -5.1474051494, -4.9013979946, -4.6523125592, -4.400361913,
    -4.145818817, -3.8888396818, -3.6297185054, -3.3687131023,
    -3.1060797535, -2.8420245247, -2.5768472797, -2.3108066442,
    -2.044167247, -1.7771428571, -1.5100268036, -1.243075134,
    -0.9765273787, -0.710554188, -0.4456385069, -0.1817731597,
    0.0807252895, 0.3422051975, 0.6013268886, 0.8588295462,
    1.115382017, 1.365379659, 1.6153854497, 1.8626536558,
    2.1070534031, 2.3484326877, 2.5866469318, 2.8215940269,
    3.053307406, 3.2811906654, 3.5075729948, 3.7287091287,
    3.9434967439, 4.1567427336, 4.3661172105,
};
inline constexpr std::array<double, TEMPERATURE_ENTRIES> VOLTAGE_V1 = {
    -7.1197250051, -6.9039881091, -6.6829929032, -6.4573683875,
    -6.2272921658, -5.9928174032, -5.7542362697, -5.5116835698,
    -5.2653603901, -5.0154835783, -4.7622791228, -4.5059723329,
    -4.2468012112, -3.9850072044, -3.720867848, -3.4546445403,
    -3.1865778517, -2.9169742193, -2.6460739662, -2.3741756583,
    -2.1015701698, -1.8285175913, -1.5552653154, -1.2821486936,
    -1.0093808261, -0.7372718721, -0.4660558415, -0.1959657679,
    0.0726987799, 0.3397168224, 0.6049258227, 0.8680508894,
    1.1288614264, 1.3879454552, 1.6435503227, 1.8963805825,
    2.1456172213, 2.3919925125, 2.6352703157, 2.8751045835,
    3.1113607441, 3.3439476998, 3.5727690248, 3.7977181046,
    4.0188363709, 4.235770869, 4.4505845853, 4.6597151193,
    4.8622893544, 5.0628843178, 5.259240953,
};
// Thermistor resistance (ohms, falling with temperature).
inline constexpr std::array<double, TEMPERATURE_ENTRIES> RESISTANCE_R = {
    32650.5, 31032.1, 29499.9, 28052.4, 26684.6, 25391.2,
    24168.2, 23011.2, 21916.3, 20879.8, 19898.3, 18968.6,
    18087.6, 17252.6, 16460.9, 15710.0, 14997.7, 14321.6,
    13679.8, 13070.4, 12491.6, 11941.6, 11418.9, 10922.0,
    10449.5, 10000.0, 9572.32, 9165.29, 8777.79, 8408.68,
    8057.31, 7722.43, 7403.29, 7098.42, 6808.36, 6531.31,
    6265.75, 6016.47, 5776.05, 5546.53, 5327.34, 5117.97,
    4917.94, 4726.77, 4543.91, 4369.33, 4200.84, 4040.81,
    3889.51, 3743.17, 3603.1,
};

// Saturated water-vapour pressure in mmHg, entry k for 15 + k degrees C (15 to 40).
inline constexpr std::array<double, 26> WATER_VAPOUR_MMHG = {
    12.8, 13.6, 14.5, 15.5, 16.5, 17.5, 18.6, 19.8, 21.1,
    22.4, 23.8, 25.2, 26.7, 28.3, 30.0, 31.8, 33.7, 35.7,
    37.7, 39.9, 42.2, 44.6, 47.1, 49.7, 52.4, 55.3,
};
inline constexpr double WATER_VAPOUR_FIRST_CELSIUS = 15.0;

// Saturated water-vapour pressure at t degrees C: 0 below 15 degrees (and for NaN),
// the whole-degree entry below t, and the 40-degree entry above the table's end.
double SaturatedWaterVapour(double celsius);

// Arterial oxygen partial pressure in mmHg, entry k for an SpO2 of 80 + k percent.
inline constexpr std::array<int, 20> PAO2_MMHG = {44, 45, 46, 47, 49, 50, 52, 53, 55, 57, 60, 62, 65, 69, 73, 79, 86, 96, 112, 145};
inline constexpr double PAO2_FIRST_SPO2 = 80.0;

// Polynomial flow heads A and B: coefficients of |flow|^0 .. |flow|^4 of the flow law
// y(d) = d x (c0 + c1 |d| + c2 |d|^2 + c3 |d|^3 + c4 |d|^4).
inline constexpr std::array<double, 5> FLOW_HEAD_A = {2.1417633079835947, 0.17492279786915757, -0.22904743878405157,
                                                      0.08078771541998402, -0.009030449538287603};
inline constexpr std::array<double, 5> FLOW_HEAD_B = {7.926, -0.3805, 7.8338, -46.2315, 53.285};
} // namespace vgf::sensor_tables
