#include "shared/AboutDlg.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#ifndef VGF_VERSION_TEXT
#define VGF_VERSION_TEXT "0"
#endif

CAboutDlg::CAboutDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    sizer->Add(m_text, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(sizer);
    SetEscapeId(wxID_OK);
}

wxString CAboutDlg::VersionText()
{
    return wxString(wxT("Vellograf ")) + wxString::FromUTF8(VGF_VERSION_TEXT);
}

void CAboutDlg::FillInfo(CVgfDocument* document)
{
    wxString text = VersionText() + wxT("\n\n");
    int connected = 0;
    if (document)
    {
        for (const CDevice* device : document->GetDataModule().GetAcquisitionModule().GetDevices())
        {
            if (!device)
                continue;
            ++connected;
            text += _("Hardware") + wxT(": ") + device->GetDeviceName() + wxT("\n");
            text += _("Firmware version") + wxString::Format(wxT(": %d\n"), device->GetFirmwareVersion());
            const wxString serial = device->GetSerial();
            text += _("Serial number") + wxT(": ") + (serial.empty() ? wxString(wxT("-")) : serial) + wxT("\n\n");
        }
    }
    if (connected == 0)
        text += _("No hardware connected") + wxT("\n\n");
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxDateTime modified;
    if (program.FileExists() && program.GetTimes(nullptr, &modified, nullptr) && modified.IsValid())
        text += _("Modified on") + wxT(" ") + modified.FormatISODate() + wxT("\n");
    m_info = text;
    if (m_text)
        m_text->SetValue(text);
}
