/*
 * Builds the modal table in which lactate samples are typed and turns its rows into a map from
 * time to lactate. The constructor with a parent runs Create, which has CreateControls build the
 * grid and buttons and then fits and centres the window; GetLactateData reads the cells once the
 * user is done. The grid pointer is the state they share: it is null until CreateControls has run,
 * and reading before that gives an empty map.
 */
#include "analysis/metabolic/AddLactateDataDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/settings.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>

wxIMPLEMENT_DYNAMIC_CLASS(CAddLactateDataDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CAddLactateDataDialog, wxDialog)
wxEND_EVENT_TABLE()

namespace
{
// The number a cell begins with, read as the user's locale writes numbers; a
// cell that does not begin with a number, or reads as infinity or not a
// number, counts as 0.
double CellNumber(const wxString& text)
{
    // The named buffer keeps the converted bytes alive while strtod reads through their pointer.
    const wxScopedCharBuffer bytes = text.mb_str();
    const double value = bytes.data() ? std::strtod(bytes.data(), nullptr) : 0.0;
    // A number too large for a double, such as 1e999, comes back from strtod as infinity and so
    // becomes 0, which GetLactateData then drops.
    return std::isfinite(value) ? value : 0.0;
}
} // namespace

CAddLactateDataDialog::CAddLactateDataDialog()
{
    Init();
}

CAddLactateDataDialog::CAddLactateDataDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CAddLactateDataDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog"));
    CreateControls();
    // The window shrinks or grows to what the sizer needs and cannot be made smaller, so the
    // centring has to follow.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CAddLactateDataDialog::Init()
{
    m_grid = nullptr;
}

void CAddLactateDataDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Enter the time from start of Test and the lactate value")), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    m_grid = new wxGrid(this, ID_GRID, wxDefaultPosition, wxSize(200, ScaledPixels(290)),
                        wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    m_grid->SetDefaultColSize(75);
    m_grid->SetDefaultRowSize(25);
    m_grid->SetColLabelSize(25);
    m_grid->SetRowLabelSize(25);
    // The columns exist from here on, so the labels and widths are set after this call.
    m_grid->CreateGrid(ROWS, 3, wxGrid::wxGridSelectCells);
    m_grid->SetColLabelValue(0, _("Time(min)"));
    m_grid->SetColLabelValue(1, _("Time(sec)"));
    m_grid->SetColLabelValue(2, _("Lactate (mmol/L)"));
    // A label wider than its column (the lactate's unit) widens the column,
    // and the table the dialog: no heading is cut.
    int width = m_grid->GetRowLabelSize() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_grid) + 4;
    for (int c = 0; c < m_grid->GetNumberCols(); ++c)
    {
        const int least = m_grid->GetColSize(c);
        m_grid->AutoSizeColLabelSize(c);
        // Fitting to the label may also narrow a column, hence the larger of the two: a label
        // needing 60 leaves 75, one needing 110 gives 110.
        m_grid->SetColSize(c, std::max(least, m_grid->GetColSize(c)));
        width += m_grid->GetColSize(c);
    }
    m_grid->SetMinSize(wxSize(std::max(width, 200), ScaledPixels(290)));
    top->Add(m_grid, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

std::map<float, double> CAddLactateDataDialog::GetLactateData() const
{
    std::map<float, double> lactate;
    if (!m_grid)
        return lactate;
    // A cell still being edited holds the text the user sees.
    m_grid->SaveEditControlValue();
    for (int row = 0; row < m_grid->GetNumberRows(); ++row)
    {
        const wxString lactateText = m_grid->GetCellValue(row, 2);
        // A blank lactate skips the row whatever its times hold, while a blank minute or second
        // cell just counts as 0.
        if (lactateText.empty())
            continue;
        const double minutes = CellNumber(m_grid->GetCellValue(row, 0));
        const double seconds = CellNumber(m_grid->GetCellValue(row, 1));
        const double value = CellNumber(lactateText);
        // 2 minutes and 30 seconds give the key 150.
        const double time = seconds + 60.0 * minutes;
        if (!(value > 0.0) || !(time > 0.0))
            continue;
        lactate[static_cast<float>(time)] = value;
    }
    return lactate;
}
