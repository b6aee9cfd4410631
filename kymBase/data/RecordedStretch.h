#pragma once
// The recorded samples behind a stretch of the display. The display shows the
// recording at its own rate (points a second), which need not be the rate a block
// was recorded at: a block recorded slower than the fastest block on show is
// stretched, a display with fewer points than samples is thinned. Whatever works
// on recorded samples (a correlation template, for one) must therefore read the
// block, not the display buffer.
#include <cstdint>
#include <list>
#include <vector>

class COnlineBlock;

struct CRecordedStretch
{
    int block = -1;       // position in the block list
    int64_t first = 0;    // first sample taken from the block
    double rate = 0.0;    // the block's samples a second
    std::vector<float> samples;
};

// Samples of `channel` behind display positions [firstPoint, endPoint) of a display
// whose position 0 lies `displayStart` seconds into the recording and which shows
// `displayRate` points a second (the two positions may come in either order). They
// are read from the block holding the first position, at that block's rate, and
// stop at its end. 0 (an empty stretch when both positions map to one sample);
// vgf::ERR_NO_SAMPLING_RATE for a display or block without a rate;
// vgf::ERR_NO_DATA_RECORDED when the position lies outside the recording;
// vgf::ERR_INVALID_CHANNEL when the block holds no samples of the channel.
int32_t ReadRecordedStretch(const std::list<COnlineBlock>& blocks, int32_t channel, double displayStart,
                            double displayRate, int32_t firstPoint, int32_t endPoint, CRecordedStretch& out);
