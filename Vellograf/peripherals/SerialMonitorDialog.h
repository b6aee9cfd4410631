#pragma once
// The serial monitor: a small window on a device at a serial port. The user
// picks the port (or types its path) and the speed and opens it; what the
// device sends shows as text as it arrives, with the bytes received and sent,
// and a line typed below goes to the device. A port that goes away is said
// in the status line and the port is closed.
#include "platform/serial/Serial.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CSerialMonitorDialog : public wxDialog
{
public:
    static constexpr int ID_PORT = 10640;
    static constexpr int ID_REFRESH = 10641;
    static constexpr int ID_SPEED = 10642;
    static constexpr int ID_HANDSHAKE = 10643;
    static constexpr int ID_OPEN = 10644;
    static constexpr int ID_RECEIVED = 10645;
    static constexpr int ID_COUNTERS = 10646;
    static constexpr int ID_SEND_TEXT = 10647;
    static constexpr int ID_LINE_END = 10648;
    static constexpr int ID_SEND = 10649;
    static constexpr int ID_STATUS = 10650;
    static constexpr int ID_TIMER = 10651;

    // The speeds offered; the last open's speed is kept.
    static const std::vector<int>& BaudRates();

    CSerialMonitorDialog();
    CSerialMonitorDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = _("Serial Monitor"),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~CSerialMonitorDialog() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = _("Serial Monitor"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    bool IsPortOpen() const { return m_serial.IsOpen(); }
    // Text as the user sees it.
    wxString GetReceivedText() const;
    wxString GetCountersText() const;
    wxString GetStatusText() const;

    // Received text is kept up to this many characters; older text scrolls away.
    static constexpr size_t MAX_SHOWN_CHARACTERS = 200000;

private:
    void Init();
    void CreateControls();
    void FillPortList();
    void OpenPort();
    void ClosePort();
    void ShowPortState();
    void ShowCounters();
    void TakeReceived();
    void SendLine();

    void OnOpen(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnSend(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    CSerial m_serial;
    wxTimer m_timer;
    // Bytes of a character cut off at the end of the last chunk, and whether
    // the last chunk ended with CR (so that a following LF is the same line end).
    std::vector<uint8_t> m_partial;
    bool m_last_was_cr = false;
    // The source's written count when the port was opened: the counters show
    // the bytes of this session.
    uint64_t m_written_at_open = 0;

    wxComboBox* m_port = nullptr;
    wxChoice* m_speed = nullptr;
    wxCheckBox* m_handshake = nullptr;
    wxButton* m_open = nullptr;
    wxTextCtrl* m_received = nullptr;
    wxStaticText* m_counters = nullptr;
    wxTextCtrl* m_send_text = nullptr;
    wxChoice* m_line_end = nullptr;
    wxButton* m_send = nullptr;
    wxStaticText* m_status = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CSerialMonitorDialog);
};
