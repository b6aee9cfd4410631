#pragma once
// The set-up dialog of the autocorrelation function: the user marks a region of
// the source channel's displayed trace between two markers, and the recorded
// samples of that region become the template the function slides along the
// channel.
//
// The function runs on the recorded samples at the block's own rate, while the
// display may show the recording at another rate (thinned to fit, or stretched
// beside a faster block). The template is therefore read from the recording
// behind the marked display positions when a reader for it is given; only
// without one (nothing recorded) is it taken from the displayed samples.
#include "channelfunctions/RecordedRegionReader.h"
#include "shared/SetupDialogBase.h"

#include <functional>
#include <vector>

class CkymBaseChart;
struct CFnSetupCall;

class CAutoCorellationDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CAutoCorellationDialog);

public:
    static constexpr int ID_DIALOG = 13484;
    static constexpr int ID_CHART = 16996;

    using RecordedReader = RecordedRegionReader;

    CAutoCorellationDialog() = default;
    explicit CAutoCorellationDialog(wxWindow* parent, const wxString& title = wxEmptyString);

    // The displayed samples, normalised to the displayed range (0 bottom, 1 top),
    // with the way back to units: value = sample x scale + offset. The array
    // belongs to the caller and must outlive the dialog.
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, const float* samples, int32_t count,
                                   float scale, float offset);
    void SetRecordedReader(RecordedReader reader) { m_reader = std::move(reader); }
    // Writes the template into the definition's extra parameters. False, with the
    // definition unchanged, when the recording behind the region cannot be read.
    bool GetCompChSettingsFromDialog(CCompChannelSettings& definition);

    // The set-up as the dispatcher runs it for the call's raw display channel.
    static int Edit(CFnSetupCall& call);

    CkymBaseChart* GetChart() const { return m_chart; }
    // The marked region in display positions, smaller first, cut to the samples held.
    void GetRegion(int32_t& start, int32_t& end) const;

protected:
    void CreateControls() override;

private:
    CkymBaseChart* m_chart = nullptr;
    const float* m_samples = nullptr;
    int32_t m_num_points = 0;
    float m_scale = 1.0f;
    float m_offset = 0.0f;
    RecordedReader m_reader;
};
