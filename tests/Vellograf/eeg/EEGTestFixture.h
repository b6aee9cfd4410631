#pragma once
// The program's EEG settings at their start values, display channels of EEG electrodes (label, title, head position, recorded and
// live samples) for the EEG widget tests, and pixel helpers.
#include "../displays/DisplayTestFixture.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/HardwareChannel.h"
#include "eeg/EEGSettings.h"

#include <deque>
#include <memory>
#include <vector>

class CEEGTestBase : public CDisplayTestBase
{
protected:
    struct CElectrodeChannel
    {
        CHardwareChannel hardware;
        CChannelUnitsSettings units;
        std::unique_ptr<CDisplayChannel> display;
        CDisplayRing ring;
    };
    void SetUp() override
    {
        CDisplayTestBase::SetUp();
        ResetDisplayState();
        ResetEEGSettings();
    }
    void TearDown() override
    {
        for (CElectrodeChannel& c : m_electrodes)
            c.display->AttachOnlineBuffer(nullptr, 0, 0, nullptr);
        CDisplayTestBase::TearDown();
        ResetDisplayState();
        ResetEEGSettings();
    }
    // An electrode input: label and title `name`, head position (x, y, z) (1000: none;
    // withHardware false: no hardware channel at all), colour, recorded samples.
    CDisplayChannel* AddElectrode(const wxString& name, float x, float y, float z, bool withHardware = true,
                                  const wxColour& colour = wxColour(255, 0, 0), const std::vector<float>& samples = {})
    {
        CElectrodeChannel& c = m_electrodes.emplace_back();
        c.hardware.SetElectrodePosition(x, y, z);
        if (withHardware)
            c.units.AttachHardwareChannel(&c.hardware);
        c.units.SetLabel(name);
        c.units.SetTitle(name);
        c.units.SetColour(colour);
        c.units.SetTop(1.0);
        c.units.SetBottom(-1.0);
        c.display = std::make_unique<CDisplayChannel>(static_cast<uint32_t>(m_electrodes.size() - 1),
                                                      DISPLAY_KIND_ANALOG, &c.units);
        c.display->ResetDisplayBuffer(static_cast<int>(samples.size()), 1);
        for (float v : samples)
            c.display->AppendValue(v);
        return c.display.get();
    }
    // Gives every electrode a live ring of `size` samples, all `value` (per electrode),
    // and makes the whole ring the online window at `rate` samples per second.
    void FillRings(const std::vector<float>& values, int size, float rate)
    {
        CDisplayState& state = DisplayState();
        state.m_sampling_rate = rate;
        state.m_buffer_size = size;
        state.m_buffer_start_index = 0;
        state.m_num_online_points = size;
        for (size_t i = 0; i < m_electrodes.size() && i < values.size(); ++i)
        {
            CElectrodeChannel& c = m_electrodes[i];
            c.ring.assign(static_cast<size_t>(size), values[i]);
            c.display->AttachOnlineBuffer(&c.ring, size, size, nullptr);
        }
    }
    // Whether any pixel of the box (x0..x1, y0..y1) is near the colour.
    static bool BoxHas(const wxImage& image, int x0, int y0, int x1, int y1, const wxColour& colour, int tolerance = 40)
    {
        for (int y = std::max(y0, 0); y <= std::min(y1, image.GetHeight() - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, image.GetWidth() - 1); ++x)
                if (Near(Pixel(image, x, y), colour, tolerance))
                    return true;
        return false;
    }

    std::deque<CElectrodeChannel> m_electrodes;
};
