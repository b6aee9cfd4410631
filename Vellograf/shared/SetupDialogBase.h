#pragma once
// The shared frame of the channel-function set-up dialogs.
//
// CSetupDialogBase: the creation steps every set-up dialog follows (base size
// times the user-interface scale unless told not to, style, events blocked while
// the controls are filled, fit to the controls, centred) and the
// settings exchange the dispatcher runs: SetSettings(S, i) before showing,
// GetSettings(S) only after OK.
// CChannelListFiller: fills a list or choice with the channels a function may
// read, remembering the channel number of each line, and restores a selection.
// CSpinDouble: a spin control for doubles whose text is the value ("%g", six
// significant digits), which GTK's own double spin control does not give. What
// the user does to it (arrows, keys, typing) sends wxEVT_SPINCTRLDOUBLE with its
// id; SetValue sends nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/string.h>

class CAcquisitionSettings;
class CCompChannelSettings;
class wxItemContainer;
class wxSpinButton;
class wxFocusEvent;
class wxKeyEvent;
class wxSpinEvent;
class wxTextCtrl;

class CSetupDialogBase : public wxDialog
{
public:
    // Frames of the set-up dialogs.
    static constexpr long STYLE_FIXED = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    static constexpr long STYLE_RESIZABLE = STYLE_FIXED | wxRESIZE_BORDER;
    static constexpr long STYLE_TABBING = STYLE_RESIZABLE | wxTAB_TRAVERSAL;
    static constexpr long STYLE_BARE = 0;

    CSetupDialogBase() = default;

    // Creates the window (size scaled unless noScale), calls CreateControls with
    // events blocked, fits and centres. False when the toolkit refused.
    bool CreateSetup(wxWindow* parent, int id, const wxString& title, const wxSize& baseSize, long style,
                     bool noScale = false);
    // The second step of a dialog made by its class name (default constructor
    // first): the same steps as CreateSetup at the position given.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
    // The same steps for a dialog of any class, at the size given: the window,
    // its controls built with events blocked, fitted (the fitted size is also
    // the minimum) and centred on the parent.
    static bool CreateDialogWindow(wxDialog& dialog, wxWindow* parent, int id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style,
                                   const std::function<void()>& createControls);

    // The computed channel the dialog edits; SetSettings remembers it.
    virtual void SetSettings(CAcquisitionSettings& settings, int index);
    // Writes the controls back into the remembered channel. Does nothing when the
    // index no longer names a channel.
    virtual void GetSettings(CAcquisitionSettings& settings);

    int GetChannelIndex() const { return m_index; }

    // The whole exchange: fill, show modally, write back only on OK.
    int Edit(CAcquisitionSettings& settings, int index);

protected:
    virtual void CreateControls() = 0;
    // Fill and read back one definition; the defaults above call these.
    virtual void TransferToControls(const CCompChannelSettings& definition) { (void)definition; }
    virtual void TransferFromControls(CCompChannelSettings& definition) { (void)definition; }

    int m_index = -1;
};

class CChannelListFiller
{
public:
    // Which line is selected after filling when the wanted channel is not listed.
    enum class Policy
    {
        FirstLine, // the first line
        NoLine,    // nothing: reading back then keeps the stored channel
    };

    // Fills the list with "title" of each channel of the map (number -> title)
    // that `accept` passes, in number order, and selects `wanted` (or per policy).
    void Fill(wxItemContainer& list, const std::map<int, wxString>& titles, int wanted, Policy policy,
              bool (*accept)(int channel) = nullptr);
    // The channel number of the selected line; `fallback` without a selection,
    // so that a list left empty never stores channel 0 by accident.
    int Selected(const wxItemContainer& list, int fallback) const;
    const std::vector<int>& GetChannels() const { return m_channels; }

private:
    std::vector<int> m_channels;
};

class CSpinDouble : public wxPanel
{
public:
    CSpinDouble(wxWindow* parent, int id, double value, double min, double max, double increment);

    // The value shown; the last accepted one while the text is not a number.
    double GetValue() const;
    // Clamps to the range and shows "%g" of it.
    void SetValue(double value);
    void SetRange(double min, double max);
    void SetIncrement(double increment) { m_increment = increment; }
    // The text field at least this wide and wide enough for any value it shows
    // (twelve characters of "%g"), of default height; the buttons come beside it.
    void SetTextWidth(int width);
    wxTextCtrl* GetText() const { return m_text; }

    // The text a value is shown as: "%g", C locale.
    static wxString Format(double value);

private:
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    // Up and down arrow keys step as the buttons do.
    void OnKey(wxKeyEvent& event);
    // Leaving the field shows the value it holds: the last number for text that
    // is none, the nearer end of the range for one outside it.
    void OnLeaveText(wxFocusEvent& event);
    void OnTyped(wxCommandEvent& event);
    // Steps by the increment and tells the owner.
    void Step(double delta);
    void SendChanged();

    wxTextCtrl* m_text = nullptr;
    wxSpinButton* m_spin = nullptr;
    double m_min, m_max, m_increment;
    mutable double m_last;
};
