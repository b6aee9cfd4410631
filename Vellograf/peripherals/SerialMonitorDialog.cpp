/*
 * Runs a text terminal on one serial port, driven by a timer that ticks only while the port is
 * open. Each tick takes arrived bytes, holds back an unfinished character, evens out the line
 * ends, appends the text and refreshes the counters. OpenPort resets the carried state and starts
 * the timer; ClosePort stops it, takes one more chunk and closes the port, and it serves the
 * button, a lost port and the closing window alike. ShowPortState has to follow each opening and
 * closing, because it sets which controls can be used.
 */
#include "peripherals/SerialMonitorDialog.h"

#include "platform/serial/SerialPortList.h"
#include "platform/serial/SerialText.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CSerialMonitorDialog, wxDialog);

namespace
{
// How often arrived bytes are shown.
constexpr int SHOW_INTERVAL_MS = 50;
// The most bytes shown per look, so that a fast device cannot stall the window.
constexpr int MAX_BYTES_PER_LOOK = 65536;
// The line ends offered for a sent line, in the order of the choice.
const char* const LINE_ENDS[] = {"", "\n", "\r", "\r\n"};
// An index into LINE_ENDS and equally into the choice: 1 is LF.
constexpr int DEFAULT_LINE_END = 1;

// Device line ends (CR LF, lone CR, lone LF) as the text control's newline;
// cr carries a CR that ended the previous chunk.
wxString NormaliseLineEnds(const wxString& text, bool& cr)
{
    wxString shown;
    shown.reserve(text.length());
    for (wxUniChar c : text)
    {
        // The CR was already shown as a newline, so its LF is dropped: "a", CR, LF, "b" gives a
        // single newline, also when the CR came with the previous chunk. Two LFs in a row both
        // stay, as cr is false for them.
        if (c == '\n' && cr)
        {
            cr = false;
            continue;
        }
        cr = c == '\r';
        shown += cr ? wxUniChar('\n') : c;
    }
    return shown;
}
} // namespace

const std::vector<int>& CSerialMonitorDialog::BaudRates()
{
    static const std::vector<int> rates = {1200,  2400,   4800,   9600,   19200, 38400,
                                           57600, 115200, 230400, 460800, 921600};
    return rates;
}

// For two-step creation: the control pointers stay null until Create has run, so the text getters
// may be called only after it.
CSerialMonitorDialog::CSerialMonitorDialog()
{
    Init();
}

CSerialMonitorDialog::CSerialMonitorDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

// A dialog destroyed along with its parent gets no close event, so the timer and port are also
// shut down here, without touching the controls.
CSerialMonitorDialog::~CSerialMonitorDialog()
{
    m_timer.Stop();
    m_serial.Close();
}

void CSerialMonitorDialog::Init()
{
    // The timer events carry this ID, which the binding in CreateControls asks for.
    m_timer.SetOwner(this, ID_TIMER);
}

bool CSerialMonitorDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, long style)
{
    // Keeps command events such as button clicks from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    // The sizing and the three filling calls below work on the controls, so these must exist
    // first.
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    FillPortList();
    ShowPortState();
    ShowCounters();
    return true;
}

void CSerialMonitorDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* portRow = new wxBoxSizer(wxHORIZONTAL);
    portRow->Add(new wxStaticText(this, wxID_STATIC, _("Port:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_port = new wxComboBox(this, ID_PORT, wxString(), wxDefaultPosition, wxSize(ScaledPixels(180), -1));
    m_port->SetToolTip(_("A port found on this computer, or the path of any serial device"));
    portRow->Add(m_port, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    portRow->Add(new wxButton(this, ID_REFRESH, _("Refresh")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    portRow->Add(new wxStaticText(this, wxID_STATIC, _("Speed:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxArrayString speeds;
    for (int rate : BaudRates())
        speeds.Add(wxString::Format(wxS("%d"), rate));
    m_speed = new wxChoice(this, ID_SPEED, wxDefaultPosition, wxDefaultSize, speeds);
    // Selected by its text, so the default has to be one of BaudRates to show up as chosen.
    m_speed->SetStringSelection(wxString::Format(wxS("%d"), CSerial::DEFAULT_BAUD_RATE));
    portRow->Add(m_speed, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    portRow->Add(new wxStaticText(this, wxID_STATIC, _("baud")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    top->Add(portRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* openRow = new wxBoxSizer(wxHORIZONTAL);
    m_handshake = new wxCheckBox(this, ID_HANDSHAKE, _("Hardware handshake (RTS/CTS)"));
    openRow->Add(m_handshake, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    openRow->AddStretchSpacer();
    m_open = new wxButton(this, ID_OPEN, _("&Open"));
    openRow->Add(m_open, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(openRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    m_received = new wxTextCtrl(this, ID_RECEIVED, wxString(), wxDefaultPosition,
                                wxSize(ScaledPixels(520), ScaledPixels(240)),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    m_received->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
    top->Add(m_received, 1, wxEXPAND | wxALL, 10);

    m_counters = new wxStaticText(this, ID_COUNTERS, wxString());
    top->Add(m_counters, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* sendRow = new wxBoxSizer(wxHORIZONTAL);
    // Without wxTE_PROCESS_ENTER the field would send no wxEVT_TEXT_ENTER, and Enter would not
    // reach OnSend.
    m_send_text = new wxTextCtrl(this, ID_SEND_TEXT, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    sendRow->Add(m_send_text, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sendRow->Add(new wxStaticText(this, wxID_STATIC, _("Line end:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // In the same order as LINE_ENDS, since SendLine uses the selection as an index there; a
    // change to one needs the same change to the other.
    const wxString lineEnds[] = {_("None"), wxS("LF"), wxS("CR"), wxS("CR LF")};
    m_line_end = new wxChoice(this, ID_LINE_END, wxDefaultPosition, wxDefaultSize, 4, lineEnds);
    m_line_end->SetSelection(DEFAULT_LINE_END);
    sendRow->Add(m_line_end, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_send = new wxButton(this, ID_SEND, _("&Send"));
    sendRow->Add(m_send, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(sendRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    // The label keeps the width the sizer gives it instead of shrinking or growing with each
    // message.
    m_status = new wxStaticText(this, ID_STATUS, wxString(), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    top->Add(m_status, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_CLOSE, _("&Close")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(top);

    Bind(wxEVT_BUTTON, &CSerialMonitorDialog::OnOpen, this, ID_OPEN);
    Bind(wxEVT_BUTTON, &CSerialMonitorDialog::OnRefresh, this, ID_REFRESH);
    Bind(wxEVT_BUTTON, &CSerialMonitorDialog::OnSend, this, ID_SEND);
    Bind(wxEVT_TEXT_ENTER, &CSerialMonitorDialog::OnSend, this, ID_SEND_TEXT);
    Bind(wxEVT_BUTTON, &CSerialMonitorDialog::OnCloseButton, this, wxID_CLOSE);
    Bind(wxEVT_CLOSE_WINDOW, &CSerialMonitorDialog::OnCloseWindow, this);
    Bind(wxEVT_TIMER, &CSerialMonitorDialog::OnTimer, this, ID_TIMER);
}

void CSerialMonitorDialog::FillPortList()
{
    // Clear empties the text field along with the list, so the typed path is read first and put
    // back. Only an empty field is given the first port found.
    const wxString typed = m_port->GetValue();
    m_port->Clear();
    for (const SSerialPortEntry& entry : FindSerialPorts())
        m_port->Append(entry.path);
    if (!typed.empty())
        m_port->SetValue(typed);
    else if (m_port->GetCount() > 0)
        m_port->SetSelection(0);
    if (m_port->GetCount() == 0 && !m_serial.IsOpen())
        m_status->SetLabel(_("No serial port was found; type the path of one, for example /dev/ttyUSB0."));
}

void CSerialMonitorDialog::OpenPort()
{
    wxString path = m_port->GetValue();
    path.Trim(true).Trim(false);
    if (path.empty())
    {
        m_status->SetLabel(_("Choose or type a serial port first."));
        return;
    }
    // This value stands when no speed is selected, because ToLong leaves it alone on an empty
    // string.
    long baud = CSerial::DEFAULT_BAUD_RATE;
    m_speed->GetStringSelection().ToLong(&baud);
    if (!m_serial.OpenPath(path, static_cast<int>(baud), m_handshake->GetValue() ? 1 : 0))
    {
        m_status->SetLabel(m_serial.GetErrorText());
        return;
    }
    // A cut-off character or a final CR from the previous session must not affect the first bytes
    // of this one.
    m_partial.clear();
    m_last_was_cr = false;
    m_written_at_open = m_serial.GetBytesWritten();
    if (m_serial.StartRecordingDataFromDevice() != CSerial::RESULT_OK)
    {
        // The port is open by now but nothing would read from it, so it is closed again. The
        // controls still show the closed state, as ShowPortState has not run yet.
        m_serial.Close();
        m_status->SetLabel(_("There is not enough memory to receive from the serial port."));
        return;
    }
    m_status->SetLabel(wxString::Format(_("%s is open at %ld baud."), path, baud));
    m_timer.Start(SHOW_INTERVAL_MS);
    ShowPortState();
    ShowCounters();
}

void CSerialMonitorDialog::ClosePort()
{
    m_timer.Stop();
    if (m_serial.IsOpen())
    {
        // Bytes that came after the last tick are taken while the port can still be read, up to
        // the limit of one look.
        TakeReceived();
        // The counters keep showing the session that ends here.
        ShowCounters();
    }
    m_serial.Close();
    ShowPortState();
}

void CSerialMonitorDialog::ShowPortState()
{
    // Port, speed and handshake are used only when opening, so they are locked while the port is
    // open; sending is the reverse.
    const bool open = m_serial.IsOpen();
    m_open->SetLabel(open ? _("Cl&ose Port") : _("&Open"));
    m_port->Enable(!open);
    m_speed->Enable(!open);
    m_handshake->Enable(!open);
    FindWindow(ID_REFRESH)->Enable(!open);
    m_send->Enable(open);
    m_send_text->Enable(open);
    // The button's two labels differ in width, so the row is laid out again.
    Layout();
}

void CSerialMonitorDialog::ShowCounters()
{
    // The written count is shown relative to the opening: 500 then and 620 now gives 120 bytes
    // sent.
    m_counters->SetLabel(wxString::Format(_("Received: %llu bytes    Sent: %llu bytes"),
                                          static_cast<unsigned long long>(m_serial.GetBytesReceived()),
                                          static_cast<unsigned long long>(m_serial.GetBytesWritten() - m_written_at_open)));
}

void CSerialMonitorDialog::TakeReceived()
{
    const int64_t available = m_serial.GetBytesAvailable();
    if (available <= 0)
        return;
    // The limit also keeps the count within an int. Bytes beyond it wait for the next tick.
    const int count = static_cast<int>(std::min<int64_t>(available, MAX_BYTES_PER_LOOK));
    // Works on a copy with the carried bytes in front, so a failed read leaves m_partial as it
    // was.
    std::vector<uint8_t> bytes(m_partial);
    const size_t carried = bytes.size();
    bytes.resize(carried + static_cast<size_t>(count));
    if (m_serial.ReadBuffer(bytes.data() + carried, count) != CSerial::RESULT_OK)
        return;
    // Example: 1 carried byte and 10 new ones make 11; if the last begins an unfinished character,
    // 10 are decoded and 1 is carried to the next look.
    const size_t whole = WholeCharacterBytes(bytes.data(), bytes.size());
    m_partial.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole), bytes.end());
    // Updates m_last_was_cr even when the text comes out empty, as with a lone LF that completes
    // an earlier CR LF.
    const wxString text = NormaliseLineEnds(DecodeSerialText(bytes.data(), whole), m_last_was_cr);
    if (text.empty())
        return;
    m_received->AppendText(text);
    if (m_received->GetLastPosition() > static_cast<long>(MAX_SHOWN_CHARACTERS))
    {
        // Cuts from the front: at position 200500 the first 500 go. The view is then moved back to
        // the end, where new text arrives.
        m_received->Remove(0, m_received->GetLastPosition() - static_cast<long>(MAX_SHOWN_CHARACTERS));
        m_received->ShowPosition(m_received->GetLastPosition());
    }
}

void CSerialMonitorDialog::SendLine()
{
    if (!m_serial.IsOpen())
        return;
    const int lineEnd = m_line_end->GetSelection();
    // No selection counts as no line end. An empty field still sends the chosen line end, and only
    // with None is there nothing to send.
    const wxString line = m_send_text->GetValue() + wxString::FromAscii(LINE_ENDS[lineEnd < 0 ? 0 : lineEnd]);
    if (line.empty())
        return;
    // Counted in UTF-8 bytes, not characters: "é" with LF is 3 bytes.
    const int expected = static_cast<int>(line.utf8_str().length());
    const int written = m_serial.WriteString(line);
    // After a short write the text stays in the field, so the user can send it again; it is
    // cleared only once all of it went out.
    if (written < expected)
        m_status->SetLabel(m_serial.GetErrorText().empty()
                               ? wxString::Format(_("Only %d of %d bytes were sent."), written, expected)
                               : m_serial.GetErrorText());
    else
        m_send_text->Clear();
    ShowCounters();
}

wxString CSerialMonitorDialog::GetReceivedText() const
{
    return m_received->GetValue();
}

wxString CSerialMonitorDialog::GetCountersText() const
{
    return m_counters->GetLabel();
}

wxString CSerialMonitorDialog::GetStatusText() const
{
    return m_status->GetLabel();
}

void CSerialMonitorDialog::OnOpen(wxCommandEvent&)
{
    if (m_serial.IsOpen())
    {
        ClosePort();
        m_status->SetLabel(_("The port is closed."));
    }
    else
        OpenPort();
}

void CSerialMonitorDialog::OnRefresh(wxCommandEvent&)
{
    FillPortList();
}

void CSerialMonitorDialog::OnSend(wxCommandEvent&)
{
    SendLine();
}

void CSerialMonitorDialog::OnTimer(wxTimerEvent&)
{
    // A tick already queued when the timer stopped can still arrive after the port was closed.
    if (!m_serial.IsOpen())
        return;
    TakeReceived();
    ShowCounters();
    // Checked after TakeReceived, so what the device sent just before it went away is still shown.
    if (!m_serial.IsRecording() && m_serial.IsOpen())
    {
        // The reader ended by itself: the port went away.
        const wxString error = m_serial.GetErrorText();
        // The error was read before closing, and it is set as the status only after ClosePort is
        // done.
        ClosePort();
        m_status->SetLabel(error.empty() ? _("The serial port stopped.") : error);
    }
}

void CSerialMonitorDialog::OnCloseButton(wxCommandEvent&)
{
    // Goes through the close event, so the button and the window's own close control share
    // OnCloseWindow.
    Close();
}

void CSerialMonitorDialog::OnCloseWindow(wxCloseEvent&)
{
    ClosePort();
    // A modeless dialog would only be hidden by the default handling. Deletion is put off until
    // pending events are done, and FindSerialMonitor skips the window meanwhile.
    Destroy();
}
