// The spike analysis window: the detection run, the sorting, the spike-type commands
// and the group and member lists.
#include "analysis/spikes/SpikeCalculationsDialog.h"
#include "analysis/StatusLineProgress.h"

#include "analysis/AutoMarkCalculation.h"
#include "analysis/AutoMarkProgress.h"
#include "shared/ResultsSheet.h"
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/AppResources.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{
// The limit a field holds for `limit`: the field shows it to its digits and within
// its range, so a value the user did not change keeps the limit exactly (a window
// dragged on the sorting plane rarely lies on three decimals).
double FieldLimit(const wxSpinCtrlDouble& field, double limit)
{
    // The field can only show a rounded or clamped form of the stored limit, so its value replaces
    // the limit only when it differs by more than that. With three digits the half step is 0.0005:
    // a limit of 1.23456 shown as 1.235 is 0.00044 away and is returned unrounded, while a typed
    // 1.236 is 0.00144 away and is taken.
    const double shown = field.GetValue();
    const double half = 0.5 * std::pow(10.0, -static_cast<double>(field.GetDigits()));
    // The small factor keeps a limit lying exactly half a step away from counting as changed
    // through floating-point error.
    const bool rounded = std::abs(shown - limit) <= half * (1.0 + 1e-9);
    // A field resting at its end while the limit lies beyond it has not been edited either: with a
    // maximum of 10 and a limit of 12 the field shows 10, and 12 is kept.
    const bool clamped = (shown <= field.GetMin() && limit < shown) || (shown >= field.GetMax() && limit > shown);
    return rounded || clamped ? limit : shown;
}
} // namespace

void CSpikeCalculationsDialog::DetectSpikes()
{
    m_detection_stale = false;
    if (!m_display_channel || m_data.empty() || !m_document)
        return;
    wxBusyCursor busy;
    const auto n = static_cast<int32_t>(m_data.size());
    // The two cursors may stand in either order, so the smaller position becomes the start.
    int32_t start = static_cast<int32_t>(std::min(m_data_chart->m_cursor_pos[0], m_data_chart->m_cursor_pos[1]));
    int32_t end = static_cast<int32_t>(std::max(m_data_chart->m_cursor_pos[0], m_data_chart->m_cursor_pos[1]));
    start = std::max(start, 0);
    // After start is raised to 0, this holds only when both cursors are negative, and the whole
    // trace is then taken: cursors at -1 and -1 give 0 to n. A single negative cursor gives 0 up
    // to the other one.
    if (end < start)
        end = n;
    end = std::min(end, n);
    m_range_duration = m_rate > 0.0f ? (end - start) / static_cast<double>(m_rate) : 0.0;
    SaveParameterData();

    std::fill(m_sample_marks.begin(), m_sample_marks.end(), 0.0f);
    const SpikeThresholds thresholds =
        SpikeDetectionThresholds(m_top, m_bottom, m_calc_data.m_parameters[SPIKE_SENSITIVITY]);
    m_calc_data.m_parameters[SPIKE_UPPER_THRESHOLD] = thresholds.upper;
    m_calc_data.m_parameters[SPIKE_LOWER_THRESHOLD] = thresholds.lower;
    const double span = m_top - m_bottom;
    // The upper threshold becomes a fraction of the span from bottom to top: with bottom -2, top 2
    // and a threshold of 1 the line lies at 0.75. A flat signal would divide by zero and gets 0.
    const auto line = static_cast<float>(span != 0.0 ? (thresholds.upper - m_bottom) / span : 0.0);
    // m_samples holds two curves end to end, the signal in the first n values and the threshold
    // line after them. SetData below is told of n points and 2 curves, so this layout and that
    // call must change together.
    std::fill(m_samples.begin() + n, m_samples.end(), line);

    CAutoMarkCalculation engine;
    std::vector<int32_t> peaks;
    // A start beyond the end of the data leaves an empty range; the search is skipped and peaks
    // stays empty.
    if (start < end)
        engine.FindCycles(m_data, m_data, peaks, end - start, static_cast<float>(thresholds.upper),
                          static_cast<float>(thresholds.lower), start, end, 0, nullptr);
    // These marks serve the chart only. The spikes that are counted and sorted come from
    // AnalyzeBlocksSpikes below, so the two need not agree in number, and a lone peak is not
    // marked at all.
    if (peaks.size() >= 2)
        for (int32_t peak : peaks)
            if (peak >= 0 && peak < n)
                m_sample_marks[static_cast<size_t>(peak)] = 1.0f;

    const int range = static_cast<int>(m_calc_data.m_parameters[SPIKE_DATA_RANGE]);
    // Only range 0 follows the cursors; for the other choices -1 is passed for both ends.
    const int32_t a = range == 0 ? start : -1;
    const int32_t b = range == 0 ? end : -1;
    CStatusLineProgress progress(m_status_text);
    double blockStart = 0.0;
    CDataModule& module = m_document->GetDataModule();
    module.AnalyzeBlocksSpikes(m_range_start_datetime, m_calc_data.m_channels[0], m_peaks, m_spikes, m_waveforms, a,
                               b, m_calc_data.m_parameters, &progress, blockStart);
    // The spikes are the blocks' own samples: their times and shapes go at the blocks'
    // rate, and the range is the one analysed (the whole block, or file, where asked).
    const std::vector<SAnalysisPiece> pieces =
        range == 2 ? module.BlockRangePieces(true) : module.CursorRunPieces(a, b);
    // With no pieces, the rate stays as it was and the duration is the one worked out from the
    // cursors. Otherwise each piece counts at its own rate, so 1000 samples at 500 and 300 at 100
    // add up to 2 + 3 = 5, while m_rate takes the rate of the first piece alone.
    if (!pieces.empty())
    {
        m_rate = static_cast<float>(pieces.front().rate);
        m_range_duration = 0.0;
        for (const SAnalysisPiece& piece : pieces)
            m_range_duration += static_cast<double>(piece.Count()) / piece.rate;
    }
    // New spikes invalidate the old sorting. The flag is raised before SortSpikes, which lowers it
    // only on success.
    m_sorting_stale = true;
    SetSortingRangeToSpikes(m_autoscale_sorting_x, m_autoscale_sorting_y);
    m_status_text->SetLabel(wxString::Format(_("Detected %d spikes"), static_cast<int>(SpikeCount(m_spikes))));
    SortSpikes();
    ShowCurrentType();
    m_data_chart->SetData(m_samples.data(), n, 2, m_sample_marks.data());
}

void CSpikeCalculationsDialog::SortSpikes()
{
    // The leading colons select the free function; without them the name would resolve to this
    // method. When sorting reports failure the stale flag is left alone, so a later Plot or Reset
    // tries again if it was set.
    if (::SortSpikes(m_spikes, m_waveforms, m_types, m_averages))
        m_sorting_stale = false;
}

// Detection is repeated only when it is stale, but sorting runs each time, because type limits can
// change while the spikes stay the same.
void CSpikeCalculationsDialog::FindAndSortSpikes()
{
    if (!m_display_channel || m_data.empty())
        return;
    SaveParameterData();
    if (m_detection_stale)
        DetectSpikes();
    SortSpikes();
    if (m_row_list->GetCount() > 0)
    {
        m_row_list->SetSelection(0);
        // SetSelection sends no event, so the handler is called by hand to bring the fields,
        // member list and sheet selection to the first group. It ignores the event's contents.
        wxCommandEvent selected;
        OnRowSelected(selected);
    }
}

void CSpikeCalculationsDialog::OnFindSpikes(wxCommandEvent&)
{
    FindAndSortSpikes();
}

// ---- types

void CSpikeCalculationsDialog::StoreLimitFields()
{
    // The fields belong to m_current_type, so a handler must call this before it changes that
    // index; otherwise one type's limits land in another.
    if (m_current_type < 0 || static_cast<size_t>(m_current_type) >= m_types.size())
        return;
    SpikeType& type = m_types[static_cast<size_t>(m_current_type)];
    type.m_peak_upper = FieldLimit(*m_height_upper_spin, type.m_peak_upper);
    type.m_peak_lower = FieldLimit(*m_height_lower_spin, type.m_peak_lower);
    type.m_width_upper = FieldLimit(*m_width_upper_spin, type.m_width_upper);
    type.m_width_lower = FieldLimit(*m_width_lower_spin, type.m_width_lower);
}

void CSpikeCalculationsDialog::RefreshTypeLists()
{
    // A type's index is also its position in the combo box and in the group list, which is why
    // both are rebuilt together from m_types. Rebuilding ticks every group again.
    m_type_combo->Clear();
    m_row_list->Clear();
    for (size_t t = 0; t < m_types.size(); ++t)
    {
        m_type_combo->Append(SpikeTypeName(static_cast<int>(t)));
        m_row_list->Append(SpikeTypeName(static_cast<int>(t)));
        m_row_list->Check(static_cast<unsigned>(t));
    }
    // The current index may point past the end after a deletion: with three types, current 2 and
    // one removed, it becomes 1. m_types must hold at least one type, since the clamp bounds and
    // the lookup below are invalid for an empty list.
    m_current_type = std::clamp(m_current_type, 0, static_cast<int>(m_types.size()) - 1);
    m_type_combo->SetSelection(m_current_type);
    m_row_list->SetSelection(m_current_type);
    const wxColour& colour = m_types[static_cast<size_t>(m_current_type)].m_colour;
    m_colour_button->SetBackgroundColour(colour);
    m_colour_button->SetForegroundColour(colour);
    m_colour_button->Refresh();
}

void CSpikeCalculationsDialog::ShowCurrentType()
{
    if (!ShowTypeFields())
        return;
    // In other graph modes only the fields change and the displayed graph stays.
    if (m_graph_mode == SORTING_GRAPH)
        ShowSortingGraph();
}

bool CSpikeCalculationsDialog::ShowTypeFields()
{
    if (m_current_type < 0 || static_cast<size_t>(m_current_type) >= m_types.size())
        return false;
    SpikeType& type = m_types[static_cast<size_t>(m_current_type)];
    // Type 0, the unsorted group, is left out of the ordering of limit pairs.
    if (m_current_type > 0)
        OrderLimitPairs(type);
    m_height_upper_spin->SetValue(type.m_peak_upper);
    m_height_lower_spin->SetValue(type.m_peak_lower);
    m_width_upper_spin->SetValue(type.m_width_upper);
    m_width_lower_spin->SetValue(type.m_width_lower);
    m_colour_button->SetBackgroundColour(type.m_colour);
    // Text in the same colour as the background disappears, which turns the button into a plain
    // swatch.
    m_colour_button->SetForegroundColour(type.m_colour);
    m_colour_button->Refresh();
    return true;
}

void CSpikeCalculationsDialog::OnTypeSelected(wxCommandEvent&)
{
    // The fields still show the type being left, so they are stored before the index moves.
    StoreLimitFields();
    m_sorting_stale = true;
    // With nothing selected the combo box returns -1, which is taken as type 0.
    m_current_type = std::max(m_type_combo->GetSelection(), 0);
    if (m_current_type < static_cast<int>(m_row_list->GetCount()))
        m_row_list->SetSelection(m_current_type);
    ShowCurrentType();
}

void CSpikeCalculationsDialog::OnSaveType(wxCommandEvent&)
{
    StoreLimitFields();
    // Nothing is sorted here; the flag makes the next Plot or Reset do it.
    m_sorting_stale = true;
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::OnNewType(wxCommandEvent&)
{
    StoreLimitFields();
    m_sorting_stale = true;
    // A new type starts with the limits of type 0 and differs in colour only. It must be a copy,
    // because push_back may move the elements and invalidate a reference to the front.
    SpikeType type = m_types.front();
    const int index = static_cast<int>(m_types.size());
    type.m_colour = SpikeNewTypeColour(index, m_types.front().m_colour);
    m_types.push_back(type);
    // Set before the lists are rebuilt, so that RefreshTypeLists selects the new type in both.
    m_current_type = index;
    RefreshTypeLists();
    m_row_list->Check(static_cast<unsigned>(index));
    ShowCurrentType();
}

void CSpikeCalculationsDialog::OnDeleteType(wxCommandEvent&)
{
    const int index = m_type_combo->GetSelection();
    // Type 0 cannot be deleted: new and reset types take their limits from it, and the lists need
    // at least one entry.
    if (index <= 0 || static_cast<size_t>(index) >= m_types.size())
        return;
    m_types.erase(m_types.begin() + index);
    RefreshTypeLists();
    // Erasing moves later types down by one, so the class numbers stored in the spikes no longer
    // match: with type 1 gone, the former type 2 is type 1. Sorting assigns them afresh.
    SortSpikes();
    ShowSortingGraph();
}

void CSpikeCalculationsDialog::OnTypeColour(wxCommandEvent&)
{
    if (m_current_type < 0 || static_cast<size_t>(m_current_type) >= m_types.size())
        return;
    SpikeType& type = m_types[static_cast<size_t>(m_current_type)];
    const wxColour chosen = AppResources::ChooseColour(this, type.m_colour);
    if (!chosen.IsOk())
        return;
    type.m_colour = chosen;
    m_colour_button->SetBackgroundColour(chosen);
    m_colour_button->SetForegroundColour(chosen);
    m_colour_button->Refresh();
    // A colour has no part in sorting, so only a redraw is requested and the stale flag is
    // untouched.
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::OnResetType(wxCommandEvent&)
{
    m_current_type = std::max(m_type_combo->GetSelection(), 0);
    const SpikeType& unsorted = m_types.front();
    // Type 0 has nothing to reset to, and it must have positive upper limits to copy. The negated
    // comparisons also turn away NaN.
    if (m_current_type <= 0 || !(unsorted.m_peak_upper > 0.0) || !(unsorted.m_width_upper > 0.0))
        return;
    SpikeType& type = m_types[static_cast<size_t>(m_current_type)];
    // The limits are copied one by one so that the type keeps its own colour.
    type.m_peak_upper = unsorted.m_peak_upper;
    type.m_peak_lower = unsorted.m_peak_lower;
    type.m_width_upper = unsorted.m_width_upper;
    type.m_width_lower = unsorted.m_width_lower;
    SetSortingRangeToSpikes(true, true);
    if (m_sorting_stale)
        SortSpikes();
    // The mode must be set first, since ShowCurrentType draws the sorting graph only in this mode.
    m_graph_mode = SORTING_GRAPH;
    ShowCurrentType();
}

void CSpikeCalculationsDialog::OnPlot(wxCommandEvent&)
{
    StoreLimitFields();
    SetSortingRangeToSpikes(true, true);
    if (m_sorting_stale)
        SortSpikes();
    ShowSortingGraph();
}

// ---- groups and members

void CSpikeCalculationsDialog::OnRowSelected(wxCommandEvent&)
{
    const int previous = m_current_type;
    m_current_type = std::max(m_row_list->GetSelection(), 0);
    // The fields and the type list follow the chosen group: Save, Plot or a switch of
    // type store the fields into the current type, which would otherwise take the
    // limits of the type shown before.
    if (m_current_type != previous && static_cast<size_t>(m_current_type) < m_types.size())
    {
        if (m_current_type < static_cast<int>(m_type_combo->GetCount()))
            m_type_combo->SetSelection(m_current_type);
        ShowTypeFields();
    }
    // Without spikes the fields still follow the selection, but the member list and the sheet are
    // left as they are.
    if (SpikeCount(m_spikes) == 0)
        return;
    FillMemberList();
    if (m_member_list->GetCount() > 0 || m_current_type == 0)
    {
        // Sheet rows start below the header rows, so with one header row type 2 is in row 3. The
        // sheet may still be shorter than that if no results have been written.
        const int row = m_current_type + m_header_row_count;
        if (row < m_results_sheet->GetNumberRows())
        {
            m_results_sheet->SelectRow(row);
            m_results_sheet->MakeCellVisible(row, 0);
        }
        m_graph_update_requested = true;
    }
    else
        wxMessageBox(_("No Spikes detected in this Group"), _("Message"), wxOK | wxCENTRE, this);
}

void CSpikeCalculationsDialog::FillMemberList()
{
    const size_t n = SpikeCount(m_spikes);
    // The lines go in at once: a group may hold a hundred thousand spikes.
    wxArrayString lines;
    std::vector<unsigned> ticked;
    for (size_t k = 0; k < n; ++k)
    {
        const int32_t type = m_spikes[k].m_class;
        if (type == m_current_type)
            ticked.push_back(static_cast<unsigned>(lines.size()));
        if (type == m_current_type || (m_current_type > 0 && type == -m_current_type))
            lines.Add(wxString::Format(wxS("%d"), static_cast<int>(k + 1)));
    }
    m_member_list->Set(lines);
    for (unsigned line : ticked)
        m_member_list->Check(line);
    if (m_member_list->GetCount() > 0)
        m_member_list->SetSelection(0);
}

void CSpikeCalculationsDialog::OnMemberSelected(wxCommandEvent&)
{
    m_graph_update_requested = true;
}

void CSpikeCalculationsDialog::OnMemberChecked(wxCommandEvent& event)
{
    const int line = event.GetInt();
    if (line < 0 || static_cast<unsigned>(line) >= m_member_list->GetCount())
        return;
    long number = 0;
    if (!m_member_list->GetString(static_cast<unsigned>(line)).ToLong(&number))
        return;
    // The line's text is the spike's number counted from 1, and a group skips other groups'
    // spikes, so the text and not the position leads to the spike: line "4" is index 3.
    const size_t index = static_cast<size_t>(number - 1);
    if (number < 1 || index >= SpikeCount(m_spikes))
        return;
    int32_t& type = m_spikes[index].m_class;
    const int32_t magnitude = std::abs(type);
    // Only the sign changes, so ticking again restores the membership. In group 0 the negative of
    // 0 is still 0, and the refill below ticks the line again.
    type = m_member_list->IsChecked(static_cast<unsigned>(line)) ? magnitude : -magnitude;
    wxCommandEvent selected;
    OnRowSelected(selected);
}
