#pragma once
// Reading the recorded samples behind a region of the displayed trace. Set-up
// dialogs that cut a template from the display need the samples at the
// recording's own rate, which the display may have thinned or stretched.
#include <cstdint>
#include <functional>
#include <vector>

struct CFnSetupCall;

// Reads the recorded samples behind display positions [first, end) into
// `values`, in the channel's units; false when they cannot be read.
using RecordedRegionReader = std::function<bool(int32_t first, int32_t end, std::vector<double>& values)>;

// The reader for the call's raw channel in the document's shown recording; empty
// without a document, a raw channel or a recording, and while recording.
RecordedRegionReader MakeRecordedRegionReader(const CFnSetupCall& call);
