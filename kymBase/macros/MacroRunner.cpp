// The macro runner: the step loop and what each kind of step does.
#include "macros/MacroRunner.h"
#include "foundation/HtmlEscape.h"

#include "data/Event.h"
#include "macros/MacroNumbers.h"
#include "macros/MacroPaths.h"
#include "macros/MacroTrust.h"
#include "foundation/Folders.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace
{
// Milliseconds of a time in seconds: its integer part, within the timer's range.
int Milliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    if (!(ms > 0))
        return 0;
    return ms >= CMacroRunner::MAX_WAIT_MS ? CMacroRunner::MAX_WAIT_MS : static_cast<int>(ms);
}

// A random integer in [0, width); 0 for an empty range.
int32_t RandomBelow(int64_t width)
{
    if (width <= 0)
        return 0;
    return static_cast<int32_t>(std::rand() % width);
}

int32_t SaturatedAdd(int64_t a, int64_t b)
{
    const int64_t sum = a + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool ValidParameter(int32_t index) { return index >= 0 && index < MACRO_PARAMETER_COUNT; }

int32_t Parameter(int32_t index) { return g_macro_parameters[index].load(std::memory_order_acquire); }

void SetParameter(int32_t index, int32_t value) { g_macro_parameters[index].store(value, std::memory_order_release); }

// Colour indices of the Color step: the toolkit's stock colours.
wxColour StockColour(int index)
{
    switch (index)
    {
    case 0: return *wxBLACK;
    case 1: return *wxBLUE;
    case 2: return *wxCYAN;
    case 3: return *wxGREEN;
    case 4: return *wxYELLOW;
    case 5: return *wxLIGHT_GREY;
    case 6: return *wxRED;
    default: return *wxWHITE;
    }
}

// A file of the macro or media folder named by a step: a plain name only.
bool IsPlainName(const wxString& name)
{
    return !name.empty() && name != wxT(".") && name != wxT("..") && !name.Contains(wxT("/")) &&
           !name.Contains(wxT("\\"));
}
}   // namespace

CMacroRunner::CMacroRunner(IMacroHost& host) : m_host(host)
{
}

void CMacroRunner::SetMacros(std::vector<CMacroVector> macros)
{
    if (m_current)
        StopMacro(false);
    m_macros = std::move(macros);
    m_fingerprint = MacroListFingerprint(m_macros);
    m_hasGuardedSteps = HasGuardedMacroStep(m_macros);
}

bool CMacroRunner::ConfirmIfNeeded()
{
    if (!m_hasGuardedSteps)
        return true;
    if (m_trust && m_trust->IsTrusted(m_fingerprint))
        return true;
    const wxString summary =
        _("The macros of this file can start programs, type keys into other windows, send network messages, change "
          "the file folder, write files and load stimulator settings files. Run them only when you trust where the "
          "file comes from.");
    if (!m_host.ConfirmMacroFile(summary))
        return false;
    if (m_trust)
        m_trust->Remember(m_fingerprint);
    return true;
}

bool CMacroRunner::MayActOutside(const char* what)
{
    if (m_trust && m_trust->IsTrusted(m_fingerprint))
        return true;
    m_host.ReportMacroProblem(wxString::Format(_("The macro step \"%s\" did not run: the macro file is not confirmed."),
                                               wxString::FromUTF8(what)));
    return false;
}

void CMacroRunner::StartMacro(int n)
{
    if (m_current)
    {
        m_previousIndex = m_runningIndex;
        m_previousStep = m_stepIndex;
    }
    else if (n < 0)
    {
        // Off while nothing runs forgets the interrupted macro; starting a
        // macro after Off keeps it, so that the new macro can resume it.
        m_previousIndex = -1;
        m_previousStep = -1;
    }
    StopMacro(false);
    m_runningIndex = n;
    if (n < 0)
        return;
    if (static_cast<size_t>(n) >= m_macros.size())
        return;
    if (!ConfirmIfNeeded())
    {
        m_host.ReportMacroProblem(_("The macro was not started: its file was not confirmed."));
        StopMacro(true);
        return;
    }
    m_current = &m_macros[static_cast<size_t>(n)];
    m_stepIndex = 0;
    RunMacroSteps();
}

void CMacroRunner::StopMacro(bool pressOff)
{
    ++m_runNumber;
    m_host.StopMacroTimer();
    m_messageWait = false;
    m_current = nullptr;
    m_runningIndex = -1;
    m_stepIndex = 0;
    m_fileCounter = 0;
    m_awaitedEvent = -1;
    m_awaitedParameterIndex = -1;
    m_awaitedParameterValue = -1;
    m_halt = false;
    m_wildcardCache.clear();
    m_fileDirectory.clear();
    if (pressOff)
        m_host.PressOffTool();
}

void CMacroRunner::OnMacroTimer()
{
    if (m_messageWait && m_host.IsMacroMessageShown())
    {
        m_host.StartMacroTimer(100);
        return;
    }
    m_messageWait = false;
    RunMacroSteps();
}

bool CMacroRunner::OnEventFired(int index)
{
    if (!m_current || m_awaitedEvent < 0 || index != m_awaitedEvent)
        return false;
    m_host.StopMacroTimer();
    RunMacroSteps();
    return true;
}

void CMacroRunner::OnRecordingStarted()
{
    if (m_halt)
        RunMacroSteps();
}

void CMacroRunner::ApplyPendingOutputs()
{
    if (m_pendingOutputs.empty())
        return;
    m_host.ApplyOutputChanges(m_pendingOutputs);
    m_pendingOutputs.clear();
}

void CMacroRunner::RunMacroSteps()
{
    // A step that calls back into the program (a message box, a file dialog)
    // may bring an event that runs the macro again: the outer run goes on.
    if (m_inRun)
        return;
    m_inRun = true;
    m_awaitedEvent = -1;
    m_halt = false;
    int previousKind = -1;
    while (m_current)
    {
        if (m_host.IsMacroTimerRunning() || m_awaitedEvent >= 0)
            break;
        const int count = static_cast<int>(m_current->m_steps.size());
        if (m_stepIndex < 0 || m_stepIndex >= count || m_halt)
            break;
        CMacroObject step = m_current->m_steps[static_cast<size_t>(m_stepIndex)];
        if (previousKind == MACRO_STIMULATOR && step.m_kind != MACRO_STIMULATOR)
            ApplyPendingOutputs();
        const unsigned run = m_runNumber;
        RunStep(step);
        if (!m_current)
            break;   // the step stopped the macro
        if (run != m_runNumber)
        {
            // While the step waited for the user another macro was started:
            // it begins with its first step.
            previousKind = -1;
            continue;
        }
        if (step.m_addMark && !step.m_markText.empty())
            m_host.MarkRecord(step.m_markText);
        previousKind = step.m_kind;
        ++m_stepIndex;
        if (m_stepIndex >= static_cast<int>(m_current->m_steps.size()))
        {
            ApplyPendingOutputs();
            StopMacro(true);
        }
    }
    m_inRun = false;
}

void CMacroRunner::RunStep(CMacroObject& step)
{
    if (!step.HasWhatItNeeds())
        return;
    switch (step.m_kind)
    {
    case MACRO_GENERAL: RunGeneral(step); break;
    case MACRO_WAIT: RunWait(step); break;
    case MACRO_STIMULATOR: RunStimulator(step); break;
    case MACRO_DIGITAL_OUTPUT: m_host.SetDigitalOutputs(step.m_intParams[0], step.m_intParams[1]); break;
    case MACRO_TEXT: RunText(step); break;
    case MACRO_COLOR: RunColour(step); break;
    case MACRO_MEDIA: RunMedia(step); break;
    case MACRO_SHEET: RunSheet(step); break;
    case MACRO_LOOP: RunLoop(step); break;
    case MACRO_PARAMETER: RunParameter(step); break;
    case MACRO_MESSAGE: RunMessage(step); break;
    case MACRO_CONDITIONAL: RunConditional(step); break;
    case MACRO_APP: RunApp(step); break;
    case MACRO_KEYBOARD:
        if ((!step.m_stringParams[0].empty() || step.m_intParams[0] != 0) && MayActOutside("Keyboard"))
            m_host.TypeText(step.m_stringParams[0], step.m_intParams[0] != 0);
        break;
    case MACRO_GAS_SWITCHER: m_host.SetGasSwitcherPorts(step.m_intParams[0], step.m_intParams[1]); break;
    case MACRO_LSL_MESSAGE:
        // Checked like every step that reaches outside; no stream outlet is
        // built into the program, which says so once.
        if (MayActOutside("Send LSL Message") && !m_lslReported)
        {
            m_lslReported = true;
            m_host.ReportMacroProblem(_("LSL messages of macros are not sent: Lab Streaming Layer is not available."));
        }
        break;
    default:
        break;   // unknown kinds do nothing
    }
}

void CMacroRunner::ReportOutsideFolders(const wxString& name)
{
    m_host.ReportMacroProblem(wxString::Format(
        _("The macro step did not use \"%s\": files of macros stay in the document's and your data folders."), name));
}

wxString CMacroRunner::BaseFolder() const
{
    if (!m_fileDirectory.empty())
        return m_fileDirectory;
    const std::vector<wxString> roots = m_host.GetMacroFileRoots();
    return roots.empty() ? wxString() : roots.front();
}

wxString CMacroRunner::FileNameSuffix(const CMacroObject& step)
{
    if (step.m_intParams.size() < 2)
        return wxString();
    const int32_t choice = step.m_intParams[1];
    if (choice == 1)
        return FormatMacroInt(++m_fileCounter);
    if (choice == 2)
        return wxDateTime::Now().Format(wxT("%Y%m%d-%H%M%S"));
    if (choice >= 3 && choice <= 6)
        return FormatMacroInt(Parameter(choice - 3));
    return wxString();   // 0 and choices no editor offers
}

void CMacroRunner::RunGeneral(CMacroObject& step)
{
    const bool text = !step.m_stringParams.empty();
    switch (step.m_intParams[0])
    {
    case 0:
        m_host.StartRecordingCommand();
        break;
    case 1:
        m_host.StopRecordingCommand();
        break;
    case 2:
    {
        if (!text || !MayActOutside("Save File"))
            break;
        wxString name = m_host.GetCurrentFileName();
        if (!step.m_stringParams[0].empty())
            name = step.m_stringParams[0] + FileNameSuffix(step) + wxT(".kymdata");
        const wxString path = ConfineMacroFile(name, BaseFolder(), m_host.GetMacroFileRoots());
        if (path.empty())
        {
            ReportOutsideFolders(name);
            break;
        }
        m_host.SaveDocument(path);
        break;
    }
    case 3:
        m_host.NewFile();
        break;
    case 4:
    {
        if (!text)
            break;
        const wxString path = ConfineMacroFile(step.m_stringParams[0], BaseFolder(), m_host.GetMacroFileRoots());
        if (path.empty())
            ReportOutsideFolders(step.m_stringParams[0]);
        else
            m_host.OpenFile(path);
        break;
    }
    case 5:
    {
        if (!text || !MayActOutside("File Directory"))
            break;
        // The folder of the macro's relative file names; the program's own
        // current folder stays as it is.
        const wxString folder = ConfineMacroFolder(step.m_stringParams[0], BaseFolder(), m_host.GetMacroFileRoots());
        if (folder.empty())
            ReportOutsideFolders(step.m_stringParams[0]);
        else
            m_fileDirectory = folder;
        break;
    }
    case 6:
        if (m_previousIndex >= 0)
        {
            m_runningIndex = m_previousIndex;
            if (static_cast<size_t>(m_runningIndex) < m_macros.size())
            {
                m_current = &m_macros[static_cast<size_t>(m_runningIndex)];
                m_stepIndex = m_previousStep;
            }
        }
        break;
    case 8:
    {
        if (!text || step.m_stringParams[0].empty() || !MayActOutside("Save Screenshot"))
            break;
        const wxString name = step.m_stringParams[0] + FileNameSuffix(step) + wxT(".jpg");
        const wxString path = ConfineMacroFile(name, BaseFolder(), m_host.GetMacroFileRoots());
        if (path.empty())
            ReportOutsideFolders(name);
        else
            m_host.SaveScreenshot(path);
        break;
    }
    case 9:
        if (text)
            m_host.SetPumpSpeed(ParseMacroInt(step.m_stringParams[0]));
        break;
    case 10:
        if (step.m_intParams.size() >= 2)
            m_host.SetView(step.m_intParams[1]);
        break;
    case 11:
        if (step.m_intParams.size() >= 2 && step.m_intParams[1] >= 0 && step.m_intParams[1] <= 3)
            m_host.SetWindow(step.m_intParams[1]);
        break;
    default:
        break;   // 7 Mark Record marks through the step's own mark
    }
}

void CMacroRunner::StartWait(double seconds)
{
    const int ms = Milliseconds(seconds);
    if (ms > 0)
        m_host.StartMacroTimer(ms);
}

void CMacroRunner::RunWait(const CMacroObject& step)
{
    const int32_t kind = step.m_intParams[0];
    const double first = step.m_floatParams[0];
    const double second = step.m_floatParams[1];
    if (kind == 0)
        StartWait(first);
    else if (kind == 1)
    {
        const int base = Milliseconds(first);
        const int64_t width = static_cast<int64_t>(Milliseconds(second)) - Milliseconds(first);
        const int64_t t = static_cast<int64_t>(base) + RandomBelow(width);
        if (t > 0)
            m_host.StartMacroTimer(static_cast<int>(std::min<int64_t>(t, MAX_WAIT_MS)));
    }
    else if (kind == 2 && step.m_intParams.size() >= 2)
    {
        m_awaitedEvent = step.m_intParams[1] > 0 ? step.m_intParams[1] - 1 : -1;
        StartWait(second);
    }
    else if (kind >= 3 && kind <= 6 && step.m_intParams.size() >= 2)
    {
        m_awaitedParameterIndex = kind - 3;
        m_awaitedParameterValue = step.m_intParams[1];
        StartWait(second);
    }
    else if (kind == 7)
    {
        if (!m_host.IsAcquiring())
            m_halt = true;
    }
}

wxString CMacroRunner::CellOfColumnNumber(double columnNumber)
{
    CMacroSheet* sheet = GetCurrentSheet();
    if (!sheet || !(columnNumber >= 1 && columnNumber < INT_MAX))
        return wxString();
    return sheet->GetMacroSheetCellText(static_cast<int>(columnNumber) - 1);
}

void CMacroRunner::RunStimulator(const CMacroObject& step)
{
    const int32_t output = step.m_intParams[0];
    const int32_t code = step.m_intParams[1];
    if (code == 2)
    {
        if (step.m_stringParams.empty() || !MayActOutside("Load from File"))
            return;
        ApplyPendingOutputs();
        const wxString name = step.m_stringParams[0];
        const wxString folder = m_host.GetMacroFileFolder();
        if (!IsPlainName(name) || folder.empty())
            return;
        const wxString path = JoinPath(folder, name);
        if (wxFileName::FileExists(path))
            m_host.LoadOutputSettingsFile(output, path);
        return;
    }
    OutputParamChange change;
    change.output = output;
    change.kind = code;
    change.operation = step.m_intParams[2];
    change.value = step.m_floatParams[0];
    if (change.operation == 3)
    {
        change.value = ParseMacroReal(CellOfColumnNumber(step.m_floatParams[0]));
        change.operation = 0;
    }
    if (code != 0 || !m_pendingOutputs.empty())
        m_pendingOutputs.push_back(change);
    else
    {
        const uint32_t shift = static_cast<uint32_t>(output) % 32u;
        m_host.RequestStartOutputs(1u << shift);
    }
}

void CMacroRunner::RunText(CMacroObject& step)
{
    if (step.m_intParams[0] == 0)
    {
        if (step.m_stringParams.size() < 3)
            return;
        m_textStyle.text = step.m_stringParams[0];
        const int32_t size = step.m_intParams[2];
        m_textStyle.pointSize = size < 0 ? -1.0f : static_cast<float>(size);
        const int32_t style = step.m_intParams[1];
        m_textStyle.weight = (style == 1 || style == 3) ? 700 : 400;
        m_textStyle.italic = style == 2 || style == 3;
        m_textStyle.angle = step.m_intParams[3];
        m_textStyle.textColour = step.m_stringParams[1];
        m_textStyle.background = step.m_stringParams[2];
    }
    else if (CMacroSheet* sheet = GetCurrentSheet())
        sheet->GetMacroTextStyle(m_textStyle);
    if (step.m_markText.empty())
        step.m_markText = m_textStyle.text;
    m_host.ShowMacroText(m_textStyle);
    m_displayChanged = true;
}

void CMacroRunner::RunColour(const CMacroObject& step)
{
    const int32_t choice = step.m_intParams[0];
    wxColour colour;
    if (choice == 8)
    {
        if (step.m_intParams.size() < 2)
            return;
        CMacroSheet* sheet = GetCurrentSheet();
        colour = sheet ? sheet->GetMacroSheetCellColour(step.m_intParams[1]) : *wxWHITE;
    }
    else if (choice >= 0 && choice <= 7)
        colour = StockColour(choice);
    else
        return;
    const bool onDevice = step.m_intParams.size() >= 3 && step.m_intParams[2] == 1;
    m_host.ShowMacroColour(colour, onDevice);
    if (!onDevice)
        m_displayChanged = true;
}

void CMacroRunner::RunMedia(const CMacroObject& step)
{
    const int32_t source = step.m_intParams[0];
    const wxString& text = step.m_stringParams[0];
    wxString name;
    if (source == 0)
    {
        std::vector<wxString>& files = m_wildcardCache[text];
        if (files.empty())
        {
            const wxString folder = m_host.GetMediaFolder();
            wxDir dir;
            wxLogNull quiet;
            if (!folder.empty() && wxDir::Exists(folder) && dir.Open(folder))
            {
                wxString file;
                for (bool more = dir.GetFirst(&file, text, wxDIR_FILES); more; more = dir.GetNext(&file))
                    files.push_back(JoinPath(folder, file));
                std::sort(files.begin(), files.end());
            }
        }
        if (files.empty())
            return;
        const size_t k = static_cast<size_t>(RandomBelow(static_cast<int64_t>(files.size())));
        const wxString path = files[k];
        files.erase(files.begin() + static_cast<std::ptrdiff_t>(k));
        m_host.PlayMediaFile(path);
        return;
    }
    if (source == 1)
    {
        int32_t column = 0;
        if (!GetCurrentSheet() || !ParseWholeMacroInt(text, column))
            return;
        name = GetCurrentSheet()->GetMacroSheetCellText(column - 1);
    }
    else
        name = text;
    if (!IsPlainName(name))
        return;
    const wxString folder = m_host.GetMediaFolder();
    if (folder.empty())
        return;
    m_host.PlayMediaFile(JoinPath(folder, name));
}

CMacroSheet* CMacroRunner::GetCurrentSheet()
{
    if (m_sheets.empty())
        return nullptr;
    auto it = m_sheets.find(m_currentSheet);
    return it == m_sheets.end() ? nullptr : &it->second;
}

void CMacroRunner::RunSheet(CMacroObject& step)
{
    const int32_t command = step.m_intParams[0];
    CMacroSheet* sheet = GetCurrentSheet();
    if (command == 0)
    {
        if (m_sheets.count(step.m_stringParams[0]))
            m_currentSheet = step.m_stringParams[0];
    }
    else if (sheet && sheet->m_rowCount > 0)
    {
        switch (command)
        {
        case 1:
            if (step.m_intParams[1] >= 0 && step.m_intParams[1] < sheet->m_rowCount)
                sheet->m_currentRow = step.m_intParams[1];
            break;
        case 2:
            sheet->m_currentRow = sheet->m_currentRow + 1 >= sheet->m_rowCount ? 0 : sheet->m_currentRow + 1;
            if (sheet->m_currentRow < 0)
                sheet->m_currentRow = 0;
            break;
        case 3:
            sheet->m_currentRow = RandomBelow(sheet->m_rowCount);
            break;
        case 4:
            sheet->PickRandomSheetRow();
            break;
        case 5:
        {
            const wxString text = sheet->GetMacroSheetCellText(step.m_intParams[1] - 1);
            if (!text.empty())
                m_host.AddSheetMark(text);
            break;
        }
        default:
            break;
        }
    }
    if (CMacroSheet* current = GetCurrentSheet())
        step.m_markText = wxString::Format(_("Row %d"), current->m_currentRow);
}

void CMacroRunner::RunLoop(const CMacroObject& step)
{
    const int32_t command = step.m_intParams[0];
    if (command == 0 || command == 2)
    {
        int32_t count = step.m_intParams[1];
        if (command == 2 && step.m_intParams.size() >= 3)
            count = SaturatedAdd(step.m_intParams[1],
                                 RandomBelow(static_cast<int64_t>(step.m_intParams[2]) - step.m_intParams[1]));
        if (m_loops.size() >= MAX_LOOP_DEPTH)
        {
            m_host.ReportMacroProblem(_("The macro opened too many loops at once; this loop runs once."));
            return;
        }
        m_loops.emplace_back(m_stepIndex, count);
    }
    else if (command == 1)
    {
        if (m_loops.empty())
            return;   // an End Loop without its Begin Loop
        const auto [index, count] = m_loops.back();
        m_loops.pop_back();
        if (count - 1 > 0)
        {
            m_stepIndex = index;
            m_loops.emplace_back(index, count - 1);
        }
    }
}

void CMacroRunner::RunParameter(CMacroObject& step)
{
    const int32_t p = step.m_intParams[0];
    if (!ValidParameter(p))
        return;
    const int32_t value = step.m_intParams[2];
    switch (step.m_intParams[1])
    {
    case 0: SetParameter(p, value); break;
    case 1: SetParameter(p, SaturatedAdd(Parameter(p), value)); break;
    case 2: SetParameter(p, SaturatedAdd(Parameter(p), -static_cast<int64_t>(value))); break;
    case 3:
        if (!step.m_floatParams.empty() && GetCurrentSheet())
        {
            const double cell = ParseMacroReal(CellOfColumnNumber(step.m_floatParams[0]));
            SetParameter(p, static_cast<int32_t>(std::clamp(cell, double(INT32_MIN), double(INT32_MAX))));
        }
        break;
    default: break;
    }
    step.m_markText = wxString::Format(_("Parameter%d: %d"), p + 1, Parameter(p));
}

void CMacroRunner::RunMessage(const CMacroObject& step)
{
    wxString message = step.m_stringParams[0];
    // Plain text is shown as typed: "<ok>" or "a & b" are words, not markup,
    // and such a text is always wrapped as a page of its own.
    const bool plain = step.m_intParams[0] == 0;
    if (plain)
        message = EscapeHtml(message);
    if (plain || !message.Contains(wxT("<html>")))
        message = wxT("<html><head><title></title></head><body>") + message + wxT("</body></html>");
    m_host.ShowMacroMessage(message);
    m_messageWait = step.m_intParams[1] != 0;
    if (m_messageWait)
        m_host.StartMacroTimer(100);
}

void CMacroRunner::RunConditional(const CMacroObject& step)
{
    if (step.m_intParams[0] != 0)
        return;   // End If
    const int32_t index = step.m_intParams[1];
    bool condition = false;
    if (ValidParameter(index))
    {
        const int32_t v = Parameter(index);
        const int32_t value = step.m_intParams[3];
        switch (step.m_intParams[2])
        {
        case 0: condition = v == value; break;
        case 1: condition = v > value; break;
        case 2: condition = v < value; break;
        default: break;
        }
    }
    if (condition)
        return;
    // Skip to the next Conditional step (or past the last step); the advance
    // after this step then moves past it.
    const int count = static_cast<int>(m_current->m_steps.size());
    do
        ++m_stepIndex;
    while (m_stepIndex < count && m_current->m_steps[static_cast<size_t>(m_stepIndex)].m_kind != MACRO_CONDITIONAL);
}

void CMacroRunner::RunApp(const CMacroObject& step)
{
    const wxString& target = step.m_stringParams[0];
    if (target.empty() || !MayActOutside("Application"))
        return;
    // Only a whole web address goes to the browser: text that merely begins
    // with "http" could name something the desktop opens another way.
    if (target.Left(4) == wxT("http"))
    {
        if (target.StartsWith(wxT("http://")) || target.StartsWith(wxT("https://")))
            m_host.OpenWebAddress(target);
        else
            m_host.ReportMacroProblem(wxString::Format(_("The macro did not open \"%s\": it is no web address."), target));
        return;
    }
    // Only a program named by its full path: never one looked up in the
    // current folder or on the search path.
    if (!wxFileName(target).IsAbsolute() || !wxFileName::FileExists(target))
    {
        m_host.ReportMacroProblem(
            wxString::Format(_("The macro did not start \"%s\": a program is named by its full path."), target));
        return;
    }
    m_host.StartProgram({target});
}

void CMacroRunner::LoadMacroSheets(const wxString& folder)
{
    m_sheets.clear();
    m_currentSheet.clear();
    if (folder.empty() || !wxDir::Exists(folder))
        return;
    wxDir dir;
    wxLogNull quiet;
    if (!dir.Open(folder))
        return;
    wxString file;
    // Case ignored, as the macro page lists them: "RUN.CSV" is a sheet too.
    for (bool more = dir.GetFirst(&file, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&file))
    {
        if (!wxMatchWild(wxT("*.csv"), file.Lower(), false))
            continue;
        CMacroSheet sheet;
        sheet.m_name = file;
        sheet.ReadFile(JoinPath(folder, file));
        m_sheets[file] = std::move(sheet);
    }
    if (m_sheets.size() == 1)
        m_currentSheet = m_sheets.begin()->first;
}
