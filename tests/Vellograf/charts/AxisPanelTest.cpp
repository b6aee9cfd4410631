// The axis panel: where its labels and minor ticks fall for a range and a size
// (the worked layouts of a horizontal 400-pixel axis, a time axis, a vertical
// one), what the user's drags, wheel, double click and menu do to its range and
// what they tell the owner, and what it draws: each number level with its tick,
// kept inside the panel, and the title turned upward at mid-height.
#include "charts/AxisPanel.h"

#include "TextInPicture.h"
#include "../frame/DialogAnswers.h"
#include "frame/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <cmath>
#include <set>
#include <vector>

namespace AxisPanelTestFile
{

namespace
{
class AxisPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_scale = ui_scale_factor;
        ui_scale_factor = 1.0f;
        m_frame = new wxFrame(nullptr, wxID_ANY, "axis");
        m_frame->Bind(wxEVT_AXIS_RANGE_CHANGED, [this](wxCommandEvent&) { ++m_range_changes; });
        m_frame->Bind(wxEVT_AXIS_AUTOSCALE, [this](wxCommandEvent&) { ++m_autoscales; });
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        ui_scale_factor = m_scale;
    }
    CAxisPanel* MakeAxis(int width, int height)
    {
        auto* axis = new CAxisPanel(m_frame, 17300, wxPoint(0, 0), wxSize(width, height));
        axis->SetSize(0, 0, width, height);
        return axis;
    }
    // Delivers the queued notices; counts start again from 0.
    void Deliver()
    {
        m_range_changes = 0;
        m_autoscales = 0;
        wxTheApp->ProcessPendingEvents();
    }
    static void Send(CAxisPanel* axis, wxMouseEvent event)
    {
        event.SetEventObject(axis);
        axis->GetEventHandler()->ProcessEvent(event);
    }
    static wxMouseEvent Mouse(wxEventType type, int x, int y, bool left)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = left;
        return event;
    }

    wxFrame* m_frame = nullptr;
    float m_scale = 1.0f;
    int m_range_changes = 0;
    int m_autoscales = 0;
};

std::vector<double> Rounded(const std::vector<double>& values)
{
    std::vector<double> out;
    for (double v : values)
        out.push_back(std::round(v * 1e6) / 1e6);
    return out;
}

// The minor ticks as values, each once.
std::set<double> MinorValues(const CAxisPanel& axis)
{
    std::set<double> values;
    const double range = axis.GetMaximum() - axis.GetMinimum();
    for (double f : axis.GetMinorTicks())
        values.insert(std::round((axis.GetMinimum() + f * range) * 1e6) / 1e6);
    return values;
}
} // namespace

TEST_F(AxisPanelTest, LabelsAndMinorTicksFollowTheRangeAndTheRoom)
{
    struct Case
    {
        const char* name;
        int mode, width, height;
        double max, min;
        int divisions;
        bool time;
        std::vector<double> labels;
        std::vector<wxString> texts;   // empty: not checked
        double firstMinor, minorStep;  // minorStep 0: not checked
    };
    const double nan = std::nan("");
    const Case cases[] = {
        // A 400-pixel horizontal axis has room for 7 labels of 55 pixels.
        {"-5..5: base step 10 refined to 2", 0, 400, 40, 5, -5, 5, false, {-4, -2, 0, 2, 4}, {}, -4.8, 0.4},
        {"0..5: base step 0.1 kept, a label every 8 steps", 0, 400, 40, 5, 0, 5, false,
         {0, 0.8, 1.6, 2.4, 3.2, 4, 4.8}, {}, 0, 0.16},
        {"0..2000: step 500 with SI prefixes", 0, 400, 40, 2000, 0, 5, false, {0, 500, 1000, 1500, 2000},
         {"0", "500", "1000", "1.5K", "2K"}, 0, 100},
        {"a time axis of 0..120 s: step 30 s", 0, 400, 40, 120, 0, 5, true, {0, 30, 60, 90, 120}, {}, 0, 6},
        // 800 / 55 = 14 labels fit; range 16 has base step 10, one step: 14 per
        // step refines it to 2; minor ticks every 2 / 4 from the first label on.
        {"-8..8 on 800 pixels: step 2, four minor intervals", 0, 800, 40, 8, -8, 4, false,
         {-8, -6, -4, -2, 0, 2, 4, 6, 8}, {}, -8, 0.5},
        // Base step 1 s, two steps for seven labels: halved.
        {"a time axis of 0..2 s: step 0.5 s", 0, 400, 40, 2, 0, 5, true, {0, 0.5, 1, 1.5, 2}, {}, 0, 0.1},
        {"a negative maximum off the step: the last label lies just above it", 0, 400, 40, -3, -13, 5, false,
         {-12, -10, -8, -6, -4, -2}, {}, 0, 0},
        {"no minor divisions: one minor tick per label step", 0, 400, 40, 5, -5, 0, false, {-4, -2, 0, 2, 4}, {},
         -4, 2},
        {"negative minor divisions end too", 0, 400, 40, 5, -5, -3, false, {-4, -2, 0, 2, 4}, {}, -4, 2},
        // 300 pixels with text 10 to 20 pixels high: 13 to 25 labels fit.
        {"vertical -10..10", 1, 55, 300, 10, -10, 2, false, {-10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10}, {}, -10, 1},
        {"vertical 0..200", 1, 55, 300, 200, 0, 2, false, {0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200}, {},
         0, 10},
        {"an empty range", 0, 400, 40, 5, 5, 5, false, {}, {}, 0, 0},
        {"a range that is not a number", 1, 55, 300, nan, -5, 5, false, {}, {}, 0, 0},
        {"a step too fine for the numbers", 1, 55, 300, 1e12, 1e12 - 1e-3, 5, false, {}, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAxisPanel* axis = MakeAxis(c.width, c.height);
        axis->SetAxis("title", c.max, c.min, c.mode, c.divisions, c.time, "%g", *wxBLACK);
        // Laid out a second time, after its texts have been measured.
        axis->UpdateAxis();
        EXPECT_EQ(Rounded(axis->GetLabelValues()), Rounded(c.labels));
        EXPECT_EQ(axis->GetLabelCount(), static_cast<int>(c.labels.size()));
        if (!c.texts.empty())
            EXPECT_EQ(axis->GetLabels(), c.texts);
        for (size_t i = 0; i < c.labels.size() && i < axis->GetLabelPositions().size(); ++i)
            EXPECT_NEAR(axis->GetLabelPositions()[i], (c.labels[i] - c.min) / (c.max - c.min), 1e-9);
        // The chart beside draws its major grid at the labels.
        EXPECT_EQ(axis->GetMajorTicks(), axis->GetLabelPositions());
        if (c.minorStep > 0)
        {
            const std::set<double> minor = MinorValues(*axis);
            ASSERT_FALSE(minor.empty());
            std::set<double> expected;
            for (double v = c.firstMinor; v < std::max(c.max, c.labels.back()) - 1e-9; v += c.minorStep)
                expected.insert(std::round(v * 1e6) / 1e6);
            EXPECT_EQ(minor, expected);
        }
        axis->Destroy();
    }
}

// Ranges whose ends are not multiples of the label spacing: the numbers stand on
// multiples of their own spacing, so 0 is one of them (not -1.1, -0.9, ... 0.9).
TEST_F(AxisPanelTest, NumbersStandOnMultiplesOfTheirSpacing)
{
    const struct
    {
        int mode, width, height;
        double max, min;
    } cases[] = {{1, 55, 300, 1.1, -1.1}, {1, 55, 200, 1.1, -1.1}, {1, 55, 120, 3.7, -3.3},
                 {0, 400, 40, 1.3, -1.1},  {1, 55, 300, 0.07, -0.13}, {1, 55, 80, 530, -470}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " in " << c.height << " px");
        CAxisPanel* axis = MakeAxis(c.width, c.height);
        axis->SetAxis("title", c.max, c.min, c.mode, 2, false, "%g", *wxBLACK);
        axis->UpdateAxis();
        const std::vector<double> labels = axis->GetLabelValues();
        ASSERT_GE(labels.size(), 2u);
        const double spacing = labels[1] - labels[0];
        bool zero = false;
        for (double v : labels)
        {
            EXPECT_NEAR(v / spacing, std::round(v / spacing), 1e-6) << v << " is off the spacing " << spacing;
            zero = zero || std::fabs(v) < 1e-9 * spacing;
        }
        EXPECT_TRUE(zero) << "0 is in the range and unlabelled";
        axis->Destroy();
    }
}

TEST_F(AxisPanelTest, BaseStepIsAPowerOfTenBelowTheRange)
{
    struct Case
    {
        double range;
        bool time;
        double step;
    };
    const Case cases[] = {{10, false, 10},    {50, false, 10},   {2000, false, 1000}, {5, false, 0.1},
                          {0.5, false, 0.1},  {0.1, false, 0.01}, {0.05, false, 0.01}, {0, false, 1},
                          {-4, false, 1},     {0.5, true, 0.001}, {30, true, 1},       {120, true, 60},
                          {3600, true, 60},   {7200, true, 3600}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CAxisPanel::BaseStep(c.range, c.time), c.step) << c.range << (c.time ? " s" : "");
}

TEST_F(AxisPanelTest, TheUsersRangeChangesTellTheOwnerWithoutALayout)
{
    struct Case
    {
        const char* name;
        int mode;
        std::function<void(CAxisPanel*)> act;
        double max, min;
        int rangeChanges, autoscales;
    };
    const auto drag = [](int x0, int y0, int x1, int y1) {
        return [=](CAxisPanel* axis) {
            Send(axis, Mouse(wxEVT_LEFT_DOWN, x0, y0, true));
            Send(axis, Mouse(wxEVT_MOTION, x1, y1, true));
            Send(axis, Mouse(wxEVT_LEFT_UP, x1, y1, false));
        };
    };
    const auto wheel = [](int y, int rotation) {
        return [=](CAxisPanel* axis) {
            wxMouseEvent event = Mouse(wxEVT_MOUSEWHEEL, 10, y, false);
            event.m_wheelRotation = rotation;
            event.m_wheelDelta = 120;
            Send(axis, event);
        };
    };
    // Every case starts from -5..5 on a 100 x 100 panel.
    const Case cases[] = {
        {"right half of a horizontal axis dragged 10 pixels right: the maximum drops a tenth", 0, drag(80, 50, 90, 50),
         4, -5, 1, 0},
        {"left half dragged 10 pixels right: the minimum follows", 0, drag(20, 50, 30, 50), 5, -6, 1, 0},
        {"upper half of a vertical axis dragged 10 pixels down", 1, drag(50, 20, 50, 30), 6, -5, 1, 0},
        {"lower half dragged 10 pixels up", 1, drag(50, 80, 50, 70), 5, -6, 1, 0},
        {"a press without a move changes nothing", 1, drag(50, 20, 50, 20), 5, -5, 0, 0},
        {"moving without the button changes nothing", 1,
         [](CAxisPanel* axis) { Send(axis, Mouse(wxEVT_MOTION, 50, 40, false)); }, 5, -5, 0, 0},
        {"a wheel notch toward the user pulls both ends 2 % to the pointer", 1, wheel(50, -120), 4.9, -4.9, 1, 0},
        {"the other way pushes them 2 % away", 1, wheel(25, 120), 5.15, -5.05, 1, 0},
        {"a double click asks for auto-scaling", 1,
         [](CAxisPanel* axis) { Send(axis, Mouse(wxEVT_LEFT_DCLICK, 50, 50, true)); }, 5, -5, 0, 1},
        {"zoom in halves the range about its middle", 1, [](CAxisPanel* axis) { axis->ZoomIn(); }, 2.5, -2.5, 1, 0},
        {"zoom in then out leaves three quarters of it", 1,
         [](CAxisPanel* axis) {
             axis->ZoomIn();
             axis->ZoomOut();
         },
         3.75, -3.75, 2, 0},
        {"the preferred scale brings back the owner's range", 1,
         [](CAxisPanel* axis) {
             axis->ZoomIn();
             wxCommandEvent command(wxEVT_MENU, CAxisPanel::ID_AXIS_PREFERRED_SCALE);
             axis->ProcessWindowEvent(command);
         },
         5, -5, 2, 0},
        {"the menu's AutoScale only asks", 1,
         [](CAxisPanel* axis) {
             wxCommandEvent command(wxEVT_MENU, CAxisPanel::ID_AXIS_AUTOSCALE);
             axis->ProcessWindowEvent(command);
         },
         5, -5, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAxisPanel* axis = MakeAxis(100, 100);
        axis->SetAxis("V", 5, -5, c.mode, 2, false, "%g", *wxBLACK);
        const std::vector<double> labels = axis->GetLabelValues();
        Deliver();
        c.act(axis);
        EXPECT_NEAR(axis->GetMaximum(), c.max, 1e-5);
        EXPECT_NEAR(axis->GetMinimum(), c.min, 1e-5);
        // The notices are queued: the owner hears them after the handler.
        EXPECT_EQ(m_range_changes, 0);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(m_range_changes, c.rangeChanges);
        EXPECT_EQ(m_autoscales, c.autoscales);
        // Until the owner sets it again, the axis shows what it showed.
        EXPECT_EQ(axis->GetLabelValues(), labels);
        axis->Destroy();
    }
}

TEST_F(AxisPanelTest, TheRightButtonMenuOnlyWhenSwitchedOnAndSetScaleAsksForTheRange)
{
    CAxisPanel* axis = MakeAxis(55, 200);
    axis->SetAxis("V", 5, -5, CAxisPanel::AXIS_VERTICAL, 2, false, "%g", *wxBLACK);
    std::vector<wxString> shown;
    axis->SetMenuPopupHook([&](wxMenu& menu) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            shown.push_back(wxString::Format("%s|%d", item->GetItemLabelText(), item->GetId()));
    });
    Send(axis, Mouse(wxEVT_RIGHT_DOWN, 20, 20, false));
    EXPECT_TRUE(shown.empty());
    axis->EnableScaleMenu(true);
    Send(axis, Mouse(wxEVT_RIGHT_DOWN, 20, 20, false));
    const std::vector<wxString> expected = {"Set Scale...|11221", "Zoom In|11223", "AutoScale|11224", "Zoom Out|11226"};
    EXPECT_EQ(shown, expected);

    // "Set Scale..." with 200 over 100 typed: the range is the typed one, and the
    // owner hears of it; a cancelled dialog changes and tells nothing.
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::TypeIntoBoxes({"200", "100"}));
    Deliver();
    wxCommandEvent setScale(wxEVT_MENU, CAxisPanel::ID_AXIS_SET_SCALE);
    axis->ProcessWindowEvent(setScale);
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(axis->GetMaximum(), 200.0);
    EXPECT_DOUBLE_EQ(axis->GetMinimum(), 100.0);
    EXPECT_EQ(m_range_changes, 1);
    Deliver();
    axis->ProcessWindowEvent(setScale);
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(axis->GetMaximum(), 200.0);
    EXPECT_EQ(m_range_changes, 0);
}

// A count of minor intervals below one is refused (one is taken), and an
// outsized one is held to a tick per pixel: the layout always ends.
TEST_F(AxisPanelTest, MinorDivisionsBelowOneAreRefused)
{
    const struct
    {
        int divisions;
        int kept;
    } cases[] = {{-3, 1}, {0, 1}, {-2147483647, 1}, {4, 4}, {2147483647, 2147483647}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.divisions);
        CAxisPanel* axis = MakeAxis(400, 40);
        axis->SetAxis("t", 5, -5, CAxisPanel::AXIS_HORIZONTAL, c.divisions, false, "%g", *wxBLACK);
        EXPECT_EQ(axis->GetMinorDivisions(), c.kept);
        EXPECT_EQ(Rounded(axis->GetLabelValues()), (std::vector<double>{-4, -2, 0, 2, 4}));
        EXPECT_LE(axis->GetMinorTicks().size(), 400u + 5u);
        EXPECT_FALSE(axis->GetMinorTicks().empty());
        axis->Destroy();
    }
}

// A locked count outlives the owner's later SetAxis calls: on -5..5 over 400 pixels
// the labels stand 2 apart, so 4 minor intervals are 0.5 wide and 5 are 0.4 wide.
TEST_F(AxisPanelTest, ALockedMinorDivisionCountOutlivesSetAxis)
{
    CAxisPanel* axis = MakeAxis(400, 40);
    // Minor ticks are fractions of the range 10.
    const auto spacing = [axis] {
        const std::vector<double>& t = axis->GetMinorTicks();
        return t.size() >= 2 ? 10.0 * (t[1] - t[0]) : 0.0;
    };
    const struct
    {
        const char* step;
        int lock;       // 0: unlock instead
        int passed;     // to SetAxis afterwards
        int kept;
        double minorSpacing;
    } steps[] = {
        {"locked at 4, SetAxis passes 5", 4, 5, 4, 0.5},
        {"locked again at 4, SetAxis passes 2", 4, 2, 4, 0.5},
        {"unlocked: SetAxis sets 5", 0, 5, 5, 0.4},
        {"a lock below 1 takes 1", -2, 5, 1, 2.0},
    };
    for (const auto& c : steps)
    {
        SCOPED_TRACE(c.step);
        if (c.lock != 0)
            axis->LockMinorDivisions(c.lock);
        else
            axis->UnlockMinorDivisions();
        EXPECT_EQ(axis->AreMinorDivisionsLocked(), c.lock != 0);
        axis->SetAxis("t", 5, -5, CAxisPanel::AXIS_HORIZONTAL, c.passed, false, "%g", *wxBLACK);
        EXPECT_EQ(axis->GetMinorDivisions(), c.kept);
        EXPECT_EQ(Rounded(axis->GetLabelValues()), (std::vector<double>{-4, -2, 0, 2, 4}));
        EXPECT_NEAR(spacing(), c.minorSpacing, 1e-9);
    }
}

// The scale commands sent to the panel as the chart menus send them: what each
// does to the range and which notice the owner gets. 11225 (AutoScale Between
// Cursors) is the chart's own: the panel lets it pass to its owner untouched.
TEST_F(AxisPanelTest, ScaleCommandsOfTheMenus)
{
    int passedOn = 0;
    m_frame->Bind(wxEVT_MENU, [&passedOn](wxCommandEvent&) { ++passedOn; }, 11225);
    struct Case
    {
        int id;
        const char* typed[2];   // the Set Scale dialog's answer; null: cancelled
        double max, min;
        int rangeChanges, autoscales, passed;
    };
    // From 5 .. -5 after a zoom in to 2.5 .. -2.5 (already told).
    const Case cases[] = {
        {11221, {"8", "-2"}, 8, -2, 1, 0, 0},
        {11221, {nullptr, nullptr}, 2.5, -2.5, 0, 0, 0},
        {11222, {nullptr, nullptr}, 5, -5, 1, 0, 0},
        {11223, {nullptr, nullptr}, 1.25, -1.25, 1, 0, 0},
        {11224, {nullptr, nullptr}, 2.5, -2.5, 0, 1, 0},
        {11225, {nullptr, nullptr}, 2.5, -2.5, 0, 0, 1},
        {11226, {nullptr, nullptr}, 3.75, -3.75, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        CAxisPanel* axis = MakeAxis(55, 200);
        axis->SetAxis("V", 5, -5, CAxisPanel::AXIS_VERTICAL, 2, false, "%g", *wxBLACK);
        axis->ZoomIn();
        wxTheApp->ProcessPendingEvents();
        m_range_changes = m_autoscales = passedOn = 0;
        CDialogAnswers answers;
        std::vector<wxString> shownTexts;
        if (c.id == 11221)
            answers.answers.push_back([&](wxDialog* dialog) {
                for (wxWindow* child : dialog->GetChildren())
                    if (auto* box = dynamic_cast<wxTextCtrl*>(child))
                        shownTexts.push_back(box->GetValue());
                return c.typed[0] ? CDialogAnswers::TypeIntoBoxes({c.typed[0], c.typed[1]})(dialog)
                                  : static_cast<int>(wxID_CANCEL);
            });
        wxCommandEvent command(wxEVT_MENU, c.id);
        command.SetEventObject(axis);
        axis->ProcessWindowEvent(command);
        wxTheApp->ProcessPendingEvents();
        EXPECT_NEAR(axis->GetMaximum(), c.max, 1e-12);
        EXPECT_NEAR(axis->GetMinimum(), c.min, 1e-12);
        EXPECT_EQ(m_range_changes, c.rangeChanges);
        EXPECT_EQ(m_autoscales, c.autoscales);
        EXPECT_EQ(passedOn, c.passed);
        if (c.id == 11221)
        {
            EXPECT_EQ(answers.titles, std::vector<wxString>{wxT("Set Scale Dialog")});
            EXPECT_EQ(shownTexts, (std::vector<wxString>{wxT("2.500000"), wxT("-2.500000")}));
        }
        axis->Destroy();
    }
}

// What the vertical axis draws: every number level with its tick (kept whole
// inside the panel at the ends), a tick mark at each label and minor position,
// and the units turned upward, centred on the height. Where each should stand is
// worked out here from the range and the sizes of the texts alone.
TEST_F(AxisPanelTest, NumbersStandAtTheirTicksAndTheTitleAtMidHeight)
{
    struct Case
    {
        const char* units;
        double max, min;
        int height;
        std::vector<double> values;
        std::vector<wxString> texts;
    };
    const Case cases[] = {
        {"V", 10, -10, 300, {-10, -6, -2, 2, 6, 10}, {"-10", "-6", "-2", "2", "6", "10"}},
        {"mmHg", 200, 0, 300, {0, 40, 100, 160, 200}, {"0", "40", "100", "160", "200"}},
    };
    const int width = 55;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.units);
        CAxisPanel* axis = MakeAxis(width, c.height);
        axis->SetBackgroundColour(*wxWHITE);
        axis->SetAxis(c.units, c.max, c.min, CAxisPanel::AXIS_VERTICAL, 2, false, "%g", *wxBLACK);
        const wxImage picture = axis->Render().ConvertToImage();
        ASSERT_EQ(picture.GetSize(), wxSize(width, c.height));
        const wxFont& font = axis->GetAxisFont();
        for (size_t i = 0; i < c.values.size(); ++i)
        {
            SCOPED_TRACE(c.texts[i]);
            const int tick = static_cast<int>((1.0 - (c.values[i] - c.min) / (c.max - c.min)) * c.height);
            // The minimum's tick lies on the edge below the panel.
            if (tick < c.height)
                EXPECT_TRUE(IsInk(picture, width - 3, tick)) << "tick at row " << tick;
            const wxSize size = TextSize(c.texts[i], font);
            const int top = std::clamp(tick - size.y / 2, 0, c.height - size.y);
            const STextMatch match = FindText(picture, c.texts[i], font, false,
                                              wxRect(width - 7 - size.x - 2, top - 2, 5, 5));
            EXPECT_GT(match.score, 0.9);
            EXPECT_EQ(match.at, wxPoint(width - 7 - size.x, top));
        }
        const wxSize title = TextSize(c.units, font);
        const STextMatch match = FindText(picture, c.units, font, true, wxRect(0, (c.height - title.x) / 2 - 3, 3, 7));
        EXPECT_GT(match.score, 0.9);
        EXPECT_NEAR(match.at.y + title.x / 2.0, c.height / 2.0, 2.0);
        axis->Destroy();
    }
}

// A number wider than a narrow axis's room is written shorter, its sign kept: the
// minimum -1000 of a 1000..-1000 axis reads "-1K", not "1000" with its sign cut
// off at the panel's left edge.
TEST_F(AxisPanelTest, ANumberTooWideForItsAxisKeepsItsSign)
{
    const int height = 200;
    CAxisPanel* probe = MakeAxis(55, height);
    const wxFont font = probe->GetAxisFont();
    probe->Destroy();
    const int width = TextSize("-1000", font).x + 3;
    CAxisPanel* axis = MakeAxis(width, height);
    axis->SetBackgroundColour(*wxWHITE);
    axis->SetAxis("", 1000, -1000, CAxisPanel::AXIS_VERTICAL, 2, false, "%g", *wxBLACK);
    ASSERT_FALSE(axis->GetLabels().empty());
    EXPECT_EQ(axis->GetLabels().front(), wxT("-1000"));
    const wxImage picture = axis->Render().ConvertToImage();
    const wxSize size = TextSize("-1K", font);
    const int top = height - size.y;
    const STextMatch match =
        FindText(picture, "-1K", font, false, wxRect(width - 7 - size.x - 2, top - 2, 5, 5));
    EXPECT_GT(match.score, 0.9);
    EXPECT_EQ(match.at, wxPoint(width - 7 - size.x, top));
    axis->Destroy();
}

}  // namespace AxisPanelTestFile
