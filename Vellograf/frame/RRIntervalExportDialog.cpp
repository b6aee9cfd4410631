#include "frame/RRIntervalExportDialog.h"

#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/FileCommandUi.h"
#include "frame/MainFrame.h"
#include "shared/DialogScale.h"

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
// Cursor 1 at 85 % and cursor 2 at 30 % of the range (positions run from -1 at the
// bottom to +1 at the top).
constexpr float RR_EXPORT_UPPER_CURSOR = 0.7f;
constexpr float RR_EXPORT_LOWER_CURSOR = -0.4f;

// A cursor position as a percentage of the range, kept off the range's very edges.
double RRExportPercent(float position)
{
    const double p = 50.0 * (static_cast<double>(position) + 1.0);
    if (!(p > 0.0))
        return 1.0;
    return std::min(p, 99.0);
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CRRIntervalExportDialog, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CRRIntervalExportDialog, wxDialog)
    EVT_CHOICE(CRRIntervalExportDialog::ID_CHANNEL, CRRIntervalExportDialog::OnChannelSelected)
    EVT_CHOICE(CRRIntervalExportDialog::ID_TYPE, CRRIntervalExportDialog::OnTypeSelected)
wxEND_EVENT_TABLE()
// clang-format on

CRRIntervalExportDialog::CRRIntervalExportDialog()
{
    Init();
}

CRRIntervalExportDialog::CRRIntervalExportDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

void CRRIntervalExportDialog::Init()
{
    m_doc = nullptr;
    m_channel = -1;
    m_top = 100.0;
    m_bottom = 0.0;
    m_channel_choice = nullptr;
    m_type_choice = nullptr;
    m_hint = nullptr;
    m_chart = nullptr;
}

bool CRRIntervalExportDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style))
        return false;
    CreateControls();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CRRIntervalExportDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Input") + wxS(" ") + _("Channel")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_channel_choice = new wxChoice(this, ID_CHANNEL);
    row->Add(m_channel_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Type")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString types[] = {_("Heart Rate"), _("ECG, Pulse, BP")};
    m_type_choice = new wxChoice(this, ID_TYPE, wxDefaultPosition, wxDefaultSize, 2, types);
    m_type_choice->SetSelection(TYPE_HEART_RATE);
    row->Add(m_type_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    m_hint = new wxStaticText(this, wxID_STATIC,
                              _("Place the Horizontal cursors so that each cycle crosses both the cursors"));
    top->Add(m_hint, 0, wxALL, 5);
    m_chart = new CkymBaseChart(this, ID_CHART, wxDefaultPosition, wxSize(700, 200), wxSUNKEN_BORDER);
    top->Add(m_chart, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

void CRRIntervalExportDialog::SetChannels(CVgfDocument* document)
{
    m_doc = document;
    m_channel = -1;
    m_channel_choice->Clear();
    m_type_choice->SetSelection(TYPE_PULSATILE);
    if (m_doc)
    {
        std::map<int, wxString> titles;
        m_doc->GetChannelTitleMap(titles);
        for (const auto& [number, title] : titles)
            m_channel_choice->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
        if (!titles.empty())
        {
            m_channel = titles.begin()->first;
            m_channel_choice->SetSelection(0);
        }
    }
    ShowChannel();
}

void CRRIntervalExportDialog::ShowChannel()
{
    CDisplayChannel* shown = m_doc && m_channel >= 0 ? m_doc->FindDsplChannelByMappedIndex(m_channel) : nullptr;
    if (shown)
    {
        m_top = shown->GetYMax();
        m_bottom = shown->GetYMin();
        m_chart->SetCursorMode(2, 0, 2, CkymBaseChart::IsOnline());
        m_chart->SetDisplayChannel(shown);
        m_chart->SetCursorPositions(RR_EXPORT_UPPER_CURSOR, RR_EXPORT_LOWER_CURSOR);
        m_chart->Show();
    }
    else
        m_chart->Hide();
    Layout();
    if (GetSizer())
        GetSizer()->Fit(this);
    Refresh();
}

void CRRIntervalExportDialog::GetLevels(double& upper, double& lower) const
{
    int mode = 0, points = 0;
    std::vector<float> positions;
    m_chart->GetCursorSettings(mode, positions, points);
    // Cursors never placed stand where ShowChannel would put them.
    const float first = positions.size() > 0 ? positions[0] : RR_EXPORT_UPPER_CURSOR;
    const float second = positions.size() > 1 ? positions[1] : RR_EXPORT_LOWER_CURSOR;
    const double level1 = m_bottom + (m_top - m_bottom) * RRExportPercent(first) / 100.0;
    const double level2 = m_bottom + (m_top - m_bottom) * RRExportPercent(second) / 100.0;
    // The beat search rises at the upper level and falls at the lower: a cursor 1
    // dragged below cursor 2 just swaps their parts.
    upper = std::max(level1, level2);
    lower = std::min(level1, level2);
}

int CRRIntervalExportDialog::ExportRRIntervals(IFileCommandUi& ui, wxString& path)
{
    path.clear();
    if (!m_doc)
        return 0;
    double upper = 0.0, lower = 0.0;
    GetLevels(upper, lower);
    const int type = std::max(m_type_choice->GetSelection(), 0);
    const wxString name = wxFileName(m_doc->GetFileName()).GetName() + wxS("_RR");
    int filter = 0;
    path = ui.ChooseFileToSave(this, wxEmptyString, name, _("Comma Separated Text File (*.csv)|*.csv"), filter);
    if (path.empty())
        return 0;
    return m_doc->GetDataModule().ExportRRIntervals(upper, lower, m_channel, path, type);
}

void CRRIntervalExportDialog::OnChannelSelected(wxCommandEvent&)
{
    const int selection = m_channel_choice->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    m_channel = static_cast<int>(reinterpret_cast<intptr_t>(m_channel_choice->GetClientData(selection)));
    ShowChannel();
}

void CRRIntervalExportDialog::OnTypeSelected(wxCommandEvent&)
{
    const bool pulsatile = m_type_choice->GetSelection() == TYPE_PULSATILE;
    m_chart->Show(pulsatile);
    m_hint->Show(pulsatile);
    Layout();
    if (GetSizer())
        GetSizer()->Fit(this);
}
