/*
 * Prepares the process a fuzz target runs in, polices the private folder tree its reader works in,
 * and converts between byte strings, lists of named members and zip archives. Init comes first: it
 * starts the toolkit, sends failed assertions to Fail and creates the folder, whose constructor
 * redirects the home variables. A target then writes its input, calls the reader and ends with
 * AfterCall, which has to check the tree before emptying it. The checks return nothing, because a
 * violation aborts the process through Fail.
 */
#include "FuzzSupport.h"

#include "foundation/Crc32.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vgf::fuzz
{
namespace
{
void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    Fail("toolkit assertion at " + file.utf8_string() + ":" + std::to_string(line) + " in " + func.utf8_string() +
         ": " + cond.utf8_string() + " " + msg.utf8_string());
}

// Lists direct children by bare name. A folder that cannot be opened gives an empty set instead of
// an exception, so a missing level also differs from the set a check expects.
std::set<std::string> Entries(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

// The names are collected before the first removal, so nothing is deleted under a running
// directory iterator. The folder itself stays.
void EmptyFolder(const fs::path& folder)
{
    std::error_code ec;
    for (const std::string& name : Entries(folder))
        fs::remove_all(folder / name, ec);
}

// The trailing space is part of the mark: a line "@@x" is ordinary member data.
const std::string SEPARATOR = "@@ ";
} // namespace

void Init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A font description in the display settings that does not parse falls
    // back to the system's font, which only the GUI toolkit knows: with a
    // display (scripts/fuzz and the tests run under Xvfb) the GUI toolkit is
    // started, without one only the base services.
    if (std::getenv("DISPLAY"))
    {
        // Static, because the toolkit may go on using the arguments after this function has
        // returned.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        // A busy display server now and then refuses a new connection: tried again.
        for (int attempt = 1;; ++attempt)
        {
            // wxEntryStart takes the application object over and disposes of it when it fails, so
            // each attempt needs a new one.
            wxApp::SetInstance(new wxApp);
            bool started = false;
            {
                wxLogNull quiet;
                started = wxEntryStart(argc, argv);
            }
            if (started)
                break;
            // The twentieth failure gives up before sleeping, so a dead display costs 19 pauses,
            // about 9.5 seconds.
            if (attempt == 20)
                Fail("the toolkit did not start on the display");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        // wxEntryStart does not run the application's own initialisation, and no main loop follows
        // that would.
        if (!wxTheApp->CallOnInit())
            Fail("the toolkit did not start on the display");
    }
    else
    {
        // Static, because the destructor of wxInitializer shuts the base services down again.
        static wxInitializer toolkit;
        if (!toolkit.IsOk())
            Fail("the toolkit's base services did not start");
    }
    // Set after the toolkit's start, which may take the locale from the environment.
    std::setlocale(LC_ALL, "C");
    wxLog::EnableLogging(false);
    wxSetAssertHandler(AbortOnAssert);
    // Creates the folder now, so that the environment variables are in place before a reader runs.
    CFuzzFolder::Get();
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "FUZZ FAULT: %s\n", what.c_str());
    std::fflush(stderr);
    // abort runs no static destructors, so the private folder of a failing run stays on disk.
    std::abort();
}

CFuzzFolder& CFuzzFolder::Get()
{
    static CFuzzFolder folder;
    return folder;
}

CFuzzFolder::CFuzzFolder()
{
    // The readers make and remove many small files per input: in memory (when
    // the machine has a tmpfs at /dev/shm) that costs no disk time.
    fs::path base = fs::temp_directory_path();
    if (const char* chosen = std::getenv("VGF_FUZZ_TMPDIR"))
        base = chosen;
    else if (access("/dev/shm", W_OK | X_OK) == 0)
        base = "/dev/shm";
    // mkdtemp writes the chosen name over the X's, which is why the string must be writable and is
    // the root's path afterwards.
    std::string pattern = (base / "vgf-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        Fail("no temporary folder");
    m_root = pattern;
    m_level = m_root / "a" / "b" / "c";
    m_work = m_level / "work";
    m_input = m_level / "input";
    m_home = m_level / "home";
    for (const fs::path& p : {m_work, m_input, m_home})
        fs::create_directories(p);
    const std::string home = m_home.string();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("VGF_WORKING_FOLDER", m_work.string().c_str(), 1);
}

CFuzzFolder::~CFuzzFolder()
{
    // The error code keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

wxString CFuzzFolder::WorkPath() const
{
    return wxString::FromUTF8(m_work.string());
}

wxString CFuzzFolder::WriteInput(const std::string& name, const uint8_t* data, size_t size)
{
    const fs::path path = m_input / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test, since a full disk may show only when the buffered bytes are flushed.
    out.close();
    if (!out)
        Fail("the input cannot be written: " + path.string());
    return wxString::FromUTF8(path.string());
}

wxString CFuzzFolder::WriteInput(const std::string& name, const std::string& bytes)
{
    return WriteInput(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void CFuzzFolder::CheckNothingOutside() const
{
    // The upper levels must match exactly, so a removed folder fails as well as an added file. For
    // example, "../../../x" written from "work" lands in "a", whose entries are then {"b", "x"}
    // instead of {"b"}.
    const std::set<std::string> a{"a"}, b{"b"}, c{"c"}, level{"work", "input", "home"};
    if (Entries(m_root) != a || Entries(m_root / "a") != b || Entries(m_root / "a" / "b") != c)
        Fail("a file was written outside the reader's folder, below " + m_root.string());
    for (const std::string& name : Entries(m_level))
        if (!level.count(name))
            Fail("a file was written beside the reader's folder: " + (m_level / name).string());
}

void CFuzzFolder::CheckWritesOnlyIn(const std::vector<std::string>& allowed) const
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(m_work, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec))
    {
        // is_directory follows links, so a link to a folder must be let through to the check
        // below. Real folders, even empty ones outside the allowed list, are passed over.
        if (it->is_directory() && !it->is_symlink())
            continue;
        const std::string relative = it->path().lexically_relative(m_work).generic_string();
        bool inside = false;
        for (const std::string& folder : allowed)
        {
            // With "media" allowed, "media/x" passes and "media2/x" does not, thanks to the added
            // slash. The empty name admits only paths without a slash.
            if (folder.empty())
                inside = inside || relative.find('/') == std::string::npos;
            else
                inside = inside || relative.rfind(folder + "/", 0) == 0;
        }
        // A link is refused even in an allowed folder, because what is written through it can land
        // elsewhere.
        if (!inside || it->is_symlink())
            Fail("the reader wrote where it should not: " + it->path().string());
    }
}

void CFuzzFolder::Clean(bool keepWork)
{
    EmptyFolder(m_input);
    if (!keepWork)
        EmptyFolder(m_work);
    EmptyFolder(m_home);
}

void AfterCall(bool keepWork)
{
    CFuzzFolder& folder = CFuzzFolder::Get();
    folder.CheckNothingOutside();
    folder.Clean(keepWork);
}

// For example, "@@ a\nxy\n@@ b" has separators at 0 and 8 and gives ("a", "xy") and ("b", ""). The
// line end at 7 belongs to neither member. Duplicate and empty names are kept as they come.
CMembers SplitBundle(const uint8_t* data, size_t size, const std::string& firstName)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Where each separator line starts.
    std::vector<size_t> starts;
    // A separator at the very start has no line end before it, so the search below cannot find it.
    if (text.rfind(SEPARATOR, 0) == 0)
        starts.push_back(0);
    for (size_t at = text.find("\n" + SEPARATOR); at != std::string::npos; at = text.find("\n" + SEPARATOR, at + 1))
        starts.push_back(at + 1);
    // A member's bytes end before the line end of the next separator.
    const auto bodyEnd = [&](size_t k) { return k + 1 < starts.size() ? starts[k + 1] - 1 : text.size(); };

    CMembers members;
    const size_t prefixEnd = starts.empty() ? text.size() : (starts[0] == 0 ? 0 : starts[0] - 1);
    if (prefixEnd > 0 && !firstName.empty())
        members.emplace_back(firstName, text.substr(0, prefixEnd));
    for (size_t k = 0; k < starts.size(); ++k)
    {
        const size_t nameStart = starts[k] + SEPARATOR.size();
        const size_t end = bodyEnd(k);
        size_t nameEnd = text.find('\n', nameStart);
        if (nameEnd == std::string::npos || nameEnd > end)
            nameEnd = end;
        std::string name = text.substr(nameStart, nameEnd - nameStart);
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
        // A name that ends the input has no line end to skip; the minimum then gives an empty
        // body.
        const size_t bodyStart = std::min(end, nameEnd + 1);
        members.emplace_back(std::move(name), text.substr(bodyStart, end - bodyStart));
    }
    return members;
}

// Reverses SplitBundle as long as no body contains a line starting with the separator, since
// nothing is escaped.
std::string JoinBundle(const CMembers& members)
{
    std::string text;
    for (size_t i = 0; i < members.size(); ++i)
    {
        if (i > 0)
            text += '\n';
        text += SEPARATOR + members[i].first + '\n' + members[i].second;
    }
    return text;
}

std::string ZipOf(const CMembers& members)
{
    wxMemoryOutputStream memory;
    uint32_t total = 0;
    {
        // Names go into the archive byte for byte, valid UTF-8 or not: one
        // byte, one character of Latin-1, and back.
        wxZipOutputStream zip(memory, 6, wxConvISO8859_1);
        for (const auto& [name, bytes] : members)
        {
            // The zip stream takes ownership of the entry in PutNextEntry, so it is not deleted
            // here.
            auto* entry = new wxZipEntry(wxString(name.data(), wxConvISO8859_1, name.size()));
            zip.PutNextEntry(entry);
            zip.Write(bytes.data(), bytes.size());
            zip.CloseEntry();
            // A sum of the separate checksums, wrapping at 32 bits, not one checksum over all the
            // bytes.
            total += Crc32(0, bytes.data(), bytes.size());
        }
        // The archive comment is stored at the end of a zip, so it can be set after the members
        // but must precede Close.
        zip.SetComment(wxString::Format("%u", total));
        zip.Close();
    }
    std::string out(memory.GetSize(), '\0');
    memory.CopyTo(out.data(), out.size());
    return out;
}

// The limit holds for each member alone. When this returns false, `members` still holds the ones
// read before the failure.
bool UnzipMembers(const std::string& bytes, CMembers& members, size_t limit)
{
    wxLogNull quiet;
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    wxZipInputStream zip(memory);
    members.clear();
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        if (entry->IsDir())
            continue;
        std::string body;
        char buffer[4096];
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
        {
            body.append(buffer, zip.LastRead());
            if (body.size() > limit)
                return false;
        }
        members.emplace_back(entry->GetInternalName().utf8_string(), std::move(body));
    }
    // Running out of entries cleanly leaves the end-of-file state; another state means the archive
    // broke off or was damaged.
    return zip.GetLastError() == wxSTREAM_EOF;
}

// Counts the bytes really inflated, not the sizes the headers claim, and adds them up over the
// entries. Nothing is kept, and the count stops at the first piece beyond the limit; a total equal
// to the limit is still within it.
bool InflatesBeyond(const uint8_t* data, size_t size, size_t limit)
{
    wxLogNull quiet;
    wxMemoryInputStream memory(data, size);
    wxZipInputStream zip(memory);
    size_t total = 0;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        char buffer[16384];
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
        {
            total += zip.LastRead();
            if (total > limit)
                return true;
        }
    }
    return false;
}
} // namespace vgf::fuzz
