// Advanced > Event Related Potentials (ERP) > Export Segments on a recording made
// from the simulated KYM366: the dialog is filled as a user would, the file is
// chosen by the test's script, and every line of the written file is checked
// against the samples the block holds, cut out and padded by hand.
#include "Vellograf/mainwin/FrameDocumentFixture.h"
#include "frame/SegmentsExportDialog.h"

#include "CsvRows.h"
#include "DialogAnswers.h"
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace SegmentExportRecordingTestFile
{

namespace
{
using namespace recording_oracle;

class SegmentExportRecordingTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    CDialogAnswers m_dialogs;
};
} // namespace

TEST_F(SegmentExportRecordingTest, SegmentsOfARecordingHoldItsSamples)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneBlock()); // one second at 1000 samples per second
    COnlineBlock& block = Module().GetBlockList().front();
    const std::vector<float> samples = BlockSamples(block, ANALOG);
    ASSERT_EQ(samples.size(), 1000u);
    ASSERT_DOUBLE_EQ(block.GetRate(), 1000.0);
    auto& marks = static_cast<CBlock&>(block);
    marks.AddMark("stim 0", 2, -1); // its segment starts 3 samples before the recording
    marks.AddMark("stim 1", 200, -1);
    marks.AddMark("stim 2", 600, -1);
    marks.AddMark("artefact", 604, -1); // inside the segment of "stim 2": that one is left out
    marks.AddMark("rest", 800, -1);
    const std::filesystem::path target = m_dir.Path() / "segments.csv";
    m_file_ui.save_path = wxString::FromUTF8(target.string());

    wxString channelShown;
    m_dialogs.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<CSegmentsExportDialog*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        channelShown = dialog->GetChannelChoice()->GetValue();
        dialog->GetMarkTextCtrl()->SetValue("stim");
        dialog->GetOffsetCtrl()->SetValue(0.005); // 5 samples before the mark
        dialog->GetDurationCtrl()->SetValue(0.01); // 10 samples
        dialog->GetSkipTextCtrl()->SetValue("art");
        return static_cast<int>(dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL);
    });
    // A new file: no question whether to append, only the closing message.
    m_dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK)); // "Exported Segment Data to file."
    Command(CVgfDocument::ID_EXPORT_SEGMENTS);
    ASSERT_TRUE(m_dialogs.answers.empty());
    EXPECT_EQ(channelShown, Module().GetAcquisitionSettings().m_ain_settings[0].GetTitle());
    EXPECT_EQ(m_dialogs.messages.back(), "Exported Segment Data to file.");

    // The marks in the order the block keeps them, each line the
    // mark's time of day and samples mark - 5 to mark + 4, zeros before the start.
    struct Segment
    {
        int mark;
    } const expected[] = {{2}, {200}};
    const auto rows = ReadCsv(target);
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t k = 0; k < rows.size(); ++k)
    {
        SCOPED_TRACE(k);
        const int mark = expected[k].mark;
        ASSERT_EQ(rows[k].size(), 11u);
        const wxDateTime at = block.GetStartTime() + wxTimeSpan::Milliseconds(mark);
        EXPECT_EQ(rows[k][0], at.Format("%Y-%m-%d %H:%M:%S.%l").utf8_string());
        for (int j = 0; j < 10; ++j)
        {
            const int i = mark - 5 + j;
            const double want = i < 0 ? 0.0 : samples[static_cast<size_t>(i)];
            // Six decimals are written.
            EXPECT_NEAR(std::stod(rows[k][static_cast<size_t>(j + 1)]), want, 5.01e-7) << "sample " << i;
        }
    }
}

} // namespace SegmentExportRecordingTestFile
