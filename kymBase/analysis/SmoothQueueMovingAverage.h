#pragma once
// Centred moving average of a sample store, in place.
#include "foundation/SampleStore.h"

// a <= 0 leaves the store unchanged. Otherwise every sample becomes the mean of the
// a samples centred on it (samples i - a/2 ... i - a/2 + a - 1 of the original), the
// first a/2 samples the mean of the first a, and the samples whose window would run
// past the end the mean of the last a. A store shorter than a gets its overall mean.
void SmoothQueueMovingAverage(CSampleStore& samples, int a);
