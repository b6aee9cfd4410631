/*
 * Builds a block in memory from columns of title, units and samples. The constructor fills
 * acquisition settings, has the block create its channels from them, then copies the samples in.
 * Column c is analog channel c throughout, and the raw pointers in channels follow the order of
 * displays, which owns them.
 */
#pragma once
// A block of several analog channels (numbers 0, 1, ...) with titles, units and the
// given samples, and one display channel per analog channel: the fixture of the
// export tests.
#include "channels/DisplayChannel.h"
#include "data/Block.h"

#include <memory>
#include <vector>

struct SExportColumn
{
    wxString title;
    wxString units;
    std::vector<float> samples;
};

class CExportBlock
{
public:
    CBlock block{0};
    std::vector<std::unique_ptr<CDisplayChannel>> displays;
    std::vector<CDisplayChannel*> channels;

    CExportBlock(double rate, const std::vector<SExportColumn>& columns, int32_t points = -1,
                 const wxDateTime& start = wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0))
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(columns.size(), CChannelUnitsSettings());
        for (size_t c = 0; c < columns.size(); ++c)
        {
            s.m_ain_settings[c].SetTitle(columns[c].title);
            s.m_ain_settings[c].SetUnits(columns[c].units);
            // One bit per column: three columns set 1, 2 and 4, together 7. The 64-bit mask limits
            // a block to 64 columns.
            s.m_analog_used |= uint64_t{1} << c;
        }
        s.SetSpeed(rate);
        // A negative count takes the length of the first column, or 0 without columns; a count of
        // 0 or more is used as given, whatever the samples hold.
        s.SetPointCount(points >= 0 ? points : static_cast<int32_t>(columns.empty() ? 0 : columns[0].samples.size()));
        s.SetStartTime(start);
        block.GetAcquisitionSettings() = s;
        // Takes no arguments, so the settings must already be in the block; the lookups below need
        // the channels made here.
        block.CreateChannels();
        for (size_t c = 0; c < columns.size(); ++c)
        {
            CSampleStore& store = block.FindDataChannel(static_cast<int32_t>(c))->GetSamplesForWriting();
            for (float v : columns[c].samples)
                store.push_back(v);
            // Points at the block's own copy of the settings, since the local s ends with the
            // constructor.
            displays.push_back(std::make_unique<CDisplayChannel>(
                static_cast<uint32_t>(c), 0, &block.GetAcquisitionSettings().m_ain_settings[c]));
            channels.push_back(displays.back().get());
        }
    }
    // A display channel of a channel number the block does not hold.
    CDisplayChannel* AddMissingChannel(uint32_t number, const wxString& title)
    {
        missing.push_back(std::make_unique<CChannelUnitsSettings>());
        missing.back()->SetTitle(title);
        displays.push_back(std::make_unique<CDisplayChannel>(number, 0, missing.back().get()));
        channels.push_back(displays.back().get());
        return channels.back();
    }

private:
    // Held by pointer so that the address given to a display channel stays the same when this
    // vector grows.
    std::vector<std::unique_ptr<CChannelUnitsSettings>> missing;
};
