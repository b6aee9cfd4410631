#pragma once
// What the set-ups of the online calculations share: the export file chooser,
// the record of which export files the user chose, the channel lists, and the
// hand-over of an edited calculation record to the data module.
//
// GUI thread only.
#include <functional>
#include <map>
#include <vector>

#include <wx/string.h>

class CDataModule;
class CKymOnlineCalcData;
class CVgfDocument;
class CkymBaseChart;
class wxComboBox;
class wxFlexGridSizer;
class wxListBox;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxWindow;
struct CFnSetupCall;

namespace OnlineCalcSetup
{
// The CSV filter of the file dialogs: "Comma Separated Text File (*.csv)|*.csv".
wxString CsvFileFilter();

// Asks for a file to export to ("Choose a file", the default name, the CSV
// filter, asking before an existing file is overwritten). On OK `path` is the
// chosen file's full path, and the file counts as chosen by the user; on Cancel
// `path` stays and false is returned.
bool ChooseExportFile(wxWindow* parent, const wxString& defaultName, wxString& path);

// The files the user chose to export to while the program runs: the result bars
// append to these without asking.
void NoteChosenExportFile(const wxString& path);
bool IsChosenExportFile(const wxString& path);

// Every title of the map, in channel order, with its channel number as the
// line's data; nothing selected.
void FillChannelList(wxComboBox& list, const std::map<int, wxString>& titles);
// Selects the line of the channel; false (selection left) when it is not listed.
bool SelectChannel(wxComboBox& list, int channel);
// The channel number of the selected line, or `fallback` with none selected.
int SelectedChannel(const wxComboBox& list, int fallback = 0);

// A row of a two-column grid: the label (with `labelFlags` for its alignment)
// and a read-only drop-down list of channels; `labelOut` (when given) takes the label.
wxComboBox* AddChannelRow(wxWindow* parent, wxFlexGridSizer& grid, const wxString& label, int id, int labelFlags,
                          wxStaticText** labelOut = nullptr);

// The threshold controls of the cycle-based calculations, added to `sizer` one
// under the other: the instruction, "Use percentage of Max and Min" (chosen),
// "Use absolute values" and the preview chart with its two level cursors, which
// takes the spare room.
struct CThresholdControls
{
    wxStaticText* instruction = nullptr;
    wxRadioButton* percent = nullptr;
    wxRadioButton* absolute = nullptr;
    CkymBaseChart* chart = nullptr;
};
CThresholdControls AddThresholdControls(wxWindow* parent, wxSizer& sizer, int percentId, int absoluteId, int chartId);
// Two horizontal level cursors at heights -1 (bottom) .. +1 (top); the other
// charts' recording display stays as it is.
void PlaceLevelCursors(CkymBaseChart& chart, float first, float second);

// The list of results filled with `names`, the record's chosen ones selected
// (numbers the list does not hold, from a damaged file, are passed over).
void FillResultList(wxListBox& list, const std::vector<wxString>& names, const CKymOnlineCalcData& record);
// The selected lines, ascending, as the record's chosen results; every listed
// result gets a column width and a value, as the result bars expect.
void ReadResultList(const wxListBox& list, CKymOnlineCalcData& record);

// The document a dispatcher call edits: the call's, else the program's; null
// (with `message` shown) when there is none.
CVgfDocument* DocumentOf(CFnSetupCall& call, const wxString& message);

// The exchange after OK: a copy of the module's record of `kind` is filled by
// `read` and handed over (ApplyToModule); what must wait for the end of a
// recording is said.
void TakeOver(CDataModule& module, int kind, const std::function<void(CKymOnlineCalcData&)>& read);

// The edited record into the data module: whole while nothing is acquired.
// During a recording the worker owns the running calculation, so only what the
// windows show (chosen results, widths, export) is taken and changed parameters
// travel through the worker's queue; false when channels, kind or averaging
// were changed too, which then wait until the recording stops.
bool ApplyToModule(CDataModule& module, int kind, const CKymOnlineCalcData& edited);
} // namespace OnlineCalcSetup
