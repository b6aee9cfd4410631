#pragma once
// Runs one macro at a time, step by step, on the user-interface thread. A step
// that has to wait arms the host's one-shot timer (or waits for an event, a
// closed message or the start of recording) and returns to the event loop;
// the timer, the event or the record command continue the run.
#include "macros/MacroHost.h"
#include "macros/MacroSheet.h"
#include "macros/MacroVector.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CMacroTrustStore;

class CMacroRunner
{
public:
    // Open loops kept at once; a deeper Begin Loop does nothing.
    static constexpr size_t MAX_LOOP_DEPTH = 256;
    // Longest wait of one step (about 24 days, the timer's limit).
    static constexpr int MAX_WAIT_MS = 2000000000;

    explicit CMacroRunner(IMacroHost& host);

    // Replaces the macro list (stops a running macro).
    void SetMacros(std::vector<CMacroVector> macros);
    const std::vector<CMacroVector>& GetMacros() const { return m_macros; }
    // Where confirmations are kept (not owned; null: nothing is trusted).
    void SetTrustStore(CMacroTrustStore* store) { m_trust = store; }
    const std::string& GetFingerprint() const { return m_fingerprint; }

    // Starts macro n; a negative n only stops (the Off tool).
    void StartMacro(int n);
    void RunMacroSteps();
    void StopMacro(bool pressOff);
    // The host's macro timer expired.
    void OnMacroTimer();
    // An experiment event fired: continues a macro waiting for it. True when it did.
    bool OnEventFired(int index);
    // The record command started a recording: a macro halted for it goes on.
    void OnRecordingStarted();

    // Reads every "*.csv" of the folder into the sheet table.
    void LoadMacroSheets(const wxString& folder);
    std::map<wxString, CMacroSheet>& GetSheets() { return m_sheets; }
    const wxString& GetCurrentSheetName() const { return m_currentSheet; }
    CMacroSheet* GetCurrentSheet();

    bool IsRunning() const { return m_current != nullptr; }
    int GetRunningMacroIndex() const { return m_runningIndex; }
    int GetStepIndex() const { return m_stepIndex; }
    int GetPreviousMacroIndex() const { return m_previousIndex; }
    int GetPreviousStepIndex() const { return m_previousStep; }
    bool IsHalted() const { return m_halt; }
    bool IsWaitingForMessage() const { return m_messageWait; }
    int GetAwaitedEvent() const { return m_awaitedEvent; }
    int GetAwaitedParameterIndex() const { return m_awaitedParameterIndex; }
    int GetAwaitedParameterValue() const { return m_awaitedParameterValue; }
    int GetFileCounter() const { return m_fileCounter; }
    size_t GetLoopDepth() const { return m_loops.size(); }
    const OutputParamChangeList& GetPendingOutputChanges() const { return m_pendingOutputs; }
    const MacroTextStyle& GetTextStyle() const { return m_textStyle; }
    // The folder relative file names of macros count from (empty: the first root).
    const wxString& GetFileDirectory() const { return m_fileDirectory; }
    bool IsDisplayChanged() const { return m_displayChanged; }
    void ClearDisplayChanged() { m_displayChanged = false; }

private:
    void RunStep(CMacroObject& step);
    void RunGeneral(CMacroObject& step);
    void RunWait(const CMacroObject& step);
    void RunStimulator(const CMacroObject& step);
    void RunText(CMacroObject& step);
    void RunColour(const CMacroObject& step);
    void RunMedia(const CMacroObject& step);
    void RunSheet(CMacroObject& step);
    void RunLoop(const CMacroObject& step);
    void RunParameter(CMacroObject& step);
    void RunMessage(const CMacroObject& step);
    void RunConditional(const CMacroObject& step);
    void RunApp(const CMacroObject& step);
    void ApplyPendingOutputs();
    void StartWait(double seconds);
    // Whether guarded steps may act: the list's content is confirmed, asking
    // the user once when it is not yet.
    bool ConfirmIfNeeded();
    bool MayActOutside(const char* what);
    wxString FileNameSuffix(const CMacroObject& step);
    wxString BaseFolder() const;
    void ReportOutsideFolders(const wxString& name);
    wxString CellOfColumnNumber(double columnNumber);

    IMacroHost& m_host;
    CMacroTrustStore* m_trust = nullptr;
    std::vector<CMacroVector> m_macros;
    std::string m_fingerprint;
    bool m_hasGuardedSteps = false;

    const CMacroVector* m_current = nullptr;
    int m_stepIndex = 0;
    int m_runningIndex = -1;
    int m_previousIndex = -1;
    int m_previousStep = -1;
    bool m_halt = false;
    bool m_messageWait = false;
    int m_fileCounter = 0;
    int m_awaitedEvent = -1;
    int m_awaitedParameterIndex = -1;
    int m_awaitedParameterValue = -1;
    bool m_inRun = false;
    unsigned m_runNumber = 0;   // counts stops, so that a run sees a macro started under it
    std::vector<std::pair<int32_t, int32_t>> m_loops;
    std::map<wxString, CMacroSheet> m_sheets;
    wxString m_currentSheet;
    std::map<wxString, std::vector<wxString>> m_wildcardCache;
    MacroTextStyle m_textStyle;
    OutputParamChangeList m_pendingOutputs;
    wxString m_fileDirectory;
    bool m_displayChanged = false;
    bool m_lslReported = false;
};
