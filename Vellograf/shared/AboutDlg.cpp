/*
 * Builds the about box in two stages: the window is created with its controls, then the caller
 * fills in the parts that vary. FillInfo supplies the file date and recorder values, and
 * SetWebLink the address together with the function that opens it. Both write through pointers
 * that CreateControls sets, so the window must exist before either is called. Each refits the
 * dialog afterwards, since new texts change the room it needs.
 */
#include "shared/AboutDlg.h"

#include "shared/SetupDialogBase.h"
#include "datamodule/DataModule.h"
#include "foundation/Version.h"
#include "shared/ClickText.h"
#include "shared/DialogScale.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

namespace
{
// The program's small picture: a trace with one beat on a light chart.
const char* const PROGRAM_PICTURE[] = {
    "16 16 4 1",
    "  c None",
    ". c #1F4E79",
    "+ c #DCE9F5",
    "@ c #C0392B",
    "................",
    ".++++++++++++++.",
    ".++++++++++++++.",
    ".+++++++@++++++.",
    ".++++++@@++++++.",
    ".++++++@+@+++++.",
    ".+++++@++@+++++.",
    ".+++++@++@+++++.",
    ".@@@@@+++@++@@@.",
    ".++++++++@+@+++.",
    ".++++++++@+@+++.",
    ".+++++++++@++++.",
    ".++++++++++++++.",
    ".++++++++++++++.",
    ".++++++++++++++.",
    "................"};

// wxTRANSLATE marks the text for the message catalogue without translating it. The lookup waits
// for wxGetTranslation in CreateControls, because this constant is built before main runs, when no
// locale has been set up.
const wxString LEGAL_NOTICE = wxTRANSLATE("Copyright (C) 2026 The Vellograf developers. All rights reserved.");
}   // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CAboutDlg, wxDialog);

// The char hook sees a key before the focused child does, so Escape works whichever control has
// the focus.
wxBEGIN_EVENT_TABLE(CAboutDlg, wxDialog)
    EVT_BUTTON(CAboutDlg::ID_WEB_LINK, CAboutDlg::OnWebLink)
    EVT_CHAR_HOOK(CAboutDlg::OnCharHook)
wxEND_EVENT_TABLE()

CAboutDlg::CAboutDlg()
{
    Init();
}

CAboutDlg::CAboutDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long style)
{
    // Init has to come first: after Create it would wipe the pointers that CreateControls has just
    // stored. The size is scaled here, while Create passes on the size it is given.
    Init();
    Create(parent, id, title, pos, ScaledDialogSize(size), style);
}

bool CAboutDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, title, pos, size, style,
                                               [this] { CreateControls(); });
}

void CAboutDlg::Init()
{
    m_picture = nullptr;
    m_version_line = nullptr;
    m_date_line = nullptr;
    m_hardware = nullptr;
    m_firmware = nullptr;
    m_serial = nullptr;
    m_notice = nullptr;
    m_web_link = nullptr;
}

wxString CAboutDlg::VersionText()
{
    return wxString::Format(wxT("%s %s: %s"), wxString::FromAscii(vgf::PRODUCT_NAME_TEXT), _("Version"),
                            wxString::FromAscii(vgf::VERSION_TEXT));
}

void CAboutDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(top);
    m_picture = new wxStaticBitmap(this, ID_PICTURE, wxBitmap(PROGRAM_PICTURE), wxDefaultPosition, wxSize(32, 32));
    top->Add(m_picture, 0, wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND, 0);
    m_version_line = new wxStaticText(this, ID_VERSION_LINE, VersionText());
    column->Add(m_version_line, 0, wxALL, 5);
    m_date_line = new wxStaticText(this, ID_DATE_LINE, VersionText());
    column->Add(m_date_line, 0, wxALL, 5);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    column->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    // Adds a label and a value, which fill one line of the two-column grid, and returns the value
    // control so that FillInfo can update it later.
    const auto row = [&](const wxString& label, wxWindowID id, const wxString& initial) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* value = new wxStaticText(this, id, initial);
        grid->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return value;
    };
    m_hardware = row(_("Hardware Connected") + wxT(": "), ID_HARDWARE, _("None"));
    m_firmware = row(_("Firmware Version:"), ID_FIRMWARE, wxT("1"));
    m_serial = row(_("Hardware Serial Number :"), ID_SERIAL, wxT("-"));

    m_notice = new wxStaticText(this, ID_NOTICE, wxGetTranslation(LEGAL_NOTICE) + wxT("\n"));
    column->Add(m_notice, 0, wxALL, 5);
    m_web_link = new wxClickText(this, ID_WEB_LINK, wxEmptyString);
    m_web_link->SetToolTip(_("Opens the web page in your browser"));
    column->Add(m_web_link, 0, wxALL, 5);
    // Stays hidden until SetWebLink supplies an address.
    m_web_link->Hide();
}

void CAboutDlg::FillInfo(CDataModule* data_module)
{
    const wxFileName program(wxStandardPaths::Get().GetExecutablePath());
    wxDateTime modified;
    // GetTimes takes the access, modification and creation times in that order; null skips the two
    // not wanted. If the file or its date cannot be read, the line is hidden, not left with its
    // initial text.
    if (program.FileExists() && program.GetTimes(nullptr, &modified, nullptr) && modified.IsValid())
    {
        m_date_line->Show();
        m_date_line->SetLabel(_("Modified on") + wxT(": ") + modified.Format(wxT("%x")));
    }
    else
    {
        m_date_line->Hide();
    }

    wxString hardware = _("None");
    wxString serials = hardware;
    wxString firmware = hardware;
    if (data_module)
        data_module->GetDeviceInfo(hardware, serials, firmware);
    m_hardware->SetLabel(hardware);
    m_firmware->SetLabel(firmware);
    m_serial->SetLabel(serials);
    // Long hardware texts widen the box.
    GetSizer()->Fit(this);
    // Besides fitting the window, this makes the fitted size the smallest the user can drag the
    // box to.
    GetSizer()->SetSizeHints(this);
}

void CAboutDlg::SetWebLink(const wxString& address, LinkOpener opener)
{
    m_web_address = address;
    m_open_link = std::move(opener);
    m_web_link->SetLabel(address);
    m_web_link->Show(!address.empty());
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
}

void CAboutDlg::OnWebLink(wxCommandEvent&)
{
    // Calling an empty std::function throws, so the opener is tested first. Its bool result is
    // ignored.
    if (m_open_link && !m_web_address.empty())
        m_open_link(m_web_address);
}

// The box has no button for the toolkit's Escape to press: Escape closes it
// as its close box does.
void CAboutDlg::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE)
    {
        Close();
        return;
    }
    // Other keys go on to their normal handling; without Skip they would be swallowed here.
    event.Skip();
}
