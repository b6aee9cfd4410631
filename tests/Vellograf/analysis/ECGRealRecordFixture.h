#pragma once
// A main frame that imports the real records of tests/fixtures/real as a user imports
// them (File > Import, "No" to the current settings) and opens the ECG window on them,
// and the Python scripts that make those tests' references, run apart from the program.
#include "ECGWindowSteps.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include "datamodule/DataModule.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace real_records
{
inline std::filesystem::path Folder()
{
    return std::filesystem::path(FixturesFolder()) / "real";
}

// Runs /usr/bin/python3 tests/fixtures/analysis/<script> <real folder> <out>: empty when
// it succeeded, else what went wrong with the script's own output.
inline std::string RunScript(const std::string& script, const std::string& out)
{
    const std::string path = (std::filesystem::path(FixturesFolder()) / "analysis" / script).string();
    const std::string command = "/usr/bin/python3 '" + path + "' '" + Folder().string() + "' '" + out + "' > '" +
                                out + "/log.txt' 2>&1";
    if (std::system(command.c_str()) == 0)
        return std::string();
    std::ifstream log(out + "/log.txt");
    return script + " failed: " + std::string(std::istreambuf_iterator<char>(log), {});
}
} // namespace real_records

class CECGRealRecordFixture : public CScriptedFrameFixture
{
protected:
    // Imports a file of the test's folder as a user does: one block afterwards.
    void ImportFile(const std::filesystem::path& file)
    {
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
        m_ui_script.open_path = wxString::FromUTF8(file.string());
        Command(IMPORT_COMMAND);
        ASSERT_EQ(m_doc->GetDataModule().GetBlockList().size(), 1u)
            << (m_log.messages.empty() ? "" : m_log.messages.back());
    }

    // Advanced > Electrocardiogram (ECG) > Offline Calculations.
    CECGcalculationsdialog* OpenECGWindow()
    {
        Command(ECG_COMMAND);
        return dynamic_cast<CECGcalculationsdialog*>(m_frame->GetAnalysisDialog(CECGcalculationsdialog::KIND));
    }

    static constexpr int IMPORT_COMMAND = 11068;
    static constexpr int ECG_COMMAND = 11137;
    CDialogAnswers m_answers;
};
