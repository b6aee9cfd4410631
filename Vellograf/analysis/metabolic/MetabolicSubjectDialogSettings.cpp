// The metabolic test set-up's filling from the document, its read-back and its
// buttons.
#include "analysis/metabolic/MetabolicSubjectDialog.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/OnlineMBSetupDlg.h"
#include "shared/SetupDialogBase.h"
#include "datamodule/DataModule.h"
#include "devices/ju366/KymJU366Device.h"
#include "document/VgfDocument.h"
#include "foundation/CLocaleTextInputStream.h"
#include "metabolic/OnlineMCGraphSetupData.h"
#include "shared/DialogScale.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Default scales of the graph rows (result indices 4 to 20).
constexpr double GRAPH_DEFAULT_MAX[CMetabolicSubjectDialog::GRAPH_ROWS] = {
    80, 80, 1.5, 4000, 2000, 100, 100, 4000, 21, 10, 200, 1000, 200, 20, 10, 100000, 10};
// Paired with the maxima by row, where row r stands for result r + 4: row 2 runs from 0.5 to 1.5,
// row 8 from 11 to 21 and row 12 from 50 to 200. A new row needs a value in both lists, since a
// missing initialiser would silently become 0.
constexpr double GRAPH_DEFAULT_MIN[CMetabolicSubjectDialog::GRAPH_ROWS] = {0, 0, 0.5, 0, 0, 0,  0, 0, 11,
                                                                           0, 0, 0,   50, 0, 0, 0, 0};
// Colours offered in the Color column; any colour text the toolkit reads is taken too.
const char* const GRAPH_COLOURS[] = {"Black", "Red",    "Green", "Blue",       "Cyan",      "Magenta",
                                     "Yellow", "Orange", "Brown", "Dark Green", "Navy",      "Purple",
                                     "Grey",  "Pink",   "Gold",  "Sky Blue",   "Dark Grey", "White"};

// Double to int as a C cast truncates, kept within int's range.
int Truncated(double value)
{
    // Casting a NaN, an infinity or a number outside int's range is undefined in C++, so those are
    // dealt with before the cast. Thus 70.9 gives 70, -3.7 gives -3, 1e12 gives 2147483647 and NaN
    // gives 0.
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

// The record's slot when it holds it, else the fallback.
int32_t Slot(const std::vector<int32_t>& list, size_t slot, int32_t fallback)
{
    // Stored lists may be shorter than CHANNEL_SLOTS. With five entries, slot 8 is absent and
    // yields the fallback, while a stored -1 is returned as it is.
    return slot < list.size() ? list[slot] : fallback;
}

// A colour text of the table: a toolkit colour text, or one of the offered names
// in the user's language.
wxColour ParseColour(const wxString& text)
{
    wxColour colour;
    // The toolkit's own reading comes first, covering English names and forms such as #FF8000. The
    // loop after it matches translated names without regard to case and then sets the colour by
    // the English name, the one the toolkit knows.
    if (colour.Set(text.Strip(wxString::both)))
        return colour;
    for (const char* name : GRAPH_COLOURS)
        if (text.Strip(wxString::both).IsSameAs(wxGetTranslation(name), false) && colour.Set(name))
            return colour;
    // Text that nothing can read becomes black, the colour a fresh row starts with, and the user
    // gets no message.
    return *wxBLACK;
}

// The table's colour text of a colour: the offered name when it is one of
// those, else the toolkit's name when it has one, else its CSS form.
wxString ColourText(const wxColour& colour)
{
    // Compares colours and not names, so a stored colour comes back as the translated entry of the
    // list. Whatever is returned here must be readable by ParseColour, because the cell text is
    // all that ReadGraphTable has to go by.
    for (const char* name : GRAPH_COLOURS)
        if (wxColour(name) == colour)
            return wxGetTranslation(name);
    return colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX);
}

// Takes the cell as a number with a decimal point whatever the user's locale, and only if the
// whole text is one: " 1.5 " gives 1.5, while "12 %", "1,5" and an empty cell give 0.
// LeadingPercent is more lenient and reads just the start.
double SubjectCellNumber(const wxString& text)
{
    double value = 0.0;
    return text.Strip(wxString::both).ToCDouble(&value) && std::isfinite(value) ? value : 0.0;
}
} // namespace

std::vector<wxString> CMetabolicSubjectDialog::OfferedColourNames()
{
    return std::vector<wxString>(std::begin(GRAPH_COLOURS), std::end(GRAPH_COLOURS));
}

int CMetabolicSubjectDialog::AcsmMaxHeartRate(int age)
{
    // Age 45 gives 207 - 31.5 = 175.5, which is cut to 175 and not rounded up.
    return Truncated(207.0 - 0.7 * age);
}

double CMetabolicSubjectDialog::LeadingPercent(const wxString& text, double fallback)
{
    // Checks by hand that a number starts the text, since the conversion's result alone could not
    // tell "0" from text without a number. Blanks and one sign are skipped, then a digit or a
    // point followed by a digit must come: "12.5 %" and ".5" pass, while "", "-" and "abc" give
    // the fallback.
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const bool digit = i < text.length() && wxIsdigit(text[i]);
    const bool point = i + 1 < text.length() && text[i] == '.' && wxIsdigit(text[i + 1]);
    if (!digit && !point)
        return fallback;
    return CLocaleStringToDouble(text, wxT('.'));
}

std::array<int, 3> CMetabolicSubjectDialog::DetectGasChannels(const std::map<int, wxString>& titles)
{
    // The order of the returned array: SetupDialog reads entries 0, 1 and 2 as O2, CO2 and volume.
    enum
    {
        O2,
        CO2,
        VOLUME
    };
    // While the titles are scanned, -1 marks a role as still open; it cannot be 0, because 0 is a
    // valid channel.
    std::array<int, 3> found{-1, -1, -1};
    // Contains is case-sensitive, which is why the word lists carry two spellings.
    const auto hasAny = [](const wxString& title, std::initializer_list<const char*> parts) {
        for (const char* part : parts)
            if (title.Contains(part))
                return true;
        return false;
    };
    // The map runs in rising channel number, so the lowest matching channel gets the role, and the
    // else-if chain gives a channel one role at most. Titles 0 "Flow vol", 1 "CO2" and 2 "O2"
    // yield {2, 1, 0}.
    for (const auto& [channel, title] : titles)
    {
        // Volume first, then CO2 before O2, so that a CO2 channel is not the O2
        // one while the CO2 role is open.
        if (found[VOLUME] < 0 && hasAny(title, {"vol", "Vol"}))
            found[VOLUME] = channel;
        else if (found[CO2] < 0 && hasAny(title, {"CO2", "co2", "dioxide"}))
            found[CO2] = channel;
        else if (found[O2] < 0 && hasAny(title, {"O2", "o2", "oxy", "Oxy"}))
            found[O2] = channel;
    }
    for (int& channel : found)
        channel = std::max(channel, 0);
    return found;
}

int CMetabolicSubjectDialog::Edit(wxWindow* parent, CVgfDocument& document, int kind)
{
    // May be null. The dialog is then still shown, but OK writes nothing back.
    CKymOnlineCalcData* record = document.GetDataModule().GetOnlineCalcData(kind);
    CMetabolicSubjectDialog dialog(parent, ID_DIALOG, Caption(), wxDefaultPosition, wxSize(500, 500),
                                   wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    // Must come before ShowModal, as it fills the pages, may remove the hardware page and fits the
    // window again.
    dialog.SetupDialog(&document, kind);
    const int result = dialog.ShowModal();
    // The controls can still be read after ShowModal, because the dialog lives on the stack until
    // this function returns.
    if (result == wxID_OK && record)
        dialog.GetSettings(*record);
    return result;
}

void CMetabolicSubjectDialog::SetSubjectToDialog()
{
    m_name->SetValue(m_subject.m_name);
    m_age->SetValue(m_subject.m_age);
    m_sex->SetSelection(m_subject.m_sex == 1 ? 1 : 0);
    m_weight_units->SetSelection(m_subject.m_weight_units == 1 ? 1 : 0);
    // Here the weight is already in the subject's own unit and is shown without conversion, unlike
    // the kilograms in the analysis parameters. The spin box holds whole numbers, so 70.5 appears
    // as 70.
    m_weight->SetValue(Truncated(m_subject.m_weight));
    m_height_units->SetSelection(m_subject.m_height_units == 1 ? 1 : 0);
    m_height->SetValue(Truncated(m_subject.m_height));
    m_max_hr->SetValue(m_subject.m_max_hr);
}

// Changes only the dialog's copy; the document's subject is replaced at the end of GetSettings.
// Protocol and blood pressure are not handled here but kept in the analysis settings.
void CMetabolicSubjectDialog::GetSubjectFromDialog()
{
    m_subject.m_name = m_name->GetValue();
    m_subject.m_age = m_age->GetValue();
    m_subject.m_sex = m_sex->GetSelection() == 1 ? 1 : 0;
    m_subject.m_weight_units = m_weight_units->GetSelection() == 1 ? 1 : 0;
    m_subject.m_weight = static_cast<float>(m_weight->GetValue());
    m_subject.m_height_units = m_height_units->GetSelection() == 1 ? 1 : 0;
    m_subject.m_height = static_cast<float>(m_height->GetValue());
    m_subject.m_max_hr = m_max_hr->GetValue();
}

void CMetabolicSubjectDialog::SetupDialog(CVgfDocument* document, int kind)
{
    m_kind = kind;
    m_document = document;
    if (!m_document)
        return;
    CDataModule& module = m_document->GetDataModule();
    // A copy, so Cancel leaves the document's subject as it was. It is shown first, and the stored
    // analysis settings further down then overwrite the fields they also hold, so the order
    // decides which source wins.
    m_subject = m_document->GetSubject();
    SetSubjectToDialog();

    // The analyser's commands only where a recorder can take them: one with
    // plug-in sensor modules, or a gas analyser of its own.
    CAcquisitionModule& acquisition = module.GetAcquisitionModule();
    const bool sensors = acquisition.GetOstraEnabled() != 0 ||
                         CKymJU366Device::IsGasAnalyserModel(acquisition.GetPrimaryModel());
    if (sensors && m_document->IsRecordingEnabled(false))
        m_pump_speed->SetValue(acquisition.GetPumpSpeed());
    else if (m_hardware_page)
    {
        // Looked up by pointer and not by a fixed position. DeletePage destroys the page with all
        // its controls.
        const int page = m_notebook->FindPage(m_hardware_page);
        if (page != wxNOT_FOUND)
            m_notebook->DeletePage(static_cast<size_t>(page));
        // The page's controls are gone as well, so these pointers must be cleared too; the two
        // hardware handlers test them before use.
        m_hardware_page = nullptr;
        m_cal_gas_o2 = m_cal_gas_co2 = nullptr;
        m_pump_speed = nullptr;
    }

    m_calculations->Clear();
    std::map<int, wxString> titles;
    m_document->GetChannelTitleMap(titles);
    const std::array<int, 3> detected = DetectGasChannels(titles);

    const CKymOnlineCalcData* record = module.GetOnlineCalcData(m_kind);
    // Also a copy: everything read or changed in m_analysis stays inside the dialog until
    // GetSettings hands it back.
    m_analysis = module.GetOfflineCalcData(MIXING_CHAMBER_ANALYSIS);
    const std::vector<int32_t>& ch = m_analysis.m_channels;
    // Boxes and slots are numbered differently, for example BOX_CO2 is 0 but SLOT_CO2 is 1, so
    // each pair is written out. With an empty stored list the three gas boxes take the channels
    // found by title and the other five get -1, which selects "None".
    std::array<int, BOX_COUNT> chosen{};
    chosen[BOX_O2] = Slot(ch, SLOT_O2, detected[0]);
    chosen[BOX_CO2] = Slot(ch, SLOT_CO2, detected[1]);
    chosen[BOX_VOLUME] = Slot(ch, SLOT_VOLUME, detected[2]);
    chosen[BOX_HEART_RATE] = Slot(ch, SLOT_HEART_RATE, -1);
    chosen[BOX_ENERGY] = Slot(ch, SLOT_ENERGY, -1);
    chosen[BOX_RESP_RATE] = Slot(ch, SLOT_RESP_RATE, -1);
    chosen[BOX_CADENCE] = Slot(ch, SLOT_CADENCE, -1);
    chosen[BOX_SMO2] = Slot(ch, SLOT_SMO2, -1);

    // Each slot is tested against the length by itself, as a shorter list may hold some of them
    // and not others. A slot that is missing leaves what the subject put there.
    const size_t n = ch.size();
    if (n > SLOT_SEX)
        m_sex->SetSelection(ch[SLOT_SEX] == 1 ? 1 : 0);
    if (n > SLOT_WEIGHT_UNIT)
        m_weight_units->SetSelection(ch[SLOT_WEIGHT_UNIT] == 1 ? 1 : 0);
    if (n > SLOT_HEIGHT_UNIT)
        m_height_units->SetSelection(ch[SLOT_HEIGHT_UNIT] == 1 ? 1 : 0);
    m_equipment->SetSelection(0);
    // Only 0 to 4 are lines of the equipment box; any other stored number leaves "None" selected.
    if (n > SLOT_EQUIPMENT && ch[SLOT_EQUIPMENT] >= 0 && ch[SLOT_EQUIPMENT] <= 4)
        m_equipment->SetSelection(ch[SLOT_EQUIPMENT]);

    const std::vector<double>& p = m_analysis.m_parameters;
    // Index 18 is the highest read in this block, so 19 entries are needed. A shorter list is
    // skipped whole, and the values from the subject and the page builders stay.
    if (p.size() > 18)
    {
        m_o2_inhaled->SetValue(p[0]);
        m_co2_inhaled->SetValue(p[1]);
        m_average->SetValue(Truncated(p[2]));
        m_height->SetValue(Truncated(p[4]));
        m_age->SetValue(Truncated(p[5]));
        m_max_hr->SetValue(Truncated(p[18]));
        // Stored in kilograms; a list too short to say the unit counts as pounds.
        const bool pounds = n <= SLOT_WEIGHT_UNIT || ch[SLOT_WEIGHT_UNIT] == 1;
        // A stored 70 kg shows as 70 * 2.2 = 154 in pounds and as 70 in kilograms. WeightKg is the
        // way back.
        m_weight->SetValue(Truncated(pounds ? p[3] * POUNDS_PER_KG : p[3]));
    }
    // Blood pressure sits beyond the previous block's entries, so a list of 19 or 20 fills that
    // block but not these two fields.
    if (p.size() > 20)
    {
        m_systolic->SetValue(Truncated(p[19]));
        m_diastolic->SetValue(Truncated(p[20]));
    }
    const std::vector<wxString>& texts = m_analysis.m_text_parameters;
    // Name and protocol are entries 1 and 2; entry 0 is neither shown nor changed by this dialog.
    if (texts.size() > 2)
    {
        m_name->SetValue(texts[1]);
        m_protocol->SetValue(texts[2]);
    }

    const std::vector<wxString>& resultTitles = ConlineMBsetupdlg::MixingChamberParameterNames();
    // Line i must be result i, with nothing skipped, because the selection below and GetSettings
    // use line numbers as result indices.
    for (int i = 0; i < LISTED_RESULTS && i < static_cast<int>(resultTitles.size()); ++i)
        m_calculations->Append(resultTitles[static_cast<size_t>(i)]);
    // Stored indices are checked against the lines really present, so one from a longer list is
    // passed over instead of reaching the list box.
    if (record)
        for (int32_t index : record->m_selectedResults)
            if (index >= 0 && index < static_cast<int>(m_calculations->GetCount()))
                m_calculations->SetSelection(index);

    FillChannelBoxes(titles, chosen);
    FillGraphTable(module.GetOnlineGraphSetup());
    // Fitted to the texts, never narrower than the widths the table starts with.
    std::array<int, 5> widths{};
    for (int c = 0; c < 5; ++c)
        widths[static_cast<size_t>(c)] = m_graph_table->GetColSize(c);
    m_graph_table->AutoSize();
    for (int c = 0; c < 5; ++c)
        m_graph_table->SetColSize(c, std::max(m_graph_table->GetColSize(c), widths[static_cast<size_t>(c)]));
    // The texts and column widths are new and a page may be gone, so the smallest size found in
    // Create no longer fits and is worked out again.
    Layout();
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
}

void CMetabolicSubjectDialog::FillChannelBoxes(const std::map<int, wxString>& titles,
                                               const std::array<int, BOX_COUNT>& chosen)
{
    for (int b = 0; b < BOX_COUNT; ++b)
    {
        wxComboBox* box = m_channel_boxes[static_cast<size_t>(b)];
        box->Clear();
        // Relies on the order of EChannelBox: CO2, O2 and volume come before BOX_HEART_RATE and
        // must name a channel, all later boxes may be "None".
        const bool optional = b >= BOX_HEART_RATE;
        if (optional)
        {
            // The client data is a plain number carried in a pointer, so nothing is allocated or
            // freed. BoxChannel turns 1000 back into -1, which means no real channel may have the
            // number 1000.
            box->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(NONE_ITEM)));
            box->SetSelection(0);
        }
        for (const auto& [channel, title] : titles)
        {
            const int item = box->Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(channel)));
            // A chosen channel that is no longer among the titles matches nothing: an optional box
            // then stays on "None", and a required one takes its first line below. With no titles
            // at all a required box stays empty, and BoxChannel answers 0 for it.
            if (channel == chosen[static_cast<size_t>(b)])
                box->SetSelection(item);
        }
        if (!optional && box->GetSelection() == wxNOT_FOUND && box->GetCount() > 0)
            box->SetSelection(0);
    }
}

void CMetabolicSubjectDialog::FillGraphTable(const COnlineMCGraphSetupData& graphs)
{
    wxGrid* table = m_graph_table;
    // Emptied and rebuilt each time, so neither the five columns made by CreateGrid nor earlier
    // cell values linger.
    if (table->GetNumberRows() > 0)
        table->DeleteRows(0, table->GetNumberRows());
    if (table->GetNumberCols() > 0)
        table->DeleteCols(0, table->GetNumberCols());
    table->AppendRows(GRAPH_ROWS);
    table->AppendCols(5);
    const char* labels[] = {"Variable", "enable", "Color", "Ymax", "Ymin"};
    const int widths[] = {125, 50, 50, 75, 75};
    // Labels and widths are listed in the order of EGraphColumn and must follow it if a column
    // moves.
    for (int c = 0; c < 5; ++c)
    {
        table->SetColLabelValue(c, wxGetTranslation(labels[c]));
        table->SetColSize(c, ScaledPixels(widths[c]));
    }
    table->SetRowLabelSize(30);

    // The grid takes over each attribute, and the attribute its renderer and editor, so none of
    // these objects is deleted here.
    auto* enable = new wxGridCellAttr;
    enable->SetRenderer(new wxGridCellBoolRenderer);
    enable->SetEditor(new wxGridCellBoolEditor);
    enable->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    table->SetColAttr(COL_ENABLE, enable);
    wxArrayString colours;
    for (const char* name : GRAPH_COLOURS)
        colours.Add(wxGetTranslation(name));
    auto* colour = new wxGridCellAttr;
    // The true lets the user type a colour outside the list, which ParseColour then tries to read.
    colour->SetEditor(new wxGridCellChoiceEditor(colours, true));
    table->SetColAttr(COL_COLOUR, colour);
    auto* variable = new wxGridCellAttr;
    // Read-only because ReadGraphTable takes this text as the title of the axis.
    variable->SetReadOnly(true);
    table->SetColAttr(COL_VARIABLE, variable);

    const std::vector<wxString>& shortNames = CDataModule::GetMixingChamberNames();
    // Every row gets its defaults first and the stored axes are laid over them, so a variable
    // without an axis is off but has usable limits. Row 0 is result 4 and row 16 is result 20.
    for (int r = 0; r < GRAPH_ROWS; ++r)
    {
        const size_t index = static_cast<size_t>(r + FIRST_GRAPH_VARIABLE);
        table->SetCellValue(r, COL_VARIABLE, index < shortNames.size() ? shortNames[index] : wxString());
        table->SetCellValue(r, COL_ENABLE, wxS("0"));
        table->SetCellValue(r, COL_COLOUR, _("Black"));
        table->SetCellValue(r, COL_YMAX, CSpinDouble::Format(GRAPH_DEFAULT_MAX[r]));
        table->SetCellValue(r, COL_YMIN, CSpinDouble::Format(GRAPH_DEFAULT_MIN[r]));
    }
    m_test_duration->SetValue(graphs.m_time_max / 60);
    m_graph_size->SetValue(graphs.m_graph_width);
    // Being listed is what marks an axis as enabled. If two entries name the same variable, the
    // later one fills the row.
    for (const YAxisEntry& axis : graphs.m_axes)
    {
        // An axis of a variable the table does not offer stays out of it.
        const int r = axis.m_variable - FIRST_GRAPH_VARIABLE;
        if (r < 0 || r >= GRAPH_ROWS)
            continue;
        table->SetCellValue(r, COL_ENABLE, wxS("1"));
        table->SetCellValue(r, COL_YMAX, CSpinDouble::Format(axis.m_top));
        table->SetCellValue(r, COL_YMIN, CSpinDouble::Format(axis.m_bottom));
        table->SetCellValue(r, COL_COLOUR, ColourText(axis.m_colour));
    }
}

void CMetabolicSubjectDialog::ReadGraphTable(COnlineMCGraphSetupData& graphs)
{
    wxGrid* table = m_graph_table;
    // A cell still being edited keeps its new text in the editor; without this, pressing OK
    // straight after typing would lose it.
    if (table->IsCellEditControlEnabled())
        table->SaveEditControlValue();
    graphs.m_time_max = m_test_duration->GetValue() * 60;
    graphs.m_graph_width = m_graph_size->GetValue();
    // The list is built anew from the ticked rows, in row order, so afterwards it holds only
    // variables 4 to 20, each at most once.
    graphs.m_axes.clear();
    for (int r = 0; r < GRAPH_ROWS && r < table->GetNumberRows(); ++r)
    {
        // A ticked cell holds "1"; both the "0" put in by FillGraphTable and an empty text count
        // as off.
        if (table->GetCellValue(r, COL_ENABLE) != wxS("1"))
            continue;
        YAxisEntry axis;
        axis.m_title = table->GetCellValue(r, COL_VARIABLE);
        axis.m_colour = ParseColour(table->GetCellValue(r, COL_COLOUR));
        axis.m_top = static_cast<float>(SubjectCellNumber(table->GetCellValue(r, COL_YMAX)));
        axis.m_bottom = static_cast<float>(SubjectCellNumber(table->GetCellValue(r, COL_YMIN)));
        // The reverse of the offset in FillGraphTable: row 3 is stored as variable 7.
        axis.m_variable = r + FIRST_GRAPH_VARIABLE;
        graphs.m_axes.push_back(axis);
    }
}

int CMetabolicSubjectDialog::BoxChannel(EChannelBox box) const
{
    const wxComboBox* list = m_channel_boxes[box];
    const int line = list->GetSelection();
    if (line == wxNOT_FOUND)
        return 0;
    const int channel =
        static_cast<int>(reinterpret_cast<intptr_t>(list->GetClientData(static_cast<unsigned>(line))));
    return channel == NONE_ITEM ? -1 : channel;
}

double CMetabolicSubjectDialog::WeightKg() const
{
    // 154 with pounds selected gives 154 / 2.2 = 70; with kilograms selected the number is
    // returned unchanged.
    const double shown = m_weight->GetValue();
    return m_weight_units->GetSelection() == 1 ? shown / POUNDS_PER_KG : shown;
}

void CMetabolicSubjectDialog::GetSettings(CKymOnlineCalcData& record)
{
    if (!m_document)
        return;
    CDataModule& module = m_document->GetDataModule();
    // Must come before the subject is assigned to the document near the end, or the old values
    // would be written back.
    GetSubjectFromDialog();

    // Fills the channel and equipment slots of either list, so the record and the analysis
    // settings cannot differ. It writes by index and needs a list of at least CHANNEL_SLOTS
    // entries; sex and units are not its business. An equipment box without a selection reports
    // -1, which max turns into 0, "None".
    const auto writeChannels = [this](std::vector<int32_t>& list) {
        list[SLOT_CO2] = BoxChannel(BOX_CO2);
        list[SLOT_O2] = BoxChannel(BOX_O2);
        list[SLOT_VOLUME] = BoxChannel(BOX_VOLUME);
        list[SLOT_HEART_RATE] = BoxChannel(BOX_HEART_RATE);
        list[SLOT_ENERGY] = BoxChannel(BOX_ENERGY);
        list[SLOT_RESP_RATE] = BoxChannel(BOX_RESP_RATE);
        list[SLOT_CADENCE] = BoxChannel(BOX_CADENCE);
        list[SLOT_SMO2] = BoxChannel(BOX_SMO2);
        list[SLOT_EQUIPMENT] = std::max(m_equipment->GetSelection(), 0);
    };
    record.m_channels.assign(CHANNEL_SLOTS, 0);
    writeChannels(record.m_channels);

    wxArrayInt selected;
    m_calculations->GetSelections(selected);
    // Sorted so that the stored results follow the order of the list, whatever order the control
    // reports them in.
    std::sort(selected.begin(), selected.end());
    record.m_selectedResults.assign(selected.begin(), selected.end());
    // Widths already stored are kept, and only added columns start at 100.
    record.m_columnWidths.resize(m_calculations->GetCount(), 100);
    record.m_switched_on = 0;

    const double weightKg = WeightKg();
    // The record orders its values differently from the analysis list below: average, O2, CO2,
    // weight here, but O2, CO2, average, weight there. Exactly five entries remain, the last being
    // kept or set to 0.
    record.m_parameters.resize(5, 0.0);
    record.m_parameters[0] = m_average->GetValue();
    record.m_parameters[1] = m_o2_inhaled->GetValue();
    record.m_parameters[2] = m_co2_inhaled->GetValue();
    record.m_parameters[3] = weightKg;
    // The CO2 box offers no "None", so BoxChannel returns a channel from the titles, or 0 for an
    // empty box, and not the -1 of an optional one.
    record.m_rangeSettings1 = module.GetAcquisitionSettings().GetChannelSettings(BoxChannel(BOX_CO2));
    record.m_kind = 11;

    std::vector<int32_t>& ch = m_analysis.m_channels;
    // Grown when too short but never cut, so further entries of a longer list survive.
    if (ch.size() < CHANNEL_SLOTS)
        ch.resize(CHANNEL_SLOTS, 0);
    writeChannels(ch);
    ch[SLOT_SEX] = m_sex->GetSelection() == 1 ? 1 : 0;
    ch[SLOT_WEIGHT_UNIT] = m_weight_units->GetSelection() == 1 ? 1 : 0;
    ch[SLOT_HEIGHT_UNIT] = m_height_units->GetSelection() == 1 ? 1 : 0;
    std::vector<double>& p = m_analysis.m_parameters;
    // With 22 entries, the tests for more than 18 and more than 20 in SetupDialog both pass the
    // next time. Entries 6 to 17 and 21 are not written here and keep their values.
    if (p.size() < 22)
        p.resize(22, 0.0);
    p[0] = m_o2_inhaled->GetValue();
    p[1] = m_co2_inhaled->GetValue();
    p[2] = m_average->GetValue();
    // In kilograms whatever unit is shown; SLOT_WEIGHT_UNIT, set above, tells SetupDialog whether
    // to show pounds again.
    p[3] = weightKg;
    p[4] = m_height->GetValue();
    p[5] = m_age->GetValue();
    p[18] = m_max_hr->GetValue();
    p[19] = m_systolic->GetValue();
    p[20] = m_diastolic->GetValue();
    std::vector<wxString>& texts = m_analysis.m_text_parameters;
    if (texts.size() < 3)
        texts.resize(3);
    texts[1] = m_name->GetValue();
    texts[2] = m_protocol->GetValue();
    m_analysis.m_analysis_type = MIXING_CHAMBER_ANALYSIS;
    // Up to this call only the dialog's copy of the analysis settings has changed.
    module.SetOfflineCalcData(m_analysis);
    // Repeated on purpose after sex and units are set: the first writeChannels left those slots of
    // the record at 0, and now both lists are the same.
    record.m_channels = m_analysis.m_channels;

    m_document->GetSubject() = m_subject;
    ReadGraphTable(module.GetOnlineGraphSetup());
}

wxString CMetabolicSubjectDialog::ChooseSubjectFile()
{
    wxFileDialog chooser(this, _("Subject Data"), wxString(), wxString(), _("Kymra Subject file (*.kymsub)|*.kymsub"),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxS("filedlg"));
    return chooser.ShowModal() == wxID_OK ? chooser.GetPath() : wxString();
}

void CMetabolicSubjectDialog::OnLoadSubjectClick(wxCommandEvent&)
{
    // Cleared so that the test at the end can tell whether the file brought a maximum heart rate.
    // If the user cancels or the file fails to load, it is still 0, and the formula fills it from
    // the age shown.
    m_max_hr->SetValue(0);
    const wxString path = ChooseSubjectFile();
    if (!path.empty())
    {
        // A copy: the data module's recording time stays as it is.
        const wxDateTime start = m_document ? m_document->GetDataModule().GetStartTime() : wxDateTime();
        wxString error;
        // The fields are refreshed only after a successful load; on failure they stay as they are
        // and the loader's text is shown.
        if (m_subject.LoadFile(path, start, error))
            SetSubjectToDialog();
        else
            wxMessageBox(error, _("Subject Data"), wxOK | wxICON_ERROR, this);
    }
    if (m_max_hr->GetValue() < 1)
        m_max_hr->SetValue(AcsmMaxHeartRate(m_age->GetValue()));
}

void CMetabolicSubjectDialog::OnCalculateClick(wxCommandEvent&)
{
    const int age = m_age->GetValue();
    // Keeps the working subject in step with the two fields; the document's subject still waits
    // for OK.
    m_subject.m_age = age;
    m_subject.m_max_hr = AcsmMaxHeartRate(age);
    m_max_hr->SetValue(m_subject.m_max_hr);
}

void CMetabolicSubjectDialog::OnHardwareGasCalibrationClick(wxCommandEvent&)
{
    // The gas fields are null once SetupDialog has removed the hardware page.
    if (!m_document || !m_cal_gas_o2 || !m_cal_gas_co2)
        return;
    // An empty or unreadable field counts as 12 % O2 or 5 % CO2, the texts the fields start with.
    const auto o2 = static_cast<float>(LeadingPercent(m_cal_gas_o2->GetValue(), 12.0));
    const auto co2 = static_cast<float>(LeadingPercent(m_cal_gas_co2->GetValue(), 5.0));
    // Values the analyser cannot have been given are not sent.
    wxString why;
    // Checked before anything goes to the device; `why` receives the reason shown to the user.
    if (!CKymJU366Device::IsCalibrationGasInRange(o2, co2, &why))
    {
        wxMessageBox(_("The calibration gas was not sent: ") + why, _("Hardware Gas Calibration"),
                     wxOK | wxICON_ERROR, this);
        return;
    }
    m_document->GetDataModule().GetAcquisitionModule().CalibrateGasAnalyzer(o2, co2);
}

void CMetabolicSubjectDialog::OnSetPumpSpeedClick(wxCommandEvent&)
{
    // Null when the hardware page was removed. The speed goes to the recorder on this click alone:
    // GetSettings does not read the field, so changing it and pressing OK sends nothing.
    if (!m_document || !m_pump_speed)
        return;
    CDataModule& module = m_document->GetDataModule();
    module.GetAcquisitionModule().SetPumpSpeed(m_pump_speed->GetValue(), module.IsAcquiring() ? 1 : 0);
}
