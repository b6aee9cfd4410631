#pragma once
// Writes a stretch of one channel's samples as a mono 16-bit PCM WAV file at
// 48000 samples per second (sample-and-hold resampling), so that the user can
// listen to a signal.
#include <wx/string.h>

#include <cstdint>
#include <deque>

// Maps [lower, upper] onto -16384..16384; values beyond the 16-bit range are
// held at -32768 or 32767 (never wrapped), a value that is not a number and any
// value when upper equals lower give 0. Returns 0, 20 for no samples (no file
// is created) or 15 when the file cannot be written (an existing file of that
// name is then left as it was; a written file replaces it whole).
int WriteWavFile(const wxString& fileName, const std::deque<float>& samples, int samplingRate, float upper,
                 float lower);

// The 16-bit value of one sample for the given scale and centre.
int16_t WavSampleValue(float value, float scale, float centre);
