// The raw parameter fields of a step kind without a panel.
#include "macros/MacroRawStepPanel.h"

#include "macros/MacroNumbers.h"
#include "macros/MacroObject.h"
#include "shared/DialogScale.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

namespace
{
wxString JoinInts(const std::vector<int32_t>& values)
{
    wxString text;
    for (int32_t v : values)
        text << (text.empty() ? wxT("") : wxT(" ")) << FormatMacroInt(v);
    return text;
}

wxString JoinReals(const std::vector<float>& values)
{
    wxString text;
    for (float v : values)
    {
        wxString number = FormatMacroReal(v);
        while (number.EndsWith(wxT("0")) && !number.EndsWith(wxT(".0")))
            number.RemoveLast();
        text << (text.empty() ? wxT("") : wxT(" ")) << number;
    }
    return text;
}

std::vector<wxString> Words(const wxString& text)
{
    std::vector<wxString> words;
    wxStringTokenizer tokens(text, wxT(" \t,;"), wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        words.push_back(tokens.GetNextToken());
    return words;
}
}   // namespace

VGF_IMPLEMENT_MACRO_STEP_PANEL(CMacroRawStepPanel, false)

wxBEGIN_EVENT_TABLE(CMacroRawStepPanel, wxPanel)
wxEND_EVENT_TABLE()

void CMacroRawStepPanel::Init()
{
    m_note = nullptr;
    m_ints = nullptr;
    m_reals = nullptr;
    m_texts = nullptr;
    m_kind = -1;
}

void CMacroRawStepPanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_note = new wxStaticText(this, wxID_ANY, _("No editor for this step yet: its values as stored."));
    top->Add(m_note, 0, wxALL, 3);
    auto* fields = new wxFlexGridSizer(2, 3, 3);
    fields->AddGrowableCol(1);
    auto label = [&](const wxString& text) {
        fields->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
    };
    label(_("Integers"));
    m_ints = new wxTextCtrl(this, wxID_ANY);
    fields->Add(m_ints, 0, wxEXPAND);
    label(_("Numbers"));
    m_reals = new wxTextCtrl(this, wxID_ANY);
    fields->Add(m_reals, 0, wxEXPAND);
    label(_("Texts (one a line)"));
    m_texts = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, ScaledPixels(60)),
                             wxTE_MULTILINE);
    fields->Add(m_texts, 0, wxEXPAND);
    top->Add(fields, 0, wxEXPAND | wxALL, 3);
    SetSizer(top);
}

void CMacroRawStepPanel::SetSettings(const CMacroObject& step)
{
    // Every value the kind takes is shown, so that none is missed.
    CMacroObject shown(step);
    shown.m_kind = m_kind >= 0 ? m_kind : step.m_kind;
    shown.FillMissingParameters();
    m_ints->ChangeValue(JoinInts(shown.m_intParams));
    m_reals->ChangeValue(JoinReals(shown.m_floatParams));
    wxString texts;
    for (size_t i = 0; i < shown.m_stringParams.size(); ++i)
    {
        wxString one = shown.m_stringParams[i];
        one.Replace(wxT("\n"), wxT("\\n"));
        texts << (i ? wxT("\n") : wxT("")) << one;
    }
    m_texts->ChangeValue(texts);
}

void CMacroRawStepPanel::GetSettings(CMacroObject& step)
{
    step.m_intParams.clear();
    step.m_floatParams.clear();
    step.m_stringParams.clear();
    for (const wxString& word : Words(m_ints->GetValue()))
        step.m_intParams.push_back(ParseMacroInt(word));
    for (const wxString& word : Words(m_reals->GetValue()))
        step.m_floatParams.push_back(static_cast<float>(ParseMacroReal(word)));
    const wxString texts = m_texts->GetValue();
    if (!texts.empty())
    {
        wxStringTokenizer lines(texts, wxT("\n"), wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens())
        {
            wxString one = lines.GetNextToken();
            one.Replace(wxT("\\n"), wxT("\n"));
            step.m_stringParams.push_back(one);
        }
    }
    // Fields left short would leave a step that does nothing when it runs.
    const int kind = step.m_kind;
    if (m_kind >= 0)
        step.m_kind = m_kind;
    step.FillMissingParameters();
    step.m_kind = kind;
}
