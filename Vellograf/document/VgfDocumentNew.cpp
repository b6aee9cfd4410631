// New document, text import, the scope export and the hand-over of acquisition settings.
#include "document/VgfDocument.h"

#include "data/ExportParameters.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"
#include "shared/MainWinChView.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <vector>

int CVgfDocument::NewFile(bool saveCurrentSettings)
{
    wxFileName settings(m_working_folder, CURRENT_SETTINGS_FILE);
    const wxString path = settings.GetFullPath();
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::NewFile:%s \n"), path));
    if (saveCurrentSettings || !wxFileName::FileExists(path))
        SaveFile(path, true, true);
    bool mismatch = false;
    m_data_module.NewFile();
    int result = LoadFile(path, &mismatch, false, false);
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::NewFile:LoadFile: Err%d \n"), result));
    if (result != vgf::RESULT_OK)
    {
        // A damaged working-settings file: write the present settings anew and try once more.
        SaveFile(path, true, true);
        m_data_module.NewFile();
        result = LoadFile(path, &mismatch, false, false);
    }
    return result;
}

namespace
{
// The head of a file read to tell a text file from another kind.
constexpr size_t TEXT_CHECK_BYTES = 65536;

// Empty when the file can be read and looks like text (no NUL byte in its head);
// otherwise why not.
wxString TextFileProblem(const wxString& path)
{
    wxFFile file;
    {
        wxLogNull quiet; // said below, in the user's words
        if (!wxFileName::IsFileReadable(path) || !file.Open(path, "rb"))
            return _("the file cannot be opened for reading.");
    }
    std::vector<char> head(TEXT_CHECK_BYTES);
    const size_t read = file.Read(head.data(), head.size());
    if (file.Error())
        return _("the file cannot be read.");
    if (std::find(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(read), '\0') !=
        head.begin() + static_cast<std::ptrdiff_t>(read))
        return _("the file is not a text file.");
    return {};
}

// What a failed import of the data module means to the user.
wxString TextImportProblem(int code)
{
    switch (code)
    {
    case vgf::ERR_NO_DATA_RECORDED:
        return _("the file holds no data line after the header lines.");
    case vgf::ERR_OPEN_FILE_READ:
        return _("the file cannot be opened for reading.");
    case vgf::ERR_CHANNEL_INFO_UNAVAILABLE:
        return _("the file's columns do not fit into the channels left.");
    case vgf::ERR_NO_SAMPLING_RATE:
        return _("the sampling rates must be at least 1 sample per second.");
    case vgf::ERR_TEXT_TIME_OUT_OF_RANGE:
        // Short enough for the error box's line.
        return _("a time in the first column jumps past the year 9999.");
    default:
        return GetErrorText(code);
    }
}
} // namespace

int CVgfDocument::Import(CTextImportParameters parameters)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    const wxString name = parameters.m_file_name;
    auto refuse = [&](int code, const wxString& why) {
        return FailFile(code, _("Import File") + ": " + name + "\n" + why);
    };
    if (m_data_module.IsAcquiring())
        return FailFile(vgf::ERR_RECORDING_MUST_STOP, _("Stop the recording before importing a file."));
    if (const wxString problem = TextFileProblem(name); !problem.empty())
        return refuse(vgf::ERR_OPEN_FILE_READ, problem);
    const int32_t count = parameters.m_channel_count;
    if (count < 1)
        return refuse(vgf::ERR_NO_CHANNELS_SELECTED, _("there is no column to import."));
    if (parameters.m_titles.size() < static_cast<size_t>(count) || parameters.m_units.size() < static_cast<size_t>(count))
        return refuse(vgf::ERR_OPEN_FILE_READ, _("a title and a unit are needed for every column."));
    const double rate = static_cast<double>(parameters.m_standard_speed);
    if (!(rate >= 1.0) || !std::isfinite(rate) || !(parameters.m_file_rate >= 1.0f) ||
        !std::isfinite(parameters.m_file_rate))
        return refuse(vgf::ERR_NO_SAMPLING_RATE, TextImportProblem(vgf::ERR_NO_SAMPLING_RATE));

    // The settings before the import come back when it fails.
    const CAcquisitionSettings before = m_data_module.GetAcquisitionSettings();
    CAcquisitionSettings copy = before;
    std::vector<CChannelUnitsSettings>& channels = copy.GetAnalogUnitsSettings();
    int channelCount = static_cast<int>(channels.size());
    // Columns join the last block after its channels; with no block the file is one.
    const bool append = parameters.m_load_mode == CTextImportParameters::LOAD_APPEND_CHANNELS &&
                        !m_data_module.GetBlockList().empty();
    int first = 0;
    if (append)
    {
        for (int i = std::min(channelCount, 64) - 1; i >= 0; --i)
            if (!channels[static_cast<size_t>(i)].IsOff())
            {
                first = i + 1;
                break;
            }
        // A channel switched off since the block was recorded still holds its data there.
        for (const CDataChannel& channel : m_data_module.GetBlockList().back().GetAnalogChannels())
            first = std::max(first, channel.GetChannelIndex() + 1);
    }
    parameters.m_first_channel = first;
    const int end = first + count;
    // The file's columns are channels of the document whatever recorder is connected:
    // the channel table grows to hold them, up to the analog inputs a document can hold.
    if (end > channelCount && end <= 64)
    {
        channels.resize(static_cast<size_t>(end));
        for (int i = channelCount; i < end; ++i)
            channels[static_cast<size_t>(i)].SetModeIndex(-1);
        channelCount = end;
        copy.m_num_analog_inputs = std::max<int32_t>(copy.m_num_analog_inputs, end);
    }
    if (end > channelCount || end > 64)
        return refuse(vgf::ERR_CHANNEL_INFO_UNAVAILABLE,
                      wxString::Format(_("the file's %d columns do not fit into the %d channels left."),
                                       static_cast<int>(count), std::max(0, std::min(channelCount, 64) - first)));

    // An added column keeps the rate of the block it joins.
    if (!append)
        copy.m_speed = rate;
    copy.m_displayed.reset();
    for (int i = first; i < channelCount; ++i)
    {
        CChannelUnitsSettings& channel = channels[static_cast<size_t>(i)];
        if (i < end)
        {
            channel.SetTitle(parameters.m_titles[static_cast<size_t>(i - first)]);
            channel.SetUnits(parameters.m_units[static_cast<size_t>(i - first)]);
            channel.SetHardwareUnits(parameters.m_units[static_cast<size_t>(i - first)]);
            channel.SetModeIndex(0);
            copy.m_displayed.set(static_cast<size_t>(i));
        }
        else
        {
            channel.SetModeIndex(-1);
        }
    }
    copy.UpdateChannelMasks(false);
    const CTextImportParameters previous = m_text_import;
    m_text_import = parameters;
    SetAcquisitionSettings(copy, false, true);

    const int result = m_data_module.ImportTextFile(parameters);
    if (result != vgf::RESULT_OK)
    {
        m_text_import = previous;
        SetAcquisitionSettings(before, false, true);
        return refuse(result, TextImportProblem(result));
    }
    m_data_module.WriteAuditTrail(0, _("Import File") + ": " + name);
    return vgf::RESULT_OK;
}

std::vector<CDisplayChannel*> CVgfDocument::CollectExportChannels()
{
    // A copy of the view's entries is linked; the view itself stays as it is.
    std::vector<Dspl_Channel_info> entries = GetCurrentView().m_chart_channels;
    std::vector<CDisplayChannel*> channels;
    for (Dspl_Channel_info& entry : entries)
    {
        entry.m_display_channel = m_data_module.FindDsplChannelByMappedIndex(entry.m_channel);
        if (entry.m_display_channel != nullptr)
            channels.push_back(entry.m_display_channel);
    }
    return channels;
}

int CVgfDocument::ExportScopeData(const wxString& path, int* count, const std::vector<int>& selection)
{
    return ExportScopeData(path, count, selection, ExportParameters());
}

int CVgfDocument::ExportScopeData(const wxString& path, int* count, const std::vector<int>& selection,
                                  const ExportParameters& options)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    if (count != nullptr)
        *count = 0;
    const std::vector<CDisplayChannel*> channels = CollectExportChannels();
    if (channels.empty())
        return vgf::ERR_NO_CHANNELS_SELECTED;
    // Each block is a sweep; the data module takes one flag per block.
    const size_t blocks = m_data_module.GetBlockList().size();
    std::vector<int> chosen(blocks, selection.empty() ? 1 : 0);
    for (const int number : selection)
        if (number >= 0 && static_cast<size_t>(number) < blocks)
            chosen[static_cast<size_t>(number)] = 1;
    // The span shown is taken from each sweep.
    const double width = m_dspl_time > 0.0 ? m_dspl_time : -1.0;
    int written = 0;
    const int result = m_data_module.ExportScopeData(path, written, channels, std::max(0.0, m_start_time_in_blk), width,
                                                     chosen, options);
    if (result != vgf::RESULT_OK)
    {
        // Kept for the caller's message, not shown here.
        m_last_file_error = ExportFailureText(path, result, m_data_module.GetLastExportReport());
        return result;
    }
    if (written == 0)
        return vgf::ERR_NO_DATA_RECORDED;
    if (count != nullptr)
        *count = written;
    return vgf::RESULT_OK;
}

void CVgfDocument::SetAcquisitionSettings(const CAcquisitionSettings& settings, bool keepDisplayTime, bool applyFlag)
{
    // Replacing the whole record would free the lists the worker and the live
    // display channels point into.
    if (m_data_module.IsAcquiring())
    {
        const int result = m_data_module.ChangeComputedChannelsWhileRecording(settings);
        if (result == vgf::ERR_RECORDING_MUST_STOP)
            wxLogError(_("A computed channel cannot be added or removed while recording. Stop recording first."));
        else if (result != vgf::RESULT_OK)
            wxLogError(_("The channel function could not be changed while recording: %s"), GetErrorText(result));
        // Protocols edited on the stimulator page go to the outputs at once, as the
        // tool panel's Apply sends them; none is started by it.
        const std::vector<CDacChannelSettings>& outputs = m_data_module.GetAcquisitionSettings().m_output_settings;
        bool changed = settings.m_output_settings.size() != outputs.size();
        for (size_t i = 0; !changed && i < outputs.size(); ++i)
        {
            bool amplitude = false;
            changed = settings.m_output_settings[i].Compare(outputs[i], amplitude) != 0 || amplitude;
        }
        if (changed)
            m_data_module.SetOutputSettings(settings.m_output_settings, 0, false);
        return;
    }
    const float previousRate = m_data_module.GetCurrentMaxSpeed();
    m_data_module.GetAcquisitionSettings() = settings;
    m_data_module.OnAcquisitionSettingsChanged(applyFlag);
    m_data_module.KeepCursorTimesAtNewRate(previousRate);
    m_acquisition_mode = settings.m_acquisition_mode;
    OnAcquisitionSettingsChanged();
    if (keepDisplayTime)
        m_prefered_display_time = m_dspl_time;
}
