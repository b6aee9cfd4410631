#pragma once
// What the main recording window's marks bar does, apart from its controls:
// the main window (CProMainWindow) creates the mark text box (13836), the Mark
// button (13835) and the mark channel button (13837) and calls this class from
// their handlers:
//   Mark button / Enter in the box -> AddMarkFromBar(box text, state, paused)
//       (empty the box when it returns true, then focus the box)
//   drop-down of the Mark button   -> BuildMarksMenu(idle); item -> HandleMarksMenu
//   mark channel button            -> BuildMarkChannelMenu(); item -> ChooseMarkChannel
//   redraw                         -> PlaceMarkLabels(...) then move/show the labels
//   label dropped                  -> DropMark(index, chart panel, point in panel)
// The dialogs go through the std::function slots the window sets; an unset
// slot behaves as a cancelled dialog.
//
// GUI thread only.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class CVgfDocument;
class CMainChartPanel;
class wxMenu;

class CMarksBar
{
public:
    // Window and command ids.
    static constexpr int ID_MARK_BUTTON = 13835;
    static constexpr int ID_MARK_TEXT = 13836;
    static constexpr int ID_MARK_CHANNEL_BUTTON = 13837;
    static constexpr int ID_FIRST_MARK_LABEL = 13876;
    static constexpr int MAX_MARK_LABELS = 64;
    static constexpr int ID_MARKS_DIALOG = 11024;
    static constexpr int ID_ADD_PRESET = 11682;
    static constexpr int ID_DELETE_PRESET = 11683;
    static constexpr int ID_RESET_LOCATIONS = 11684;
    static constexpr int ID_FILTER = 11686;
    static constexpr int ID_LABEL_EDIT = 11687;
    static constexpr int ID_LABEL_DELETE = 11688;
    static constexpr int ID_FIRST_GOTO_MARK = 11582;
    static constexpr int MAX_LISTED_MARKS = 100;
    static constexpr int ID_CHANNEL_ALL = 11254;
    static constexpr int ID_FIRST_CHANNEL = 11255;
    static constexpr int ID_LAST_CHANNEL = 11510;
    // Recording states of the main window.
    static constexpr int STATE_IDLE = 0;
    static constexpr int STATE_PREVIEW = 1;
    static constexpr int STATE_RECORDING = 2;
    static constexpr int STATE_STOPPING = 3;
    // The mark kind of typed and preset marks.
    static constexpr int KIND_TYPED = 0;

    explicit CMarksBar(CVgfDocument& document);

    // Dialogs, set by the window. askText(text): true on OK with the entered text.
    std::function<bool(wxString& text)> m_ask_mark_text;
    std::function<void(const wxString& message)> m_show_message;
    // The marks filter question: the answer, empty on Cancel.
    std::function<wxString()> m_ask_filter;

    // Cuts a preset's function-key hint ("    (F") from the text.
    static wxString StripPresetHint(const wxString& text);
    // The box's text with the channel suffix when it holds no "^".
    wxString ComposeBarText(const wxString& boxText) const;

    // Adds the mark for the text by the window's state (changed in place: the
    // text actually used). An empty text is asked for; OK with an empty entry
    // marks "mark", Cancel places nothing. True when the mark was placed (or
    // the state places none); false on Cancel or when an error was shown.
    // redrawNeeded is set when the window should redraw.
    bool EditMarkText(wxString& text, int state, bool displayPaused, bool& redrawNeeded);
    // ComposeBarText + EditMarkText; true when the box should be emptied.
    bool AddMarkFromBar(const wxString& boxText, int state, bool displayPaused, bool& redrawNeeded);

    // The Marks menu (the caller owns it).
    wxMenu* BuildMarksMenu(bool idle) const;
    // Ids of the mark items the menu would list (for the caller and tests).
    std::vector<int> ListedMarkIds(bool idle) const;
    // Go to mark (id 11582 + i) while idle: true when the display moved.
    bool GoToMark(int id, bool idle);

    // The mark channel menu from the document's current view (the caller owns it).
    wxMenu* BuildMarkChannelMenu() const;
    // Chooses the mark channel for a menu id; returns the button's new label.
    wxString ChooseMarkChannel(int id);
    int GetMarkChannel() const { return m_mark_channel; }
    const wxString& GetChannelSuffix() const { return m_channel_suffix; }

    void SetFilter(const wxString& filter) { m_filter = filter; }
    const wxString& GetFilter() const { return m_filter; }
    void AskFilter();

    // Presets; the window refills its list from the document's presets after each.
    void AddPreset(const wxString& text);
    // selection < 0 (none selected): nothing.
    void DeletePreset(int selection);

    // Where the labels of the marks without channel go.
    struct LabelPlace
    {
        int m_mark_index = -1;   // the mark's number for the label commands
        wxString m_text;
        wxPoint m_position;      // in the chart host panel
    };
    // hostClientWidth: the chart host panel's client width; graphLeft: where
    // the charts' graphs begin in it; strip: the mark strip's position. At
    // most MAX_MARK_LABELS places.
    std::vector<LabelPlace> PlaceMarkLabels(int hostClientWidth, double graphLeft, const wxPoint& strip) const;
    // Where sample `index` of a display of `points` samples lies in the chart
    // host panel: the graphs run from graphLeft to the panel's right edge, and
    // the strips below them start at stripX. Mark labels and time-axis labels
    // stand at the samples they name.
    static double HostXOfSample(double index, double points, int hostClientWidth, double graphLeft, int stripX);

    // markIndex below: LabelPlace::m_mark_index.
    // Moves the mark to the chart under the point (panel coordinates) at the
    // point's height: 0; CMainChartPanel::HIT_NO_CHART when no chart holds the
    // point (the mark stays), else the document's result.
    int DropMark(int markIndex, const CMainChartPanel& panel, const wxPoint& panelPoint);
    // "Edit" of a label: asks for the new text, prefilled with the mark's; the
    // mark takes it on OK. True when the text changed.
    bool EditLabelMark(int markIndex);
    // "Delete" of a label: asks first; true when the mark was deleted.
    bool DeleteLabelMark(int markIndex);
    // The text a label shows for mark i (empty when there is none).
    wxString LabelText(int markIndex) const;

    // The label commands' questions: the edited text (true on OK), and
    // whether to delete (true for Yes).
    std::function<bool(wxString& text)> m_ask_edit_text;
    std::function<bool()> m_ask_delete;

private:
    CVgfDocument& m_doc;
    int32_t m_mark_channel = -1;
    wxString m_channel_suffix;
    wxString m_filter;
};
