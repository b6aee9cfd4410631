#pragma once
// Table-driven checks of a channel-function set-up dialog: each row names a
// control by its window id, what the user does with it (or what it must show
// after filling), and the settings field it maps to. Works with any dialog that
// has SetSettings(settings, index) and GetSettings(settings).
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace setup_harness
{
using Field = std::function<double&(CCompChannelSettings&)>;

inline Field Param(int k)
{
    return [k](CCompChannelSettings& d) -> double& { return d.m_parameters[k]; };
}

// What the user does to a control; returns false when the control is not of the
// kind the row expects.
using Action = std::function<bool(wxWindow*)>;

inline Action Check(wxCheckBoxState state)
{
    return [state](wxWindow* w) {
        auto* box = dynamic_cast<wxCheckBox*>(w);
        if (!box)
            return false;
        box->Set3StateValue(state);
        return true;
    };
}
inline Action Spin(int value)
{
    return [value](wxWindow* w) {
        auto* spin = dynamic_cast<wxSpinCtrl*>(w);
        if (!spin)
            return false;
        spin->SetValue(value);
        return true;
    };
}
// Spins a floating-point spin control to the value, as the user's arrows do
// (the control's change event is sent).
inline Action SpinDouble(double value)
{
    return [value](wxWindow* w) {
        auto* spin = dynamic_cast<wxSpinCtrlDouble*>(w);
        if (!spin)
            return false;
        spin->SetValue(value);
        wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, spin->GetId(), spin->GetValue());
        changed.SetEventObject(spin);
        spin->ProcessWindowEvent(changed);
        return true;
    };
}
// Picks a radio button.
inline Action Pick()
{
    return [](wxWindow* w) {
        auto* radio = dynamic_cast<wxRadioButton*>(w);
        if (!radio)
            return false;
        radio->SetValue(true);
        return true;
    };
}
inline Action Select(int line)
{
    return [line](wxWindow* w) {
        if (auto* choice = dynamic_cast<wxChoice*>(w))
            choice->SetSelection(line);
        else if (auto* combo = dynamic_cast<wxComboBox*>(w))
            combo->SetSelection(line);
        else
            return false;
        return true;
    };
}
inline Action Type(const wxString& text)
{
    return [text](wxWindow* w) {
        auto* box = dynamic_cast<wxTextCtrl*>(w);
        if (!box)
            return false;
        box->SetValue(text);
        return true;
    };
}

// What a control shows, as text: check state 0/1/2, spin value (the text of a
// floating-point one), radio button 0/1, selection line, text.
inline wxString Shown(wxWindow* w)
{
    if (auto* box = dynamic_cast<wxCheckBox*>(w))
        return wxString::Format("%d", static_cast<int>(box->Get3StateValue()));
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(w))
        return wxString::Format("%d", spin->GetValue());
    if (auto* spin = dynamic_cast<wxSpinCtrlDouble*>(w))
        return spin->GetTextValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        return radio->GetValue() ? wxS("1") : wxS("0");
    if (auto* choice = dynamic_cast<wxChoice*>(w))
        return wxString::Format("%d", choice->GetSelection());
    if (auto* combo = dynamic_cast<wxComboBox*>(w))
        return wxString::Format("%d", combo->GetSelection());
    if (auto* text = dynamic_cast<wxTextCtrl*>(w))
        return text->GetValue();
    return wxS("?");
}

// One user road: the stored definition, the user's action on a control, and
// the value the field must hold after OK.
struct ReadBackCase
{
    std::string name;
    std::function<void(CCompChannelSettings&)> stored;
    int control;
    Action action;
    Field field;
    double expected;
};

// One fill: the stored definition and what the control must show.
struct FillCase
{
    std::string name;
    std::function<void(CCompChannelSettings&)> stored;
    int control;
    wxString shown;
};

// Settings with `count` computed channels; entry `index` is made by `stored`.
inline CAcquisitionSettings MakeSettings(int count, int index, const std::function<void(CCompChannelSettings&)>& stored)
{
    CAcquisitionSettings settings;
    settings.GetCompChannelSettings().resize(static_cast<size_t>(count));
    settings.GetComputedUnitsSettings().resize(static_cast<size_t>(count));
    if (stored)
        stored(settings.GetCompChannelSettings()[static_cast<size_t>(index)]);
    return settings;
}

// Runs every row on a fresh dialog made by `make`, editing entry `index` of
// three computed channels; the other entries must stay untouched.
template <class Dialog, class Make>
void RunReadBack(const std::vector<ReadBackCase>& table, Make make, int index = 1)
{
    for (const ReadBackCase& row : table)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = MakeSettings(3, index, row.stored);
        const CCompChannelSettings neighbour = settings.GetCompChannelSettings()[0];
        std::unique_ptr<Dialog> dialog(make());
        dialog->SetSettings(settings, index);
        wxWindow* control = wxWindow::FindWindowById(row.control, dialog.get());
        ASSERT_NE(control, nullptr) << "no control " << row.control;
        ASSERT_TRUE(row.action(control)) << "control " << row.control << " is of another kind";
        dialog->GetSettings(settings);
        CCompChannelSettings& edited = settings.GetCompChannelSettings()[static_cast<size_t>(index)];
        EXPECT_DOUBLE_EQ(row.field(edited), row.expected);
        for (int k = 0; k < CCompChannelSettings::PARAMETER_COUNT; ++k)
            EXPECT_EQ(settings.GetCompChannelSettings()[0].m_parameters[k], neighbour.m_parameters[k]);
        dialog->Destroy();
        dialog.release();
    }
}

template <class Dialog, class Make>
void RunFill(const std::vector<FillCase>& table, Make make, int index = 1)
{
    for (const FillCase& row : table)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = MakeSettings(3, index, row.stored);
        std::unique_ptr<Dialog> dialog(make());
        dialog->SetSettings(settings, index);
        wxWindow* control = wxWindow::FindWindowById(row.control, dialog.get());
        ASSERT_NE(control, nullptr) << "no control " << row.control;
        EXPECT_EQ(Shown(control), row.shown);
        dialog->Destroy();
        dialog.release();
    }
}
} // namespace setup_harness
