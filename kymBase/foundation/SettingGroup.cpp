/*
 * Turns a settings group file, or the folder tree around it, into an ordered list of entries and
 * lays that list out as a menu. LoadFile resolves the group's path, loads the aim table beside it,
 * then either resolves the paths listed between the block markers or lets AddFolder walk the
 * folders. Each entry carries a mask of recorder families, and GetMenuLayout shows those that
 * share a bit with the connected hardware's mask. An entry's index is its position in the list and
 * the offset of its menu command, which is how GetSettingPath finds the file again; the list must
 * therefore be renumbered after its order changes.
 */
#include "foundation/SettingGroup.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"
#include "foundation/ResultCodes.h"
#include "foundation/SettingInfo.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

// GetMenuLayout looks for this text anywhere in a group's name, and AddFolder compares with it to
// tell the top levels of the tree from the nested ones.
const wxString SETTINGS_ROOT_GROUP = wxT("zzzzzroot");

namespace
{
namespace fs = std::filesystem;

// Subfolders of the installation folder that hold settings libraries.
const wchar_t* const LIBRARY_FOLDERS[] = {L"Complete Settings", L"Behavioral Marketing", L"Fitness Assessment",
                                          L"Research Settings"};
// A group file's folder tree deeper than this is not followed further.
constexpr int MAX_FOLDER_DEPTH = 32;

fs::path ToPath(const wxString& s)
{
    return fs::path(std::string(s.utf8_str()));
}

wxString FromPath(const fs::path& p)
{
    return wxString::FromUTF8(p.generic_string());
}

// An empty path and a path that cannot be examined both count as no file; a link to a regular file
// counts as one.
bool IsRegularFile(const wxString& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(ToPath(path), ec);
}

// True when path lies in folder or below it, after symbolic links and ".." are resolved.
bool IsInsideFolder(const wxString& path, const wxString& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(ToPath(path), ec);
    if (ec)
        return false;
    const fs::path f = fs::weakly_canonical(ToPath(folder), ec);
    if (ec)
        return false;
    // Compared part by part, not as text: /s/ab does not lie in /s/a, although the one string
    // begins with the other.
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi)
    {
        if (fi->empty() && std::next(fi) == f.end())
            break;   // a folder given with a final separator
        if (pi == p.end() || *pi != *fi)
            return false;
    }
    return true;
}

// A part beginning with "~" would name a home folder.
bool HasTildePart(const wxFileName& name)
{
    for (const wxString& dir : name.GetDirs())
        if (dir.StartsWith(wxT("~")))
            return true;
    return name.GetFullName().StartsWith(wxT("~"));
}

// The entry's parts appended to folder, "." and ".." resolved, in generic form.
wxString JoinRelative(const wxString& folder, const wxFileName& relative)
{
    // ".." may lead out of the folder here, so callers test the result with IsInsideFolder or
    // IsPermitted before they use it. Parts read from a Windows path come out joined by "/".
    wxFileName joined = wxFileName::DirName(folder, wxPATH_UNIX);
    for (const wxString& dir : relative.GetDirs())
        joined.AppendDir(dir);
    joined.SetFullName(relative.GetFullName());
    joined.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, folder, wxPATH_UNIX);
    return joined.GetFullPath(wxPATH_UNIX);
}

wxString WithVariant(const wxString& path, const wxString& hardwareCode)
{
    // The code goes before the extension: /s/Alpha.kymset with code MUN becomes
    // /s/Alpha_MUN.kymset.
    wxFileName name(path, wxPATH_UNIX);
    name.SetName(name.GetName() + wxT("_") + hardwareCode);
    return name.GetFullPath(wxPATH_UNIX);
}

wxString BaseName(const wxString& path)
{
    return wxFileName(path, wxPATH_UNIX).GetName();
}

wxString ReadAim(const wxString& path)
{
    CSettingInfo info;
    info.LoadFile(path);
    return info.GetAim();
}

// Visible entries of a folder, sorted by name so that the menu order does not
// depend on the file system; symbolic links to folders are not followed.
void ListFolder(const wxString& folder, std::vector<wxString>& files, std::vector<wxString>& folders)
{
    std::error_code ec;
    fs::directory_iterator it(ToPath(folder), ec);
    if (ec)
        return;
    for (const fs::directory_entry& entry : it)
    {
        const wxString name = wxString::FromUTF8(entry.path().filename().string());
        if (name.StartsWith(wxT(".")))
            continue;
        std::error_code e2;
        if (entry.is_symlink(e2) && entry.is_directory(e2))
            continue;
        if (entry.is_regular_file(e2))
            files.push_back(name);
        else if (entry.is_directory(e2))
            folders.push_back(name);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
}
}

int32_t SettingFamilyBit(const wxString& baseName)
{
    // The first match wins, so UQTVUI has to stand before UQT, which it contains; the other way
    // round it would yield 128 instead of 256.
    static const struct
    {
        const wchar_t* token;
        int32_t bit;
    } tokens[] = {{L"QVMU", 4},   {L"MUN", 8},     {L"539", 2},     {L"ELVIS", 32},
                  {L"OMY528", 16}, {L"JZ366", 64}, {L"UQTVUI", 256}, {L"UQT", 128}};
    for (const auto& row : tokens)
    {
        // The search starts at the second character: "Alpha_MUN" gives 8, while a name that merely
        // begins with MUN is a plain setting and gives 1.
        if (baseName.find(row.token, 1) != wxString::npos)
            return row.bit;
    }
    return 1;
}

int32_t SettingFamilyMask(int32_t hardwareType, bool ctrlDown)
{
    int32_t mask = 255;
    switch (hardwareType)
    {
    case 22:
        mask = 4;
        break;
    case 47:
        mask = ctrlDown ? 12 : 8;
        break;
    case 3:
        mask = 2;
        break;
    case 1001:
        mask = 32;
        break;
    case 23:
        mask = 64;
        break;
    default:
        break;
    }
    // Bit 1 belongs to settings without a family token, which thus show for every recorder. Type
    // 47 gives 8 | 1 = 9, and with Ctrl held 12 | 1 = 13.
    return mask | 1;
}

CSettingGroup::CSettingGroup() = default;
CSettingGroup::~CSettingGroup() = default;

std::vector<wxString> CSettingGroup::GetSearchFolders()
{
    std::vector<wxString> folders;
    const wxString install = GetInstallationFolder();
    if (install.empty())
        return folders;
    // The installation folder comes first even if it does not exist; ResolveGroupPath relies on
    // this position and starts its own loop behind it.
    folders.push_back(install);
    for (const wchar_t* sub : LIBRARY_FOLDERS)
    {
        const wxString folder = install + wxT("/") + sub;
        if (wxFileName::DirExists(folder))
            folders.push_back(folder);
    }
    return folders;
}

wxString CSettingGroup::ResolveGroupPath(const wxString& path)
{
    if (path.empty())
        return wxString();
    const wxFileName name(path);
    // An absolute path may point anywhere as long as it names a regular file. Only relative ones
    // are bound to the installation folder.
    if (name.IsAbsolute())
        return IsRegularFile(path) ? FromPath(ToPath(path).lexically_normal()) : wxString();
    const wxString install = GetInstallationFolder();
    if (install.empty() || HasTildePart(name))
        return wxString();
    // Inside the installation folder, then by file name in its settings libraries.
    const wxString inInstall = JoinRelative(install, name);
    if (IsInsideFolder(inInstall, install) && IsRegularFile(inInstall))
        return inInstall;
    const std::vector<wxString> folders = GetSearchFolders();
    for (size_t i = 1; i < folders.size(); ++i)
    {
        // Only the file name is looked up here, without the folders given in front of it, and the
        // first library that has it wins.
        const wxString candidate = folders[i] + wxT("/") + name.GetFullName();
        if (IsRegularFile(candidate))
            return candidate;
    }
    return wxString();
}

bool CSettingGroup::IsPermitted(const wxString& absolutePath, const wxString& groupFolder) const
{
    return IsInsideFolder(absolutePath, groupFolder) || IsInsideFolder(absolutePath, GetInstallationFolder());
}

wxString CSettingGroup::ResolveListedPath(const wxString& listed, const wxString& groupFolder,
                                          const wxString& hardwareCode, bool& windowsForm) const
{
    if (listed.empty())
        return wxString();
    // A line is read as a Unix path first and as a Windows path second. "Sub\A.kymset" is a single
    // odd file name in the first form and finds Sub/A.kymset in the second. Once a line has
    // resolved that way, windowsForm keeps later relative lines of the same group file from being
    // tried as Unix paths.
    for (const wxPathFormat form : {wxPATH_UNIX, wxPATH_WIN})
    {
        // This system's absolute paths are understood whatever form the earlier lines took.
        if (windowsForm && form == wxPATH_UNIX && !listed.StartsWith(wxT("/")))
            continue;
        const wxFileName name(listed, form);
        if (HasTildePart(name))
            return wxString();
        if (name.IsAbsolute(form))
        {
            // Taken without an existence test, but only inside the permitted folders.
            const wxString path = FromPath(ToPath(name.GetFullPath(wxPATH_UNIX)).lexically_normal());
            if (form == wxPATH_UNIX)
                return IsPermitted(path, groupFolder) ? path : wxString();
            continue;   // a drive path never lies in this system's folders
        }
        const wxString path = JoinRelative(groupFolder, name);
        if (!IsPermitted(path, groupFolder))
            continue;
        // It is enough that the variant for the connected recorder exists. The path returned is
        // still the plain one, without the hardware code.
        if (IsRegularFile(path) || (!hardwareCode.empty() && IsRegularFile(WithVariant(path, hardwareCode))))
        {
            if (form == wxPATH_WIN)
                windowsForm = true;
            return path;
        }
    }
    return wxString();
}

CSettingGroup::CAim CSettingGroup::LookupAim(const wxString& path)
{
    // The key is the file name without folder and extension, so settings of the same name in
    // different folders share one row.
    return m_aim_table[BaseName(path)];
}

// Must run after anything that reorders or extends the list and before an index is used as a menu
// command.
void CSettingGroup::NumberEntries()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i].m_index = static_cast<int32_t>(i);
}

int CSettingGroup::LoadFile(const wxString& path, const wxString& hardwareCode)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxT("CSettingGroup::LoadFile \t"));
    wxLogNull quiet;
    // Cleared before the path is resolved, so a failed load leaves an empty group and not the
    // previous one.
    m_file_path.clear();
    m_entries.clear();
    const wxString resolved = ResolveGroupPath(path);
    if (resolved.empty())
        return vgf::ERR_READ_SETTINGS_GROUP;
    // Has to come before the entries are made, because each one copies its description and icon
    // from the table when it is created.
    LoadAimTable(resolved);

    wxFFileInputStream file(resolved, wxT("rb"));
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(resolved + wxT(" \n"));
    if (!file.IsOk())
    {
        WriteDiagnosticLog(wxT("CSettingGroup::LoadFile Exit\n"));
        return vgf::ERR_READ_SETTINGS_GROUP;
    }
    const wxString groupFolder = wxFileName(resolved, wxPATH_UNIX).GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX);
    wxCLocaleTextInputStream in(file, wxT(" \t"), wxConvUTF8);
    bool inBlock = false;
    bool keepReading = true;
    bool windowsForm = false;
    while (file.IsOk())
    {
        const wxString line = in.ReadLine();
        // This marker works outside a block too. The folder walk adds to the entries already read
        // and ends the reading of the file.
        if (line.Contains(wxT("CREATE_AUTO_GROUP_FROM_FOLDER")))
        {
            keepReading = false;
            m_folder_depth = 0;
            AddFolder(resolved, SETTINGS_ROOT_GROUP);
            // The whole resolved path is searched, folder names included.
            if (resolved.Contains(wxT("TOVK")))
                OrderGroups();
            else
                NumberEntries();
        }
        // Tested before the entry is read, so that the end line itself is not taken for one.
        if (line.Contains(wxT("END_SETTING_GROUP")))
            keepReading = false;
        if (inBlock && keepReading)
        {
            // Empty fields are kept, so "^A.kymset" gives an empty group and the path A.kymset
            // instead of taking the path for the group. A line without "^" has no path and is
            // dropped below; fields after the second are ignored.
            wxStringTokenizer tokens(line, wxT("^"), wxTOKEN_RET_EMPTY);
            const wxString group = tokens.GetNextToken();
            const wxString listed = tokens.HasMoreTokens() ? tokens.GetNextToken() : wxString();
            const wxString settingPath = ResolveListedPath(listed, groupFolder, hardwareCode, windowsForm);
            if (!settingPath.empty())
            {
                CSettingEntry entry;
                entry.m_group = group;
                entry.m_path = settingPath;
                // All bits set: a setting listed by hand passes every family mask.
                entry.m_device_mask = -1;
                entry.m_aim = ReadAim(settingPath);
                const CAim aim = LookupAim(settingPath);
                entry.m_description = aim.description;
                entry.m_icon = aim.icon;
                m_entries.push_back(entry);
            }
        }
        // Set only after the entry step, so the block begins with the line after the marker.
        if (line.Contains(wxT("BEGIN_SETTING_GROUP")))
            inBlock = true;
        if (!keepReading)
            break;
    }
    m_file_path = resolved;
    return vgf::RESULT_OK;
}

wxString CSettingGroup::GetSettingPath(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size())
        return wxString();
    return m_entries[static_cast<size_t>(index)].m_path;
}

void CSettingGroup::LoadAimTable(const wxString& groupFilePath)
{
    m_aim_table.clear();
    wxFileName aimName(groupFilePath);
    // The table has the group file's name with another extension: /s/Main.grp goes with
    // /s/Main.kymaim. Without that file the table stays empty.
    aimName.SetExt(wxT("kymaim"));
    const wxString aimPath = aimName.GetFullPath();
    if (!IsRegularFile(aimPath))
        return;
    wxFFileInputStream file(aimPath, wxT("rb"));
    if (!file.IsOk())
        return;
    wxCLocaleTextInputStream in(file, wxT(" \t"), wxConvUTF8);
    while (file.IsOk())
    {
        const wxString line = in.ReadLine();
        // This mode skips empty fields, so several tabs in a row count as one. The description is
        // the second text on the line and the icon the third, however the columns are padded.
        wxStringTokenizer tokens(line, wxT("\t"), wxTOKEN_STRTOK);
        std::vector<wxString> fields;
        while (tokens.HasMoreTokens())
            fields.push_back(tokens.GetNextToken());
        if (fields.size() < 2)
            continue;
        wxString base = fields[0];
        base.Trim(true).Trim(false);
        CAim aim;
        aim.description = fields[1];
        long icon = 0;
        // A marker that is not a number or does not fit 32 bits leaves the entry's default icon,
        // and the description is kept.
        if (fields.size() > 2 && fields[2].Strip(wxString::both).ToLong(&icon) && icon >= INT32_MIN &&
            icon <= INT32_MAX)
            aim.icon = static_cast<int32_t>(icon);
        // A later row with the same name replaces an earlier one.
        m_aim_table[base] = aim;
    }
}

// Adds the settings of one folder, then those of its subfolders. With the group file in /s, a
// setting in /s goes to the menu itself, one in /s/X to group X, one in /s/X/Y to group X with
// subgroup Y, and one in /s/X/Y/Z to group Y with subgroup Z: below the second level the group is
// the parent folder's name.
void CSettingGroup::AddFolder(const wxString& folderPath, const wxString& groupName)
{
    if (m_folder_depth > MAX_FOLDER_DEPTH)
        return;
    wxFileName location(folderPath);
    wxString path = folderPath;
    if (wxFileName::DirExists(location.GetPath()))
    {
        location.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        path = location.GetFullPath();
    }
    wxString folder = path;
    wxString name = location.GetFullName();
    const bool nested = groupName != SETTINGS_ROOT_GROUP;
    // The first call passes the group file, whose own folder is then the top of the tree.
    if (IsRegularFile(path))
    {
        folder = location.GetPath();
        name = SETTINGS_ROOT_GROUP;
    }

    std::vector<wxString> files;
    std::vector<wxString> folders;
    ListFolder(folder, files, folders);
    for (const wxString& file : files)
    {
        const wxFileName fileName(file);
        if (fileName.GetExt().Lower() != wxT("kymset"))
            continue;
        const wxString base = fileName.GetName();
        const wxString prefix = base.BeforeFirst(wxT('_'));
        const int32_t bit = SettingFamilyBit(base);
        // Family variants are gathered under one path. Alpha_MUN.kymset (8) and Alpha_QVMU.kymset
        // (4) both become Alpha.kymset, one entry with mask 12; a plain Alpha.kymset adds bit 1
        // and makes it 13. The path may thus name a file of which only variants exist.
        const wxString entryPath =
            bit != 1 ? folder + wxT("/") + prefix + wxT(".") + fileName.GetExt() : folder + wxT("/") + file;
        bool known = false;
        for (CSettingEntry& entry : m_entries)
        {
            if (entry.m_path == entryPath)
            {
                entry.m_device_mask |= bit;
                known = true;
            }
        }
        if (known)
            continue;
        CSettingEntry entry;
        entry.m_group = nested ? groupName : name;
        entry.m_subgroup = nested ? name : wxString();
        entry.m_path = entryPath;
        entry.m_aim = ReadAim(entryPath);
        const CAim aim = LookupAim(entryPath);
        entry.m_description = aim.description;
        entry.m_icon = aim.icon;
        entry.m_device_mask = bit;
        m_entries.push_back(entry);
    }
    // Raised around the recursion only, so siblings have the same depth. LoadFile starts it at 0,
    // and AddFolder returns at once when it exceeds MAX_FOLDER_DEPTH.
    ++m_folder_depth;
    for (const wxString& sub : folders)
        AddFolder(folder + wxT("/") + sub, name);
    --m_folder_depth;
}

void CSettingGroup::OrderGroups()
{
    // Gives every entry an index other than -1, the value that marks an entry as taken below.
    NumberEntries();
    std::vector<CSettingEntry> ordered;
    ordered.reserve(m_entries.size());
    // Each pass moves the matching entries that no earlier pass took and keeps their order. Groups
    // B, Human 1, Tutorial come out as Tutorial, Human 1, B; the last pass accepts whatever is
    // left, so no entry is lost.
    auto take = [&](auto&& wanted) {
        for (CSettingEntry& entry : m_entries)
        {
            if (entry.m_index != -1 && wanted(entry.m_group))
            {
                ordered.push_back(entry);
                entry.m_index = -1;
            }
        }
    };
    take([](const wxString& g) { return g == wxT("Tutorial"); });
    take([](const wxString& g) { return g == wxT("Foundations"); });
    take([](const wxString& g) { return g.StartsWith(wxT("Human")); });
    take([](const wxString&) { return true; });
    m_entries.swap(ordered);
    NumberEntries();
}

// Walks the entries once and opens a submenu whenever the group or subgroup changes. Submenus
// follow runs of equal names: a group that appears again after another one gets a second submenu
// of the same name.
std::vector<CSettingMenuNode> CSettingGroup::GetMenuLayout(int32_t hardwareType, bool ctrlDown)
{
    const int32_t mask = SettingFamilyMask(hardwareType, ctrlDown);
    std::vector<CSettingMenuNode> menu(3);
    menu[0].id = ID_SETTINGS_LOAD_GROUP;
    menu[0].label = _("Load Group...");
    menu[1].id = ID_SETTINGS_DEFAULT;
    menu[1].label = _("Default Setting");
    menu[2].kind = CSettingMenuNode::SEPARATOR;
    // The command ids below are built from the indices, so these must match the list as it is now.
    NumberEntries();

    enum ECurrent
    {
        MAIN,
        GROUP,
        SUB
    };
    wxString lastGroup;
    wxString lastSub;
    std::optional<CSettingMenuNode> groupMenu;
    std::optional<CSettingMenuNode> subMenu;
    ECurrent current = MAIN;
    int nextId = ID_SETTINGS_FIRST_SUBMENU;

    auto closeSub = [&]() {
        // Ids are given out on closing, so a subgroup gets a lower id than the group around it.
        subMenu->id = nextId++;
        subMenu->label = lastSub;
        // Inserting at the front puts subgroups above the group's own files, and a subgroup closed
        // later above one closed earlier.
        if (groupMenu)
            groupMenu->children.insert(groupMenu->children.begin(), std::move(*subMenu));
        else
            menu.push_back(std::move(*subMenu));
        // A moved-from optional still holds a node; without the reset it would count as open and
        // be closed again.
        subMenu.reset();
    };
    auto closeGroup = [&]() {
        groupMenu->id = nextId++;
        // The label is the group of the entry before, so this must run before lastGroup is updated
        // at the end of the loop.
        groupMenu->label = lastGroup;
        menu.push_back(std::move(*groupMenu));
        groupMenu.reset();
    };
    auto newMenu = []() {
        CSettingMenuNode node;
        node.kind = CSettingMenuNode::SUBMENU;
        return node;
    };

    for (const CSettingEntry& entry : m_entries)
    {
        if ((entry.m_device_mask & mask) == 0)
            continue;
        const bool root = entry.m_group.Contains(SETTINGS_ROOT_GROUP);
        if (entry.m_group != lastGroup)
        {
            if (current != MAIN)
            {
                // The subgroup is closed first, while the group it belongs to is still there to
                // receive it.
                if (subMenu)
                    closeSub();
                if (groupMenu)
                    closeGroup();
            }
            if (!root)
            {
                groupMenu = newMenu();
                current = GROUP;
            }
            else
                current = MAIN;
        }
        if (entry.m_subgroup != lastSub)
        {
            if (subMenu)
                closeSub();
            if (!entry.m_subgroup.empty())
            {
                // Changed only after closeSub, which labels the old submenu with it.
                lastSub = entry.m_subgroup;
                subMenu = newMenu();
                current = SUB;
            }
            else
                current = (root || !groupMenu) ? MAIN : GROUP;
        }
        CSettingMenuNode item;
        // Entries hidden by the mask leave gaps in the ids, so a command's offset is the entry's
        // place in the full list for any recorder.
        item.id = ID_SETTINGS_FIRST_FILE + entry.m_index;
        item.label = BaseName(entry.m_path);
        item.help = entry.m_description;
        item.icon = entry.m_icon;
        // Chosen afresh for each entry, since opening and closing submenus replaces or moves the
        // vectors involved.
        std::vector<CSettingMenuNode>& target =
            current == SUB ? subMenu->children : current == GROUP ? groupMenu->children : menu;
        target.push_back(std::move(item));
        lastGroup = entry.m_group;
    }
    // The last run has no following entry to close it; again the subgroup goes before its group.
    if (subMenu)
        closeSub();
    if (groupMenu)
        closeGroup();
    return menu;
}
