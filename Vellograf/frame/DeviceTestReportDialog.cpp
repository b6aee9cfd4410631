/*
 * Collects the text of a hardware test as it grows, derives a verdict from it and shows, saves or
 * prints both. Begin clears the last run, AddReportText merges each new text into the report, and
 * End marks the run as over; all three redraw through ShowState. The verdict is never stored but
 * searched for in the report each time, so the display, the saved file and the printout agree.
 * Choosing a path, showing an error and printing are left to callbacks, and an unset one is
 * skipped.
 */
#include "frame/DeviceTestReportDialog.h"

#include "analysis/TextLineReader.h"

#include <wx/button.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stream.h>
#include <wx/textctrl.h>

#include <string>

namespace
{
// These phrases are searched for in the report and are deliberately outside translation: they must
// match the test's own wording whatever language the interface uses.
const wxString PASSED_LINE = wxS("Device Passed Test");
const wxString FAILED_LINE = wxS("Device Failed Test");

// An empty text stays empty, so a report never begins with a blank line.
wxString WithEndOfLine(const wxString& text)
{
    return text.empty() || text.EndsWith(wxS("\n")) ? text : text + wxS("\n");
}
}   // namespace

CDeviceTestReportDialog::CDeviceTestReportDialog(wxWindow* parent)
    : wxDialog(parent, ID_DIALOG, _("Hardware Test"), wxDefaultPosition, wxSize(760, 560),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER)
{
    CreateControls();
    Bind(wxEVT_CLOSE_WINDOW, &CDeviceTestReportDialog::OnClose, this);
}

void CDeviceTestReportDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_verdict = new wxStaticText(this, wxID_ANY, wxEmptyString);
    wxFont big = m_verdict->GetFont();
    // Integer arithmetic, multiplied first: 9 points become 27 / 2 = 13. Writing 3 / 2 first would
    // give 1 and no enlargement.
    big.SetPointSize(big.GetPointSize() * 3 / 2);
    big.MakeBold();
    m_verdict->SetFont(big);
    top->Add(m_verdict, 0, wxEXPAND | wxALL, 8);
    // The report's columns are tab-separated: a fixed-pitch font keeps them in line.
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxTE_RICH2);
    m_text->SetFont(wxFont(wxFontInfo(m_text->GetFont().GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    top->Add(m_text, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ID_SAVE, _("&Save...")), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, ID_PRINT, _("&Print...")), 0, wxRIGHT, 6);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CLOSE, _("&Close")), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizer(top);
    Bind(wxEVT_BUTTON, &CDeviceTestReportDialog::OnSave, this, ID_SAVE);
    Bind(wxEVT_BUTTON, &CDeviceTestReportDialog::OnPrint, this, ID_PRINT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CLOSE);
    // Escape now acts as a press of the Close button and so hides the window too.
    SetEscapeId(wxID_CLOSE);
}

// Closing only hides the window: the frame keeps it for the next test.
void CDeviceTestReportDialog::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto())
    {
        // The veto tells whoever asked for the close that the window still exists.
        event.Veto();
        Hide();
        return;
    }
    event.Skip();
}

// The previous text must be cleared together with the report. Otherwise a new test whose first
// text starts with the old test's last one would lose that beginning in the merge.
void CDeviceTestReportDialog::Begin(const wxString& device)
{
    m_device = device;
    m_report.clear();
    m_previous.clear();
    m_started = wxDateTime::Now().Format(wxS("%Y-%m-%d %H:%M:%S"));
    m_running = true;
    SetTitle(device.empty() ? _("Hardware Test") : wxString::Format(_("Hardware Test: %s"), device));
    ShowState();
    Show();
    Raise();
}

// Relies on the report ending with the previous text. With report "A\nB\n" and previous "B\n", the
// text "B\nC\n" adds only "C\n", while the text "D\n" shares no beginning and is added whole on a
// line of its own.
wxString CDeviceTestReportDialog::Merge(const wxString& report, const wxString& previous, const wxString& text)
{
    // Appended lines continue the previous text; a replaced text is a new section.
    if (!previous.empty() && text.StartsWith(previous))
        return report + text.Mid(previous.length());
    return WithEndOfLine(report) + text;
}

void CDeviceTestReportDialog::AddReportText(const wxString& text)
{
    // An empty text is dropped without touching the previous one, so a later, longer text is still
    // recognised as its continuation.
    if (text.empty() || text == m_previous)
        return;
    m_report = Merge(m_report, m_previous, text);
    m_previous = text;
    ShowState();
}

void CDeviceTestReportDialog::End()
{
    if (!m_running)
        return;
    // Cleared before the redraw, because GetVerdict reports Running for as long as it is set and
    // no verdict line is found.
    m_running = false;
    ShowState();
    // The verdict is what the user waits for: the window comes to the front.
    if (IsShown())
        Raise();
}

CDeviceTestReportDialog::EVerdict CDeviceTestReportDialog::VerdictOf(const wxString& report)
{
    // The null escape character turns off wxSplit's backslash handling, which would otherwise join
    // two lines where a backslash ends the first.
    const wxArrayString lines = wxSplit(report, '\n', '\0');
    // Searching from the end lets the latest verdict win: a pass followed further down by a
    // failure counts as Failed. The index is tested before it is decremented, so the unsigned
    // counter stops at 0.
    for (size_t i = lines.size(); i-- > 0;)
    {
        if (lines[i].Contains(PASSED_LINE))
            return EVerdict::Passed;
        if (lines[i].Contains(FAILED_LINE))
            return EVerdict::Failed;
    }
    return EVerdict::None;
}

CDeviceTestReportDialog::EVerdict CDeviceTestReportDialog::GetVerdict() const
{
    // A verdict line counts as soon as it arrives, even while the test is still running.
    const EVerdict verdict = VerdictOf(m_report);
    if (verdict == EVerdict::None && m_running)
        return EVerdict::Running;
    return verdict;
}

wxString CDeviceTestReportDialog::GetVerdictText() const
{
    switch (GetVerdict())
    {
    case EVerdict::Running: return _("Test running: answer its questions as they come");
    case EVerdict::Passed: return _("PASSED: the recorder passed its test");
    case EVerdict::Failed: return _("FAILED: the recorder failed its test");
    case EVerdict::None: break;
    }
    return _("No verdict: the test ended before it could give one");
}

void CDeviceTestReportDialog::ShowState()
{
    m_verdict->SetLabel(GetVerdictText());
    switch (GetVerdict())
    {
    case EVerdict::Passed: m_verdict->SetForegroundColour(wxColour(0, 128, 0)); break;
    case EVerdict::Failed: m_verdict->SetForegroundColour(*wxRED); break;
    // The label is reused for every run, so the green or red of an earlier verdict has to be taken
    // back.
    default: m_verdict->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)); break;
    }
    // ChangeValue replaces the whole text without sending a text-changed event, as SetValue would.
    m_text->ChangeValue(m_report);
    // The newest line in view from its first column: its end would scroll the lines
    // sideways and cut their beginnings ("ting QV551").
    const int lines = m_text->GetNumberOfLines();
    m_text->ShowPosition(lines > 0 ? m_text->XYToPosition(0, lines - 1) : 0);
    Layout();
}

wxString CDeviceTestReportDialog::GetDocumentText() const
{
    wxString text = GetTitle() + wxS("\n");
    if (!m_started.empty())
        text += _("Started:") + wxS(" ") + m_started + wxS("\n");
    text += GetVerdictText() + wxS("\n\n") + WithEndOfLine(m_report);
    return text;
}

bool CDeviceTestReportDialog::SaveTo(const wxString& path) const
{
    wxString text = GetDocumentText();
    // Line ends are first brought to "\n" and then all turned into "\r\n"; the second step alone
    // would turn an existing "\r\n" into "\r\r\n".
    text.Replace(wxS("\r\n"), wxS("\n"));
    text.Replace(wxS("\n"), wxS("\r\n"));
    const std::string bytes = text.utf8_string();
    return SaveFileAtomically(path, [&bytes](wxOutputStream& out) {
        out.Write(bytes.data(), bytes.size());
        // A short write makes the callback return false, so it is reported as a failure and not
        // taken for a complete file.
        return out.LastWrite() == bytes.size();
    });
}

void CDeviceTestReportDialog::OnSave(wxCommandEvent&)
{
    if (!m_choose_save_path)
        return;
    wxString name = wxS("Hardware test");
    if (!m_device.empty())
        name += wxS(" ") + m_device;
    // A slash in the device name would read as a folder separator: "A/B" suggests "Hardware test
    // A-B.txt".
    name.Replace(wxS("/"), wxS("-"));
    const wxString path = m_choose_save_path(name + wxS(".txt"));
    if (path.empty())
        return;
    if (!SaveTo(path) && m_show_message)
        m_show_message(wxString::Format(_("The report could not be written to \"%s\"."), path));
}

void CDeviceTestReportDialog::OnPrint(wxCommandEvent&)
{
    if (m_print)
        m_print(GetTitle(), GetDocumentText());
}
