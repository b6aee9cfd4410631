// The views of the main recording window kept by the document.
#include "document/VgfDocument.h"
#include "shared/DialogParent.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>
#include <wx/msgdlg.h>

#include <array>

// Builds the default view on first use, so callers can rely on at least one element. The reference
// is to the document's own list: adding or deleting a view can invalidate references to its
// elements.
std::vector<CMainWinChView>& CVgfDocument::GetViews()
{
    // The device settings are those the data module holds; it has no reload of
    // its own yet.
    if (m_main_window_view.empty())
        OnAcquisitionSettingsChanged();
    return m_main_window_view;
}

wxArrayString CVgfDocument::GetViewNames() const
{
    wxArrayString names;
    for (const CMainWinChView& view : m_main_window_view)
        names.Add(view.m_name);
    return names;
}

// Puts the index right before it is used: an index outside the list falls back to 0, the default
// view, and an empty list is filled first. The returned reference lasts only until the list of
// views changes.
CMainWinChView& CVgfDocument::GetCurrentView()
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::GetCurrentView entered: Curview = %d\t"), m_current_view));
    if (m_current_view < 0 || m_current_view >= static_cast<int32_t>(m_main_window_view.size()))
        m_current_view = 0;
    if (m_main_window_view.empty())
    {
        WriteDiagnosticLog(wxT("m_main_window_view size 0\n"));
        OnAcquisitionSettingsChanged();
    }
    WriteDiagnosticLog(wxT("Exit\n"));
    return m_main_window_view[static_cast<size_t>(m_current_view)];
}

// Gives the same answer GetCurrentView would act on, but changes nothing: an index outside the
// list counts as the default view, because that is where GetCurrentView would fall back to.
bool CVgfDocument::IsDefaultViewCurrent() const
{
    return m_current_view < 1 || m_current_view >= static_cast<int32_t>(m_main_window_view.size());
}

// An index outside the list selects the default view and is not reported as an error.
// ERR_NO_VALID_VIEW comes back when there are no views at all, and then m_current_view keeps its
// old value.
int CVgfDocument::SetCurrentView(int index)
{
    const int count = static_cast<int>(m_main_window_view.size());
    if (index < 0 || index >= count)
    {
        WriteDiagnosticLog(
            wxString::Format(wxT("CVgfDocument::SetCurrentView:Invalid View: view_num = %d of %d\n"), index, count));
        if (count == 0)
            return vgf::ERR_NO_VALID_VIEW;
        index = 0;
    }
    m_current_view = index;
    return ResolveViewChannels();
}

int CVgfDocument::CreateNewView()
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::CreateNewView:m_current_view = %d \n"), m_current_view));
    return AppendViewCopy(GetViews().front());
}

// The view is taken by value on purpose: callers pass an element of m_main_window_view, and
// push_back may move that list to new memory while a reference into it would still be in use.
int CVgfDocument::AppendViewCopy(CMainWinChView view)
{
    // The number is the size before the new view is added. With the default view alone the size is
    // 1, so the first added view becomes "View 1" and lands at index 1.
    view.m_name = wxString::Format(wxT("View %d"), static_cast<int>(m_main_window_view.size()));
    m_main_window_view.push_back(std::move(view));
    SetCurrentView(static_cast<int>(m_main_window_view.size()) - 1);
    m_data_module.NoteDocumentChange();
    return vgf::RESULT_OK;
}

int CVgfDocument::DuplicateView()
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::DuplicateView:m_current_view = %d \n"), m_current_view));
    return AppendViewCopy(GetCurrentView());
}

int CVgfDocument::DeleteCurrentView()
{
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::DeleteCurrentView:m_current_view = %d \n"), m_current_view));
    // Index 0 is the default view, which must stay: OnAcquisitionSettingsChanged rewrites the
    // front element, and every fallback in this class selects it.
    if (m_current_view <= 0)
        return vgf::ERR_DELETE_DEFAULT_VIEW;
    if (m_current_view >= static_cast<int32_t>(m_main_window_view.size()))
        return vgf::RESULT_OK;
    // The callback, when set, answers in place of the message box, so deletion can run without a
    // window.
    const bool yes = m_ask_delete_view
                         ? m_ask_delete_view()
                         : wxMessageBox(_("Are you sure you want to delete this View?"), _("Delete View"),
                                        wxYES_NO | wxICON_QUESTION, DialogParent()) == wxYES;
    if (!yes)
        return vgf::RESULT_OK;
    m_main_window_view.erase(m_main_window_view.begin() + m_current_view);
    // The view before the deleted one becomes current. Deleting index 2 selects index 1, and
    // deleting index 1 selects the default view. The index is at least 1 here, so it cannot become
    // negative.
    --m_current_view;
    // Needed although the index is set already: it links the channels of the view now shown and
    // applies that view's display time.
    SetCurrentView(m_current_view);
    m_data_module.NoteDocumentChange();
    return vgf::RESULT_OK;
}

// Looks up the display channels behind the channel numbers of the current view and then applies
// its display time. The entries keep plain pointers, so this has to run again whenever the data
// module's display channels are replaced.
int CVgfDocument::ResolveViewChannels()
{
    if (m_current_view < 0 || m_current_view >= static_cast<int32_t>(m_main_window_view.size()))
        return vgf::ERR_NO_VALID_VIEW;
    CMainWinChView& view = m_main_window_view[static_cast<size_t>(m_current_view)];
    for (Dspl_Channel_info& entry : view.m_chart_channels)
    {
        entry.m_display_channel = m_data_module.FindDsplChannelByMappedIndex(entry.m_channel);
        // A negative second channel means that there is none. It must not reach the lookup, which
        // would answer a negative number with the first display channel.
        entry.m_second_display_channel = entry.m_second_channel < 0
                                             ? nullptr
                                             : m_data_module.FindDsplChannelByMappedIndex(entry.m_second_channel);
    }
    // A negative number gives the data module's first display channel.
    for (Dspl_Channel_info& entry : view.m_meter_channels)
        entry.m_display_channel = m_data_module.FindDsplChannelByMappedIndex(entry.m_channel);
    WriteDiagnosticLog(view.GetDescription());

    // A positive time is used as it stands, and the show-all value shows the whole recording. With
    // other values the display stays where it is.
    if (view.m_display_time > 0.0)
        SetDisplayTime(view.m_display_time);
    else if (view.m_display_time == CMainWinChView::DISPLAY_TIME_SHOW_ALL)
    {
        if (IsScopeMode(m_acquisition_mode))
            RestoreBlockDisplay();
        else
        {
            double start = 0.0;
            // With nothing recorded the total time is 0, which would be an empty span, so the
            // present display time is kept as width. With 120 s recorded the span starts at 0 and
            // is 120 s wide.
            double width = m_data_module.GetTotalTime() > 0.0 ? m_data_module.GetTotalTime() : m_dspl_time;
            // The document's start and width change only after ApplySpan has accepted the span, so
            // a refused span leaves both as they were.
            if (ApplySpan(start, width) == vgf::RESULT_OK)
            {
                m_document_keys.displayStart = start;
                m_dspl_time = width;
            }
        }
    }
    return vgf::RESULT_OK;
}

// Rebuilds the default view from the channels in use, passes channels that are new to the current
// user view, and links all views again. The order matters: the old chart channels and size factors
// have to be read before the default view's lists are cleared.
void CVgfDocument::OnAcquisitionSettingsChanged()
{
    constexpr size_t CHANNELS = CMainWinChView::MAX_CHANNEL + 1;
    m_acquisition_mode = m_data_module.GetAcquisitionMode();
    auto used = m_data_module.GetChannelsUsedMask();
    // The default view never comes out empty: analog input 0 stands in.
    if (used.none())
        used.set(0);
    if (m_main_window_view.empty())
        m_main_window_view.emplace_back();
    CMainWinChView& defaultView = m_main_window_view.front();
    defaultView.m_name = _("Default View");

    // The size factors the user gave the default view's channels survive.
    std::vector<int32_t> oldCharts;
    std::array<float, CHANNELS> chartFactor;
    std::array<float, CHANNELS> meterFactor;
    // A channel that was not in the default view before starts with the factor 1. The arrays are
    // indexed by channel number, which is why the loops below check the range first.
    chartFactor.fill(1.0f);
    meterFactor.fill(1.0f);
    for (const Dspl_Channel_info& e : defaultView.m_chart_channels)
        if (e.m_channel >= 0 && e.m_channel < static_cast<int32_t>(CHANNELS))
        {
            oldCharts.push_back(e.m_channel);
            chartFactor[static_cast<size_t>(e.m_channel)] = e.m_size_factor;
        }
    for (const Dspl_Channel_info& e : defaultView.m_meter_channels)
        if (e.m_channel >= 0 && e.m_channel < static_cast<int32_t>(CHANNELS))
            meterFactor[static_cast<size_t>(e.m_channel)] = e.m_size_factor;

    defaultView.m_chart_channels.clear();
    defaultView.m_meter_channels.clear();
    std::vector<int32_t> newChannels;
    for (size_t n = 0; n < CHANNELS && n < used.size(); ++n)
    {
        if (!used.test(n))
            continue;
        Dspl_Channel_info chart(static_cast<int>(n));
        chart.m_size_factor = chartFactor[n];
        defaultView.m_chart_channels.push_back(chart);
        Dspl_Channel_info meter(static_cast<int>(n));
        meter.m_size_factor = meterFactor[n];
        defaultView.m_meter_channels.push_back(meter);
        newChannels.push_back(static_cast<int32_t>(n));
    }

    // Only the current user view gets the channels that are new.
    if (m_current_view > 0 && m_current_view < static_cast<int32_t>(m_main_window_view.size()))
    {
        CMainWinChView& current = m_main_window_view[static_cast<size_t>(m_current_view)];
        // New means absent from the default view before this call. If it held channels 0 and 1 and
        // now 0, 1 and 4 are in use, channel 4 is added. Should the current view show channel 4
        // already, the loop below drops the repeat and keeps the earlier entry.
        for (int32_t channel : newChannels)
            if (std::find(oldCharts.begin(), oldCharts.end(), channel) == oldCharts.end())
                current.m_chart_channels.emplace_back(channel);
    }

    // Every view re-linked; channels that are gone, and repeats, leave the charts.
    for (CMainWinChView& view : m_main_window_view)
    {
        std::vector<Dspl_Channel_info> charts;
        // The swap empties the view's list and leaves the old entries in charts, so the kept ones
        // can be put back in their old order without erasing while iterating.
        charts.swap(view.m_chart_channels);
        std::vector<int32_t> seen;
        for (Dspl_Channel_info& e : charts)
        {
            e.m_display_channel = m_data_module.FindDsplChannelByMappedIndex(e.m_channel);
            if (e.m_display_channel == nullptr || e.m_channel < 0 ||
                std::find(seen.begin(), seen.end(), e.m_channel) != seen.end())
                continue;
            seen.push_back(e.m_channel);
            e.m_second_display_channel =
                e.m_second_channel < 0 ? nullptr : m_data_module.FindDsplChannelByMappedIndex(e.m_second_channel);
            view.m_chart_channels.push_back(e);
        }
        // Meter entries are not removed. One whose channel cannot be found stays in the list with
        // a null pointer, so users of the meters have to check it.
        for (Dspl_Channel_info& e : view.m_meter_channels)
            e.m_display_channel = e.m_channel < 0 ? nullptr : m_data_module.FindDsplChannelByMappedIndex(e.m_channel);
    }
    m_data_module.SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
}

// ------------------------------------------------------------ view blocks

int CVgfDocument::WriteViews(wxOutputStream& stream) const
{
    // Views are written in list order, the default view first, and ReadViews gives them back in
    // that order. The first failure ends the writing.
    for (const CMainWinChView& view : m_main_window_view)
        if (view.WriteToZip(stream) != vgf::RESULT_OK)
            return vgf::ERR_OPEN_FILE_WRITE;
    return vgf::RESULT_OK;
}

int CVgfDocument::ReadViews(wxInputStream& stream, int32_t count, std::vector<CMainWinChView>& views)
{
    views.clear();
    // The count is checked before anything is read, so a damaged number can neither start a huge
    // loop nor be taken as negative.
    if (count < 0 || count > CDocumentKeys::MAX_VIEWS)
        return vgf::ERR_OPEN_FILE_READ;
    // One scratch view: a block that lacks the name, the XY channels or the
    // perspective takes them from the block before.
    CMainWinChView scratch;
    for (int32_t n = 0; n < count; ++n)
    {
        if (scratch.ReadFromText(stream) != vgf::RESULT_OK)
        {
            // The result is all or nothing: views read before the failing block are dropped, so a
            // caller never gets part of a list.
            views.clear();
            return vgf::ERR_OPEN_FILE_READ;
        }
        views.push_back(scratch);
    }
    return vgf::RESULT_OK;
}

// Takes list and index as given. The index is not checked and no display channels are looked up,
// so SetCurrentView or OnAcquisitionSettingsChanged has to follow before the entries' channel
// pointers are used.
void CVgfDocument::TakeViews(std::vector<CMainWinChView> views, int32_t currentView)
{
    m_main_window_view = std::move(views);
    m_current_view = currentView;
}
