/*
 * Builds the zip container member by member and checks the names, head keys and comment when one
 * is read back. CContainerWriter sends single members through one gathered stream and folder files
 * through parallel jobs. Both routes add to the same running CRC total and keep any failure in one
 * flag until Finish sets the comment and closes the zip. CDocumentContainer answers from one
 * static table, which decides the members of a use, their order and how a name from an archive is
 * classified. CDocumentKeys writes and reads the words in front of the views, and the view count
 * must come last there.
 */
#include "document/DocumentContainer.h"

#include "data/BlockMembers.h"
#include "data/ParallelZipMembers.h"
#include "data/ZipMemberStream.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"
#include "foundation/ZipMemberName.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/zipstrm.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

namespace
{
// More words than this before "NUM_VIEWS" is not a document header.
constexpr int32_t MAX_KEY_WORDS = 10000;

// Stands in the table's name column for the block members. ClassifyMemberName passes over that row
// when it compares whole names, as real block names go on after this prefix.
const wxString BLOCKS_PREFIX = wxT("blk");

// The keys of "Views.txt" as written (key word, one blank, the value).
const wxString KEY_DISPLAY_START = wxT("DISPLAY_START: ");
const wxString KEY_TOOLBAR = wxT("TOOLBAR_VISIBLE_SETTINGS: ");
const wxString KEY_VOLTMETER = wxT("VOLTMETER_PANEL_SIZE: ");
const wxString KEY_SPIRO = wxT("SPIRO_CAL_EXPORT_INDICES: ");
const wxString KEY_ECG = wxT("ECG_CAL_EXPORT_INDICES: ");
const wxString KEY_BP = wxT("BP_CAL_EXPORT_INDICES: ");
const wxString KEY_PEAK = wxT("PEAK_CAL_EXPORT_INDICES: ");
const wxString KEY_CURRENT_VIEW = wxT("CURRENT_VIEW_INDEX: ");
const wxString KEY_FILE_TIME_MODE = wxT("FILE_TIME_MODE: ");
const wxString KEY_NUM_VIEWS = wxT("NUM_VIEWS ");

// A key as the reader looks for it: the key word without its blank.
wxString Word(const wxString& key) { return key.BeforeLast(' '); }

// Takes a plain decimal number with an optional minus: "-12" gives -12, while "", "-", "+5" and
// "12x" are refused. On a refusal `value` may already hold the digits read so far, so use it only
// after true.
bool ParseCount(const wxString& word, int64_t& value)
{
    wxString digits = word;
    bool negative = false;
    if (digits.StartsWith("-"))
    {
        negative = true;
        digits = digits.Mid(1);
    }
    // Ten digits reach 9999999999 at most, so the sum below can't overflow 64 bits and the caller
    // can test the range before it narrows the number.
    if (digits.empty() || digits.length() > 10)
        return false;
    value = 0;
    for (const wxUniChar c : digits)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c.GetValue() - '0');
    }
    if (negative)
        value = -value;
    return true;
}
} // namespace

const wxString CDocumentContainer::END_MAIN_VIEWS = wxT("END_MAIN_VIEWS ");

// ====================================================================== document keys

void CDocumentKeys::Write(wxCLocaleTextOutputStream& out, int32_t viewCount, bool withPanelSize) const
{
    out << KEY_DISPLAY_START << displayStart << "\n";
    out << KEY_TOOLBAR << toolbarVisible << "\n";
    if (withPanelSize)
        out << KEY_VOLTMETER << voltmeterPanelSize << "\n";
    out << KEY_SPIRO << spiroExportIndices << "\n";
    out << KEY_ECG << ecgExportIndices << "\n";
    out << KEY_BP << bpExportIndices << "\n";
    out << KEY_PEAK << peakExportIndices << "\n";
    // Written unsigned, so an index of -1 appears as 4294967295.
    out << KEY_CURRENT_VIEW << static_cast<uint32_t>(currentView) << "\n";
    out << KEY_FILE_TIME_MODE << fileTimeMode << "\n";
    // This has to stay the last key, since Read stops at it and leaves the stream just after the
    // count, where the views begin.
    out << KEY_NUM_VIEWS << viewCount << "\n";
}

// Keys may come in any order, and a word that matches none is passed over, as is its value on a
// later turn. Matching is by Contains, so extra characters stuck to a key word do no harm.
int32_t CDocumentKeys::Read(wxCLocaleTextInputStream& in, int32_t& viewCount)
{
    viewCount = 0;
    wxInputStream& stream = in.GetInputStream();
    for (int32_t n = 0; n < MAX_KEY_WORDS; ++n)
    {
        const wxString word = in.ReadWord();
        // An empty word is the end of the file only when the stream can't be read any more.
        // Otherwise the search goes on, but the turn still counts towards MAX_KEY_WORDS, so the
        // loop ends in any case.
        if (word.empty())
        {
            if (!stream.CanRead())
                return vgf::ERR_OPEN_FILE_READ;
            continue;
        }
        if (word.Contains(Word(KEY_NUM_VIEWS)))
        {
            int64_t count = 0;
            // The limit is tested on the 64-bit number, before the cast. "1001" fails here with
            // viewCount still 0, and "-3" passes and becomes 0 below.
            if (!ParseCount(in.ReadWord(), count) || count > MAX_VIEWS)
                return vgf::ERR_OPEN_FILE_READ;
            viewCount = count > 0 ? static_cast<int32_t>(count) : 0;
            return vgf::RESULT_OK;
        }
        if (word.Contains(Word(KEY_DISPLAY_START)))
            in >> displayStart;
        else if (word.Contains(Word(KEY_TOOLBAR)))
        {
            in >> toolbarVisible;
            // Whatever the file says, these bits come back set: a stored 0x1 is read as 0x3C001.
            // Main, views and macro toolbar are among them, so a file can't bring them back
            // hidden.
            toolbarVisible |= TOOLBAR_ALWAYS_VISIBLE;
        }
        else if (word.Contains(Word(KEY_VOLTMETER)))
            in >> voltmeterPanelSize;
        else if (word.Contains(Word(KEY_SPIRO)))
            in >> spiroExportIndices;
        else if (word.Contains(Word(KEY_ECG)))
            in >> ecgExportIndices;
        else if (word.Contains(Word(KEY_BP)))
            in >> bpExportIndices;
        else if (word.Contains(Word(KEY_PEAK)))
            in >> peakExportIndices;
        else if (word.Contains(Word(KEY_CURRENT_VIEW)))
            in >> currentView;
        else if (word.Contains(Word(KEY_FILE_TIME_MODE)))
            in >> fileTimeMode;
    }
    return vgf::ERR_OPEN_FILE_READ;
}

// ====================================================================== writer

CContainerWriter::CContainerWriter(wxZipOutputStream& zip)
    : m_zip(zip), m_member(std::make_unique<CZipMemberStream>(zip))
{
}

// Defined here because the header only declares CZipMemberStream, and unique_ptr needs the
// complete type to delete it.
CContainerWriter::~CContainerWriter() = default;

bool CContainerWriter::BeginMember(const wxString& name)
{
    // EndMember stands first in the && so that it runs even when m_ok is already false. The other
    // way round, an earlier failure would leave the member open.
    if (m_member->IsOpen())
        m_ok = EndMember() && m_ok;
    if (!m_member->Begin(name))
    {
        m_member->Abandon();
        m_ok = false;
        return false;
    }
    return true;
}

wxOutputStream& CContainerWriter::Stream()
{
    if (m_member->IsOpen())
        return *m_member;
    // No member open: writes go nowhere useful, and the zip stream reports them.
    return m_zip;
}

// With no member open this returns false but leaves m_ok alone, so a surplus call doesn't make
// Finish fail. A real write error stays in m_ok for good.
bool CContainerWriter::EndMember()
{
    if (!m_member->IsOpen())
        return false;
    const bool ok = m_member->End(m_total);
    m_ok = m_ok && ok;
    return ok;
}

// Goes straight to the zip stream and not through m_member, so a member still open is ended first.
// Two members can't be written into one zip stream at the same time.
bool CContainerWriter::WriteMember(const wxString& name, const void* data, size_t size)
{
    if (m_member->IsOpen())
        m_ok = EndMember() && m_ok;
    const bool ok = CZipMemberStream::WriteWhole(m_zip, name, data, size, m_total);
    m_ok = m_ok && ok;
    return ok;
}

bool CContainerWriter::WriteFolderMembers(EContainerMember which, const wxString& folder)
{
    // A wrong `which` is refused before anything is touched: an open member stays open and m_ok
    // keeps its value.
    if (which != EContainerMember::MEDIA && which != EContainerMember::MACRO_FILES)
        return false;
    if (m_member->IsOpen())
        m_ok = EndMember() && m_ok;
    const wxString& prefix = which == EContainerMember::MEDIA ? MEDIA_FOLDER : MACRO_FILE;
    if (!wxDir::Exists(folder))
        return true;
    std::vector<wxString> names;
    {
        // Keeps wxWidgets from reporting a folder that can't be listed. Such a folder counts like
        // a missing one: no members and no error.
        wxLogNull quiet;
        wxDir dir(folder);
        if (!dir.IsOpened())
            return true;
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
            names.push_back(name);
    }
    // A directory is listed in no fixed order. Sorting makes the order of the jobs depend on the
    // names alone.
    std::sort(names.begin(), names.end());
    std::vector<CParallelZipMembers::CJob> jobs;
    for (const wxString& name : names)
    {
        // Filled by JoinFolderMemberPath, which must therefore stay the first test below; lstat
        // reads the path right after it.
        wxString path;
        struct stat st {};
        // Only plain files with names a reader accepts; a symbolic link is not
        // followed (it could lead anywhere on this machine).
        if (!CDocumentContainer::JoinFolderMemberPath(folder, name, path) || lstat(path.fn_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        wxLogNull quiet;
        // A trial opening, closed again at once. A file that can't be opened is left out here,
        // whereas one that fails later, inside the parallel write, makes the whole call false.
        if (!wxFFile(path, "rb").IsOpened())
            continue;
        jobs.push_back({prefix + "/" + name, path, {}});
    }
    wxLogNull quiet;
    const bool ok =
        CParallelZipMembers::Write(m_zip, jobs, m_total, 0, CParallelZipMembers::MemoryBudget()) == vgf::RESULT_OK;
    m_ok = m_ok && ok;
    return ok;
}

// The order matters: the open member has to be ended before the total is complete, and the comment
// has to be set before Close, which writes it at the end of the archive.
bool CContainerWriter::Finish(EContainerUse use)
{
    if (m_member->IsOpen())
        m_ok = EndMember() && m_ok;
    if (use != EContainerUse::SEQUENCE_FILE)
        m_zip.SetComment(CDocumentContainer::FormatComment(m_total));
    // Closed in a statement of its own, so the archive is finished even when m_ok is already
    // false.
    const bool closed = m_zip.Close();
    return m_ok && closed;
}

// ====================================================================== member table

const std::vector<CContainerMemberInfo>& CDocumentContainer::GetMemberTable()
{
    using M = EContainerMember;
    // member, name, kind, data file, settings file, exported data file
    static const std::vector<CContainerMemberInfo> table = {
        {M::INFO, &INFO_FILE, SETTINGS_MEMBER_INFO, true, true, true},
        {M::VIEWS, &VIEWS_FILE, SETTINGS_MEMBER_VIEWS, true, true, true},
        {M::IMPORT, &IMPORT_FILE, -1, true, true, false},
        {M::ACQ_SETTINGS, &ACQ_SETTING_FILE, SETTINGS_MEMBER_ACQ_SETTINGS, true, true, true},
        {M::JOURNAL, &JOURNAL_FILE, SETTINGS_MEMBER_JOURNAL, true, true, true},
        {M::JOURNAL_TABLE, &JOURNAL_TABLE_FILE, SETTINGS_MEMBER_JOURNAL_TABLE, true, false, true},
        {M::AUDIT, &AUDIT_FILE, SETTINGS_MEMBER_AUDIT, true, false, true},
        {M::SEQUENCES, &OUT_SEQ_FILE, SETTINGS_MEMBER_SEQUENCES, false, true, true},
        {M::ERG, &ERG_SETTING_FILE, SETTINGS_MEMBER_ERG, true, true, true},
        {M::EEG, &EEG_MONTAGE_FILE, SETTINGS_MEMBER_EEG, true, true, true},
        {M::BLOCKS, &BLOCKS_PREFIX, SETTINGS_MEMBER_BLOCKS, true, false, true},
        {M::MEDIA, &MEDIA_FOLDER, -1, true, true, true},
        {M::METABOLIC, &METABOLIC_PROTOCOL_FILE, SETTINGS_MEMBER_METABOLIC, true, true, true},
        {M::MACROS, &MACRO_TXT_FILE, SETTINGS_MEMBER_MACROS, true, true, true},
        {M::EVENTS, &EVENT_FILE, SETTINGS_MEMBER_EVENTS, true, true, true},
        {M::MACRO_FILES, &MACRO_FILE, -1, true, true, true},
        {M::MET_GRAPH, &MET_GRAPHDATA_FILE, SETTINGS_MEMBER_MET_GRAPH, true, true, true},
        {M::GAZEPOINT, &GAZEPOINT_SET_FILE, SETTINGS_MEMBER_GAZEPOINT, true, true, true},
        {M::PLAYBACK, &PLAYBACK_FILE, SETTINGS_MEMBER_PLAYBACK_FILE, false, false, false},
    };
    return table;
}

// Works by position, so the rows must keep the order of EContainerMember, and a new member needs
// its row at the same place. With 19 rows, UNKNOWN (19) lies past the end and gets the last row,
// PLAYBACK; test for UNKNOWN first where that matters.
const CContainerMemberInfo& CDocumentContainer::GetInfo(EContainerMember member)
{
    const auto& table = GetMemberTable();
    const size_t index = static_cast<size_t>(member);
    // The table is indexed by the enumeration; UNKNOWN has no row.
    return index < table.size() ? table[index] : table.back();
}

// Filters the table by the flag of the use, so the writing order is the row order. PLAYBACK has no
// flag set and never appears. withSequences has an effect on DATA_FILE alone.
std::vector<EContainerMember> CDocumentContainer::GetMemberOrder(EContainerUse use, bool withSequences)
{
    std::vector<EContainerMember> order;
    if (use == EContainerUse::SEQUENCE_FILE)
    {
        order.push_back(EContainerMember::SEQUENCES);
        return order;
    }
    for (const CContainerMemberInfo& info : GetMemberTable())
    {
        bool in = false;
        switch (use)
        {
        case EContainerUse::DATA_FILE:
            in = info.inDataFile || (info.member == EContainerMember::SEQUENCES && withSequences);
            break;
        case EContainerUse::SETTINGS_FILE:
            in = info.inSettingsFile;
            break;
        case EContainerUse::EXPORTED_DATA_FILE:
            in = info.inExportedFile;
            break;
        // Already answered by the early return above; the case is here so that the switch names
        // every use.
        case EContainerUse::SEQUENCE_FILE:
            break;
        }
        if (in)
            order.push_back(info.member);
    }
    // The exported data file puts the metabolic protocols before the media files.
    if (use == EContainerUse::EXPORTED_DATA_FILE)
    {
        const auto media = std::find(order.begin(), order.end(), EContainerMember::MEDIA);
        const auto metabolic = std::find(order.begin(), order.end(), EContainerMember::METABOLIC);
        // Moves METABOLIC in front of MEDIA and keeps the rest in order: BLOCKS, MEDIA, METABOLIC,
        // MACROS becomes BLOCKS, METABOLIC, MEDIA, MACROS. It relies on MEDIA coming before
        // METABOLIC in the table, as rotate needs its range in that order.
        if (media != order.end() && metabolic != order.end())
            std::rotate(media, metabolic, metabolic + 1);
    }
    return order;
}

// ====================================================================== reading names

CMemberName CDocumentContainer::ClassifyMemberName(const wxString& name, const wxString& translatedMedia)
{
    // The first test that fits decides: general safety, then folders, blocks and exact names. A
    // refused result may still carry a member and a kind, so callers have to look at `refused`
    // before the other fields.
    CMemberName result;
    if (!IsSafeZipMemberName(name) || name.EndsWith("/"))
    {
        result.refused = true;
        return result;
    }
    // Folder members: the file name after the folder must be one plain name.
    const auto folderMember = [&](const wxString& folder, EContainerMember member) {
        // translatedMedia is empty by default, and an empty folder would otherwise turn into the
        // prefix "/".
        if (folder.empty() || !name.StartsWith(folder + "/"))
            return false;
        result.member = member;
        result.fileName = name.Mid(folder.length() + 1);
        result.refused = !IsSafeZipFileName(result.fileName);
        if (result.refused)
            result.fileName.clear();
        // True means that the name belongs to this folder, even if it was refused. "Media/pic.png"
        // gives "pic.png"; "Media/a/b.png" is refused with an empty fileName and isn't tried
        // against later rules.
        return true;
    };
    if (folderMember(MEDIA_FOLDER, EContainerMember::MEDIA) ||
        (translatedMedia != MEDIA_FOLDER && folderMember(translatedMedia, EContainerMember::MEDIA)) ||
        folderMember(MACRO_FILE, EContainerMember::MACRO_FILES))
        return result;

    if (CBlockMembers::IsBlockMemberName(name))
    {
        int32_t block = 0, channel = -1;
        CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
        wxString file;
        result.member = EContainerMember::BLOCKS;
        result.kind = SETTINGS_MEMBER_BLOCKS;
        // Only the verdict is kept; the parsed block, file and channel are dropped, so a reader
        // that needs them has to parse the name again.
        result.refused = !CBlockMembers::ParseMemberName(name, block, kind, file, channel);
        return result;
    }

    for (const CContainerMemberInfo& info : GetMemberTable())
    {
        // These rows hold a folder name or a prefix and not a whole member name. Without the skip,
        // a member called just "Media" would pass as a media file with no file name.
        if (info.member == EContainerMember::BLOCKS || info.member == EContainerMember::MEDIA ||
            info.member == EContainerMember::MACRO_FILES)
            continue;
        // Case counts: "Info.txt" isn't "info.txt" and ends up as UNKNOWN.
        if (name == *info.name)
        {
            result.member = info.member;
            result.kind = info.kind;
            return result;
        }
    }
    // A safe name no reader knows: a later version's member, skipped with a warning.
    return result;
}

// WriteFolderMembers uses this too, and ClassifyMemberName applies the same file name test, so a
// file whose name would be refused on reading isn't written in the first place.
bool CDocumentContainer::JoinFolderMemberPath(const wxString& folder, const wxString& fileName, wxString& path)
{
    if (!IsSafeZipFileName(fileName))
        return false;
    return JoinZipMemberPath(folder, fileName, path);
}

// ====================================================================== integrity comment

wxString CDocumentContainer::FormatComment(uint32_t crcTotal) { return CBlockMembers::FormatComment(crcTotal); }

ECommentCheck CDocumentContainer::CheckComment(const wxString& comment, uint32_t crcTotal)
{
    return CheckArchiveCommentBytes(comment.utf8_string(), crcTotal);
}
