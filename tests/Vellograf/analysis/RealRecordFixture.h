#pragma once
// The real records of tests/fixtures/real as the analysis windows' tests take them:
// the records, copies that read the other way round, the Python scripts that make the
// references (run apart from the program), and a main frame that imports a record as a
// user imports it (File > Import, "No" to the current settings).
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "support/TestPaths.h"

#include "datamodule/DataModule.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace real_records
{
inline std::filesystem::path Folder()
{
    return std::filesystem::path(FixturesFolder()) / "real";
}

// Every record of the folder (its *.edf files) in the order of their names: no list
// of names, so a record dropped into the folder is scored as it comes.
inline std::vector<std::filesystem::path> Records()
{
    std::vector<std::filesystem::path> records;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.path().extension() == ".edf")
            records.push_back(entry.path());
    std::sort(records.begin(), records.end());
    return records;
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

class CRealRecordFixture : public CScriptedFrameFixture
{
protected:
    CDataModule& Module() { return m_doc->GetDataModule(); }

    // Imports a file of the test's folder as a user does: one block afterwards.
    void ImportFile(const std::filesystem::path& file)
    {
        m_answers.answers.push_back(CDialogAnswers::Reply(wxID_NO));
        m_ui_script.open_path = wxString::FromUTF8(file.string());
        Command(IMPORT_COMMAND);
        ASSERT_EQ(Module().GetBlockList().size(), 1u) << (m_log.messages.empty() ? "" : m_log.messages.back());
    }

    // Imports a copy of a record made in the test's folder; inverted, its first
    // `signals` signals (all of them when negative) read the other way round, as with
    // the electrodes swapped.
    void ImportRecord(const std::filesystem::path& record, bool inverted = false, int signals = -1)
    {
        const std::filesystem::path copy = m_dir.Path() / ((inverted ? "inverted_" : "") + record.filename().string());
        // A copy imported before left its converted file beside it.
        std::filesystem::remove(std::filesystem::path(copy).replace_extension(".kymdata"));
        if (inverted)
            ASSERT_TRUE(real_records::WriteInverted(record, copy, signals));
        else
            std::filesystem::copy_file(record, copy, std::filesystem::copy_options::overwrite_existing);
        ImportFile(copy);
    }

    // The whole block on the display, as "Show All" leaves it.
    void ShowWhole()
    {
        m_doc->SetDisplayStartTime(0.0);
        m_doc->SetDisplayTime(Module().GetBlockList().front().GetDurationSeconds());
        m_frame->OnFileChanged();
    }

    static constexpr int IMPORT_COMMAND = 11068;
    CDialogAnswers m_answers;
};
