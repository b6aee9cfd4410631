#pragma once
// The function object of a computed channel: it turns the current sample frame (the
// current value of every channel, indexed by channel number) into the channel's next
// sample. This base class is itself the function of every type and sub-type that
// has no function of its own: it yields 0 for every sample.
//
// The factory builds the function for a definition by function type and sub-type.
// Types whose functions are not built yet get this base class and the factory says
// so with vgf::ERR_COMPUTED_FUNCTION_NOT_AVAILABLE; the channel then records zeros.
//
// Calculate runs on the acquisition worker once per sample: it allocates nothing
// and takes no lock. Everything a function needs is prepared at construction.
#include "channels/DataChannel.h"
#include "foundation/ResultCodes.h"

#include <cstdint>
#include <memory>
#include <span>

class CCompChannelSettings;

class CKymOnlineGenericFn
{
public:
    // Entries of a sample frame (channel numbers 0 to 255).
    static constexpr int32_t FRAME_SIZE = 256;

    // `definition` is the computed channel's own copy; it must outlive the function.
    explicit CKymOnlineGenericFn(CCompChannelSettings& definition) : m_definition(&definition) {}
    virtual ~CKymOnlineGenericFn();
    CKymOnlineGenericFn(const CKymOnlineGenericFn&) = delete;
    CKymOnlineGenericFn& operator=(const CKymOnlineGenericFn&) = delete;

    // The channel's next sample from the frame (FRAME_SIZE floats), in the function's units.
    virtual float Calculate(const float* frame);
    // One value in, one value out (block-wise recomputation and per-sample helpers).
    virtual float CalculateValue(float value);
    // Block-wise: the output becomes a copy of the input (unless they are the same store).
    virtual int32_t CalculateBlock(const CSampleStore& input, CSampleStore& output);
    // The recording block's mark list (or null); kept for the functions that read it.
    virtual void SetContext(void* context);
    // The displayed range of channel number `channel` is now bottom to top. Functions
    // whose thresholds follow the display take it; they never read the range from the
    // window themselves, since the user may be changing it while the worker computes.
    virtual void TakeDisplayRange(int32_t channel, double top, double bottom);
    // False for a function that yields nothing while recording (this generic one, and
    // those whose channels only the block-wise recomputation fills): the zeros such a
    // channel recorded are no result to keep.
    virtual bool YieldsWhileRecording() const;
    // After the block's last sample, once the worker has let go of it: the values of
    // the function's first samples where they differ from those it gave while
    // recording, or none. A function that learns from the block's first seconds gives
    // no value until it has them and then knows what those samples were; a block that
    // ended sooner is worked out here. `seen` says how many samples it was given.
    virtual std::span<const float> FinishBlock(int64_t& seen);

    const CCompChannelSettings& GetDefinition() const { return *m_definition; }
    void* GetContext() const { return m_context; }

    // frame[channel], or 0 for a channel number outside the frame (-1 = no source).
    static float FrameValue(const float* frame, int32_t channel)
    {
        return channel >= 0 && channel < FRAME_SIZE ? frame[channel] : 0.0f;
    }

protected:
    CCompChannelSettings* m_definition; // not owned
    void* m_context = nullptr;          // not owned
};

// Thresholds that follow a displayed range: `level` is the middle and `width` the
// hysteresis width between the two, both in percent of the range from bottom to top.
struct CDisplayedThresholds
{
    double upper;
    double lower;
};
CDisplayedThresholds ThresholdsInRange(double top, double bottom, double level, double width);

// Whether the factory has a function of its own for a type and sub-type (the
// factory table's rows that name the generic function answer true: for them the
// generic function is the function).
bool IsOnlineFunctionAvailable(int32_t functionType, int32_t subType);

// Band edges in Hz of an EEG band sub-type (function type 12): filters 0 to 6 and
// 14, powers 7 to 13 and 15. False for the other sub-types.
bool GetEegBandEdges(int32_t subType, double& upper, double& lower);

// The factory. Changes `definition` (the channel's own copy) as the function table
// asks (trigger fallback of the cyclic measurements, filter and EEG band parameters,
// template defaults), then builds the function on it and gives it the context.
// Always yields a function. `code` is 0, vgf::ERR_COMPUTED_FUNCTION_NOT_AVAILABLE
// for a type whose function is not built yet (the generic function stands in), or
// vgf::ERR_CHANNEL_INFO_UNAVAILABLE for types 100/101 when the referenced list of
// online calculation records is too short.
std::unique_ptr<CKymOnlineGenericFn> BuildOnlineFunction(CCompChannelSettings& definition, void* context,
                                                         int32_t& code);
