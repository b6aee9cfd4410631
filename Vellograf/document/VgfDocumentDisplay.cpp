// The displayed time span: width, start, undo, presets, blocks shown as
// sweeps, paging and the scroll bar.
#include "document/VgfDocument.h"
#include "shared/DialogParent.h"

#include "channels/DisplayState.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
#include "shared/DisplayTimeSetupDialog.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Steps of the scroll bar when the recording has more displayed samples than fit one per step.
constexpr int SCROLL_STEPS = 10000;
// The data module never shows fewer samples than this.
constexpr double MIN_DISPLAY_SAMPLES = 10.0;

// Cuts off the fraction and keeps the result within 0 to INT_MAX, since converting a double
// outside the range of int is undefined: 3.9 gives 3, -2.0 gives 0 and 1e12 gives INT_MAX.
int TruncToInt(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0.
    if (!(value > 0.0))
        return 0;
    return value >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

} // namespace

// ------------------------------------------------------------------ state

void CVgfDocument::ResetViewsAndDisplay()
{
    m_subject.Reset();
    m_current_view = 0;
    m_main_window_view.clear();
    m_document_keys = CDocumentKeys();
    m_dspl_time = CDataModule::DEFAULT_DISPLAY_TIME;
    m_undo_start_time = 0.0;
    m_undo_dspl_time = CDataModule::DEFAULT_DISPLAY_TIME;
    m_prefered_display_time = CDataModule::DEFAULT_DISPLAY_TIME;
    // A starting rate in samples per second; ApplySpan replaces it with the one the data module
    // reports.
    m_speed = 200.0f;
    // Negative means that no block has been shown yet. SetDisplayTime takes such a width as "keep
    // the present one".
    m_sweep_dspl_time = -1.0;
    m_start_time_in_blk = 0.0;
    m_blk_start_time = 0.0;
    m_sweep_length = 0.0;
    m_scroll_position = 0;
    m_sweep_index = -1;
}

// Holds a single step. Commands call it before they change the span, and OnDisplayUndo does not
// save in turn, so a second undo leads to the same span.
void CVgfDocument::SaveUndo()
{
    m_undo_start_time = m_document_keys.displayStart;
    m_undo_dspl_time = m_dspl_time;
}

// The end is checked before zero, and the order matters. With a total of 60 s and a width of 10 s,
// a start of 55 becomes 50. With a total of 8 s, a start of 3 first becomes -2 and then 0, so a
// recording shorter than the display is shown from its beginning.
void CVgfDocument::ClampStart()
{
    double& start = m_document_keys.displayStart;
    // Past the end of a finished recording there is nothing to show.
    const double total = m_data_module.GetTotalTime();
    if (total > 0.0 && !m_data_module.IsAcquiring() && start > total - m_dspl_time)
        start = total - m_dspl_time;
    if (!(start >= 0.0))
        start = 0.0;
}

// Repairs the span, hands it to the data module and returns its result code. Start and width are
// references and may be altered even on failure, so callers pass local copies and store them in
// the members only after RESULT_OK.
int CVgfDocument::ApplySpan(double& start, double& width)
{
    // The negated tests here and below also catch NaN.
    if (!(start >= 0.0))
        start = 0.0;
    if (!(width > 0.0))
        width = m_dspl_time > 0.0 ? m_dspl_time : CDataModule::DEFAULT_DISPLAY_TIME;
    // While recording the worker fills the display: the data module sizes the
    // live window (limited to its online buffer) and keeps the start.
    if (m_data_module.IsAcquiring())
    {
        // A copy, so m_speed keeps its value if the call fails or yields no positive rate; the
        // cursor and scroll bar calculations depend on that rate.
        float rate = m_speed;
        const int result = m_data_module.SetDisplayTime(start, width, rate);
        if (result == vgf::RESULT_OK && rate > 0.0f)
            m_speed = rate;
        return result;
    }
    // Without a recording in progress the samples are fetched here. The rate and the width are
    // taken over only after that has succeeded.
    const int result = m_data_module.FillDisplayChannels(start, width);
    if (result == vgf::RESULT_OK)
    {
        if (m_data_module.GetCurrentMaxSpeed() > 0.0f)
            m_speed = m_data_module.GetCurrentMaxSpeed();
        m_data_module.SetDisplayWidth(width);
    }
    return result;
}

// Shows the given width from the present start. Zero or a negative width keeps the current one and
// just fills the display again, which is how SetCurrentBlock uses it.
int CVgfDocument::SetDisplayTime(double width)
{
    if (width > 0.0)
        m_dspl_time = width;
    double start = m_document_keys.displayStart;
    double span = m_dspl_time;
    const int result = ApplySpan(start, span);
    if (result != vgf::RESULT_OK)
        return result;
    m_document_keys.displayStart = start;
    m_dspl_time = span;
    // In scope mode the start must equal the block's start plus the offset in the block, so the
    // offset follows whatever start was applied.
    if (IsScopeMode(m_acquisition_mode))
        m_start_time_in_blk = start - m_blk_start_time;
    return result;
}

void CVgfDocument::SetPreferedDisplayTime()
{
    wxBusyCursor busy;
    SetDisplayTime(m_prefered_display_time);
}

// Cursor positions are sample numbers counted from the left edge of the display, so they depend on
// rate and width, and the width must be set before this call. At 200 samples per second and 3 s
// there are 600 samples, and the cursors go to 200 and 400.
void CVgfDocument::PlaceCursorsAtThirds()
{
    const double n = static_cast<double>(m_speed) * m_dspl_time;
    CDisplayState& state = DisplayState();
    state.m_cursor1 = TruncToInt(n / 3.0);
    state.m_cursor2 = TruncToInt(2.0 * n / 3.0);
}

// ------------------------------------------------------------- commands

void CVgfDocument::OnDisplayDouble()
{
    wxBusyCursor busy;
    SaveUndo();
    double start = m_document_keys.displayStart;
    double width = m_dspl_time;
    // A sweep keeps its width; a chart doubles around its centre.
    if (!IsScopeMode(m_acquisition_mode))
    {
        // Uses the old width, so it must come before the doubling. A start of 10 s with a width of
        // 4 s becomes 8 s with 8 s, and the centre stays at 12 s. Near the beginning ApplySpan
        // raises a negative start to 0, and the centre moves.
        start -= width / 2.0;
        width *= 2.0;
    }
    if (ApplySpan(start, width) == vgf::RESULT_OK)
    {
        m_document_keys.displayStart = start;
        m_dspl_time = width;
    }
}

void CVgfDocument::OnDisplayHalf()
{
    wxBusyCursor busy;
    SaveUndo();
    // The start is left alone, so the left half stays in view. At 200 samples per second the lower
    // limit is 10 / 200 = 0.05 s: a width of 0.08 s becomes 0.05 s, not 0.04 s.
    double width = m_dspl_time * 0.5;
    // Never narrower than the fewest samples the display shows.
    if (m_speed > 0.0f)
        width = std::max(width, MIN_DISPLAY_SAMPLES / m_speed);
    m_dspl_time = width;
    PlaceCursorsAtThirds();
}

void CVgfDocument::OnDisplayUndo()
{
    wxBusyCursor busy;
    // Only the members are set here; the data module is not asked to fill the display.
    m_document_keys.displayStart = m_undo_start_time;
    m_dspl_time = m_undo_dspl_time;
    PlaceCursorsAtThirds();
}

void CVgfDocument::OnDisplayZoom()
{
    wxBusyCursor busy;
    SaveUndo();
    const CDisplayState& state = DisplayState();
    // The cursors may have been dragged past each other, so they are put in order first.
    const int first = std::min(state.m_cursor1, state.m_cursor2);
    const int second = std::max(state.m_cursor1, state.m_cursor2);
    // Cursors on the same sample would give an empty span, and without a rate sample numbers
    // cannot be turned into seconds.
    if (!(m_speed > 0.0f) || first < 0 || second <= first)
        return;
    // With a start of 10 s, 200 samples per second and cursors at 400 and 600, the new span starts
    // at 12 s and is 1 s wide.
    double start = m_document_keys.displayStart + first / static_cast<double>(m_speed);
    double width = (second - first) / static_cast<double>(m_speed);
    if (ApplySpan(start, width) != vgf::RESULT_OK)
        return;
    m_document_keys.displayStart = start;
    m_dspl_time = width;
    // SetCurrentBlock builds the display start from this offset, so it has to follow the zoom.
    m_start_time_in_blk = start - m_blk_start_time;
}

void CVgfDocument::OnScopeDisplayDouble()
{
    wxBusyCursor busy;
    SaveUndo();
    m_dspl_time *= 2.0;
}

int CVgfDocument::OnPauseDisplay()
{
    return m_data_module.PauseDisplay();
}

int CVgfDocument::OnResumeDisplay()
{
    return m_data_module.ResumeDisplay();
}

// ------------------------------------------------------------- scrolling

int CVgfDocument::ScrollDisplay(int n)
{
    // One step is a tenth of the display width, and a negative n goes back: with 10 s shown, -3
    // moves 3 s towards the beginning.
    m_document_keys.displayStart += n * m_dspl_time / 10.0;
    ClampStart();
    return vgf::RESULT_OK;
}

// Uses one of two scales. Below SCROLL_STEPS samples a step is one sample; from there on the whole
// recording is spread over SCROLL_STEPS steps. At 200 samples per second, 20 s give a range of
// 4000, while 100 s (20000 samples) give 10000 steps, or 100 per second, so a start of 25 s stands
// at 2500 and a width of 10 s makes a thumb of 1000. ScrollTo converts back and must choose the
// scale by the same test.
CVgfDocument::ScrollBarSettings CVgfDocument::GetScrollBarSettings() const
{
    ScrollBarSettings bar;
    const double total = m_data_module.GetTotalTime();
    const int samples = TruncToInt(m_speed * total);
    const double start = m_document_keys.displayStart;
    if (samples >= SCROLL_STEPS)
    {
        // The total cannot be zero here, or the sample count would not have reached SCROLL_STEPS.
        const double perSecond = SCROLL_STEPS / total;
        bar.position = TruncToInt(perSecond * start);
        bar.thumb = TruncToInt(perSecond * m_dspl_time);
        bar.range = SCROLL_STEPS;
    }
    else
    {
        bar.position = TruncToInt(start * m_speed);
        bar.thumb = TruncToInt(m_dspl_time * m_speed);
        bar.range = samples;
    }
    // A click beside the thumb thus moves by one full display width.
    bar.page = bar.thumb;
    return bar;
}

void CVgfDocument::SetScrollBar(wxScrollBar& bar) const
{
    const ScrollBarSettings settings = GetScrollBarSettings();
    bar.SetScrollbar(settings.position, settings.thumb, settings.range, settings.page, true);
}

double CVgfDocument::GetScrollRange() const
{
    return GetScrollBarSettings().range;
}

void CVgfDocument::OnScroll(wxScrollEvent& event)
{
    ScrollTo(event.GetEventType(), event.GetPosition());
}

// The arrow events move the start by a fifth of the width and do not use the position for it.
// Other scroll events convert the position to seconds with the scale of GetScrollBarSettings: 2500
// in a recording of 100 s with 20000 samples gives 25 s.
void CVgfDocument::ScrollTo(wxEventType type, int position)
{
    double& start = m_document_keys.displayStart;
    if (type == wxEVT_SCROLL_LINEUP)
        start -= m_dspl_time / 5.0;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        start += m_dspl_time / 5.0;
    else
    {
        const double total = m_data_module.GetTotalTime();
        if (TruncToInt(m_speed * total) >= SCROLL_STEPS)
            start = position * total / SCROLL_STEPS;
        else if (m_speed > 0.0f)
            start = position / static_cast<double>(m_speed);
    }
    m_scroll_position = position;
    // Needed after every branch: an arrow step at the beginning makes the start negative, and one
    // near the end can pass the last full display.
    ClampStart();
}

// ------------------------------------------------------------ the label

wxString CVgfDocument::GetDisplayTimeText() const
{
    // The limits are strict, so exactly 60 s still reads "60.000 sec". 90 s gives "1:30.000 " and
    // 3725.5 s gives "1:2:5.500 "; minutes and seconds are not padded with zeros.
    const double w = m_dspl_time;
    if (w < 1.0)
        return wxString::Format(wxT("%.2f %s"), w * 1000.0, _("ms"));
    if (w > 3600.0)
    {
        const int hours = static_cast<int>(w / 3600.0);
        const double rest = w - 3600.0 * hours;
        const int minutes = static_cast<int>(rest / 60.0);
        const float seconds = static_cast<float>(rest - 60.0 * minutes);
        return wxString::Format(wxT("%d:%d:%.3f "), hours, minutes, static_cast<double>(seconds));
    }
    if (w > 60.0)
    {
        const int minutes = static_cast<int>(w / 60.0);
        const float seconds = static_cast<float>(w - 60.0 * minutes);
        return wxString::Format(wxT("%d:%.3f "), minutes, static_cast<double>(seconds));
    }
    return wxString::Format(wxT("%.3f %s"), w, _("sec"));
}

wxString CVgfDocument::GetDisplayTimeLabel() const
{
    return _("Display Time") + wxT(": ") + GetDisplayTimeText();
}

// -------------------------------------------------------------- presets

std::vector<double> CVgfDocument::GetPresetDisplayTimes()
{
    return m_data_module.GetSavedDisplayTimes();
}

wxMenu* CVgfDocument::GetDisplayTimeMenu()
{
    // The caller takes over the menu and must attach or delete it.
    auto* menu = new wxMenu;
    const std::vector<double>& presets = m_data_module.GetSavedDisplayTimes();
    const size_t shown = std::min(presets.size(), static_cast<size_t>(PRESET_MENU_COUNT));
    // The identifiers run on from PRESET_MENU_FIRST, so the identifier minus that constant is the
    // index SetPresetDisplayTime expects. Presets beyond PRESET_MENU_COUNT are not listed.
    for (size_t n = 0; n < shown; ++n)
        menu->Append(PRESET_MENU_FIRST + static_cast<int>(n), wxString::Format(wxT("%f"), presets[n]));
    menu->AppendSeparator();
    menu->Append(PRESET_MENU_MANAGE, _("Manage..."));
    return menu;
}

int CVgfDocument::EditPresetDisplayTimes()
{
    // A copy is edited, so cancelling leaves the stored list untouched. The result is RESULT_OK in
    // that case too.
    std::vector<double> times = m_data_module.GetSavedDisplayTimes();
    // An editor set in m_preset_editor takes the place of the dialog; it has to return true for
    // its changes to count.
    const bool confirmed = m_preset_editor ? m_preset_editor(times) : SetupDisplayTimes(times);
    // Only the list changes: the width shown now stays, listed or not.
    if (confirmed)
        m_data_module.GetSavedDisplayTimes() = std::move(times);
    return vgf::RESULT_OK;
}

bool CVgfDocument::SetupDisplayTimes(std::vector<double>& times)
{
    WriteDiagnosticLog(wxT("CVgfDocument::SetupDisplayTimes entered\n"));
    CDisplayTimeSetupDialog dialog(DialogParent(), 10207, _("Display Time") + wxT(" ") + _("Setup Dialog"),
                                   wxDefaultPosition, wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog.SetDisplayTimes(times);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    times = dialog.GetDisplayTimes();
    return true;
}

void CVgfDocument::SetPresetDisplayTime(int index)
{
    wxBusyCursor busy;
    SaveUndo();
    const std::vector<double>& presets = m_data_module.GetSavedDisplayTimes();
    // A menu entry can outlive a change of the list, so the index is checked here, and a preset
    // that is not positive is refused.
    if (index < 0 || static_cast<size_t>(index) >= presets.size() || !(presets[static_cast<size_t>(index)] > 0.0))
        return;
    const double preset = presets[static_cast<size_t>(index)];
    // The centre stays where it was.
    double start = m_document_keys.displayStart + m_dspl_time / 2.0 - preset / 2.0;
    // With a start of 10 s, a width of 4 s and a preset of 10 s, the centre of 12 s gives a new
    // start of 7 s.
    double width = preset;
    if (ApplySpan(start, width) != vgf::RESULT_OK)
        return;
    m_document_keys.displayStart = start;
    m_dspl_time = width;
    if (IsScopeMode(m_acquisition_mode))
        m_start_time_in_blk = start - m_blk_start_time;
}

// ---------------------------------------------------------------- blocks

void CVgfDocument::SetCurrentBlock(int sweepIndex)
{
    // Holding Ctrl shows the whole block from its beginning instead of keeping the present width.
    SetCurrentBlock(sweepIndex, wxGetKeyState(WXK_CONTROL));
}

// Without keepBlockWidth both the width and the offset in the block are carried over, so stepping
// through the sweeps shows the same stretch of each one.
void CVgfDocument::SetCurrentBlock(int sweepIndex, bool keepBlockWidth)
{
    wxBusyCursor busy;
    const double kept = m_dspl_time;
    m_undo_dspl_time = kept;
    int block = sweepIndex;
    double blockStart = 0.0;
    double blockWidth = 0.0;
    // The results go to local variables, so a failure leaves the fields of the block shown before
    // as they were.
    if (m_data_module.ShowBlock(block, blockStart, blockWidth) != vgf::RESULT_OK)
        return;
    m_sweep_index = block;
    m_sweep_dspl_time = blockWidth;
    m_blk_start_time = blockStart;
    if (keepBlockWidth)
    {
        m_start_time_in_blk = 0.0;
        m_dspl_time = blockWidth;
    }
    else
        m_dspl_time = kept;
    if (m_start_time_in_blk < 0.0)
        m_start_time_in_blk = 0.0;
    // A sweep is shown from within itself: a start kept from a longer stretch (the
    // end of a recording's display) lies past the sweep, and a span that would
    // run past the end of the recording (the last sweep, a display wider than a
    // sweep) ends there. Either used to move the display back into the sweep
    // before, whose times then stood at the left edge of the axis.
    const bool scope = IsScopeMode(m_acquisition_mode);
    // An offset of 5 s kept from a longer display does not fit a sweep of 2 s, so that sweep is
    // shown from its start.
    if (scope && m_start_time_in_blk >= blockWidth)
        m_start_time_in_blk = 0.0;
    m_document_keys.displayStart = m_start_time_in_blk + m_blk_start_time;
    const double total = m_data_module.GetTotalTime();
    // With a total of 60 s and a start of 58 s, a width of 5 s is cut to 2 s. The test before it
    // keeps the width from becoming zero or negative.
    if (scope && total > m_document_keys.displayStart)
        m_dspl_time = std::min(m_dspl_time, total - m_document_keys.displayStart);
    // The -1 keeps the width just worked out and only has the display filled for the new span.
    SetDisplayTime(-1.0);
    // The block's own length stands for the sweep length.
    m_sweep_length = blockWidth;
}

double CVgfDocument::UpdateScopeDisplayGraph(const std::vector<int32_t>& selection, bool average)
{
    // Works on a copy, because without any blocks the index handed back must not replace the
    // stored one.
    int sweep = m_sweep_index;
    m_sweep_length = m_data_module.UpdateScopeDisplayGraph(average, sweep, m_blk_start_time, m_start_time_in_blk,
                                                           m_document_keys.displayStart, m_dspl_time, m_speed,
                                                           selection);
    if (!m_data_module.GetBlockList().empty())
        m_sweep_index = sweep;
    return m_sweep_length;
}

void CVgfDocument::SetStartTimeInSweep(double seconds)
{
    // Sets the offset and the display start together, as one is derived from the other. The
    // display is not filled here.
    m_start_time_in_blk = std::max(0.0, seconds);
    m_document_keys.displayStart = m_blk_start_time + m_start_time_in_blk;
}

int CVgfDocument::SetSweepTitle(int index, const wxString& title)
{
    return m_data_module.SetSweepTitle(index, title);
}

int CVgfDocument::RestoreBlockDisplay()
{
    // Goes back to the whole block, for example after a zoom into it. Before any block was shown
    // m_sweep_dspl_time is -1, and SetDisplayTime then keeps the present width.
    m_document_keys.displayStart = m_blk_start_time;
    return SetDisplayTime(m_sweep_dspl_time);
}

bool CVgfDocument::IsScopeAcquisition()
{
    // More than a query: it refreshes m_acquisition_mode, which the display commands test for
    // scope mode, and does so even when nothing is being recorded.
    m_acquisition_mode = m_data_module.GetAcquisitionMode();
    return m_data_module.IsAcquiring() && IsScopeMode(m_acquisition_mode);
}
