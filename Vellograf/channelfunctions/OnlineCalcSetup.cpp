/*
 * Gives the set-ups of the online calculations their shared pieces: export file choice, channel
 * and result lists, threshold controls and the hand-over of an edited record. A set-up fills its
 * lists from a record, lets the user change them, reads them back into a copy and passes that copy
 * to ApplyToModule, which takes all of it or, during a recording, only a part. The one state kept
 * here is the set of chosen export files.
 */
#include "channelfunctions/OnlineCalcSetup.h"
#include "shared/FrameServices.h"

#include "analysis/KymOnlineCalcData.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace
{
// Built on first use and kept until the program ends. Entries are only ever added, and always in
// normalised form.
std::set<wxString>& ChosenFiles()
{
    static std::set<wxString> files;
    return files;
}

// Paths compared as the file system would find them.
wxString Normalised(const wxString& path)
{
    wxFileName name(path);
    // With /data as the working directory, "./a.csv" and "/data/b/../a.csv" both become
    // "/data/a.csv", so the two spellings count as one chosen file.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    return name.GetFullPath();
}
} // namespace

namespace OnlineCalcSetup
{
wxString CsvFileFilter()
{
    return _("Comma Separated Text File") + wxS(" (*.csv)|*.csv");
}

bool ChooseExportFile(wxWindow* parent, const wxString& defaultName, wxString& path)
{
    wxFileDialog dialog(parent, _("Choose a file"), wxEmptyString, defaultName, CsvFileFilter(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // The whole path as chosen: GTK's chooser may name a folder other than the
    // one it shows when a full path is typed.
    path = dialog.GetPath();
    // The path is noted before returning, so IsChosenExportFile holds for it as soon as the caller
    // has it.
    NoteChosenExportFile(path);
    return true;
}

void NoteChosenExportFile(const wxString& path)
{
    // An empty path is kept out because making it absolute would turn it into the working
    // directory.
    if (!path.empty())
        ChosenFiles().insert(Normalised(path));
}

bool IsChosenExportFile(const wxString& path)
{
    return !path.empty() && ChosenFiles().count(Normalised(path)) != 0;
}

void FillChannelList(wxComboBox& list, const std::map<int, wxString>& titles)
{
    list.Clear();
    // The channel number itself is stored in the pointer value. Nothing is allocated, so nothing
    // has to be freed when the list is cleared, and the pointer must never be dereferenced.
    for (const auto& [number, title] : titles)
        list.Append(title, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
}

bool SelectChannel(wxComboBox& list, int channel)
{
    // The first line with the number wins. Going by the stored number rather than the title keeps
    // channels with equal titles apart.
    for (unsigned i = 0; i < list.GetCount(); ++i)
        if (static_cast<int>(reinterpret_cast<intptr_t>(list.GetClientData(i))) == channel)
        {
            list.SetSelection(static_cast<int>(i));
            return true;
        }
    return false;
}

int SelectedChannel(const wxComboBox& list, int fallback)
{
    const int line = list.GetSelection();
    if (line == wxNOT_FOUND)
        return fallback;
    // Reverses the cast made in FillChannelList; a list filled in another way would give
    // meaningless numbers here.
    return static_cast<int>(reinterpret_cast<intptr_t>(list.GetClientData(static_cast<unsigned>(line))));
}

wxComboBox* AddChannelRow(wxWindow* parent, wxFlexGridSizer& grid, const wxString& label, int id, int labelFlags,
                          wxStaticText** labelOut)
{
    auto* text = new wxStaticText(parent, wxID_STATIC, label);
    grid.Add(text, 0, labelFlags | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    if (labelOut)
        *labelOut = text;
    auto* list = new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxCB_READONLY);
    grid.Add(list, 0, wxALIGN_CENTER_VERTICAL | wxEXPAND | wxALL, 5);
    return list;
}

CThresholdControls AddThresholdControls(wxWindow* parent, wxSizer& sizer, int percentId, int absoluteId, int chartId)
{
    CThresholdControls c;
    c.instruction = new wxStaticText(parent, wxID_STATIC,
                                     _("Set the thresholds for detecting a cycle using the two horizontal cursors."));
    sizer.Add(c.instruction, 0, wxALIGN_LEFT | wxALL, 5);
    // wxRB_GROUP starts a new group, so these two buttons exclude each other but not radio buttons
    // placed earlier in the same dialog.
    c.percent = new wxRadioButton(parent, percentId, _("Use percentage of Max and Min"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
    c.percent->SetValue(true);
    sizer.Add(c.percent, 0, wxALIGN_LEFT | wxALL, 5);
    c.absolute = new wxRadioButton(parent, absoluteId, _("Use absolute values"));
    sizer.Add(c.absolute, 0, wxALIGN_LEFT | wxALL, 5);
    c.chart = new CkymBaseChart(parent, chartId, wxDefaultPosition, wxSize(-1, ScaledPixels(150)));
    c.chart->SetBackgroundColour(*wxWHITE);
    c.chart->SetMinSize(wxSize(-1, ScaledPixels(150)));
    sizer.Add(c.chart, 1, wxEXPAND | wxALL, 5);
    return c;
}

void PlaceLevelCursors(CkymBaseChart& chart, float first, float second)
{
    chart.SetCursorMode(2, 0, 2, CkymBaseChart::IsOnline());
    chart.SetCursorPositions(first, second);
}

void FillResultList(wxListBox& list, const std::vector<wxString>& names, const CKymOnlineCalcData& record)
{
    list.Clear();
    for (const wxString& name : names)
        list.Append(name);
    // Selection comes after all names are in, since a line must exist before it can be selected.
    // With 9 names, the numbers 0 to 8 are accepted.
    for (int32_t number : record.m_selectedResults)
        if (number >= 0 && static_cast<size_t>(number) < names.size())
            list.SetSelection(number);
}

void ReadResultList(const wxListBox& list, CKymOnlineCalcData& record)
{
    wxArrayInt chosen;
    list.GetSelections(chosen);
    // Sorting makes the stored order ascending whatever order the control reports.
    std::sort(chosen.begin(), chosen.end());
    record.m_selectedResults.assign(chosen.begin(), chosen.end());
    const size_t listed = list.GetCount();
    // The vectors only grow: with 5 stored widths and 8 listed results, the 5 stay and 3 defaults
    // are added.
    if (record.m_columnWidths.size() < listed)
        record.m_columnWidths.resize(listed, CKymOnlineCalcData::DEFAULT_COLUMN_WIDTH);
    if (record.m_results.size() < listed)
        record.m_results.resize(listed, 0.0);
}

CVgfDocument* DocumentOf(CFnSetupCall& call, const wxString& message)
{
    CVgfDocument* document = call.document;
    if (!document)
        document = IApplicationDocument::Get();
    if (!document)
        wxMessageBox(message, wxS("Message"), wxOK | wxCENTRE, call.parent);
    return document;
}

void TakeOver(CDataModule& module, int kind, const std::function<void(CKymOnlineCalcData&)>& read)
{
    // `read` works on a copy, so the live record stays unchanged until ApplyToModule has compared
    // the two. The module must hold a record of this kind, as the pointer is dereferenced at once.
    CKymOnlineCalcData edited = *module.GetOnlineCalcData(kind);
    read(edited);
    if (!ApplyToModule(module, kind, edited))
        wxLogMessage(_("The channels and the averaging of an online calculation can be changed only while no "
                       "recording runs; the other settings were taken."));
}

// False does not mean that nothing happened: the results, widths, export settings and changed
// parameters have been passed on by then.
bool ApplyToModule(CDataModule& module, int kind, const CKymOnlineCalcData& edited)
{
    CKymOnlineCalcData* record = module.GetOnlineCalcData(kind);
    if (!module.IsAcquiring())
    {
        module.SetOnlineCalcData(edited, kind);
        return true;
    }
    // The worker reads the channels, parameters and averaging of the running
    // calculation; the result columns, their widths and the export are the
    // windows' own.
    record->m_selectedResults = edited.m_selectedResults;
    record->m_columnWidths = edited.m_columnWidths;
    record->m_exportMode = edited.m_exportMode;
    record->m_exportFile = edited.m_exportFile;
    // Only positions present in both lists are compared. With 5 live and 7 edited parameters, the
    // first 5 are handled here, and the differing length makes the result false.
    const size_t shared = std::min(record->m_parameters.size(), edited.m_parameters.size());
    for (size_t i = 0; i < shared; ++i)
        if (record->m_parameters[i] != edited.m_parameters[i])
            module.SetOnlineCalcParameter(kind, static_cast<int>(i), edited.m_parameters[i]);
    // Channels, kind and window were not copied above, so the record still holds the running
    // values and a difference shows what was held back. Parameter values are left out of the test
    // because changed ones have already been passed on.
    return record->m_channels == edited.m_channels && record->m_kind == edited.m_kind &&
           record->m_window == edited.m_window && record->m_parameters.size() == edited.m_parameters.size();
}
} // namespace OnlineCalcSetup
