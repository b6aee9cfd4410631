#include "computed/ComputedDataChannel.h"

CComputedDataChannel::~CComputedDataChannel() = default;
