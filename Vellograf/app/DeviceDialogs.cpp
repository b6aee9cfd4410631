/*
 * Puts the base library's questions before the user by two routes. Yes/no questions and messages
 * go through OnGuiThread, which shows the dialog directly on the GUI thread or queues it there and
 * blocks the asking thread until an answer, a call-off or the destruction of this object. The
 * choosers, the conversion offer, the progress window and the Shift test check the thread instead
 * and fall back at once. A queued question shares only its request and SMeeting with the asker,
 * under one mutex, so the queued call can outlast both asker and object.
 */
#include "app/DeviceDialogs.h"
#include "frame/DeviceTestReportDialog.h"
#include "shared/DialogParent.h"
#include "shared/HtmlMsgDialog.h"
#include "app/OstraModuleDialog.h"
#include "peripherals/AntSetupDialog.h"
#include "datamodule/DataModule.h"
#include "devices/kym556/Kym55xDevice.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"

#include <algorithm>
#include <chrono>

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
    : m_ctrl_down([] { return wxGetKeyState(WXK_CONTROL); }),
      m_asker_cancelled([] {
          // With no data module there is no work to wait for, so that counts as called off; so
          // does a run flag below 1.
          const CDataModule* module = g_data_module.load(std::memory_order_acquire);
          return module == nullptr || module->GetRunFlag() < 1;
      }),
      m_unattended(unattended)
{
}

CDeviceDialogs::~CDeviceDialogs()
{
    // Uninstalling first keeps new questions from finding this object while it waits for the old
    // ones.
    Uninstall();
    // A thread still waiting for an answer gets none and leaves before the
    // members it reads are gone.
    std::unique_lock lock(m_meeting->mutex);
    m_meeting->closing = true;
    m_meeting->changed.notify_all();
    m_meeting->changed.wait(lock, [this] { return m_meeting->waiting == 0; });
    lock.unlock();
    m_progress.reset();
}

void CDeviceDialogs::Install()
{
    // These slots refer to this object without owning it, so it has to stay alive until Uninstall,
    // which the destructor also calls.
    CDevice::SetUserInterface(this);
    CKymFileDevice::SetFileChooser(this);
    CAcquisitionSettings::SetConversionHost(&m_conversion_host);
    COstraHelper::SetChooser(this);
    CKym55xDevice::SetTabHeldProbe([] { return wxIsMainThread() && wxGetKeyState(WXK_TAB); });
    InstallAntPlusSetup();
}

void CDeviceDialogs::Uninstall()
{
    // An interface that another object has installed since then stays in place.
    if (CDevice::GetUserInterface() == this)
        CDevice::SetUserInterface(nullptr);
    if (CKymFileDevice::GetFileChooser() == this)
        CKymFileDevice::SetFileChooser(nullptr);
    CAcquisitionSettings::SetConversionHost(nullptr);
    if (COstraHelper::GetChooser() == this)
        COstraHelper::SetChooser(nullptr);
    UninstallAntPlusSetup();
}

bool CDeviceDialogs::ChooseModules(int ports, std::vector<int>& typeCodes)
{
    if (!CanAsk())
        return false;
    COstraModuleDialog dialog(Parent(), ports);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // typeCodes changes only after OK; a cancelled dialog leaves the caller's list as it was.
    typeCodes = dialog.GetTypeCodes();
    return true;
}

wxWindow* CDeviceDialogs::Parent()
{
    // A hardware test asks its questions over its report window: the toolkit
    // brings a message's parent to the front first, and a question of the
    // frame left the frame over the report, where without a window manager
    // nothing brought the report back. Otherwise the modal dialog the user is
    // in, else the frame.
    wxWindow* report = wxWindow::FindWindowById(CDeviceTestReportDialog::ID_DIALOG);
    if (report && report->IsShown())
        return report;
    return DialogParent();
}

bool CDeviceDialogs::CanAsk() const
{
    return !m_unattended && wxIsMainThread();
}

int CDeviceDialogs::OnGuiThread(std::function<int()> show)
{
    if (m_unattended)
        return NOBODY;
    // Queuing from the GUI thread would leave it waiting for its own event loop.
    if (wxIsMainThread())
        return show();
    if (!wxTheApp)
        return NOBODY;

    // Shared by the asker and the queued call, since either may finish last. The meeting's mutex
    // guards done, dropped and answer.
    struct SRequest
    {
        std::function<int()> show;
        bool done = false;
        bool dropped = false;
        int answer = NOBODY;
    };
    auto request = std::make_shared<SRequest>();
    request->show = std::move(show);
    const std::shared_ptr<SMeeting> meeting = m_meeting;
    {
        std::lock_guard lock(meeting->mutex);
        // Testing closing and counting the waiter happen under one lock: either the destructor
        // sees this thread in waiting, or this thread sees closing and leaves.
        if (meeting->closing)
            return NOBODY;
        ++meeting->waiting;
    }
    wxTheApp->CallAfter([meeting, request] {
        {
            // The asker gave up before the GUI thread came to it: nothing to show.
            std::lock_guard lock(meeting->mutex);
            if (request->dropped || meeting->closing)
                return;
        }
        // The dialog runs without the mutex, because the asking thread needs it about every 20 ms
        // to test for a call-off.
        const int answer = request->show();
        std::lock_guard lock(meeting->mutex);
        request->answer = answer;
        request->done = true;
        meeting->changed.notify_all();
    });

    // done is tested before the first wait, so an answer given before this lock was taken isn't
    // missed. m_asker_cancelled runs with the mutex held, so a replacement must not ask a question
    // itself.
    std::unique_lock lock(meeting->mutex);
    // The call-off is polled: whoever stops the worker (the GUI thread, which
    // then waits for it) need not know that a question is pending.
    while (!request->done && !meeting->closing && !(m_asker_cancelled && m_asker_cancelled()))
        meeting->changed.wait_for(lock, std::chrono::milliseconds(20));
    const int answer = request->done ? request->answer : NOBODY;
    // A call still queued sees dropped and shows nothing; a dialog already open stays open and its
    // late answer is read by nobody.
    request->dropped = !request->done;
    --meeting->waiting;
    // Wakes the destructor, which waits for the count to reach 0.
    meeting->changed.notify_all();
    return answer;
}

bool CDeviceDialogs::AskYesNo(const wxString& text, const wxString& caption)
{
    // Text and caption are copied and Parent is static, so the queued call needs nothing from the
    // asker's stack or from this object.
    const int answer = OnGuiThread([text, caption] {
        wxMessageDialog dialog(Parent(), text, caption, wxYES_NO | wxICON_QUESTION);
        return dialog.ShowModal();
    });
    if (answer == NOBODY)
        wxLogMessage("%s: %s (%s)", caption, text, _("answered No: nobody to ask"));
    return answer == wxID_YES;
}

int CDeviceDialogs::AskYesNoCancel(const wxString& text, const wxString& caption)
{
    const int answer = OnGuiThread([text, caption] {
        wxMessageDialog dialog(Parent(), text, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
        return dialog.ShowModal();
    });
    if (answer == NOBODY)
        wxLogMessage("%s: %s (%s)", caption, text, _("answered Cancel: nobody to ask"));
    // Gives 1 for Yes, 0 for No, and -1 for Cancel as well as for NOBODY.
    return answer == wxID_YES ? 1 : answer == wxID_NO ? 0 : -1;
}

void CDeviceDialogs::ShowMessage(const wxString& text, const wxString& caption)
{
    const int answer = OnGuiThread([text, caption] {
        wxMessageDialog dialog(Parent(), text, caption, wxOK | wxCENTRE);
        return dialog.ShowModal();
    });
    if (answer == NOBODY)
        wxLogMessage("%s: %s", caption, text);
}

bool CDeviceDialogs::ShowHtmlMessage(const wxString& html, const wxString& title)
{
    const int answer = OnGuiThread([html, title] {
        CHtmlMsgDialog dialog(Parent(), 10011, title);
        dialog.SetPage(html);
        return dialog.ShowModal();
    });
    if (answer == NOBODY)
        wxLogMessage("%s: %s", title, html);
    return answer == wxID_OK;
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
    // CanAsk comes first so that the key state is read only on the GUI thread.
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
    // A range of 0 or less becomes 1.
    m_progress = std::make_unique<wxGenericProgressDialog>(title, message, std::max(range, 1), Parent(),
                                                           wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE);
}

bool CDeviceDialogs::UpdateProgress(int value, const wxString& message)
{
    // True means go on. With a range of 100 a value of 150 is shown as 99, and Update gives false
    // once the user has aborted.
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
