#pragma once
// The data channel of a computed channel (channel numbers 128 and up): a data channel
// that holds its own copy of the channel's definition and the function object built
// on that copy, which turns the current sample frame into the channel's next sample.
//
// Threads: CreateOnlineFunction runs before the worker starts. While recording,
// CalculateSample / CalculateScaledSample run on the acquisition worker only, and
// the definition with its function belongs to the worker. The user-interface thread
// replaces a definition while recording with OfferDefinition: it builds the new
// definition and function and hands them over through an atomic slot; the worker
// takes them at its next sample (no lock, no allocation) and hands the old ones back
// through a second slot, from which CollectRetired (user-interface thread) frees
// them. The worker takes a new one only once the previous old one was collected, so
// nothing is freed while the worker may still use it.
#include "channels/DataChannel.h"
#include "analysis/CompChannelSettings.h"

#include <atomic>
#include <memory>
#include <optional>

class CKymOnlineGenericFn;
struct CComputedChannelJob;

class CComputedDataChannel : public CDataChannel
{
public:
    CComputedDataChannel();
    explicit CComputedDataChannel(int index);
    // The data-channel part of `channel`, default definition, no function.
    explicit CComputedDataChannel(const CDataChannel& channel);
    // Copies take the data-channel part and the definition, never the function
    // object (a function's state belongs to one channel).
    CComputedDataChannel(const CComputedDataChannel& other);
    CComputedDataChannel& operator=(const CComputedDataChannel& other);
    // Moves take everything (not while recording).
    CComputedDataChannel(CComputedDataChannel&& other) noexcept;
    CComputedDataChannel& operator=(CComputedDataChannel&& other) noexcept;
    // The data-channel part only; the channel is left without a function object and
    // keeps its definition.
    CComputedDataChannel& operator=(const CDataChannel& channel);
    ~CComputedDataChannel() override;

    // The channel's own definition (the worker's while recording).
    const CCompChannelSettings& GetDefinition() const;
    bool HasFunction() const;
    // The function object (null before CreateOnlineFunction); for tests and the
    // block-wise recomputation, not while recording.
    CKymOnlineGenericFn* GetFunction() const;

    // Destroys the current function, copies `definition` (left unchanged) with the
    // sample rate into the channel's own definition and builds the function on that
    // copy. Returns what the factory reports: 0, vgf::ERR_COMPUTED_FUNCTION_NOT_AVAILABLE
    // (the channel records zeros), or vgf::ERR_CHANNEL_INFO_UNAVAILABLE (no function).
    int32_t CreateOnlineFunction(const CCompChannelSettings& definition, double rate, void* context);

    // Worker, chart modes: the function's value stored through Recalibrate at the
    // display position; returns the stored (scaled) sample.
    float CalculateSample(const float* frame, const int& position);
    // Worker, scope modes: the function's value scaled with the current slope and
    // offset and written at display index position + offset; the sample store is
    // not touched. Returns the scaled sample.
    float CalculateScaledSample(const float* frame, const int& position, const int& offset);

    // User-interface thread while recording: builds a definition and function as
    // CreateOnlineFunction does and hands them to the worker. A replacement not yet
    // taken is superseded (and freed). Collects retired ones first. Returns the
    // factory's code.
    int32_t OfferDefinition(const CCompChannelSettings& definition, double rate, void* context);
    // User-interface thread: frees the definition the worker has let go, if any.
    void CollectRetired();
    // True while an offered definition has not been taken by the worker.
    bool IsReplacementPending() const { return m_pending.load(std::memory_order_acquire) != nullptr; }
    // Once the worker has let go of the channel: an offered definition it did not
    // take becomes the channel's own (it counts from after the last sample), and
    // the retired one is freed, so that the definition matches the settings.
    void SettleReplacement();

    // After the owning block moved (not while recording): references to the old
    // block's list of online calculation records and mark list (the context) are
    // pointed at the new block's.
    void RetargetContext(const std::vector<CKymOnlineCalcData*>* fromList, std::vector<CKymOnlineCalcData*>* toList,
                         const void* fromContext, void* toContext);

    // The definition of the last successful block-wise computation; none before the first.
    const std::optional<CCompChannelSettings>& GetComputedDefinition() const { return m_computed_definition; }
    void SetComputedDefinition(const CCompChannelSettings& definition) { m_computed_definition = definition; }
    void ForgetComputedDefinition() { m_computed_definition.reset(); }
    // After recording (not while): the samples the function yielded count as the
    // block-wise computation of `definition` (its thresholds taken from the range
    // displayed now), so that the next recomputation keeps them until the definition,
    // a source or a followed range changes. False, and nothing changes, for a function
    // that yields nothing while recording or a channel that recorded no sample.
    // Before that, the function's settled first values replace those it gave while
    // recording (CKymOnlineGenericFn::FinishBlock).
    bool KeepRecordedSamples(CCompChannelSettings definition, double rate);

    // Block-wise routine of the periodic functions (function type 1): the periodic
    // analysis of the definition, at the block's rate, of source 1 (the values) and
    // source 2 (the detection signal; source 1 serves as both without a source 2)
    // into the job's store. Returns the analysis' result.
    static int32_t RecalcPeriodic(CComputedChannelJob& job);

private:
    // A definition and the function built on it; the function refers to this definition.
    struct CFunctionUnit
    {
        CCompChannelSettings definition;
        std::unique_ptr<CKymOnlineGenericFn> function;
        ~CFunctionUnit();
    };

    static std::unique_ptr<CFunctionUnit> BuildUnit(const CCompChannelSettings& definition, double rate,
                                                    void* context, int32_t& code);
    // Worker: takes an offered unit when the retired slot is free.
    void AdoptOffered() noexcept;
    void TakeFirstValues(CKymOnlineGenericFn& function);
    void DropFunctions() noexcept;
    void TakeFrom(CComputedDataChannel& other) noexcept;

    std::unique_ptr<CFunctionUnit> m_unit; // never null
    std::atomic<CFunctionUnit*> m_pending{nullptr}; // user-interface thread -> worker
    std::atomic<CFunctionUnit*> m_retired{nullptr}; // worker -> user-interface thread
    std::optional<CCompChannelSettings> m_computed_definition;
};
