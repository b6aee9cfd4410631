// Two-point calibration of the O2 and CO2 channels of a gas analyser: room air
// and a calibration gas are recorded one after the other, the user marks both
// regions and enters the reference concentrations, and the new slopes and
// offsets go to every block, the acquisition settings and the recording device.
#include "document/VgfDocument.h"

#include "acquisition/AcquisitionModule.h"
#include "analysis/OfflineCalcData.h"
#include "channels/DisplayState.h"
#include "data/Block.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <cmath>

namespace
{
// An analyser whose raw signal changes less than this (times 100) per percent
// of gas is outside its normal range.
constexpr double NORMAL_CHANGE_PER_PERCENT = 20.0;
// The room-air O2 line is drawn through the entered value plus this.
constexpr double O2_ROOM_LINE_RAISE = 0.05;

constexpr double O2_DISPLAY_BOTTOM = 10.0;
constexpr double O2_DISPLAY_TOP = 22.0;
constexpr double CO2_DISPLAY_BOTTOM = -0.5;
constexpr double CO2_DISPLAY_TOP = 6.0;

// The analysis settings of the mixing chamber, whose first two channels are
// its O2 and its CO2 channel.
constexpr int32_t MIXING_CHAMBER_ANALYSIS = 4;

struct TwoPointLine
{
    double slope = 1.0;
    double offset = 0.0;
    bool out_of_range = false;
};

// The line through (raw room, line reference) and (raw gas, gas reference). The
// readings are in the channel's present units, so they are taken back to raw
// values through its present calibration first. The range check compares the
// raw change with the change of the references as entered. False when no
// finite line with a slope other than 0 goes through the points.
bool FitTwoPoints(double roomReading, double gasReading, double roomReference, double lineRoomReference,
                  double gasReference, const CChannelUnitsSettings& present, TwoPointLine& line)
{
    const double presentSlope = present.GetSlope();
    if (!std::isfinite(presentSlope) || presentSlope == 0.0)
        return false;
    const double rawRoom = (roomReading - present.GetOffset()) / presentSlope;
    const double rawGas = (gasReading - present.GetOffset()) / presentSlope;
    if (!std::isfinite(rawRoom) || !std::isfinite(rawGas) || !std::isfinite(roomReference)
        || !std::isfinite(gasReference))
        return false;
    if (rawGas == rawRoom || gasReference == roomReference)
        return false;
    line.slope = (lineRoomReference - gasReference) / (rawRoom - rawGas);
    line.offset = lineRoomReference - line.slope * rawRoom;
    if (!std::isfinite(line.slope) || !std::isfinite(line.offset) || line.slope == 0.0)
        return false;
    line.out_of_range = std::fabs(rawGas - rawRoom) * 100.0 / std::fabs(gasReference - roomReference)
                        < NORMAL_CHANGE_PER_PERCENT;
    return true;
}

void ApplyLine(CChannelUnitsSettings& units, const TwoPointLine& line, const wxString& gasName, double bottom,
               double top)
{
    units.SetSlope(line.slope);
    units.SetOffset(line.offset);
    units.SetUnits(wxS("%") + gasName);
    units.SetBottom(bottom);
    units.SetTop(top);
}

bool IsRegion(int start, int end)
{
    return start >= 0 && end > start;
}
} // namespace

wxString CVgfDocument::GetGasOutOfRangeQuestion()
{
    return _("Warning!!!. The calibration is out of normal range.\n Do you want to redo the calibration?");
}

wxString CVgfDocument::GetGasCheckListHtml()
{
    return _("<html><body><b>Please check the following.</b><br><ul>  <li>Check your Gas Cylinder and "
             "regulator</li>  <li>Make sure the filter and the Nafion tubing are connected to the SampleIn port "
             "of Gas Analyzer.</li>  <li>Make sure the other end of Nafion tubing is connected to the regulator "
             "using the U-ZUN-566.</li>  <li>Make sure ONLY the filter is connected to the Room Air port of the "
             "Gas Analyzer.</li></ul></body></html>");
}

int CVgfDocument::ComputeGasCalibration(const GasCalibrationPoints& points, double o2RoomReading,
                                        double o2GasReading, double co2RoomReading, double co2GasReading,
                                        CChannelUnitsSettings& o2, CChannelUnitsSettings& co2, bool& outOfRange)
{
    TwoPointLine o2Line;
    TwoPointLine co2Line;
    // Both lines are checked before either copy changes.
    if (!FitTwoPoints(o2RoomReading, o2GasReading, points.o2_room, points.o2_room + O2_ROOM_LINE_RAISE,
                      points.o2_gas, o2, o2Line)
        || !FitTwoPoints(co2RoomReading, co2GasReading, points.co2_room, points.co2_room, points.co2_gas, co2,
                         co2Line))
        return vgf::ERR_CALIBRATION_FIT;
    ApplyLine(o2, o2Line, _("O2"), O2_DISPLAY_BOTTOM, O2_DISPLAY_TOP);
    ApplyLine(co2, co2Line, _("CO2"), CO2_DISPLAY_BOTTOM, CO2_DISPLAY_TOP);
    outOfRange = o2Line.out_of_range || co2Line.out_of_range;
    return vgf::RESULT_OK;
}

bool CVgfDocument::FindGasCalibrationChannels(int set, CDisplayChannel*& o2, CDisplayChannel*& co2)
{
    o2 = co2 = nullptr;
    // The set's first two channels are the O2 and the CO2 channel.
    const CKymOnlineCalcData* calc = m_data_module.FindOnlineCalcSet(set);
    if (calc == nullptr || calc->m_channels.size() < 2 || calc->m_channels[0] < 0 || calc->m_channels[1] < 0)
        return false;
    CDisplayChannel* o2Channel = m_data_module.FindDsplChannelByMappedIndex(calc->m_channels[0]);
    CDisplayChannel* co2Channel = m_data_module.FindDsplChannelByMappedIndex(calc->m_channels[1]);
    if (o2Channel == nullptr || co2Channel == nullptr || o2Channel->GetSettings() == nullptr
        || co2Channel->GetSettings() == nullptr)
        return false;
    o2 = o2Channel;
    co2 = co2Channel;
    return true;
}

int CVgfDocument::SetGasCalibrationChannels(int set, int32_t o2, int32_t co2)
{
    if (m_data_module.IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    if (set < 1 || static_cast<size_t>(set) > m_data_module.GetOnlineCalcList().size())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    auto place = [o2, co2](std::vector<int32_t>& channels) {
        if (channels.size() < 2)
            channels.resize(2, -1);
        channels[0] = o2;
        channels[1] = co2;
    };
    if (set == CKymOnlineCalcData::KIND_MIXING_CHAMBER)
    {
        COfflineCalcData analysis = m_data_module.GetOfflineCalcData(MIXING_CHAMBER_ANALYSIS);
        analysis.m_analysis_type = MIXING_CHAMBER_ANALYSIS;
        place(analysis.m_channels);
        m_data_module.SetOfflineCalcData(analysis);
    }
    CKymOnlineCalcData record = *m_data_module.GetOnlineCalcList()[static_cast<size_t>(set) - 1];
    place(record.m_channels);
    m_data_module.SetOnlineCalcData(record, set);
    m_data_module.SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    return vgf::RESULT_OK;
}

int CVgfDocument::CalibrateGases(int set, wxWindow* parent, GasCalibrationOutcome* outcome)
{
    GasCalibrationOutcome local;
    GasCalibrationOutcome& out = outcome ? *outcome : local;
    out = GasCalibrationOutcome();

    CDisplayChannel* o2 = nullptr;
    CDisplayChannel* co2 = nullptr;
    if (!FindGasCalibrationChannels(set, o2, co2))
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The calibration dialog comes with the preferences and hardware set-up.
    if (m_gas_calibration_ui == nullptr)
        return CDataModule::ERR_NOT_AVAILABLE;
    // The blocks cannot be rescaled under the acquisition worker.
    if (m_data_module.IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;

    GasCalibrationPoints points;
    if (!m_gas_calibration_ui->RunCalibrationDialog(parent, *o2, *co2, points))
        return vgf::RESULT_OK;
    if (!IsRegion(points.room_start, points.room_end) || !IsRegion(points.gas_start, points.gas_end))
        return vgf::ERR_CALIBRATION_INSUFFICIENT_DATA;

    CChannelUnitsSettings o2Units(*o2->GetSettings());
    CChannelUnitsSettings co2Units(*co2->GetSettings());
    bool outOfRange = false;
    const int fit = ComputeGasCalibration(points, o2->GetMeanBetween(points.room_start, points.room_end),
                                          o2->GetMeanBetween(points.gas_start, points.gas_end),
                                          co2->GetMeanBetween(points.room_start, points.room_end),
                                          co2->GetMeanBetween(points.gas_start, points.gas_end), o2Units,
                                          co2Units, outOfRange);
    if (fit != vgf::RESULT_OK)
        return fit;
    out.out_of_range = outOfRange;

    // Only analysers with plug-in sensors are known to read this far off; a
    // missing device (result 7) counts as one. A calibration the user chose to
    // redo is not applied: the stored samples keep the old one.
    if (outOfRange && m_data_module.GetAcquisitionModule().GetOstraEnabled() != 0)
    {
        out.warned = true;
        if (m_gas_calibration_ui->AskRedoOutOfRange())
        {
            m_gas_calibration_ui->ShowGasCheckList(parent);
            out.check_list_shown = true;
            return vgf::RESULT_OK;
        }
    }

    const struct
    {
        const CChannelUnitsSettings& units;
        const CDisplayChannel& channel;
    } targets[] = {{o2Units, *o2}, {co2Units, *co2}};
    for (const auto& target : targets)
    {
        const int kind = target.channel.GetKind();
        const int result = SetCalibrationFunction(
            target.units, kind, target.channel.GetMappedIndex() - FirstChannelNumberOfKind(kind), -1, -1, true, true);
        if (result != vgf::RESULT_OK)
            return result;
    }
    out.applied = true;

    out.device_result = m_data_module.GetAcquisitionModule().SetGasCalibrationValues(
        static_cast<float>(o2Units.GetSlope()), static_cast<float>(o2Units.GetOffset()),
        static_cast<float>(co2Units.GetSlope()), static_cast<float>(co2Units.GetOffset()));

    DisplayState().SetCursorIndices(points.gas_start, points.gas_end, false);
    o2->OnChannelSettingsChanged();
    co2->OnChannelSettingsChanged();
    return out.device_result;
}
