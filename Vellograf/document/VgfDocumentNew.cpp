// New document, text import, exports and the hand-over of acquisition settings.
#include "document/VgfDocument.h"

#include "data/TextColumnsFile.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
#include "mainwin/MainWinChView.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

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

int CVgfDocument::Import(CTextImportParameters parameters)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    // Everything is read and checked before the document changes.
    std::vector<std::vector<double>> columns;
    wxString error;
    if (m_data_module.IsAcquiring())
        return FailFile(vgf::ERR_RECORDING_MUST_STOP, _("Stop the recording before importing a file."));
    if (CTextColumnsFile::Read(parameters.m_file_name, parameters, columns, error) != vgf::RESULT_OK)
        return FailFile(vgf::ERR_OPEN_FILE_READ, _("Import File") + ": " + parameters.m_file_name + "\n" + error);
    const int32_t count = parameters.m_channel_count;
    if (parameters.m_titles.size() < static_cast<size_t>(count) || parameters.m_units.size() < static_cast<size_t>(count))
        return FailFile(vgf::ERR_OPEN_FILE_READ, _("Import File") + ": " + _("a title and a unit are needed for every column."));
    const double rate = static_cast<double>(parameters.m_standard_speed);
    if (!(rate > 0.0) || !std::isfinite(rate))
        return FailFile(vgf::ERR_NO_SAMPLING_RATE, _("Import File") + ": " + _("the sampling rate must be above 0."));

    CAcquisitionSettings copy = m_data_module.GetAcquisitionSettings();
    std::vector<CChannelUnitsSettings>& channels = copy.GetAnalogUnitsSettings();
    int channelCount = static_cast<int>(channels.size());
    int first = 0;
    if (parameters.m_load_mode == CTextImportParameters::LOAD_APPEND_CHANNELS)
    {
        for (int i = channelCount - 1; i >= 0; --i)
            if (!channels[static_cast<size_t>(i)].IsOff())
            {
                first = i + 1;
                break;
            }
        parameters.m_first_channel = first;
    }
    const int end = first + count;
    // A document without a recorder has no channel table yet: the file's
    // columns make it, up to the number of analog inputs a document can hold.
    if (end > channelCount && end <= static_cast<int>(CAcquisitionSettings::MAX_ANALOG_INPUTS))
    {
        channels.resize(static_cast<size_t>(end));
        for (int i = channelCount; i < end; ++i)
            channels[static_cast<size_t>(i)].SetModeIndex(-1);
        channelCount = end;
        copy.m_num_analog_inputs = std::max<int32_t>(copy.m_num_analog_inputs, end);
    }
    if (end > channelCount)
        return FailFile(vgf::ERR_OPEN_FILE_READ,
                        _("Import File") + ": " +
                            wxString::Format(_("the file's %d columns do not fit into the %d channels left."),
                                             static_cast<int>(count), channelCount - first));
    // Appending columns to the present block needs as many rows as it has samples.
    COnlineBlock* target = nullptr;
    const int32_t rows = static_cast<int32_t>(columns[0].size());
    if (parameters.m_load_mode == CTextImportParameters::LOAD_APPEND_CHANNELS && !m_data_module.GetBlockList().empty())
    {
        target = &m_data_module.GetBlockList().back();
        if (target->GetPointCount() != rows)
            return FailFile(vgf::ERR_OPEN_FILE_READ,
                            _("Import File") + ": " +
                                wxString::Format(_("the file has %d rows, the block %d samples."), static_cast<int>(rows),
                                                 static_cast<int>(target->GetPointCount())));
    }

    m_text_import = parameters;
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
    SetAcquisitionSettings(copy, false, true);

    // The samples become the files of a block folder, as a recording leaves them.
    const wxString folderRoot = m_data_module.GetBlockFilesFolder();
    if (target == nullptr)
    {
        CBlock block;
        m_data_module.GetBlockList().emplace_back(block);
        target = &m_data_module.GetBlockList().back();
        target->SetBlockNumber(static_cast<int32_t>(m_data_module.GetBlockList().size()) - 1);
        target->SetWorkingFolder(wxFileName(folderRoot, wxString::Format("blk%d", target->GetBlockNumber())).GetFullPath());
        target->GetAcquisitionSettings() = m_data_module.GetAcquisitionSettings();
        target->SetStartTime();
    }
    else
    {
        const wxDateTime start = target->GetStartTime();
        target->GetAcquisitionSettings() = m_data_module.GetAcquisitionSettings();
        target->GetAcquisitionSettings().m_start_time = start;
    }
    wxFileName::Mkdir(target->GetWorkingFolder(), 0777, wxPATH_MKDIR_FULL);
    target->CreateChannels();
    int result = vgf::RESULT_OK;
    for (int i = first; i < end && result == vgf::RESULT_OK; ++i)
    {
        CDataChannel* channel = target->FindDataChannel(i);
        if (channel == nullptr)
            continue;
        channel->ClearData();
        const std::vector<double>& values = columns[static_cast<size_t>(i - first)];
        channel->AppendValues(values.data(), static_cast<int>(values.size()));
        result = channel->WriteChannelFile(target->GetWorkingFolder(), false);
    }
    if (result == vgf::RESULT_OK)
        result = target->ReadDataFiles(target->GetWorkingFolder());
    target->SetPointCount(rows);
    m_data_module.UpdateTimeAxis();
    m_data_module.WriteAuditTrail(0, _("Import File") + ": " + parameters.m_file_name);
    if (result != vgf::RESULT_OK)
        return FailFile(result, _("Import File") + ": " + _("the imported samples could not be stored."));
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

namespace
{
bool IsDataFileName(const wxString& path)
{
    return wxFileName(path).GetExt().Lower().Contains("kymdata");
}

// The samples of one block's channel between two axis times.
CTextColumnsFile::Column TakeColumn(COnlineBlock& block, const CDisplayChannel& display, double from, double to)
{
    CTextColumnsFile::Column column;
    column.title = display.GetTitle();
    column.units = display.GetUnitsText();
    const double rate = block.GetRate();
    column.rate = rate;
    const CDataChannel* channel = block.FindDataChannel(display.GetChannelIndex());
    if (channel == nullptr || rate <= 0.0)
        return column;
    const int count = channel->GetSampleCount();
    const int begin = std::clamp(static_cast<int>(std::ceil(from * rate - 1e-9)), 0, count);
    const int finish = std::clamp(static_cast<int>(std::ceil(to * rate - 1e-9)), begin, count);
    column.start = begin / rate;
    column.values.reserve(static_cast<size_t>(finish - begin));
    for (int i = begin; i < finish; ++i)
        column.values.push_back(channel->GetSample(i));
    return column;
}
} // namespace

int CVgfDocument::Export(const wxString& path, int* blockCount, bool displayedRangeOnly, int /*options*/)
{
    wxBusyCursor busy;
    if (blockCount != nullptr)
        *blockCount = 0;
    const std::vector<CDisplayChannel*> channels = CollectExportChannels();
    double start = GetDisplayStartTime();
    double width = m_dspl_time;
    if (!displayedRangeOnly)
    {
        start = 0.0;
        width = -1.0;
    }
    if (IsDataFileName(path))
        return vgf::RESULT_OK;
    if (channels.empty())
        return vgf::ERR_NO_CHANNELS_SELECTED;
    const double end = width < 0.0 ? m_data_module.GetTotalTime() : start + width;
    std::vector<CTextColumnsFile::Column> columns;
    double blockStart = 0.0;
    int written = 0;
    for (COnlineBlock& block : m_data_module.GetBlockList())
    {
        const double rate = block.GetRate();
        const double duration = rate > 0.0 ? block.GetPointCount() / rate : 0.0;
        const double from = std::max(start, blockStart) - blockStart;
        const double to = std::min(end, blockStart + duration) - blockStart;
        blockStart += duration;
        if (to <= from)
            continue;
        for (const CDisplayChannel* display : channels)
        {
            CTextColumnsFile::Column column = TakeColumn(block, *display, from, to);
            column.title = wxString::Format("%s (%s)", column.title, block.GetTitle());
            columns.push_back(std::move(column));
        }
        ++written;
    }
    return WriteExportColumns(path, columns, written, blockCount);
}

int CVgfDocument::WriteExportColumns(const wxString& path, const std::vector<CTextColumnsFile::Column>& columns,
                                     int written, int* count)
{
    if (written == 0)
        return vgf::ERR_NO_DATA_RECORDED;
    if (!SaveAtomically(path, [&](wxOutputStream& out) { return CTextColumnsFile::Write(out, columns); }))
        return vgf::ERR_OPEN_FILE_WRITE;
    if (count != nullptr)
        *count = written;
    return vgf::RESULT_OK;
}

int CVgfDocument::ExportScopeData(const wxString& path, int* count, const std::vector<int>& selection, int /*options*/)
{
    wxBusyCursor busy;
    if (count != nullptr)
        *count = 0;
    const std::vector<CDisplayChannel*> channels = CollectExportChannels();
    if (channels.empty())
        return vgf::ERR_NO_CHANNELS_SELECTED;
    // Each sweep is a block; the span shown is taken from each one.
    const double from = std::max(0.0, m_start_time_in_blk);
    const double width = m_dspl_time > 0.0 ? m_dspl_time : -1.0;
    std::vector<CTextColumnsFile::Column> columns;
    int sweep = 0;
    int written = 0;
    for (COnlineBlock& block : m_data_module.GetBlockList())
    {
        const int number = sweep++;
        if (!selection.empty() && std::find(selection.begin(), selection.end(), number) == selection.end())
            continue;
        const double rate = block.GetRate();
        const double duration = rate > 0.0 ? block.GetPointCount() / rate : 0.0;
        const double to = width < 0.0 ? duration : std::min(duration, from + width);
        for (const CDisplayChannel* display : channels)
        {
            CTextColumnsFile::Column column = TakeColumn(block, *display, from, to);
            column.title = wxString::Format("%s (%s %d)", column.title, _("Sweep"), number + 1);
            columns.push_back(std::move(column));
        }
        ++written;
    }
    return WriteExportColumns(path, columns, written, count);
}

void CVgfDocument::SetAcquisitionSettings(const CAcquisitionSettings& settings, bool keepDisplayTime, bool applyFlag)
{
    m_data_module.GetAcquisitionSettings() = settings;
    m_data_module.OnAcquisitionSettingsChanged(applyFlag);
    m_acquisition_mode = settings.m_acquisition_mode;
    OnAcquisitionSettingsChanged();
    if (keepDisplayTime)
        m_prefered_display_time = m_dspl_time;
}
