// The settings file (".kymset") and the data module's members of the
// experiment container: writing each member, reading each member into a copy
// of the state, and the whole settings file written atomically and read
// transactionally.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/PlaybackDevice.h"

#include "datamodule/SettingsMemberKind.h"
#include "foundation/ArchiveComment.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/ResultCodes.h"
#include "foundation/SavingFile.h"
#include "foundation/SharedConstants.h"
#include "foundation/ZipMemberName.h"
#include "foundation/Folders.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

struct CDataModule::SettingsReadState
{
    CExperimentSettings experiment;
    CAcquisitionSettings acq;
    bool acqRead = false;
    double displayTime = 0.0;
    int cursorStart = -1;
    int cursorEnd = -1;
    bool clearBlocks = false;
    bool auditRead = false;
    // The samples of a playback file, for the playback device.
    std::string playback;
    bool playbackRead = false;
    // Files the members are copied into, written only when everything was read.
    std::map<wxString, std::string> files;
};

namespace {

// More members than this is not a settings file.
constexpr size_t MAX_MEMBERS = 4096;

// The journal written when none exists yet: an empty rich-text document.
const char* const JOURNAL_DEFAULT =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<richtext version=\"1.0.0.0\" xmlns=\"http://www.wxwidgets.org\">\n"
    "  <paragraphlayout textcolor=\"#000000\" bgcolor=\"#FFFFFF\" fontsize=\"12\" fontfamily=\"72\" "
    "fontstyle=\"90\" fontweight=\"90\" fontunderlined=\"0\" fontface=\"Times New Roman\" alignment=\"1\" "
    "leftindent=\"0\" leftsubindent=\"0\" rightindent=\"0\" parspacingafter=\"0\" parspacingbefore=\"0\" "
    "linespacing=\"0\" bulletstyle=\"0\" bulletnumber=\"0\" bulletsymbol=\"*\">\n"
    "  </paragraphlayout>\n"
    "</richtext>\n";

bool ReadFileBytes(const wxString& path, std::string& bytes)
{
    if (!wxFileName::FileExists(path))
        return false;
    wxFFileInputStream in(path);
    return in.IsOk() && CMemberText::ReadBytes(in, bytes, CMemberText::MAX_MEMBER_BYTES);
}

// A copy in the working folder replaced whole or left as it was; a failure
// goes to the diagnostic log with its reason, the caller goes on without it.
bool WriteFileBytes(const wxString& path, const std::string& bytes)
{
    const wxString failure = CCheckedFile::ReplaceWhole(path, bytes);
    if (!failure.empty())
        WriteDiagnosticLog(failure + "\n");
    return failure.empty();
}

void CopyFileIntoMember(wxOutputStream& stream, const wxString& path)
{
    std::string bytes;
    if (ReadFileBytes(path, bytes))
        stream.Write(bytes.data(), bytes.size());
}

// A member name the reader may look at: relative, '/'-separated, no "." or
// ".." component, no drive or backslash, no control characters.
bool IsSafeMemberName(const wxString& name) { return IsSafeZipMemberName(name); }

// Members of the container that belong to the document: their names are
// checked, their content is the document's.
bool IsFolderMember(const wxString& name)
{
    return name.StartsWith("Media/") || name.StartsWith("MacroFile/");
}

bool IsDocumentMember(const wxString& name)
{
    return name == "import.txt" || IsFolderMember(name);
}

bool IsTextKind(int kind)
{
    return kind != SETTINGS_MEMBER_JOURNAL && kind != SETTINGS_MEMBER_JOURNAL_TABLE && kind != SETTINGS_MEMBER_AUDIT;
}

} // namespace

// ---- snapshot of the members the settings file carries

void CDataModule::TakeStimRespBlock(const wxArrayString& lines)
{
    wxArrayString rest;
    size_t pos = 0;
    while (pos < lines.size() && !lines[pos].Contains(wxS("BEGIN_StimRespMeasurementSettings")))
        rest.Add(lines[pos++]);
    if (pos == lines.size())
    {
        // A file without the block defines no stimuli and no responses.
        m_stim_resp_settings.m_stimuli.clear();
        m_stim_resp_settings.m_responses.clear();
    }
    else if (m_stim_resp_settings.ReadBlock(lines, pos) != vgf::RESULT_OK)
    {
        // A damaged block is dropped up to the IMU settings; the record stays as it was.
        while (pos < lines.size() && !lines[pos].Contains(wxS("BEGIN_IMU")))
            ++pos;
    }
    for (; pos < lines.size(); ++pos)
        rest.Add(lines[pos]);
    m_stim_resp_imu_settings.SetLines(rest);
}


CExperimentSettings CDataModule::CaptureExperimentSettings() const
{
    CExperimentSettings s;
    s.m_awin_fns = m_awin_fns;
    s.m_xywin_fns = m_xywin_fns;
    s.m_fftwin_fns = m_fftwin_fns;
    s.m_onlinexy_fns = m_onlinexy_fns;
    s.m_saved_display_times = m_saved_display_times;
    s.m_pvloop_calc = m_pvloop_calc;
    for (int i = 0; i < CExperimentSettings::BP_SET_COUNT; ++i)
        s.m_bp_calc[i] = m_bp_calc[i];
    s.m_metabolic_calc = m_metabolic_calc;
    s.m_mixing_chamber_calc = m_mixing_chamber_calc;
    s.m_osb_calc = m_osb_calc;
    s.m_rara_calc = m_rara_calc;
    s.m_offline_calc = m_offline_calc;
    // The stimulus-response block first, then the IMU lines kept as read.
    wxArrayString between = m_stim_resp_settings.FormatBlock();
    for (const wxString& line : m_stim_resp_imu_settings.GetLines())
        between.Add(line);
    s.m_stim_resp_imu_settings.SetLines(between);
    s.m_preset_marks = m_preset_marks;
    s.m_sweep_groups = m_sweep_groups;
    s.m_events = m_events;
    s.m_output_states.clear();
    for (const auto& [key, state] : m_output_states)
        s.m_output_states[key] = state;
    s.m_output_sequences = m_output_sequences;
    s.m_current_montage = m_current_montage;
    s.m_montages = m_montages;
    s.m_eeg_reference_channel = g_eeg_reference_channel;
    s.m_erp_topographic_index = g_eeg_display_kind;
    for (int i = 0; i < CEEGBandLimits::COUNT; ++i)
    {
        s.m_erp_topographic_values[static_cast<size_t>(i)] = m_band_limits.m_start[static_cast<size_t>(i)];
        s.m_erp_topographic_values[static_cast<size_t>(i + CEEGBandLimits::COUNT)] =
            m_band_limits.m_stop[static_cast<size_t>(i)];
    }
    s.m_macros = m_macros;
    s.m_user_protocols.assign(m_protocols.begin() + static_cast<std::ptrdiff_t>(std::min(m_builtin_protocol_count, m_protocols.size())),
                              m_protocols.end());
    s.m_online_graph_setup = m_online_graph_setup;
    // The eye-tracker settings as they are now, in the member's own lines.
    s.m_gaze_point_data.Clear();
    wxString gaze = m_eye_tracker_data.SettingsText(true);
    gaze.Replace(wxS("\r\n"), wxS("\n"));
    for (const wxString& line : wxSplit(gaze, '\n', '\0'))
        if (!line.empty())
            s.m_gaze_point_data.AddLine(line);
    s.m_setting_info = m_setting_info;
    return s;
}

void CDataModule::ApplyExperimentSettings(const CExperimentSettings& s)
{
    m_awin_fns = s.m_awin_fns;
    m_xywin_fns = s.m_xywin_fns;
    m_fftwin_fns = s.m_fftwin_fns;
    m_onlinexy_fns = s.m_onlinexy_fns;
    m_saved_display_times = s.m_saved_display_times;
    // The online records keep what the file does not carry (results, rates,
    // range settings): only the stored fields are taken. What a file gives is
    // a set-up, no longer a bar's proposal.
    const auto take = [](CKymOnlineCalcData& target, const CKymOnlineCalcData& source) {
        target.m_proposed = false;
        target.m_kind = source.m_kind;
        target.m_exportMode = source.m_exportMode;
        target.m_window = source.m_window;
        target.m_channels = source.m_channels;
        target.m_parameters = source.m_parameters;
        target.m_columnWidths = source.m_columnWidths;
        target.m_selectedResults = source.m_selectedResults;
    };
    take(m_pvloop_calc, s.m_pvloop_calc);
    for (int i = 0; i < CExperimentSettings::BP_SET_COUNT; ++i)
        take(m_bp_calc[i], s.m_bp_calc[i]);
    take(m_metabolic_calc, s.m_metabolic_calc);
    take(m_mixing_chamber_calc, s.m_mixing_chamber_calc);
    take(m_osb_calc, s.m_osb_calc);
    take(m_rara_calc, s.m_rara_calc);
    m_offline_calc = s.m_offline_calc;
    TakeStimRespBlock(s.m_stim_resp_imu_settings.GetLines());
    m_preset_marks = s.m_preset_marks;
    m_sweep_groups = s.m_sweep_groups;
    m_events = s.m_events;
    for (const auto& [key, state] : s.m_output_states)
        m_output_states[key] = state;
    m_output_sequences = s.m_output_sequences;
    m_current_montage = s.m_current_montage;
    g_eeg_reference_channel = s.m_eeg_reference_channel;
    g_eeg_display_kind = s.m_erp_topographic_index;
    for (int i = 0; i < CEEGBandLimits::COUNT; ++i)
    {
        m_band_limits.m_start[static_cast<size_t>(i)] = s.m_erp_topographic_values[static_cast<size_t>(i)];
        m_band_limits.m_stop[static_cast<size_t>(i)] =
            s.m_erp_topographic_values[static_cast<size_t>(i + CEEGBandLimits::COUNT)];
    }
    // The montages read carry no channels yet.
    m_montages = s.m_montages;
    UpdateMontages();
    m_macros = s.m_macros;
    ResetProtocols();
    m_protocols.insert(m_protocols.end(), s.m_user_protocols.begin(), s.m_user_protocols.end());
    m_online_graph_setup = s.m_online_graph_setup;
    if (!s.m_gaze_point_data.IsEmpty())
        m_eye_tracker_data.ReadSettingsText(wxJoin(s.m_gaze_point_data.GetLines(), '\n', '\0'),
                                            &CGazePointData::DisplaySettings());
    m_setting_info = s.m_setting_info;
}

// ---- member writer

int CDataModule::WriteSettingsFile(wxOutputStream& stream, uint32_t& sizeTotal, int kind)
{
    (void)sizeTotal; // only the block writer adds to it
    switch (kind)
    {
    case SETTINGS_MEMBER_VIEWS:
    {
        if (!stream.IsOk())
            return vgf::ERR_BUFFER_FILE_WRITE;
        wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
        CaptureExperimentSettings().WriteViewsBlock(out);
        return stream.IsOk() ? vgf::RESULT_OK : vgf::ERR_BUFFER_FILE_WRITE;
    }
    case SETTINGS_MEMBER_ACQ_SETTINGS:
    {
        const double span = m_display_time;
        const int first = static_cast<int>(span / 3.0);
        const int second = static_cast<int>(2.0 * span / 3.0);
        return m_acq_settings.WriteSettings(stream, span, first, second);
    }
    case SETTINGS_MEMBER_SEQUENCES:
        return WriteSequenceFile(stream);
    case SETTINGS_MEMBER_INFO:
    {
        wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
        CExperimentSettings::WriteWhole(out, m_setting_info);
        return vgf::RESULT_OK;
    }
    case SETTINGS_MEMBER_MET_GRAPH:
        return m_online_graph_setup.WriteFile(stream) == 0 ? vgf::RESULT_OK : vgf::ERR_BUFFER_FILE_WRITE;
    case SETTINGS_MEMBER_GAZEPOINT:
        return m_eye_tracker_data.WriteSettings(stream, true) ? vgf::RESULT_OK : vgf::ERR_BUFFER_FILE_WRITE;
    case SETTINGS_MEMBER_JOURNAL:
    {
        const wxString path = JoinPath(m_working_folder, JOURNAL_FILE);
        if (wxFileName::FileExists(path))
            CopyFileIntoMember(stream, path);
        else
        {
            // The member does not depend on the working folder's room: a full
            // disk there keeps the empty journal out of the folder, not out of the save.
            stream.Write(JOURNAL_DEFAULT, std::strlen(JOURNAL_DEFAULT));
            WriteFileBytes(path, JOURNAL_DEFAULT);
        }
        return stream.IsOk() ? vgf::RESULT_OK : vgf::ERR_BUFFER_FILE_WRITE;
    }
    case SETTINGS_MEMBER_AUDIT:
        if (!m_audit_file_path.empty())
            CopyFileIntoMember(stream, m_audit_file_path);
        return vgf::RESULT_OK;
    case SETTINGS_MEMBER_JOURNAL_TABLE:
        CopyFileIntoMember(stream, JoinPath(m_working_folder, JOURNAL_TABLE_FILE));
        return vgf::RESULT_OK;
    case SETTINGS_MEMBER_EEG:
        return WriteEEGSettings(stream);
    case SETTINGS_MEMBER_METABOLIC:
        return WriteMetabolicProtocols(stream);
    case SETTINGS_MEMBER_MACROS:
        return WriteMacros(stream);
    case SETTINGS_MEMBER_EVENTS:
        return WriteEventFile(stream);
    case SETTINGS_MEMBER_BLOCKS:   // written by CBlockMembers with the archive's CRC total
    case SETTINGS_MEMBER_PLAYBACK: // the exercise blocks come with the playback settings' owner
        return ERR_NOT_AVAILABLE;
    default: // 8 and 9 have no content; unknown kinds do nothing
        return vgf::RESULT_OK;
    }
}

// ---- member reader

void CDataModule::BeginSettingsRead(SettingsReadState& state) const
{
    state.experiment = CaptureExperimentSettings();
    state.acq = m_acq_settings;
    state.displayTime = m_display_time;
    state.cursorStart = m_file_cursor_start;
    state.cursorEnd = m_file_cursor_end;
}

CSettingsFileResult CDataModule::ReadMemberInto(SettingsReadState& state, const std::string& bytes, int kind,
                                                bool keepBlocks)
{
    CMemberText text;
    if (IsTextKind(kind))
    {
        if (!text.SetUtf8(bytes))
            return CSettingsFileResult::Error(vgf::ERR_BUFFER_FILE_READ, "the member is not UTF-8 text");
    }
    switch (kind)
    {
    case SETTINGS_MEMBER_VIEWS:
        return state.experiment.ReadViewsBlock(text);
    case SETTINGS_MEMBER_ACQ_SETTINGS:
    {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxString code, family;
        GetHardwareCode(code, family);
        state.cursorStart = -1;
        state.cursorEnd = -1;
        CAcquisitionSettings read(state.acq);
        double span = state.displayTime;
        int first = -1, second = -1;
        const int result = read.ReadSettings(in, span, first, second, code);
        if (result != 0)
            return CSettingsFileResult::Error(
                result, result == CAcquisitionSettings::ERR_SETTINGS_TRUNCATED
                            ? wxString("the acquisition settings end before their end line")
                            : wxString("the acquisition settings hold a count or channel index out of range"));
        read.SetPointCount(0);
        state.acq = read;
        state.displayTime = span;
        state.cursorStart = first;
        state.cursorEnd = second;
        state.acqRead = true;
        state.clearBlocks = !keepBlocks;
        return {};
    }
    case SETTINGS_MEMBER_SEQUENCES:
        return state.experiment.ReadSequences(text);
    case SETTINGS_MEMBER_EVENTS:
        return state.experiment.ReadEvents(text);
    case SETTINGS_MEMBER_EEG:
        return state.experiment.ReadEEG(text);
    case SETTINGS_MEMBER_METABOLIC:
        return state.experiment.ReadMetabolicProtocols(text);
    case SETTINGS_MEMBER_MACROS:
        return state.experiment.ReadMacros(text);
    case SETTINGS_MEMBER_INFO:
        return CExperimentSettings::ReadWhole(text, state.experiment.m_setting_info);
    case SETTINGS_MEMBER_MET_GRAPH:
        return state.experiment.ReadOnlineGraphSetup(text);
    case SETTINGS_MEMBER_GAZEPOINT:
        return CExperimentSettings::ReadWhole(text, state.experiment.m_gaze_point_data);
    case SETTINGS_MEMBER_JOURNAL:
        state.files[JoinPath(m_working_folder, JOURNAL_FILE)] = bytes;
        return {};
    case SETTINGS_MEMBER_JOURNAL_TABLE:
        state.files[JoinPath(m_working_folder, JOURNAL_TABLE_FILE)] = bytes;
        return {};
    case SETTINGS_MEMBER_AUDIT:
        state.files[JoinPath(GetBlockFilesFolder(), AUDIT_FILE)] = bytes;
        state.auditRead = true;
        return {};
    case SETTINGS_MEMBER_PLAYBACK_FILE:
    {
        // Only the playback device plays a file; the samples are checked on a
        // scratch device so that a bad file leaves the real one as it was.
        const CDevice* primary = m_acq_module->GetPrimaryDevice();
        if (!primary || primary->GetModel() != CKymFileDevice::MODEL_CODE)
            return CSettingsFileResult::Error(vgf::ERR_FUNCTION_NOT_SUPPORTED,
                                              _("a playback file plays only on the playback device"));
        CKymFileDevice scratch;
        scratch.SetReportErrors(false);
        wxMemoryInputStream in(bytes.data(), bytes.size());
        const int result = scratch.LoadPlaybackFile(in, wxString::FromUTF8(CKymFileDevice::MEMBER_NAME));
        if (result != vgf::RESULT_OK)
            return CSettingsFileResult::Error(result, _("the playback samples cannot be read"));
        state.playback = bytes;
        state.playbackRead = true;
        return {};
    }
    case SETTINGS_MEMBER_BLOCKS:
    case SETTINGS_MEMBER_PLAYBACK:
        return CSettingsFileResult::Error(ERR_NOT_AVAILABLE,
                                          wxString::Format("member kind %d is not read here", kind));
    default: // "erg_setting.txt" and unknown kinds: nothing
        return {};
    }
}

void CDataModule::CommitSettingsRead(SettingsReadState& state)
{
    ApplyExperimentSettings(state.experiment);
    if (state.acqRead)
    {
        m_acq_settings = state.acq;
        m_display_time = state.displayTime;
        m_file_cursor_start = state.cursorStart;
        m_file_cursor_end = state.cursorEnd;
        if (state.clearBlocks)
            m_block_list.clear();
        const wxString folder = GetBlockFilesFolder();
        if (wxFileName::DirExists(folder))
        {
            wxMemoryOutputStream out;
            m_acq_settings.WriteSettings(out, m_display_time, m_file_cursor_start, m_file_cursor_end);
            std::string bytes(static_cast<size_t>(out.GetLength()), '\0');
            out.CopyTo(bytes.data(), bytes.size());
            WriteFileBytes(JoinPath(folder, ACQ_SETTING_FILE), bytes);
        }
    }
    if (state.playbackRead)
    {
        // The device's channels come from the file: the settings follow them.
        // Every column of the file is recorded, at the file's own rate, so that
        // time in the recording is time in the file.
        wxMemoryInputStream in(state.playback.data(), state.playback.size());
        if (m_acq_module->LoadPlaybackFile(in, wxString::FromUTF8(CKymFileDevice::MEMBER_NAME)) == vgf::RESULT_OK)
        {
            const auto* device = static_cast<const CKymFileDevice*>(m_acq_module->GetPrimaryDevice());
            const int columns = std::clamp(device->GetFileChannelCount(), 0, 64);
            m_acq_settings.SetAnalogChannelBits(columns == 64 ? ~uint64_t{0} : (uint64_t{1} << columns) - 1);
            m_acq_settings.SetSpeed(device->GetFileSpeed());
            m_acq_module->GetDeviceAcquisitionSettings(m_acq_settings);
            // A playback file on its own shows each of its channels under the name
            // it gives, whatever an earlier recorder's or import's settings had
            // switched off or titled; settings that came with it keep their choices.
            const std::vector<PlaybackChannelInfo>& named = device->GetChannelInfo();
            if (!state.acqRead)
                for (int i = 0; i < columns && i < static_cast<int>(m_acq_settings.m_ain_settings.size()); ++i)
                {
                    CChannelUnitsSettings& input = m_acq_settings.m_ain_settings[static_cast<size_t>(i)];
                    if (input.IsOff())
                        input.SetModeIndex(0);
                    if (static_cast<size_t>(i) < named.size() && !named[static_cast<size_t>(i)].name.empty())
                        input.SetTitle(wxString());
                }
        }
    }
    if (state.auditRead)
        UpdateAuditFilePath();
    // A copied file that cannot be written is left as it was.
    for (const auto& [path, bytes] : state.files)
        WriteFileBytes(path, bytes);
}

int CDataModule::ReadSettingsFile(wxInputStream& stream, int kind, const wxString& memberName, bool keepBlocks)
{
    (void)memberName;
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    std::string bytes;
    if (!stream.IsOk() || !CMemberText::ReadBytes(stream, bytes, CMemberText::MAX_MEMBER_BYTES))
        return vgf::ERR_BUFFER_FILE_READ;
    SettingsReadState state;
    BeginSettingsRead(state);
    const CSettingsFileResult result = ReadMemberInto(state, bytes, kind, keepBlocks);
    if (!result.Ok())
        return result.code;
    CommitSettingsRead(state);
    return vgf::RESULT_OK;
}

// ---- the whole settings file

int CDataModule::SaveSettingsFile(const wxString& path, bool withSequences)
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    // Named as every save's partial file, which the next start knows and removes.
    const wxString temporary = CSavingFile::PathFor(path);
    const wxString mark = CSavingFile::MarkSave(path);
    bool ok = false;
    m_settings_file_failure.clear();
    {
        wxLogNull quiet; // the result says what failed

        CCheckedFileOutputStream file(temporary);
        if (file.IsOk())
        {
            wxZipOutputStream zip(file);
            uint32_t total = 0;
            ok = true;
            const int kinds[] = {SETTINGS_MEMBER_INFO,   SETTINGS_MEMBER_VIEWS,     SETTINGS_MEMBER_ACQ_SETTINGS,
                                 SETTINGS_MEMBER_JOURNAL, SETTINGS_MEMBER_SEQUENCES, SETTINGS_MEMBER_ERG,
                                 SETTINGS_MEMBER_EEG,    SETTINGS_MEMBER_METABOLIC, SETTINGS_MEMBER_MACROS,
                                 SETTINGS_MEMBER_EVENTS, SETTINGS_MEMBER_MET_GRAPH, SETTINGS_MEMBER_GAZEPOINT};
            for (int kind : kinds)
            {
                if (kind == SETTINGS_MEMBER_SEQUENCES && !withSequences)
                    continue;
                if (!zip.PutNextEntry(GetSettingsMemberName(kind)))
                {
                    ok = false;
                    break;
                }
                if (kind != SETTINGS_MEMBER_ERG && WriteSettingsFile(zip, total, kind) != 0)
                {
                    ok = false;
                    break;
                }
            }
            ok = zip.Close() && ok;
        }
        ok = file.Finish(false) && ok;
        m_settings_file_failure = file.GetErrorText();
        if (ok)
        {
            errno = 0;
            ok = std::rename(temporary.fn_str(), path.fn_str()) == 0;
            if (!ok)
                m_settings_file_failure = wxString::Format(_("Cannot replace %s: %s."), path, wxSysErrorMsgStr(errno));
        }
    }
    CSavingFile::UnmarkSave(mark);
    if (!ok)
    {
        if (wxFileName::FileExists(temporary))
            wxRemoveFile(temporary);
        WriteDiagnosticLog(wxString::Format("CDataModule::SaveSettingsFile %s: %s\n", path, m_settings_file_failure));
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}

CSettingsFileResult CDataModule::LoadSettingsFile(const wxString& path, bool keepBlocks)
{
    if (IsAcquiring())
        return CSettingsFileResult::Error(vgf::ERR_RECORDING_MUST_STOP, "recording should be stopped");
    // A damaged file is reported through the result, not through the toolkit's log.
    wxLogNull quiet;
    wxFFileInputStream file(path);
    if (!file.IsOk())
        return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ, "the settings file cannot be opened");
    wxZipInputStream zip(file);
    if (!zip.IsOk())
        return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ, "the settings file is not a zip container");

    // First every member is checked and held: nothing is read into the state
    // before the whole container is known to be sound.
    std::vector<std::pair<int, std::string>> members;
    std::set<wxString> names;
    size_t count = 0;
    uint32_t crcTotal = 0;
    std::unique_ptr<wxZipEntry> entry;
    while (entry.reset(zip.GetNextEntry()), entry)
    {
        const wxString name = entry->GetInternalName();
        if (++count > MAX_MEMBERS)
            return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ, "the settings file holds too many members");
        if (!IsSafeMemberName(name))
            return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                              wxString::Format("refused member name \"%s\"", name));
        if (!names.insert(name).second)
            return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                              wxString::Format("member \"%s\" appears twice", name));
        crcTotal += entry->GetCrc();
        if (IsDocumentMember(name))
        {
            // The document's to read, but a damaged member is a damaged file all
            // the same: checked up to the size a text member may have. Media and
            // macro files are raw bytes of any size: beyond that size the rest is
            // passed over, so that a member inflating without end costs no more.
            switch (CMemberText::Skip(zip, CMemberText::MAX_MEMBER_BYTES))
            {
            case CMemberText::ESkip::DONE:
                break;
            case CMemberText::ESkip::DAMAGED:
                return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                                  wxString::Format("member \"%s\" is damaged", name));
            case CMemberText::ESkip::TOO_LARGE:
                if (!IsFolderMember(name))
                    return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                                      wxString::Format("member \"%s\" is too large", name));
                break;
            }
            continue;
        }
        const int kind = FindSettingsMemberKind(name);
        if (kind < 0 || kind == SETTINGS_MEMBER_JOURNAL_TABLE || kind == SETTINGS_MEMBER_AUDIT ||
            kind == SETTINGS_MEMBER_PLAYBACK_FILE)
            return CSettingsFileResult::Error(
                vgf::ERR_OPEN_FILE_READ, wxString::Format("member \"%s\" does not belong in a settings file", name));
        if (entry->GetSize() > static_cast<wxFileOffset>(CMemberText::MAX_MEMBER_BYTES))
            return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                              wxString::Format("member \"%s\" is too large", name));
        std::string bytes;
        if (!CMemberText::ReadBytes(zip, bytes, CMemberText::MAX_MEMBER_BYTES))
            return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                              wxString::Format("member \"%s\" is damaged or too large", name));
        members.emplace_back(kind, std::move(bytes));
    }
    if (zip.GetLastError() != wxSTREAM_EOF)
        return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                          count == 0 ? wxString("the settings file is not a zip container or is truncated")
                                                     : wxString("the settings file is truncated or damaged"));
    if (names.count(GetSettingsMemberName(SETTINGS_MEMBER_VIEWS)) == 0 ||
        names.count(GetSettingsMemberName(SETTINGS_MEMBER_ACQ_SETTINGS)) == 0)
        return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                          "the settings file lacks \"Views.txt\" or \"acq_setting.txt\"");
    // As the document's reader: no comment is accepted, any other must be the CRC total.
    const ECommentCheck comment = CheckArchiveComment(path, crcTotal);
    if (comment == ECommentCheck::MISMATCH || comment == ECommentCheck::MALFORMED)
        return CSettingsFileResult::Error(vgf::ERR_OPEN_FILE_READ,
                                          "the checksum of the settings file does not match its contents");

    return ReadSettingsMembers(members, keepBlocks, true);
}

CSettingsFileResult CDataModule::ReadSettingsMembers(const std::vector<std::pair<int, std::string>>& members,
                                                     bool keepBlocks, bool commit)
{
    if (IsAcquiring())
        return CSettingsFileResult::Error(vgf::ERR_RECORDING_MUST_STOP, "recording should be stopped");
    SettingsReadState state;
    BeginSettingsRead(state);
    for (const auto& [kind, bytes] : members)
    {
        CSettingsFileResult result = ReadMemberInto(state, bytes, kind, keepBlocks);
        if (!result.Ok())
        {
            result.detail = GetSettingsMemberName(kind) + ": " + result.detail;
            return result;
        }
    }
    if (commit)
        CommitSettingsRead(state);
    return {};
}
