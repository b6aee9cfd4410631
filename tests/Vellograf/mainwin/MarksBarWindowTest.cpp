// The marks bar as the user reaches it in the recording window: marks typed
// into the box (or asked for when the box is empty) appear as labels below the
// charts, presets fill the box's list, typed characters go into the box, and
// a label dropped on a chart moves its mark onto that chart's channel, where
// edit, delete and "Reset Location of Displayed Marks" act on it.
#include "FrameDocumentFixture.h"

#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "mainwin/MarksBar.h"

#include <wx/combobox.h>
#include <wx/stattext.h>

namespace MarksBarWindowTestFile
{

namespace
{
using namespace recording_oracle;

class MarksBarWindowTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_window = MakeRecordingWindowFrame();
    }

    // Two seconds of the three channels, each with its own chart.
    void Record()
    {
        PlugRecorder();
        ShowEveryChannel();
        StartRecording();
        for (int s = 1; s <= 2; ++s)
        {
            m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
            ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= s * 1000; }));
        }
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_TRUE(Pump([&] { return m_window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
        Redrawn();
    }

    void Redrawn()
    {
        m_window->Redraw(false);
        Pump([&] { return !m_window->IsRedrawNeeded(); });
    }

    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(m_window);
        m_window->ProcessWindowEvent(command);
        Redrawn();
    }

    std::vector<wxString> LabelTexts()
    {
        std::vector<wxString> texts;
        for (int i = 0; i < m_window->GetShownMarkLabelCount(); ++i)
            if (m_window->GetMarkLabel(i)->IsShown())
                texts.push_back(m_window->GetMarkLabel(i)->GetLabel());
        return texts;
    }

    const CMark* BlockMark(const wxString& text)
    {
        for (const CMark& mark : Module().GetBlockList().front().GetMarks())
            if (mark.GetMarkValue() == text)
                return &mark;
        return nullptr;
    }

    CProMainWindow* m_window = nullptr;
};

TEST_F(MarksBarWindowTest, MarksFromTheBarBecomeLabelsThatMoveOntoAChart)
{
    ASSERT_NO_FATAL_FAILURE(Record());
    wxComboBox* box = m_window->GetMarkText();

    // Typed characters go into the box; Enter marks with them at the first cursor.
    box->ChangeValue(wxEmptyString);
    m_window->SetFocus();
    for (wxChar c : wxString("Stim A"))
    {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_uniChar = c;
        key.m_keyCode = c;
        key.SetEventObject(m_window);
        m_window->ProcessWindowEvent(key);
    }
    EXPECT_EQ(box->GetValue(), "Stim A");
    m_window->AddMarkFromBar();
    EXPECT_TRUE(box->GetValue().empty());

    // An empty box asks for the text.
    int asked = 0;
    m_window->GetMarksBar()->m_ask_mark_text = [&](wxString& text) {
        ++asked;
        text = "Asked";
        return true;
    };
    DisplayState().SetCursorIndices(1500, 1800, false);
    m_window->AddMarkFromBar();
    EXPECT_EQ(asked, 1);
    Redrawn();

    ASSERT_NE(BlockMark("Stim A"), nullptr);
    ASSERT_NE(BlockMark("Asked"), nullptr);
    EXPECT_EQ(BlockMark("Asked")->GetDatapointIndex(), 1500);
    EXPECT_EQ(LabelTexts(), (std::vector<wxString>{"Stim A", "Asked"}));
    // The label of the mark at three quarters of the display sits three
    // quarters along the usable width of the chart host.
    {
        wxStaticText* label = m_window->GetMarkLabel(1);
        const int left = m_window->GetGraphLeft();
        const int usable = m_window->GetChartHost()->GetClientSize().x - left;
        const int expected = left + static_cast<int>(usable * 1500.0 / DisplayState().m_num_data_points);
        EXPECT_NEAR(label->GetPosition().x, expected, 2);
    }

    // A preset from the box goes into the box's list.
    box->ChangeValue("Drug B");
    Menu(CMarksBar::ID_ADD_PRESET);
    ASSERT_EQ(box->GetCount(), 1u);
    EXPECT_EQ(box->GetString(0), "Drug B");
    box->SetSelection(0);
    Menu(CMarksBar::ID_DELETE_PRESET);
    EXPECT_EQ(box->GetCount(), 0u);

    // The second label dropped halfway down the third chart: the mark goes onto
    // that chart's channel at that height, and its label goes.
    CMainChartPanel* panel = m_window->GetChartPanel();
    ASSERT_GE(panel->GetBoundCount(), 3);
    wxSashLayoutWindow* third = panel->GetSashWindow(2);
    CkymChGraph* chart = panel->GetChart(2);
    const int chartTop = third->GetPosition().y + chart->GetPosition().y;
    const wxPoint drop(m_window->GetMarkLabel(1)->GetPosition().x,
                       panel->GetPosition().y + chartTop + chart->GetSize().y / 2);
    m_window->DropMarkLabel(1, drop);
    Redrawn();
    ASSERT_NE(BlockMark("Asked"), nullptr);
    EXPECT_EQ(BlockMark("Asked")->GetChannel(), chart->GetDisplayChannel()->GetMappedIndex());
    EXPECT_NEAR(BlockMark("Asked")->GetPosition(), 0.5, 0.05);
    EXPECT_EQ(LabelTexts(), (std::vector<wxString>{"Stim A"}));

    // "Reset Location of Displayed Marks" (View > Marks of the frame) brings
    // it back below the charts.
    {
        wxCommandEvent command(wxEVT_MENU, ID_RESET_MARK_LOCATIONS);
        m_frame->ProcessWindowEvent(command);
        Redrawn();
    }
    EXPECT_EQ(BlockMark("Asked")->GetChannel(), -1);
    EXPECT_EQ(LabelTexts(), (std::vector<wxString>{"Stim A", "Asked"}));

    // Edit and delete through the label commands.
    m_window->GetMarksBar()->m_ask_edit_text = [](wxString& text) {
        EXPECT_EQ(text, "Stim A");
        text = "Stim A1";
        return true;
    };
    m_window->EditMarkLabel(0);
    Redrawn();
    EXPECT_NE(BlockMark("Stim A1"), nullptr);
    EXPECT_EQ(LabelTexts(), (std::vector<wxString>{"Stim A1", "Asked"}));
    bool answer = false;
    m_window->GetMarksBar()->m_ask_delete = [&] { return answer; };
    m_window->DeleteMarkLabel(1);
    Redrawn();
    EXPECT_NE(BlockMark("Asked"), nullptr) << "No keeps the mark";
    answer = true;
    m_window->DeleteMarkLabel(1);
    Redrawn();
    EXPECT_EQ(BlockMark("Asked"), nullptr);
    EXPECT_EQ(LabelTexts(), (std::vector<wxString>{"Stim A1"}));
}
} // namespace

}  // namespace MarksBarWindowTestFile
