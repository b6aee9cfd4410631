#pragma once
// Channels that show a result of a running online calculation (function types 100
// to 103). The calculation records belong to the data module; the function only
// reads the latest value of one result.
#include "computed/KymOnlineGenericFn.h"

#include <cstdint>

class CKymOnlineCalcData;

// Shared shape: one result of one calculation record, by index.
class CKymOnlineResultChannelFn : public CKymOnlineGenericFn
{
public:
    // `record` is the calculation record number (0 first) in the definition's list;
    // a sub-type outside 0..lastIndex reads result 0.
    CKymOnlineResultChannelFn(CCompChannelSettings& definition, size_t record, int32_t lastIndex);
    ~CKymOnlineResultChannelFn() override;

    float Calculate(const float* frame) override;
    int32_t GetResultIndex() const { return m_resultIndex; }

private:
    const CKymOnlineCalcData* m_record = nullptr; // not owned; null when the list is short
    int32_t m_resultIndex = 0;
};

// Type 100: a result of the pressure-volume loop (the first record), index 0 to 19.
class CKymOnlinePVLoopToolBar : public CKymOnlineResultChannelFn
{
public:
    static constexpr int32_t LAST_RESULT = 19;
    explicit CKymOnlinePVLoopToolBar(CCompChannelSettings& definition)
        : CKymOnlineResultChannelFn(definition, 0, LAST_RESULT)
    {
    }
    ~CKymOnlinePVLoopToolBar() override;
};

// Type 101: a result of the blood-pressure calculation (the second record), index 0 to 16.
class CKymOnlineBPToolBar : public CKymOnlineResultChannelFn
{
public:
    static constexpr int32_t LAST_RESULT = 16;
    explicit CKymOnlineBPToolBar(CCompChannelSettings& definition)
        : CKymOnlineResultChannelFn(definition, 1, LAST_RESULT)
    {
    }
    ~CKymOnlineBPToolBar() override;
};

// Types 102 and 103: metabolic-cart and mixing-chamber results, which the
// block-wise recomputation fills; 0 while recording.
class CKymOnlineMBToolBar : public CKymOnlineGenericFn
{
public:
    using CKymOnlineGenericFn::CKymOnlineGenericFn;
    ~CKymOnlineMBToolBar() override;
    bool YieldsWhileRecording() const override { return false; }
};
class CKymOnlineMCToolBar : public CKymOnlineGenericFn
{
public:
    using CKymOnlineGenericFn::CKymOnlineGenericFn;
    ~CKymOnlineMCToolBar() override;
    bool YieldsWhileRecording() const override { return false; }
};
