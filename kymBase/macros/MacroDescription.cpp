// The one-line descriptions of macro steps shown in the macro page's list.
#include "macros/MacroObject.h"
#include "macros/MacroVector.h"

#include "macros/MacroNumbers.h"
#include "macros/MacroTables.h"

#include <wx/intl.h>

#include <algorithm>
#include <climits>

namespace
{
// n + 1 without overflow (indices come from files).
int Plus1(int32_t n)
{
    return n == INT32_MAX ? INT32_MAX : n + 1;
}

// Bits 7 down to 0 of the mask.
wxString Bits(int32_t mask)
{
    wxString text;
    for (int bit = 7; bit >= 0; --bit)
        text << ((static_cast<uint32_t>(mask) >> bit) & 1u ? wxT('1') : wxT('0'));
    return text;
}

// The name suffix of Save File and Save Screen Image.
wxString NameSuffix(const std::vector<int32_t>& ints)
{
    if (ints.size() < 2)
        return wxString();
    const int32_t choice = ints[1];
    if (choice == 1)
        return wxT(" : ") + wxString(_("Increment"));
    if (choice == 2)
        return wxT(" : ") + wxString(_("DateTime"));
    if (choice >= 3 && choice <= 6)
        return wxT(" : ") + wxString(_("Append Parameter")) + wxString::Format(wxT(" %d"), choice - 2);
    return wxString();
}

// A stimulator's name; an index the table does not hold is named by its number.
wxString StimulatorName(int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < MACRO_STIMULATOR_COUNT)
        return g_stimulatorNames[index];
    return wxString::Format(wxT("%s %d"), _("Stim"), Plus1(index));
}

wxString DescribeGeneral(const CMacroObject& step)
{
    wxString text = wxString(_("General")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.empty())
        return text;
    const bool hasText = !step.m_stringParams.empty();
    const wxString first = hasText ? step.m_stringParams[0] : wxString();
    switch (ints[0])
    {
    case 0: text << wxT(" ") << _("Start Recording"); break;
    case 1: text << wxT(" ") << _("Stop Recording"); break;
    case 2:
        text << wxT(" ") << _("Save File") << wxT(": ");
        if (hasText)
            text << first << NameSuffix(ints);
        break;
    case 3: text << _("New File"); break;
    case 4: text << _("Open File") << wxT(": ") << first; break;
    case 5: text << _("File Directory") << wxT(": ") << first; break;
    case 6: text << _("Resume Previously Running Macro"); break;
    case 7: text << _("Mark Record") << wxT(":"); break;
    case 8:
        text << _("Save Screen Image") << wxT(": ");
        if (hasText)
            text << first << NameSuffix(ints);
        break;
    case 9: text << _("Set Pump Speed") << wxT(": ") << first; break;
    case 10:
        if (ints.size() >= 2)
            text << _("Set View") << wxString::Format(wxT(" #%d"), Plus1(ints[1]));
        break;
    case 11:
        if (ints.size() >= 2 && ints[1] >= 0 && static_cast<size_t>(ints[1]) < MACRO_WINDOW_COUNT)
            text << _("Set Window") << wxT(":") << g_macroWindowNames[ints[1]];
        break;
    default: break;
    }
    return text;
}

wxString DescribeWait(CMacroObject& step)
{
    const wxString start = wxString(_("Wait")) + wxT(":");
    // Older forms: no parameters at all (a wait of 1 s), or the two times as text.
    if (step.m_intParams.empty())
    {
        step.m_intParams = {0};
        step.m_floatParams = {1.0f, 1.0f};
    }
    else if (step.m_floatParams.empty())
    {
        if (step.m_stringParams.size() < 2)
            return start;
        step.m_floatParams = {ParseMacroStepDuration(step.m_stringParams[0]),
                              ParseMacroStepDuration(step.m_stringParams[1])};
    }
    else if (step.m_floatParams.size() == 1)
        return start;
    const std::vector<int32_t>& ints = step.m_intParams;
    const double first = step.m_floatParams[0];
    const double second = step.m_floatParams[1];
    switch (ints[0])
    {
    case 0: return wxString(_("Wait for")) + wxT(":") + FormatMacroDuration(first);
    case 1:
        return wxString(_("Wait between")) + wxT(":") + FormatMacroDuration(first) + wxT(" ") + _("and") + wxT(" ") +
               FormatMacroDuration(second);
    case 2:
        if (ints.size() < 2)
            return start;
        return wxString::Format(_("Wait for Event: %d: Timeout"), ints[1]) + FormatMacroDuration(second) + wxT(": ");
    case 3:
    case 4:
    case 5:
    case 6:
        if (ints.size() < 2)
            return start;
        return wxString::Format(_("Wait until Parameter %d equals: %d"), ints[0] - 2, ints[1]);
    case 7: return _("Wait until Recording");
    default: return start;
    }
}

wxString DescribeStimulator(CMacroObject& step)
{
    std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() < 3)
        return _("Stimulator:");
    wxString text = StimulatorName(ints[0]) + wxT(": ");
    if (ints[1] < 0 || static_cast<size_t>(ints[1]) >= MACRO_STIM_PARAMETER_COUNT)
        ints[1] = 0;
    text << g_macroStimParameterNames[ints[1]] << wxT(": ");
    if (ints[1] >= 3)
    {
        if (ints[2] < 0 || static_cast<size_t>(ints[2]) >= MACRO_OPERATION_COUNT)
            ints[2] = 0;
        text << g_macroOperationNames[ints[2]];
        if (!step.m_floatParams.empty())
            text << wxT(": ") << FormatMacroShort(step.m_floatParams[0]);
    }
    else if (ints[1] == 2)
    {
        text << _("Load") << wxT(": ");
        if (!step.m_stringParams.empty())
            text << step.m_stringParams[0];
    }
    return text;
}

wxString DescribeSwitches(const wxString& start, const CMacroObject& step)
{
    if (step.m_intParams.size() < 2)
        return start;
    return start + _("On") + wxT(":") + Bits(step.m_intParams[0]) + wxT("; ") + _("Off") + wxT(":") +
           Bits(step.m_intParams[1]);
}

wxString DescribeText(const CMacroObject& step)
{
    wxString text = wxString(_("Text")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() < 4)
        return text;
    if (ints[0] != 0)
        return _("Text:From Spreadsheet");
    const std::vector<wxString>& strings = step.m_stringParams;
    if (strings.size() < 3)
        return text;
    text << strings[0] << wxT(": ");
    switch (ints[1])
    {
    case 0: text << _("Normal"); break;
    case 1: text << _("Bold"); break;
    case 2: text << _("Italic"); break;
    case 3: text << _("Bold") << wxT(" ") << _("Italic"); break;
    default: break;
    }
    text << wxT(", ") << _("size") << wxString::Format(wxT(":%d"), ints[2]) << wxT(" ");
    if (ints[3] != 0)
        text << wxT(", ") << _("Angle") << wxString::Format(wxT(":%d"), ints[3]);
    text << wxT(", ") << _("Color") << wxT(":") << strings[1];
    text << wxT(", ") << _("Background") << wxT(":") << strings[2];
    return text;
}

wxString DescribeColour(const CMacroObject& step)
{
    wxString text = wxString(_("Color")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.empty())
        return text;
    text << MacroTableEntry(g_macroColourNames, ints[0]);
    if (ints[0] == 8 && ints.size() >= 2)
        text << wxT(": ") << wxString::Format(_("Column %d"), ints[1]);
    if (ints.size() >= 3)
    {
        text << wxT(": ") << _("Display on") << wxT(": ");
        // A display the table does not hold is shown by its number.
        if (ints[2] >= 0 && static_cast<size_t>(ints[2]) < MACRO_DISPLAY_COUNT)
            text << g_macroDisplayNames[ints[2]];
        else
            text << FormatMacroInt(ints[2]);
    }
    return text;
}

wxString DescribeMedia(const CMacroObject& step)
{
    const wxString start = wxString(_("Media")) + wxT(": ");
    if (step.m_intParams.empty() || step.m_stringParams.empty())
        return start;
    const wxString& value = step.m_stringParams[0];
    switch (step.m_intParams[0])
    {
    case 0: return start + _("Wildcard") + wxT(": ") + value;
    case 1: return start + _("SpreadSheet: Column") + wxT(": ") + value;
    default: return value;
    }
}

wxString DescribeSheet(const CMacroObject& step)
{
    const wxString start = wxString(_("Sheet")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() < 2 || step.m_stringParams.empty())
        return start;
    switch (ints[0])
    {
    case 0: return wxString(_("SpreadSheet: Select")) + wxT(": ") + step.m_stringParams[0];
    case 1: return wxString::Format(_("SpreadSheet: Row Number=%d"), ints[1]);
    case 2: return _("SpreadSheet: Next Row");
    case 3: return _("SpreadSheet: Next Random Row can Repeat");
    case 4: return _("SpreadSheet: Next Random Row no Repeat");
    case 5: return wxString::Format(_("SpreadSheet: Mark from Column %d"), ints[1]);
    default: return start;
    }
}

wxString DescribeLoop(const CMacroObject& step)
{
    const wxString start = wxString(_("Loop")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() < 2)
        return start;
    switch (ints[0])
    {
    case 0: return wxString::Format(_("Begin Loop: Count =%d"), ints[1]);
    case 1: return _("End Loop");
    case 2:
        if (ints.size() >= 3)
            return wxString::Format(_("Begin Loop: Count between %d and %d"), ints[1], ints[2]);
        return start;
    default: return start;
    }
}

wxString DescribeParameter(const CMacroObject& step)
{
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() < 3)
        return wxString(_("Parameter")) + wxT(": ");
    wxString text = wxString::Format(_("Parameter%d"), Plus1(ints[0])) + wxT(": ");
    if (ints[1] >= 0 && static_cast<size_t>(ints[1]) < MACRO_OPERATION_COUNT)
        text << g_macroOperationNames[ints[1]] << wxString::Format(wxT(" %d"), ints[2]);
    return text;
}

wxString DescribeMessage(const CMacroObject& step)
{
    wxString text = wxString(_("Message")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.empty() || step.m_stringParams.empty())
        return text;
    text << (ints[0] == 0 ? _("Text") : _("HTML")) << wxT(":");
    if (ints.size() >= 2 && ints[1] != 0)
        text << _("Wait") << wxT(": ");
    return text + step.m_stringParams[0];
}

wxString DescribeConditional(const CMacroObject& step)
{
    const wxString start = wxString(_("Conditional")) + wxT(": ");
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() < 2)
        return start;
    if (ints[0] == 0 && ints.size() >= 4)
    {
        // A comparison the table does not hold is shown as a question.
        const bool known = ints[2] >= 0 && static_cast<size_t>(ints[2]) < MACRO_COMPARISON_COUNT;
        return wxString(_("If: Parameter")) + wxString::Format(wxT("%d "), Plus1(ints[1])) +
               (known ? g_macroComparisonSigns[ints[2]] : wxString(wxT("?"))) + wxString::Format(wxT("%d"), ints[3]);
    }
    if (ints[0] == 1)
        return _("End If");
    return start;
}

wxString WithFirstText(const wxString& start, const CMacroObject& step)
{
    return step.m_stringParams.empty() ? start : start + step.m_stringParams[0];
}

wxString DescribeKeyboard(const CMacroObject& step)
{
    wxString text = WithFirstText(wxString(_("Keyboard")) + wxT(": "), step);
    const std::vector<int32_t>& ints = step.m_intParams;
    if (ints.size() >= 3)
    {
        if (ints[1] != 0)
            text << wxT(":") << _("Shift");
        if (ints[2] != 0)
            text << wxT(":") << _("Ctrl");
        if (ints[0] != 0)
            text << wxT(":") << _("Enter");
    }
    return text;
}
}   // namespace

wxString CMacroObject::GetDescription()
{
    switch (m_kind)
    {
    case MACRO_GENERAL: return DescribeGeneral(*this);
    case MACRO_WAIT: return DescribeWait(*this);
    case MACRO_STIMULATOR: return DescribeStimulator(*this);
    case MACRO_DIGITAL_OUTPUT: return DescribeSwitches(wxString(_("Digital Output")) + wxT(": "), *this);
    case MACRO_TEXT: return DescribeText(*this);
    case MACRO_COLOR: return DescribeColour(*this);
    case MACRO_MEDIA: return DescribeMedia(*this);
    case MACRO_SHEET: return DescribeSheet(*this);
    case MACRO_LOOP: return DescribeLoop(*this);
    case MACRO_PARAMETER: return DescribeParameter(*this);
    case MACRO_MESSAGE: return DescribeMessage(*this);
    case MACRO_CONDITIONAL: return DescribeConditional(*this);
    case MACRO_APP: return WithFirstText(wxString(_("App")) + wxT(": "), *this);
    case MACRO_KEYBOARD: return DescribeKeyboard(*this);
    case MACRO_GAS_SWITCHER: return DescribeSwitches(wxString(_("Gas Port Switcher")) + wxT(": "), *this);
    case MACRO_LSL_MESSAGE: return WithFirstText(wxString(_("LSL Message")) + wxT(": "), *this);
    default: return wxString();
    }
}

wxArrayString DescribeMacroSteps(CMacroVector& macro)
{
    wxArrayString lines;
    int level = 0;
    for (CMacroObject& step : macro.m_steps)
    {
        const int change = step.GetNestingChange();
        if (change < 0)
            level += change;
        lines.Add(wxString(wxT(' '), static_cast<size_t>(std::max(0, level)) * 4) + step.GetDescription());
        if (change > 0)
            level += change;
    }
    return lines;
}
