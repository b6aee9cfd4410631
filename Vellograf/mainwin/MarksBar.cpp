// Marks from the main window's bar: typed and preset marks, the Marks menu,
// the mark channel and the labels of the marks that belong to no channel.
#include "mainwin/MarksBar.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"

#include <wx/menu.h>

namespace
{
// An absent channel, or one without settings, gives an empty label, so callers need no test of
// their own.
wxString LabelOf(const CDisplayChannel* channel)
{
    return channel && channel->GetSettings() ? channel->GetSettings()->GetLabel() : wxString();
}
} // namespace

// The bar keeps a reference, not a copy, so the document must outlive it.
CMarksBar::CMarksBar(CVgfDocument& document) : m_doc(document) {}

wxString CMarksBar::StripPresetHint(const wxString& text)
{
    const int p = text.Find(wxT("    (F"));
    // For "Drug" followed by the hint, Find gives 4 and the first five characters stay: the word
    // and one blank. A text without the hint (-1), or one that starts with it (0), comes back
    // whole.
    if (p > 0)
        return text.Left(static_cast<size_t>(p) + 1);
    return text;
}

wxString CMarksBar::ComposeBarText(const wxString& boxText) const
{
    // A text that already holds "^" is left alone, so the suffix is not added to it. With
    // "^Pressure" as the suffix, "Drug" becomes "Drug^Pressure".
    return boxText.Contains(wxT("^")) ? boxText : boxText + m_channel_suffix;
}

// redrawNeeded is only ever raised here, so the caller must start it at false. In the preview and
// stopping states no mark is placed, yet an empty text is still asked for and the result is true.
bool CMarksBar::EditMarkText(wxString& text, int state, bool displayPaused, bool& redrawNeeded)
{
    // The mark belongs to the moment of the key press, not of the dialog's answer.
    const int32_t position = m_doc.GetDataModule().GetRecordedPointCount();
    if (!text.empty())
        text = StripPresetHint(text);
    else
    {
        // The user who closes the question without OK has decided against
        // the mark: nothing is placed.
        wxString entered;
        if (!m_ask_mark_text || !m_ask_mark_text(entered))
            return false;
        text = entered.empty() ? _("mark") : entered;
    }

    if (state == STATE_IDLE)
    {
        // Zero asks for a redraw; a positive result is an error, shown if the window set a message
        // slot, and returns false so that the box keeps its text. A negative result passes as true
        // with neither message nor redraw.
        const int result = m_doc.AddOfflineMark(text, -1);
        if (result == 0)
            redrawNeeded = true;
        else if (result > 0)
        {
            if (m_show_message)
                m_show_message(GetErrorText(result));
            return false;
        }
    }
    else if (state == STATE_RECORDING)
    {
        // Uses the position taken before the question. A refusal goes to the diagnostic log,
        // without a message to the user, and the function still returns true.
        const int result = m_doc.AddMarkAt(text, -1, position, KIND_TYPED);
        if (displayPaused)
            redrawNeeded = true;
        if (result > 0)
            WriteDiagnosticLog(wxString::Format(wxT("CMarksBar: mark not taken (%d)\n"), result));
    }
    return true;
}

bool CMarksBar::AddMarkFromBar(const wxString& boxText, int state, bool displayPaused, bool& redrawNeeded)
{
    wxString text = ComposeBarText(boxText);
    return EditMarkText(text, state, displayPaused, redrawNeeded);
}

// Each id carries the mark's index in the full list, not its place in the menu, so the item still
// leads to its mark when others are left out: with mark 1 hidden, marks 0 to 2 give 11582 and
// 11584.
std::vector<int> CMarksBar::ListedMarkIds(bool idle) const
{
    std::vector<int> ids;
    if (!idle)
        return ids;
    const std::vector<MarkTimeEntry>& marks = m_doc.GetDataModule().GetAllMarks();
    // The limit counts marks before the filter is applied. It keeps the highest id at 11681, just
    // below ID_ADD_PRESET (11682).
    const size_t count = std::min<size_t>(marks.size(), MAX_LISTED_MARKS);
    for (size_t i = 0; i < count; ++i)
    {
        const MarkTimeEntry& mark = marks[i];
        if (!mark.IsVisible())
            continue;
        if (!m_filter.empty() && !mark.m_mark_value.Contains(m_filter))
            continue;
        ids.push_back(ID_FIRST_GOTO_MARK + static_cast<int>(i));
    }
    return ids;
}

wxMenu* CMarksBar::BuildMarksMenu(bool idle) const
{
    auto* menu = new wxMenu;
    menu->Append(ID_MARKS_DIALOG, _("Marks"));
    menu->Append(ID_ADD_PRESET, _("Add to Mark Presets"));
    menu->Append(ID_DELETE_PRESET, _("Delete from Mark Presets"));
    menu->Append(ID_FILTER, _("Filter Displayed Marks"));
    menu->Append(ID_RESET_LOCATIONS, _("Reset Location of Displayed Marks"));
    const std::vector<MarkTimeEntry>& marks = m_doc.GetDataModule().GetAllMarks();
    if (idle && !marks.empty())
    {
        menu->AppendSeparator();
        for (int id : ListedMarkIds(idle))
            menu->Append(id, marks[static_cast<size_t>(id - ID_FIRST_GOTO_MARK)].m_mark_value);
    }
    return menu;
}

bool CMarksBar::GoToMark(int id, bool idle)
{
    const int i = id - ID_FIRST_GOTO_MARK;
    const std::vector<MarkTimeEntry>& marks = m_doc.GetDataModule().GetAllMarks();
    // The list is read afresh, not remembered from when the menu was built, so the index is
    // checked against its present size.
    if (!idle || i < 0 || i >= MAX_LISTED_MARKS || static_cast<size_t>(i) >= marks.size())
        return false;
    // Puts the mark in the middle of the display: a mark at 50 with a display time of 20 starts
    // the display at 40.
    m_doc.SetDisplayStartTime(marks[static_cast<size_t>(i)].m_time - m_doc.GetDisplayTime() / 2.0);
    m_doc.SetDisplayTime(m_doc.GetDisplayTime());
    return true;
}

wxMenu* CMarksBar::BuildMarkChannelMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(ID_CHANNEL_ALL, _("All"));
    if (m_doc.GetViews().empty())
        return menu;
    for (const Dspl_Channel_info& entry : m_doc.GetCurrentView().m_chart_channels)
    {
        const int id = ID_FIRST_CHANNEL + entry.m_channel;
        // Channel -1 would give 11254, the id of "All", hence the lower bound. The upper one
        // admits channels 0 to 255.
        if (entry.m_display_channel && entry.m_display_channel->GetSettings() && entry.m_channel >= 0 &&
            id <= ID_LAST_CHANNEL)
            menu->Append(id, LabelOf(entry.m_display_channel));
    }
    return menu;
}

wxString CMarksBar::ChooseMarkChannel(int id)
{
    // ID_CHANNEL_ALL lies one below ID_FIRST_CHANNEL, so "All" yields -1, no channel, while 11257
    // yields channel 2. The suffix is cleared before the early return so that "All" leaves none
    // behind.
    m_mark_channel = id - ID_FIRST_CHANNEL;
    m_channel_suffix.clear();
    if (id == ID_CHANNEL_ALL)
        return wxT("All");
    const wxString label = LabelOf(m_doc.FindDsplChannelByMappedIndex(m_mark_channel));
    m_channel_suffix = wxT("^") + label;
    return label;
}

void CMarksBar::AskFilter()
{
    // An unset slot and a cancelled question both give an empty filter, which lifts the one in
    // force instead of keeping it.
    m_filter = m_ask_filter ? m_ask_filter() : wxString();
}

void CMarksBar::AddPreset(const wxString& text)
{
    // The text goes in as given; empty or repeated texts are not held back here.
    m_doc.GetPresetMarks().Add(text);
}

void CMarksBar::DeletePreset(int selection)
{
    wxArrayString& presets = m_doc.GetPresetMarks();
    if (selection >= 0 && static_cast<size_t>(selection) < presets.size())
        presets.RemoveAt(static_cast<size_t>(selection));
}

std::vector<CMarksBar::LabelPlace> CMarksBar::PlaceMarkLabels(int hostClientWidth, double graphLeft,
                                                              const wxPoint& strip) const
{
    std::vector<LabelPlace> places;
    CDataModule& module = m_doc.GetDataModule();
    // The display's length in samples: a display time of 10 at a speed of 1000 gives 10000. The
    // test below also turns away NaN, and HostXOfSample divides by this value.
    const double points = m_doc.GetDisplayTime() * module.GetCurrentMaxSpeed();
    if (!(points > 0.0))
        return places;
    // Label commands count only the marks without channel that show a text.
    // The acquisition worker adds to the list under the display state's lock.
    CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
    int index = -1;
    for (const CMark& mark : module.GetMarkList())
    {
        wxString text;
        if (mark.GetChannel() >= 0 || mark.GetDisplayText(text) <= 0 || text.empty())
            continue;
        // Counted before the position and visibility tests, so a mark that gets no label still
        // uses up its number and the later ones keep the numbers LabelText finds them by.
        ++index;
        const double x = HostXOfSample(mark.GetDisplayIndex(), points, hostClientWidth, graphLeft, strip.x);
        if (x < strip.x + graphLeft || !mark.IsVisible())
            continue;
        if (places.size() >= static_cast<size_t>(MAX_MARK_LABELS))
            break;
        LabelPlace place;
        place.m_mark_index = index;
        place.m_text = text;
        place.m_position = wxPoint(static_cast<int>(x), strip.y);
        places.push_back(place);
    }
    return places;
}

double CMarksBar::HostXOfSample(double index, double points, int hostClientWidth, double graphLeft, int stripX)
{
    // With a width of 1000, graphLeft 100 and stripX 0, sample 4500 of 9000 lies at 900 * 4500 /
    // 9000 + 100 = 550.
    return (hostClientWidth - graphLeft) * index / points + stripX + graphLeft;
}

int CMarksBar::DropMark(int markIndex, const CMainChartPanel& panel, const wxPoint& panelPoint)
{
    int channel = -1;
    double height = 0.0;
    // A non-zero answer goes back to the caller before the document is touched; channel and height
    // are used only after a hit.
    const int hit = panel.HitTestChart(panelPoint, channel, height);
    if (hit != 0)
        return hit;
    return m_doc.SetMarkPosition(markIndex, channel, height);
}

wxString CMarksBar::LabelText(int markIndex) const
{
    CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
    int index = -1;
    for (const CMark& mark : m_doc.GetDataModule().GetMarkList())
    {
        wxString text;
        // This test must stay the same as the one in PlaceMarkLabels, or the label commands would
        // reach a different mark from the one the user clicked.
        if (mark.GetChannel() >= 0 || mark.GetDisplayText(text) <= 0 || text.empty())
            continue;
        if (++index == markIndex)
            return text;
    }
    return {};
}

bool CMarksBar::EditLabelMark(int markIndex)
{
    // LabelText takes a copy and releases the display state's lock on return, so the lock is not
    // held while the question is open.
    wxString text = LabelText(markIndex);
    if (!m_ask_edit_text || !m_ask_edit_text(text))
        return false;
    m_doc.GetDataModule().SetMarkText(markIndex, text);
    return true;
}

bool CMarksBar::DeleteLabelMark(int markIndex)
{
    if (!m_ask_delete || !m_ask_delete())
        return false;
    m_doc.DeleteMark(markIndex);
    return true;
}
