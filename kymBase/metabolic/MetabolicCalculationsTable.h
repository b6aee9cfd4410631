#pragma once
// The calculations table of the metabolic report: this test beside the
// subject's earlier tests (maximum and threshold heart rates, VO2 and VCO2,
// means, recovery heart rates), and this test's summary written into the
// subject's current test data, which a saved subject file carries on.
#include "metabolic/Subject.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <vector>

struct SMetabolicCalculationsInput
{
    // One entry per result row.
    std::vector<double> rel_vo2, rel_vco2, hr;
    std::vector<int> zone;          // 0 to 4, -1 for none
    bool has_hr_channel = false;
    double at_value = 0;            // relative VO2 at the anaerobic threshold
    double lower_slope = 0, lower_intercept = 0;
    int average_seconds = 30;
    int max_hr = 0;
    int max_hr_row = -1;            // first row of the maximum heart rate
    double max_rel_vo2 = 0, max_rel_vco2 = 0;
    // The results sheet's "Mean" cells of RER, REE, METS and VE, as shown.
    wxString mean_rer, mean_ree, mean_mets, mean_ve;
    wxDateTime test_start;
};

// Values the dialog keeps between builds: the aerobic base keeps its last
// values when no row lies in the second zone.
struct SMetabolicCalculationsState
{
    int hr_at_threshold = -1;
    int hr_at_base = 0;
    double vo2_at_base = 0, vco2_at_base = 0;
    double vco2_at_threshold = 0;
};

// The table's HTML (empty without a heart-rate channel); updates `state` and
// the current test data of `subject`.
wxString BuildMetabolicCalculationsTable(const SMetabolicCalculationsInput& in, SMetabolicCalculationsState& state,
                                         CSubject& subject);
