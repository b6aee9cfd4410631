#pragma once
// What the macro runner asks of the program around it: the frame implements
// it with the document, the data module and its windows; tests with a record
// of the calls. Every call comes on the user-interface thread.
#include "channels/OutputParamChange.h"
#include "macros/MacroSheet.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <vector>

class IMacroHost
{
public:
    virtual ~IMacroHost() = default;

    // The one-shot macro timer.
    virtual void StartMacroTimer(int milliseconds) = 0;
    virtual void StopMacroTimer() = 0;
    virtual bool IsMacroTimerRunning() const = 0;

    // Recording (acquiring: recording or previewing).
    virtual bool IsAcquiring() const = 0;
    virtual void StartRecordingCommand() = 0;
    virtual void StopRecordingCommand() = 0;

    // Document files; the path is already checked and complete.
    virtual wxString GetCurrentFileName() const = 0;
    virtual void SaveDocument(const wxString& path) = 0;
    virtual void NewFile() = 0;
    virtual void OpenFile(const wxString& path) = 0;
    virtual bool SaveScreenshot(const wxString& path) = 0;
    // Folders a macro may write to and read from; the first is where relative
    // names go until a File Directory step names another of them (or a folder
    // inside them).
    virtual std::vector<wxString> GetMacroFileRoots() const = 0;
    // The document's "MacroFile" and "Media" folders.
    virtual wxString GetMacroFileFolder() const = 0;
    virtual wxString GetMediaFolder() const = 0;

    // Devices.
    virtual void SetPumpSpeed(int speed) = 0;
    virtual void ApplyOutputChanges(OutputParamChangeList& changes) = 0;
    virtual void RequestStartOutputs(uint32_t mask) = 0;
    virtual bool LoadOutputSettingsFile(int output, const wxString& path) = 0;
    virtual void SetDigitalOutputs(int32_t on, int32_t off) = 0;
    virtual void SetGasSwitcherPorts(int32_t on, int32_t off) = 0;

    // Views, windows, marks.
    virtual void SetView(int index) = 0;
    virtual void SetWindow(int window) = 0;
    // Marks the record (or the data when not recording) with the text.
    virtual void MarkRecord(const wxString& text) = 0;
    // A mark of a sheet column at the current time, only while acquiring.
    virtual void AddSheetMark(const wxString& text) = 0;

    // What the subject sees.
    virtual void ShowMacroText(const MacroTextStyle& style) = 0;
    // Colour index 0-7 (the stock colours) or a colour of a sheet cell.
    virtual void ShowMacroColour(const wxColour& colour, bool onDevice) = 0;
    // 1 when an image was loaded for the display.
    virtual int PlayMediaFile(const wxString& path) = 0;
    virtual void ShowMacroMessage(const wxString& html) = 0;
    virtual bool IsMacroMessageShown() const = 0;

    // Acts on the computer outside the program.
    virtual void OpenWebAddress(const wxString& address) = 0;
    // argv[0] is the program's full path, already checked.
    virtual bool StartProgram(const std::vector<wxString>& argv) = 0;
    virtual void TypeText(const wxString& text, bool pressEnter) = 0;
    // Asks the user whether the macros of a file may start programs, type keys,
    // change the file folder and write files. True: they may.
    virtual bool ConfirmMacroFile(const wxString& summary) = 0;

    // The Off tool of the macro tool bar shows pressed.
    virtual void PressOffTool() = 0;
    // A line for the user: why a step did not act.
    virtual void ReportMacroProblem(const wxString& text) = 0;
};
