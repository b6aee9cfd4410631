#pragma once
// A frame holding one recorded block of one analog channel, sample i being
// wave(i), shown whole as after opening the file: what the analysis windows'
// tests open their windows on.
#include "Vellograf/channelfunctions/RecordedChannelsFixture.h"
#include "shared/ResultsSheet.h"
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

class COneChannelRecordingFixture : public CRecordedChannelsFixture
{
protected:
    using CRecordedChannelsFixture::Record;
    void Record(const wxString& title, int rate, int samples, const std::function<float(int)>& wave)
    {
        Record({{title, 0.0, 0.0, true, wave}}, rate, samples);
    }
};
