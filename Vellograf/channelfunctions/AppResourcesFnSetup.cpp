// The channel-function set-up dispatcher and the Add Function menu.
#include "shared/AppResources.h"
#include "shared/DialogParent.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channels/DisplaySettings.h"
#include "computed/ComputedChannelDefaults.h"
#include "computed/FunctionCatalogue.h"
#include "document/VgfDocument.h"

#include <cmath>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/spinctrl.h>

namespace
{
// The number prompt of the time shift: whole milliseconds, stored as seconds.
void TimeShiftPrompt(CCompChannelSettings& definition, const wxString& caption)
{
    // Truncation is toward zero, so a stored 0.0129 s opens the prompt at 12 and -0.0129 s at -12.
    const double ms = std::trunc(definition.m_parameters[0] * 1000.0);
    // A NaN would pass through clamp unchanged, and converting it to long is undefined, so
    // non-finite values start at 0. Finite ones are held to the prompt's range: -250 s gives
    // -250000 ms and opens as -100000.
    const long initial = std::isfinite(ms) ? static_cast<long>(std::clamp(ms, -100000.0, 100000.0)) : 0;
    wxNumberEntryDialog dialog(
        DialogParent(), _("The Channel Data can be time shifted to the right ( positive) or the left (negative)"),
        _("Time in msec") + wxS(": "), caption, initial, -100000, 100000);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The value is what the spin control shows when OK was given.
    long value = dialog.GetValue();
    // The dialog's own value is only the fallback for when no direct child is a wxSpinCtrl.
    for (wxWindow* child : dialog.GetChildren())
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(child))
            value = spin->GetValue();
    // Only an accepted prompt gets here; 1500 is stored as 1.5, -250 as -0.25.
    definition.m_parameters[0] = static_cast<double>(value) / 1000.0;
}
} // namespace

void AppResources::ShowLaterText(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, wxS("Message"), wxOK | wxICON_INFORMATION | wxCENTRE, parent);
}

void AppResources::ShowLater(wxWindow* parent, const wxString& window)
{
    ShowLaterText(parent, CFnSetupRegistry::LaterWindowMessage(window));
}

// Handles one set-up request in a fixed order: find the definition, find its registry row, deal
// with the outcomes that need no handler, check what the row requires, then call the handler. Each
// early return ends the request.
void AppResources::OnFnSetup(CAcquisitionSettings* settings, int channel, wxWindow* parent, CVgfDocument* document)
{
    if (!settings)
        return;
    // Computed channels are numbered from 128 up, so channel 130 is entry 2 of the list. A number
    // below 128 gives a negative index, which the range check rejects before the cast to size_t
    // could turn it into a huge one.
    const int index = channel - 128;
    std::vector<CCompChannelSettings>& list = settings->GetCompChannelSettings();
    // A stale channel number must not index past the list.
    if (index < 0 || static_cast<size_t>(index) >= list.size())
    {
        wxLogError(_("Channel %d is not a computed channel."), channel);
        return;
    }
    CCompChannelSettings& definition = list[static_cast<size_t>(index)];
    // The rate is refreshed before the row is looked up, so it is updated in the definition even
    // when no dialog opens or the user cancels.
    definition.m_samplingRate = settings->GetSpeed();

    // The raw channel is looked up by the definition's first source and may stay null; only rows
    // with needs_raw insist on it.
    CDisplayChannel* raw = document ? document->FindDsplChannelByMappedIndex(definition.m_sourceChannels[0]) : nullptr;

    const CFnSetupRegistry::Row* row = CFnSetupRegistry::Get().Find(definition.m_functionType,
                                                                    definition.m_functionOption);
    if (!row)
    {
        wxLogMessage("%s", "Not Yet Implemented");
        return;
    }
    if (row->outcome == CFnSetupRegistry::Outcome::Nothing)
        return;
    // "Mu5_spo2" is the one title kept as it stands.
    const wxString title = row->title == wxS("Mu5_spo2") ? row->title : wxGetTranslation(row->title);
    // The time shift is served ahead of the raw channel and document checks, because it edits
    // nothing but a parameter and works without either.
    if (row->outcome == CFnSetupRegistry::Outcome::TimeShift)
    {
        TimeShiftPrompt(definition, title);
        return;
    }
    if (row->needs_raw && !raw)
    {
        // The sensor linearisation just ends; the others say why.
        if (definition.m_functionType != 21)
            wxMessageBox(_("Raw Data Channel is not available."), wxS("Message"), wxOK | wxCENTRE, DialogParent());
        return;
    }
    // A missing document ends the set-up without a message, unlike a missing raw channel.
    if (row->needs_document && !document)
        return;
    // A row without a handler is treated like one marked Later, so the handler called below is
    // never empty.
    if (row->outcome == CFnSetupRegistry::Outcome::Later || !row->handler)
    {
        ShowLaterText(parent, CFnSetupRegistry::LaterMessage(title));
        return;
    }
    // The definition is an element of the settings' vector, so references to it become invalid if
    // that vector reallocates while a handler is running.
    CFnSetupCall call{*settings, index, definition, parent, document, raw, title};
    row->handler(call);
}

// Both ends of the first range are exclusive, since END_COMMAND itself is the id of the "..."
// submenu; both ends of the second range are inclusive.
bool AppResources::IsAddFunctionCommand(int id)
{
    return (id > CComputedChannelDefaults::FIRST_COMMAND && id < CComputedChannelDefaults::END_COMMAND) ||
           (id >= ID_PV_LOOP_TOOLBAR && id <= ID_LAST_FUNCTION_COMMAND);
}

void AppResources::BuildAddFunctionMenu(wxMenu& menu, const CDisplaySettings& display)
{
    // The unique_ptr owns the submenu until it is attached. If no function is hidden, it is never
    // attached and is deleted on return.
    auto hidden = std::make_unique<wxMenu>();
    bool anyHidden = false;
    // Type 0 is skipped; the catalogue entries offered start at 1.
    for (int32_t t = 1; t < CFunctionCatalogue::SIZE; ++t)
    {
        wxMenu* target = &menu;
        if (!display.IsFunctionVisible(t))
        {
            target = hidden.get();
            anyHidden = true;
        }
        const int base = CComputedChannelDefaults::GetCommandBase(t);
        const wxString entry = CFunctionCatalogue::GetEntry(t);
        if (CFunctionCatalogue::GetNameCount(t) > 0)
        {
            wxString label;
            std::vector<wxString> names;
            CFunctionCatalogue::Split(entry, label, names);
            auto* sub = new wxMenu;
            // An option's id is the function's base plus its position, so the third name gets base
            // + 2. The first option shares its id with the submenu line that holds it.
            for (size_t k = 0; k < names.size(); ++k)
                sub->Append(base + static_cast<int>(k), names[k], wxEmptyString);
            target->Append(base, label, sub);
        }
        else
            target->Append(base, entry, wxEmptyString);
    }
    menu.AppendSeparator();
    // The result channels of the online calculations are offered between the
    // two separators, so that they are reachable with every function shown.
    for (const CFunctionCatalogue::Toolbar& bar : CFunctionCatalogue::GetToolbars())
    {
        // Item ids run on from first_item_id in list order, so reordering a toolbar's items
        // changes which id each one sends.
        auto* sub = new wxMenu;
        for (size_t k = 0; k < bar.items.size(); ++k)
            sub->Append(bar.first_item_id + static_cast<int>(k), bar.items[k], wxEmptyString);
        menu.Append(bar.menu_id, wxGetTranslation(bar.label), sub);
    }
    menu.AppendSeparator();
    // Append takes ownership of the submenu, hence release() rather than get().
    if (anyHidden)
        menu.Append(CComputedChannelDefaults::END_COMMAND, wxS("..."), hidden.release());
}
