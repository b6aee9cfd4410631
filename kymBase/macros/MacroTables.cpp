// Name tables and help pages of macro steps.
#include "macros/MacroTables.h"

#include <wx/intl.h>

#include <algorithm>

// The position of an entry is its meaning, so entries must keep their places. The array size is
// fixed by the header: too many entries do not compile, but with too few the remaining ones are
// silently empty strings.
const wxString g_macroOperationNames[MACRO_OPERATION_COUNT] = {_("equals"), _("inc by"), _("dec by"),
                                                               _("Column #")};

// The last entry, index 8, is not a colour but the choice to take the colour from a sheet, so code
// that turns an index into a colour has to treat it separately.
const wxString g_macroColourNames[MACRO_COLOUR_COUNT] = {_("Black"),      _("Blue"), _("Cyan"),
                                                         _("Green"),      _("Yellow"), _("Light Grey"),
                                                         _("Red"),        _("White"), _("Spreadsheet")};

const wxString g_macroDisplayNames[MACRO_DISPLAY_COUNT] = {_("Monitor"), _("MU-NIVO")};

// The index stands for the comparison, 0 for equal, 1 for greater and 2 for less; the sign itself
// is only its text.
const wxString g_macroComparisonSigns[MACRO_COMPARISON_COUNT] = {wxT("="), wxT(">"), wxT("<")};

// A Stimulator step holds an index of this table as its second integer. IsGuardedMacroStep
// compares that integer with 2, "Load from File", so an entry inserted before it would move the
// guard to another parameter. New entries belong at the end, together with a larger
// MACRO_STIM_PARAMETER_COUNT.
const wxString g_macroStimParameterNames[MACRO_STIM_PARAMETER_COUNT] = {
    _("Fire"),           _("Off"),           _("Load from File"),   _("Pulse Amplitude"), _("Start Amplitude"),
    _("Stop Amplitude"), _("Holding Potential"), _("Off Amplitude"), _("Number of Steps"), _("Number of Pulses"),
    _("Step Width"),     _("Pulse Width"),   _("Pulse Frequency"),  _("Interstep Width"), _("S1S2 period"),
    _("S2S3 period"),    _("Repeat Delay"),  _("Repeat Count"),     _("Set Output Now"),  _("Calibrate Stim")};

const wxString g_macroWindowNames[MACRO_WINDOW_COUNT] = {wxT("Main Window"), wxT("Analysis Window"),
                                                         wxT("XY Window"), wxT("FFT Window")};

namespace
{
// Holds no data: creating its one object runs ResetMacroStimulatorNames while the static objects
// of the program are built, because the numbered names come from a loop, which an array
// initialiser cannot contain.
struct CStimulatorNames
{
    CStimulatorNames() { ResetMacroStimulatorNames(); }
};
}   // namespace

// Not const, unlike the other tables, because the names are replaced at run time. The strings are
// empty until s_stimulatorNames below is constructed. The order of construction between source
// files is not fixed, so a static object in another file must not read this table, or the others
// here, in its constructor.
wxString g_stimulatorNames[MACRO_STIMULATOR_COUNT];
// A constant initial value is in place before any constructor runs, so the reset that fills the
// names merely sets the same 4 again.
int g_numStimulators = 4;
// After the table above in this file, so that it is filled once it exists.
static const CStimulatorNames s_stimulatorNames;

// Undoes the effect of SetMacroStimulatorNames completely, names and count together.
void ResetMacroStimulatorNames()
{
    // All 32 names are written although only 4 are offered afterwards, so that no title from an
    // earlier device stays behind in a higher entry. The index counts from 0 and the name from 1:
    // entry 0 becomes "Stim 1" and entry 31 "Stim 32".
    for (size_t i = 0; i < MACRO_STIMULATOR_COUNT; ++i)
        g_stimulatorNames[i] = wxString::Format(wxT("%s %d"), _("Stim"), static_cast<int>(i + 1));
    g_numStimulators = 4;
}

void SetMacroStimulatorNames(const wxArrayString& titles)
{
    // An empty list changes nothing: the names and the count of the previous call stay, and going
    // back to the defaults takes ResetMacroStimulatorNames.
    if (titles.empty())
        return;
    // Titles beyond the table are ignored: 40 titles give n = 32, which keeps both the loop and
    // the count below inside the table.
    const size_t n = std::min(titles.size(), MACRO_STIMULATOR_COUNT);
    // An empty title leaves the name the entry has now, which may come from an earlier call, and
    // entries from n on are not touched either. After a reset, the titles "A", "" and "C" give
    // "A", "Stim 2" and "C", while entry 3 is still "Stim 4".
    for (size_t i = 0; i < n; ++i)
        if (!titles[i].empty())
            g_stimulatorNames[i] = titles[i];
    // Counts empty titles too, since each stands for an output: the three titles of the example
    // above give 3, not 2. The value can also fall below the 4 of the start, as one title gives 1.
    g_numStimulators = static_cast<int>(n);
}

// Indexed by the step kind, so the pages must stay in the order of the numbers beside them. The
// adjacent string pieces of a page are joined into one string, and that whole string is the key by
// which a translation is looked up: changing even a space in one piece makes it a different key.
// The text is HTML, so characters such as & and < have to be written as entities.
const wxString g_macroHelpPages[MACRO_KIND_COUNT] = {
    // 0 General
    _("<html><body>The General commands control recording, files and windows:<ul>"
      "<li><b>Start Recording:</b> starts recording with the current settings.</li>"
      "<li><b>Stop Recording:</b> stops recording.</li>"
      "<li><b>Save File:</b> saves the file under the name given. When a macro saves several files, the name can "
      "be incremented or a parameter value appended. The parameter value is set using the Parameter macro "
      "command.</li>"
      "<li><b>New File:</b> starts a new file.</li>"
      "<li><b>Open File:</b> opens a file.</li>"
      "<li><b>File Directory</b> sets the default folder used to load and save files.</li>"
      "<li><b>Resume Previously Running Macro:</b> when a macro is interrupted and paused by another macro, its "
      "state is saved, and the new macro can resume the previous one with this command. For example, a macro can "
      "fire the stimulator when the user clicks its button and then resume whatever macro was running.</li>"
      "<li><b>Mark Record:</b> Place a mark in the record.</li>"
      "</ul></body></html>"),
    // 1 Wait
    _("<html><body>The Wait command pauses the macro for a time given in the <b>HH:MM:SS.msec</b> format.<ul>"
      "<li><b>Wait for:</b> the time to wait.</li>"
      "<li><b>Wait between:</b> Used to get a random wait time between 2 time values.</li>"
      "<li><b>Wait for Event:</b> waits until a preset event, chosen by its number, happens. The events are "
      "defined in the Events page of the preferences dialog.</li>"
      "<li><b>Wait until Parameter N equals:</b> waits until parameter N equals a certain value.</li>"
      "<li><b>Wait until Recording:</b> The macro is paused until recording begins.</li>"
      "</ul></body></html>"),
    // 2 Stimulator
    _("<html><body>Choose the stimulator. Then choose the stimulator parameter you want to change.<br> A complete "
      "stimulator setting can be loaded from a file. <br>The stimulator parameter can be set to a value or "
      "incremented by or decremented by a value.</body></html>"),
    // 3 Digital Output
    _("<html><body>The digital outputs can be turned on and off using macros.<br>  Each digital i/o line can be "
      "controlled independently.<br>  Choose the digital outputs that you want to turn on first, then the digital "
      "outputs that will be turned off.</body></html>"),
    // 4 Text
    _("<html><body>The Text command displays a text to the subject as part of the experiment.<br>"
      "In the <b>Custom</b> mode the text, the font, the font size, the colour, the angle and the background colour "
      "are set here.<br>A spreadsheet can supply the texts instead, one row per text, with the columns:<ol>"
      "<li>the text</li><li>the font size (for example 12)</li>"
      "<li>the font weight (normal, bold, italic, bold italic)</li><li>the angle in degrees (for example 45)</li>"
      "<li>the text colour</li><li>the background colour</li></ol>"
      "The colours are black, blue, cyan, green, yellow, light grey, red, white and so on.</body></html>"),
    // 5 Color
    _("<html><body>Vellograf can be programmed to display a window with a solid color.<br>The colors available are "
      "<b>Black, Blue, Cyan, Green, Yellow, Light Grey, Red, White</b> <br>The spreadsheet can be used to specify "
      "the color as well.&nbsp;When using the spreadsheet, the column containing the color information needs to "
      "be specified as well. <br></body></html>"),
    // 6 Image & Media
    _("<html><body>Vellograf displays images and other media. Import them first with the Import Media button (the "
      "Delete Media button deletes imported files); they are then offered in the Image and Media command.<br>"
      "<b>Wildcard:</b> a wildcard selects the images or media. '?' Matches any single character. '*' Matches any "
      "sequence of characters (including the empty sequence).<br>"
      "<b>Spreadsheet:</b> the column of the spreadsheet that holds the name of the image or media.<br>"
      "<b>Imagename:</b> the names of the imported files are listed in the drop-down; choosing one displays it."
      "</body></html>"),
    // 7 Spreadsheet
    _("<html><body>A spreadsheet automates the choice of images, videos, texts and colours. Import it with the "
      "Import Sheet button and delete it with the Delete Sheet button.<ul>"
      "<li><b>Choose Sheet:</b> makes the sheet the current sheet.</li>"
      "<li><b>Row Number:</b> sets the row number to a value.</li>"
      "<li><b>Next Row:</b> moves to the next row.</li>"
      "<li><b>Next Random Row can Repeat:</b> moves to a random row; row numbers can repeat.</li>"
      "<li><b>Next Random Row no Repeat:</b> moves to a random row; row numbers cannot repeat.</li>"
      "<li><b>Place Mark from column:</b> places a mark with the text in the selected column.</li>"
      "</ul></body></html>"),
    // 8 Loop
    _("<html><body>Macro commands can be repeated using a loop.<br>Macro commands between Begin Loop and End Loop "
      "are repeated.<br>Choose Begin Loop and set the number of times the macro commands should be "
      "repeated.</body></html>"),
    // 9 Parameter
    _("<html><body>There are 4 parameters that can be used by the Macros.&nbsp; <br>These parameters can be used by "
      "other macro commands, such as SaveFile, where the parameter value is appended to the file name. <br>The "
      "Parameter can be set to a value, incremented or decremented.</body></html>"),
    // 10 Message
    _("<html><body>Display a Text or HTML message.&nbsp; <br>Check the Wait until message is closed to pause the "
      "macro until the message dialog is closed.</body></html>"),
    // 11 Conditional
    _("<html><body>Conditional Macros:<br>If some parameter meets some condition, perform the macro operations "
      "until ENDIF</body></html>"),
    // 12 Application
    _("<html><body>Launch Application:<br>Open an application or a URL.</body></html>"),
    // 13 Keyboard
    _("<html><body>Simulate Keyboard Input:<br>Enter the Text that you want to simulate coming from the "
      "keyboard.</body></html>"),
    // 14 Gas Switcher
    _("<html><body>Gas Switcher Port Control:<br>Choose the ports that you want to turn on or off.</body></html>"),
    // 15 Send LSL Message
    _("<html><body>Send LSL Message:<br>Create a LSL stream and send messages</body></html>"),
};

// Kept outside the table above because it belongs to no step kind; MacroHelpPage falls back on it
// for a kind that has no page.
const wxString g_macroPageHelp =
    _("<html><body>Create a new macro with the New button, or edit a macro by choosing it in the drop-down list.<br>"
      "A macro is a list of operations:<ul>"
      "<li>General</li><li>Wait</li><li>Stimulator</li><li>Digital Outputs</li><li>Display Text</li>"
      "<li>Display Color</li><li>Display Image and other Media</li>"
      "<li>a spreadsheet to customize and &ldquo;program&rdquo; displayed text, color or images</li>"
      "<li>Loop</li><li>Variable</li></ul>"
      "To add an operation, choose it in the operation list and click the \"Add Operation to Macro\" button."
      "</body></html>");

// Returns a reference to one of the static strings above, so nothing is copied and the result
// stays valid while the program runs.
const wxString& MacroHelpPage(int kind)
{
    // Both bounds are needed because kind is signed: 15 gives the last page, while -1 and 16 give
    // the general one. Both branches are const wxString objects, which lets the result bind to the
    // object itself; a literal in one branch would make a temporary and leave the caller with a
    // dangling reference.
    return kind >= 0 && kind < MACRO_KIND_COUNT ? g_macroHelpPages[kind] : g_macroPageHelp;
}
