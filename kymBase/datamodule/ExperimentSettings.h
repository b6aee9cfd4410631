#pragma once
// What an experiment carries besides the acquisition settings and the recorded
// blocks: the function columns of the analysis windows, the saved display
// times, the parameter sets of the online calculations, the offline-analysis,
// stimulus-response and IMU settings, the preset mark texts, the sweep groups,
// the events, the output states and sequences, the EEG montages with the ERP
// topographic values, the macros, the metabolic protocols, the online metabolic
// graph setup and the eye-tracking settings.
//
// A snapshot of the data module's members: reading a settings file fills a
// snapshot of the current values and the data module takes it only when
// everything read was sound, so a damaged file leaves the current values
// exactly as they were.
//
// Records whose owners are not part of the program yet (output sequences,
// macros, stimulus-response, IMU, graph and
// eye-tracking settings, setting information) are kept as the text read
// (CStoredTextBlock) and written back unchanged; so are the offline-analysis
// records until an analysis sets one (COfflineCalcData).
#include "analysis/KymOnlineCalcData.h"
#include "data/Event.h"
#include "data/SweepGroup.h"
#include "datamodule/FnColumnInfo.h"
#include "data/MemberText.h"
#include "channels/OutputState.h"
#include "eeg/EEGMontage.h"
#include "data/StoredTextBlock.h"
#include "metabolic/OnlineMCGraphSetupData.h"
#include "metabolic/Protocol.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

class wxCLocaleTextOutputStream;

// The outcome of reading a member or a settings file: a result code of the
// shared error table and, on failure, what was wrong.
struct CSettingsFileResult
{
    int32_t code = 0;
    wxString detail;
    bool Ok() const { return code == 0; }
    static CSettingsFileResult Error(int32_t code, const wxString& detail) { return {code, detail}; }
};

class CExperimentSettings
{
public:
    static constexpr int BP_SET_COUNT = 8;
    static constexpr int OFFLINE_CALC_COUNT = 15;
    static constexpr int ERP_VALUE_COUNT = 8;
    // Entries of one list that a file may announce; more is a damaged file.
    static constexpr int32_t MAX_LIST_ENTRIES = 100000;
    // Sizes of the online sets: column widths are brought to N on reading, at
    // most N used values are written and kept (the PV loop keeps all of them).
    static constexpr size_t PVLOOP_WIDTHS = 20;
    static constexpr size_t BP_SIZE = 17;
    static constexpr size_t METABOLIC_SIZE = 13;
    static constexpr size_t MIXING_CHAMBER_SIZE = 21;
    static constexpr size_t OSB_SIZE = 10;
    static constexpr size_t RARA_SIZE = 21;
    static constexpr int32_t DEFAULT_COLUMN_WIDTH = 50; // width of a column the file lacks

    // ---- the data module's block of "Views.txt", ending "END_FILE"
    void WriteViewsBlock(wxCLocaleTextOutputStream& out) const;
    // Forward search for every key; what is not found keeps its value. Fails
    // only on what must not be used (an absurd count, a record too long).
    CSettingsFileResult ReadViewsBlock(CMemberText& in);

    // ---- settings-text tail: preset mark texts and sweep groups
    void WriteGenPref(wxCLocaleTextOutputStream& out) const;
    CSettingsFileResult ReadGenPref(CMemberText& in);

    // ---- "out_seq.txt" and "event.txt"
    void WriteSequences(wxCLocaleTextOutputStream& out) const;
    CSettingsFileResult ReadSequences(CMemberText& in);
    void WriteEvents(wxCLocaleTextOutputStream& out) const;
    CSettingsFileResult ReadEvents(CMemberText& in);

    // ---- "eeg_montage.txt", "macro.txt", "metabolic_protocol.txt"
    void WriteEEG(wxCLocaleTextOutputStream& out) const;
    CSettingsFileResult ReadEEG(CMemberText& in);
    void WriteMacros(wxCLocaleTextOutputStream& out) const;
    CSettingsFileResult ReadMacros(CMemberText& in);
    void WriteMetabolicProtocols(wxCLocaleTextOutputStream& out) const;
    CSettingsFileResult ReadMetabolicProtocols(CMemberText& in);

    // ---- "met_graphdata.txt"
    CSettingsFileResult ReadOnlineGraphSetup(CMemberText& in);

    // ---- "gazepoint_set.txt", "info.txt": kept whole
    static void WriteWhole(wxCLocaleTextOutputStream& out, const CStoredTextBlock& text);
    static CSettingsFileResult ReadWhole(CMemberText& in, CStoredTextBlock& text);

    bool operator==(const CExperimentSettings&) const;

    // Function columns of the analysis, XY, FFT and online-XY windows.
    std::vector<FnColumnInfo> m_awin_fns;
    std::vector<FnColumnInfo> m_xywin_fns;
    std::vector<FnColumnInfo> m_fftwin_fns;
    std::vector<FnColumnInfo> m_onlinexy_fns;
    // Saved display time spans, seconds.
    std::vector<double> m_saved_display_times;
    // Online calculation sets.
    CKymOnlineCalcData m_pvloop_calc;
    std::array<CKymOnlineCalcData, BP_SET_COUNT> m_bp_calc;
    CKymOnlineCalcData m_metabolic_calc;
    CKymOnlineCalcData m_mixing_chamber_calc;
    CKymOnlineCalcData m_osb_calc;
    CKymOnlineCalcData m_rara_calc;
    // The offline-analysis records as written between the begin and end lines
    // of their block; the data module reads and replaces single records in
    // this text (CDataModule::GetOfflineCalcData, SetOfflineCalcData).
    CStoredTextBlock m_offline_calc;
    // The stimulus-response and IMU blocks, as written between the last
    // blood-pressure set and the closed-chamber set.
    CStoredTextBlock m_stim_resp_imu_settings;

    wxArrayString m_preset_marks;
    std::vector<CSweepGroup> m_sweep_groups;
    std::vector<CEvent> m_events;
    COutputStateMap m_output_states;
    // Output sequences, one "BEGIN_SEQUENCE:" ... "END_SEQUENCE" record each.
    std::vector<CStoredTextBlock> m_output_sequences;
    // EEG: current montage, the montage list (the built-in montages, then the
    // user's; only the user's are written), the channel number that "Ref" stands
    // for, the display kind (the ERP topographic index) and the band limits
    // (the ERP topographic values: four starts, four stops; whole numbers only).
    int32_t m_current_montage = 0;
    CEEGMontageList m_montages;
    int32_t m_eeg_reference_channel = -1;
    int32_t m_erp_topographic_index = 0;
    std::array<float, ERP_VALUE_COUNT> m_erp_topographic_values{100, 200, 300, 400, 200, 300, 400, 500};
    // Macros, one "BEGIN_MACRO_VECTOR_SETTINGS:" ... "END_MACRO_VECTOR_SETTINGS:" record each.
    std::vector<CStoredTextBlock> m_macros;
    // The user's metabolic protocols (those after the built-in ones).
    std::vector<CMetabolicProtocol> m_user_protocols;
    COnlineMCGraphSetupData m_online_graph_setup;
    CStoredTextBlock m_gaze_point_data;
    CStoredTextBlock m_setting_info;
};
