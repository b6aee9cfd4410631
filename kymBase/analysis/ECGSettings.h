#pragma once
// The numbered settings of the ECG analysis (analysis kind 2), kept by index in
// the numeric parameters of its COfflineCalcData, with the artifact limits the
// screening applies, their reset values and the animal presets of the settings page.
#include <array>
#include <cstdint>

// Scoped: other code of the analysis names some of the same indices.
namespace ECGSetting
{
enum Index : int32_t
{
    DataRange = 0,           // 0 selection, 1 current block, 2 complete file
    ThresholdSensitivity,    // 2 .. 100
    AverageLength,           // count; negated when the unit is seconds
    RateMin,                 // bpm
    RateMax,
    QRSWidth,                // ms
    PrePBaseline,            // ms
    MaxPR,                   // ms
    MaxRT,                   // ms
    STPoint,                 // ms after the QRS
    QTcType,                 // 0 Bazett, 1 Fridericia, 2 Framingham, 3 Hodge
    RAmpMin,
    RAmpMax,
    ActivityMin,
    ActivityMax,
    NoiseMin,
    NoiseMax,
    DetectionThreshold,      // written by the beat detection
    DetectionThresholdLow,
    IsoelectricLine,         // 0 mean of all, 1 mean of pre-P, 2 zero
    PBeginPercent,
    PEndMethod,
    PEndPercent,
    QBeginMethod,
    QBeginPercent,
    SEndMethod,
    SEndPercent,
    TBeginMethod,
    TBeginPercent,
    TEndMethod,
    TEndPercent,
    MinimumMin,
    MinimumMax,
    PLargerThanR,            // 0 or 1
    InvertedT,               // 0 or 1
    IgnoreFirstSeconds,
    CycleDuration,           // ms
    MinRT,                   // ms
    PAmpMin,
    PAmpMax,
    TAmpMin,
    TAmpMax,
    DeltaRRMin,              // ms
    DeltaRRMax,
    DetrendRRFactor,         // half-width of the R-R moving average
    PBeginMethod,
    DerivativeSmoothing,     // 2 .. 100
    IsoelectricOffset,       // channel units
    InvertedQRS,             // 0 or 1
    FixedThreshold,          // 0: the QRS detector's adaptive threshold; 1: detector peak / sensitivity
    ECG_SETTING_COUNT
};
}

// The eight screening measures in the order of the artifact page's plot lists,
// with the settings of their lower and upper limits and the limits' reset values.
struct ECGArtifactLimit
{
    ECGSetting::Index low;
    ECGSetting::Index high;
    double lowReset;
    double highReset;
};
inline constexpr int32_t ECG_ARTIFACT_MEASURE_COUNT = 8;
inline constexpr std::array<ECGArtifactLimit, ECG_ARTIFACT_MEASURE_COUNT> ECG_ARTIFACT_LIMITS = {{
    {ECGSetting::RateMin, ECGSetting::RateMax, 10, 1000},
    {ECGSetting::RAmpMin, ECGSetting::RAmpMax, -10000, 100000},
    {ECGSetting::ActivityMin, ECGSetting::ActivityMax, -1000000, 1000000},
    {ECGSetting::NoiseMin, ECGSetting::NoiseMax, 0, 1000000},
    {ECGSetting::MinimumMin, ECGSetting::MinimumMax, -1000000, 1000000},
    {ECGSetting::PAmpMin, ECGSetting::PAmpMax, -1000000, 1000000},
    {ECGSetting::TAmpMin, ECGSetting::TAmpMax, -1000000, 1000000},
    {ECGSetting::DeltaRRMin, ECGSetting::DeltaRRMax, -1000, 1000},
}};

// Detection and screening values that suit the heart of one kind of animal. Rates in
// beats per minute, the rest in milliseconds. A preset also sets the Q begin and
// S end methods, to ECG_PRESET_QS_METHOD ("Minimum Value") unless it names another.
inline constexpr int32_t ECG_PRESET_QS_METHOD = 2;
// "dvdt zero +": the QRS complex from where it leaves the PR segment to where the S
// wave has come back (a human QRS ends well after the S wave's lowest point).
inline constexpr int32_t ECG_QS_SLOPE_METHOD = 3;
struct ECGAnimalPreset
{
    const char* name;
    double rateMin, rateMax;
    int32_t qrsWidth, prePBaseline, maxPR, maxRT, minRT, stPoint, cycleDuration;
    int32_t qsMethod = ECG_PRESET_QS_METHOD;
};
inline constexpr std::array<ECGAnimalPreset, 9> ECG_ANIMAL_PRESETS = {{
    // A human QT reaches 500 ms at slow rates: Maximum R-T 600 (the T window still ends
    // before the next beat at fast ones).
    {"Human", 10, 200, 80, 120, 240, 600, 40, 50, 1000, ECG_QS_SLOPE_METHOD},
    {"Mouse", 100, 1000, 10, 10, 80, 40, 5, 5, 300},
    {"Rat", 100, 600, 12, 10, 70, 90, 5, 10, 600},
    {"Rabbit", 100, 600, 35, 20, 100, 220, 10, 50, 400},
    {"Pig", 10, 300, 40, 50, 140, 400, 20, 50, 1000},
    {"Guinea Pig", 10, 400, 35, 20, 80, 200, 10, 50, 800},
    {"Small Dog", 50, 400, 40, 50, 100, 250, 10, 50, 1000},
    {"Large Dog", 50, 350, 60, 50, 150, 350, 20, 50, 1000},
    {"Zebrafish", 10, 200, 80, 100, 100, 400, 40, 50, 1000},
}};
