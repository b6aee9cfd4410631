#include "frame/SegmentsExportDialog.h"

#include "shared/AppResources.h"

#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace
{
// Times are shown with as many digits as they need, in the C locale so that
// ParseUserNumber reads them back whatever the user's locale.
wxString SegmentsExportSeconds(double seconds)
{
    return wxString::FromCDouble(seconds);
}

bool SegmentsExportReadSeconds(const wxTextCtrl* ctrl, double& seconds)
{
    return AppResources::ParseUserNumber(ctrl->GetValue().Strip(wxString::both), seconds) && std::isfinite(seconds);
}
} // namespace

CSegmentsExportDialog::CSegmentsExportDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

void CSegmentsExportDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    const auto row = [&](const wxString& label, wxWindow* control) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(control, 1, wxEXPAND | wxALL, 5);
    };
    m_channel = new wxChoice(this, ID_CHANNEL);
    row(_("Channel"), m_channel);
    m_mark_text = new wxTextCtrl(this, ID_MARK_TEXT);
    row(_("Mark beginning with"), m_mark_text);
    m_start = new wxTextCtrl(this, ID_START, SegmentsExportSeconds(0.0));
    row(_("Start"), m_start);
    m_duration = new wxTextCtrl(this, ID_DURATION, SegmentsExportSeconds(0.0));
    row(_("Duration:"), m_duration);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Ignore segment if it contains a mark begining with:")), 0,
             wxLEFT | wxRIGHT | wxTOP, 10);
    m_skip_text = new wxTextCtrl(this, ID_SKIP_TEXT);
    top->Add(m_skip_text, 0, wxEXPAND | wxALL, 10);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Start and Duration are in seconds; Start is relative to the mark.")),
             0, wxLEFT | wxRIGHT, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

void CSegmentsExportDialog::SetSettings(const std::map<int, wxString>& titles, const CSegmentExportData& settings)
{
    m_fallback_channel = settings.m_channel;
    m_channel->Clear();
    int selection = titles.empty() ? wxNOT_FOUND : 0;
    for (const auto& [number, title] : titles)
    {
        const int index = m_channel->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (number == settings.m_channel)
            selection = index;
    }
    m_channel->SetSelection(selection);
    m_mark_text->ChangeValue(settings.m_mark_text);
    m_start->ChangeValue(SegmentsExportSeconds(settings.m_start));
    m_duration->ChangeValue(SegmentsExportSeconds(settings.m_duration));
    m_skip_text->ChangeValue(settings.m_skip_text);
}

CSegmentExportData CSegmentsExportDialog::GetSettings() const
{
    CSegmentExportData settings;
    const int selection = m_channel->GetSelection();
    settings.m_channel = selection == wxNOT_FOUND
                             ? m_fallback_channel
                             : static_cast<int32_t>(reinterpret_cast<intptr_t>(m_channel->GetClientData(selection)));
    settings.m_mark_text = m_mark_text->GetValue();
    settings.m_skip_text = m_skip_text->GetValue();
    double seconds = 0.0;
    if (SegmentsExportReadSeconds(m_start, seconds))
        settings.m_start = seconds;
    if (SegmentsExportReadSeconds(m_duration, seconds))
        settings.m_duration = seconds;
    return settings;
}

bool CSegmentsExportDialog::TransferDataFromWindow()
{
    double start = 0.0, duration = 0.0;
    if (!SegmentsExportReadSeconds(m_start, start))
    {
        wxMessageBox(_("Please enter the start of the segments in seconds."), _("Segment Export"), wxOK | wxICON_ERROR,
                     this);
        return false;
    }
    if (!SegmentsExportReadSeconds(m_duration, duration) || !(duration > 0.0))
    {
        wxMessageBox(_("Please enter a duration above 0 seconds."), _("Segment Export"), wxOK | wxICON_ERROR, this);
        return false;
    }
    return wxDialog::TransferDataFromWindow();
}
