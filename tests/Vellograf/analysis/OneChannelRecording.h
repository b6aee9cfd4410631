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

#include <gtest/gtest.h>

#include <functional>

// The sheet's column headed `label` (-1 when there is none). A sheet without a units
// row says in the time column's heading what its times count from ("Time @R (s of
// file)"): that column is found by its title too.
inline int SheetColumn(CResultsSheet& sheet, const wxString& label)
{
    for (int c = 0; c < sheet.GetColCount(); ++c)
        if (sheet.GetColLabel(c) == label || sheet.GetColLabel(c).StartsWith(label + wxS(" (")))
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
    // `check` once in each time mode of the axis (0 time of file, 1 of block, 2 of
    // day), the block recorded from 2026-03-04 00:42:38.829 and the display showing
    // `span` seconds from `from`.
    void ForEachTimeMode(double from, double span, const std::function<void()>& check)
    {
        Module().GetBlockList().front().GetAcquisitionSettings().SetStartTime(
            wxDateTime(4, wxDateTime::Mar, 2026, 0, 42, 38, 829));
        Module().UpdateBlockList();
        for (int mode : {0, 1, 2})
        {
            SCOPED_TRACE(mode);
            Module().SetTimeMode(mode);
            m_doc->SetDisplayStartTime(from);
            m_doc->SetDisplayTime(span);
            m_frame->OnFileChanged();
            check();
        }
    }
    // A summary's "Selection Start" and "Selection Stop" lines on that day.
    static void ExpectSelectionTimes(const wxString& report, const char* start, const char* stop)
    {
        EXPECT_NE(report.Find(wxString("Selection Start:\t2026-03-04    ") + start + "\n"), wxNOT_FOUND) << report;
        EXPECT_NE(report.Find(wxString("Selection Stop: 2026-03-04    ") + stop + "\n"), wxNOT_FOUND) << report;
    }
};
