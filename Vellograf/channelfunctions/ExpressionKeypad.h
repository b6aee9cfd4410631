#pragma once
// The calculator-style keypad and expression row shared by the set-up dialogs
// whose channel is a formula (channel math, cross-time channel). It builds its
// keys into the dialog's own grid, so that a dialog may put its channel-letter
// keys and lists in the same rows, and it owns the title, expression and units
// fields, the key handling (a key replaces the expression's selection), the
// formula check against the letters the function knows, and the Check / Cancel /
// OK row, whose events it handles for the dialog.
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

class CAcquisitionSettings;
class CChannelUnitsSettings;
class CCompChannelSettings;
class wxCommandEvent;
class wxKeyEvent;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

class CExpressionKeypad
{
public:
    static constexpr int KEYPAD_ROWS = 4;
    static constexpr int KEYPAD_COLUMNS = 8;

    // Window ids of the letter keys, the keypad, the expression row and the buttons.
    static constexpr int ID_KEY_A = 17022;
    static constexpr int ID_KEY_B = 17030;
    static constexpr int ID_KEY_C = 17040;
    static constexpr int ID_KEY_D = 17050;
    static constexpr int ID_KEY_E = 17052;
    static constexpr int ID_KEY_F = 17054;
    static constexpr int ID_KEY_G = 17056;
    static constexpr int ID_KEY_H = 17058;
    static constexpr int ID_KEY_T = 17060;
    static constexpr int ID_FIRST_KEY = 17022;
    static constexpr int ID_LAST_KEY = 17067;
    static constexpr int ID_EQUALS = 17068;
    static constexpr int ID_TITLE = 17069;
    static constexpr int ID_EXPRESSION = 17070;
    static constexpr int ID_UNITS = 17071;
    static constexpr int ID_CHECK = 17072;

    // How a dialog sizes its keys: pixel widths of narrow (digit, operator) and
    // wide (parenthesis, function) keys, the border of the narrow blank of the
    // last row, and the border of the " =" label.
    struct Look
    {
        int narrow = 0;
        int wide = 0;
        int last_blank_border = 2;
        int equals_border = 5;
    };

    // `letters` are the variables the function's formula may use, in the order
    // the computed channel compiles them.
    explicit CExpressionKeypad(std::wstring letters);

    // Adds the eight cells of keypad row `row` (0 to 3) to `grid`.
    void AddKeypadRow(wxWindow* parent, wxSizer* grid, int row, const Look& look) const;
    // A narrow letter key ("A" ... "T") with its cell border.
    static void AddLetterKey(wxWindow* parent, wxSizer* sizer, int id, const wxString& label, int width);
    // The title, " =", expression and units row; the expression takes the width.
    wxSizer* CreateExpressionRow(wxWindow* parent, const Look& look);
    // "Check", "&Cancel" and "&OK" (the default button), right-aligned.
    static wxSizer* CreateButtonRow(wxWindow* parent);

    // Fills the row from the channel's formula and units settings (title: the
    // user's when set, else the default), with the caret after the formula.
    void Fill(const wxString& expression, const CChannelUnitsSettings& units);
    // The user title and units text back into the units settings.
    void ReadBack(CChannelUnitsSettings& units) const;
    wxString GetExpression() const;

    // The text a key inserts: its label, or "name()" for a function key;
    // empty for an id that is no key.
    static wxString KeyText(int id);
    // Replaces the expression's selection (the caret when none) with `text`,
    // leaves the caret after it and gives the expression the focus.
    void InsertText(const wxString& text);

    // -1 when the formula compiles; otherwise shows why it does not, with the
    // caret at the fault, and gives the fault's position (0 for an empty field).
    int CheckExpression();

    // Routes the dialog's key, Check, OK and character events here. The
    // dialog owns the keypad, so the handlers last as long as its events.
    void BindEvents(wxWindow* dialog);

    void OnKey(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    // Lets OK end the dialog only when the formula compiles.
    void OnOK(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);

    // Computed channel `index` of the settings and its units settings; false
    // when the index names none.
    static bool FindChannel(CAcquisitionSettings& settings, int index, CCompChannelSettings*& definition,
                            CChannelUnitsSettings*& units);
    // Number -> title of the channels a formula of computed channel `index` may
    // read: those numbered below it (never itself or a channel computed after it).
    static std::map<int, wxString> ChannelsBefore(CAcquisitionSettings& settings, int index);
    // The diagnostic log's lines around a read-back.
    static void LogReadBackStart(const wxString& owner, int index);
    static void LogReadBackEnd(const CCompChannelSettings& definition);

    wxTextCtrl* GetTitleField() const { return m_title; }
    wxTextCtrl* GetExpressionField() const { return m_expression; }
    wxTextCtrl* GetUnitsField() const { return m_units; }

private:
    std::wstring m_letters;
    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_expression = nullptr;
    wxTextCtrl* m_units = nullptr;
};
