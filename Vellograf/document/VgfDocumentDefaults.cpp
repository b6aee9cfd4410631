// Default settings, factory defaults and the choice of the user-interface language.
#include "document/VgfDocument.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/language.h>
#include <wx/utils.h>

#include <filesystem>
#include <iterator>

namespace {

// The language numbers of the settings files were taken from an older
// enumeration of the toolkit, which has since been renumbered: the numbers are
// translated here and never passed to the toolkit as they stand.
struct LanguageEntry
{
    int stored;
    wxLanguage toolkit;
};

constexpr LanguageEntry LANGUAGE_TABLE[] = {
    {CVgfDocument::LANGUAGE_CHINESE, wxLANGUAGE_CHINESE},
    {57, wxLANGUAGE_ENGLISH},
    {58, wxLANGUAGE_ENGLISH_UK},
    {59, wxLANGUAGE_ENGLISH_US},
    {60, wxLANGUAGE_ENGLISH_AUSTRALIA},
    {61, wxLANGUAGE_ENGLISH_BELIZE},
    {62, wxLANGUAGE_ENGLISH_BOTSWANA},
    {63, wxLANGUAGE_ENGLISH_CANADA},
    {64, wxLANGUAGE_ENGLISH_CARIBBEAN},
    {65, wxLANGUAGE_ENGLISH_DENMARK},
    {66, wxLANGUAGE_ENGLISH_EIRE},
    {67, wxLANGUAGE_ENGLISH_JAMAICA},
    {68, wxLANGUAGE_ENGLISH_NEW_ZEALAND},
    {69, wxLANGUAGE_ENGLISH_PHILIPPINES},
    {70, wxLANGUAGE_ENGLISH_SOUTH_AFRICA},
    {71, wxLANGUAGE_ENGLISH_TRINIDAD},
    {72, wxLANGUAGE_ENGLISH_ZIMBABWE},
    {CVgfDocument::LANGUAGE_FRENCH, wxLANGUAGE_FRENCH},
    {CVgfDocument::LANGUAGE_GERMAN, wxLANGUAGE_GERMAN},
    {CVgfDocument::LANGUAGE_JAPANESE, wxLANGUAGE_JAPANESE},
    {CVgfDocument::LANGUAGE_PORTUGUESE_BRAZILIAN, wxLANGUAGE_PORTUGUESE_BRAZILIAN},
    {CVgfDocument::LANGUAGE_SPANISH, wxLANGUAGE_SPANISH},
};

constexpr int LANGUAGE_ENGLISH_LAST = 72;

bool IsEnglish(int stored)
{
    return stored >= CVgfDocument::LANGUAGE_ENGLISH && stored <= LANGUAGE_ENGLISH_LAST;
}

// The languages with a translation of their own (besides English).
bool IsOwnLanguage(int stored)
{
    switch (stored)
    {
    case CVgfDocument::LANGUAGE_CHINESE:
    case CVgfDocument::LANGUAGE_FRENCH:
    case CVgfDocument::LANGUAGE_GERMAN:
    case CVgfDocument::LANGUAGE_JAPANESE:
    case CVgfDocument::LANGUAGE_PORTUGUESE_BRAZILIAN:
    case CVgfDocument::LANGUAGE_SPANISH:
        return true;
    default:
        return false;
    }
}

const wxChar* LanguageLogName(int stored)
{
    switch (stored)
    {
    case CVgfDocument::LANGUAGE_CHINESE: return wxT("Chinese");
    case CVgfDocument::LANGUAGE_FRENCH: return wxT("French");
    case CVgfDocument::LANGUAGE_GERMAN: return wxT("German");
    case CVgfDocument::LANGUAGE_PORTUGUESE_BRAZILIAN: return wxT("Portuguese Brazilian");
    case CVgfDocument::LANGUAGE_SPANISH: return wxT("Spanish");
    default: return IsEnglish(stored) ? wxT("English") : wxT("Unknown");
    }
}

// What a factory reset leaves in the working folder: the files of an
// unclean end (the user may still recover them from the crash-report
// command), the log of this run (its first line tells the next start whether
// this run ended cleanly) and the folder of the analysis-only instances,
// which is cleaned separately because running instances keep theirs.
bool IsKeptByFactoryReset(const wxString& name)
{
    // The buffer folders kept for the next start too ("crash_cur_file", "crash_cur_file.2", ...).
    // Every recovery's crash data file and files kept aside too.
    return CVgfDocument::IsRecoveryOutputName(name) || name == CVgfDocument::CRASH_INFO_FILE ||
           name == CVgfDocument::CRASH_SETTINGS_FILE || name == CVgfDocument::CRASH_BUFFER_FOLDER ||
           name.StartsWith(CVgfDocument::CRASH_BUFFER_FOLDER + wxT(".")) || name == CVgfDocument::LOG_FILE ||
           name == CVgfDocument::ANALYSIS_FOLDER;
}

} // namespace

const int CVgfDocument::LANGUAGE_CHOICES[LANGUAGE_CHOICE_COUNT] = {
    LANGUAGE_ENGLISH, LANGUAGE_FRENCH,   LANGUAGE_GERMAN, LANGUAGE_PORTUGUESE_BRAZILIAN,
    LANGUAGE_SPANISH, LANGUAGE_JAPANESE, LANGUAGE_CHINESE,
};

wxArrayString CVgfDocument::GetLanguageChoiceNames()
{
    wxArrayString names;
    names.Add(_("English"));
    names.Add(_("French"));
    names.Add(_("German"));
    names.Add(_("Portugese Brazilian"));
    names.Add(_("Spanish"));
    names.Add(_("Japanese"));
    names.Add(_("Chinese"));
    return names;
}

int CVgfDocument::LanguageToToolkit(int stored)
{
    for (const LanguageEntry& entry : LANGUAGE_TABLE)
        if (entry.stored == stored)
            return entry.toolkit;
    return wxLANGUAGE_ENGLISH_US;
}

int CVgfDocument::LanguageFromToolkit(int toolkit_language)
{
    for (const LanguageEntry& entry : LANGUAGE_TABLE)
        if (entry.toolkit == toolkit_language)
            return entry.stored;
    return LANGUAGE_ENGLISH;
}

// ---------------------------------------------------------------------------
// Default settings

int CVgfDocument::CreateDefaultSettings()
{
    if (m_data_module.IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    wxBusyCursor busy;
    WriteDiagnosticLog(wxT("CVgfDocument::CreateDefaultSettings\n"));

    std::error_code ec;
    for (const wxChar* name : {wxT("cur_set.kymset"), wxT("out_seq.txt"), wxT("journal.xml"), wxT("jrnl_table.txt"),
                               wxT("erg_setting.txt"), wxT("macro.txt")})
    {
        // A link is removed as a link; what it points to stays.
        std::filesystem::remove(std::filesystem::path(JoinPath(m_working_folder, name).utf8_string()), ec);
    }
    const wxString buffer_folder = JoinPath(m_working_folder, CUR_FILE_FOLDER);
    for (const wxChar* name : {wxT("Media"), wxT("MacroFile")})
        DeleteDirectoryTree(JoinPath(buffer_folder, name));

    Reset();
    m_data_module.Reset();
    // The defaults of the connected hardware come with the hardware set-up;
    // until then the recorder-independent defaults are used.
    m_data_module.GetAcquisitionSettings().SetDefaults();
    SaveWorkingSettings();
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Factory defaults

bool CVgfDocument::SetFactoryDefaults()
{
    if (!m_ui || !m_ui->AskSetFactoryDefaults())
        return false;
    if (m_data_module.IsAcquiring())
    {
        ReportMessage(_("Please stop the recording first."));
        return false;
    }
    WriteDiagnosticLog(wxT("CVgfDocument::SetFactoryDefaults\n"));
    // At start-up the data module does not know its folder yet: it deletes
    // only inside the folder it knows.
    if (m_data_module.GetWorkingFolder().empty())
        m_data_module.SetWorkingFolder(m_working_folder);
    const int result = m_data_module.SetFactoryDefaults(m_working_folder, IsKeptByFactoryReset);
    if (result != vgf::RESULT_OK)
        WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::SetFactoryDefaults: not everything deleted (%d)\n"), result));
    // Folders of earlier analysis-only runs go, those still in use stay.
    if (!m_analysis_only)
        RemoveOldAnalysisFolders();
    return true;
}

// ---------------------------------------------------------------------------
// Language

int CVgfDocument::GetLanguage(bool& chosen_now, bool show_chooser)
{
    return GetLanguage(chosen_now, show_chooser, LanguageFromToolkit(wxLocale::GetSystemLanguage()));
}

int CVgfDocument::GetLanguage(bool& chosen_now, bool show_chooser, int system_language)
{
    int language = m_data_module.GetDisplaySettings().m_language;
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::GetLanguage from datamodule %d\n"), language));
    chosen_now = false;

    if (language == LANGUAGE_NOT_CHOSEN)
    {
        language = (system_language == LANGUAGE_ENGLISH_US || IsOwnLanguage(system_language)) ? system_language
                                                                                             : LANGUAGE_ENGLISH;
        chosen_now = true;
    }
    if (show_chooser)
    {
        const int index = m_ui ? m_ui->ChooseLanguage(GetLanguageChoiceNames()) : -1;
        language = (index >= 0 && index < LANGUAGE_CHOICE_COUNT) ? LANGUAGE_CHOICES[index] : LANGUAGE_ENGLISH;
    }
    // One English for all regions; an unknown number (a damaged or foreign
    // settings file) becomes English too.
    if (!IsOwnLanguage(language))
        language = LANGUAGE_ENGLISH_US;

    WriteDiagnosticLog(wxString::Format(wxT("%s Language selected %d , System Default = %d\n"), LanguageLogName(language),
                                        language, system_language));
    m_data_module.GetDisplaySettings().m_language = language;
    return language;
}

void CVgfDocument::SetConfiguration()
{
    WriteDiagnosticLog(wxT("CVgfDocument::SetConfiguration\n"));
}
