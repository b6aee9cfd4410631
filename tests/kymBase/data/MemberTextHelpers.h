/*
 * Runs a caller's callback on a UTF-8 text stream over a memory buffer, so that tests get the
 * exact bytes written or can parse a given string.
 */
#pragma once
// Writes a member text into memory and reads it back through the C-locale streams.
#include <wx/convauto.h>
#include <wx/mstream.h>

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <string>

template <typename Writer>
std::string WriteMemberText(Writer&& write)
{
    wxMemoryOutputStream bytes;
    {
        // The inner scope destroys the text stream before its bytes are copied out.
        wxCLocaleTextOutputStream out(bytes, wxEOL_NATIVE, wxConvUTF8);
        write(out);
    }
    std::string text(bytes.GetLength(), '\0');
    bytes.CopyTo(text.data(), text.size());
    return text;
}

template <typename Reader>
void ReadMemberText(const std::string& text, Reader&& read)
{
    wxMemoryInputStream bytes(text.data(), text.size());
    wxCLocaleTextInputStream in(bytes, " \t", wxConvUTF8);
    read(in);
}
