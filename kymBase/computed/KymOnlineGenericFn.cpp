#include "computed/KymOnlineGenericFn.h"

CKymOnlineGenericFn::~CKymOnlineGenericFn() = default;

std::unique_ptr<CKymOnlineGenericFn> CreateOnlineFunction(CComputedDataChannel&, CCompChannelSettings&, double,
                                                          CMarkList&)
{
    // No computed-channel function is available yet.
    return nullptr;
}
