#pragma once
// The start of the benchmarks that run an analysis window over a recording held in
// a document: the toolkit with an application object (windows want a display: run
// under xvfb-run), a folder of the run's own, and a document whose one block holds
// the recording, all of it on the display.
#include <wx/app.h>
#include <wx/init.h>

#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

#include "RunFolder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The toolkit for windows; false, said on stderr, where it does not start.
inline bool StartWindowToolkit(int argc, char** argv)
{
    // The program's name only: the benchmark's own arguments are not the toolkit's.
    int toolkitArgc = std::min(argc, 1);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return false;
    }
    return true;
}

// `channels` analog inputs in use at `rate` (slope 1, offset 0), no outputs or
// digital inputs, `points` samples.
inline void SetAnalogInputs(CAcquisitionSettings& settings, int channels, double rate, int32_t points)
{
    settings.m_ain_settings.assign(static_cast<size_t>(channels), CChannelUnitsSettings());
    for (CChannelUnitsSettings& units : settings.m_ain_settings)
        units.SetModeIndex(0);
    settings.m_dac_settings.clear();
    settings.m_din_settings.clear();
    settings.m_analog_used = (uint64_t{1} << channels) - 1;
    settings.m_dac_used = 0;
    settings.m_din_used = 0;
    settings.SetSpeed(rate);
    settings.SetPointCount(points);
}

// One input, recorded and displayed, at `rate` for `samples` samples.
inline CAcquisitionSettings OneInputSettings(double rate, int samples)
{
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.m_displayed.set(0);
    s.m_speed = rate;
    s.SetPointCount(samples);
    return s;
}

// The module's blocks become one block of `settings`, input k holding sample(k, i)
// for every i below the point count, and the settings become the document's.
template <class Sample>
void LoadRecording(CVgfDocument& doc, const CAcquisitionSettings& settings, Sample sample)
{
    CDataModule& module = doc.GetDataModule();
    module.GetBlockList().clear();
    COnlineBlock& block = module.GetBlockList().emplace_back();
    block.GetAcquisitionSettings() = settings;
    block.SetBlockNumber(0);
    block.CreateChannels();
    const int samples = settings.GetPointCount();
    for (int k = 0; k < static_cast<int>(settings.m_ain_settings.size()); ++k)
    {
        CSampleStore& store = block.FindDataChannel(k)->GetSamplesForWriting();
        store.reserve(static_cast<size_t>(samples));
        for (int i = 0; i < samples; ++i)
            store.push_back(sample(k, i));
    }
    module.UpdateBlockList();
    doc.SetAcquisitionSettings(settings, false, true);
}

// The whole recording on the display, its limit raised in the display settings as a
// user does to analyse it in one selection; false, with the count on stderr, when the
// display holds another number of samples.
inline bool ShowWholeRecording(CVgfDocument& doc, int samples, double seconds)
{
    doc.GetDataModule().GetDisplaySettings().m_max_display_length = samples;
    doc.SetDisplayTime(seconds);
    if (DisplayState().m_num_data_points == samples)
        return true;
    std::fprintf(stderr, "display holds %d samples\n", DisplayState().m_num_data_points);
    return false;
}
