/*
 * Edits a working copy of a subject record on three notebook pages: general values, pairs of blood
 * pressures, and a grid of earlier tests that is only shown. LoadSubjectFromDocument copies the
 * record in; SetSubjectToDialog and GetSubjectFromDialog move it between the copy and the
 * controls, so typed values reach the copy only when the latter runs. SaveSubjectToDocument and
 * the calibration handler write the copy back to the document, while the two file handlers work on
 * the copy alone. The controls exist only after Create, which therefore has to come before any of
 * these calls.
 */
#include "analysis/SubjectDialog.h"

#include "acquisition/AcquisitionModule.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(cSubjectDialog, wxDialog);

wxBEGIN_EVENT_TABLE(cSubjectDialog, wxDialog)
    EVT_BUTTON(cSubjectDialog::ID_LOAD_SUBJECT, cSubjectDialog::OnLoadSubject)
    EVT_BUTTON(cSubjectDialog::ID_SAVE_SUBJECT, cSubjectDialog::OnSaveSubject)
    EVT_BUTTON(cSubjectDialog::ID_CALIBRATE_BP, cSubjectDialog::OnCalibrateBPSensor)
wxEND_EVENT_TABLE()

namespace
{
// Sizes the grid, the array returned by CellTexts and the label table in SetSubjectToDialog, so a
// new column means changing this count, a cell text and a label together.
constexpr int TABLE_COLUMNS = 19;
// The rows shown at the least. SetSubjectToDialog appends more for a longer history and blanks
// those it does not fill.
constexpr int TABLE_ROWS = 5;

wxString SubjectFileFilter()
{
    return _("Kymra Subject file (*.kymsub)|*.kymsub");
}

// Makes an integer field that runs from 0 to max and starts at 0, so a value nobody entered reads
// back as 0.
wxSpinCtrl* NewSpin(wxWindow* parent, wxWindowID id, int max)
{
    auto* spin = new wxSpinCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(80, -1), wxSP_ARROW_KEYS, 0, max, 0);
    SetFieldWidth(spin, 80);
    return spin;
}

// The 19 cell texts of one earlier test, in the table's column order.
std::array<wxString, TABLE_COLUMNS> CellTexts(const SubjectTimedData& t)
{
    // %g keeps six significant digits and drops trailing zeros: 72.50 becomes "72.5" and 1234567
    // becomes "1.23457e+06".
    auto i = [](int v) { return wxString::Format(wxS("%d"), v); };
    auto g = [](double v) { return wxString::Format(wxS("%g"), v); };
    // An invalid start time gives an empty cell, because wxDateTime must not be formatted while
    // invalid. The order here has to match the labels in SetSubjectToDialog; the compiler checks
    // neither against the other.
    return {t.m_start_time.IsValid() ? t.m_start_time.Format(wxS("%c")) : wxString(),
            i(t.m_age), g(t.m_height), g(t.m_weight), g(t.m_vo2_at_at), i(t.m_max_hr), i(t.m_hr_at_threshold),
            i(t.m_hr_at_base), g(t.m_vo2_max), g(t.m_vo2_at_base), g(t.m_vco2_max), g(t.m_vco2_at_threshold),
            g(t.m_vco2_at_base), g(t.m_mean_rer), g(t.m_mean_ree), g(t.m_mean_mets), g(t.m_mean_ve),
            i(t.m_hr_rec1), i(t.m_hr_rec2)};
}

// An index read from a file that the choice does not hold selects its first item.
void SelectIndex(wxChoice* choice, int index)
{
    // With the two entries of the sex choice, 1 selects the second, while 2 and -1 both fall back
    // to the first.
    choice->SetSelection(index >= 0 && static_cast<unsigned>(index) < choice->GetCount() ? index : 0);
}

// A float shown in an integer control keeps its whole part: 72.9 shows 72.
int WholePart(float v)
{
    // Casting NaN, infinity or a float beyond the range of int is undefined, so those give 0. The
    // bound of 2e9 stays below the largest int, 2147483647.
    return std::isfinite(v) && std::fabs(v) < 2e9f ? static_cast<int>(v) : 0;
}
} // namespace

// Creating the class by name through the wxWidgets macro needs this constructor. It opens no
// window, so Create has to follow before anything else is called.
cSubjectDialog::cSubjectDialog()
{
    Init();
}

cSubjectDialog::cSubjectDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                               const wxSize& size, long style)
{
    Init();
    // Only this constructor scales the size. Create takes its size as given, so a caller that
    // creates the dialog in two steps decides the scaling itself.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool cSubjectDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    // Stops the controls' command events at this dialog; otherwise they would travel on to the
    // parent, whose handlers might answer to the same numeric ids.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog"));
    CreateControls();
    // Fits the dialog to its contents and makes that its smallest size. It needs the finished
    // sizer from CreateControls, and the centring below needs the final size.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

cSubjectDialog::~cSubjectDialog() = default;

// Clears the pointers before Create fills them; run after Create, it would lose the controls. The
// subject and the recording start are left to their own default constructors.
void cSubjectDialog::Init()
{
    m_general_page = m_bp_page = nullptr;
    m_name_text = nullptr;
    m_age_spin = m_height_spin = m_weight_spin = m_max_hr_spin = nullptr;
    m_sex_label = nullptr;
    m_sex_choice = m_height_units_choice = m_weight_units_choice = nullptr;
    m_calibrate_button = nullptr;
    m_systolic_spins.fill(nullptr);
    m_diastolic_spins.fill(nullptr);
    m_metabolic_table = nullptr;
    m_document = nullptr;
}

// Stacks the file buttons, the notebook, which takes the spare height, and the OK and Cancel
// buttons. Controls on a page are children of that page, and wxWidgets parents delete their
// children, so the members only borrow them.
void cSubjectDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* files = new wxBoxSizer(wxHORIZONTAL);
    top->Add(files, 0, wxALL, 5);
    files->Add(new wxButton(this, ID_LOAD_SUBJECT, _("Load Subject")), 0, wxALL, 5);
    files->Add(new wxButton(this, ID_SAVE_SUBJECT, _("Save Subject")), 0, wxALL, 5);

    auto* notebook = new wxNotebook(this, ID_NOTEBOOK);
    top->Add(notebook, 1, wxEXPAND | wxALL, 5);

    // General
    m_general_page = new wxPanel(notebook, ID_GENERAL_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    m_general_page->SetSizer(grid);
    // Cells of the two-column grid fill in the order of the Add calls, so both windows of a line
    // are added together: the left one pushed against its field, the field at its natural width.
    auto row = [&](wxWindow* left, wxWindow* right) {
        grid->Add(left, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(right, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    };
    m_name_text = new wxTextCtrl(m_general_page, ID_NAME, wxString(), wxDefaultPosition,
                                 wxSize(ScaledPixels(250), -1));
    row(new wxStaticText(m_general_page, ID_NAME_LABEL, _("Name")), m_name_text);
    m_age_spin = NewSpin(m_general_page, ID_AGE, 200);
    row(new wxStaticText(m_general_page, ID_AGE_LABEL, _("Age")), m_age_spin);
    m_sex_label = new wxStaticText(m_general_page, ID_SEX_LABEL, _("Sex"));
    m_sex_choice = new wxChoice(m_general_page, ID_SEX);
    // The index is what the subject stores, 0 for the first entry and 1 for the second. Reordering
    // the entries would change the meaning of subjects already stored.
    m_sex_choice->Append(_("Male"));
    m_sex_choice->Append(_("Female"));
    m_sex_choice->SetSelection(0);
    row(m_sex_label, m_sex_choice);
    // The unit choice stands where other rows have their label. Its index is stored beside the
    // number, 0 for cm and 1 for in, so here too the order of the entries must hold; the weight
    // row below works the same way.
    m_height_units_choice = new wxChoice(m_general_page, ID_HEIGHT_UNITS);
    m_height_units_choice->Append(_("Height (cm)"));
    m_height_units_choice->Append(_("Height (in)"));
    m_height_units_choice->SetSelection(0);
    m_height_spin = NewSpin(m_general_page, ID_HEIGHT, 500);
    row(m_height_units_choice, m_height_spin);
    m_weight_units_choice = new wxChoice(m_general_page, ID_WEIGHT_UNITS);
    m_weight_units_choice->Append(_("Weight (kg)"));
    m_weight_units_choice->Append(_("Weight (lbs)"));
    m_weight_units_choice->SetSelection(0);
    m_weight_spin = NewSpin(m_general_page, ID_WEIGHT, 1000);
    row(m_weight_units_choice, m_weight_spin);
    m_max_hr_spin = NewSpin(m_general_page, ID_MAX_HR, 1000);
    row(new wxStaticText(m_general_page, wxID_STATIC, _("Max") + wxS(" ") + _("Heart Rate") + wxS(" ") + _("(bpm)")),
        m_max_hr_spin);
    notebook->AddPage(m_general_page, _("General"));

    // BP
    m_bp_page = new wxPanel(notebook, ID_BP_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* bp = new wxBoxSizer(wxVERTICAL);
    m_bp_page->SetSizer(bp);
    bp->Add(new wxStaticText(m_bp_page, wxID_STATIC,
                             _("3 Systolic and Diastolic values are required to calibrate the continous NIBP sensor")),
            0, wxEXPAND | wxALL, 5);
    // Three rows of six cells hold 18 items: label, spin and unit for the systolic value, then the
    // same for the diastolic one. A larger BP_PAIRS would need more rows here.
    auto* pairs = new wxFlexGridSizer(3, 6, 0, 0);
    bp->Add(pairs, 0, wxALL, 5);
    for (size_t n = 0; n < CSubject::BP_PAIRS; ++n)
    {
        const int number = static_cast<int>(n) + 1;
        const int centred = wxALIGN_CENTER_VERTICAL | wxALL;
        pairs->Add(new wxStaticText(m_bp_page, wxID_STATIC, _("Systolic") + wxString::Format(wxS(" #%d"), number)), 0,
                   wxALIGN_RIGHT | centred, 5);
        // The systolic spins share one id, and so do the diastolic ones. A search by id would find
        // only the first, so the arrays are the way to reach a certain pair.
        m_systolic_spins[n] = NewSpin(m_bp_page, ID_SYSTOLIC, 500);
        pairs->Add(m_systolic_spins[n], 0, centred, 5);
        pairs->Add(new wxStaticText(m_bp_page, wxID_STATIC, _("mmHg")), 0, centred, 5);
        pairs->Add(new wxStaticText(m_bp_page, wxID_STATIC, _("Diastolic") + wxString::Format(wxS(" #%d"), number)),
                   0, wxALIGN_RIGHT | centred, 5);
        m_diastolic_spins[n] = NewSpin(m_bp_page, ID_DIASTOLIC, 500);
        pairs->Add(m_diastolic_spins[n], 0, centred, 5);
        pairs->Add(new wxStaticText(m_bp_page, wxID_STATIC, _("mmHg")), 0, centred, 5);
    }
    m_calibrate_button = new wxButton(m_bp_page, ID_CALIBRATE_BP, _("Calibrate BP Sensor"));
    bp->Add(m_calibrate_button, 0, wxALL, 5);
    notebook->AddPage(m_bp_page, _("BP"));

    // Metabolic
    auto* metabolic = new wxPanel(notebook, ID_METABOLIC_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* table = new wxBoxSizer(wxVERTICAL);
    metabolic->SetSizer(table);
    m_metabolic_table = new wxGrid(metabolic, ID_METABOLIC_TABLE, wxDefaultPosition,
                                   wxSize(ScaledPixels(200), ScaledPixels(150)),
                                   wxSUNKEN_BORDER | wxHSCROLL | wxVSCROLL);
    m_metabolic_table->SetDefaultColSize(100);
    m_metabolic_table->SetDefaultRowSize(25);
    m_metabolic_table->SetColLabelSize(25);
    m_metabolic_table->SetRowLabelSize(40);
    m_metabolic_table->CreateGrid(TABLE_ROWS, TABLE_COLUMNS, wxGrid::wxGridSelectCells);
    table->Add(m_metabolic_table, 1, wxEXPAND | wxALL, 5);
    notebook->AddPage(metabolic, _("Metabolic"));

    // No handler in this class copies the controls on OK. The caller has to call
    // SaveSubjectToDocument after the dialog returns wxID_OK; on Cancel it simply doesn't.
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
}

// Shows the working copy in the controls and overwrites what was typed there. Edits that should
// survive have to be taken with GetSubjectFromDialog first.
void cSubjectDialog::SetSubjectToDialog()
{
    // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
    // typing.
    m_name_text->ChangeValue(m_subject.m_name);
    m_age_spin->SetValue(m_subject.m_age);
    SelectIndex(m_sex_choice, m_subject.m_sex);
    m_height_spin->SetValue(WholePart(m_subject.m_height));
    SelectIndex(m_height_units_choice, m_subject.m_height_units);
    m_weight_spin->SetValue(WholePart(m_subject.m_weight));
    SelectIndex(m_weight_units_choice, m_subject.m_weight_units);
    m_max_hr_spin->SetValue(m_subject.m_max_hr);
    for (size_t n = 0; n < CSubject::BP_PAIRS; ++n)
    {
        m_systolic_spins[n]->SetValue(m_subject.m_bp_systolic[n]);
        m_diastolic_spins[n]->SetValue(m_subject.m_bp_diastolic[n]);
    }

    wxGrid* grid = m_metabolic_table;
    // A cell editor still open would write its old text into its cell when it closes, so it is
    // closed before the cells are filled.
    if (grid->IsCellEditControlEnabled())
        grid->DisableCellEditControl();
    const int records = static_cast<int>(m_subject.m_history.size());
    // Rows are added but not removed. A history of 8 grows the grid from 5 rows to 8; a subject
    // with 2 tests loaded afterwards leaves 8 rows, and the last loop blanks rows 2 to 7.
    if (grid->GetNumberRows() < records)
        grid->AppendRows(records - grid->GetNumberRows());
    // Same order as the values in CellTexts: index 4, "AT", stands over m_vo2_at_at, and index 13,
    // "RER", over m_mean_rer.
    static const char* const labels[TABLE_COLUMNS] = {
        "Time",   "Age",         "Height",           "Weight",      "AT",  "Max HR", "HR @ Threshold",
        "HR @ Base", "VO2 Max",  "VO2 @ Base",       "VCO2 Max",    "VCO2 @ Threshold", "VCO2 @ Base",
        "RER",    "REE",         "METS",             "VE",          "HR @ Rec1", "HR @ Rec2"};
    for (int c = 0; c < TABLE_COLUMNS; ++c)
        grid->SetColLabelValue(c, wxString::FromUTF8(labels[c]));
    for (int r = 0; r < records; ++r)
    {
        const auto texts = CellTexts(m_subject.m_history[static_cast<size_t>(r)]);
        for (int c = 0; c < TABLE_COLUMNS; ++c)
            grid->SetCellValue(r, c, texts[static_cast<size_t>(c)]);
    }
    for (int r = records; r < grid->GetNumberRows(); ++r)
        for (int c = 0; c < TABLE_COLUMNS; ++c)
            grid->SetCellValue(r, c, wxString());
    // GetSubjectFromDialog does not read the grid, so text typed there would be lost.
    grid->EnableEditing(false);
}

// Takes over all values but the history, which stays in m_subject as it was loaded. Height and
// weight come from integer controls and are stored as whole floats.
void cSubjectDialog::GetSubjectFromDialog()
{
    m_subject.m_name = m_name_text->GetValue();
    m_subject.m_age = m_age_spin->GetValue();
    m_subject.m_sex = m_sex_choice->GetSelection();
    m_subject.m_height = static_cast<float>(m_height_spin->GetValue());
    m_subject.m_height_units = m_height_units_choice->GetSelection();
    m_subject.m_weight = static_cast<float>(m_weight_spin->GetValue());
    m_subject.m_weight_units = m_weight_units_choice->GetSelection();
    m_subject.m_max_hr = m_max_hr_spin->GetValue();
    for (size_t n = 0; n < CSubject::BP_PAIRS; ++n)
    {
        m_subject.m_bp_systolic[n] = m_systolic_spins[n]->GetValue();
        m_subject.m_bp_diastolic[n] = m_diastolic_spins[n]->GetValue();
    }
}

// Copies the subject but keeps the document itself by address, for the calibration handler. The
// document must therefore outlive the use of this dialog.
void cSubjectDialog::LoadSubjectFromDocument(CVgfDocument& document)
{
    m_document = &document;
    m_subject = document.GetSubject();
    // Needed by OnLoadSubject, which hands it to the subject's file reader; until this line has
    // run the time is invalid.
    m_recording_start = document.GetDataModule().GetStartTime();
    // The button depends on the acquisition device. Once hidden it is not shown again by this
    // class, and Layout closes the gap it leaves on the page.
    if (!document.GetDataModule().GetAcquisitionModule().SupportsBPCalibration())
    {
        m_calibrate_button->Hide();
        m_bp_page->Layout();
    }
    SetSubjectToDialog();
}

// Reads the controls first, then replaces the document's whole subject, history included. Changes
// made to the document's subject since it was copied would be overwritten.
void cSubjectDialog::SaveSubjectToDocument(CVgfDocument& document)
{
    GetSubjectFromDialog();
    document.GetSubject() = m_subject;
}

void cSubjectDialog::OnLoadSubject(wxCommandEvent&)
{
    wxFileDialog chooser(this, _("Subject Data"), wxString(), wxString(), SubjectFileFilter(),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxString error;
    // A file that is no subject file leaves what the user typed.
    if (!m_subject.LoadFile(chooser.GetPath(), m_recording_start, error))
    {
        wxMessageBox(error, _("Subject Data"), wxOK | wxICON_ERROR, this);
        return;
    }
    // From here the copy holds the file's subject. The document keeps its own until the copy is
    // written back.
    SetSubjectToDialog();
}

void cSubjectDialog::OnSaveSubject(wxCommandEvent&)
{
    // The controls are read before the chooser opens because the typed name is proposed as the
    // file name. Cancelling the chooser writes no file, but the copy already has the typed values.
    GetSubjectFromDialog();
    wxFileDialog chooser(this, _("Subject Data"), wxString(), m_subject.m_name, SubjectFileFilter(),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxString path = chooser.GetPath();
    // "subject1" is saved as "subject1.kymsub", while a name that brings its own extension is kept
    // as it is.
    if (wxFileName(path).GetExt().empty())
        path += wxS(".kymsub");
    wxString error;
    if (!m_subject.SaveFile(path, error))
        wxMessageBox(error, _("Subject Data"), wxOK | wxICON_ERROR, this);
}

void cSubjectDialog::OnCalibrateBPSensor(wxCommandEvent&)
{
    // The calibration reads its input from the document's subject and leaves
    // its table there, so the pairs typed here go to the document first.
    GetSubjectFromDialog();
    if (!m_document)
        return;
    m_document->GetSubject() = m_subject;
    m_document->GetDataModule().GetAcquisitionModule().CalibrateBPSensor();
    // Fetches the table the calibration left. Without this the next SaveSubjectToDocument would
    // put the older copy back over it.
    m_subject = m_document->GetSubject();
}
