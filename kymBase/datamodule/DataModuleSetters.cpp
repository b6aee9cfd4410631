// Setters of the data module: records replaced, display window and cursors moved,
// channels calibrated over the cursors' range, outputs handed to the devices.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayState.h"
#include "devices/wt1/kymWT1Device.h"
#include "foundation/DiagnosticLog.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Returns a pointer into the settings themselves, so a write through it changes them at once. The
// kinds count as in HideChannel's list: analog, output, digital input, computed. Callers must test
// for null, which any other kind gives.
std::vector<CChannelUnitsSettings>* SettersUnitsOfKind(CAcquisitionSettings& settings, int kind)
{
    switch (kind)
    {
    case 0: return &settings.m_ain_settings;
    case 1: return &settings.m_dac_settings;
    case 2: return &settings.m_din_settings;
    case 3: return &settings.m_comp_settings;
    default: return nullptr;
    }
}

// A cursor position (display samples) as seconds of the recording's axis.
double SettersCursorTime(int position, double displayStart, float speed)
{
    // A speed of 0 would divide by zero, so the cursor then stands at the window's start. At 200
    // samples per second and a window starting at 1.0 s, position 300 is 300 / 200 + 1.0 = 2.5 s.
    return speed > 0.0f ? static_cast<double>(position) / speed + displayStart : displayStart;
}

// A time of the recording's axis as a display position, truncated toward zero
// and kept inside the int range.
int SettersTimeToPosition(double t, double displayStart, float speed)
{
    // The inverse of SettersCursorTime: 2.5 s in a window starting at 1.0 s at speed 200 is (2.5 -
    // 1.0) * 200 = 300. Truncation drops a fraction on either side of zero, so 300.9 gives 300 and
    // -0.5 gives 0.
    const double p = std::trunc((t - displayStart) * static_cast<double>(speed));
    if (!std::isfinite(p))
        return 0;
    // Converting a double outside the int range is undefined behaviour, so the value is clamped
    // before the cast. NaN and infinity were turned into 0 above, as clamping cannot put a NaN in
    // range.
    return static_cast<int>(std::clamp(p, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}
} // namespace

namespace
{
// One origin for the whole process, not one per data module. It is an invalid wxDateTime until
// SetTimeAxisOrigin has run.
wxDateTime g_time_axis_origin;
} // namespace

void CDataModule::SetTimeAxisOrigin(int64_t milliseconds)
{
    // The argument counts from local midnight of the day of the call: 3600000 on an ordinary day
    // means 01:00 today.
    g_time_axis_origin = wxDateTime::Today() + wxTimeSpan::Milliseconds(wxLongLong(milliseconds));
}

const wxDateTime& CDataModule::GetTimeAxisOrigin()
{
    return g_time_axis_origin;
}

int CDataModule::SetAcquisitionSettings(const CAcquisitionSettings& settings, bool sendEvent)
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    // The caller may have edited the module's own settings in place and pass them back. The copy
    // is then skipped, but the follow-up below still has to run.
    if (&settings != &m_acq_settings)
        m_acq_settings = settings;
    return OnAcquisitionSettingsChanged(sendEvent);
}

int CDataModule::SetOnlineCalcData(const CKymOnlineCalcData& record, int kind)
{
    // kind counts from 1, so kind 1 is list element 0. Both the constant and the list's real
    // length are tested, because the list may hold fewer records than the constant allows.
    if (kind < 1 || kind > ONLINE_CALC_COUNT || static_cast<size_t>(kind) > m_online_calc_list.size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    CKymOnlineCalcData* target = m_online_calc_list[static_cast<size_t>(kind) - 1];
    if (target != &record)
        *target = record;
    // Runs even when the record passed in was the stored one, since it may have been edited in
    // place.
    ResolveOnlineCalcReferences();
    return 0;
}

// Returns the stored object, not the argument: changes the caller makes through the result are
// kept by the module.
CFindCalculation& CDataModule::SetFindCalculation(const CFindCalculation& find)
{
    if (&find != &m_find_calculation)
        m_find_calculation = find;
    return m_find_calculation;
}

int CDataModule::SetPresetMarks(const wxArrayString& marks)
{
    if (&marks != &m_preset_marks)
        m_preset_marks = marks;
    return 0;
}

int CDataModule::CreateDefaultSettings()
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    m_acq_settings.SetDefaults();
    return Reset();
}

int CDataModule::SetupDevice(const wxArrayString& names)
{
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    // The device settings are taken over before the change is announced, so the follow-up sees the
    // new ones. Both steps run whatever SelectDevices returned; the caller gets the selection's
    // code.
    const int result = m_acq_module->SelectDevices(names);
    TakeDeviceSettings();
    OnAcquisitionSettingsChanged(false);
    return result;
}

int CDataModule::SetInputMode(int channel, int mode)
{
    // The acquisition settings are the worker's while it runs.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    std::vector<CChannelUnitsSettings>& units = m_acq_settings.m_ain_settings;
    if (channel < 0 || static_cast<size_t>(channel) >= units.size())
        return vgf::ERR_INVALID_CHANNEL;
    CChannelUnitsSettings& entry = units[static_cast<size_t>(channel)];
    // Mode -1 is accepted and is the value HideChannel uses to disable a channel. With 3 modes the
    // accepted range is therefore -1 to 2, and a bad mode gives the same code as a bad channel.
    if (mode < -1 || (mode >= 0 && static_cast<size_t>(mode) >= entry.GetModes().size()))
        return vgf::ERR_INVALID_CHANNEL;
    entry.SetModeIndex(mode);
    return OnAcquisitionSettingsChanged(true);
}

int CDataModule::SetHardwareSetup(int value)
{
    // The device's set-up goes over the same transport the worker reads from.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    m_acq_module->SetHardwareSetup(value);
    m_hardware_setup = value;
    return 0;
}

void CDataModule::SetCursorPositions(int first, int second)
{
    DisplayState().SetCursorIndices(first, second, IsAcquiring());
}

int CDataModule::SetCursorTimes(double first, double second)
{
    // Positions are relative to the display window's start and current speed, so the same times
    // give other positions once the window has moved.
    SetCursorPositions(SettersTimeToPosition(first, m_display_start, m_current_max_speed),
                       SettersTimeToPosition(second, m_display_start, m_current_max_speed));
    return 0;
}

bool CDataModule::SetStimulusColour(int index)
{
    static const unsigned char COLOURS[8][3] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 255},   {0, 255, 0},
                                                {255, 255, 0}, {192, 192, 192}, {255, 0, 0}, {255, 255, 255}};
    // A bad index leaves the current colour as it was, and the caller learns of it only from the
    // result.
    if (index < 0 || index > 7)
        return false;
    m_stimulus_colour = wxColour(COLOURS[index][0], COLOURS[index][1], COLOURS[index][2]);
    return true;
}

int CDataModule::ApplyColourToDevice()
{
    // No recorder family of the program has a colour light yet.
    return m_acq_module->GetPrimaryDevice() == nullptr ? vgf::ERR_NO_DEVICE : vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int CDataModule::SetDigitalOutputs(int setMask, int clearMask)
{
    // The casts keep the bit pattern, so bit 31 of a mask survives as an ordinary output bit.
    return m_wt1_device->SetDigitalOutputs(static_cast<uint32_t>(setMask), static_cast<uint32_t>(clearMask));
}

int CDataModule::ExportTheme(const wxString& path)
{
    return m_display_settings.ExportPreferences(path);
}

void CDataModule::ImportTheme(const wxString& path)
{
    m_display_settings.ImportPreferences(path);
}

void CDataModule::SetSettingsFilePath(const wxString& path)
{
    // Settings loaded from a path with this file name do not rename the current settings; the
    // former name stays.
    if (!path.Contains(wxS("cur_set.kymset")))
        m_acq_settings.m_settings_name = path;
    // Only folders outside the working folder are remembered as the last settings path. The empty
    // test must come first: every string contains the empty string, so without it no folder would
    // be remembered while no working folder is set.
    if (m_working_folder.empty() || !path.Contains(m_working_folder))
    {
        wxString folder;
        wxFileName::SplitPath(path, &folder, nullptr, nullptr);
        m_last_settings_path = folder;
    }
}

// Walks the blocks end to end and turns two cursor positions, in either order, into offsets within
// a block. With blocks of 10 s and 5 s, cursors at 12 s and 14 s give block 1, offsets 2 and 4,
// and true. Cursors at 8 s and 12 s give block 0 and false. Past the last block, block is -1.
bool CDataModule::FindCursorBlock(int first, int second, int& block, double& early, double& late) const
{
    early = SettersCursorTime(std::min(first, second), m_display_start, m_current_max_speed);
    late = SettersCursorTime(std::max(first, second), m_display_start, m_current_max_speed);
    int index = 0;
    int earlyBlock = -1;
    int lateBlock = -1;
    for (const COnlineBlock& b : m_block_list)
    {
        const float rate = b.GetRate();
        const double d = rate > 0.0f ? static_cast<double>(b.GetPointCount()) / rate : 0.0;
        if (earlyBlock < 0)
        {
            // The comparison is strict, so a cursor exactly on a border belongs to the later
            // block, at offset 0.
            if (early < d)
                earlyBlock = index;
            else
                early -= d;
        }
        if (lateBlock < 0)
        {
            if (late < d)
                lateBlock = index;
            else
                late -= d;
        }
        // One hit is enough to stop. late is never below early, so if early falls in this block
        // and late does not, the two cursors are in different blocks and the answer is settled.
        if (earlyBlock >= 0 || lateBlock >= 0)
            break;
        ++index;
    }
    block = earlyBlock;
    return earlyBlock >= 0 && earlyBlock == lateBlock;
}

int CDataModule::SetBaselineForAllSweeps(int index, int first, int second, double baseline, int kind)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(
            wxS("CDataModule::SetBaselineForAllSweeps: ch_index= %d,cur1= %d ,cur2= %d, new_baseline= %f"), index,
            first, second, baseline));
    if (index < 0)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    if (IsAcquiring())
        return 0;
    if (first < 0 || second < 0)
        return vgf::ERR_INVALID_BLOCK;
    if (m_block_list.empty())
        return 0;
    int block = -1;
    double t1 = 0.0;
    double t2 = 0.0;
    // t1 and t2 come back as offsets from the start of the cursors' block, not as recording times.
    // That is what lets the loop below use them in every block: cursors 2 s and 4 s into the third
    // sweep measure 2 s to 4 s of each sweep.
    if (!FindCursorBlock(first, second, block, t1, t2))
        return ERR_CURSORS_IN_DIFFERENT_BLOCKS;
    // The same offsets in every block: one baseline for all the sweeps.
    for (COnlineBlock& b : m_block_list)
    {
        // Brought up to date before the baseline is set, because the channel may be a computed
        // one.
        b.CalculateComputedChannels(m_acq_settings);
        b.SetBaseline(index, t1, t2, baseline, kind);
    }
    return 0;
}

// Calibrates existing blocks, the settings for later blocks, or both. While recording, the cursors
// and both flags are ignored: the change goes to the worker and into the settings. Otherwise
// allBlocks picks all blocks or the one under the earlier cursor, and nextBlock decides whether
// the settings change too.
int CDataModule::SetCalibrationFunction(const CChannelUnitsSettings& units, int kind, int index, int first, int second,
                                        bool allBlocks, bool nextBlock)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(
            wxS("CDataModule::SetCalibrationFunction: ch_type= %s ,ch_index= %d,cur1= %d ,cur2= %d,all_blks= %d,next_blk= %d, slope= %f, offset = %f\n "),
            GetChannelKindLabel(kind), index, first, second, allBlocks ? 1 : 0, nextBlock ? 1 : 0, units.GetSlope(),
            units.GetOffset()));
    if (index < 0)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    if (IsAcquiring())
    {
        // The running block is the worker's: it takes the slope and offset between
        // two steps, and the block's own units settings follow when the worker has
        // left the block.
        if (!m_calibration_changes.Push({kind, index, units.GetSlope(), units.GetOffset()}))
            return vgf::ERR_INSUFFICIENT_MEMORY;
        m_recording_calibrations.push_back({kind, index, units});
    }
    else
    {
        if (allBlocks)
        {
            for (COnlineBlock& b : m_block_list)
                b.SetCalibration(units, kind, index, true);
        }
        else
        {
            if (first < 0 || second < 0)
                return vgf::ERR_INVALID_BLOCK;
            int block = -1;
            double t1 = 0.0;
            double t2 = 0.0;
            // The result is not needed: the block of the earlier cursor is calibrated even when
            // the later cursor lies in another one. A block of -1 means that no block holds the
            // earlier cursor, and no block is changed.
            FindCursorBlock(first, second, block, t1, t2);
            if (block >= 0)
                std::next(m_block_list.begin(), block)->SetCalibration(units, kind, index, true);
        }
        if (!nextBlock)
            return 0;
    }
    // Reached while recording, or with nextBlock set. A kind without a units list counts as done,
    // since there is nothing to store.
    std::vector<CChannelUnitsSettings>* list = SettersUnitsOfKind(m_acq_settings, kind);
    if (list == nullptr)
        return 0;
    if (static_cast<size_t>(index) >= list->size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    (*list)[static_cast<size_t>(index)] = units;
    return 0;
}

int CDataModule::ChangeComputedChannelsWhileRecording(const CAcquisitionSettings& edited)
{
    COnlineBlock* block = m_recording_block;
    if (!IsAcquiring() || block == nullptr)
        return vgf::ERR_RECORDING_MUST_STOP;
    std::vector<CCompChannelSettings>& definitions = m_acq_settings.m_comp_channels;
    std::vector<CChannelUnitsSettings>& units = m_acq_settings.m_comp_settings;
    // The block's channel layout (rings, buffer files, display channels) is fixed
    // while it is recorded.
    if (edited.m_comp_channels.size() != definitions.size() || edited.m_comp_settings.size() != units.size())
        return vgf::ERR_RECORDING_MUST_STOP;
    int result = 0;
    // Keeps the first failure and lets the loops go on, so one bad channel does not stop the
    // others from being updated.
    auto keep = [&result](int code) {
        if (result == 0 && code != 0)
            result = code;
    };
    // The lists are assigned element by element: the display channels point at
    // the elements, and the worker reads neither list.
    for (size_t j = 0; j < units.size(); ++j)
    {
        const CChannelUnitsSettings& wanted = edited.m_comp_settings[j];
        CChannelUnitsSettings& current = units[j];
        const int index = static_cast<int>(j);
        // Must precede the assignment below, which would make the old and new slope equal. The
        // cursor positions of -1 are harmless, as they are not looked at while recording.
        if (wanted.GetSlope() != current.GetSlope() || wanted.GetOffset() != current.GetOffset())
            keep(SetCalibrationFunction(wanted, 3, index, -1, -1, false, false));
        const bool rangeMoved = wanted.GetTop() != current.GetTop() || wanted.GetBottom() != current.GetBottom();
        const wxString label = current.GetLabel();
        current = wanted;
        current.SetLabel(label);
        if (rangeMoved)
            keep(OnDisplayRangeChanged(CAcquisitionSettings::FIRST_COMPUTED_CHANNEL + index));
    }
    for (size_t j = 0; j < definitions.size(); ++j)
    {
        // A copy, because its references are rewritten below and the caller's settings are const.
        CCompChannelSettings wanted = edited.m_comp_channels[j];
        CCompChannelSettings& current = definitions[j];
        // References into the settings are this module's own, whatever the copy held.
        for (int k = 0; k < CCompChannelSettings::SOURCE_COUNT; ++k)
        {
            const int32_t source = wanted.m_sourceChannels[k];
            wanted.m_sourceUnits[k] = source >= 0 && source < CAcquisitionSettings::CHANNEL_TABLE_SIZE
                                          ? m_acq_settings.GetChannelSettings(source)
                                          : nullptr;
        }
        // Set before the definition is compared, stored and handed to the block, so all three use
        // this module's context and not that of the edited copy.
        wanted.m_contextCalcData = current.m_contextCalcData;
        wanted.m_contextBarometricPressure = current.m_contextBarometricPressure;
        // Has to be worked out before the assignment. A change that DiffersFrom does not count is
        // still stored, but the recording block is left alone.
        const bool recompute = wanted.DiffersFrom(current, {});
        current = wanted;
        if (!recompute)
            continue;
        keep(block->ReplaceComputedDefinition(static_cast<int32_t>(j), wanted));
        m_recording_definitions.push_back({j, wanted});
    }
    return result;
}

int CDataModule::SetOutputSettings(const std::vector<CDacChannelSettings>& outputs, int startMask, bool startOption)
{
    if (&outputs != &m_acq_settings.m_output_settings)
        m_acq_settings.m_output_settings = outputs;
    if (IsAcquiring())
    {
        // The devices' tables are the worker's while it runs: the copy travels to it,
        // then the start request that goes with it.
        auto table = std::make_unique<std::vector<CDacChannelSettings>>(m_acq_settings.m_output_settings);
        // The exchange passes ownership to whoever takes the pointer next. A table the worker has
        // not collected yet comes back and is deleted here, so only the newest one waits; deleting
        // null does nothing.
        delete m_pending_dac_table.exchange(table.release(), std::memory_order_acq_rel);
        // The new flag replaces a pending one; the outputs add to those still pending.
        const uint64_t flag = startOption ? START_REQUEST_FLAG : 0;
        // The loop keeps a start request that another thread changes in between: a failed exchange
        // reloads pending and the value is built again. With output bits 01 and the flag pending,
        // a call with mask 10 and no startOption leaves bits 11 without the flag.
        uint64_t pending = m_start_dacs_request.load(std::memory_order_acquire);
        while (!m_start_dacs_request.compare_exchange_weak(
            pending, (pending & 0xFFFFFFFFu) | static_cast<uint32_t>(startMask) | flag, std::memory_order_acq_rel,
            std::memory_order_acquire))
        {
        }
        return 0;
    }
    // The tables go to the devices before any start, so an output never starts with its former
    // settings. startOption has no effect on this path.
    m_acq_module->SetDacSettings(m_acq_settings.m_output_settings);
    if (startMask == 0)
        return 0;
    return m_acq_module->StartDacs(static_cast<uint32_t>(startMask), true, true);
}

// The arguments are both input and output. block and start count only when no recording runs; a
// live display uses just the span and the rate.
int CDataModule::SetDisplaySpan(int& block, double& start, double& span, float& rate)
{
    // Read first, because the calls below may move the display time themselves.
    const double before = m_display_time;
    int result = 0;
    if (IsAcquiring())
        result = ApplyLiveDisplaySpan(span, rate);
    else
    {
        result = ShowBlock(block, start, span);
        rate = m_current_max_speed;
    }
    // Compared after the call, so an adjusted span is judged and stored as it came back. An
    // unchanged span does not mark the document as modified.
    if (span != before)
        m_modified_flags |= MODIFIED_DOCUMENT;
    m_display_time = span;
    return result;
}

int CDataModule::ApplySavedScopeDisplayTime(int index, int& block, double& start, double& span, float& rate)
{
    // An unknown index is no error: the caller's values and the display stay as they are.
    if (index < 0 || static_cast<size_t>(index) >= m_saved_display_times.size())
        return 0;
    // With a window from 10 s spanning 4 s and a saved span of 2 s, start becomes 10 + 2 - 1 = 11,
    // and the middle stays at 12 s. A wider span near the beginning can make start negative: 0 s
    // with span 2 widened to 10 gives -4, which is passed on as it is.
    const double newSpan = m_saved_display_times[static_cast<size_t>(index)];
    // The middle of the window stays where it is.
    start = start + span / 2.0 - newSpan / 2.0;
    span = newSpan;
    return SetDisplaySpan(block, start, span, rate);
}
