#pragma once
// What the tests of the main recording window's result bars share: a routed
// frame (its journal lines kept), the bar's column headers, and a result row
// published as the acquisition worker publishes it.
#include "Vellograf/frame/RoutedFrameFixture.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/OnlineResultBar.h"
#include "shared/ResultsSheet.h"

#include <vector>

class CResultBarFixture : public CRoutedFrameFixture
{
protected:
    static std::vector<wxString> Headers(COnlineResultBar& bar)
    {
        std::vector<wxString> out;
        for (int i = 0; i < bar.m_sheet->GetColCount(); ++i)
            out.push_back(bar.m_sheet->GetColLabel(i));
        return out;
    }
    void Publish(std::vector<double> row)
    {
        m_record->m_results = std::move(row);
        m_record->PublishResults();
    }

    CKymOnlineCalcData* m_record = nullptr;
};
