// The document's views: the default view rebuilt from the channels in use
// after a settings change, user views created, duplicated, deleted and
// selected, and the views carried through a saved and opened data file.
#include "RecordedDocumentFixture.h"

#include "foundation/ResultCodes.h"

#include <wx/mstream.h>

#include <algorithm>

namespace VgfDocumentViewsTestFile
{

namespace
{
using recording_oracle::ANALOG;
using recording_oracle::DIGITAL;
using recording_oracle::OUTPUT;

// Reduces the entries to their channel numbers in list order, so a comparison checks the order as
// well as the content.
std::vector<int> Channels(const std::vector<Dspl_Channel_info>& entries)
{
    std::vector<int> channels;
    for (const Dspl_Channel_info& e : entries)
        channels.push_back(e.m_channel);
    return channels;
}

// Copies the names into a vector, which can be compared with an expected list in one check.
std::vector<wxString> Names(const wxArrayString& names)
{
    return {names.begin(), names.end()};
}

class VgfDocumentViewsTest : public CRecordedDocumentFixture
{
protected:
    // The recorder's three channels in use and the document's views rebuilt.
    void UseThreeChannels()
    {
        // A failed ASSERT in a helper returns from that helper only, so each nested call is
        // wrapped to stop the caller as well.
        ASSERT_NO_FATAL_FAILURE(PlugRecorder());
        // The module must take in the settings first, because the document then rebuilds its views
        // from the channels the module has in use.
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        m_doc->OnAcquisitionSettingsChanged();
        ASSERT_EQ(Channels(m_doc->GetViews().front().m_chart_channels), (std::vector<int>{ANALOG, OUTPUT, DIGITAL}));
    }

    // Switches one channel on (mode index 0) or off (-1), then runs the same module and document
    // steps as UseThreeChannels. The mask check in between shows that the module really changed
    // before the views are rebuilt.
    void UseChannel(int channel, bool on)
    {
        CChannelUnitsSettings* settings = Module().GetAcquisitionSettings().GetChannelSettings(channel);
        ASSERT_NE(settings, nullptr);
        settings->SetModeIndex(on ? 0 : -1);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        ASSERT_EQ(Module().GetChannelsUsedMask().test(static_cast<size_t>(channel)), on);
        m_doc->OnAcquisitionSettingsChanged();
    }

    int m_asked = 0;
    bool m_answer = true;
    // The callback reads m_answer when it is called, so a test can change the answer between two
    // deletions without installing it again. m_asked counts the calls, including those answered
    // with no.
    void AnswerDeleteQuestions()
    {
        m_doc->SetDeleteViewQuestion([this] {
            ++m_asked;
            return m_answer;
        });
    }
};

TEST_F(VgfDocumentViewsTest, WithoutChannelsTheDefaultViewShowsAnalogInputZero)
{
    Module().GetAcquisitionSettings().m_displayed.reset();
    const std::vector<CMainWinChView>& views = m_doc->GetViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].m_name, wxT("Default View"));
    // With no channel displayed, the default view still gets one meter entry, for channel 0,
    // instead of staying empty.
    EXPECT_EQ(Channels(views[0].m_meter_channels), std::vector<int>{0});
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 0);
}

TEST_F(VgfDocumentViewsTest, RebuildKeepsFactorsAndGivesOnlyTheCurrentUserViewNewChannels)
{
    ASSERT_NO_FATAL_FAILURE(UseThreeChannels());
    ASSERT_NO_FATAL_FAILURE(UseChannel(OUTPUT, false));
    ASSERT_NO_FATAL_FAILURE(UseChannel(DIGITAL, false));
    ASSERT_EQ(Channels(m_doc->GetViews()[0].m_chart_channels), std::vector<int>{ANALOG});
    // Chart and meter get different factors for the same channel, so the later checks show that
    // each list keeps its own.
    m_doc->GetViews()[0].m_chart_channels[0].m_size_factor = 2.0f;
    m_doc->GetViews()[0].m_meter_channels[0].m_size_factor = 0.5f;
    ASSERT_EQ(m_doc->CreateNewView(), 0); // View 1, not current later
    ASSERT_EQ(m_doc->CreateNewView(), 0); // View 2, current
    EXPECT_EQ(Names(m_doc->GetViewNames()), (std::vector<wxString>{"Default View", "View 1", "View 2"}));
    ASSERT_EQ(m_doc->GetCurrentViewIndex(), 2);
    EXPECT_EQ(m_doc->GetViews()[2].m_chart_channels[0].m_size_factor, 2.0f) << "a new view copies the default";

    // The higher channel first: each rebuild adds what is new to the current view.
    ASSERT_NO_FATAL_FAILURE(UseChannel(DIGITAL, true));
    // The current view grows from ANALOG to ANALOG, DIGITAL and then to ANALOG, DIGITAL, OUTPUT,
    // while the default view is put in channel order. Switching OUTPUT on first would give both
    // views the same order and hide the difference.
    ASSERT_NO_FATAL_FAILURE(UseChannel(OUTPUT, true));
    const std::vector<CMainWinChView>& views = m_doc->GetViews();
    ASSERT_EQ(Channels(views[0].m_chart_channels), (std::vector<int>{ANALOG, OUTPUT, DIGITAL}));
    ASSERT_EQ(Channels(views[0].m_meter_channels), (std::vector<int>{ANALOG, OUTPUT, DIGITAL}));
    EXPECT_EQ(views[0].m_chart_channels[0].m_size_factor, 2.0f);
    // OUTPUT was gone when the factors were set, so it comes back with 1.0.
    EXPECT_EQ(views[0].m_chart_channels[1].m_size_factor, 1.0f);
    EXPECT_EQ(views[0].m_meter_channels[0].m_size_factor, 0.5f);
    EXPECT_EQ(Channels(views[1].m_chart_channels), std::vector<int>{ANALOG});
    EXPECT_EQ(Channels(views[2].m_chart_channels), (std::vector<int>{ANALOG, DIGITAL, OUTPUT}));
    // Every chart entry must point to a display channel after a rebuild, also in the view that is
    // not current.
    for (const CMainWinChView& view : views)
        for (const Dspl_Channel_info& e : view.m_chart_channels)
            EXPECT_NE(e.m_display_channel, nullptr) << e.m_channel;
}

TEST_F(VgfDocumentViewsTest, RebuildDropsRepeatsAndChannelsThatAreGone)
{
    ASSERT_NO_FATAL_FAILURE(UseThreeChannels());
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    CMainWinChView& user = m_doc->GetViews()[1];
    // Channel 40 does not exist and OUTPUT is entered twice. The rebuild turns OUTPUT, 40, OUTPUT,
    // ANALOG into OUTPUT, ANALOG. DIGITAL is in use but is not added to this current view, because
    // it is not new since the last rebuild.
    user.m_chart_channels = {Dspl_Channel_info(OUTPUT), Dspl_Channel_info(40), Dspl_Channel_info(OUTPUT),
                             Dspl_Channel_info(ANALOG)};
    // Marks the second OUTPUT, so the factor left after the rebuild tells which of the two was
    // kept.
    user.m_chart_channels[2].m_size_factor = 3.0f;
    user.m_meter_channels = {Dspl_Channel_info(40), Dspl_Channel_info(-1)};
    m_doc->OnAcquisitionSettingsChanged();
    const CMainWinChView& after = m_doc->GetViews()[1];
    EXPECT_EQ(Channels(after.m_chart_channels), (std::vector<int>{OUTPUT, ANALOG}));
    EXPECT_EQ(after.m_chart_channels[0].m_size_factor, 1.0f) << "the first of the repeats stays";
    ASSERT_EQ(after.m_meter_channels.size(), 2u) << "meters stay, without a link";
    EXPECT_EQ(after.m_meter_channels[0].m_display_channel, nullptr);
    EXPECT_EQ(after.m_meter_channels[1].m_display_channel, nullptr);
}

TEST_F(VgfDocumentViewsTest, CreateDuplicateDeleteAndSelect)
{
    ASSERT_NO_FATAL_FAILURE(UseThreeChannels());
    AnswerDeleteQuestions();
    EXPECT_EQ(m_doc->DeleteCurrentView(), vgf::ERR_DELETE_DEFAULT_VIEW);
    EXPECT_EQ(m_asked, 0) << "nothing is asked for the default view";

    ASSERT_EQ(m_doc->CreateNewView(), 0);
    // Cut to one channel, so a copy of this view differs from a copy of the default view, which
    // has three.
    m_doc->GetCurrentView().m_chart_channels.resize(1);
    ASSERT_EQ(m_doc->DuplicateView(), 0);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 2);
    EXPECT_EQ(m_doc->GetCurrentView().m_name, wxT("View 2"));
    EXPECT_EQ(m_doc->GetCurrentView().m_chart_channels.size(), 1u) << "a copy of the current view";

    // Names may repeat: deleting View 1 and creating one gives a second "View 2".
    ASSERT_EQ(m_doc->SetCurrentView(1), 0);
    // Cleared after the selection, so that any flag found below could come only from the refused
    // deletion.
    Module().ClearModifiedFlags(~0);
    m_answer = false;
    // A refusal is not an error: the result is 0, the same as for a completed deletion, so the
    // return value does not tell them apart.
    EXPECT_EQ(m_doc->DeleteCurrentView(), 0);
    EXPECT_EQ(m_doc->GetViewNames().size(), 3u) << "No changes nothing";
    EXPECT_EQ(Module().GetModifiedFlags(), 0);
    m_answer = true;
    EXPECT_EQ(m_doc->DeleteCurrentView(), 0);
    // One refusal and one consent; the attempt on the default view added nothing.
    EXPECT_EQ(m_asked, 2);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 0) << "the view before it";
    EXPECT_NE(Module().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    // The number in the name follows the view's position: two views are left, so the new one gets
    // index 2 and the name View 2, although that name is already taken.
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    EXPECT_EQ(Names(m_doc->GetViewNames()), (std::vector<wxString>{"Default View", "View 2", "View 2"}));

    // An index out of range selects the default view.
    EXPECT_EQ(m_doc->SetCurrentView(7), 0);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 0);
    EXPECT_TRUE(m_doc->IsDefaultViewCurrent());
    EXPECT_EQ(m_doc->SetCurrentView(-1), 0);
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 0);
}

TEST_F(VgfDocumentViewsTest, SelectingAViewAppliesItsDisplayWidthOnlyWhenItHasOne)
{
    ASSERT_NO_FATAL_FAILURE(UseThreeChannels());
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    ASSERT_EQ(m_doc->SetDisplayTime(4.0), 0);
    m_doc->SetDisplayStartTime(0.0);
    // View 1 is already current here. Selecting it again still runs the whole selection, which is
    // how the width of 2.0 set below takes effect.
    ASSERT_EQ(m_doc->SetCurrentView(1), 0);
    EXPECT_EQ(m_doc->GetDisplayTime(), 4.0) << "-1 leaves the display as it is";
    m_doc->GetViews()[1].m_display_time = 2.0;
    ASSERT_EQ(m_doc->SetCurrentView(1), 0);
    EXPECT_EQ(m_doc->GetDisplayTime(), 2.0);
    for (const Dspl_Channel_info& e : m_doc->GetCurrentView().m_chart_channels)
        EXPECT_NE(e.m_display_channel, nullptr);
}

TEST_F(VgfDocumentViewsTest, ViewsSurviveSaveAndOpen)
{
    ASSERT_NO_FATAL_FAILURE(UseThreeChannels());
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    CMainWinChView& user = m_doc->GetCurrentView();
    user.m_name = wxT("Mine");
    // Entered against the channel order, so a load that sorted the channels would fail.
    user.m_chart_channels = {Dspl_Channel_info(DIGITAL), Dspl_Channel_info(ANALOG)};
    user.m_chart_channels[1].m_size_factor = 1.75f;
    user.m_display_time = 3.5;
    user.m_perspective = wxT("layout2|x");
    const wxString path = wxString((m_dir.Path() / "views.kymdata").string());
    ASSERT_EQ(m_doc->SaveFile(path, false, false), 0) << m_doc->GetLastFileError();

    // Adds a third view after saving. Opening must replace the list, so this view has to vanish
    // and the current index go from 2 back to the saved 1.
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    ASSERT_EQ(m_doc->LoadFile(path, nullptr, false, false), 0) << m_doc->GetLastFileError();
    ASSERT_EQ(Names(m_doc->GetViewNames()), (std::vector<wxString>{"Default View", "Mine"}));
    EXPECT_EQ(m_doc->GetCurrentViewIndex(), 1);
    const CMainWinChView& back = m_doc->GetCurrentView();
    EXPECT_EQ(Channels(back.m_chart_channels), (std::vector<int>{DIGITAL, ANALOG}));
    EXPECT_EQ(back.m_chart_channels[1].m_size_factor, 1.75f);
    EXPECT_EQ(back.m_display_time, 3.5);
    EXPECT_EQ(back.m_perspective, wxT("layout2|x"));
    EXPECT_EQ(Module().GetModifiedFlags(), 0) << "an opened file is unchanged";
}

TEST_F(VgfDocumentViewsTest, ViewListOfAFileIsReadWholeOrNotAtAll)
{
    CMainWinChView a;
    a.m_name = wxT("A");
    a.m_chart_channels = {Dspl_Channel_info(3)};
    CMainWinChView b;
    b.m_name = wxT("B");
    wxMemoryOutputStream out;
    ASSERT_EQ(a.WriteToZip(out), 0);
    ASSERT_EQ(b.WriteToZip(out), 0);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());

    std::vector<CMainWinChView> views;
    {
        // Each read gets a new stream, because reading moves the position forward.
        wxMemoryInputStream in(bytes.data(), bytes.size());
        ASSERT_EQ(CVgfDocument::ReadViews(in, 2, views), 0);
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(views[1].m_name, wxT("B"));
        EXPECT_TRUE(views[1].m_chart_channels.empty());
    }
    // The bytes hold two views, so a count of 3 runs out of data, while -1 and MAX_VIEWS + 1 lie
    // outside the accepted range. All three give the same error.
    for (const int32_t count : {3, -1, CDocumentKeys::MAX_VIEWS + 1})
    {
        SCOPED_TRACE(count);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        EXPECT_EQ(CVgfDocument::ReadViews(in, count, views), vgf::ERR_OPEN_FILE_READ);
        // On the first pass views still holds the two entries read above, so this shows that a
        // failed read also clears earlier content.
        EXPECT_TRUE(views.empty());
    }
}

} // namespace

}  // namespace VgfDocumentViewsTestFile
