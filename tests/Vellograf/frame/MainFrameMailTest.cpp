// Mail from the program as the user meets it: the crash report offered after an
// unclean end, the bug report and the data file, each handed to the desktop's
// mail program with the right subject, body and attachments, and what is said
// when that fails.
#include "support/CapturingLog.h"
#include "support/CrashDataFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "Vellograf/document/RecordedDocumentFixture.h"
#include "Vellograf/document/TempDocumentFixture.h"

#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "shared/MailKit.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace MainFrameMailTestFile
{

namespace
{
namespace fs = std::filesystem;

// Parent folders are made first, because opening an output stream never creates directories. The
// temporary stream is closed at the end of its statement, so the text is on disk when this
// returns.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stands in for the desktop's mail program. Every message is kept before the result is returned,
// so a failed hand-over also adds to sent: the size counts attempts, not successes.
class CRecordingMailKit : public IMailKit
{
public:
    bool result = true;
    wxString failure;
    std::vector<CMailMessage> sent;
    bool Send(const CMailMessage& message) override
    {
        sent.push_back(message);
        return result;
    }
    // The reason is given only while result is false, so a text left in failure does not show
    // after a success.
    wxString GetFailure() const override { return result ? wxString() : failure; }
};

// The real main frame with its two dialogs replaced: questions get a preset answer and messages
// are stored, so no test waits for a user. Both are kept as "caption|text", which lets one
// comparison check title and wording.
class CMailFrame : public CMainFrame
{
public:
    explicit CMailFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    int answer = wxYES;
    std::vector<wxString> questions;
    std::vector<wxString> messages;
    // Sends a menu command through the frame's own event handling. ProcessWindowEvent returns
    // after the handlers have run, so a test can check the results on the next line.
    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }

protected:
    int AskYesNoCancel(const wxString& text, const wxString& caption) override
    {
        questions.push_back(caption + wxT("|") + text);
        return answer;
    }
    void ShowPlainMessage(const wxString& text, const wxString& caption) override
    {
        messages.push_back(caption + wxT("|") + text);
    }
};

class MainFrameMailTest : public ::testing::Test
{
protected:
    // A working folder whose log says the last run did not end cleanly when
    // crashed is set.
    void Start(bool crashed)
    {
        // The old run's files and the folder variable are put in place before the document is
        // created and initialised, since the crashed state is expected to be known as soon as
        // Start returns.
        m_work = m_dir.Path() / "work";
        if (crashed)
        {
            WriteText(m_work / "kymra.log", "2\nfirst line of the run\nsecond line\n");
            WriteText(m_work / "cur_set.kymset", "settings");
        }
        m_env.emplace("VGF_WORKING_FOLDER", m_work.string());
        m_doc = std::make_unique<CVgfDocument>();
        m_doc->SetUi(&m_ui);
        m_doc->Initialize();
        // The capturing log goes in after Initialize, so m_log holds what is logged from the
        // frame's creation on. The former target is kept for TearDown to put back.
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CMailFrame(m_doc.get());
        m_frame->SetMailKit(&m_kit);
    }
    void TearDown() override
    {
        if (m_frame)
        {
            // Destroy only queues a top-level window for deletion; the idle pass carries it out.
            // Both come before the document is released, because the frame was built on a raw
            // pointer to it. The null check covers a test that ended before Start made the frame.
            m_frame->Destroy();
            wxTheApp->ProcessIdle();
            wxLog::SetActiveTarget(m_old_log);
        }
        m_doc.reset();
        m_env.reset();
    }
    wxString Work(const char* name) const { return wxString::FromUTF8((m_work / name).string()); }

    // The document, the log system and the frame are given plain pointers to m_ui, m_log and
    // m_kit. TearDown ends those uses before the members themselves are destroyed.
    CTempDir m_dir;
    fs::path m_work;
    std::optional<CScopedEnv> m_env;
    CMessageKeepingUi m_ui;
    std::unique_ptr<CVgfDocument> m_doc;
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CMailFrame* m_frame = nullptr;
    CRecordingMailKit m_kit;
};
}   // namespace

TEST_F(MainFrameMailTest, CleanPreviousRunOffersNoCrashReport)
{
    Start(false);
    m_frame->EmailIfCrashed();
    // Not even the question is put; an unsent mail alone could also mean a declined offer.
    EXPECT_TRUE(m_frame->questions.empty());
    EXPECT_TRUE(m_kit.sent.empty());
}

TEST_F(MainFrameMailTest, CrashReportCarriesTheLogAfterItsFirstLineAndTheThreeFilesInOrder)
{
    Start(true);
    ASSERT_TRUE(m_doc->IsCrashed());

    // Declining sends nothing and does not use up the offer: the second call below asks again and
    // sends.
    m_frame->answer = wxNO;
    m_frame->EmailIfCrashed();
    EXPECT_TRUE(m_kit.sent.empty());

    m_frame->answer = wxYES;
    m_frame->EmailIfCrashed();
    ASSERT_EQ(m_kit.sent.size(), 1u);
    const CMailMessage& mail = m_kit.sent[0];
    EXPECT_EQ(m_frame->questions.back(), wxT("Bug Report|Would you like to Email a bug Report?"));
    EXPECT_EQ(mail.recipients, (std::vector<wxString>{m_frame->GetSupportEmail()}));
    // %f prints six decimals, so a version of 0.5 would read "v0.500000". The next check pins the
    // leading "v0." as literal text, and has to change when the major version does.
    EXPECT_EQ(mail.subject, wxString::Format(wxT("velloGraf v%f crash report."), CMainFrame::PROGRAM_VERSION_NUMBER));
    EXPECT_TRUE(mail.subject.StartsWith(wxT("velloGraf v0.")));
    // The log written by Start begins with a line "2", which must not reach the body. The rest
    // follows unchanged, with one more line break at the end.
    EXPECT_EQ(mail.body, wxT("first line of the run\nsecond line\n\n"));
    ASSERT_EQ(mail.attachments.size(), 3u);
    // Settings, log, then data is the order of the attachments; the message for a failed hand-over
    // names the log first.
    EXPECT_EQ(mail.attachments[0], Work("crash_setting.kymset"));
    EXPECT_EQ(mail.attachments[1], Work("crash_info.txt"));
    EXPECT_EQ(mail.attachments[2], m_doc->GetCrashDataPath());
    EXPECT_EQ(mail.attachment_titles, (std::vector<wxString>(3, wxString())));
    EXPECT_TRUE(m_frame->messages.empty());
}

TEST_F(MainFrameMailTest, FailedHandOverListsTheFilesToSendByHand)
{
    Start(true);
    // The kit's failure text stays empty here, so the expected message has no reason in it, only
    // the address and the three paths, each ended by a line break.
    m_kit.result = false;
    m_frame->EmailIfCrashed();
    ASSERT_EQ(m_frame->messages.size(), 1u);
    const wxString expected = wxT("Message|Unable to send report, please email ") + m_frame->GetSupportEmail() +
                              wxT(" the following files:\n") + Work("crash_info.txt") + wxT("\n") +
                              Work("crash_setting.kymset") + wxT("\n") + m_doc->GetCrashDataPath() + wxT("\n");
    EXPECT_EQ(m_frame->messages[0], expected);
}

TEST_F(MainFrameMailTest, BugReportCollectsTheCurrentRunOnNoSendsTheOldFilesOnYesAndStopsOnCancel)
{
    Start(false);
    m_frame->answer = wxCANCEL;
    // This command asks first. Cancel leaves the folder without a crash_info.txt, which shows that
    // nothing is collected before the answer is known.
    m_frame->Run(11187);
    EXPECT_TRUE(m_kit.sent.empty());
    EXPECT_FALSE(fs::exists(m_work / "crash_info.txt"));

    // A recovery's file of an earlier version is the user's recording: not written over.
    WriteText(m_work / "crash_data.kymdata", "recovered by an earlier version");
    m_frame->answer = wxNO;
    m_frame->Run(11187);
    ASSERT_EQ(m_kit.sent.size(), 1u);
    EXPECT_TRUE(m_kit.sent[0].body.empty());
    EXPECT_EQ(m_kit.sent[0].subject, wxString::Format(wxT("velloGraf v%f Bug Report."), CMainFrame::PROGRAM_VERSION_NUMBER));
    EXPECT_TRUE(fs::exists(m_work / "crash_info.txt"));
    // The copy is the whole log, first line included. The log is read again here, so anything
    // appended to it after the copy was taken would make the two differ.
    EXPECT_EQ(ReadText(m_work / "crash_info.txt"), ReadText(m_work / "kymra.log"));
    ASSERT_EQ(m_kit.sent[0].attachments.size(), 3u);
    // The current document was written as a zip file of its own.
    const std::vector<fs::path> written = CrashDataFiles(m_work);
    // Exactly one file: the cancelled run wrote none, and the crash_data.kymdata planted above
    // must not be counted.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(m_kit.sent[0].attachments[2], wxString::FromUTF8(written.front().string()));
    // Zip files begin with the letters PK.
    EXPECT_EQ(ReadText(written.front()).substr(0, 2), "PK");
    EXPECT_EQ(ReadText(m_work / "crash_data.kymdata"), "recovered by an earlier version");

    // Yes: the files as they are, not collected again.
    WriteText(m_work / "crash_info.txt", "kept\n");
    m_frame->answer = wxYES;
    m_frame->Run(11187);
    ASSERT_EQ(m_kit.sent.size(), 2u);
    EXPECT_EQ(ReadText(m_work / "crash_info.txt"), "kept\n");
}

TEST_F(MainFrameMailTest, DataFileMailNeedsRecordedData)
{
    Start(false);
    m_frame->Run(11072);
    EXPECT_TRUE(m_kit.sent.empty());
    bool said = false;
    // This refusal goes to the log, not to a message box, so the captured lines are searched for
    // the wording.
    for (const wxString& line : m_log.messages)
        said = said || line.Contains(wxT("No Data Recorded."));
    EXPECT_TRUE(said);
}

// A recorded document saved as a data file: what File > Email hands over, and
// what it says when the hand-over fails.
class MainFrameDataFileMailTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        m_frame = new CMailFrame(m_doc.get());
        m_frame->SetMailKit(&m_kit);
    }
    void TearDown() override
    {
        // The frame goes first, as the base class's TearDown follows and the frame still points to
        // that fixture's document.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        CRecordedDocumentFixture::TearDown();
    }
    CRecordingMailKit m_kit;
    CMailFrame* m_frame = nullptr;
};

TEST_F(MainFrameDataFileMailTest, FailedHandOverSaysWhyAndNamesTheFileToSendByHand)
{
    // A fatal failure inside a helper only leaves the helper; the macro ends this test as well.
    ASSERT_NO_FATAL_FAILURE(RecordOneBlock());
    const wxString path = wxString::FromUTF8((m_dir.Path() / "run 7.kymdata").string());
    ASSERT_EQ(m_doc->SaveFile(path, false, false), 0);
    ASSERT_TRUE(m_frame->OpenFile(path));
    // Without recorded time the command would stop at its "No Data Recorded." answer and never
    // reach the mail kit.
    ASSERT_GT(m_doc->GetTotalTime(), 0.0);

    m_kit.result = false;
    // Given in lower case and without a full stop: the frame is expected to turn "no mail program
    // ... code 3)" into the sentence "No mail program ... code 3)." in its message.
    m_kit.failure = wxT("no mail program was found on this desktop (xdg-email, code 3)");
    m_frame->Run(11072);
    ASSERT_EQ(m_kit.sent.size(), 1u);
    EXPECT_EQ(m_kit.sent[0].attachments, (std::vector<wxString>{path}));
    // The subject is the file name without folder and extension: "run 7.kymdata" gives "run 7".
    EXPECT_EQ(m_kit.sent[0].subject, wxT("run 7"));
    ASSERT_EQ(m_frame->messages.size(), 1u);
    EXPECT_EQ(m_frame->messages[0], wxT("Message|Error!. Unable to send the Datafile\n\n"
                                        "No mail program was found on this desktop (xdg-email, code 3).\n\n"
                                        "Please attach this file to an e-mail by hand:\n") +
                                        path + wxT("\n"));

    // Handed over: nothing is said.
    m_kit.result = true;
    m_frame->messages.clear();
    m_frame->Run(11072);
    EXPECT_EQ(m_kit.sent.size(), 2u);
    // The streamed text is evaluated only if the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(m_frame->messages.empty()) << m_frame->messages.front();

    // The file gone from the disk: no message without its data file reaches
    // the mail program; the user is told to save the recording.
    ASSERT_TRUE(wxRemoveFile(path));
    m_frame->Run(11072);
    EXPECT_EQ(m_kit.sent.size(), 2u);
    ASSERT_EQ(m_frame->messages.size(), 1u);
    EXPECT_EQ(m_frame->messages[0], wxT("Message|Error!. Unable to send the Datafile\n\nThe data file \"") + path +
                                        wxT("\" does not exist: save the recording first.\n"));
}

TEST(XdgEmailKit, HandsTheMessageOverAsArgumentsAndReportsTheProgramsAnswer)
{
    CTempDir dir;
    const fs::path attached = dir.Path() / "data file.kymdata";
    WriteText(attached, "x");
    const fs::path args_file = dir.Path() / "args.txt";
    const fs::path fake = dir.Path() / "fake-xdg-email";
    // The script writes each argument on a line of its own and ends with the code in FAKE_EXIT, or
    // 0 if that is unset. It inherits the variable from the test process.
    WriteText(fake, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + args_file.string() +
                        "'\nexit ${FAKE_EXIT:-0}\n");
    // A newly written file has no execute permission, and the script must be started as a program.
    chmod(fake.c_str(), 0755);

    CMailMessage message;
    message.recipients = {wxT("lab@example.org"), wxT("--evil")};
    // The shell characters must arrive as plain text in a single argument.
    message.subject = wxT("Run 3; rm -rf ~");
    message.body = wxT("two\nlines");
    message.attachments = {wxString::FromUTF8(attached.string()), wxT(""), wxT("/no/such/file")};
    CXdgEmailKit kit(wxString::FromUTF8(fake.string()));
    {
        CScopedEnv exit_code("FAKE_EXIT", "0");
        EXPECT_TRUE(kit.Send(message));
    }
    // Options come first and recipients last. The recipient starting with a dash, the empty
    // attachment and the path that does not exist are all left out, yet the message still goes.
    // The body is one argument, though its line break spreads it over two lines here.
    EXPECT_EQ(ReadText(args_file), "--utf8\n--subject\nRun 3; rm -rf ~\n--body\ntwo\nlines\n--attach\n" +
                                       attached.string() + "\nlab@example.org\n");
    EXPECT_TRUE(kit.GetFailure().empty());
    // Each refusal says why, in the words of xdg-email's manual for its codes.
    const std::pair<const char*, const char*> codes[] = {
        {"1", "refused its command line (code 1)"},
        {"2", "a file to attach does not exist (xdg-email, code 2)"},
        {"3", "no mail program was found on this desktop (xdg-email, code 3)"},
        {"4", "the mail program did not take the message (xdg-email, code 4)"},
        {"5", "a file to attach cannot be read (xdg-email, code 5)"},
        {"9", "ended with code 9"},
    };
    for (const auto& [code, text] : codes)
    {
        CScopedEnv exit_code("FAKE_EXIT", code);
        EXPECT_FALSE(kit.Send(message));
        // The same kit serves all the rounds, so its reason must be replaced by each Send.
        EXPECT_TRUE(kit.GetFailure().Contains(text)) << code << ": " << kit.GetFailure();
    }
    // A program named by a relative path is refused, and the reason quotes the name as it was
    // given.
    CXdgEmailKit relative(wxT("relative/xdg-email"));
    EXPECT_FALSE(relative.Send(message));
    EXPECT_TRUE(relative.GetFailure().Contains("\"relative/xdg-email\" is not named by its full path"))
        << relative.GetFailure();
}

}  // namespace MainFrameMailTestFile
