/*
 * Builds the form for one computed channel and moves its values between the controls and the entry
 * of the settings list picked by an index. SetSettings loads the entry and remembers index and
 * source channel; GetSettings later writes to the entry at that remembered index, so it depends on
 * SetSettings having run. The sixteen marks travel as one string in which a separator closes each
 * row's text, which makes the position in the string the row number.
 */
#include "channelfunctions/RightResponseDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"
#include "shared/GridAdapter.h"

#include <algorithm>
#include <map>

#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CRightResponseDialog, wxDialog);

namespace
{
// Filter handed to the channel list: both ends count, so 96 and 99 pass while 95 and 100 do not.
bool IsResponseInput(int channel)
{
    return channel >= CRightResponseDialog::FIRST_INPUT && channel <= CRightResponseDialog::LAST_INPUT;
}
} // namespace

// Makes no window: the control pointers stay null until Create has run, so SetSettings must not be
// called before it.
CRightResponseDialog::CRightResponseDialog() = default;

CRightResponseDialog::CRightResponseDialog(wxWindow* parent, int id, const wxString& title, const wxSize& size,
                                           long style)
{
    // Called in this constructor's body, where a virtual call already reaches this class's
    // CreateControls; from a base constructor it would not.
    CreateSetup(parent, id, title, size, style);
}

bool CRightResponseDialog::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    return CreateSetup(parent, id, title, size, style);
}

wxString CRightResponseDialog::DefaultTitle()
{
    return _("Correct Response Dialog");
}

void CRightResponseDialog::CreateControls()
{
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(channelRow, 0, wxEXPAND | wxALL, 5);
    channelRow->Add(new wxStaticText(this, wxID_STATIC, _("Response") + wxS(" ") + _("Channel")), 0, centred, 5);
    m_response_choice = new wxChoice(this, ID_RESPONSE_CHANNEL);
    channelRow->Add(m_response_choice, 0, centred, 5);

    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Enter the Mark corresponding to the stimulus\nnext to the Row for the Digital Input "
                                "that is \nthe correct response for that stimulus")),
             0, wxALL, 5);

    m_mark_grid = new CGridAdapter(this, ID_MARK_GRID, wxDefaultPosition,
                                   wxSize(ScaledPixels(250), ScaledPixels(200)), wxBORDER_NONE | wxWANTS_CHARS);
    m_mark_grid->SetMinSize(wxSize(ScaledPixels(250), ScaledPixels(200)));
    top->Add(m_mark_grid, 1, wxEXPAND | wxALL, 5);

    // GTK's spin buttons leave no room for the number at 80 pixels.
    const wxSize spinSize(std::max(ScaledPixels(80), 130), -1);
    auto* limitRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(limitRow, 0, wxEXPAND | wxALL, 5);
    limitRow->Add(new wxStaticText(this, wxID_STATIC, _("Time limit")), 0, centred, 5);
    m_time_limit_spin = new wxSpinCtrl(this, ID_TIME_LIMIT, wxS("10"), wxDefaultPosition, spinSize, wxSP_ARROW_KEYS,
                                       0, 10000, 10);
    limitRow->Add(m_time_limit_spin, 0, centred, 5);
    limitRow->Add(new wxStaticText(this, wxID_STATIC, _("ms")), 0, centred, 5);

    auto* pulseRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(pulseRow, 0, wxEXPAND | wxALL, 5);
    pulseRow->Add(new wxStaticText(this, wxID_STATIC, _("Output Pulse Width =")), 0, centred, 5);
    // The range starts at 1, unlike the time limit above, which accepts 0.
    m_pulse_width_spin = new wxSpinCtrl(this, ID_PULSE_WIDTH, wxS("10"), wxDefaultPosition, spinSize,
                                        wxSP_ARROW_KEYS, 1, 1000, 10);
    pulseRow->Add(m_pulse_width_spin, 0, centred, 5);
    pulseRow->Add(new wxStaticText(this, wxID_STATIC, _("ms")), 0, centred, 5);

    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CRightResponseDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    // Stored before the range check, so after an index outside the list GetSettings meets the same
    // index and also leaves the settings alone.
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const CCompChannelSettings& definition = list[static_cast<size_t>(index)];

    std::map<int, wxString> titles;
    settings.GetChannelTitleMap(titles);
    // Kept as the fallback that GetSettings passes to the filler when it asks for the selected
    // channel.
    m_stored_channel = definition.m_sourceChannels[0];
    m_filler.Fill(*m_response_choice, titles, m_stored_channel, CChannelListFiller::Policy::FirstLine,
                  IsResponseInput);
    // The placeholder goes into the control only, not into the filler's channel list. GetSettings
    // tests that list for emptiness again and so never looks up a channel for this line.
    if (m_filler.GetChannels().empty())
    {
        m_response_choice->Append(_("Digital Input"));
        m_response_choice->SetSelection(0);
    }

    // The spin controls hold whole numbers: a stored 12.7 shows as 12, and accepting the dialog
    // writes 12 back.
    m_time_limit_spin->SetValue(TruncateToInt32(definition.m_parameters[0]));
    m_pulse_width_spin->SetValue(TruncateToInt32(definition.m_parameters[1]));

    m_mark_grid->SetTableSize(ROWS, 1);
    // Wide enough for the corner label in any language.
    m_mark_grid->SetCornerLabelValue(_("Digital Input"));
    {
        // The inner block ends the life of the device context before the grid is changed further.
        wxClientDC dc(m_mark_grid);
        dc.SetFont(m_mark_grid->GetLabelFont());
        m_mark_grid->SetRowLabelSize(std::max(75, dc.GetTextExtent(m_mark_grid->GetCornerLabelValue()).x + 10));
    }
    m_mark_grid->SetColSize(0, 175);
    m_mark_grid->SetColLabelValue(0, _("Stimulus Mark"));
    m_mark_grid->NumberRowLabels();

    // Pieces between separators, an empty one included; the separator after
    // the last piece closes it.
    const wxString& formula = definition.m_expression;
    // With | standing for the separator, "5||7|" puts 5 in row 0, nothing in row 1 and 7 in row 2,
    // as start moves 0, 2, 3, 5 and then meets the length. Pieces after the sixteenth are not
    // read.
    int row = 0;
    size_t start = 0;
    while (row < ROWS && start < formula.length())
    {
        size_t end = formula.find(SEPARATOR, start);
        // A last piece without its separator runs to the end of the string; start then passes the
        // length and ends the loop.
        if (end == wxString::npos)
            end = formula.length();
        m_mark_grid->SetCellText(row++, 0, formula.substr(start, end - start));
        start = end + 1;
    }
    // Rows without a piece are blanked explicitly, so a second call leaves no marks of an earlier
    // channel behind.
    while (row < ROWS)
        m_mark_grid->SetCellText(row++, 0, wxString());
}

void CRightResponseDialog::GetSettings(CAcquisitionSettings& settings)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(
            wxString::Format(wxS("CRightResponseDialog::GetSettings: m_cur_ch_index = %d \n"), m_index));
    // The index is checked again because the list given here may be shorter than the one
    // SetSettings saw.
    auto& list = settings.GetCompChannelSettings();
    if (m_index < 0 || static_cast<size_t>(m_index) >= list.size())
        return;
    CCompChannelSettings& definition = list[static_cast<size_t>(m_index)];

    // With no digital input in use the single line stands for the first one.
    definition.m_sourceChannels[0] =
        m_filler.GetChannels().empty() ? FIRST_INPUT : m_filler.Selected(*m_response_choice, m_stored_channel);
    definition.m_parameters[0] = m_time_limit_spin->GetValue();
    definition.m_parameters[1] = m_pulse_width_spin->GetValue();

    // Brings a mark still open in the cell editor into the table, which the loop below reads.
    m_mark_grid->CommitEdit();
    // Empty rows add their separator too. A mark in row 2 alone is stored as two separators, the
    // mark and fourteen more, and so returns to row 2 on loading.
    wxString formula;
    for (int row = 0; row < ROWS; ++row)
        formula << m_mark_grid->GetCellValue(row, 0) << SEPARATOR;
    definition.m_expression = formula;
}

int CRightResponseDialog::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index)
{
    CRightResponseDialog dialog(parent);
    // The base class must be named: the static three-argument Edit of this class hides the
    // inherited one, and a plain call with two arguments would not compile.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
