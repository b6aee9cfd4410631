// Macro blocks: a begin line with the name, the step blocks, an end line.
#include "macros/MacroVector.h"

#include "data/StoredTextBlock.h"

bool CMacroVector::ReadMacroVectorSettings(const wxArrayString& lines, size_t& pos)
{
    wxString ignored;
    return ReadMacroVectorSettings(lines, pos, ignored);
}

bool CMacroVector::ReadMacroVectorSettings(const wxArrayString& lines, size_t& pos, wxString& problem)
{
    m_steps.clear();
    m_name = wxT("Macro");
    bool begun = false;
    while (pos < lines.size() && !begun)
    {
        const wxString& line = lines[pos++];
        if (CStoredTextBlock::LineOpensWith(line, MACRO_VECTOR_END))
            return false;
        if (CStoredTextBlock::LineOpensWith(line, MACRO_VECTOR_BEGIN))
        {
            // The name is the text after the separator (it may itself be empty).
            const int sep = line.Find(MACRO_FIELD_SEPARATOR);
            m_name = sep == wxNOT_FOUND ? wxString() : DecodeMacroText(line.Mid(static_cast<size_t>(sep) + 1), false);
            begun = true;
        }
    }
    if (!begun)
        return false;
    // A macro without steps: its end line follows at once.
    if (pos < lines.size() && CStoredTextBlock::LineOpensWith(lines[pos], MACRO_VECTOR_END))
    {
        ++pos;
        return true;
    }
    CMacroObject step;
    wxString damage;
    while (step.ReadMacroObjectSettings(lines, pos, damage) > 0)
    {
        if (m_steps.size() >= MAX_STEPS)
        {
            if (problem.empty())
                problem = wxString::Format(_("it holds more than %zu steps"), MAX_STEPS);
            break;
        }
        if (!damage.empty() && problem.empty())
            problem = wxString::Format(_("step %zu: %s"), m_steps.size() + 1, damage);
        m_steps.push_back(step);
    }
    return !m_steps.empty();
}

void CMacroVector::WriteMacroVectorSettings(wxArrayString& lines) const
{
    lines.Add(MACRO_VECTOR_BEGIN + wxT(":") + wxString(MACRO_FIELD_SEPARATOR) + EncodeMacroText(m_name, false));
    for (const CMacroObject& step : m_steps)
        step.WriteMacroObjectSettings(lines);
    lines.Add(MACRO_VECTOR_END + wxT(":"));
}

std::vector<CMacroVector> ReadMacroList(const std::vector<CStoredTextBlock>& records)
{
    std::vector<CMacroVector> macros;
    for (const CStoredTextBlock& record : records)
    {
        size_t pos = 0;
        CMacroVector macro;
        if (macro.ReadMacroVectorSettings(record.GetLines(), pos))
            macros.push_back(std::move(macro));
    }
    return macros;
}

std::vector<CStoredTextBlock> WriteMacroList(const std::vector<CMacroVector>& macros)
{
    std::vector<CStoredTextBlock> records;
    for (const CMacroVector& macro : macros)
    {
        wxArrayString lines;
        macro.WriteMacroVectorSettings(lines);
        CStoredTextBlock record;
        record.SetLines(lines);
        records.push_back(record);
    }
    return records;
}
