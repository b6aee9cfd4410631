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

// A copy of an EDF record whose first `signals` signals (all of them when negative)
// read the other way round:
// their physical minimum and maximum change places (8 characters each), so every
// sample's physical value becomes (minimum + maximum) less its own.
inline bool WriteInverted(const std::filesystem::path& from, const std::filesystem::path& to, int signals)
{
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 256)
        return false;
    const int count = std::atoi(bytes.substr(252, 4).c_str());
    if (signals < 0)
        signals = count;
    if (count < signals)
        return false;
    const size_t physicalMin = 256 + static_cast<size_t>(count) * (16 + 80 + 8);
    const size_t physicalMax = physicalMin + static_cast<size_t>(count) * 8;
    for (int s = 0; s < signals; ++s)
    {
        const size_t a = physicalMin + static_cast<size_t>(s) * 8, b = physicalMax + static_cast<size_t>(s) * 8;
        const std::string low = bytes.substr(a, 8);
        bytes.replace(a, 8, bytes.substr(b, 8));
        bytes.replace(b, 8, low);
    }
    std::ofstream out(to, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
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
