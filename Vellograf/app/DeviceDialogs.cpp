#include "app/DeviceDialogs.h"
#include "shared/HtmlMsgDialog.h"
#include "app/OstraModuleDialog.h"
#include "devices/kym556/Kym55xDevice.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/html/htmlwin.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/utils.h>

CDeviceDialogs::CDeviceDialogs(bool unattended)
    : m_ctrl_down([] { return wxGetKeyState(WXK_CONTROL); }), m_unattended(unattended)
{
}

CDeviceDialogs::~CDeviceDialogs()
{
    Uninstall();
    m_progress.reset();
}

void CDeviceDialogs::Install()
{
    CDevice::SetUserInterface(this);
    CKymFileDevice::SetFileChooser(this);
    CAcquisitionSettings::SetConversionHost(&m_conversion_host);
    COstraHelper::SetChooser(this);
    CKym55xDevice::SetTabHeldProbe([] { return wxIsMainThread() && wxGetKeyState(WXK_TAB); });
}

void CDeviceDialogs::Uninstall()
{
    if (CDevice::GetUserInterface() == this)
        CDevice::SetUserInterface(nullptr);
    if (CKymFileDevice::GetFileChooser() == this)
        CKymFileDevice::SetFileChooser(nullptr);
    CAcquisitionSettings::SetConversionHost(nullptr);
    if (COstraHelper::GetChooser() == this)
        COstraHelper::SetChooser(nullptr);
}

bool CDeviceDialogs::ChooseModules(int ports, std::vector<int>& typeCodes)
{
    if (!CanAsk())
        return false;
    COstraModuleDialog dialog(Parent(), ports);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    typeCodes = dialog.GetTypeCodes();
    return true;
}

wxWindow* CDeviceDialogs::Parent()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

bool CDeviceDialogs::CanAsk() const
{
    return !m_unattended && wxIsMainThread();
}

bool CDeviceDialogs::AskYesNo(const wxString& text, const wxString& caption)
{
    if (!CanAsk())
    {
        wxLogMessage("%s: %s (%s)", caption, text, _("answered No: nobody to ask"));
        return false;
    }
    wxMessageDialog dialog(Parent(), text, caption, wxYES_NO | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES;
}

int CDeviceDialogs::AskYesNoCancel(const wxString& text, const wxString& caption)
{
    if (!CanAsk())
    {
        wxLogMessage("%s: %s (%s)", caption, text, _("answered Cancel: nobody to ask"));
        return -1;
    }
    wxMessageDialog dialog(Parent(), text, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    const int answer = dialog.ShowModal();
    return answer == wxID_YES ? 1 : answer == wxID_NO ? 0 : -1;
}

void CDeviceDialogs::ShowMessage(const wxString& text, const wxString& caption)
{
    if (!CanAsk())
    {
        wxLogMessage("%s: %s", caption, text);
        return;
    }
    wxMessageDialog dialog(Parent(), text, caption, wxOK | wxCENTRE);
    dialog.ShowModal();
}

bool CDeviceDialogs::ShowHtmlMessage(const wxString& html, const wxString& title)
{
    if (!CanAsk())
    {
        wxLogMessage("%s: %s", title, html);
        return false;
    }
    CHtmlMsgDialog dialog(Parent(), 10011, title);
    dialog.SetPage(html);
    return dialog.ShowModal() == wxID_OK;
}

bool CDeviceDialogs::ChooseFile(const wxString& message, const wxString& wildcard, wxString& path)
{
    if (!CanAsk())
        return false;
    // It opens where the program keeps its demonstration playback file.
    wxFileDialog dialog(Parent(), message, GetInstallationFolder(), wxEmptyString, wildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

bool CDeviceDialogs::AskConversion(const wxString& caption, const wxString& message)
{
    if (!CanAsk() || !m_ctrl_down || !m_ctrl_down())
        return false;
    wxMessageDialog dialog(Parent(), message, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    return dialog.ShowModal() == wxID_YES;
}

void CDeviceDialogs::BeginProgress(const wxString& title, const wxString& message, int range)
{
    m_progress.reset();
    if (!CanAsk())
    {
        WriteDiagnosticLog(title + wxS(": ") + message + wxS("\n"));
        return;
    }
    m_progress = std::make_unique<wxGenericProgressDialog>(title, message, std::max(range, 1), nullptr,
                                                           wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
}

bool CDeviceDialogs::UpdateProgress(int value, const wxString& message)
{
    if (!m_progress || !wxIsMainThread())
        return true;
    // A value beyond the range would close the window; the range's end stands for it.
    return m_progress->Update(std::clamp(value, 0, m_progress->GetRange() - 1), message);
}

void CDeviceDialogs::EndProgress()
{
    if (wxIsMainThread())
        m_progress.reset();
}

bool CDeviceDialogs::IsShiftDown()
{
    return CanAsk() && wxGetKeyState(WXK_SHIFT);
}
