// The shared pieces of the set-up dialogs: the channel list with its selection
// policies (a list without a selection must not read back as channel 0) and the
// spin control for doubles, whose text is "%g" of the value.
#include "shared/SetupDialogBase.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

namespace SetupDialogBaseTestFile
{
TEST(ChannelListFiller, SelectsTheWantedChannelOrFollowsThePolicy)
{
    wxFrame frame(nullptr, wxID_ANY, "t");
    auto* list = new wxChoice(&frame, wxID_ANY);
    const std::map<int, wxString> titles = {{0, "Ch 1"}, {3, "Ch 4"}, {130, "Calc 3"}};
    struct Case
    {
        const char* name;
        int wanted;
        CChannelListFiller::Policy policy;
        bool (*accept)(int);
        std::vector<wxString> lines;
        int selection;
        int read_back; // with fallback 42
    };
    const Case cases[] = {
        {"wanted listed", 3, CChannelListFiller::Policy::NoLine, nullptr, {"Ch 1", "Ch 4", "Calc 3"}, 1, 3},
        {"missing, first line", 7, CChannelListFiller::Policy::FirstLine, nullptr, {"Ch 1", "Ch 4", "Calc 3"}, 0, 0},
        {"missing, no line keeps the stored channel", 7, CChannelListFiller::Policy::NoLine, nullptr,
         {"Ch 1", "Ch 4", "Calc 3"}, -1, 42},
        {"only computed", 130, CChannelListFiller::Policy::NoLine, [](int c) { return c >= 128; }, {"Calc 3"}, 0,
         130},
        {"nothing accepted", 0, CChannelListFiller::Policy::FirstLine, [](int) { return false; }, {}, -1, 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CChannelListFiller filler;
        filler.Fill(*list, titles, c.wanted, c.policy, c.accept);
        std::vector<wxString> lines;
        for (unsigned k = 0; k < list->GetCount(); ++k)
            lines.push_back(list->GetString(k));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(list->GetSelection(), c.selection);
        EXPECT_EQ(filler.Selected(*list, 42), c.read_back);
    }
}

TEST(SpinDouble, ShowsAndReadsTheValue)
{
    wxFrame frame(nullptr, wxID_ANY, "t");
    auto* spin = new CSpinDouble(&frame, wxID_ANY, 0.1, -10.0, 100.0, 0.1);
    EXPECT_EQ(spin->GetText()->GetValue(), "0.1");
    struct Case
    {
        const char* typed;
        double value;
    };
    // Typed text is the value; out of range is clamped; anything else keeps the last value.
    const Case cases[] = {{"2.5", 2.5}, {"1e-3", 0.001}, {"500", 100.0}, {"abc", 100.0}, {"-20", -10.0}};
    for (const Case& c : cases)
    {
        spin->GetText()->ChangeValue(c.typed);
        EXPECT_DOUBLE_EQ(spin->GetValue(), c.value) << c.typed;
    }
    spin->SetValue(1234567.0);
    EXPECT_EQ(spin->GetText()->GetValue(), "100"); // clamped before it is shown
    spin->SetRange(0.0, 1e7);
    spin->SetValue(1234567.0);
    EXPECT_EQ(spin->GetText()->GetValue(), "1.23457e+06");
    spin->SetValue(0.2);
    wxSpinEvent up(wxEVT_SPIN_UP);
    up.SetEventObject(spin);
    for (wxWindow* child : spin->GetChildren())
        if (auto* button = dynamic_cast<wxSpinButton*>(child))
            button->ProcessWindowEvent(up);
    EXPECT_EQ(spin->GetText()->GetValue(), "0.3");
}
} // namespace SetupDialogBaseTestFile
