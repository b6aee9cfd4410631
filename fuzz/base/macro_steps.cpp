// The lines of macros (a begin line, step blocks, an end line) read step by
// step; a macro read, written and read again must write the same.
#include "FuzzSupport.h"

#include "macros/MacroVector.h"

#include <wx/tokenzr.h>

#include <string>

namespace
{
// The lines with every character outside printable ASCII as its code.
std::string Shown(const wxArrayString& lines)
{
    std::string text;
    for (const wxString& line : lines)
    {
        for (wxUniChar c : line)
            text += c.GetValue() >= 32 && c.GetValue() < 127 ? std::string(1, static_cast<char>(c.GetValue()))
                                                              : "<" + std::to_string(c.GetValue()) + ">";
        text += "\n";
    }
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
        const wxArrayString lines = wxStringTokenize(text, "\r\n", wxTOKEN_STRTOK);
        size_t pos = 0;
        for (int macros = 0; pos < lines.size() && macros < 64; ++macros)
        {
            const size_t before = pos;
            CMacroVector macro;
            if (macro.ReadMacroVectorSettings(lines, pos))
            {
                wxArrayString written, rewritten;
                macro.WriteMacroVectorSettings(written);
                size_t again = 0;
                CMacroVector copy;
                copy.ReadMacroVectorSettings(written, again);
                copy.WriteMacroVectorSettings(rewritten);
                if (rewritten != written)
                    vgf::fuzz::Fail("a macro changes when written and read again:\n" + Shown(written) + "\n----\n" +
                                    Shown(rewritten));
            }
            if (pos <= before)
                break;
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
