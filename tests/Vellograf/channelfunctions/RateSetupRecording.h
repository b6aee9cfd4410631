#pragma once
// A main frame on a document holding one recorded block of a few analog channels,
// shown whole: what the rate set-up dialogs find their source's display in. Each
// channel has its title, units, displayed range and samples wave(i).
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "analysis/CompChannelSettings.h"
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include <functional>
#include <vector>

struct CRecordedChannel
{
    wxString title;
    wxString units;
    double top, bottom;
    std::function<float(int)> wave;
};

class CRateSetupRecordingFixture : public CScriptedFrameFixture
{
protected:
    void Record(int rate, int samples, const std::vector<CRecordedChannel>& channels)
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(channels.size(), CChannelUnitsSettings());
        for (size_t k = 0; k < channels.size(); ++k)
        {
            CChannelUnitsSettings& units = s.m_ain_settings[k];
            units.SetTitle(channels[k].title);
            units.SetUnits(channels[k].units);
            units.SetTop(channels[k].top);
            units.SetBottom(channels[k].bottom);
            s.m_analog_used |= uint64_t{1} << k;
            s.m_displayed.set(k);
        }
        s.m_speed = rate;
        s.SetPointCount(samples);
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        for (size_t k = 0; k < channels.size(); ++k)
        {
            CSampleStore& store = block.FindDataChannel(static_cast<int>(k))->GetSamplesForWriting();
            for (int i = 0; i < samples; ++i)
                store.push_back(channels[k].wave(i));
        }
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayTime(samples / static_cast<double>(rate));
        m_frame->OnFileChanged();
        m_samples.clear();
        for (const CRecordedChannel& c : channels)
        {
            std::vector<float> wave(static_cast<size_t>(samples));
            for (int i = 0; i < samples; ++i)
                wave[static_cast<size_t>(i)] = c.wave(i);
            m_samples.push_back(std::move(wave));
        }
    }

    // The document's acquisition settings with computed channels 128, 129, ... of
    // these definitions appended, as the chart's menu hands a copy to the dispatcher.
    CAcquisitionSettings WithComputed(const std::vector<CCompChannelSettings>& computed)
    {
        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        for (const CCompChannelSettings& d : computed)
        {
            settings.GetCompChannelSettings().push_back(d);
            settings.GetComputedUnitsSettings().emplace_back();
        }
        return settings;
    }

    CDisplayChannel* Display(int channel) { return m_doc->FindDsplChannelByMappedIndex(channel); }

    std::vector<std::vector<float>> m_samples; // what each channel recorded
};
