// The set-up dialog harness on the digital-input dialog: each row is one control
// and the parameter it stands for. Masks are worked out by hand: line k is
// bit k, 2^k.
#include "SetupDialogHarness.h"

#include "channelfunctions/DigInputSetupDlg.h"

namespace SetupDialogHarnessTestFile
{
using namespace setup_harness;
using D = CDigInputSetupDlg;

// Builds a function that fills one record's type, option and four parameters. The values are
// captured by copy, so a table row can keep the function and run it after this call has returned.
auto DigInput(int option, double select, double complement, double condition, double reset)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 14;
        d.m_functionOption = option;
        d.m_parameters[0] = select;
        d.m_parameters[1] = complement;
        d.m_parameters[2] = condition;
        d.m_parameters[3] = reset;
    };
}

TEST(SetupDialogHarness, DigitalInputControlsWriteTheirParameters)
{
    const std::vector<ReadBackCase> table = {
        {"line 3 ticked selects 8", DigInput(0, 0, 0, 0, 1), D::ID_FIRST_BIT + 3, Check(wxCHK_CHECKED), Param(0), 8},
        {"line 15 ticked adds 32768", DigInput(0, 1, 0, 0, 1), D::ID_FIRST_BIT + 15, Check(wxCHK_CHECKED), Param(0),
         32769},
        {"line 0 third state complements 1", DigInput(0, 0, 0, 0, 1), D::ID_FIRST_BIT + 0,
         Check(wxCHK_UNDETERMINED), Param(1), 1},
        {"un-ticking line 2 of 5 leaves 1", DigInput(0, 5, 0, 0, 1), D::ID_FIRST_BIT + 2, Check(wxCHK_UNCHECKED),
         Param(0), 1},
        {"condition All is 1", DigInput(0, 0, 0, 0, 1), D::ID_CONDITION, Select(1), Param(2), 1},
        {"reset time 250", DigInput(6, 0, 0, 0, 1), D::ID_RESET_SPIN, Spin(250), Param(3), 250},
    };
    RunReadBack<D>(table, [] { return new D(nullptr); });
}

TEST(SetupDialogHarness, DigitalInputControlsShowTheStoredParameters)
{
    // The expected texts for the bit boxes are wxWidgets check states as numbers: 0 unchecked, 1
    // checked, 2 undetermined. A stored complement of 2 is bit 1, so that box must show the third
    // state although its select bit is 0.
    const std::vector<FillCase> table = {
        {"bit 0 of 5 ticked", DigInput(0, 5, 0, 0, 1), D::ID_FIRST_BIT + 0, wxS("1")},
        {"bit 1 of 5 clear", DigInput(0, 5, 0, 0, 1), D::ID_FIRST_BIT + 1, wxS("0")},
        {"complement bit 1 in third state", DigInput(0, 0, 2, 0, 1), D::ID_FIRST_BIT + 1, wxS("2")},
        {"condition All", DigInput(0, 0, 0, 1, 1), D::ID_CONDITION, wxS("1")},
        {"reset time 40", DigInput(6, 0, 0, 0, 40), D::ID_RESET_SPIN, wxS("40")},
    };
    RunFill<D>(table, [] { return new D(nullptr); });
}
} // namespace SetupDialogHarnessTestFile
