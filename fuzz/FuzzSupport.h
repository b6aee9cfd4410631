#pragma once
// What every fuzz target shares: the toolkit's base services started once, a
// private temporary folder that the reader works in (checked after every call
// for anything written outside it, emptied before the next input), and the
// "member bundle" form in which an input names the members of a zip container
// that the target builds with correct checksums, so that mutations reach the
// member readers instead of ending at the archive's checks.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vgf::fuzz
{
// Starts the toolkit (its GUI part too when a display is there, else its base
// services), the C locale, and a log and an assertion handler that suit a
// fuzzer: log messages are dropped, a failed toolkit assertion aborts with its
// text (it is a fault of the caller).
void Init();

// Gives up with a message on standard error: the fuzzer or the replay records
// the input as a finding.
[[noreturn]] void Fail(const std::string& what);

// A private temporary folder for one process (below $VGF_FUZZ_TMPDIR, else
// /dev/shm when writable, else the temporary folder). Its layout is fixed: the reader's
// folders lie three levels below the root, so that a write through ".." or an
// escape of a few levels lands in a place the check sees. HOME and the XDG
// folders point inside it, so that nothing the reader derives from them leaves
// it either.
class CFuzzFolder
{
public:
    static CFuzzFolder& Get();

    // The folder the reader is told to work in ("work"), and the one inputs are
    // written to ("input").
    const std::filesystem::path& Work() const { return m_work; }
    const std::filesystem::path& Input() const { return m_input; }
    wxString WorkPath() const;

    // Writes the bytes as a file below "input" and returns its path.
    wxString WriteInput(const std::string& name, const uint8_t* data, size_t size);
    wxString WriteInput(const std::string& name, const std::string& bytes);

    // Fails when anything appeared outside the reader's folders.
    void CheckNothingOutside() const;
    // Fails when a file below Work() lies outside every one of the allowed sub-folders
    // (relative paths; "" allows the work folder's own files).
    void CheckWritesOnlyIn(const std::vector<std::string>& allowed) const;
    // Empties "input" (and "work" unless kept) for the next input.
    void Clean(bool keepWork = false);

    ~CFuzzFolder();
    CFuzzFolder(const CFuzzFolder&) = delete;
    CFuzzFolder& operator=(const CFuzzFolder&) = delete;

private:
    CFuzzFolder();
    std::filesystem::path m_root, m_level, m_work, m_input, m_home;
};

// Runs after every call of a reader: nothing outside the private folder, then
// the folder emptied ("work" kept for a reader that lives through the run).
void AfterCall(bool keepWork = false);

// A member bundle: members given as a line "@@ <name>" followed by the member's
// bytes up to the next line that starts with "@@ " (the line end before it
// belongs to the separator). Bytes before the first such line form a member
// named `firstName` (none when empty).
using CMembers = std::vector<std::pair<std::string, std::string>>;
CMembers SplitBundle(const uint8_t* data, size_t size, const std::string& firstName);
std::string JoinBundle(const CMembers& members);

// A zip container of the members (deflated), with the decimal CRC-32 total of
// the members as its comment, as the program's containers carry it.
std::string ZipOf(const CMembers& members);
// The members of a zip container, each read up to `limit` bytes; false when the
// container does not read or a member is larger than `limit`.
bool UnzipMembers(const std::string& zip, CMembers& members, size_t limit);

// True when the zip's members inflate to more than `limit` bytes together (or it
// does not read as a zip). Inputs that large are not tried: the fuzzing budget
// goes to parsing, and the size limits of the containers are tested by their
// own fixtures with generators.
bool InflatesBeyond(const uint8_t* data, size_t size, size_t limit);
// The limit the targets of whole containers use.
constexpr size_t MAX_INFLATED_BYTES = size_t{4} << 20;
} // namespace vgf::fuzz
