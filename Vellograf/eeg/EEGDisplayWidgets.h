#pragma once
// Stand-ins for the EEG chart, trace labels, head map and the two dialogs until
// their own classes are in the tree.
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

class CKymEEGChart : public wxPanel
{
public:
    CKymEEGChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
        : wxPanel(parent, id, pos, size, style)
    {
        SetBackgroundColour(*wxWHITE);
    }
    void SetMontage(const CEEGMontage* montage, float) { m_montage = montage; }
    void SetDisplayMode(int mode) { m_mode = mode; }
    void SetDisplayChannels(CDisplayChannel*, CDisplayChannel*) {}
    void Redraw() { Refresh(); }
    const CEEGMontage* m_montage = nullptr;
    int m_mode = 0;
};

class CEEGyAxisPanel : public wxPanel
{
public:
    CEEGyAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
        : wxPanel(parent, id, pos, size, style)
    {
    }
    void SetMontageChannels(const std::vector<CMontageChannelData>&) {}
};

class CKymEEGHeadViewGC : public wxPanel
{
public:
    CKymEEGHeadViewGC(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
        : wxPanel(parent, id, pos, size, style)
    {
        SetBackgroundColour(*wxWHITE);
    }
    void SetMontageChannels(const std::vector<CMontageChannelData>*, float) {}
    wxBitmap CopyToBitmap()
    {
        const wxSize size = GetClientSize();
        wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
        wxMemoryDC target(bitmap);
        wxClientDC source(this);
        target.Blit(0, 0, size.x, size.y, &source, 0, 0);
        return bitmap;
    }
    wxArrayString m_labels;
};

class CEEGHeadDisplayDialog : public wxDialog
{
public:
    CEEGHeadDisplayDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style)
        : wxDialog(parent, id, caption, pos, size, style)
    {
    }
    void SetSettings(const CEEGBandLimits&) {}
    void GetSettings(CEEGBandLimits&) {}
};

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
