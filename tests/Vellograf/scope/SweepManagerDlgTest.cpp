// The sweep manager on its own: titles and groups in, the user's edits through the
// dialog's buttons and drop target, the groups and titles out.
#include "Vellograf/frame/DialogAnswers.h"

#include "scope/SweepManagerDlg.h"
#include "support/CapturingLog.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <functional>
#include <set>

namespace SweepManagerDlgTestFile
{

class SweepManagerDlgTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("owner"));
        m_dialog = new CSweepManagerDlg(m_frame, CSweepManagerDlg::ID_DIALOG, wxT("Sweep Manager"));
        for (const wxChar* title : {wxT("s0"), wxT("s1"), wxT("s2"), wxT("s3")})
            m_titles.Add(title);
    }
    void TearDown() override
    {
        m_dialog->Destroy();
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    static CSweepGroup Group(const wxString& name, std::initializer_list<int32_t> sweeps)
    {
        CSweepGroup group(name);
        for (int32_t s : sweeps)
            group.AddSweep(s);
        return group;
    }
    void SelectSweeps(std::initializer_list<long> items)
    {
        wxListCtrl* list = m_dialog->GetSweepList();
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (long item : items)
            list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    wxTreeItemId GroupItem(int position) const
    {
        wxTreeCtrl* tree = m_dialog->GetGroupTree();
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(m_dialog->GetRoot(), cookie);
        for (int i = 0; i < position && item.IsOk(); ++i)
            item = tree->GetNextChild(m_dialog->GetRoot(), cookie);
        return item;
    }
    std::vector<wxString> ChildTexts(const wxTreeItemId& parent) const
    {
        std::vector<wxString> texts;
        wxTreeCtrl* tree = m_dialog->GetGroupTree();
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
             item = tree->GetNextChild(parent, cookie))
            texts.push_back(tree->GetItemText(item));
        return texts;
    }
    void Click(int id)
    {
        ClickButton(m_dialog, id);
    }

    wxFrame* m_frame = nullptr;
    CSweepManagerDlg* m_dialog = nullptr;
    wxArrayString m_titles;
};

TEST_F(SweepManagerDlgTest, GroupsAreShownWithTheirRecordedSweepsAndComeBackWhole)
{
    // Sweep 9 was not recorded: kept in the group, not shown.
    m_dialog->SetSweepData(m_titles, {Group(wxT("A"), {1, 9}), Group(wxT("B"), {})});
    EXPECT_EQ(ChildTexts(m_dialog->GetRoot()), (std::vector<wxString>{wxT("A"), wxT("B")}));
    EXPECT_EQ(ChildTexts(GroupItem(0)), std::vector<wxString>{wxT("s1")});
    EXPECT_EQ(m_dialog->GetGroupTree()->GetSelection(), GroupItem(1)) << "the last group is selected";
    wxArrayString titles = m_titles;
    std::vector<CSweepGroup> groups;
    m_dialog->GetSweepData(titles, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].GetSweeps(), (std::set<int32_t>{1, 9}));
    EXPECT_EQ(titles, m_titles);
}

TEST_F(SweepManagerDlgTest, EditsActOnTheGroupTheUserPointsAt)
{
    struct Case
    {
        const char* name;
        std::function<void(SweepManagerDlgTest&)> edit;
        std::vector<std::set<int32_t>> sweeps;
        std::vector<wxString> names;
    };
    const std::vector<Case> cases = {
        {"Add puts the selected sweeps into the selected group, once each",
         [](SweepManagerDlgTest& t) {
             t.m_dialog->GetGroupTree()->SelectItem(t.GroupItem(0));
             t.SelectSweeps({0, 2});
             t.Click(CSweepManagerDlg::ID_ADD);
             t.Click(CSweepManagerDlg::ID_ADD);
         },
         {{0, 2}, {3}, {}},
         {wxT("A"), wxT("B"), wxT("C")}},
        {"a sweep item selected adds to its group",
         [](SweepManagerDlgTest& t) {
             wxTreeItemIdValue cookie;
             t.m_dialog->GetGroupTree()->SelectItem(t.m_dialog->GetGroupTree()->GetFirstChild(t.GroupItem(1), cookie));
             t.SelectSweeps({1});
             t.Click(CSweepManagerDlg::ID_ADD);
         },
         {{}, {1, 3}, {}},
         {wxT("A"), wxT("B"), wxT("C")}},
        {"after removing A, adding to C still adds to C",
         [](SweepManagerDlgTest& t) {
             t.m_dialog->GetGroupTree()->SelectItem(t.GroupItem(0));
             t.Click(CSweepManagerDlg::ID_REMOVE);
             t.m_dialog->GetGroupTree()->SelectItem(t.GroupItem(1));
             t.SelectSweeps({0, 1});
             t.Click(CSweepManagerDlg::ID_ADD);
         },
         {{3}, {0, 1}},
         {wxT("B"), wxT("C")}},
        {"removing a sweep item takes it out of that group only",
         [](SweepManagerDlgTest& t) {
             t.m_dialog->GetGroupTree()->SelectItem(t.GroupItem(2));
             t.SelectSweeps({3});
             t.Click(CSweepManagerDlg::ID_ADD);
             wxTreeItemIdValue cookie;
             t.m_dialog->GetGroupTree()->SelectItem(t.m_dialog->GetGroupTree()->GetFirstChild(t.GroupItem(1), cookie));
             t.Click(CSweepManagerDlg::ID_REMOVE);
         },
         {{}, {}, {3}},
         {wxT("A"), wxT("B"), wxT("C")}},
        {"Create New Group proposes Group4 and appends the name entered",
         [](SweepManagerDlgTest& t) {
             CDialogAnswers answers;
             answers.answers.push_back([](wxDialog* dialog) {
                 auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
                 EXPECT_EQ(entry ? entry->GetValue() : wxString(), wxT("Group4"));
                 return CDialogAnswers::EnterText(wxT("New"))(dialog);
             });
             t.Click(CSweepManagerDlg::ID_CREATE_GROUP);
             EXPECT_EQ(t.m_dialog->GetGroupTree()->GetSelection(), t.GroupItem(3));
             t.SelectSweeps({2});
             t.Click(CSweepManagerDlg::ID_ADD);
         },
         {{}, {3}, {}, {2}},
         {wxT("A"), wxT("B"), wxT("C"), wxT("New")}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_dialog->SetSweepData(m_titles, {Group(wxT("A"), {}), Group(wxT("B"), {3}), Group(wxT("C"), {})});
        c.edit(*this);
        wxArrayString titles = m_titles;
        std::vector<CSweepGroup> groups;
        m_dialog->GetSweepData(titles, groups);
        ASSERT_EQ(groups.size(), c.sweeps.size());
        for (size_t g = 0; g < groups.size(); ++g)
        {
            EXPECT_EQ(groups[g].GetGroupName(), c.names[g]);
            EXPECT_EQ(groups[g].GetSweeps(), c.sweeps[g]) << "group " << g;
            // The tree mirrors the groups.
            EXPECT_EQ(m_dialog->GetGroupTree()->GetItemText(GroupItem(static_cast<int>(g))), c.names[g]);
            EXPECT_EQ(ChildTexts(GroupItem(static_cast<int>(g))).size(), c.sweeps[g].size());
        }
    }
}

TEST_F(SweepManagerDlgTest, AddingWithoutAGroupSaysSoAndRenamedSweepsComeBack)
{
    m_dialog->SetSweepData(m_titles, {});
    SelectSweeps({1});
    CCapturingLog log;
    wxLog* old = wxLog::SetActiveTarget(&log);
    Click(CSweepManagerDlg::ID_ADD);
    wxLog::SetActiveTarget(old);
    EXPECT_TRUE(log.Has(wxT("No Group created")));
    // A title edited in the list becomes the sweep's title.
    m_dialog->GetSweepList()->SetItemText(2, wxT("renamed"));
    wxArrayString titles = m_titles;
    std::vector<CSweepGroup> groups;
    m_dialog->GetSweepData(titles, groups);
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(titles[2], wxT("renamed"));
    EXPECT_EQ(titles[1], wxT("s1"));
}

} // namespace SweepManagerDlgTestFile
