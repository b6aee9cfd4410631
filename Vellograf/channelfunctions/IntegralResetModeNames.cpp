/*
 * Translates a fixed list of names once, on the first call, and hands every caller the same array,
 * whose order must match the mode codes.
 */
#include "channelfunctions/IntegralResetModeNames.h"

#include <wx/intl.h>

const wxArrayString& IntegralResetModeNames()
{
    static const wxArrayString names = [] {
        wxArrayString list;
        for (const char* name : {wxTRANSLATE("No Reset"), wxTRANSLATE("Reset After"), wxTRANSLATE("Reset Every Cycle"),
                                 wxTRANSLATE("Time Constant"), wxTRANSLATE("Average")})
            list.Add(wxGetTranslation(name));
        return list;
    }();
    return names;
}
