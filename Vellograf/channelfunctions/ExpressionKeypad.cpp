#include "channelfunctions/ExpressionKeypad.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "computed/ExprParser.h"
#include "foundation/DiagnosticLog.h"

#include <algorithm>
#include <utility>

#include <wx/button.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
enum class Kind
{
    Blank,
    Narrow,   // digits and "."
    Operator, // narrow, with room on both sides
    Wide,     // parentheses
    Function, // wide; inserts "name()"
};

struct Key
{
    int id;
    const char* label;
    Kind kind;
};

// The keypad, row by row; the labels are used as they stand.
constexpr Key KEYPAD[CExpressionKeypad::KEYPAD_ROWS][CExpressionKeypad::KEYPAD_COLUMNS] = {
    {{17024, "7", Kind::Narrow}, {17025, "8", Kind::Narrow}, {17026, "9", Kind::Narrow},
     {17027, "/", Kind::Operator}, {17028, "(", Kind::Wide}, {17029, ")", Kind::Wide}, {0, "", Kind::Blank},
     {0, "", Kind::Blank}},
    {{17032, "4", Kind::Narrow}, {17033, "5", Kind::Narrow}, {17034, "6", Kind::Narrow},
     {17035, "*", Kind::Operator}, {17036, "sin", Kind::Function}, {17037, "asin", Kind::Function},
     {17038, "exp", Kind::Function}, {17039, "ceil", Kind::Function}},
    {{17042, "1", Kind::Narrow}, {17043, "2", Kind::Narrow}, {17044, "3", Kind::Narrow},
     {17045, "-", Kind::Operator}, {17046, "cos", Kind::Function}, {17047, "acos", Kind::Function},
     {17048, "sqrt", Kind::Function}, {17049, "floor", Kind::Function}},
    {{17061, "0", Kind::Narrow}, {0, "", Kind::Blank}, {17062, ".", Kind::Narrow}, {17063, "+", Kind::Operator},
     {17064, "tan", Kind::Function}, {17065, "atan", Kind::Function}, {17066, "log", Kind::Function},
     {17067, "abs", Kind::Function}},
};

struct Letter
{
    int id;
    char letter;
};

constexpr Letter LETTERS[] = {
    {CExpressionKeypad::ID_KEY_A, 'A'}, {CExpressionKeypad::ID_KEY_B, 'B'}, {CExpressionKeypad::ID_KEY_C, 'C'},
    {CExpressionKeypad::ID_KEY_D, 'D'}, {CExpressionKeypad::ID_KEY_E, 'E'}, {CExpressionKeypad::ID_KEY_F, 'F'},
    {CExpressionKeypad::ID_KEY_G, 'G'}, {CExpressionKeypad::ID_KEY_H, 'H'}, {CExpressionKeypad::ID_KEY_T, 'T'},
};

// The parser record lives for one check, however the check ends.
struct CScopedParser
{
    ExprParser parser;
    CScopedParser() { ExprParserInit(&parser); }
    ~CScopedParser() { ExprParserFree(&parser); }
    CScopedParser(const CScopedParser&) = delete;
    CScopedParser& operator=(const CScopedParser&) = delete;
};
// A key of the given width, or wider where the theme's padding would leave no
// room for its label.
wxButton* NewKey(wxWindow* parent, int id, const wxString& label, int width)
{
    auto* button = new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->SetMinSize(wxSize(std::max(width, button->GetBestSize().x), -1));
    return button;
}
} // namespace

CExpressionKeypad::CExpressionKeypad(std::wstring letters) : m_letters(std::move(letters)) {}

void CExpressionKeypad::AddKeypadRow(wxWindow* parent, wxSizer* grid, int row, const Look& look) const
{
    if (row < 0 || row >= KEYPAD_ROWS)
        return;
    for (const Key& key : KEYPAD[row])
    {
        const bool wide = key.kind == Kind::Wide || key.kind == Kind::Function;
        const wxSize size(wide ? look.wide : look.narrow, -1);
        if (key.kind == Kind::Blank)
        {
            // The first row's blanks stand under function keys, the last row's
            // between digits.
            const bool lastRow = row == KEYPAD_ROWS - 1;
            auto* blank = new wxStaticText(parent, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                           wxSize(lastRow ? look.narrow : look.wide, -1));
            grid->Add(blank, 0, wxALIGN_CENTER | wxALL, lastRow ? look.last_blank_border : 5);
            continue;
        }
        wxButton* button = NewKey(parent, key.id, wxString::FromAscii(key.label), size.x);
        if (key.kind == Kind::Operator)
            grid->Add(button, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 15);
        else
            grid->Add(button, 0, wxALIGN_CENTER | wxALL, 2);
    }
}

void CExpressionKeypad::AddLetterKey(wxWindow* parent, wxSizer* sizer, int id, const wxString& label, int width)
{
    sizer->Add(NewKey(parent, id, label, width), 0, wxALIGN_CENTER | wxALL, 2);
}

wxSizer* CExpressionKeypad::CreateExpressionRow(wxWindow* parent, const Look& look)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_title = new wxTextCtrl(parent, ID_TITLE, wxEmptyString);
    row->Add(m_title, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* equals = new wxStaticText(parent, ID_EQUALS, wxS(" ="));
    row->Add(equals, 0, wxALIGN_CENTER_VERTICAL | wxALL, look.equals_border);
    m_expression = new wxTextCtrl(parent, ID_EXPRESSION, wxEmptyString);
    row->Add(m_expression, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_units = new wxTextCtrl(parent, ID_UNITS, wxEmptyString);
    row->Add(m_units, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

wxSizer* CExpressionKeypad::CreateButtonRow(wxWindow* parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(parent, ID_CHECK, _("Check")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(parent, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* ok = new wxButton(parent, wxID_OK, _("&OK"));
    ok->SetDefault();
    row->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

void CExpressionKeypad::Fill(const wxString& expression, const CChannelUnitsSettings& units)
{
    m_units->ChangeValue(units.GetUnits());
    m_title->ChangeValue(units.GetTitle());
    m_expression->ChangeValue(expression);
    m_expression->SetInsertionPointEnd();
}

void CExpressionKeypad::ReadBack(CChannelUnitsSettings& units) const
{
    units.SetUnits(m_units->GetValue());
    // An empty title brings the default title back.
    units.SetTitle(m_title->GetValue());
}

wxString CExpressionKeypad::GetExpression() const
{
    return m_expression->GetValue();
}

wxString CExpressionKeypad::KeyText(int id)
{
    for (const Letter& letter : LETTERS)
        if (letter.id == id)
            return wxString(wxUniChar(letter.letter));
    for (const auto& row : KEYPAD)
        for (const Key& key : row)
            if (key.kind != Kind::Blank && key.id == id)
            {
                const wxString label = wxString::FromAscii(key.label);
                return key.kind == Kind::Function ? label + wxS("()") : label;
            }
    return wxEmptyString;
}

void CExpressionKeypad::InsertText(const wxString& text)
{
    long from = 0;
    long to = 0;
    m_expression->GetSelection(&from, &to);
    m_expression->Replace(from, to, text);
    // Focusing an entry selects its whole text; the caret is placed afterwards.
    m_expression->SetFocus();
    m_expression->SetInsertionPoint(from + static_cast<long>(text.length()));
}

int CExpressionKeypad::CheckExpression()
{
    const wxString text = m_expression->GetValue();
    wxWindow* parent = wxGetTopLevelParent(m_expression);
    if (text.empty())
    {
        // Nothing to compile; saying so beats a dialog that silently stays open.
        wxMessageBox(_("There is no function yet: write a formula of the channel letters."), wxEmptyString, wxOK,
                     parent);
        m_expression->SetFocus();
        return 0;
    }
    CScopedParser scoped;
    std::vector<int> letters(m_letters.begin(), m_letters.end());
    const std::wstring wide = text.ToStdWstring();
    const int position = ExprParserCompileLetters(&scoped.parser, wide.c_str(), static_cast<int>(letters.size()),
                                                  letters.data());
    if (position == EXPR_PARSER_OK)
        return position;
    m_expression->SetInsertionPoint(position);
    wxMessageBox(wxS("Error Parsing Channel Math Function after \n") + text.Left(static_cast<size_t>(position)),
                 wxEmptyString, wxOK, parent);
    m_expression->SetFocus();
    m_expression->SetInsertionPoint(position);
    return position;
}

void CExpressionKeypad::BindEvents(wxWindow* dialog)
{
    dialog->Bind(wxEVT_BUTTON, &CExpressionKeypad::OnKey, this, ID_FIRST_KEY, ID_LAST_KEY);
    dialog->Bind(wxEVT_BUTTON, &CExpressionKeypad::OnCheck, this, ID_CHECK);
    // Runs before the dialog's own OK handling, which it lets through only for
    // a formula that compiles.
    dialog->Bind(wxEVT_BUTTON, &CExpressionKeypad::OnOK, this, wxID_OK);
    dialog->Bind(wxEVT_CHAR, &CExpressionKeypad::OnChar, this);
}

void CExpressionKeypad::OnKey(wxCommandEvent& event)
{
    const wxString text = KeyText(event.GetId());
    if (text.empty())
    {
        event.Skip();
        return;
    }
    InsertText(text);
}

void CExpressionKeypad::OnCheck(wxCommandEvent&)
{
    if (CheckExpression() == EXPR_PARSER_OK)
        wxMessageBox(_("Function OK!"), wxEmptyString, wxOK, wxGetTopLevelParent(m_expression));
}

void CExpressionKeypad::OnOK(wxCommandEvent& event)
{
    if (CheckExpression() == EXPR_PARSER_OK)
        event.Skip(); // the dialog's own OK handling ends it
}

void CExpressionKeypad::OnChar(wxKeyEvent& event)
{
    // A key typed while no field has the focus belongs to the formula.
    const long caret = m_expression->GetInsertionPoint();
    m_expression->SetFocus();
    m_expression->SetInsertionPoint(caret);
    const int code = event.GetKeyCode();
    if (code == WXK_TAB)
    {
        m_expression->Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                                 : wxNavigationKeyEvent::IsForward);
        return;
    }
    const wxChar unicode = event.GetUnicodeKey();
    if (unicode >= 32 && unicode != 127 && !event.HasAnyModifiers())
    {
        InsertText(wxString(unicode));
        return;
    }
    event.Skip();
}

bool CExpressionKeypad::FindChannel(CAcquisitionSettings& settings, int index, CCompChannelSettings*& definition,
                                    CChannelUnitsSettings*& units)
{
    auto& definitions = settings.GetCompChannelSettings();
    auto& unitsList = settings.GetComputedUnitsSettings();
    if (index < 0 || static_cast<size_t>(index) >= definitions.size() || static_cast<size_t>(index) >= unitsList.size())
        return false;
    definition = &definitions[static_cast<size_t>(index)];
    units = &unitsList[static_cast<size_t>(index)];
    return true;
}

std::map<int, wxString> CExpressionKeypad::ChannelsBefore(CAcquisitionSettings& settings, int index)
{
    std::map<int, wxString> titles;
    settings.GetChannelTitleMap(titles);
    std::map<int, wxString> offered;
    for (const auto& [number, title] : titles)
        if (number < CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + index)
            offered.emplace(number, title);
    return offered;
}

void CExpressionKeypad::LogReadBackStart(const wxString& owner, int index)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("%s::GetSettings: m_cur_ch_index = %d \n"), owner, index));
}

void CExpressionKeypad::LogReadBackEnd(const CCompChannelSettings& d)
{
    // The formula is an argument, never the format.
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("\t: ch1 = %d ch2 = %d ch3 = %d ch4 = %d fn_str = %s\n"),
                                            d.m_sourceChannels[0], d.m_sourceChannels[1], d.m_sourceChannels[2],
                                            d.m_sourceChannels[3], d.m_expression));
}
