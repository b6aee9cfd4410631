#pragma once
// A stand-in for the montage editor until its own class is in the tree.
#include "eeg/EEGMontage.h"
#include "eeg/EEGSettings.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/panel.h>

#include <vector>

class CDisplayChannel;
class CVgfDocument;

class CMontageSetupDialog : public wxDialog
{
public:
    CMontageSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                        const wxSize& size, long style)
        : wxDialog(parent, id, caption, pos, size, style)
    {
    }
    void SetSettings(const std::vector<CEEGMontage>&, int, CVgfDocument*) {}
    void GetSettings(std::vector<CEEGMontage>&, int&) {}
};
