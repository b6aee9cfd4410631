/*
 * Lets the user describe how a delimited text file is laid out, previews its start, and hands the
 * layout back in a CTextImportParameters. The constructor creates the controls, fills them through
 * SetParameters and asks for a refresh. Changes to the layout controls only set m_refresh_pending;
 * OnIdle then runs UpdatePreview, which reads the controls, splits the first lines and takes names
 * from the title and units rows. The members count rows and columns from 0, the controls from 1.
 * GetParameters reads the controls again, so the caller gets their latest state.
 */
#include "shared/TextImportDlg.h"

#include "shared/DialogScale.h"

#include "foundation/Utf8.h"

#include "shared/UiScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CTextImportDlg, wxDialog);

// Sampling speed, load mode and the discontinuous box have no entry because the preview does not
// depend on them. The title and units rows have handlers of their own, since 0 there also empties
// the names.
wxBEGIN_EVENT_TABLE(CTextImportDlg, wxDialog)
    EVT_CHECKBOX(CTextImportDlg::ID_TAB, CTextImportDlg::OnOptionChanged)
    EVT_CHECKBOX(CTextImportDlg::ID_SPACE, CTextImportDlg::OnOptionChanged)
    EVT_CHECKBOX(CTextImportDlg::ID_SEMICOLON, CTextImportDlg::OnOptionChanged)
    EVT_CHECKBOX(CTextImportDlg::ID_COMMA, CTextImportDlg::OnOptionChanged)
    EVT_CHECKBOX(CTextImportDlg::ID_COLON, CTextImportDlg::OnOptionChanged)
    EVT_CHECKBOX(CTextImportDlg::ID_DECIMAL_COMMA, CTextImportDlg::OnOptionChanged)
    EVT_SPINCTRL(CTextImportDlg::ID_CHANNELS, CTextImportDlg::OnSpinChanged)
    EVT_SPINCTRL(CTextImportDlg::ID_START_ROW, CTextImportDlg::OnSpinChanged)
    EVT_SPINCTRL(CTextImportDlg::ID_START_COLUMN, CTextImportDlg::OnSpinChanged)
    EVT_SPINCTRL(CTextImportDlg::ID_TITLE_ROW, CTextImportDlg::OnTitleRowChanged)
    EVT_SPINCTRL(CTextImportDlg::ID_UNITS_ROW, CTextImportDlg::OnUnitsRowChanged)
    EVT_BUTTON(CTextImportDlg::ID_PREVIEW, CTextImportDlg::OnPreview)
    EVT_IDLE(CTextImportDlg::OnIdle)
wxEND_EVENT_TABLE()

namespace
{
// The dialog reads no more of the file than its preview needs, and never more than this.
constexpr size_t PREVIEW_BYTE_LIMIT = 4u << 20;
// Of a line, the preview keeps this many bytes for its fields (far more than a
// thousand channels need) ...
constexpr size_t PREVIEW_LINE_BYTES = 64u << 10;
// ... and shows this many characters: a text control lays out a line of many
// megabytes for minutes. A field or name shows at most its own cap, and the raw
// text at most this many lines (the first ones and the data rows).
constexpr size_t SHOWN_LINE_CHARS = 1000;
constexpr size_t SHOWN_FIELD_CHARS = 100;
constexpr size_t SHOWN_LINES = 100;

// Cuts the bytes of a line back to `limit` without splitting a UTF-8 sequence.
void CutLine(std::string& line, size_t limit)
{
    // Past this check line[limit] exists, so the loop below may look at the first byte that is to
    // be dropped.
    if (line.size() <= limit)
        return;
    // With limit 4 and the bytes "abc" C3 A9, line[4] is a continuation byte, so end moves to 3
    // and the whole two-byte character goes, leaving "abc".
    size_t end = limit;
    // Back over continuation bytes to the lead byte of the sequence that the cut splits.
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    line.resize(end);
}

// A field or name as the grids show it.
wxString ShownField(const wxString& field)
{
    // A field of 100 characters stays whole; one of 101 becomes its first 100 and three dots.
    return field.length() <= SHOWN_FIELD_CHARS ? field : field.Left(SHOWN_FIELD_CHARS) + wxT("...");
}
} // namespace

CTextImportDlg::CTextImportDlg(wxWindow* parent, CTextImportParameters parameters, wxWindowID id,
                               const wxString& caption, const wxPoint& pos, const wxSize& size, long style)
{
    // Init touches no control and can run before the window exists. SetParameters writes to the
    // controls and the title grid, so it has to follow Create.
    Init();
    m_file_name = parameters.m_file_name;
    Create(parent, id, caption, pos, wxSize(ScaledPixels(size.GetWidth()), ScaledPixels(size.GetHeight())), style);
    if (!wxFFile(m_file_name, "rb").IsOpened())
        m_raw_text->SetValue(wxString::Format(_("Unable to load file: %s"), m_file_name));
    SetParameters(parameters);
    // Setting controls from code sends no change events, so the first preview has to be asked for
    // here. It is drawn at the first idle event.
    m_refresh_pending = true;
}

void CTextImportDlg::Init()
{
    m_titles.clear();
    m_units.clear();
    m_refresh_pending = false;
}

bool CTextImportDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    // Rows 0 and 1 are the grid_row values that ReadNames and ClearNamesForNoRow are called with;
    // changing their order means changing those calls too.
    m_title_grid->CreateGrid(2, 1);
    m_title_grid->SetRowLabelValue(0, _("Title"));
    m_title_grid->SetRowLabelValue(1, _("Units"));
    m_title_grid->SetColLabelValue(0, wxT("1"));
    // The row count is fixed here. UpdatePreview changes only the columns and stops after
    // PREVIEW_ROWS data rows.
    m_preview_grid->CreateGrid(PREVIEW_ROWS, 1);
    m_preview_grid->SetColMinimalAcceptableWidth(0);
    Maximize();
    return true;
}

void CTextImportDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row1, 0, wxGROW | wxALL, 5);
    row1->Add(new wxStaticText(this, wxID_STATIC, _("First Load ")), 0, wxALIGN_CENTER_VERTICAL);
    wxArrayString modes;
    // The order is part of the data: the line number is the load mode that GetParameters stores
    // and SetParameters selects, so a new entry must match the codes of CTextImportParameters.
    modes.Add(_("Current File: Append Data"));
    modes.Add(_("Default Settings"));
    modes.Add(_("Current Settings: New File"));
    modes.Add(_("Current File: Append Channels"));
    m_load_mode = new wxChoice(this, ID_LOAD_MODE, wxDefaultPosition, wxDefaultSize, modes);
    m_load_mode->SetSelection(CTextImportParameters::LOAD_NEW_FILE);
    row1->Add(m_load_mode, 0, wxALIGN_CENTER_VERTICAL);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row2, 0, wxGROW);
    auto* spins = new wxFlexGridSizer(2);
    row2->Add(spins, 0, wxALL, 5);
    // Adds a label and its control, which fill one row of the two-column sizer. The speed may go
    // up to 1000000, the other values up to 1000.
    auto spin = [&](int id, const wxString& label, int low) {
        spins->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        auto* ctrl = new wxSpinCtrl(this, id, wxT("1"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low,
                                    id == ID_SPEED ? 1000000 : 1000, 1);
        spins->Add(ctrl, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        return ctrl;
    };
    m_speed = spin(ID_SPEED, _("Sampling Speed"), 1);
    m_channels = spin(ID_CHANNELS, _("Number of Channels"), 1);
    m_start_row_ctrl = spin(ID_START_ROW, _("Starting Row"), 1);
    m_start_column_ctrl = spin(ID_START_COLUMN, _("Starting Column"), 1);
    // Unlike the starting row, the title and units rows may be 0, meaning none; ReadControls turns
    // that into -1, which ReadNames skips.
    m_title_row_ctrl = spin(ID_TITLE_ROW, _("Title Row"), 0);
    m_units_row_ctrl = spin(ID_UNITS_ROW, _("Units Row"), 0);

    auto* right = new wxBoxSizer(wxVERTICAL);
    row2->Add(right, 1, wxGROW | wxALL, 5);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Delimiters")), wxVERTICAL);
    right->Add(group, 0, wxGROW);
    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    group->Add(boxes, 0, wxALIGN_CENTER_HORIZONTAL);
    // The check boxes are children of the static box, not of the dialog, as controls laid out
    // inside a wxStaticBoxSizer should be.
    auto box = [&](int id, const wxString& label) {
        auto* ctrl = new wxCheckBox(group->GetStaticBox(), id, label);
        boxes->Add(ctrl, 0, wxALL, 5);
        return ctrl;
    };
    m_tab = box(ID_TAB, _("Tab"));
    m_space = box(ID_SPACE, _("Space"));
    m_semicolon = box(ID_SEMICOLON, _("Semicolon"));
    m_comma = box(ID_COMMA, _("comma"));
    m_colon = box(ID_COLON, _("colon"));
    m_decimal_comma = new wxCheckBox(group->GetStaticBox(), ID_DECIMAL_COMMA, _("Treat comma as a decimal point"));
    group->Add(m_decimal_comma, 0, wxALL, 5);
    m_discontinuous = new wxCheckBox(this, ID_DISCONTINUOUS, _("Discontinous Data in File"));
    right->Add(m_discontinuous, 0, wxALL, 5);
    right->Add(new wxStaticText(this, wxID_STATIC, _("Time in Column #1")), 0, wxALL, 5);

    top->Add(new wxButton(this, ID_PREVIEW, _("Preview")), 0, wxALL, 5);

    m_title_grid = new kymGrid(this, ID_TITLE_GRID, wxDefaultPosition, wxSize(-1, ScaledPixels(85)));
    top->Add(m_title_grid, 0, wxGROW);

    auto* row5 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row5, 1, wxGROW);
    // Without wrapping, one line of the file stays one line on screen.
    m_raw_text = new wxTextCtrl(this, ID_RAW_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxHSCROLL | wxTE_DONTWRAP);
    row5->Add(m_raw_text, 1, wxGROW);
    m_preview_grid = new kymGrid(this, ID_PREVIEW_GRID, wxDefaultPosition,
                                wxSize(ScaledPixels(200), ScaledPixels(200)));
    row5->Add(m_preview_grid, 1, wxGROW);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxGROW | wxALL, 5);
    SetSizer(top);
}

// Maps a delimiter to its check box, null for any other character. SetParameters uses the result
// unchecked, so each delimiter in its list needs a case here, and ReadControls must add the same
// character.
wxCheckBox* CTextImportDlg::GetDelimiterBox(wxChar delimiter) const
{
    switch (delimiter)
    {
    case ' ':
        return m_space;
    case '\t':
        return m_tab;
    case ',':
        return m_comma;
    case ';':
        return m_semicolon;
    case ':':
        return m_colon;
    default:
        return nullptr;
    }
}

std::vector<wxString> CTextImportDlg::SplitFields(const wxString& line, const wxString& delimiters, size_t limit)
{
    std::vector<wxString> fields;
    // The default mode depends on the delimiters. With white space only, runs count as one: "1  2"
    // split at spaces gives "1" and "2". With any other delimiter among them, empty fields are
    // kept so that columns stay aligned: "1,,2" gives "1", "" and "2".
    wxStringTokenizer tokens(line, delimiters, wxTOKEN_DEFAULT);
    // The limit is tested first, so a line with very many fields is split only as far as the
    // caller needs.
    while (fields.size() < limit && tokens.HasMoreTokens())
        fields.push_back(tokens.GetNextToken());
    return fields;
}

// The first lines of the file: LF, CR LF and a lone CR each end a line. Text that is
// not UTF-8 is taken as Latin-1 rather than shown empty. Of a long line only its
// first PREVIEW_LINE_BYTES are kept.
std::vector<wxString> CTextImportDlg::ReadLines(size_t count, bool* cut) const
{
    std::vector<wxString> lines;
    wxFFile file(m_file_name, "rb");
    if (!file.IsOpened())
        return lines;
    std::string line;
    bool pending = false;  // bytes of a line not yet ended were read
    bool after_cr = false; // the last byte ended a line with CR: an LF next belongs to it
    // The cut comes before the UTF-8 test: a sequence split at the end would fail that test and
    // turn the whole line into Latin-1.
    const auto finish = [&] {
        CutLine(line, PREVIEW_LINE_BYTES);
        // Only well-formed UTF-8 is read as such: the toolkit's own decoder lets
        // values through that are no characters, which no text control can show.
        const wxString text = IsStrictUtf8(line.data(), line.size())
                                  ? wxString::FromUTF8(line.data(), line.size())
                                  : wxString(line.data(), wxConvISO8859_1, line.size());
        lines.push_back(text);
        line.clear();
        pending = false;
    };
    char chunk[65536];
    size_t read = 0;
    while (lines.size() < count && read < PREVIEW_BYTE_LIMIT)
    {
        // The last read is shortened so that the total never passes PREVIEW_BYTE_LIMIT; with full
        // chunks that is 64 reads of 65536 bytes.
        const size_t got = file.Read(chunk, std::min(sizeof chunk, PREVIEW_BYTE_LIMIT - read));
        if (got == 0)
            break;
        read += got;
        // The count is tested for each byte as well, since one chunk may hold far more lines than
        // are wanted.
        for (size_t i = 0; i < got && lines.size() < count; ++i)
        {
            const char c = chunk[i];
            // after_cr outlives the chunk, so a CR at the end of one chunk and an LF at the start
            // of the next still end one line. "a\r\n\r\nb" gives "a", an empty line and "b".
            const bool lf_of_crlf = after_cr && c == '\n';
            after_cr = c == '\r';
            if (lf_of_crlf)
                continue;
            if (c == '\n' || c == '\r')
                finish();
            else
            {
                pending = true;
                // Lets the line grow to one byte over the limit. CutLine needs that extra byte to
                // see whether the cut would fall inside a UTF-8 sequence; later bytes are dropped,
                // which bounds the memory for a huge line.
                if (line.size() <= PREVIEW_LINE_BYTES)
                    line += c;
            }
        }
    }
    // Worked out before the unfinished line is added, because that line could bring the count up
    // to the number wanted and hide that reading stopped at the byte limit.
    if (cut)
        *cut = lines.size() < count && read >= PREVIEW_BYTE_LIMIT;
    // Takes a last line without a line ending. A file that ends with one has nothing pending and
    // gets no extra empty line.
    if (pending && lines.size() < count)
        finish();
    return lines;
}

void CTextImportDlg::ReadControls()
{
    m_speed_value = static_cast<float>(m_speed->GetValue());
    m_channel_count = m_channels->GetValue();
    // From here on rows and columns count from 0: Starting Row 3 becomes 2, and Title Row 0
    // becomes -1.
    m_start_row = m_start_row_ctrl->GetValue() - 1;
    m_start_column = m_start_column_ctrl->GetValue() - 1;
    m_title_row = m_title_row_ctrl->GetValue() - 1;
    m_units_row = m_units_row_ctrl->GetValue() - 1;
    m_delimiters.clear();
    if (m_space->GetValue())
        m_delimiters += wxT(' ');
    if (m_tab->GetValue())
        m_delimiters += wxT('\t');
    if (m_comma->GetValue())
        m_delimiters += wxT(',');
    if (m_semicolon->GetValue())
        m_delimiters += wxT(';');
    if (m_colon->GetValue())
        m_delimiters += wxT(':');
    // Only handed on with the parameters: the preview shows fields as text and splits by
    // m_delimiters alone.
    m_decimal_point = m_decimal_comma->GetValue() ? L',' : L'.';

    // Text in an open cell editor is not in the cell yet; without this, a name being typed would
    // be missed by the loop below.
    if (m_title_grid->IsCellEditControlEnabled())
        m_title_grid->SaveEditControlValue();
    // Names typed into the grid are taken over before the vectors are resized, so they survive a
    // change of the channel count.
    for (size_t c = 0; c < static_cast<size_t>(m_title_grid->GetNumberCols()) && c < m_titles.size() &&
                       c < m_units.size();
         ++c)
    {
        m_titles[c] = m_title_grid->GetCellValue(0, static_cast<int>(c));
        m_units[c] = m_title_grid->GetCellValue(1, static_cast<int>(c));
    }
    // With the count unchanged, the grid already has its columns and needs no rebuilding.
    const size_t count = static_cast<size_t>(m_channel_count);
    if (m_titles.size() == count && m_units.size() == count)
        return;
    // Only new channels get default names. Going from 2 to 4 channels keeps the first two and adds
    // "Channel 3" and "Channel 4" in "Volts"; going back to 2 drops the last two.
    const size_t old = m_titles.size();
    m_titles.resize(count);
    m_units.resize(count, _("Volts"));
    m_title_grid->SetNumberCols(m_channel_count);
    for (size_t c = old; c < count; ++c)
        m_titles[c] = wxString::Format(_("Channel %d"), static_cast<int>(c + 1));
    for (size_t c = 0; c < count; ++c)
    {
        m_title_grid->SetColLabelValue(static_cast<int>(c), wxString::Format("%d", static_cast<int>(c + 1)));
        m_title_grid->SetCellValue(0, static_cast<int>(c), m_titles[c]);
        m_title_grid->SetCellValue(1, static_cast<int>(c), m_units[c]);
    }
}

void CTextImportDlg::UpdatePreview()
{
    // Has to come first: it gives m_titles one entry per channel, which the column labels below
    // index without a check.
    ReadControls();
    m_preview_grid->SetNumberCols(m_channel_count);
    m_preview_grid->SetRowLabelSize(50);
    for (int c = 0; c < m_channel_count; ++c)
        m_preview_grid->SetColLabelValue(c, m_titles[static_cast<size_t>(c)]);
    m_line_count = 0;
    m_raw_text->Clear();
    // Leaves before the file is opened, so the title and units rows are not read either.
    if (m_delimiters.empty())
    {
        m_raw_text->SetValue(_("No Delimiter Selected for parsing Text File"));
        return;
    }
    // At most the header lines and ten data rows are read.
    bool stopped = false;
    // The header lines count as well: Starting Row 3 gives m_start_row 2, so 2 + PREVIEW_ROWS
    // lines are asked for.
    const std::vector<wxString> lines =
        ReadLines(static_cast<size_t>(std::max(m_start_row, 0)) + PREVIEW_ROWS, &stopped);
    // Fields before the starting column must be split too in order to be passed over: Starting
    // Column 2 with 3 channels needs 1 + 3 = 4 fields.
    const size_t wanted_fields = static_cast<size_t>(std::max(m_start_column, 0) + std::max(m_channel_count, 0));
    std::vector<wxString> shown;
    size_t cut_lines = 0;
    int row = 0;
    for (size_t index = 0; index < lines.size() && row < PREVIEW_ROWS; ++index)
    {
        const wxString& line = lines[index];
        // Only the raw text is shortened here; the fields below are split from the line as
        // ReadLines returned it.
        if (line.length() > SHOWN_LINE_CHARS)
        {
            ++cut_lines;
            shown.push_back(line.Left(SHOWN_LINE_CHARS) + wxT(" [...]"));
        }
        else
            shown.push_back(line);
        ++m_line_count;
        // Header lines appear in the raw text but are not split and take no row in the preview
        // grid.
        if (static_cast<int>(index) < m_start_row)
            continue;
        const std::vector<wxString> fields = SplitFields(line, m_delimiters, wanted_fields);
        size_t field = static_cast<size_t>(std::max(m_start_column, 0));
        // A line with too few fields fills only the columns it has.
        for (int c = 0; c < m_channel_count && field < fields.size(); ++c, ++field)
            m_preview_grid->SetCellValue(row, c, ShownField(fields[field]));
        ++row;
    }
    // Many header lines: the first ones and the data rows stay in view.
    size_t left_out = 0;
    if (shown.size() > SHOWN_LINES)
    {
        // row now equals the number of data lines, which are the last entries of shown. At most
        // half of the lines shown go to them.
        const size_t tail = std::min(static_cast<size_t>(row), SHOWN_LINES / 2);
        left_out = shown.size() - SHOWN_LINES;
        shown.erase(shown.end() - static_cast<std::ptrdiff_t>(tail + left_out),
                    shown.end() - static_cast<std::ptrdiff_t>(tail));
        shown.insert(shown.end() - static_cast<std::ptrdiff_t>(tail),
                     wxString::Format(_("[... %zu lines not shown ...]"), left_out));
    }
    wxString raw;
    if (cut_lines > 0)
        raw += wxString::Format(_("[Lines longer than %zu characters are shown cut at [...].]"), SHOWN_LINE_CHARS) +
               wxT("\n");
    for (const wxString& line : shown)
        raw += line + wxT("\n");
    if (stopped)
        raw += wxString::Format(_("[The preview reads no more than the first %zu MB of the file.]"),
                                PREVIEW_BYTE_LIMIT >> 20) +
               wxT("\n");
    m_raw_text->SetValue(raw);
    // Brings the first line into view after the text was replaced.
    m_raw_text->ShowPosition(0);
    // Names from the file come last and replace the default labels and whatever was typed in the
    // grid before this refresh. Later edits stand until the next refresh, and without a title or
    // units row the typed names are left alone.
    ReadNames(m_title_row, 0, m_titles);
    ReadNames(m_units_row, 1, m_units);
}

void CTextImportDlg::ReadNames(int line_index, int grid_row, std::vector<wxString>& names)
{
    if (line_index < 0 || m_delimiters.empty())
        return;
    // Reads the file again, because the title or units row may lie beyond the lines the preview
    // has read.
    const std::vector<wxString> lines = ReadLines(static_cast<size_t>(line_index) + 1);
    if (static_cast<size_t>(line_index) < lines.size())
    {
        const std::vector<wxString> fields = SplitFields(lines[static_cast<size_t>(line_index)], m_delimiters,
                                                         static_cast<size_t>(std::max(m_start_column, 0)) + names.size());
        size_t field = static_cast<size_t>(std::max(m_start_column, 0));
        // Names beyond the last field keep their value: with 3 channels and a title line of 2
        // fields, the third keeps the name it had.
        for (size_t c = 0; c < names.size() && field < fields.size(); ++c, ++field)
            names[c] = ShownField(fields[field]);
    }
    for (size_t c = 0; c < names.size() && static_cast<int>(c) < m_title_grid->GetNumberCols(); ++c)
        m_title_grid->SetCellValue(grid_row, static_cast<int>(c), names[c]);
    // Only titles head the preview columns. The size check keeps the labels within the columns the
    // grid has.
    if (grid_row == 0 && m_preview_grid->GetNumberCols() >= static_cast<int>(names.size()) && !names.empty())
        for (size_t c = 0; c < names.size(); ++c)
            m_preview_grid->SetColLabelValue(static_cast<int>(c), names[c]);
}

void CTextImportDlg::SetParameters(CTextImportParameters parameters)
{
    m_file_name = parameters.m_file_name;
    m_speed_value = parameters.m_file_rate;
    m_channel_count = parameters.m_channel_count;
    m_start_row = parameters.m_starting_row;
    m_start_column = parameters.m_starting_column;
    m_delimiters = parameters.m_delimiters;
    m_titles.assign(parameters.m_titles.begin(), parameters.m_titles.end());
    m_units.assign(parameters.m_units.begin(), parameters.m_units.end());
    m_line_count = parameters.m_point_count;
    // A mode outside the list leaves the selection as CreateControls set it.
    if (parameters.m_load_mode >= 0 && parameters.m_load_mode < static_cast<int>(m_load_mode->GetCount()))
        m_load_mode->SetSelection(parameters.m_load_mode);
    m_decimal_point = parameters.m_decimal_point;
    m_decimal_comma->SetValue(m_decimal_point == L',');

    m_speed->SetValue(static_cast<int>(m_speed_value));
    m_channels->SetValue(m_channel_count);
    // The parameters count from 0, the controls from 1; ReadControls takes the 1 off again.
    m_start_row_ctrl->SetValue(m_start_row + 1);
    m_start_column_ctrl->SetValue(m_start_column + 1);
    // Boxes are only ticked here, so they must start unticked, as they are after CreateControls.
    for (wxChar delimiter : {wxChar(' '), wxChar('\t'), wxChar(','), wxChar(';'), wxChar(':')})
        if (m_delimiters.Find(delimiter) != wxNOT_FOUND)
            GetDelimiterBox(delimiter)->SetValue(true);

    m_title_grid->SetNumberCols(std::max(m_channel_count, 0));
    // Fewer names than channels is allowed: the remaining cells stay unfilled here, and the next
    // ReadControls sees the differing sizes and adds default names.
    for (size_t c = 0; c < static_cast<size_t>(std::max(m_channel_count, 0)) && c < m_titles.size() &&
                       c < m_units.size();
         ++c)
    {
        m_title_grid->SetColLabelValue(static_cast<int>(c), wxString::Format("%d", static_cast<int>(c + 1)));
        m_title_grid->SetCellValue(0, static_cast<int>(c), m_titles[c]);
        m_title_grid->SetCellValue(1, static_cast<int>(c), m_units[c]);
    }
    m_discontinuous->SetValue(parameters.m_discontinuous != 0);
}

void CTextImportDlg::GetParameters(CTextImportParameters& parameters)
{
    // Comes first so that any field not written below has its default instead of what the caller
    // left in it.
    parameters.SetDefaults();
    // Picks up changes made since the last idle refresh, including a name still being edited in
    // the grid.
    ReadControls();
    parameters.m_file_name = m_file_name;
    parameters.m_file_rate = m_speed_value;
    parameters.m_channel_count = m_channel_count;
    parameters.m_starting_row = m_start_row;
    parameters.m_starting_column = m_start_column;
    parameters.m_delimiters = m_delimiters;
    // Add appends, so names already in the arrays have to go first.
    parameters.m_titles.clear();
    for (const wxString& title : m_titles)
        parameters.m_titles.Add(title);
    parameters.m_units.clear();
    for (const wxString& unit : m_units)
        parameters.m_units.Add(unit);
    parameters.m_point_count = m_line_count;
    parameters.m_load_mode = m_load_mode->GetSelection();
    parameters.m_decimal_point = m_decimal_point;
    parameters.m_discontinuous = m_discontinuous->GetValue() ? 1 : 0;
    // The block takes the file's own rate: each line is one sample, as it stands.
    parameters.m_standard_speed = m_speed_value;
}

void CTextImportDlg::OnOptionChanged(wxCommandEvent&)
{
    // Only asks for a refresh. Several changes before the next idle event then cost one reading of
    // the file, not one each.
    m_refresh_pending = true;
}

void CTextImportDlg::OnSpinChanged(wxSpinEvent&)
{
    m_refresh_pending = true;
}

// Row 0 means the file has no such row: the names and their cells become empty.
void CTextImportDlg::ClearNamesForNoRow(int row_value, int grid_row, std::vector<wxString>& names)
{
    // Both the vector and the cells are emptied: ReadControls copies the cells back into the
    // vector, so a name left in a cell would return with the next refresh.
    if (row_value == 0)
        for (size_t c = 0; c < names.size(); ++c)
        {
            names[c].clear();
            if (static_cast<int>(c) < m_title_grid->GetNumberCols())
                m_title_grid->SetCellValue(grid_row, static_cast<int>(c), wxEmptyString);
        }
    m_refresh_pending = true;
}

void CTextImportDlg::OnTitleRowChanged(wxSpinEvent& event)
{
    ClearNamesForNoRow(event.GetPosition(), 0, m_titles);
}

void CTextImportDlg::OnUnitsRowChanged(wxSpinEvent& event)
{
    ClearNamesForNoRow(event.GetPosition(), 1, m_units);
}

void CTextImportDlg::OnPreview(wxCommandEvent&)
{
    ReadControls();
}

void CTextImportDlg::OnIdle(wxIdleEvent& event)
{
    if (m_refresh_pending)
    {
        // Cleared before the work, so that a change arriving during UpdatePreview asks for another
        // refresh and is not lost.
        m_refresh_pending = false;
        UpdatePreview();
    }
    // Lets the toolkit's own idle handling go on.
    event.Skip();
}
