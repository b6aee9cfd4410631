#pragma once
// The common frame of the input-mode dialogs: a channel's named input modes in a
// list, the commands that rename, create, delete and save them, and the show and
// store cycle between the selected mode and the amplifier's parameter controls,
// which each amplifier family builds itself. All edits go to a working copy that
// reaches the channel only through GetInputModes after OK.
#include "channels/ChannelModeInfo.h"

#include <wx/dialog.h>

#include <vector>

class CChannelUnitsSettings;
class wxBoxSizer;
class wxComboBox;
class wxFlexGridSizer;

class CInputManagerFrame : public wxDialog
{
public:
    enum
    {
        ID_INPUT_MANAGER = 10397,
        ID_MODE_LIST = 10000,
        ID_GAIN = 10001,
        ID_HIGH_PASS = 10002,
        ID_RENAME = 10004,
        ID_NEW = 10005,
        ID_LOW_PASS = 10400,
        ID_DELETE = 10401,
        ID_SAVE = 10402
    };

    CInputManagerFrame() = default;

    // The edited list goes to the source settings, then to the channel settings
    // (the two may be one object), and the shown mode becomes the channel's mode.
    void GetInputModes(CChannelUnitsSettings& channel, CChannelUnitsSettings& source);
    // The working list with the shown mode stored first.
    const std::vector<CChannelMode>& GetModeList();
    int GetCurrentIndex() const { return m_current; }
    wxComboBox* GetModeCombo() const { return m_mode_list; }

    void ShowMode(int index);
    void StoreMode(int index);
    void RefillModeList();

protected:
    bool CreateFrame(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style, long modeListStyle);
    void SetWorkingList(const std::vector<CChannelMode>& modes, int current);
    bool IsInList(int index) const { return index >= 0 && static_cast<size_t>(index) < m_modes.size(); }

    // The family's rows of the parameter grid (label, control, unit text).
    virtual void CreateParameterRows(wxFlexGridSizer& grid) = 0;
    // Puts the mode into the controls; false when the mode cannot be edited here,
    // and the shown index is then not taken from the list.
    virtual bool ShowParameters(const CChannelMode& mode, int index) = 0;
    virtual void StoreParameters(CChannelMode& mode, int index) = 0;

    void OnModeSelected(wxCommandEvent& event);
    void OnRenameMode(wxCommandEvent& event);
    void OnNewMode(wxCommandEvent& event);
    void OnDeleteMode(wxCommandEvent& event);
    void OnSaveMode(wxCommandEvent& event);

    std::vector<CChannelMode> m_modes;
    int m_current = -1;
    wxComboBox* m_mode_list = nullptr;
    wxBoxSizer* m_top = nullptr;

private:
    int SelectedIndex() const;
    // Asks for a mode name; false when the user cancelled or gave no name (said so).
    bool AskName(const wxString& message, const wxString& caption, const wxString& initial, wxString& name);

    wxDECLARE_ABSTRACT_CLASS(CInputManagerFrame);
    wxDECLARE_EVENT_TABLE();
};
