// File > Import and File > Export of the running frame on a real document, the
// file dialogs answered by the test: an EDF file written here through EDFlib comes
// in as a block with its channels, goes out again through File > Export and is read
// back through EDFlib; a damaged file is reported and changes nothing.
#include "frame/MainFrame.h"

#include "DialogAnswers.h"
#include "ScriptedFrameFixture.h"
#include "TwoSignalEdf.h"
#include "datamodule/DataModule.h"
#include "spectrum/FFTWindow.h"

#include <edflib.h>
#include <gtest/gtest.h>
#include <wx/app.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
class MainFrameImportExportTest : public CScriptedFrameFixture
{
protected:
    std::string PathOf(const std::string& name) const { return (m_dir.Path() / name).string(); }
    CDialogAnswers m_answers;
};

// Two signals at 100 Hz for 3 s; sample i of signal s is 100 s + i / 10.
void WriteEdf(const std::string& path)
{
    ASSERT_NO_FATAL_FAILURE(
        WriteTwoSignalEdf(path, 500.0, [](int s, int i) { return 100.0 * s + i / 10; }));
}
} // namespace

TEST_F(MainFrameImportExportTest, ImportThenExportThroughTheMenus)
{
    WriteEdf(PathOf("in.edf"));
    const size_t before = Module().GetBlockList().size();
    m_ui_script.open_path = wxString::FromUTF8(PathOf("in.edf"));
    Command(11068);
    ASSERT_EQ(m_ui_script.open_dialogs, 1);
    ASSERT_EQ(Module().GetBlockList().size(), before + 1) << (m_log.messages.empty() ? "" : m_log.messages.back());
    EXPECT_EQ(Module().GetAcquisitionSettings().m_ain_settings[1].GetTitle(), "Resp");
    EXPECT_TRUE(m_frame->GetStatusBar()->GetStatusText(0).Contains("in.edf"));

    // Export chosen with the EDF filter entry and no extension typed.
    m_ui_script.save_path = wxString::FromUTF8(PathOf("out"));
    m_ui_script.save_filter = 7;
    Command(11071);
    ASSERT_EQ(m_ui_script.save_dialogs, 1);
    edf_hdr_struct header{};
    ASSERT_EQ(edfopen_file_readonly(PathOf("out.edf").c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS), 0)
        << (m_log.messages.empty() ? "" : m_log.messages.back());
    // The view shows the imported channels; find "Resp" and compare its samples.
    int resp = -1;
    for (int s = 0; s < header.edfsignals; ++s)
        if (std::string(header.signalparam[s].label).rfind("Resp", 0) == 0)
            resp = s;
    ASSERT_GE(resp, 0);
    EXPECT_EQ(header.signalparam[resp].smp_in_datarecord, 100);
    std::vector<double> values(300);
    ASSERT_EQ(edfread_physical_samples(header.handle, resp, 300, values.data()), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_NEAR(values[static_cast<size_t>(i)], 100.0 + i / 10, 0.05) << i;
    edfclose_file(header.handle);
}

TEST_F(MainFrameImportExportTest, ExportWritesTheSpectrumWhileItsWindowIsShown)
{
    WriteEdf(PathOf("in.edf"));
    m_ui_script.open_path = wxString::FromUTF8(PathOf("in.edf"));
    Command(11068);
    m_frame->OnFftWindowClick(3);
    CFFTWindow* spectrum = m_frame->GetFFTWindow();
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(spectrum->IsShown());
    spectrum->SetResolution(1); // 1 Hz: one row per hertz
    spectrum->SetSpectrumValues(std::vector<double>{2.0, 0.5});
    m_ui_script.save_path = wxString::FromUTF8(PathOf("spec.xls"));
    m_ui_script.save_filter = 2;
    Command(11071);
    std::ifstream in(PathOf("spec.xls"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Frequency (Hz)\tFFT\r\n0.000000\t2\r\n1.000000\t0.5\r\n");
    EXPECT_TRUE(m_frame->GetStatusBar()->GetStatusText(0).Contains("spec.xls"));
    // Back on the main window, Export writes the recording again.
    m_frame->OnFftWindowClick(0);
    m_ui_script.save_path = wxString::FromUTF8(PathOf("rec.xls"));
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_OK)); // the export options as they start
    Command(11071);
    std::ifstream again(PathOf("rec.xls"), std::ios::binary);
    const std::string recording((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(recording.rfind("Frequency", 0), std::string::npos);
    EXPECT_FALSE(recording.empty());
}

TEST_F(MainFrameImportExportTest, ADamagedFileIsReportedAndChangesNothing)
{
    std::ofstream(PathOf("bad.edf"), std::ios::binary) << "0       not an EDF header";
    const size_t before = Module().GetBlockList().size();
    const double speed = Module().GetAcquisitionSettings().GetSpeed();
    m_ui_script.open_path = wxString::FromUTF8(PathOf("bad.edf"));
    Command(11068);
    EXPECT_EQ(Module().GetBlockList().size(), before);
    EXPECT_EQ(Module().GetAcquisitionSettings().GetSpeed(), speed);
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_TRUE(m_log.messages.back().Contains("bad.edf")) << m_log.messages.back();
    // An export into a folder that does not exist says so too.
    m_ui_script.save_path = wxString::FromUTF8(PathOf("missing/x.txt"));
    m_ui_script.save_filter = 3;
    m_answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    m_log.messages.clear();
    Command(11071);
    ASSERT_FALSE(m_log.messages.empty());
}
