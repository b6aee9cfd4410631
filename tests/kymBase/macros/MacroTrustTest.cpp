// Confirmations of macro files and the folders macro file steps may reach.
#include "macros/MacroPaths.h"
#include "macros/MacroTrust.h"
#include "macros/Sha256.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <fstream>

namespace MacroTrustTestFile
{

namespace fs = std::filesystem;

// The lengths cover the padding. The empty text is padding alone; 56 bytes leave no room for the
// end mark and the 8-byte length in one 64-byte block, so a second is needed; a million bytes fill
// exactly 15625 blocks, and the padding becomes a block of its own.
TEST(MacroTrust, Sha256OfPublishedVectors)
{
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(MacroTrust, ConfirmationIsKeptPerContentAcrossRuns)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "macro_trust.txt").string());
    CMacroVector macro;
    macro.m_name = wxT("M");
    CMacroObject app(MACRO_APP);
    app.m_stringParams = {wxT("/usr/bin/true")};
    macro.m_steps = {app};
    const std::string fingerprint = MacroListFingerprint({macro});
    {
        // The first store is gone at the end of this block, so the second one can know the
        // fingerprint only from the file.
        CMacroTrustStore store(path);
        EXPECT_FALSE(store.IsTrusted(fingerprint));
        EXPECT_TRUE(store.Remember(fingerprint));
    }
    CMacroTrustStore again(path);
    EXPECT_TRUE(again.IsTrusted(fingerprint));
    // Any change of the content is another file: not confirmed.
    macro.m_steps[0].m_stringParams[0] = wxT("/usr/bin/false");
    // The store object is the same and only one parameter text differs, so the answer changes
    // because the fingerprint does.
    EXPECT_FALSE(again.IsTrusted(MacroListFingerprint({macro})));
    // Nothing but the store is left in its folder (no temporary copy).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // A damaged file confirms nothing and does not crash.
    {
        std::ofstream out((dir.Path() / "bad.txt").string(), std::ios::binary);
        // The first line is too short. The second has the 64 characters of a SHA-256 in hex, but g
        // is no hex digit, so the length alone must not be enough.
        out << "zz\n" << std::string(64, 'g') << "\n";
    }
    CMacroTrustStore bad(wxString::FromUTF8((dir.Path() / "bad.txt").string()));
    EXPECT_FALSE(bad.IsTrusted(std::string(64, 'g')));
}

// For some kinds the parameters decide. A general step is guarded when its first integer is 2, 5
// or 8 but not for 0 or 4; a stimulator step when its second integer is 2 but not for 3. A
// stimulator step with one integer only has no second to look at and counts as unguarded.
TEST(MacroTrust, GuardedStepKinds)
{
    const struct
    {
        int kind;
        std::vector<int32_t> ints;
        bool guarded;
    } cases[] = {{MACRO_APP, {}, true},         {MACRO_KEYBOARD, {0, 0, 0}, true}, {MACRO_GENERAL, {2, 0}, true},
                 {MACRO_GENERAL, {5, 0}, true}, {MACRO_GENERAL, {8, 1}, true},     {MACRO_GENERAL, {0}, false},
                 {MACRO_GENERAL, {4}, false},   {MACRO_WAIT, {0, 0}, false},       {MACRO_MESSAGE, {0, 0}, false},
                 {MACRO_LSL_MESSAGE, {}, true}, {MACRO_STIMULATOR, {0, 2, 0}, true}, {MACRO_STIMULATOR, {0, 3, 1}, false},
                 {MACRO_STIMULATOR, {0}, false}, {MACRO_DIGITAL_OUTPUT, {1, 0}, false}, {MACRO_GAS_SWITCHER, {1, 0}, false}};
    for (const auto& c : cases)
    {
        CMacroObject step(c.kind);
        step.m_intParams = c.ints;
        // The message prints -1 for a step without integers, since ints[0] may not be read from an
        // empty vector.
        EXPECT_EQ(IsGuardedMacroStep(step), c.guarded) << c.kind << " " << (c.ints.empty() ? -1 : c.ints[0]);
    }
}

TEST(MacroPaths, FileStepsStayInsideTheirFolders)
{
    CTempDir dir;
    fs::create_directories(dir.Path() / "data" / "sub");
    fs::create_directories(dir.Path() / "elsewhere");
    // The link lies inside the data folder by name but leads out of it, so a comparison of path
    // texts alone would let it pass.
    fs::create_symlink(dir.Path() / "elsewhere", dir.Path() / "data" / "link");
    const wxString data = wxString::FromUTF8((dir.Path() / "data").string());
    const std::vector<wxString> roots = {data};
    // The temporary folder may itself be reached through links. Results come back resolved, so the
    // expected paths are built on the resolved folder.
    const std::string real = fs::canonical(dir.Path() / "data").string();

    // Neither this file nor sub/a.jpg exists: a file may be new, but its folder must be there, as
    // nofolder/x.kymdata shows below.
    EXPECT_EQ(ConfineMacroFile(wxT("run1.kymdata"), data, roots), wxString::FromUTF8(real + "/run1.kymdata"));
    EXPECT_EQ(ConfineMacroFile(wxT("sub/a.jpg"), data, roots), wxString::FromUTF8(real + "/sub/a.jpg"));
    EXPECT_EQ(ConfineMacroFile(wxT("../escape.kymdata"), data, roots), wxT(""));
    // This path starts in a permitted folder and climbs out later, so the whole path has to be
    // resolved before it is judged.
    EXPECT_EQ(ConfineMacroFile(wxT("sub/../../escape.kymdata"), data, roots), wxT(""));
    EXPECT_EQ(ConfineMacroFile(wxT("/etc/passwd"), data, roots), wxT(""));
    EXPECT_EQ(ConfineMacroFile(wxT("link/x.kymdata"), data, roots), wxT(""));
    EXPECT_EQ(ConfineMacroFile(wxT("nofolder/x.kymdata"), data, roots), wxT(""));
    // Without a base folder a relative name is refused rather than looked up in the working
    // directory.
    EXPECT_EQ(ConfineMacroFile(wxT("x.kymdata"), wxT(""), roots), wxT(""));
    // A file that is a link to somewhere else counts where it points.
    fs::create_symlink(dir.Path() / "elsewhere" / "t.kymdata", dir.Path() / "data" / "t.kymdata");
    {
        std::ofstream((dir.Path() / "elsewhere" / "t.kymdata").string()) << "x";
    }
    EXPECT_EQ(ConfineMacroFile(wxT("t.kymdata"), data, roots), wxT(""));

    EXPECT_EQ(ConfineMacroFolder(wxT("sub"), data, roots), wxString::FromUTF8(real + "/sub"));
    // The root itself counts as inside, and an absolute path is accepted when it leads there.
    EXPECT_EQ(ConfineMacroFolder(data, data, roots), wxString::FromUTF8(real));
    EXPECT_EQ(ConfineMacroFolder(wxT(".."), data, roots), wxT(""));
    EXPECT_EQ(ConfineMacroFolder(wxT("link"), data, roots), wxT(""));
    EXPECT_EQ(ConfineMacroFolder(wxT("/tmp"), data, roots), wxT(""));
}

}  // namespace MacroTrustTestFile
