/*
 * Answers the MU5 driver through one host object that registers itself with CkymMU5Device on
 * construction and takes itself out on destruction. Windows need CanAsk; when it is false,
 * questions and messages go to the log and the call returns at once, without handing anything over
 * to the GUI thread. The progress calls share m_progress, which is null while no window is open.
 */
#include "app/Mu5DeviceHost.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

CMu5DeviceHost::CMu5DeviceHost(bool unattended) : m_unattended(unattended)
{
    CkymMU5Device::SetHost(this);
}

CMu5DeviceHost::~CMu5DeviceHost()
{
    // A host registered later by another object stays in place.
    if (&CkymMU5Device::Host() == this)
        CkymMU5Device::SetHost(nullptr);
}

bool CMu5DeviceHost::CanAsk() const
{
    return !m_unattended && wxIsMainThread();
}

bool CMu5DeviceHost::IsKeyHeld(EKey key)
{
    if (!wxIsMainThread())
        return false;
    switch (key)
    {
    case EKey::Control: return wxGetKeyState(WXK_CONTROL);
    case EKey::Shift: return wxGetKeyState(WXK_SHIFT);
    case EKey::Tab: return wxGetKeyState(WXK_TAB);
    }
    return false;
}

void CMu5DeviceHost::Wait(int milliseconds)
{
    // A negative value cast to unsigned long would become a huge wait.
    if (milliseconds > 0)
        wxMilliSleep(static_cast<unsigned long>(milliseconds));
}

void CMu5DeviceHost::ProgressOpen(const wxString& title, const wxString& message, int maximum, bool canCancel)
{
    m_progress.reset();
    if (!CanAsk())
    {
        wxLogMessage("%s: %s", title, message);
        return;
    }
    int style = wxPD_APP_MODAL | wxPD_AUTO_HIDE;
    if (canCancel)
        style |= wxPD_CAN_ABORT;
    m_progress = std::make_unique<wxProgressDialog>(title, message, maximum, nullptr, style);
}

bool CMu5DeviceHost::ProgressUpdate(int value, const wxString& message)
{
    // True tells the driver to go on, as without a window nobody can cancel.
    if (!m_progress || !wxIsMainThread())
        return true;
    // With a range of 100, a value of 120 is passed as 100.
    return m_progress->Update(std::min(value, m_progress->GetRange()), message);
}

void CMu5DeviceHost::ProgressClose()
{
    m_progress.reset();
}

IMu5Host::EAnswer CMu5DeviceHost::AskYesNoCancel(const wxString& text, const wxString& caption)
{
    if (!CanAsk())
    {
        wxLogMessage("%s: %s (%s)", caption, text, _("answered No: nobody to ask"));
        return EAnswer::No;
    }
    wxMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text, caption,
                           wxYES_NO | wxCANCEL | wxICON_QUESTION);
    switch (dialog.ShowModal())
    {
    case wxID_YES: return EAnswer::Yes;
    case wxID_NO: return EAnswer::No;
    default: return EAnswer::Cancel;
    }
}

void CMu5DeviceHost::ShowMessage(const wxString& text, const wxString& caption)
{
    if (!CanAsk())
    {
        wxLogMessage("%s: %s", caption, text);
        return;
    }
    wxMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, text, caption, wxOK | wxCENTRE);
    dialog.ShowModal();
}

void CMu5DeviceHost::LogMessage(const wxString& text)
{
    // The fixed %s keeps percent signs in the text from being read as format codes.
    wxLogMessage("%s", text);
}
