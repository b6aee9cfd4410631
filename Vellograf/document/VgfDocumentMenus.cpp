// Menus whose content depends on the document: the "Advanced" menu (analysis
// modules, calibrations, online toolbars, automatic marking and the user's
// scripts) and the experiment menu.
#include "document/VgfDocument.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace
{
// Pieces translated one by one and joined with a blank, as the catalog holds them.
wxString JoinTranslated(const char* first, const char* second)
{
    // Each piece is looked up by itself, and wxGetTranslation hands back the source text when the
    // catalog has no entry, so a half-translated label is possible but never an empty half. The
    // order is fixed in every language: "Online" and "Calculations" give "Online Calculations".
    return wxGetTranslation(first) + wxS(" ") + wxGetTranslation(second);
}

void AppendPlain(wxMenu& menu, int id, const wxString& label)
{
    menu.Append(id, label, wxEmptyString, wxITEM_NORMAL);
}

void AppendCheck(wxMenu& menu, int id, const wxString& label, bool checked)
{
    // AppendCheckItem returns the new item, so its tick can be set at once. The tick shows the
    // state passed in and does not follow later changes.
    menu.AppendCheckItem(id, label, wxEmptyString)->Check(checked);
}
} // namespace

// Builds a new menu on each call and keeps no pointer to it, so the caller takes it over. The
// ticks come solely from the arguments; the document is asked only whether it is acquiring and for
// the script items.
wxMenu* CVgfDocument::GetAdvancedMenu(bool pvLoopOnline, unsigned bpToolbarMask, bool metabolicOnline,
                                      int mixingChamberOnline, bool osbToolbar)
{
    // Lasts until the method is left, so the early return restores the cursor too.
    wxBusyCursor busy;
    // Created before the acquisition test so that the caller gets an empty menu then, not a null
    // pointer.
    auto* menu = new wxMenu;
    // The analysis launchers work on recorded data: nothing is offered meanwhile.
    if (m_data_module.IsAcquiring())
        return menu;

    // The dots are a catalog entry of their own here, whereas "Edit Montages..." below is looked
    // up as one string.
    AppendPlain(*menu, ID_SUBJECT, _("Subject") + _("..."));
    menu->AppendSeparator();
    AppendPlain(*menu, ID_ACTION_POTENTIALS, _("Action Potentials"));

    auto* bp = new wxMenu;
    // k counts from 1 for the label, but the id and the mask bit count from 0. With k = 3 the id
    // is ID_BP_ONLINE_TOOLBAR_1 + 2 and the bit is 4, so a mask of 5 ticks toolbars 1 and 3. The
    // toolbar ids must therefore stay consecutive.
    for (int k = 1; k <= BP_ONLINE_TOOLBAR_COUNT; ++k)
        AppendCheck(*bp, ID_BP_ONLINE_TOOLBAR_1 + k - 1, wxString::Format(_("Online Toolbar %d"), k),
                    (bpToolbarMask & (1u << (k - 1))) != 0);
    AppendPlain(*bp, ID_BP_OFFLINE, _("Offline Calculations"));
    // From here the parent menu owns the submenu and deletes it with itself; the same holds for
    // each submenu below.
    menu->Append(ID_BP_MENU, _("Blood Pressure"), bp, wxEmptyString);

    AppendPlain(*menu, ID_BIO_FEEDBACK, _("Bio Feedback"));
    AppendPlain(*menu, ID_CA_TRANSIENTS, _("Ca++ Transients"));
    AppendPlain(*menu, ID_DOSE_RESPONSE, _("Dose Response"));

    auto* ecg = new wxMenu;
    AppendPlain(*ecg, ID_ECG_OFFLINE, _("Offline Calculations"));
    AppendPlain(*ecg, ID_EXPORT_RR_INTERVALS, _("Export RR Intervals"));
    menu->Append(ID_ECG_MENU, _("Electrocardiogram (ECG)"), ecg, wxEmptyString);

    auto* eeg = new wxMenu;
    AppendPlain(*eeg, ID_EEG_MONTAGES, _("View Montages"));
    AppendPlain(*eeg, ID_EEG_IMPEDANCES, _("View Impedances"));
    AppendPlain(*eeg, ID_EEG_EDIT_MONTAGES, _("Edit Montages..."));
    menu->Append(ID_EEG_MENU, _("Electroencephalogram  (EEG)"), eeg, wxEmptyString);

    auto* erg = new wxMenu;
    AppendPlain(*erg, ID_QV_ERG_PANEL, _("QV-ERG Stimulation Panel"));
    // The text after the tab is the shortcut and "&" marks the access key. Both are part of the
    // translated string, so a translation has to keep them.
    AppendPlain(*erg, ID_ERG_ANALYSIS, _("&ERG Analysis\tCtrl+E"));
    menu->Append(ID_ERG_MENU, _("Electroretinogram (ERG)"), erg, wxEmptyString);

    auto* erp = new wxMenu;
    AppendPlain(*erp, ID_ERP_CALCULATIONS, JoinTranslated("ERP", "Calculations"));
    AppendPlain(*erp, ID_EXPORT_SEGMENTS, _("Export Segments"));
    menu->Append(ID_ERP_MENU, _("Event Related Potentials (ERP)"), erp, wxEmptyString);

    AppendPlain(*menu, ID_LYMPHATIC, _("Lymphatic Analysis"));

    auto* metabolic = new wxMenu;
    AppendPlain(*metabolic, ID_CALIBRATE_GASES, _("Calibrate Gases"));
    AppendPlain(*metabolic, ID_CALIBRATE_FLOWHEAD, _("Calibrate FlowHead"));
    metabolic->AppendSeparator();
    AppendCheck(*metabolic, ID_METABOLIC_ONLINE, JoinTranslated("Online", "Calculations"), metabolicOnline);
    // Any non-zero value ticks the item, negative ones included.
    AppendCheck(*metabolic, ID_MIXING_CHAMBER_ONLINE, JoinTranslated("Online", "Mixing Chamber"),
                mixingChamberOnline != 0);
    AppendPlain(*metabolic, ID_METABOLIC_OFFLINE, _("Offline Calculations"));
    AppendPlain(*metabolic, ID_METABOLIC_PROTOCOLS, _("Exercise Protocols") + _("..."));
    AppendPlain(*metabolic, ID_ADD_LACTATE_DATA, _("Add Lactate Data") + _("..."));
    metabolic->AppendSeparator();
    AppendPlain(*metabolic, ID_SMALL_ANIMAL_CHAMBER, _("Small Animal Chamber Panel"));
    menu->Append(ID_METABOLIC_MENU, _("Metabolic"), metabolic, wxEmptyString);

    AppendCheck(*menu, ID_OSB_TOOLBAR, _("OSB Toolbar"), osbToolbar);

    auto* pv = new wxMenu;
    // The label is the same as in the metabolic submenu; only the id tells the two commands apart.
    AppendCheck(*pv, ID_PVLOOP_ONLINE, JoinTranslated("Online", "Calculations"), pvLoopOnline);
    AppendPlain(*pv, ID_PVLOOP_OFFLINE, _("Offline Calculations"));
    menu->Append(ID_PVLOOP_MENU, _("PVLoops"), pv, wxEmptyString);

    AppendPlain(*menu, ID_RESPIRATORY, _("Respiratory Analysis"));
    AppendPlain(*menu, ID_SPIKE_SORTING, _("Spike Sorting"));
    AppendPlain(*menu, ID_STIMULUS_RESPONSE, _("Stimulus Response"));
    menu->AppendSeparator();
    AppendPlain(*menu, ID_AUTOMARK_PEAKS, _("AutoMark Peaks"));
    menu->AppendSeparator();
    AppendPlain(*menu, ID_MANAGE_SCRIPTS, _("Manage Scripts"));
    menu->AppendSeparator();

    // One item per script entry. The ids after the script range belong to other
    // commands (the record tool is 13612), so entries beyond the range are left
    // out rather than given an id that starts something else.
    m_data_module.AppendScriptMenuItems(menu, ID_FIRST_SCRIPT, MAX_SCRIPT_MENU_ITEMS);
    return menu;
}

// Unlike the advanced menu, this one has the same four items during acquisition. It is new on each
// call and passes to the caller.
wxMenu* CVgfDocument::GetExperimentMenu()
{
    auto* menu = new wxMenu;
    AppendPlain(*menu, ID_EXPERIMENT_BACKGROUND, _("Background"));
    AppendPlain(*menu, ID_EXPERIMENT_SETUP, _("Setup"));
    AppendPlain(*menu, ID_EXPERIMENT_LAB, _("Lab"));
    AppendPlain(*menu, ID_EXPERIMENT_APPENDIX, _("Appendix"));
    return menu;
}
