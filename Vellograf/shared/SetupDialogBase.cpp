/*
 * Builds set-up dialogs in one fixed order and moves one channel definition between the settings
 * and their controls. Both creation methods end in CreateDialogWindow, which calls the derived
 * class's CreateControls; Edit then runs the exchange for the channel kept in m_index. A list
 * filler keeps a vector of channel numbers in step with the lines of a list. The spin control
 * keeps its value as text: buttons, arrow keys and typing all end in SendChanged, and m_last holds
 * the last accepted number.
 */
#include "shared/SetupDialogBase.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <wx/ctrlsub.h>
#include <wx/eventfilter.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

bool CSetupDialogBase::CreateSetup(wxWindow* parent, int id, const wxString& title, const wxSize& baseSize,
                                   long style, bool noScale)
{
    return CreateDialogWindow(*this, parent, id, title, wxDefaultPosition,
                              noScale ? baseSize : ScaledDialogSize(baseSize), style, [this] { CreateControls(); });
}

bool CSetupDialogBase::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style)
{
    return CreateDialogWindow(*this, parent, id, title, pos, ScaledDialogSize(size), style,
                              [this] { CreateControls(); });
}

bool CSetupDialogBase::CreateDialogWindow(wxDialog& dialog, wxWindow* parent, int id, const wxString& title,
                                          const wxPoint& pos, const wxSize& size, long style,
                                          const std::function<void()>& createControls)
{
    dialog.SetExtraStyle(dialog.GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!dialog.wxDialog::Create(parent, id, title, pos, size, style))
        return false;
    {
        // Filling the controls must not run their handlers.
        wxEventBlocker blocker(&dialog);
        // The blocker lives only to the end of this scope, so the sizing below runs with events on
        // again.
        createControls();
    }
    // A dialog whose controls set no sizer gets no minimum size here and is only fitted to its
    // children.
    if (dialog.GetSizer())
        dialog.GetSizer()->SetSizeHints(&dialog);
    dialog.Fit();
    dialog.Centre(wxBOTH);
    return true;
}

void CSetupDialogBase::SetSettings(CAcquisitionSettings& settings, int index)
{
    // Kept even when out of range, so GetSettings repeats the check; the list may also have
    // changed length in between.
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        TransferToControls(list[static_cast<size_t>(index)]);
}

void CSetupDialogBase::GetSettings(CAcquisitionSettings& settings)
{
    auto& list = settings.GetCompChannelSettings();
    if (m_index >= 0 && static_cast<size_t>(m_index) < list.size())
        TransferFromControls(list[static_cast<size_t>(m_index)]);
}

int CSetupDialogBase::Edit(CAcquisitionSettings& settings, int index)
{
    SetSettings(settings, index);
    const int result = ShowModal();
    if (result == wxID_OK)
        GetSettings(settings);
    return result;
}

void CChannelListFiller::Fill(wxItemContainer& list, const std::map<int, wxString>& titles, int wanted,
                              Policy policy, bool (*accept)(int channel))
{
    list.Clear();
    m_channels.clear();
    int select = -1;
    for (const auto& [number, title] : titles)
    {
        if (accept && !accept(number))
            continue;
        // The size before push_back is the line about to be added. With channels 1, 3 and 5,
        // accept passing 3 and 5, and wanted 5, m_channels becomes {3, 5} and select is 1.
        if (number == wanted)
            select = static_cast<int>(m_channels.size());
        m_channels.push_back(number);
        // Line n must stay m_channels[n], so the list must not sort its entries.
        list.Append(title);
    }
    if (select < 0 && policy == Policy::FirstLine && !m_channels.empty())
        select = 0;
    if (select >= 0)
        list.SetSelection(select);
}

int CChannelListFiller::Selected(const wxItemContainer& list, int fallback) const
{
    const int line = list.GetSelection();
    // Covers no selection, which is negative, and a line that Fill did not record.
    if (line < 0 || static_cast<size_t>(line) >= m_channels.size())
        return fallback;
    return m_channels[static_cast<size_t>(line)];
}

CSpinDouble::CSpinDouble(wxWindow* parent, int id, double value, double min, double max, double increment)
    : wxPanel(parent, id), m_min(min), m_max(max), m_increment(increment), m_last(value)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_text = new wxTextCtrl(this, wxID_ANY, Format(value));
    m_spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The button counts freely; the value lives in the text.
    m_spin->SetRange(-1000000, 1000000);
    row->Add(m_text, 1, wxEXPAND);
    row->Add(m_spin, 0, wxEXPAND);
    SetSizerAndFit(row);
    m_spin->Bind(wxEVT_SPIN_UP, &CSpinDouble::OnSpinUp, this);
    m_spin->Bind(wxEVT_SPIN_DOWN, &CSpinDouble::OnSpinDown, this);
    m_text->Bind(wxEVT_KEY_DOWN, &CSpinDouble::OnKey, this);
    m_text->Bind(wxEVT_KILL_FOCUS, &CSpinDouble::OnLeaveText, this);
    m_text->Bind(wxEVT_TEXT, &CSpinDouble::OnTyped, this);
    // Clamps the start value, which the text showed as given until now; min must not exceed max,
    // as std::clamp requires.
    SetValue(value);
}

wxString CSpinDouble::Format(double value)
{
    // "%g" whatever the user's locale.
    char buffer[32];
    // Six significant digits: 1.234567 becomes 1.23457 and 0.0000123456789 becomes 1.23457e-05.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return wxString::FromAscii(buffer, static_cast<size_t>(end.ptr - buffer));
}

double CSpinDouble::GetValue() const
{
    double value = 0.0;
    // The text stays as typed: with a range of 0 to 100, typing 250 returns 100 while the field
    // still reads 250 until it loses the focus.
    if (AppResources::ParseUserNumber(m_text->GetValue().Strip(wxString::both), value) && std::isfinite(value))
        m_last = std::clamp(value, m_min, m_max);
    return m_last;
}

void CSpinDouble::SetValue(double value)
{
    if (!std::isfinite(value))
        value = m_last;
    m_last = std::clamp(value, m_min, m_max);
    // ChangeValue raises no wxEVT_TEXT, so OnTyped does not run and the owner gets no event.
    m_text->ChangeValue(Format(m_last));
}

void CSpinDouble::SetRange(double min, double max)
{
    m_min = std::min(min, max);
    m_max = std::max(min, max);
    SetValue(m_last);
}

void CSpinDouble::SetTextWidth(int width)
{
    // GTK's spin buttons stand side by side and take most of a narrow field: the
    // width goes to the text, so that the value stays readable.
    const int longest = m_text->GetSizeFromTextSize(m_text->GetTextExtent(wxS("-1.23457e-05")).GetWidth()).GetWidth();
    m_text->SetMinSize(wxSize(std::max(width, longest), -1));
    SetMinSize(wxDefaultSize);
    GetSizer()->SetSizeHints(this);
    Fit();
}

void CSpinDouble::OnKey(wxKeyEvent& event)
{
    // The arrow keys are not skipped, so the text control does not also act on them.
    if (event.GetKeyCode() == WXK_UP)
        Step(m_increment);
    else if (event.GetKeyCode() == WXK_DOWN)
        Step(-m_increment);
    else
        event.Skip();
}

void CSpinDouble::OnLeaveText(wxFocusEvent& event)
{
    SetValue(GetValue());
    event.Skip();
}

void CSpinDouble::OnSpinUp(wxSpinEvent& event)
{
    Step(m_increment);
    event.Veto(); // the button keeps no position of its own
}

void CSpinDouble::OnSpinDown(wxSpinEvent& event)
{
    Step(-m_increment);
    event.Veto();
}

void CSpinDouble::OnTyped(wxCommandEvent& event)
{
    SendChanged();
    event.Skip();
}

void CSpinDouble::Step(double delta)
{
    // Starts from the text as it stands; at 9.5 with a step of 1 and a maximum of 10 it stops at
    // 10 and still sends the event.
    SetValue(GetValue() + delta);
    SendChanged();
}

void CSpinDouble::SendChanged()
{
    // Carries the panel's id, not that of the inner text, and GetValue also brings m_last up to
    // date.
    wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, GetId(), GetValue());
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
}
