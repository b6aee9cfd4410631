// Recording through the document with the simulated KYM366 (stepped clock): the
// keep-awake request is held from the start to the stop and its descriptor is
// closed at the stop; a start that finds the data module without its recorder
// searches again and starts once more when the search finds exactly one; with
// no recorder at all the start fails with "no device" after a single search
// and recording is refused.
#include "TempDocumentFixture.h"
#include "support/CapturingLog.h"
#include "document/VgfDocument.h"

#include "acquisition/AcquisitionModule.h"
#include "foundation/ResultCodes.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/ScopedEnv.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace VgfDocumentRecordingTestFile
{

namespace
{
using namespace recording_oracle;

// A stand-in for logind: each inhibitor is the write end of a pipe, so the
// test sees the descriptor closed as end of file on the read end.
struct CPipeInhibitors
{
    std::vector<int> readEnds;
    bool refuse = false;

    ~CPipeInhibitors()
    {
        for (int fd : readEnds)
            close(fd);
    }
    int Take(wxString& problem)
    {
        if (refuse)
        {
            problem = "no system bus";
            return -1;
        }
        int ends[2];
        if (pipe(ends) != 0)
            return -1;
        // Non-blocking, so that looking at an open inhibitor does not wait.
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        readEnds.push_back(ends[0]);
        return ends[1];
    }
    // True when every writer of the newest inhibitor is gone.
    bool NewestClosed() const
    {
        char byte = 0;
        return !readEnds.empty() && read(readEnds.back(), &byte, 1) == 0;
    }
};

class VgfDocumentRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_working_env.emplace("VGF_WORKING_FOLDER", (m_dir.Path() / "work").string());
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->SetUi(&m_ui);
        m_doc->Initialize();
        ASSERT_EQ(Module().Reset(), 0);
        m_doc->GetSleepInhibitor().SetTakeFunctionForTesting(
            [this](const wxString&, const wxString&, wxString& problem) { return m_inhibitors.Take(problem); });
    }

    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        m_doc.reset();
        m_usb.reset();
        m_working_env.reset();
        wxLog::SetActiveTarget(m_old_log);
    }

    void PlugRecorder()
    {
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021D77E2E" + std::to_string(++run) +
                                                      "F5,clock=manual");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
    }

    // One second of the recorder's clock, and the worker has taken it in.
    void RecordOneSecond()
    {
        m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
        ASSERT_TRUE(WaitFor([&] { return Module().GetRecordedPointCount() >= 1000; }));
    }

    bool Logged(const wxString& part) const
    {
        for (const wxString& text : m_log.messages)
            if (text.Contains(part))
                return true;
        return false;
    }

    CDataModule& Module() { return m_doc->GetDataModule(); }

    CTempDir m_dir;
    CMessageKeepingUi m_ui;
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    std::optional<CScopedEnv> m_working_env;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    CPipeInhibitors m_inhibitors;
    std::unique_ptr<CVgfDocument> m_doc;
};

} // namespace

TEST_F(VgfDocumentRecordingTest, RecordsWhileKeepingTheMachineAwakeUntilTheStop)
{
    PlugRecorder();
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(m_doc->IsNoHardware());
    EXPECT_TRUE(m_doc->IsRecordingEnabled(true));
    SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);

    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_TRUE(m_doc->GetSleepInhibitor().IsHeld());
    EXPECT_FALSE(m_inhibitors.NewestClosed());
    EXPECT_EQ(m_doc->GetStartRetryCount(), 0);
    RecordOneSecond();

    EXPECT_EQ(m_doc->Stop(), 0);
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_FALSE(m_doc->GetSleepInhibitor().IsHeld());
    EXPECT_TRUE(m_inhibitors.NewestClosed());
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_GE(Module().GetBlockList().front().GetPointCount(), 1000);
    EXPECT_EQ(m_inhibitors.readEnds.size(), 1u);
}

TEST_F(VgfDocumentRecordingTest, RecordsAndSaysSoOnceWhenTheMachineCannotBeKeptAwake)
{
    PlugRecorder();
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    SelectThreeChannels(Module().GetAcquisitionSettings(), 1000.0);
    m_inhibitors.refuse = true;
    m_log.max_level = wxLOG_Status;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        EXPECT_FALSE(m_doc->GetSleepInhibitor().IsHeld());
        EXPECT_EQ(m_doc->GetSleepInhibitor().GetLastProblem(), "no system bus");
        RecordOneSecond();
        EXPECT_EQ(m_doc->Stop(), 0);
    }
    EXPECT_EQ(Module().GetBlockList().size(), 2u);
    int reports = 0;
    for (const wxString& text : m_log.messages)
        reports += text.Contains("no system bus") ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

TEST_F(VgfDocumentRecordingTest, StartSearchesAgainAndRetriesOnceWhenTheRecorderIsBack)
{
    // The data module lost its recorder (unplugged at the last search); it is
    // plugged in again before the start.
    ASSERT_EQ(Module().GetAcquisitionModule().AdoptDeviceForTesting(nullptr), 0);
    PlugRecorder();

    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    EXPECT_EQ(m_doc->GetStartRetryCount(), 1);
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_FALSE(m_doc->IsNoHardware());
    EXPECT_TRUE(m_doc->GetSleepInhibitor().IsHeld());
    EXPECT_EQ(m_doc->Stop(), 0);
    EXPECT_TRUE(m_inhibitors.NewestClosed());
}

TEST_F(VgfDocumentRecordingTest, WithoutARecorderTheStartFailsAfterOneSearchAndRecordingIsRefused)
{
    // Simulated USB with no recorder plugged in.
    m_usb = std::make_unique<CScopedSimulatedUsb>(";");
    ASSERT_TRUE(m_usb->Recorders().empty());

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        // No device (first run) or only the simulated stand-in (second run).
        EXPECT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), vgf::ERR_NO_DEVICE);
        EXPECT_EQ(m_doc->GetStartRetryCount(), 0);
        EXPECT_FALSE(Module().IsAcquiring());
        EXPECT_TRUE(m_doc->IsNoHardware());
        // The stand-in model has no simulated driver in this build, so no
        // master is left at all; either way there is no recording hardware.
        EXPECT_TRUE(Module().GetAcquisitionModule().IsHardwareAbsent());
        // The request stays until the stop, also after a failed start.
        EXPECT_TRUE(m_doc->GetSleepInhibitor().IsHeld());
        EXPECT_EQ(m_doc->Stop(), 0);
        EXPECT_FALSE(m_doc->GetSleepInhibitor().IsHeld());
        EXPECT_TRUE(m_inhibitors.NewestClosed());
    }

    // Recording is refused: silently, or with the reason when asked.
    m_log.messages.clear();
    EXPECT_FALSE(m_doc->IsRecordingEnabled(false));
    EXPECT_TRUE(m_log.messages.empty());
    EXPECT_FALSE(m_doc->IsRecordingEnabled(true));
    EXPECT_TRUE(Logged("No Recording Hardware connected: Please check the Recording Hardware."));
}

TEST_F(VgfDocumentRecordingTest, AnAnalysisOnlyInstanceWithARecorderRefusesSilently)
{
    PlugRecorder();
    wxArrayString lines;
    ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
    m_doc->SetAnalysisOnly(true);
    m_log.messages.clear();
    EXPECT_FALSE(m_doc->IsRecordingEnabled(true));
    EXPECT_FALSE(m_doc->IsNoHardware());
    EXPECT_TRUE(m_log.messages.empty());
}

}  // namespace VgfDocumentRecordingTestFile
