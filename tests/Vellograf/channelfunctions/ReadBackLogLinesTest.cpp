// The diagnostic line each of the EMG, threshold and integral set-ups writes
// when it is read back (and the timed EMG preview, which reads the dialog
// without storing anything), with the texts worked out by hand; none while
// the log is off.
#include "channelfunctions/EMGFrequencyAnalysisDialog.h"
#include "channelfunctions/EMGFrequencyRatioDialog.h"
#include "channelfunctions/IntegralPrefDialog.h"
#include "channelfunctions/RootMeanSquareDialog.h"
#include "channelfunctions/ThresholdDialog.h"

#include "SetupDialogHarness.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/DiagnosticLog.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

namespace ReadBackLogLinesTestFile
{
using namespace setup_harness;

// Gives dialogs of different classes one function type, so that the table can hold a pointer to
// each. The caller owns the new dialog.
template <class Dialog>
CSetupDialogBase* Make()
{
    return new Dialog(nullptr);
}

TEST(ReadBackLogLines, EachDialogWritesItsLineWithTheFourParameters)
{
    struct Row
    {
        const char* name;
        CSetupDialogBase* (*make)();
        // Stored parameters, chosen so that the line shows what the dialog makes of them: 7.9,
        // 250.6 and 12.7 are cut to 7, 250 and 12, and the integral's 5 and -1 both come back as
        // 0.
        double p[4];
        const char* line;
    };
    const Row rows[] = {
        {"timed EMG", &Make<CRootMeanSquareDialog>, {100, 1, 7.9, 2.5},
         "CRootMeanSquareDialog::GetCompChSettingsFromDialog: param1 = 100.000000 param2 = 1.000000 param3 = "
         "7.000000 param4 = 2.500000\n"},
        {"frequency analysis", &Make<EMGFrequencyAnalysisDialog>, {2000, 250.6, 3, -4},
         "EMGFrequencyAnalysisDialog::GetCompChSettingsFromDialog: param1 = 2000.000000 param2 = 250.000000 param3 "
         "= 3.000000 param4 = -4.000000\n"},
        {"frequency ratio", &Make<EMGFrequencyRatioDialog>, {100, 1, 0, 0},
         "EMGFrequencyRatioDialog::GetCompChSettingsFromDialog: param1 = 100.000000 param2 = 1.000000 param3 = "
         "0.000000 param4 = 0.000000\n"},
        {"threshold", &Make<ThresholdDialog>, {1.5, 12.7, 5.5, 0},
         "ThresholdDialog::GetCompChSettingsFromDialog: param1 = 1.500000 param2 = 12.000000 param3 = 5.500000 "
         "param4 = 0.000000\n"},
        {"integral", &Make<CIntegralPrefDialog>, {5, 2, -1, 8},
         "CIntegralPrefDialog::GetCompChSettingsFromDialog: param1 = 0.000000 param2 = 2.000000 param3 = 0.000000 "
         "param4 = 8.000000\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new directory for each row, since the whole file is compared and a line from the row
        // before would fail it.
        CTempDir dir;
        const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
        CAcquisitionSettings settings = MakeSettings(2, 1, [&](CCompChannelSettings& d) {
            for (int k = 0; k < 4; ++k)
                d.m_parameters[k] = row.p[k];
        });
        {
            std::unique_ptr<CSetupDialogBase> dialog(row.make());
            dialog->SetSettings(settings, 1);
            // Log off: OK writes no file.
            dialog->GetSettings(settings);
            EXPECT_FALSE(wxFileName::FileExists(path));
            // Only the second of the two read-backs runs with the log on, so the file must hold
            // exactly one line. The dialog is not loaded again between them; both read the same
            // fields.
            SetDiagnosticLogPath(path);
            dialog->GetSettings(settings);
            // An empty path turns the log off, so nothing written while the dialog closes, or by a
            // later test, reaches this file.
            SetDiagnosticLogPath(wxEmptyString);
            // Destroy leaves the deletion to wxWidgets, so the pointer has to let go of the dialog
            // afterwards or it would be deleted twice. Until then the unique_ptr frees it if
            // something throws.
            dialog->Destroy();
            dialog.release();
        }
        wxString text;
        ASSERT_TRUE(wxFFile(path).ReadAll(&text));
        // Equality over the whole text, line end included, also catches a line written twice.
        EXPECT_EQ(text, wxString::FromUTF8(row.line));
    }
}

TEST(ReadBackLogLines, TimedEmgPreviewWritesTheLineAndStoresNothing)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
    CCompChannelSettings d;
    d.m_functionType = 25;
    d.m_parameters[0] = 100;
    d.m_parameters[1] = 1;
    // Copy to compare with after the preview, which must leave the caller's definition as it was.
    const CCompChannelSettings before = d;
    CRootMeanSquareDialog dialog(nullptr);
    dialog.SetCompChSettingsToDialog(d, nullptr);
    SetDiagnosticLogPath(path);
    // The preview reads the fields through the same method as OK, so the line carries that
    // method's name. The last two parameters were never set here and are written as 0.
    dialog.Preview();
    SetDiagnosticLogPath(wxEmptyString);
    EXPECT_EQ(d, before);
    wxString text;
    ASSERT_TRUE(wxFFile(path).ReadAll(&text));
    EXPECT_EQ(text, "CRootMeanSquareDialog::GetCompChSettingsFromDialog: param1 = 100.000000 param2 = 1.000000 "
                    "param3 = 0.000000 param4 = 0.000000\n");
}
} // namespace ReadBackLogLinesTestFile
