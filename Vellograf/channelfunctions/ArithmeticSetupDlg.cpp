/*
 * Edits a channel math definition by tying eight channel lists to the letters of a formula typed
 * on a shared keypad. CreateControls lays out lists and keypad, SetSettings fills them from the
 * definition at an index, and GetSettings writes them back to the definition at that same index.
 * The index and the channel wanted for each letter are remembered between the two, so SetSettings
 * has to run before GetSettings. Letters A to D live in the source channels and E to H in the
 * extra parameters, which is why both directions handle the lists in two groups of four.
 */
#include "channelfunctions/ArithmeticSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CArithmeticSetupDlg, wxDialog);

namespace
{
// Indexed like m_lists and ID_LIST, so position 0 is A and position 7 is H; the three have to stay
// in the same order.
constexpr int LETTER_IDS[CArithmeticSetupDlg::LETTER_COUNT] = {
    CExpressionKeypad::ID_KEY_A, CExpressionKeypad::ID_KEY_B, CExpressionKeypad::ID_KEY_C,
    CExpressionKeypad::ID_KEY_D, CExpressionKeypad::ID_KEY_E, CExpressionKeypad::ID_KEY_F,
    CExpressionKeypad::ID_KEY_G, CExpressionKeypad::ID_KEY_H};

// The value list holds the channels of E to H.
constexpr size_t VALUE_LIST_SIZE = 4;
} // namespace

// Leaves the window uncreated; Create has to follow before the controls exist.
CArithmeticSetupDlg::CArithmeticSetupDlg() = default;

CArithmeticSetupDlg::CArithmeticSetupDlg(wxWindow* parent, int id, const wxString& title, const wxSize& size,
                                         long style)
{
    Create(parent, id, title, size, style);
}

bool CArithmeticSetupDlg::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size, long style)
{
    return CreateSetup(parent, id, title, size, style);
}

wxString CArithmeticSetupDlg::DefaultTitle()
{
    return _("Channel Math") + wxS(" ") + _("Setup Dialog");
}

void CArithmeticSetupDlg::CreateControls()
{
    CExpressionKeypad::Look look;
    look.narrow = ScaledPixels(30);
    look.wide = ScaledPixels(40);
    look.last_blank_border = 2;
    look.equals_border = 5;

    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    // A to D share their rows with the keypad.
    auto* keys = new wxFlexGridSizer(10, 0, 0);
    top->Add(keys);
    // The loop for E to H below starts at position 4, so the lists are complete only while
    // KEYPAD_ROWS is 4. Row 2, for example, makes the key "C" and m_lists[2].
    for (int row = 0; row < CExpressionKeypad::KEYPAD_ROWS; ++row)
    {
        const size_t k = static_cast<size_t>(row);
        CExpressionKeypad::AddLetterKey(this, keys, LETTER_IDS[k], wxString(wxUniChar('A' + row)), look.narrow);
        m_lists[k] = new wxChoice(this, ID_LIST[k]);
        keys->Add(m_lists[k], 0, wxALIGN_CENTER | wxRIGHT, 15);
        m_keypad.AddKeypadRow(this, keys, row, look);
    }

    // E to H have no keypad keys beside them, so a two-column grid is enough; T closes it with a
    // fixed text in place of a list, because time is not a channel.
    auto* more = new wxFlexGridSizer(2, 0, 0);
    top->Add(more);
    for (size_t k = 4; k < LETTER_COUNT; ++k)
    {
        CExpressionKeypad::AddLetterKey(this, more, LETTER_IDS[k], wxString(wxUniChar('A' + static_cast<int>(k))),
                                        look.narrow);
        m_lists[k] = new wxChoice(this, ID_LIST[k]);
        more->Add(m_lists[k], 0, wxALIGN_CENTER | wxRIGHT, 15);
    }
    CExpressionKeypad::AddLetterKey(this, more, CExpressionKeypad::ID_KEY_T, wxS("T"), look.narrow);
    more->Add(new wxStaticText(this, wxID_STATIC, wxS("Time in Block")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);

    top->Add(m_keypad.CreateExpressionRow(this, look), 0, wxEXPAND | wxALL, 5);
    top->Add(CExpressionKeypad::CreateButtonRow(this), 0, wxALIGN_RIGHT);
    // Bound last, when the keys and the expression row have been created.
    m_keypad.BindEvents(this);
}

void CArithmeticSetupDlg::SetSettings(CAcquisitionSettings& settings, int index)
{
    // Remembered even if the lookup below fails, so that GetSettings looks for the same channel.
    m_index = index;
    CCompChannelSettings* d = nullptr;
    CChannelUnitsSettings* units = nullptr;
    if (!CExpressionKeypad::FindChannel(settings, index, d, units))
        return;
    const std::map<int, wxString> offered = CExpressionKeypad::ChannelsBefore(settings, index);
    m_keypad.Fill(d->m_expression, *units);

    for (size_t k = 0; k < 4; ++k)
        m_wanted[k] = d->m_sourceChannels[k];
    // With fewer than four extra parameters none of them is used, and E to H all start on the
    // first source. Values {3, 5, 6, 7} select channels 3, 5, 6 and 7, while {3, 5} makes all four
    // show m_sourceChannels[0].
    const bool values = d->m_extraParameters.size() >= VALUE_LIST_SIZE;
    for (size_t k = 0; k < VALUE_LIST_SIZE; ++k)
        m_wanted[4 + k] = values ? TruncateToInt32(d->m_extraParameters[k]) : d->m_sourceChannels[0];
    // Runs after both halves of m_wanted are set, since these values choose the selection here and
    // are the fallback in GetSettings.
    for (size_t k = 0; k < LETTER_COUNT; ++k)
        m_fillers[k].Fill(*m_lists[k], offered, m_wanted[k], CChannelListFiller::Policy::FirstLine);

    // The lists may have grown wider.
    GetSizer()->SetSizeHints(this);
    Fit();
}

void CArithmeticSetupDlg::GetSettings(CAcquisitionSettings& settings)
{
    CExpressionKeypad::LogReadBackStart(wxS("CArithmeticSetupDlg"), m_index);
    CCompChannelSettings* d = nullptr;
    CChannelUnitsSettings* units = nullptr;
    // Nothing is written when the channel can no longer be found.
    if (!CExpressionKeypad::FindChannel(settings, m_index, d, units))
        return;
    d->m_expression = m_keypad.GetExpression();
    // A list with no line (no channel before this one) keeps what it was filled
    // with rather than turning into channel 0.
    for (size_t k = 0; k < 4; ++k)
        d->m_sourceChannels[k] = m_fillers[k].Selected(*m_lists[k], m_wanted[k]);
    // Sized to exactly four before the indexed writes: a shorter vector grows, and entries beyond
    // the fourth are dropped.
    d->m_extraParameters.resize(VALUE_LIST_SIZE);
    for (size_t k = 0; k < VALUE_LIST_SIZE; ++k)
        d->m_extraParameters[k] = m_fillers[4 + k].Selected(*m_lists[4 + k], m_wanted[4 + k]);
    m_keypad.ReadBack(*units);
    CExpressionKeypad::LogReadBackEnd(*d);
}

int CArithmeticSetupDlg::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index)
{
    CArithmeticSetupDlg dialog(parent);
    // The base class is named because this static Edit hides the inherited one with the same name.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
