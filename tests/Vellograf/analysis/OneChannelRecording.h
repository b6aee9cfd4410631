#pragma once
// A frame holding one recorded block of one analog channel, sample i being
// wave(i), shown whole as after opening the file: what the analysis windows'
// tests open their windows on.
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "analysis/ResultsSheet.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

#include <wx/app.h>

#include <functional>

// The sheet's column headed `label` (-1 when there is none).
inline int SheetColumn(CResultsSheet& sheet, const wxString& label)
{
    for (int c = 0; c < sheet.GetColCount(); ++c)
        if (sheet.GetColLabel(c) == label)
            return c;
    return -1;
}

class COneChannelRecordingFixture : public CScriptedFrameFixture
{
protected:
    void Record(const wxString& title, int rate, int samples, const std::function<float(int)>& wave)
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_ain_settings[0].SetTitle(title);
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = rate;
        s.SetPointCount(samples);
        COnlineBlock& block = Module().GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        CSampleStore& store = block.FindDataChannel(0)->GetSamplesForWriting();
        for (int i = 0; i < samples; ++i)
            store.push_back(wave(i));
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayTime(samples / static_cast<double>(rate));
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
