// Returning the data module to an empty document.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "foundation/DiagnosticLog.h"

#include <limits>

namespace {

// Result-row length of each record, in the order of the calculation list.
constexpr int PV_LOOP_RESULTS = 20;
constexpr int BP_RESULTS = 17;
constexpr int METABOLIC_RESULTS = 13;
constexpr int MIXING_CHAMBER_RESULTS = 21;
constexpr int RARA_RESULTS = 4;
constexpr int OSB_RESULTS = 10;

void ResetRecord(CKymOnlineCalcData& record, int results)
{
    record.Reset();
    record.SetResultCount(results);
}

} // namespace

int CDataModule::Reset()
{
    // Everything below is read by a running worker (record word, requests, block
    // list, read chunk): a reset under it would pull the recording away.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    if (m_thread)
        EndWorker();

    WriteDiagnosticLog(wxT("CDataModule::Reset() entered\n"));
    m_readout_kind = 0;
    m_find_hit_start = -1.0;
    m_find_hit_end = -1.0;
    m_file_cursor_start = -1;
    m_file_cursor_end = -1;
    m_saved_display_times.clear();
    m_mark_list.clear();
    m_macros.clear();

    ResetOnlineCalculations();

    m_online_buffer_length = DEFAULT_ONLINE_BUFFER_LENGTH;
    m_display_paused.store(false, std::memory_order_release);
    m_start_time = wxDateTime::Now();
    m_time_mode = 0;
    m_display_start = 0.0;
    m_display_time = DEFAULT_DISPLAY_TIME;
    m_display_width = DEFAULT_DISPLAY_TIME;
    g_data_module.store(this, std::memory_order_release);
    m_run_flag.store(false, std::memory_order_release);
    m_step_requests.store(0, std::memory_order_release);
    m_record.store(0, std::memory_order_release);
    m_display_points = DEFAULT_DISPLAY_POINTS;
    m_total_time = 0.0;
    m_last_block_start = 0.0;
    m_start_dacs_request.store(0, std::memory_order_release);
    m_stop_dacs_mask.store(0, std::memory_order_release);
    m_max_block_rate = 0.0f;
    m_max_sweep_time = 0.0;
    m_current_max_speed = DEFAULT_MAX_SPEED;

    m_sweeps_left = 0;
    m_progress_percent.store(0, std::memory_order_release);
    m_status_text.clear();
    m_status_changed.store(false, std::memory_order_release);
    m_recording_block = nullptr;
    m_block_list.clear();
    m_read_buffer_per_device = READ_BUFFER_PER_DEVICE;
    m_num_points.store(0, std::memory_order_release);
    m_end_code.store(0, std::memory_order_release);

    WriteDiagnosticLog(wxT("CDataModule::Reset() Output states\n"));
    BuildDefaultOutputStates(m_output_states);

    WriteDiagnosticLog(wxT("CDataModule::Reset() clear\n"));
    m_sweep_groups.clear();
    m_modified_flags = 0;
    m_all_marks.clear();
    m_preset_marks.clear();
    m_block_titles.clear();
    m_xy_results.clear();
    m_onlinexy_results.clear();
    m_fft_results.clear();
    m_awin_fns.clear();
    m_xywin_fns.clear();
    m_fftwin_fns.clear();
    m_onlinexy_fns.clear();
    m_output_sequences.clear();
    m_audit_file_path.clear();
    m_setting_info.Clear();
    m_offline_calc.Clear();
    // Only the built-in montages and protocols remain.
    // The EEG settings shared by the whole program (reference channel, display
    // kind) and the band limits outlive a reset of the lists.
    ResetMontages();
    ResetProtocols();

    m_events.clear();
    m_current_montage = 0;

    // The devices' channel tables give the settings again; without a device the
    // channel and display state of before stays.
    if (TakeDeviceSettings() == 0)
        OnAcquisitionSettingsChanged(false);
    WriteDiagnosticLog(wxT("CDataModule::Reset() exited\n"));
    return 0;
}

void CDataModule::ResetOnlineCalculations()
{
    ResetRecord(m_pvloop_calc, PV_LOOP_RESULTS);
    for (CKymOnlineCalcData& bp : m_bp_calc)
        ResetRecord(bp, BP_RESULTS);
    ResetRecord(m_metabolic_calc, METABOLIC_RESULTS);
    ResetRecord(m_mixing_chamber_calc, MIXING_CHAMBER_RESULTS);
    ResetRecord(m_rara_calc, RARA_RESULTS);
    ResetRecord(m_osb_calc, OSB_RESULTS);
    // No block averaged yet: the OSB bar shows an empty row, not one of zeros.
    m_osb_calc.m_results.assign(OSB_RESULTS, std::numeric_limits<double>::quiet_NaN());
    m_osb_calc.PublishResults();

    m_online_calc_list.clear();
    m_online_calc_list.push_back(&m_pvloop_calc);
    for (CKymOnlineCalcData& bp : m_bp_calc)
        m_online_calc_list.push_back(&bp);
    m_online_calc_list.push_back(&m_metabolic_calc);
    m_online_calc_list.push_back(&m_mixing_chamber_calc);
    m_online_calc_list.push_back(&m_osb_calc);
    m_online_calc_list.push_back(&m_rara_calc);
    m_acq_settings.m_calc_data_list = &m_online_calc_list;
}
