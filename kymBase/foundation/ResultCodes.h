#pragma once
// Named result codes of the operations of the base library: 0 success, positive
// errors, negative warnings. GetErrorText gives each one's text.
#include <cstdint>

namespace vgf {
enum ResultCode : int32_t
{
    WARN_SETTINGS_RECORDER_MISMATCH = -13, // the document's channels are not the connected recorder's
    WARN_NO_RECORDING = -8,          // the live display needs a running acquisition
    WARN_INDEX_OUT_OF_RANGE = -6,    // sweep or sweep-group index out of range
    WARN_WAITING_FOR_DATA = -3,      // no data from the device yet
    RESULT_OK = 0,
    ERR_DIVISION_BY_ZERO = 1,
    ERR_FIT_LOGARITHM = 3,           // a curve fit met a logarithm of a value not above 0
    ERR_GENERIC = 5,
    ERR_BASE_CLASS_CALLED = 6,
    // A computed-channel function that is not available yet (its text: base class called).
    ERR_COMPUTED_FUNCTION_NOT_AVAILABLE = ERR_BASE_CLASS_CALLED,
    ERR_NO_DEVICE = 7,
    ERR_DEVICE_NOT_OPENED = 8,
    ERR_SENDING_COMMAND = 9,
    ERR_IDENTIFYING_DEVICE = 10,
    ERR_FUNCTION_NOT_SUPPORTED = 11,
    ERR_RESTART_HARDWARE = 13,       // a recorder did not identify itself
    ERR_NO_CHANNELS_SELECTED = 14,
    ERR_OPEN_FILE_WRITE = 15,
    ERR_OPEN_FILE_READ = 16,
    ERR_HARDWARE_COMMUNICATION = 17,
    ERR_INVALID_POINT_COUNT = 18,
    ERR_ARRAY_TOO_SMALL = 19,
    ERR_INSUFFICIENT_DATA = 20,
    ERR_NO_DATA_RECORDED = 21,
    ERR_CHANNEL_INFO_UNAVAILABLE = 22,
    ERR_INSUFFICIENT_MEMORY = 23,
    ERR_HEADER_CHANNEL_COUNT = 25, // header channel count disagrees with the channel masks
    ERR_BUFFER_FILE_WRITE = 28,
    ERR_BUFFER_FILE_READ = 29,
    ERR_SEQUENCE_FILE_CREATE = 30, // a sequence or event member cannot be written
    ERR_STIM_BLOCK_WRITE = 31,       // a stimulator block cannot be written to the bulk pipe
    ERR_READ_MARKS = 32,
    ERR_WRITE_MARKS = 33,
    ERR_READ_ARTIFACTS = 34,
    ERR_WRITE_ARTIFACTS = 35,
    ERR_SAMPLING_RATE_TOO_LOW = 37, // a computation needs a (higher) sampling rate
    ERR_INVALID_BLOCK = 39,
    ERR_NO_SAMPLING_RATE = 40,     // block or display without sampling rate
    ERR_NO_VALID_VIEW = 41,        // no view to select or resolve
    ERR_DELETE_DEFAULT_VIEW = 42,  // the default view cannot be deleted
    ERR_INVALID_CHANNEL = 43,
    ERR_INVALID_MARK = 44,
    ERR_CREATING_APP_FOLDER = 46,  // the working folder or its buffer-file folder cannot be made
    ERR_CREATING_FOLDER = 47,
    ERR_DELETING_FOLDER = 48,      // a folder cannot be opened, moved or removed
    ERR_RECORDING_MUST_STOP = 49,
    ERR_NO_CURSOR_FOR_MARK = 50,
    ERR_SWEEP_IN_GROUP = 51,
    ERR_READ_SETTINGS_GROUP = 52,  // a settings group file cannot be found or opened
    ERR_NOTHING_FOUND = 56,        // a search found nothing (more)
    ERR_FOUND_REGION_CONTINUES = 57, // the found region runs on into the next block
    ERR_FOUND_REGION_OUTSIDE = 59, // the found region lies outside the recording
    ERR_CALIBRATION_INSUFFICIENT_DATA = 73, // too few points for a calibration
    ERR_CALIBRATION_FIT = 74,      // the points give no usable calibration (e.g. equal readings)
    ERR_SAVING_DATA_FILE = 78,     // a document container could not be saved (the old file stays)
    ERR_TEXT_TIME_OUT_OF_RANGE = 79, // a text file's time column jumps past the last date a block can start at
    ERR_NOT_CONFIRMED = 250,       // the user declined a confirmation
};
}
