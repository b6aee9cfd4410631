#include "document/CrashDataCollector.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "data/BlockMembers.h"
#include "data/ParallelZipMembers.h"
#include "data/MemberText.h"
#include "document/DocumentContainer.h"
#include "foundation/Extended80.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"
#include "foundation/Folders.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

namespace
{
constexpr size_t CRASH_COPY_CHUNK = 65536;

// Size of a plain file (links are not followed); -1 for anything else.
int64_t PlainFileSize(const wxString& path)
{
    struct stat st {};
    if (lstat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

// The plain files (or folders) directly in a folder, sorted.
std::vector<wxString> Entries(const wxString& folder, int flags)
{
    std::vector<wxString> names;
    if (!wxDir::Exists(folder))
        return names;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return names;
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, flags | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The document members of a settings container, in its order; false when it
// cannot be read.
bool ReadSettingsMembers(const std::string& container, std::vector<std::pair<wxString, std::string>>& members)
{
    members.clear();
    if (container.empty())
        return false;
    wxMemoryInputStream in(container.data(), container.size());
    wxZipInputStream zip(in);
    std::set<wxString> names;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        const wxString name = entry->GetInternalName();
        const CMemberName member = CDocumentContainer::ClassifyMemberName(name);
        // Blocks, media and macro files come from the buffer folder itself.
        if (member.refused || member.member == EContainerMember::BLOCKS ||
            member.member == EContainerMember::MEDIA || member.member == EContainerMember::MACRO_FILES ||
            member.member == EContainerMember::UNKNOWN || !names.insert(name).second)
            continue;
        std::string bytes;
        if (!CMemberText::ReadBytes(zip, bytes, CMemberText::MAX_MEMBER_BYTES) ||
            zip.GetLastError() == wxSTREAM_READ_ERROR)
            return false;
        members.emplace_back(name, std::move(bytes));
    }
    return zip.GetLastError() == wxSTREAM_EOF;
}

// The first `size` bytes of a file; false when it does not open or is shorter.
bool ReadSmallFile(const wxString& path, int64_t size, std::string& text)
{
    wxLogNull quiet;
    wxFFile file(path, "rb");
    if (!file.IsOpened() || size < 0)
        return false;
    text.resize(static_cast<size_t>(size));
    return file.Read(text.data(), text.size()) == text.size();
}

// Whole samples a buffer file holds, -1 when it has not even a whole header.
int64_t WholeSamples(int64_t size)
{
    if (size < CDataChannel::BUFFER_FILE_HEADER_SIZE)
        return -1;
    return (size - CDataChannel::BUFFER_FILE_HEADER_SIZE) / EXTENDED80_SIZE;
}

class CCollector
{
public:
    CCollector(wxZipOutputStream& zip, const wxString& folder, const CArchiveProgress& progress,
               CCrashDataCollector::CResult& result)
        : m_writer(zip), m_folder(folder), m_progress(progress), m_result(result)
    {
    }

    bool Run(const std::vector<std::pair<wxString, std::string>>& settings)
    {
        // A document member the interrupted run left in the buffer folder (its
        // acquisition settings, written when a recording stopped) is newer than
        // the one of the settings it started with: it takes that one's place.
        std::map<wxString, int64_t> topLevel = TopLevelFiles();
        for (const auto& [name, bytes] : settings)
        {
            const auto own = topLevel.find(name);
            const bool ok = own != topLevel.end() ? TopLevelMember(name, own->second) : Step() && Member(name, bytes);
            if (own != topLevel.end())
                topLevel.erase(own);
            if (!ok)
                return false;
        }
        for (const auto& [name, size] : topLevel)
            if (!TopLevelMember(name, size))
                return false;
        if (!Blocks() || !FolderFiles(MEDIA_FOLDER) || !FolderFiles(MACRO_FILE))
            return false;
        return m_writer.Finish(EContainerUse::DATA_FILE);
    }

private:
    bool Step()
    {
        if (m_progress && !m_progress(++m_step))
        {
            m_result.cancelled = true;
            return false;
        }
        return true;
    }

    bool Member(const wxString& name, const std::string& bytes)
    {
        if (!m_names.insert(name).second)
            return true;   // the first one stays: a reader refuses a member given twice
        return m_writer.WriteMember(name, bytes.data(), bytes.size());
    }

    // Copies the first `length` bytes of the file; a file that does not open is
    // left out (it is then reported as missing).
    bool FileMember(const wxString& name, const wxString& source, const wxString& relative, int64_t length)
    {
        wxLogNull quiet;
        wxFFile file(source, "rb");
        if (!file.IsOpened() || !m_names.insert(name).second)
            return true;
        if (!m_writer.BeginMember(name))
            return false;
        std::vector<char> buffer(CRASH_COPY_CHUNK);
        int64_t left = length;
        while (left > 0)
        {
            const size_t want = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
            const size_t got = file.Read(buffer.data(), want);
            m_writer.Stream().Write(buffer.data(), got);
            if (!m_writer.Stream().IsOk())
                return false;
            left -= static_cast<int64_t>(got);
            if (got < want)
                break;
        }
        if (!m_writer.EndMember())
            return false;
        if (left > 0)
            m_result.partial.push_back(relative);   // the file shrank while it was read
        m_result.packed.insert(relative);
        return true;
    }

    // Document members lying directly in the buffer folder (the audit trail,
    // the acquisition settings of the last recording) and their sizes. Acquisition
    // settings that do not read (cut short by the crash) are left out.
    std::map<wxString, int64_t> TopLevelFiles() const
    {
        std::map<wxString, int64_t> files;
        for (const wxString& name : Entries(m_folder, wxDIR_FILES))
        {
            const CMemberName member = CDocumentContainer::ClassifyMemberName(name);
            if (member.refused || member.kind < 0 || member.member == EContainerMember::BLOCKS)
                continue;
            const wxString path = JoinPath(m_folder, name);
            const int64_t size = PlainFileSize(path);
            if (size < 0 || static_cast<uint64_t>(size) > CMemberText::MAX_MEMBER_BYTES)
                continue;
            if (member.member == EContainerMember::ACQ_SETTINGS && !ReadsAsAcquisitionSettings(path, size))
                continue;
            files.emplace(name, size);
        }
        return files;
    }

    static bool ReadsAsAcquisitionSettings(const wxString& path, int64_t size)
    {
        std::string text;
        if (!ReadSmallFile(path, size, text))
            return false;
        wxMemoryInputStream in(text.data(), text.size());
        CAcquisitionSettings settings;
        return settings.ReadSettings(in) == 0;
    }

    bool TopLevelMember(const wxString& name, int64_t size)
    {
        return Step() && FileMember(name, JoinPath(m_folder, name), name, size);
    }

    bool Blocks()
    {
        // Block folders by number; gaps (a block deleted during the run) close up.
        std::map<long, wxString> folders;
        for (const wxString& name : Entries(m_folder, wxDIR_DIRS))
        {
            long number = 0;
            if (name.StartsWith("blk") && name.Mid(3).ToLong(&number) && number >= 0 &&
                wxString::Format("blk%ld", number) == name && number < CBlockMembers::MAX_BLOCKS)
                folders.emplace(number, name);
        }
        int32_t next = 0;
        for (const auto& [number, name] : folders)
        {
            const bool taken = Block(name, next);
            if (m_result.cancelled || m_failed)
                return false;
            if (taken)
                ++next;
        }
        return true;
    }

    // One block folder as block `target`; false when the block was left out
    // (no readable settings) or the archive failed (m_failed).
    bool Block(const wxString& source, int32_t target)
    {
        const wxString folder = JoinPath(m_folder, source);
        const wxString prefix = wxString::Format("blk%d/", target);
        std::string settingsText;
        const int64_t settingsSize = PlainFileSize(JoinPath(folder, BLK_SETTING_FILE));
        if (settingsSize < 0 || static_cast<uint64_t>(settingsSize) > CBlockMembers::MAX_TEXT_MEMBER_BYTES ||
            !ReadSmallFile(JoinPath(folder, BLK_SETTING_FILE), settingsSize, settingsText))
            return false;
        CAcquisitionSettings settings;
        {
            wxMemoryInputStream in(settingsText.data(), settingsText.size());
            if (settings.ReadSettings(in) != 0)
                return false;
        }
        // Channel files: only whole samples are taken.
        std::vector<std::pair<wxString, int64_t>> channels;
        int64_t largest = 0;
        for (const wxString& name : Entries(folder, wxDIR_FILES))
        {
            int32_t block = 0, channel = -1;
            CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
            wxString file;
            if (!CBlockMembers::ParseMemberName("blk0/" + name, block, kind, file, channel) ||
                kind != CBlockMembers::MEMBER_CHANNEL)
                continue;
            const int64_t size = PlainFileSize(JoinPath(folder, name));
            const int64_t samples = WholeSamples(size);
            if (size >= 0 && (samples < 0 || size != CDataChannel::BUFFER_FILE_HEADER_SIZE + samples * EXTENDED80_SIZE))
                m_result.partial.push_back(source + "/" + name);
            if (samples < 0)
                continue;
            largest = std::min(std::max(largest, samples), CDataChannel::MAX_SAMPLE_COUNT);
            channels.emplace_back(name, samples);
        }
        // A block of an opened data file: the channel files it left in that file
        // (when the folder has none of that name) are copied from there.
        std::vector<std::pair<wxString, CArchivedMember>> archived;
        CBlockMembers::CArchivedChannels list;
        if (CBlockMembers::ReadArchivedChannels(folder, list))
        {
            const std::vector<CArchivedMember> found = CBlockMembers::FindArchivedChannels(list);
            for (size_t i = 0; i < list.files.size(); ++i)
            {
                const wxString& name = list.files[i].name;
                if (std::any_of(channels.begin(), channels.end(), [&](const auto& c) { return c.first == name; }) ||
                    std::any_of(archived.begin(), archived.end(), [&](const auto& a) { return a.first == name; }))
                    continue;
                if (!found[i].entry)
                {
                    m_result.missing.push_back(source + "/" + name);
                    continue;
                }
                archived.emplace_back(name, found[i]);
                const int64_t samples = WholeSamples(static_cast<int64_t>(list.files[i].size));
                largest = std::min(std::max(largest, samples), CDataChannel::MAX_SAMPLE_COUNT);
            }
            m_result.packed.insert(source + "/" + CBlockMembers::ARCHIVED_CHANNELS_FILE);
        }
        // The settings were stored when the recording began: the samples that
        // reached the disk since then count.
        if (settings.GetPointCount() < largest)
            settings.SetPointCount(static_cast<int32_t>(largest));
        wxMemoryOutputStream bytes;
        if (settings.WriteSettings(bytes, -1.0, 0, 0) != 0)
            return false;
        std::string text(bytes.GetLength(), '\0');
        bytes.CopyTo(text.data(), text.size());

        if (!Step() || !Member(prefix + BLK_SETTING_FILE, text))
            return Failed();
        m_result.packed.insert(source + "/" + BLK_SETTING_FILE);
        for (const wxString* name : {&MARKS_FILE, &ARTIFACTS_FILE, &DATA_TXT_FILE, &VIDEO_FILE, &VIDEOCAPTURE_FILE})
        {
            const int64_t size = PlainFileSize(JoinPath(folder, *name));
            if (size >= 0 && (!Step() || !FileMember(prefix + *name, JoinPath(folder, *name), source + "/" + *name, size)))
                return Failed();
        }
        if (!ChannelMembers(folder, source, prefix, channels))
            return Failed();
        for (const auto& [name, member] : archived)
        {
            if (!Step())
                return Failed();
            if (!ArchivedMember(prefix + name, member))
            {
                if (m_failed)
                    return Failed();
                m_result.missing.push_back(source + "/" + name);
            }
        }
        return true;
    }

    // The channel files, whole samples only, deflated side by side as a save
    // deflates them: they are nearly all of the bytes. A file that does not
    // open is left out (it is then reported as missing).
    bool ChannelMembers(const wxString& folder, const wxString& source, const wxString& prefix,
                        const std::vector<std::pair<wxString, int64_t>>& channels)
    {
        std::vector<CParallelZipMembers::CJob> jobs;
        for (const auto& [name, samples] : channels)
        {
            const wxString path = JoinPath(folder, name);
            wxLogNull quiet;
            if (!wxFFile(path, "rb").IsOpened() || !m_names.insert(prefix + name).second)
                continue;
            CParallelZipMembers::CJob job{prefix + name, path, {}};
            job.length = CDataChannel::BUFFER_FILE_HEADER_SIZE + samples * EXTENDED80_SIZE;
            jobs.push_back(job);
        }
        const int32_t written = CParallelZipMembers::Write(
            m_writer.Zip(), jobs, m_writer.CrcTotal(), 0, CParallelZipMembers::MemoryBudget(), {},
            [this] { return Step(); });
        if (written != vgf::RESULT_OK)
            return false;
        for (const CParallelZipMembers::CJob& job : jobs)
        {
            const wxString relative = source + "/" + job.memberName.AfterFirst('/');
            // The file shrank after it was listed: what was there went in.
            if (PlainFileSize(job.path) < job.length)
                m_result.partial.push_back(relative);
            m_result.packed.insert(relative);
        }
        return true;
    }

    // Copies a channel file's member from the data file the block was opened
    // from, checked against its CRC-32 first; false when it does not read back
    // as it was (it is then missing), or the archive failed (m_failed).
    bool ArchivedMember(const wxString& name, const CArchivedMember& member)
    {
        if (!m_names.insert(name).second)
            return true;
        const CParallelZipMembers::CJob job{name, wxString(), member};
        const int32_t copied = CParallelZipMembers::CopyArchived(m_writer.Zip(), job, m_writer.CrcTotal(), true);
        if (copied == vgf::ERR_OPEN_FILE_WRITE || !m_writer.Zip().IsOk())
            m_failed = true;
        return copied == vgf::RESULT_OK;
    }

    bool Failed()
    {
        m_failed = !m_result.cancelled;
        return false;
    }

    bool FolderFiles(const wxString& folderName)
    {
        const wxString folder = JoinPath(m_folder, folderName);
        for (const wxString& name : Entries(folder, wxDIR_FILES))
        {
            wxString path;
            if (!CDocumentContainer::JoinFolderMemberPath(folder, name, path))
                continue;
            const int64_t size = PlainFileSize(path);
            if (size < 0)
                continue;
            const wxString member = folderName + "/" + name;
            if (!Step() || !FileMember(member, path, member, size))
                return false;
        }
        return true;
    }

    CContainerWriter m_writer;
    wxString m_folder;
    const CArchiveProgress& m_progress;
    CCrashDataCollector::CResult& m_result;
    std::set<wxString> m_names;
    int32_t m_step = 0;
    bool m_failed = false;
};
} // namespace

bool CCrashDataCollector::IsUsableSettingsContainer(const std::string& settingsContainer)
{
    std::vector<std::pair<wxString, std::string>> members;
    wxLogNull quiet;
    if (!ReadSettingsMembers(settingsContainer, members))
        return false;
    bool views = false, acquisition = false;
    for (const auto& member : members)
    {
        views = views || member.first == VIEWS_FILE;
        acquisition = acquisition || member.first == ACQ_SETTING_FILE;
    }
    return views && acquisition;
}

CCrashDataCollector::CResult CCrashDataCollector::Write(wxOutputStream& out, const wxString& bufferFolder,
                                                        const std::string& settingsContainer,
                                                        const CArchiveProgress& progress)
{
    CResult result;
    std::vector<std::pair<wxString, std::string>> settings;
    wxLogNull quiet;
    if (!ReadSettingsMembers(settingsContainer, settings))
        return result;
    wxZipOutputStream zip(out);
    CCollector collector(zip, bufferFolder, progress, result);
    result.complete = collector.Run(settings) && out.IsOk();
    return result;
}
