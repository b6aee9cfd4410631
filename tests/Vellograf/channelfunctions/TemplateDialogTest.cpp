// The template-match set-up. The source channel's displayed range is 0 to 10
// unless a test says otherwise, so a drag of a tenth of the graph's height moves
// a curve by 1; every expected value is worked out by hand.
#include "channelfunctions/TemplateDialog.h"

#include "../frame/DialogAnswers.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "foundation/DiagnosticLog.h"
#include "shared/AppResources.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

namespace TemplateDialogTestFile
{
using D = CTemplateDialog;

class TemplateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_units.SetTop(10.0);
        m_units.SetBottom(0.0);
        m_definition.m_functionType = 16;
        m_definition.m_sourceUnits[0] = &m_units;
    }
    void TearDown() override
    {
        m_channel.reset();
        ResetDisplayState();
    }
    // A displayed trace of 1000 points: 2 below point 500, 6 from there on.
    void MakeChannel(int cursor1, int cursor2)
    {
        DisplayState().m_num_data_points = 1000;
        DisplayState().m_cursor1 = cursor1;
        DisplayState().m_cursor2 = cursor2;
        m_channel = std::make_unique<CDisplayChannel>(0u, DISPLAY_KIND_ANALOG, &m_units);
        m_channel->ResetDisplayBuffer(1000, 1);
        m_channel->AppendValue(2.0f, 500);
        m_channel->AppendValue(6.0f, 500);
    }
    void Store(int sub, double tolerance, double count, std::vector<double> extra)
    {
        m_definition.m_functionOption = sub;
        m_definition.m_parameters[0] = tolerance;
        m_definition.m_parameters[1] = count;
        m_definition.m_extraParameters = std::move(extra);
    }
    std::unique_ptr<D> Open()
    {
        auto dialog = std::make_unique<D>(nullptr);
        dialog->SetCompChSettingsToDialog(m_definition, m_channel.get());
        return dialog;
    }
    CCompChannelSettings ReadBack(D& dialog)
    {
        CCompChannelSettings d = m_definition;
        dialog.GetCompChSettingsFromDialog(d);
        return d;
    }
    static void Pick(wxComboBox* list, int line)
    {
        list->SetSelection(line);
        wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
        event.SetInt(line);
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
    }
    static void SetTolerance(D& dialog, double value)
    {
        dialog.GetToleranceControl()->SetValue(value);
        wxSpinDoubleEvent event(wxEVT_SPINCTRLDOUBLE, D::ID_TOLERANCE, value);
        event.SetEventObject(dialog.GetToleranceControl());
        dialog.GetToleranceControl()->ProcessWindowEvent(event);
    }

    CChannelUnitsSettings m_units;
    std::unique_ptr<CDisplayChannel> m_channel;
    CCompChannelSettings m_definition;
};

// Stored lists in, the same lists out; counts that do not fit the list shrink
// to its whole triples; a negative or unusable count is no template.
TEST_F(TemplateDialogTest, StoredCurvesComeBackOnOK)
{
    struct Case
    {
        const char* name;
        double count;
        std::vector<double> extra;
        int n;
        std::vector<double> written;
    };
    const std::vector<double> four = {1, 2, 3, 4, 1.5, 2.5, 3.5, 4.5, 0.5, 1.5, 2.5, 3.5};
    const std::vector<Case> cases = {
        {"four points", 4, four, 4, four},
        {"count above the list", 5, {1, 2, 3, 4, 5, 6, 7}, 2, {1, 2, 3, 4, 5, 6}},
        {"fraction truncated", 1.9, {7, 8, 6}, 1, {7, 8, 6}},
        {"negative count", -3, four, 0, {}},
        {"not a number", std::nan(""), four, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Store(1, 0.25, c.count, c.extra);
        auto dialog = Open();
        EXPECT_EQ(dialog->GetTitle(), "Template Match Dialog");
        EXPECT_EQ(dialog->GetNumPoints(), c.n);
        const CCompChannelSettings d = ReadBack(*dialog);
        EXPECT_EQ(d.m_parameters[1], c.n);
        EXPECT_EQ(d.m_extraParameters, c.written);
        EXPECT_EQ(d.m_functionOption, 1);
        EXPECT_DOUBLE_EQ(d.m_parameters[0], 0.25);
    }
}

// The tolerance is limited to half the displayed range; a change moves both
// curves to template +- tolerance; the graph shows the curves on the range.
TEST_F(TemplateDialogTest, FixedToleranceSetsBothCurves)
{
    Store(0, 7.0, 2, {1, 3, 1, 3, 1, 3});
    auto dialog = Open();
    EXPECT_DOUBLE_EQ(dialog->GetToleranceControl()->GetMax(), 5.0);
    EXPECT_DOUBLE_EQ(ReadBack(*dialog).m_parameters[0], 5.0);
    SetTolerance(*dialog, 0.5);
    const CCompChannelSettings d = ReadBack(*dialog);
    EXPECT_EQ(d.m_extraParameters, (std::vector<double>{1, 3, 1.5, 3.5, 0.5, 2.5}));
    EXPECT_EQ(d.m_functionOption, 0);
    EXPECT_FLOAT_EQ(dialog->GetSeries(0)[1], 0.3f);
    EXPECT_FLOAT_EQ(dialog->GetSeries(1)[1], 0.35f);
    EXPECT_FLOAT_EQ(dialog->GetSeries(2)[0], 0.05f);
}

// Cutting a template between the display's cursors: the samples from the first
// cursor up to, not at, the second; a fixed tolerance applies at once; cursors
// on one sample give no template.
TEST_F(TemplateDialogTest, CreateTemplateBetweenTheCursors)
{
    MakeChannel(505, 495); // either order
    Store(0, 0.25, 0, {});
    auto dialog = Open();
    EXPECT_TRUE(dialog->GetCreateButton()->IsShown());
    ClickButton(dialog.get(), D::ID_CREATE);
    ASSERT_EQ(dialog->GetNumPoints(), 10);
    EXPECT_EQ(dialog->GetTemplate(), (std::vector<float>{2, 2, 2, 2, 2, 6, 6, 6, 6, 6}));
    const CCompChannelSettings d = ReadBack(*dialog);
    ASSERT_EQ(d.m_extraParameters.size(), 30u);
    EXPECT_EQ(d.m_extraParameters[10], 2.25);
    EXPECT_EQ(d.m_extraParameters[29], 5.75);
    EXPECT_EQ(d.m_parameters[1], 10.0);

    MakeChannel(300, 300);
    auto same = Open();
    same->CreateTemplate();
    EXPECT_EQ(same->GetNumPoints(), 0);
    const CCompChannelSettings none = ReadBack(*same);
    EXPECT_EQ(none.m_parameters[1], 0.0);
    EXPECT_TRUE(none.m_extraParameters.empty());

    // Without a channel there is nothing to cut from.
    m_channel.reset();
    auto bare = Open();
    EXPECT_FALSE(bare->GetCreateButton()->IsShown());
    EXPECT_FALSE(bare->GetDataGraph()->IsShown());
}

// Mouse drags in "Variable": a block move shifts the whole curve; a freehand
// move with sigma 1 at point 4 moves it by d, its neighbours by d exp(-0.5) and
// points three away by d exp(-4.5); in "fixed" nothing moves.
TEST_F(TemplateDialogTest, DragsShapeTheChosenCurve)
{
    Store(1, 0.0, 10, std::vector<double>(30, 0.0));
    auto dialog = Open();
    auto drag = [&](float x, float step) {
        CkymBaseChart* graph = dialog->GetTemplateGraph();
        graph->m_cursor_pos[0] = x;
        graph->m_drag_fraction = step;
        wxCommandEvent event(wxEVT_CHART_VERTICAL_DRAG, D::ID_TEMPLATE_GRAPH);
        event.SetEventObject(graph);
        graph->ProcessWindowEvent(event);
    };
    Pick(dialog->GetLimitList(true), D::LIMIT_FREEHAND);
    EXPECT_TRUE(dialog->GetPointsControl(true)->IsShown());
    EXPECT_FALSE(dialog->GetPointsControl(false)->IsShown());
    drag(4.7f, 0.1f);
    const std::vector<float>& high = dialog->GetHighOffsets();
    EXPECT_FLOAT_EQ(high[4], 1.0f);
    EXPECT_FLOAT_EQ(high[3], static_cast<float>(std::exp(-0.5)));
    EXPECT_FLOAT_EQ(high[5], static_cast<float>(std::exp(-0.5)));
    EXPECT_FLOAT_EQ(high[1], static_cast<float>(std::exp(-4.5)));
    EXPECT_FLOAT_EQ(high[7], static_cast<float>(std::exp(-4.5)));
    EXPECT_EQ(dialog->GetLowOffsets(), std::vector<float>(10, 0.0f));

    // Choosing a move for the low curve locks the high one.
    Pick(dialog->GetLimitList(false), D::LIMIT_BLOCK_MOVE);
    EXPECT_EQ(dialog->GetLimitList(true)->GetSelection(), D::LIMIT_LOCK);
    drag(0.0f, -0.05f);
    EXPECT_EQ(dialog->GetLowOffsets(), std::vector<float>(10, -0.5f));
    EXPECT_FLOAT_EQ(dialog->GetHighOffsets()[4], 1.0f);
    const CCompChannelSettings d = ReadBack(*dialog);
    EXPECT_FLOAT_EQ(static_cast<float>(d.m_extraParameters[14]), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(d.m_extraParameters[20]), -0.5f);

    // Back to "fixed": the edited curves stay, drags do nothing.
    Pick(dialog->GetToleranceList(), D::TOLERANCE_FIXED);
    EXPECT_TRUE(dialog->GetToleranceControl()->IsShown());
    EXPECT_FALSE(dialog->GetLimitList(true)->IsShown());
    drag(4.0f, 0.1f);
    EXPECT_FLOAT_EQ(dialog->GetHighOffsets()[4], 1.0f);
    EXPECT_EQ(dialog->GetLowOffsets(), std::vector<float>(10, -0.5f));
}

// A template of more points than two per pixel column is previewed as each
// column's lowest and highest point (a rising ramp: the column's first and last),
// and a drag at the middle of the preview moves the middle of the template.
TEST_F(TemplateDialogTest, LongTemplatePreviewAndDrag)
{
    const int n = 1000;
    std::vector<double> extra(3 * n);
    for (int i = 0; i < n; ++i)
        extra[static_cast<size_t>(i)] = extra[static_cast<size_t>(n + i)] = extra[static_cast<size_t>(2 * n + i)] =
            i / 100.0;
    Store(1, 0.0, n, extra);
    auto dialog = Open();
    const size_t columns = static_cast<size_t>(std::max(dialog->GetTemplateGraph()->GetClientSize().x, 100));
    ASSERT_LT(2 * columns, static_cast<size_t>(n));
    const std::deque<float>& shown = dialog->GetSeries(0);
    ASSERT_EQ(shown.size(), 2 * columns);
    for (size_t c = 0; c < columns; ++c)
    {
        const size_t first = c * n / columns, last = (c + 1) * n / columns - 1;
        EXPECT_FLOAT_EQ(shown[2 * c], static_cast<float>(first / 100.0) / 10.0f) << c;
        EXPECT_FLOAT_EQ(shown[2 * c + 1], static_cast<float>(last / 100.0) / 10.0f) << c;
    }
    Pick(dialog->GetLimitList(true), D::LIMIT_FREEHAND);
    CkymBaseChart* graph = dialog->GetTemplateGraph();
    graph->m_cursor_pos[0] = static_cast<float>(columns); // half of 2 x columns points
    graph->m_drag_fraction = 0.1f;
    wxCommandEvent event(wxEVT_CHART_VERTICAL_DRAG, D::ID_TEMPLATE_GRAPH);
    event.SetEventObject(graph);
    graph->ProcessWindowEvent(event);
    EXPECT_FLOAT_EQ(dialog->GetHighOffsets()[500], 1.0f);
    EXPECT_FLOAT_EQ(dialog->GetHighOffsets()[499], static_cast<float>(std::exp(-0.5)));
    EXPECT_EQ(dialog->GetHighOffsets()[0], 0.0f);
}

// "Reset curve" asks; Yes puts the curve back on the template, No keeps it; the
// list returns to "lock curve" either way.
TEST_F(TemplateDialogTest, ResetCurveAsksFirst)
{
    for (const int answer : {wxID_NO, wxID_YES})
    {
        SCOPED_TRACE(answer == wxID_YES ? "yes" : "no");
        Store(1, 0.0, 2, {1, 1, 3, 3, 0, 0});
        auto dialog = Open();
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(answer));
        Pick(dialog->GetLimitList(false), D::LIMIT_RESET);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], "Are you sure you want to reset the tolerances?");
        EXPECT_EQ(dialog->GetLimitList(false)->GetSelection(), D::LIMIT_LOCK);
        EXPECT_EQ(dialog->GetLowOffsets(), (std::vector<float>(2, answer == wxID_YES ? 0.0f : -1.0f)));
        EXPECT_EQ(dialog->GetHighOffsets(), (std::vector<float>(2, 2.0f)));
    }
}

// A channel whose displayed top equals its bottom, or no units at all: the graph
// and the tolerance use the template's span with a tenth's margin (1..3 gives
// 0.8..3.2), one unit around a flat template; every point stays a number.
TEST_F(TemplateDialogTest, EmptyDisplayedRangeFallsBackToTheTemplate)
{
    struct Case
    {
        const char* name;
        bool linked;
        std::vector<double> extra;
        double bottom, top;
    };
    const std::vector<Case> cases = {
        {"top equals bottom", true, {1, 3, 2, 4, 0, 2}, 0.8, 3.2},
        {"no units link", false, {1, 3, 2, 4, 0, 2}, 0.8, 3.2},
        {"flat template", true, {5, 5, 5, 5, 5, 5}, 4.0, 6.0},
    };
    m_units.SetTop(3.0);
    m_units.SetBottom(3.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_definition.m_sourceUnits[0] = c.linked ? &m_units : nullptr;
        Store(0, 100.0, 2, c.extra);
        auto dialog = Open();
        double bottom = 0.0, top = 0.0;
        dialog->GetRange(bottom, top);
        EXPECT_NEAR(bottom, c.bottom, 1e-12);
        EXPECT_NEAR(top, c.top, 1e-12);
        EXPECT_NEAR(dialog->GetToleranceControl()->GetMax(), (c.top - c.bottom) / 2, 1e-12);
        for (int k = 0; k < 3; ++k)
            for (float v : dialog->GetSeries(k))
                EXPECT_TRUE(std::isfinite(v));
        EXPECT_NEAR(dialog->GetSeries(0)[0], (c.extra[0] - c.bottom) / (c.top - c.bottom), 1e-6);
    }
}

// The dispatcher's row: refused without the raw channel; with it the user cuts a
// template and OK writes it and the log line.
TEST_F(TemplateDialogTest, DispatcherRowAndLogLine)
{
    const CFnSetupRegistry::Row* row = CFnSetupRegistry::Get().Find(16, 0);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->outcome, CFnSetupRegistry::Outcome::Dialog);
    EXPECT_TRUE(row->needs_raw);

    MakeChannel(498, 502);
    CAcquisitionSettings settings;
    settings.GetCompChannelSettings().assign(1, m_definition);
    settings.GetComputedUnitsSettings().resize(1);
    CCompChannelSettings& definition = settings.GetCompChannelSettings()[0];
    {
        CDialogAnswers answers;
        AppResources::OnFnSetup(&settings, 128, nullptr, nullptr);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], "Raw Data Channel is not available.");
    }
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
    SetDiagnosticLogPath(path);
    CFnSetupCall call{settings, 0, definition, nullptr, nullptr, m_channel.get(), "Template Match Dialog"};
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        auto* d = dynamic_cast<D*>(dialog);
        if (!d)
            return static_cast<int>(wxID_ABORT);
        d->CreateTemplate();
        return static_cast<int>(wxID_OK);
    });
    EXPECT_EQ(row->handler(call), wxID_OK);
    SetDiagnosticLogPath(wxEmptyString);
    EXPECT_EQ(definition.m_extraParameters, (std::vector<double>{2, 2, 6, 6, 2, 2, 6, 6, 2, 2, 6, 6}));
    wxString text;
    wxFFile(path).ReadAll(&text);
    EXPECT_EQ(text, "CTemplateDialog::GetCompChSettingsFromDialog: m_sub_fn_type= 0 param1 = 0.000000 "
                    "param2 = 4.000000 m_num_pts_in_template = 4\n");
}
} // namespace TemplateDialogTestFile
