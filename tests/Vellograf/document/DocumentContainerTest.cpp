/*
 * Checks the zip container of a document from both sides: which members go in and in what order,
 * what text they hold, and how names and checksums found in a file are judged. The writing tests
 * send members through CContainerWriter over a wxZipOutputStream into memory, and ReadBack opens
 * the result with plain wxWidgets classes, so the writer is compared with an independent reader.
 * Finish comes after the last member, and the inner blocks end the zip stream before its bytes are
 * read. The remaining tests call the classifying, joining and key-reading functions directly with
 * tables of cases.
 */
#include "document/DocumentContainer.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"

#include "../../support/CommaLocale.h"
#include "../../support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace DocumentContainerTestFile
{

namespace fs = std::filesystem;
using M = EContainerMember;

namespace
{
// The name pointer is dereferenced unchecked, so every member that GetMemberOrder returns must
// have a name in its info.
std::vector<wxString> Names(const std::vector<EContainerMember>& members)
{
    std::vector<wxString> names;
    for (EContainerMember m : members)
        names.push_back(*CDocumentContainer::GetInfo(m).name);
    return names;
}

// names and contents run in parallel: entry i of one belongs to entry i of the other, in the order
// stored in the zip.
struct CReadBack
{
    std::vector<wxString> names;
    std::vector<std::string> contents;
    // Adds up modulo 2^32, so 0xFFFFFFFF plus 2 gives 1; the comment written into the container
    // has to wrap in the same way to match.
    uint32_t crcTotal = 0;
    wxString comment;
};

CReadBack ReadBack(wxMemoryOutputStream& bytes)
{
    CReadBack r;
    wxMemoryInputStream in(bytes);
    wxZipInputStream zip(in);
    r.comment = zip.GetComment();
    // GetNextEntry hands over ownership of the entry, hence the unique_ptr, and returns null after
    // the last one.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        std::string content;
        char buffer[256];
        // Reads in pieces until one comes back empty: a member of 600 bytes arrives as 256, 256
        // and 88, then 0 ends the loop. The explicit length in append keeps NUL bytes.
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
            content.append(buffer, zip.LastRead());
        r.names.push_back(entry->GetInternalName());
        r.contents.push_back(content);
        // Taken after the content has been read, because a zip may store an entry's CRC behind its
        // data.
        r.crcTotal += entry->GetCrc();
    }
    // A null entry can also mean a damaged archive; only the EOF state shows that the walk reached
    // the regular end.
    EXPECT_EQ(zip.GetLastError(), wxSTREAM_EOF);
    // The archive comment sits in the record behind all entries, so an empty answer at the start
    // is asked for again once everything has been read.
    if (r.comment.empty())
        r.comment = zip.GetComment();
    return r;
}
} // namespace

TEST(DocumentContainerTest, MemberOrderOfEachUse)
{
    const std::vector<wxString> data = {"info.txt",        "Views.txt",   "import.txt", "acq_setting.txt",
                                        "journal.xml",     "jrnl_table.txt", "audit.txt", "erg_setting.txt",
                                        "eeg_montage.txt", "blk",         "Media",      "metabolic_protocol.txt",
                                        "macro.txt",       "event.txt",   "MacroFile",  "met_graphdata.txt",
                                        "gazepoint_set.txt"};
    EXPECT_EQ(Names(CDocumentContainer::GetMemberOrder(EContainerUse::DATA_FILE)), data);

    std::vector<wxString> withSequences = data;
    // Index 7 is "erg_setting.txt", so the sequences land between "audit.txt" and it. Without the
    // second argument a data file has no "out_seq.txt" at all.
    withSequences.insert(withSequences.begin() + 7, "out_seq.txt");
    EXPECT_EQ(Names(CDocumentContainer::GetMemberOrder(EContainerUse::DATA_FILE, true)), withSequences);

    // Equals the data file's order with sequences, less "jrnl_table.txt", "audit.txt" and "blk".
    // Here the sequences are included without passing the flag.
    const std::vector<wxString> settings = {"info.txt",       "Views.txt",       "import.txt", "acq_setting.txt",
                                            "journal.xml",    "out_seq.txt",     "erg_setting.txt",
                                            "eeg_montage.txt", "Media",          "metabolic_protocol.txt",
                                            "macro.txt",      "event.txt",       "MacroFile",
                                            "met_graphdata.txt", "gazepoint_set.txt"};
    EXPECT_EQ(Names(CDocumentContainer::GetMemberOrder(EContainerUse::SETTINGS_FILE)), settings);

    // No "import.txt"; after the blocks the metabolic protocols come before the media files.
    const std::vector<wxString> exported = {"info.txt",        "Views.txt",   "acq_setting.txt", "journal.xml",
                                            "jrnl_table.txt",  "audit.txt",   "out_seq.txt",     "erg_setting.txt",
                                            "eeg_montage.txt", "blk",         "metabolic_protocol.txt",
                                            "Media",           "macro.txt",   "event.txt",       "MacroFile",
                                            "met_graphdata.txt", "gazepoint_set.txt"};
    EXPECT_EQ(Names(CDocumentContainer::GetMemberOrder(EContainerUse::EXPORTED_DATA_FILE)), exported);

    EXPECT_EQ(Names(CDocumentContainer::GetMemberOrder(EContainerUse::SEQUENCE_FILE)),
              std::vector<wxString>{"out_seq.txt"});

    // The kinds the data module is called with.
    EXPECT_EQ(CDocumentContainer::GetInfo(M::VIEWS).kind, SETTINGS_MEMBER_VIEWS);
    EXPECT_EQ(CDocumentContainer::GetInfo(M::INFO).kind, SETTINGS_MEMBER_INFO);
    EXPECT_EQ(CDocumentContainer::GetInfo(M::JOURNAL_TABLE).kind, SETTINGS_MEMBER_JOURNAL_TABLE);
    EXPECT_EQ(CDocumentContainer::GetInfo(M::GAZEPOINT).kind, SETTINGS_MEMBER_GAZEPOINT);
    // The import text and the media folder carry -1 in place of a SETTINGS_MEMBER constant.
    EXPECT_EQ(CDocumentContainer::GetInfo(M::IMPORT).kind, -1);
    EXPECT_EQ(CDocumentContainer::GetInfo(M::MEDIA).kind, -1);
}

TEST(DocumentContainerTest, SmallDocumentCarriesCrcTotalAsComment)
{
    CTempDir dir;
    const fs::path media = dir.Path() / "Media";
    // Of everything placed in this folder only "clip.png" may become a member: files in
    // subfolders, dot files and symbolic links are passed over without making WriteFolderMembers
    // fail.
    fs::create_directories(media / "sub");
    // The length is given because the data holds a NUL at index 4; built from the literal alone,
    // the string would stop after four bytes and the test would miss truncation.
    std::ofstream(media / "clip.png", std::ios::binary) << std::string("\x89PNG\0\1", 6);
    std::ofstream(media / "sub" / "nested.txt") << "not a member";
    std::ofstream(media / ".hidden") << "not a member";
    fs::create_symlink("/etc/hostname", media / "link.txt");

    wxMemoryOutputStream bytes;
    {
        wxZipOutputStream zip(bytes);
        CContainerWriter writer(zip);
        ASSERT_TRUE(writer.WriteMember(INFO_FILE, "abc", 3));
        ASSERT_TRUE(writer.BeginMember(VIEWS_FILE));
        {
            // The text stream writes into the member that is currently open, so its block closes
            // before EndMember does.
            wxCLocaleTextOutputStream out(writer.Stream(), wxEOL_DOS, wxConvUTF8);
            CDocumentKeys().Write(out, 0);
        }
        ASSERT_TRUE(writer.EndMember());
        // Null data with length 0 is a valid empty member: it still gets its own entry, found at
        // index 2 below.
        ASSERT_TRUE(writer.WriteMember(ERG_SETTING_FILE, nullptr, 0));
        ASSERT_TRUE(writer.WriteFolderMembers(M::MEDIA, wxString::FromUTF8(media.string())));
        // A folder that does not exist counts as success and adds no entry.
        ASSERT_TRUE(writer.WriteFolderMembers(M::MACRO_FILES, wxString::FromUTF8((dir.Path() / "none").string())));
        // The use passed here decides about the comment: a settings file gets the CRC total, a
        // sequence file gets none.
        ASSERT_TRUE(writer.Finish(EContainerUse::SETTINGS_FILE));
    }
    const CReadBack r = ReadBack(bytes);
    EXPECT_EQ(r.names, (std::vector<wxString>{"info.txt", "Views.txt", "erg_setting.txt", "Media/clip.png"}));
    EXPECT_EQ(r.contents[2], "");
    EXPECT_EQ(r.contents[3], std::string("\x89PNG\0\1", 6));
    // The comment is the sum of the CRCs the zip layer itself recorded.
    EXPECT_EQ(r.comment, wxString::Format("%u", r.crcTotal));
    EXPECT_EQ(CDocumentContainer::CheckComment(r.comment, r.crcTotal), ECommentCheck::MATCH);
    // crc32("abc") is part of it.
    EXPECT_NE(r.crcTotal, 0u);
}

TEST(DocumentContainerTest, SequenceFileHasNoComment)
{
    wxMemoryOutputStream bytes;
    {
        wxZipOutputStream zip(bytes);
        CContainerWriter writer(zip);
        ASSERT_TRUE(writer.WriteMember(OUT_SEQ_FILE, "x", 1));
        ASSERT_TRUE(writer.Finish(EContainerUse::SEQUENCE_FILE));
    }
    const CReadBack r = ReadBack(bytes);
    EXPECT_EQ(r.names, std::vector<wxString>{"out_seq.txt"});
    EXPECT_TRUE(r.comment.empty());
    // An absent comment is reported as EMPTY and not as MISMATCH, whatever the total is, so a
    // caller can tell the two apart.
    EXPECT_EQ(CDocumentContainer::CheckComment(r.comment, r.crcTotal), ECommentCheck::EMPTY);
}

TEST(DocumentContainerTest, CommentChecks)
{
    struct Case
    {
        const char* comment;
        uint32_t total;
        ECommentCheck expected;
    };
    // The totals of the malformed cases are the values a lax parser would arrive at: 4294967296
    // wraps to 0, "-1" turns into 0xFFFFFFFF, and "abc" reads as 0. Each would then pass as MATCH,
    // so the text must be checked as plain decimal digits within 32 bits before comparing.
    const Case cases[] = {
        {"", 5, ECommentCheck::EMPTY},
        {"891568578", 891568578u, ECommentCheck::MATCH},
        {"4294967295", 0xFFFFFFFFu, ECommentCheck::MATCH},
        {"891568579", 891568578u, ECommentCheck::MISMATCH},
        {"0", 1u, ECommentCheck::MISMATCH},
        {"4294967296", 0u, ECommentCheck::MALFORMED},
        {"-1", 0xFFFFFFFFu, ECommentCheck::MALFORMED},
        {"12 ", 12u, ECommentCheck::MALFORMED},
        {"abc", 0u, ECommentCheck::MALFORMED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDocumentContainer::CheckComment(c.comment, c.total), c.expected) << c.comment;
}

TEST(DocumentContainerTest, DocumentKeysRoundTripUnderCommaLocale)
{
    // With a decimal comma in force, locale-dependent formatting would give "12,25"; the file must
    // hold a point whatever the user's locale, and reading must accept it.
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CDocumentKeys keys;
    keys.displayStart = 12.25;
    // Written as decimal 245761. It already contains the bits 0x3C000, which Read yields even for
    // a stored 0 (see the damaged-text cases), so this value can come back unchanged.
    keys.toolbarVisible = 0x3C001;
    keys.voltmeterPanelSize = 280;
    // Four different values, so that two export keys swapped in Write or Read would show.
    keys.spiroExportIndices = 1;
    keys.ecgExportIndices = 2;
    keys.bpExportIndices = 3;
    keys.peakExportIndices = 4;
    keys.currentView = 2;
    keys.fileTimeMode = -1;
    wxMemoryOutputStream bytes;
    {
        wxCLocaleTextOutputStream out(bytes, wxEOL_DOS, wxConvUTF8);
        // The number of views is not a field of the keys: it is passed in here, written as the
        // closing NUM_VIEWS line, and returned by Read through its second parameter.
        keys.Write(out, 3);
    }
    std::string text(bytes.GetLength(), '\0');
    bytes.CopyTo(text.data(), text.size());
    // rfind with position 0 only tries the start of the text, so a result of 0 means "begins
    // with".
    EXPECT_EQ(text.rfind("DISPLAY_START: 12.2500000000000000\r\nTOOLBAR_VISIBLE_SETTINGS: 245761\r\n", 0), 0u);
    EXPECT_NE(text.find("CURRENT_VIEW_INDEX: 2\r\nFILE_TIME_MODE: -1\r\nNUM_VIEWS 3\r\n"), std::string::npos);

    // The memory stream reads straight from the string's buffer, so text must stay alive and
    // unchanged until Read is done.
    wxMemoryInputStream in(text.data(), text.size());
    wxCLocaleTextInputStream reader(in, " \t", wxConvUTF8);
    CDocumentKeys back;
    int32_t count = -5;
    ASSERT_EQ(back.Read(reader, count), vgf::RESULT_OK);
    EXPECT_EQ(count, 3);
    EXPECT_DOUBLE_EQ(back.displayStart, 12.25);
    EXPECT_EQ(back.toolbarVisible, keys.toolbarVisible);
    EXPECT_EQ(back.voltmeterPanelSize, 280u);
    EXPECT_EQ(back.spiroExportIndices, 1u);
    EXPECT_EQ(back.ecgExportIndices, 2u);
    EXPECT_EQ(back.bpExportIndices, 3u);
    EXPECT_EQ(back.peakExportIndices, 4u);
    EXPECT_EQ(back.currentView, 2);
    EXPECT_EQ(back.fileTimeMode, -1);
}

TEST(DocumentContainerTest, DocumentKeysFromDamagedOrPartialText)
{
    struct Case
    {
        const char* text;
        int32_t result;
        int32_t count;
        uint32_t toolbar;
    };
    // NUM_VIEWS decides the result: without a usable number Read fails. A negative count is taken
    // as 0 and succeeds, while 1001 is refused instead of being cut down to a limit.
    const Case cases[] = {
        {"TOOLBAR_VISIBLE_SETTINGS: 0\r\nNUM_VIEWS 0\r\n", vgf::RESULT_OK, 0, 0x3C000},
        {"NUM_VIEWS -4\r\n", vgf::RESULT_OK, 0, 7},          // missing keys keep their values
        {"junk words DISPLAY_START: 1.5\r\n", vgf::ERR_OPEN_FILE_READ, 0, 7}, // no NUM_VIEWS
        {"NUM_VIEWS 1001\r\n", vgf::ERR_OPEN_FILE_READ, 0, 7},
        {"NUM_VIEWS many\r\n", vgf::ERR_OPEN_FILE_READ, 0, 7},
        {"NUM_VIEWS", vgf::ERR_OPEN_FILE_READ, 0, 7},
    };
    for (const Case& c : cases)
    {
        const std::string text = c.text;
        wxMemoryInputStream in(text.data(), text.size());
        wxCLocaleTextInputStream reader(in, " \t", wxConvUTF8);
        CDocumentKeys keys;
        keys.toolbarVisible = 7;
        // Starts at -1 to prove that Read sets the count to 0 on failure too, so a caller never
        // loops over a stale number.
        int32_t count = -1;
        EXPECT_EQ(keys.Read(reader, count), c.result) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(keys.toolbarVisible, c.toolbar) << c.text;
    }
}

TEST(DocumentContainerTest, MemberNamesAreCheckedAndClassified)
{
    struct Case
    {
        const char* name;
        EContainerMember member;
        int32_t kind;
        const char* fileName;
        bool refused;
    };
    // A refused name may still carry a member and kind, as "Media/sub/clip.png" does, so refused
    // has to be looked at first; its fileName stays empty. A name that is merely unknown, such as
    // "later_version.txt", is not refused. The folder decides before the file name does:
    // "Media/blk0 info.txt" is media, not a block.
    const Case cases[] = {
        {"info.txt", M::INFO, SETTINGS_MEMBER_INFO, "", false},
        {"Views.txt", M::VIEWS, SETTINGS_MEMBER_VIEWS, "", false},
        {"import.txt", M::IMPORT, -1, "", false},
        {"playback.txt", M::PLAYBACK, SETTINGS_MEMBER_PLAYBACK_FILE, "", false},
        {"blk0/blk_setting.txt", M::BLOCKS, SETTINGS_MEMBER_BLOCKS, "", false},
        {"blk3/CH001.dat", M::BLOCKS, SETTINGS_MEMBER_BLOCKS, "", false},
        {"Media/blk0 info.txt", M::MEDIA, -1, "blk0 info.txt", false},
        {"Medien/clip.png", M::MEDIA, -1, "clip.png", false},
        {"MacroFile/stim.csv", M::MACRO_FILES, -1, "stim.csv", false},
        {"later_version.txt", M::UNKNOWN, -1, "", false},
        {"blkfoo.txt", M::BLOCKS, SETTINGS_MEMBER_BLOCKS, "", true}, // the block area refuses what it does not parse
        // Hostile names.
        {"../outside.txt", M::UNKNOWN, -1, "", true},
        {"/etc/passwd", M::UNKNOWN, -1, "", true},
        {"Media/../../.bashrc", M::UNKNOWN, -1, "", true},
        {"Media/sub/clip.png", M::MEDIA, -1, "", true},
        {"MacroFile/..", M::UNKNOWN, -1, "", true},
        {"MacroFile\\..\\x", M::UNKNOWN, -1, "", true},
        {"C:/x/info.txt", M::UNKNOWN, -1, "", true},
        {"blk0/../../x", M::UNKNOWN, -1, "", true},
        {"blk0/evil.sh", M::BLOCKS, SETTINGS_MEMBER_BLOCKS, "", true},
        {"Media/", M::UNKNOWN, -1, "", true},
    };
    for (const Case& c : cases)
    {
        // "Medien" is a second accepted name for the media folder; the cases show that "Media"
        // goes on working beside it.
        const CMemberName n = CDocumentContainer::ClassifyMemberName(wxString::FromUTF8(c.name), "Medien");
        EXPECT_EQ(n.refused, c.refused) << c.name;
        EXPECT_EQ(n.member, c.member) << c.name;
        EXPECT_EQ(n.kind, c.kind) << c.name;
        EXPECT_EQ(n.fileName, wxString::FromUTF8(c.fileName)) << c.name;
    }

    // On failure the output path must keep its old value. Joining checks the name itself and does
    // not rely on an earlier classification; a space in the name is allowed.
    wxString path = "untouched";
    for (const char* bad : {"..", "../x", "a/b", "", "/abs", "a\\b"})
    {
        EXPECT_FALSE(CDocumentContainer::JoinFolderMemberPath("/work/cur_file/Media", bad, path)) << bad;
        EXPECT_EQ(path, "untouched");
    }
    ASSERT_TRUE(CDocumentContainer::JoinFolderMemberPath("/work/cur_file/Media", "clip one.png", path));
    EXPECT_EQ(path, "/work/cur_file/Media/clip one.png");
}

}  // namespace DocumentContainerTestFile
