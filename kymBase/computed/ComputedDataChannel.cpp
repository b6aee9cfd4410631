/*
 * Runs a computed channel's function sample by sample and lets its definition be exchanged while
 * recording goes on. A function and the definition it refers to travel together as one unit.
 * OfferDefinition puts a new unit into the pending slot; the worker adopts it at its next sample
 * and hands the old one back through the retired slot, where the offering side deletes it. Once
 * samples are recorded, KeepRecordedSamples decides whether they can stand without a
 * recomputation, and RecalcPeriodic is the block-wise routine for the periodic analysis.
 */
#include "computed/ComputedDataChannel.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/KymPeriodic.h"
#include "computed/BlockRecompute.h"
#include "computed/ComputedChannelRoutines.h"
#include "computed/KymOnlineGenericFn.h"

#include <algorithm>
#include <climits>

CComputedDataChannel::CFunctionUnit::~CFunctionUnit()
{
    // The function refers to the definition: it goes first.
    function.reset();
}

CComputedDataChannel::CComputedDataChannel() : m_unit(std::make_unique<CFunctionUnit>())
{
    SetKind(KIND_COMPUTED);
}

CComputedDataChannel::CComputedDataChannel(int index) : CDataChannel(index), m_unit(std::make_unique<CFunctionUnit>())
{
    SetKind(KIND_COMPUTED);
}

CComputedDataChannel::CComputedDataChannel(const CDataChannel& channel)
    : CDataChannel(channel), m_unit(std::make_unique<CFunctionUnit>())
{
    SetKind(KIND_COMPUTED);
}

// A copy takes both definitions but no function and no waiting unit, because a function refers to
// the definition inside its own unit. HasFunction is false on the copy until a function is built
// for it.
CComputedDataChannel::CComputedDataChannel(const CComputedDataChannel& other)
    : CDataChannel(other), m_unit(std::make_unique<CFunctionUnit>()), m_computed_definition(other.m_computed_definition)
{
    m_unit->definition = other.GetDefinition();
}

CComputedDataChannel& CComputedDataChannel::operator=(const CComputedDataChannel& other)
{
    if (this != &other)
    {
        CDataChannel::operator=(other);
        DropFunctions();
        // A channel that was moved from has no unit left.
        if (!m_unit)
            m_unit = std::make_unique<CFunctionUnit>();
        m_unit->definition = other.GetDefinition();
        m_computed_definition = other.m_computed_definition;
    }
    return *this;
}

CComputedDataChannel::CComputedDataChannel(CComputedDataChannel&& other) noexcept : CDataChannel(std::move(other))
{
    // The base constructor has moved the base part only, so this class's members in other are
    // still whole here.
    TakeFrom(other);
}

CComputedDataChannel& CComputedDataChannel::operator=(CComputedDataChannel&& other) noexcept
{
    if (this != &other)
    {
        CDataChannel::operator=(std::move(other));
        DropFunctions();
        m_unit.reset();
        TakeFrom(other);
    }
    return *this;
}

// Takes over the plain channel's data but keeps both definitions of this channel, since a
// CDataChannel argument supplies none.
CComputedDataChannel& CComputedDataChannel::operator=(const CDataChannel& channel)
{
    if (static_cast<const CDataChannel*>(this) != &channel)
    {
        CDataChannel::operator=(channel);
        DropFunctions();
        // Set again in case the base assignment brought the other channel's kind along.
        SetKind(KIND_COMPUTED);
    }
    return *this;
}

CComputedDataChannel::~CComputedDataChannel()
{
    DropFunctions();
}

void CComputedDataChannel::TakeFrom(CComputedDataChannel& other) noexcept
{
    m_unit = std::move(other.m_unit);
    // The exchange leaves null behind, so two channels never own the same unit. The slots of this
    // object must be empty by now, as store would overwrite a pointer without deleting it; the
    // move assignment therefore calls DropFunctions first.
    m_pending.store(other.m_pending.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
    m_retired.store(other.m_retired.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
    m_computed_definition = std::move(other.m_computed_definition);
}

// Empties both slots and drops the function, but keeps the unit with its definition. It changes
// m_unit directly, so the worker must not be computing samples meanwhile.
void CComputedDataChannel::DropFunctions() noexcept
{
    delete m_pending.exchange(nullptr, std::memory_order_acq_rel);
    delete m_retired.exchange(nullptr, std::memory_order_acq_rel);
    if (m_unit)
        m_unit->function.reset();
}

const CCompChannelSettings& CComputedDataChannel::GetDefinition() const
{
    static const CCompChannelSettings defaults;
    return m_unit ? m_unit->definition : defaults;
}

bool CComputedDataChannel::HasFunction() const
{
    return m_unit && m_unit->function;
}

CKymOnlineGenericFn* CComputedDataChannel::GetFunction() const
{
    return m_unit ? m_unit->function.get() : nullptr;
}

std::unique_ptr<CComputedDataChannel::CFunctionUnit> CComputedDataChannel::BuildUnit(
    const CCompChannelSettings& definition, double rate, void* context, int32_t& code)
{
    auto unit = std::make_unique<CFunctionUnit>();
    // The function is built on the unit's own copy, at the final sampling rate, because it keeps
    // referring to that definition. The unit lives on the heap, so the reference holds when
    // ownership moves between slots.
    unit->definition = definition;
    unit->definition.m_samplingRate = rate;
    unit->function = BuildOnlineFunction(unit->definition, context, code);
    return unit;
}

int32_t CComputedDataChannel::CreateOnlineFunction(const CCompChannelSettings& definition, double rate, void* context)
{
    // Every recording starts each function from its initial state.
    DropFunctions();
    int32_t code = vgf::RESULT_OK;
    // Installed directly and not through the slots, so this belongs before the worker starts. An
    // error code does not prevent it: without a function, CalculateSample passes 0 to the
    // recalibration.
    m_unit = BuildUnit(definition, rate, context, code);
    return code;
}

int32_t CComputedDataChannel::OfferDefinition(const CCompChannelSettings& definition, double rate, void* context)
{
    // Empties the retired slot first, since AdoptOffered refuses a new unit while an old one waits
    // there.
    CollectRetired();
    int32_t code = vgf::RESULT_OK;
    std::unique_ptr<CFunctionUnit> unit = BuildUnit(definition, rate, context, code);
    // A replacement the worker has not taken yet was never used: it can go now.
    delete m_pending.exchange(unit.release(), std::memory_order_acq_rel);
    return code;
}

void CComputedDataChannel::CollectRetired()
{
    delete m_retired.exchange(nullptr, std::memory_order_acq_rel);
}

void CComputedDataChannel::SettleReplacement()
{
    // AdoptOffered changes m_unit, so this is for times when the worker is not computing. The
    // first collection clears the way for the adoption, the second deletes the unit it has just
    // replaced.
    CollectRetired();
    AdoptOffered();
    CollectRetired();
}

void CComputedDataChannel::AdoptOffered() noexcept
{
    // The old unit goes back through the retired slot; while the previous one has
    // not been collected, the worker keeps its current unit and tries again later.
    if (m_retired.load(std::memory_order_acquire) != nullptr)
        return;
    // Acquire pairs with the release in OfferDefinition, so the unit is seen fully built. Null is
    // normal here, as SettleReplacement calls without testing the slot.
    CFunctionUnit* offered = m_pending.exchange(nullptr, std::memory_order_acq_rel);
    if (!offered)
        return;
    // release() leaves m_unit empty, so the reset below deletes nothing on the worker's thread.
    m_retired.store(m_unit.release(), std::memory_order_release);
    m_unit.reset(offered);
}

float CComputedDataChannel::CalculateSample(const float* frame, const int& position)
{
    // A plain load per sample is enough while nothing is offered. An adopted unit computes this
    // very sample.
    if (m_pending.load(std::memory_order_acquire) != nullptr)
        AdoptOffered();
    CKymOnlineGenericFn* function = m_unit ? m_unit->function.get() : nullptr;
    const float value = function ? function->Calculate(frame) : 0.0f;
    return Recalibrate(value, position);
}

float CComputedDataChannel::CalculateScaledSample(const float* frame, const int& position, const int& offset)
{
    if (m_pending.load(std::memory_order_acquire) != nullptr)
        AdoptOffered();
    CKymOnlineGenericFn* function = m_unit ? m_unit->function.get() : nullptr;
    const float value = function ? function->Calculate(frame) : 0.0f;
    return StoreSweepSample(value, position, offset);
}

void CComputedDataChannel::RetargetContext(const std::vector<CKymOnlineCalcData*>* fromList,
                                           std::vector<CKymOnlineCalcData*>* toList, const void* fromContext,
                                           void* toContext)
{
    if (!m_unit)
        return;
    // A pointer is changed only when it equals the old one, so a unit bound to something else
    // keeps its target. A unit waiting in the pending slot is not reached.
    if (m_unit->definition.m_contextCalcData == fromList)
        m_unit->definition.m_contextCalcData = toList;
    if (m_unit->function && m_unit->function->GetContext() == fromContext)
        m_unit->function->SetContext(toContext);
}

bool CComputedDataChannel::KeepRecordedSamples(CCompChannelSettings definition, double rate)
{
    CKymOnlineGenericFn* function = GetFunction();
    // The samples can stand only if the function delivers its values during recording and
    // something was recorded. Otherwise the kept definition stays as it was and the recomputation
    // decides.
    if (function == nullptr || !function->YieldsWhileRecording() || GetSamples().empty())
        return false;
    TakeFirstValues(*function);
    // As the recomputation's change test will see it; no table: a missing source is
    // left for the recomputation to settle.
    recompute::UpdateThresholds(definition, {});
    definition.m_samplingRate = rate;
    // With this as the kept definition, the change test finds no difference and skips the channel
    // unless forced or a source is marked changed. The parameter is a copy, so the caller's
    // definition does not receive the thresholds.
    m_computed_definition = std::move(definition);
    return true;
}

void CComputedDataChannel::TakeFirstValues(CKymOnlineGenericFn& function)
{
    int64_t seen = 0;
    const std::span<const float> first = function.FinishBlock(seen);
    if (first.empty())
        return;
    // The function's first sample is the store's sample `size - seen` (a function
    // handed over while recording began later than the block). A store that holds
    // fewer samples than the function was given (the sweeps of a scope mode) is not
    // the function's run: it is left as it is.
    const int64_t start = static_cast<int64_t>(GetSamples().size()) - seen;
    if (start < 0)
        return;
    CSampleStore& samples = GetSamplesForWriting();
    for (size_t k = 0; k < first.size(); ++k)
    {
        const int64_t at = start + static_cast<int64_t>(k);
        // The store does not grow here; values past its end are dropped.
        if (at < static_cast<int64_t>(samples.size()))
            samples[static_cast<size_t>(at)] = ScaleValue(first[k]);
    }
}

int32_t CComputedDataChannel::RecalcPeriodic(CComputedChannelJob& job)
{
    // A number that is negative or beyond the table counts as missing, just like a null entry.
    auto source = [&job](int n) -> const CSampleStore* {
        const int32_t channel = job.definition.GetSource(n);
        if (channel < 0 || static_cast<size_t>(channel) >= job.table.size())
            return nullptr;
        return job.table[static_cast<size_t>(channel)];
    };
    const CSampleStore* values = source(1);
    const CSampleStore* detection = source(2);
    if (values == nullptr)
        return vgf::RESULT_OK; // the pass empties a channel without source 1 before it gets here
    // Without a second source the cycles are detected in the values themselves.
    if (detection == nullptr)
        detection = values;
    // Works on a copy, so that the block's speed does not overwrite the sampling rate in the job's
    // definition.
    CCompChannelSettings definition = job.definition;
    definition.m_samplingRate = job.settings.GetSpeed();
    CKymPeriodic periodic(definition);
    CSampleStore& store = job.channel.GetSamplesForWriting();
    // The pass has already sized the store, and that size sets how many values are computed,
    // capped because the count is a 32-bit integer.
    return periodic.Calculate(*values, *detection, store, static_cast<int32_t>(std::min<size_t>(store.size(), INT32_MAX)));
}
