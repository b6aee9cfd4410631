#pragma once
// A settings group: the list of settings files behind the settings menu, read
// from a group file (".kymgrp") that names the files or asks for its whole
// folder tree, with an aim table (".kymaim") of descriptions and markers.
//
// Group files are looked up only in the settings library (the installation
// folder and its settings folders), never along PATH or in the current folder,
// and a listed file must lie inside the group file's folder or the
// installation folder: a "~" part, a ".." that climbs out of them or an
// absolute path elsewhere is refused.
#include "foundation/SettingEntry.h"

#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class wxMenu;

// The group name of settings placed directly in the settings menu.
extern const wxString SETTINGS_ROOT_GROUP;   // "zzzzzroot"
// Fixed commands and id ranges of the settings menu.
constexpr int ID_SETTINGS_DEFAULT = 11177;
constexpr int ID_SETTINGS_LOAD_GROUP = 11178;
constexpr int ID_SETTINGS_FIRST_FILE = 11973;
constexpr int ID_SETTINGS_LAST_FILE = 12473;
constexpr int ID_SETTINGS_FIRST_SUBMENU = 12474;

// The family bit of a settings file's base name: the first family token, in
// the fixed test order, found anywhere but at the very start; 1 without one.
int32_t SettingFamilyBit(const wxString& baseName);
// The family mask shown for a recorder's hardware type, bit 1 included.
int32_t SettingFamilyMask(int32_t hardwareType, bool ctrlDown);

// One node of the settings menu as GetMenuLayout arranges it.
struct CSettingMenuNode
{
    enum EKind
    {
        ITEM,
        SUBMENU,
        SEPARATOR
    };
    EKind kind = ITEM;
    int id = 0;
    wxString label;
    wxString help;
    int32_t icon = 0;
    std::vector<CSettingMenuNode> children;   // submenus only
};

class CSettingGroup
{
public:
    CSettingGroup();
    virtual ~CSettingGroup();

    // Replaces the content with the group file: 0, or 52 when it cannot be
    // found or opened (then the group is empty). hardwareCode finds the
    // recorder variants of listed files (ECG.kymset -> ECG_QVMU.kymset).
    int LoadFile(const wxString& path, const wxString& hardwareCode);
    // The path of the entry at index; empty for an index outside the list.
    wxString GetSettingPath(int32_t index) const;
    // The settings menu for a recorder's hardware type (the caller owns it).
    // Built by the application, which owns the toolkit's menus.
    wxMenu* GetMenu(int32_t hardwareType);
    // The menu's arrangement: the two commands, a separator, then the shown
    // settings in their submenus. Renumbers the entries.
    std::vector<CSettingMenuNode> GetMenuLayout(int32_t hardwareType, bool ctrlDown);

    // Internal steps of LoadFile.
    void AddFolder(const wxString& folderPath, const wxString& groupName);
    void LoadAimTable(const wxString& groupFilePath);
    void OrderGroups();

    const wxString& GetFilePath() const { return m_file_path; }
    const std::vector<CSettingEntry>& GetEntries() const { return m_entries; }

    // The folders a group file is looked up in, in order, after the path itself.
    static std::vector<wxString> GetSearchFolders();
    // The path a group path names: an absolute path as given when it is a
    // file, otherwise the first match below the installation folder; empty
    // when there is none.
    static wxString ResolveGroupPath(const wxString& path);

private:
    struct CAim
    {
        wxString description;
        int32_t icon = 0;
    };
    void NumberEntries();
    // The listed settings path made absolute against the group folder, or
    // empty when it names no file or lies outside the permitted folders.
    wxString ResolveListedPath(const wxString& listed, const wxString& groupFolder, const wxString& hardwareCode,
                               bool& windowsForm) const;
    bool IsPermitted(const wxString& absolutePath, const wxString& groupFolder) const;
    CAim LookupAim(const wxString& path);

    wxString m_file_path;
    std::vector<CSettingEntry> m_entries;
    std::map<wxString, CAim> m_aim_table;
    int m_folder_depth = 0;   // guards the folder scan against runaway trees
};
