/*
 * Turns a numeric result code into its text in the current language. The sign of the code picks
 * the table: negative codes index the warnings by their absolute value, zero and positive codes
 * index the errors directly. The tables hold untranslated literals, which wxTRANSLATE only marks
 * for the translation catalogue; the lookup itself happens in GetErrorText. A text is found by its
 * position alone, so the place of a row is part of its meaning.
 */
#include "foundation/ErrorTexts.h"

#include <wx/intl.h>
#include <iterator>

namespace {

// Entry n is the text of warning code -n; entry 9 serves every code without one.
const char* const WARNING_TEXTS[] = {
    wxTRANSLATE("No Error\n"),
    wxTRANSLATE("Warning:\n"),
    wxTRANSLATE("Trigger"),
    wxTRANSLATE("Warning: Waiting for Data from Device\n"),
    wxTRANSLATE("Warning:invalid Sequence\n"),
    wxTRANSLATE("Warning:No Views Created Yet\n"),
    wxTRANSLATE("Warning:No Block Deleted\n"),
    wxTRANSLATE("Warning:File modified since last Save\n"),
    wxTRANSLATE("Warning:No Recording in Process\n"),
    wxTRANSLATE("Invalid Warning Code\n"),
    wxTRANSLATE("Calibration Cancelled\n"),
    wxTRANSLATE("Function Not Supported\n"),
    wxTRANSLATE("Firmware folder not found\n"),
    wxTRANSLATE("Settings Recorder Mismatch\n"),
    wxTRANSLATE("Warning: Invalid Cursor Index"),
};
// GetErrorText turns to this row for warning codes past the end of the table, so the number must
// stay on the row with the invalid-code text. Code -9 itself reaches the same text by plain
// indexing.
constexpr int INVALID_WARNING_ENTRY = 9;

// Entry n is the text of error code n; null where a code has no text of its own.
const char* const ERROR_TEXTS[] = {
    wxTRANSLATE("No Error\n"),
    wxTRANSLATE("Error: division by zero   \n"),
    wxTRANSLATE("Error: sqrt error (sqrt of a negative value) \n"),
    wxTRANSLATE("Error: Unable to Fit Data: cannot calculate logarithm of a negative value) \n"),
    wxTRANSLATE("Error: trigonometric error (asin or acos of illegal value) \n"),
    wxTRANSLATE("Error\n"),
    wxTRANSLATE("Error: Base Class function called\n"),
    wxTRANSLATE("No Device Found\n"),
    wxTRANSLATE("Device not opened\n"),
    wxTRANSLATE("Error: Sending Command to Device: Please Restart the Hardware and perform Tools->FindHardware\n"),
    wxTRANSLATE("Error: Identifying Device: Please Restart the Hardware and perform Tools->FindHardware\n"),
    wxTRANSLATE("Error: Device does not support this function\n"),
    wxTRANSLATE("Mixup: Device serialnumber does not match\n"),
    wxTRANSLATE("Please Restart the Hardware, and then hit OK \n"),
    wxTRANSLATE("Error! No channels have been Selected\n"),
    wxTRANSLATE("Error: Opening File for Writing\n"),
    wxTRANSLATE("Error: Opening File for Reading\n"),
    wxTRANSLATE("Error  Communicating With Hardware\n"),
    wxTRANSLATE("Error: Invalid Number of Channel points requested\n"),
    wxTRANSLATE("Error: Array is not large enough to hold all data\n"),
    wxTRANSLATE("Error: Insufficient Data to fulfil request\n"),
    wxTRANSLATE("Error: No Data Recorded\n"),
    wxTRANSLATE("Error: Channel Information not available\n"),
    wxTRANSLATE("Error: Insufficient memory\n"),
    wxTRANSLATE("Error: Periodic: No Threshold Crossings Detected\n"),
    wxTRANSLATE("Error: Settings: Mismatch between columns of data in file and numbers of channels recorded\n"),
    wxTRANSLATE("Error: Sequence file created by a newer version, please upgrade the software\n"),
    wxTRANSLATE("Error: Data file created by a newer version, please upgrade the software\n"),
    wxTRANSLATE("Error: Opening Buffer File for Writing\n"),
    wxTRANSLATE("Error: Opening Buffer File for Reading\n"),
    wxTRANSLATE("Error: Creating a Sequence File\n"),
    wxTRANSLATE("Error: Downloading Dac Settings \n SendDacValues Failed\n"),
    wxTRANSLATE("Error: Reading Mark data from File\n"),
    wxTRANSLATE("Error: Writing Mark data to File\n"),
    wxTRANSLATE("Error: Reading Artifact data from File\n"),
    wxTRANSLATE("Error: Writing Artifact data to File\n"),
    wxTRANSLATE("Error: Computed Function parameters do not match\n"),
    wxTRANSLATE("Error: Sampling Speed too Slow to perform the requested Computed Function\n"),
    wxTRANSLATE("Error: Parsing function string \n"),
    wxTRANSLATE("Error: Invalid Block Selected \n"),
    wxTRANSLATE("Error: Invalid Start Time, No valid Block found \n"),
    wxTRANSLATE("Error: Invalid View Selected\n"),
    wxTRANSLATE("Error: Cannot Delete Default View\n"),
    wxTRANSLATE("Error: Invalid Channel Selected \n"),
    wxTRANSLATE("Error: Invalid Mark Selected \n"),
    wxTRANSLATE("Error: Invalid State Selected \n"),
    wxTRANSLATE("Error: Creating Application Folder in user home directory\n"),
    wxTRANSLATE("Error: Creating Folder to Save Online data\n"),
    wxTRANSLATE("Error: Deleting Temporary Directory\n"),
    wxTRANSLATE("Error: Recording should be stopped\n"),
    wxTRANSLATE("Error: Adding Mark: Need atleast one cursor on Screen for mark location\n"),
    wxTRANSLATE("Error: Sweep is already included in this group\n"),
    wxTRANSLATE("Error: Reading Settings Group File\n"),
    wxTRANSLATE("Error: Writing Settings Group File\n"),
    wxTRANSLATE("Error: Invalid Journal File\n"),
    wxTRANSLATE("Error: There is an Existing Mark at the same Location\n"),
    wxTRANSLATE("Find Operation Completed\n"),
    wxTRANSLATE("Find Find Operation : End of Block Reached, check for end of Doc\n"),
    wxTRANSLATE("Find Operation : End of Block Reached\n"),
    wxTRANSLATE("Find Operation : End of Document Reached\n"),
    wxTRANSLATE("USB DEVICE ERROR: Creating Master port \n"),
    wxTRANSLATE("USB DEVICE ERROR: Creating Matching Dictionary \n"),
    wxTRANSLATE("USB DEVICE ERROR: Creating Plgin \n"),
    wxTRANSLATE("USB DEVICE ERROR: Creating Device Interface \n"),
    wxTRANSLATE("USB DEVICE ERROR: Getting Configurations \n"),
    wxTRANSLATE("USB DEVICE ERROR: geting Descriptor \n"),
    wxTRANSLATE("USB DEVICE ERROR: Creating Interface Iterator \n"),
    wxTRANSLATE("USB DEVICE ERROR: Releasing Device\n"),
    wxTRANSLATE("USB DEVICE ERROR: Opening Interface\n"),
    wxTRANSLATE("USB DEVICE ERROR: Getting Num Pipes\n"),
    wxTRANSLATE("USB DEVICE ERROR: Closing Interface\n"),
    wxTRANSLATE("USB DEVICE ERROR: Releasing Interface\n"),
    wxTRANSLATE("USB DEVICE ERROR: Getting Information about pipes\n"),
    wxTRANSLATE("MultiPoint Calibration ERROR: Insufficient data to fit equation\n"),
    wxTRANSLATE("MultiPoint Calibration ERROR: Unable to fit data to the requested equation\n"),
    wxTRANSLATE("No Script Found. \n"),
    nullptr,   // 76 has no text of its own
    wxTRANSLATE("Error! Selection across Blocks.\n"),
    wxTRANSLATE("Error! Saving Data File.\n"),
    wxTRANSLATE("Error: Time in the Text File out of Range\n"),
};
// Counted from the table itself, null row included, so the range check in GetErrorText follows the
// table. It is an int so that it compares with the signed code without a conversion.
constexpr int ERROR_TEXT_COUNT = static_cast<int>(std::size(ERROR_TEXTS));
// A row added or dropped in the middle would shift the texts of the codes after it, and a missing
// comma would join two neighbouring literals into one row. Each changes the count and stops the
// build here. Two swapped rows keep the count and pass unnoticed.
static_assert(ERROR_TEXT_COUNT == 80, "error codes 0 to 79");
// The same guard for the warnings, whose last code is -14. A row put in before entry 9 would also
// move the fallback text away from INVALID_WARNING_ENTRY.
static_assert(std::size(WARNING_TEXTS) == 15, "warning entries 0 to 14");

} // namespace

// Code 0 takes the error branch, so success reads "No Error\n". Callers cannot count on a final
// line break: "Trigger", for one, has none.
wxString GetErrorText(int code)
{
    // Looked up at every call so that a change of language shows at once.
    if (code < 0)
    {
        // Negate in 64 bits: the most negative int has no positive counterpart.
        const long long w = -static_cast<long long>(code);
        // Here w is at least 1. Code -3 gives 3, the waiting-for-data text; code -15 gives 15,
        // which is not below the 15 rows, so entry 9 is taken. The comparison runs in 64 bits and
        // w is narrowed to int only once it is known to be small: -2147483648 becomes 2147483648
        // and ends at entry 9 too.
        const int entry = w < static_cast<long long>(std::size(WARNING_TEXTS)) ? static_cast<int>(w) : INVALID_WARNING_ENTRY;
        // No null test is needed, as every warning row has a text.
        return wxGetTranslation(WARNING_TEXTS[entry]);
    }
    // The range is tested before the row is read; the null test then catches code 76, which lies
    // inside the range. Code 79 is the last with a text, and 80 goes on to the fallback.
    if (code < ERROR_TEXT_COUNT && ERROR_TEXTS[code])
        return wxGetTranslation(ERROR_TEXTS[code]);
    // This literal stands in neither table, so _() both marks it for the catalogue and looks it
    // up.
    return _("InValid Error Code\n");
}
