#pragma once
// One stimulator output of a recorder: a hardware channel whose own samples,
// when the output is recorded as a channel, are fed back like an input's; the
// value recorded per sample is the largest output value of the sample period.
// It also holds the output's capability record, which drivers set when they
// build their channel tables.
//
// The stimulator settings the output plays are kept with it: handed out (derived
// afresh) to be read or edited, and taken back limited to this output.
#include <cstdint>
#include <memory>

#include "channels/HardwareChannel.h"

// The limits of one output (the capability record), in record order.
struct DacOutputCapabilities
{
    float maxDelay = 0.6f;            // longest delay at the base step, seconds
    float minAmplitude = -5.0f;       // lowest amplitude
    float maxAmplitude = 5.0f;        // highest amplitude
    float amplitudeResolution = 0.001f;
    int32_t segmentLimit = 15;        // halved for bipolar output
    float timeBase = 0.00001f;        // base time step, seconds
    float maxWidth = 0.5f;            // longest width and off time outside mode 1
    float maxWidthMode1 = 5.0f;       // ... in mode 1
    int32_t maxRepetitions = 250;
    float maxInterTrain = 0.5f;
    int32_t segmentMemory = 0;
    int32_t offeredModes = 31;        // bit n: mode n offered
    uint32_t flags = 0;               // capability flags
};

class CDacChannelSettings;

class CDacChannel : public CHardwareChannel
{
public:
    CDacChannel();
    // The largest value is not copied (0 in the copy).
    CDacChannel(const CDacChannel& other);
    CDacChannel& operator=(const CDacChannel& other);
    ~CDacChannel() override;

    // Largest converted value since the last take (or since SetSampling); then
    // the lowest finite double, so that the next value added replaces it.
    double TakeAverage() override;
    double TakeMaximum() { return TakeAverage(); }
    // Each raw word is converted (no filter, no sum) and kept when larger.
    int AddSample(const uint16_t& raw) override;
    int AddSample(const uint32_t& raw) override;
    int AddSample(const int16_t& raw) override;
    int AddSample(const int32_t& raw) override;
    void AddWordsAndTake(const uint8_t* words, size_t strideBytes, int samples, int subFrames, float* out,
                         size_t outStride) override;

    // Stores the record and copies it into the settings' capability record.
    void SetOutputCapabilities(const DacOutputCapabilities& capabilities);
    const DacOutputCapabilities& GetOutputCapabilities() const { return m_capabilities; }
    void SetSegmentMemory(int32_t count);

    // The settings the output plays, their dependent values derived afresh (the
    // caller may read and change them).
    CDacChannelSettings& GetSettings();
    // The settings as they are, without the derivation.
    const CDacChannelSettings& GetSettings() const { return *m_settings; }
    // Takes a settings entry: gives it this output's capability record and
    // limits, then keeps a copy. The caller's entry is limited as well. 0.
    int SetSettings(CDacChannelSettings& entry, bool modified = true);
    // One step of the front-panel controls on the settings; their result.
    int StepParameters(uint32_t flags);

protected:
    // A new run has no largest value yet: neither the last run's nor the 0 of a
    // new or copied channel, so a negative first sample is recorded as itself.
    void StartRun() override;

private:
    void AddRaw(float raw);

    DacOutputCapabilities m_capabilities;
    std::unique_ptr<CDacChannelSettings> m_settings;
    double m_largest = 0.0;
};
