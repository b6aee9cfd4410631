#include "analysis/bloodpressure/BPBarPanel.h"

#include "analysis/BPParameters.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/ResultsSheet.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace
{
CBPBarPanel::ConfirmExport& Confirmation()
{
    static CBPBarPanel::ConfirmExport confirm;
    return confirm;
}

// "%g" in the C locale, whatever the user's.
wxString GeneralFormat(double v)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    return error == std::errc() ? wxString(buffer, static_cast<size_t>(end - buffer)) : wxString();
}

constexpr COnlineResultBar::ControlIds BP_BAR_IDS = {CBPBarPanel::ID_MENU_BUTTON, CBPBarPanel::ID_LABEL,
                                                     CBPBarPanel::ID_SCROLL_BAR, CBPBarPanel::ID_SHEET};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CBPBarPanel, wxPanel);

CBPBarPanel::CBPBarPanel() : COnlineResultBar(BP_BAR_IDS) {}

CBPBarPanel::CBPBarPanel(int index, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style)
    : COnlineResultBar(BP_BAR_IDS), m_index(index)
{
    Create(parent, id, pos, size, style);
}

bool CBPBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    return CreateBar(parent, id, pos, size, style, _("BP. Calc:"));
}

void CBPBarPanel::SetExportConfirmation(ConfirmExport confirm)
{
    Confirmation() = std::move(confirm);
}

CKymOnlineCalcData* CBPBarPanel::Record() const
{
    return m_document ? m_document->GetDataModule().GetOnlineCalcData(m_index + 2) : nullptr;
}

void CBPBarPanel::OnCalculationSetup(bool refreshOnly)
{
    TakeValueFormat();
    if (refreshOnly)
        UpdateFnGrid();
    else
    {
        m_calc_data = Record();
        // The online calculation's setup dialog comes with the online calculations'
        // set-up windows; until then the user is told so and nothing changes.
        wxMessageBox(_("The online calculation setup is not available yet."), _("Online") + wxS(" ") +
                     _("Calculation Setup"), wxOK | wxICON_INFORMATION, this);
        UpdateFnGrid();
    }
    wxString title;
    if (m_calc_data && m_calc_data->m_rangeSettings1)
        title = m_calc_data->m_rangeSettings1->GetTitle();
    m_label->SetLabel(title.empty() ? _("BP. Calc:") : _("BP") + wxS(": ") + title);
    m_fit_pending = true;
    FitGrid();
}

void CBPBarPanel::UpdateFnGrid()
{
    wxLogDebug("CBPBarPanel::UpdateFnGrid entered");
    m_calc_data = Record();
    BuildColumns(BPParameterShortNames(), MAX_COLUMNS);
    wxLogDebug("CBPBarPanel::UpdateFnGrid exited: numcolumn = %d, scroll_start_pos= %d", m_column_count,
               m_scroll_bar->GetThumbPosition());
}

void CBPBarPanel::UpdateFnValues()
{
    if (!m_calc_data)
        return;
    std::vector<double> values;
    if (!ShowLatestRow(values, m_last_beat))
        return;
    if (m_calc_data->m_exportMode == CKymOnlineCalcData::EXPORT_JOURNAL)
    {
        // After this display update, as an event posted to the frame would arrive.
        const int index = m_index;
        CallAfter([this, index] {
            auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
            if (!frame || !m_document)
                return;
            wxString text;
            m_document->GetDataModule().GetBPResultsLine(text, index);
            if (!text.empty())
                frame->AddTextToJournal(text);
        });
    }
    else if (m_calc_data->m_exportMode == CKymOnlineCalcData::EXPORT_FILE)
        ExportToFile(values);
}

bool CBPBarPanel::MayWriteTo(const wxString& path)
{
    if (path == m_confirmed_path)
        return true;
    if (path == m_refused_path)
        return false;
    const bool yes = Confirmation()
                         ? Confirmation()(this, path)
                         : wxMessageBox(wxString::Format(_("The online blood-pressure results of bar %d are to be "
                                                           "appended to the file\n%s\nnamed in the settings. "
                                                           "Append them there?"),
                                                         m_index + 1, path),
                                        _("Export to File"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    (yes ? m_confirmed_path : m_refused_path) = path;
    return yes;
}

void CBPBarPanel::ExportToFile(const std::vector<double>& values)
{
    const wxString path(m_calc_data->m_exportFile);
    // The path comes from a settings file: only a full path the user agreed to.
    if (path.empty() || !wxFileName(path).IsAbsolute() || !MayWriteTo(path))
        return;
    const auto& names = BPParameterShortNames();
    wxString text;
    const int columns = std::min(m_column_count, static_cast<int>(m_calc_data->m_selectedResults.size()));
    if (m_calc_data->m_switched_on == 1)
    {
        m_calc_data->m_switched_on = 2;
        for (int i = 0; i < columns; ++i)
        {
            const int c = m_calc_data->m_selectedResults[static_cast<size_t>(i)];
            text += (c >= 0 && static_cast<size_t>(c) < names.size() ? names[static_cast<size_t>(c)] : wxString())
                    + wxS(", ");
        }
        text += wxS("\r\n");
    }
    for (int i = 0; i < columns; ++i)
    {
        const int c = m_calc_data->m_selectedResults[static_cast<size_t>(i)];
        if (c >= 0 && static_cast<size_t>(c) < values.size())
            text += GeneralFormat(values[static_cast<size_t>(c)]);
        text += wxS(", ");
    }
    text += wxS("\r\n");
    wxFFile file;
    bool ok = false;
    {
        wxLogNull quiet;
        ok = file.Open(path, wxS("a")) && file.Write(text, wxConvUTF8) && file.Flush() && file.Close();
    }
    // A failed write is said once per file, not at every new result.
    if (!ok && path != m_failed_path)
        wxLogWarning(_("The online results could not be appended to \"%s\"."), path);
    m_failed_path = ok ? wxString() : path;
}

void CBPBarPanel::OnSetup(wxCommandEvent&)
{
    OnCalculationSetup(false);
    FitGrid();
}
