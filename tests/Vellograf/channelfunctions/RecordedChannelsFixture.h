#pragma once
// A frame holding one recorded block of a few analog channels, each with its
// title, displayed range (top equal to bottom: the default range) and samples,
// shown whole as after opening the file: what the tests of the analysis windows,
// the pressure-volume set-ups and the calibrations open their windows on.
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

#include <wx/app.h>

#include <functional>
#include <vector>

class CRecordedChannelsFixture : public CScriptedFrameFixture
{
protected:
    struct Channel
    {
        wxString title;
        double top;
        double bottom;
        bool displayed;
        std::function<float(int)> wave;
        wxString units = {};
    };

    void Record(const std::vector<Channel>& channels, int rate, int samples)
    {
        RecordBlocks(channels, rate, {{samples, wxDateTime()}});
    }

    // Blocks one after another, each `samples` long and begun at `start` (none: no
    // start time): channel k's sample i of the recording, counted over the blocks end to
    // end as the display shows them, is wave(i). The display shows them all.
    struct Block
    {
        int samples;
        wxDateTime start;
    };
    void RecordBlocks(const std::vector<Channel>& channels, int rate, const std::vector<Block>& blocks)
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(channels.size(), CChannelUnitsSettings());
        for (size_t k = 0; k < channels.size(); ++k)
        {
            s.m_ain_settings[k].SetTitle(channels[k].title);
            if (!channels[k].units.empty())
                s.m_ain_settings[k].SetUnits(channels[k].units);
            if (channels[k].top != channels[k].bottom)
            {
                s.m_ain_settings[k].SetTop(channels[k].top);
                s.m_ain_settings[k].SetBottom(channels[k].bottom);
            }
            if (channels[k].displayed)
                s.m_displayed.set(k);
        }
        s.m_analog_used = (uint64_t{1} << channels.size()) - 1;
        s.m_speed = rate;
        int first = 0;
        for (size_t b = 0; b < blocks.size(); ++b)
        {
            const int samples = blocks[b].samples;
            s.SetPointCount(samples);
            if (blocks[b].start.IsValid())
                s.SetStartTime(blocks[b].start);
            COnlineBlock& block = Module().GetBlockList().emplace_back();
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(static_cast<int>(b));
            block.CreateChannels();
            for (size_t k = 0; k < channels.size(); ++k)
            {
                CSampleStore& store = block.FindDataChannel(static_cast<int32_t>(k))->GetSamplesForWriting();
                for (int i = 0; i < samples; ++i)
                    store.push_back(channels[k].wave(first + i));
            }
            first += samples;
        }
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayTime(first / static_cast<double>(rate));
        m_frame->OnFileChanged();
    }

    void Idle(int passes = 5)
    {
        for (int i = 0; i < passes; ++i)
        {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
};
