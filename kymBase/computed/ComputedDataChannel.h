#pragma once
// The data channel of a computed channel: the storage, buffer file and sweep averaging
// of CDataChannel; each computed result is stored with Recalibrate. It keeps the
// definition it was last computed from, so that a recalculation can skip it when
// neither the definition nor its sources changed.
#include "channels/DataChannel.h"
#include "computed/CompChannelSettings.h"

#include <optional>

class CComputedDataChannel : public CDataChannel
{
public:
    CComputedDataChannel() = default;
    explicit CComputedDataChannel(int index) : CDataChannel(index) {}
    CComputedDataChannel(const CComputedDataChannel&) = default;
    CComputedDataChannel& operator=(const CComputedDataChannel&) = default;
    CComputedDataChannel(CComputedDataChannel&&) noexcept = default;
    CComputedDataChannel& operator=(CComputedDataChannel&&) noexcept = default;
    ~CComputedDataChannel() override;

    // The definition of the last successful computation; none before the first.
    const std::optional<CCompChannelSettings>& GetComputedDefinition() const { return m_computed_definition; }
    void SetComputedDefinition(const CCompChannelSettings& definition) { m_computed_definition = definition; }
    void ForgetComputedDefinition() { m_computed_definition.reset(); }

private:
    std::optional<CCompChannelSettings> m_computed_definition;
};
