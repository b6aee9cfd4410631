#pragma once
// The dialogs the base library asks for through its narrow interfaces: the
// devices' questions and messages, the playback device's file dialog and the
// settings reader's offer to convert an older recorder's layout. The
// application installs one object for the whole run; an unattended run answers
// every question No, chooses no file and writes the messages to the log.
//
// Dialogs open only on the GUI thread. A question or message from another
// thread (a device's self-test on the acquisition worker) is handed to the GUI
// thread and shown there while the asking thread waits for the answer; the
// wait ends with No/Cancel when the asking work is called off (the worker is
// told to stop, which is also how the GUI thread waits for it) or when this
// object goes away, so neither thread can wait for the other forever.
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/Device.h"
#include "acquisition/PlaybackDevice.h"
#include "devices/ostra/OstraHelper.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class wxWindow;

class CDeviceDialogs : public IDeviceUserInterface, public IPlaybackFileChooser, public IOstraModuleChooser
{
public:
    explicit CDeviceDialogs(bool unattended);
    ~CDeviceDialogs() override;
    CDeviceDialogs(const CDeviceDialogs&) = delete;
    CDeviceDialogs& operator=(const CDeviceDialogs&) = delete;

    // Makes this object the base library's dialogs; Uninstall leaves none.
    void Install();
    void Uninstall();

    // Devices.
    bool AskYesNo(const wxString& text, const wxString& caption) override;
    void ShowMessage(const wxString& text, const wxString& caption) override;
    bool ShowHtmlMessage(const wxString& html, const wxString& title) override;
    int AskYesNoCancel(const wxString& text, const wxString& caption) override;
    // The gas analysers' progress window: application-modal, with an abort
    // button, no parent. Only on the GUI thread; elsewhere nothing is shown.
    void BeginProgress(const wxString& title, const wxString& message, int range) override;
    bool UpdateProgress(int value, const wxString& message) override;
    void EndProgress() override;
    bool IsShiftDown() override;
    // The playback device's file dialog.
    bool ChooseFile(const wxString& message, const wxString& wildcard, wxString& path) override;
    // The settings reader: the conversion is offered only while the Ctrl key
    // is held down, with a Yes/No/Cancel question; true for Yes.
    bool AskConversion(const wxString& caption, const wxString& message);
    // Simulated sensor-port modules: the module dialog; none when nobody can be asked.
    bool ChooseModules(int ports, std::vector<int>& typeCodes) override;

    // Whether the Ctrl key is down (tests replace it).
    std::function<bool()> m_ctrl_down;
    // Whether the work asking from another thread has been called off; by
    // default the acquisition worker's stop (its run flag down).
    std::function<bool()> m_asker_cancelled;

private:
    // The settings reader's view of this object.
    class CConversionHost : public ISettingsConversionHost
    {
    public:
        explicit CConversionHost(CDeviceDialogs& owner) : m_owner(owner) {}
        bool AskConversion(const wxString& caption, const wxString& message) override
        {
            return m_owner.AskConversion(caption, message);
        }
        void ShowMessage(const wxString& caption, const wxString& message) override
        {
            m_owner.ShowMessage(message, caption);
        }

    private:
        CDeviceDialogs& m_owner;
    };

    // The window the dialogs belong to: the modal dialog open, else the main frame.
    static wxWindow* Parent();
    bool CanAsk() const;
    // Runs a dialog on the GUI thread and gives its result, waiting for it
    // when called from another thread; NOBODY when nobody can be asked.
    static constexpr int NOBODY = -100000;
    int OnGuiThread(std::function<int()> show);

    // Where waiting threads and the GUI thread meet; shared with the queued
    // calls, which can outlive this object.
    struct SMeeting
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool closing = false;
        int waiting = 0;
    };

    bool m_unattended;
    std::shared_ptr<SMeeting> m_meeting = std::make_shared<SMeeting>();
    std::unique_ptr<class wxGenericProgressDialog> m_progress;
    CConversionHost m_conversion_host{*this};
};
