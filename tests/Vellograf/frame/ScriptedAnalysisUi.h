#pragma once
// Stands in for the analysis modules' dialogs: records how the frame asked for
// them and answers as the test scripted; a frame on a document with one block
// of recorded samples.
#include "shared/AnalysisCommandUi.h"

#include "ScriptedFrameFixture.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/PeakAnalysisSettings.h"
#include "analysis/StimRespMeasurementSettings.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/FrameIds.h"

#include <wx/dialog.h>

#include <functional>
#include <vector>

class CScriptedAnalysisUi : public IAnalysisCommandUi
{
public:
    struct SCreated
    {
        int kind;
        int id;
        wxString title;
        long style;
        int metabolic_type;
        wxWindow* dialog;
    };
    bool build_dialogs = true;
    std::vector<SCreated> created;
    std::vector<std::pair<wxWindow*, int>> bound;   // dialog, kind

    EAnalysisDialogResult answer = EAnalysisDialogResult::Ok;
    int asked = 0;
    wxString last_title;
    // What the dialogs do to their data before answering.
    std::function<void(COfflineCalcData&)> erg_edit;
    std::function<void(CVgfDocument&, SAutoFindTarget&)> find_edit;
    std::function<void(CPeakAnalysisSettings&)> peak_edit;
    uint32_t mask_chosen = 0;
    uint32_t mask_offered = 0;
    int mode = -1;
    wxString results;
    wxString separator;
    std::map<int, wxString> titles;
    std::function<void(CStimRespMeasurementSettings&)> stim_edit;
    wxString stim_file;

    wxWindow* CreateAnalysisDialog(wxWindow* parent, int kind, int id, const wxString& title, const wxSize& size,
                                   long style, int metabolicType) override
    {
        if (!build_dialogs)
            return nullptr;
        auto* dialog = new wxDialog(parent, id, title, wxDefaultPosition, size, style);
        created.push_back({kind, id, title, style, metabolicType, dialog});
        return dialog;
    }
    void BindAnalysisDialog(wxWindow* dialog, int kind, CVgfDocument&) override { bound.emplace_back(dialog, kind); }
    EAnalysisDialogResult RunErgDialog(wxWindow*, const wxString& title, CVgfDocument&,
                                       COfflineCalcData& record) override
    {
        ++asked;
        last_title = title;
        if (erg_edit)
            erg_edit(record);
        return answer;
    }
    EAnalysisDialogResult RunAutoFindDialog(wxWindow*, CVgfDocument& doc, SAutoFindTarget& target) override
    {
        ++asked;
        if (find_edit)
            find_edit(doc, target);
        return answer;
    }
    EAnalysisDialogResult RunPeakAutoMarkDialog(wxWindow*, CVgfDocument&, CPeakAnalysisSettings& settings) override
    {
        ++asked;
        if (peak_edit)
            peak_edit(settings);
        return answer;
    }
    EAnalysisDialogResult RunAdvancedCalculationDialog(wxWindow*, const wxString& title, CDisplayChannel&,
                                                       int calcMode, uint32_t& mask, const wxString& sep,
                                                       wxString& out) override
    {
        ++asked;
        last_title = title;
        mode = calcMode;
        mask_offered = mask;
        separator = sep;
        mask = mask_chosen;
        out = results;
        return answer;
    }
    EAnalysisDialogResult RunStimulusResponseDialog(wxWindow*, const std::map<int, wxString>& channelTitles,
                                                    CStimRespMeasurementSettings& settings) override
    {
        ++asked;
        titles = channelTitles;
        if (stim_edit)
            stim_edit(settings);
        return answer;
    }
    wxString ChooseStimulusResponseFile(wxWindow*) override { return stim_file; }
};

// The frame with the scripted dialogs, on a document of one block: analog
// channel 0 at 100 samples per second.
class CAnalysisFrameFixture : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        m_frame->SetAnalysisCommandUi(&m_analysis_ui);
    }
    // One block of the analog channels 0, 1, ... with these samples.
    void AddBlock(const std::vector<std::vector<float>>& channels)
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(channels.size(), CChannelUnitsSettings());
        s.m_analog_used = (uint64_t{1} << channels.size()) - 1;   // one bit per channel
        for (size_t c = 0; c < channels.size(); ++c)
            s.m_displayed.set(c);
        s.m_speed = 100.0;
        s.SetPointCount(static_cast<int32_t>(channels.front().size()));
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        for (size_t c = 0; c < channels.size(); ++c)
        {
            ASSERT_NE(block.FindDataChannel(static_cast<int>(c)), nullptr);
            block.FindDataChannel(static_cast<int>(c))->GetSamplesForWriting().assign(channels[c].begin(), channels[c].end());
        }
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
    }
    void AddFlatBlock(size_t count = 300) { AddBlock({std::vector<float>(count, 1.0f)}); }
    wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }
    void Button(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    CScriptedAnalysisUi m_analysis_ui;
};
