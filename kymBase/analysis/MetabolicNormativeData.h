#pragma once
// The VO2max reference tables (ml/kg/min) by sex and age band in six fitness
// categories, held once and written by both metabolic reports: as a panel of the
// report page and as rows of the web page's four-column table. Reference only:
// nothing places the subject in a category.
#include <wx/string.h>

#include <array>

struct CMetabolicNormativeData
{
    static const std::array<const char*, 6> CATEGORIES;
    static const std::array<const char*, 6> AGE_BANDS;
    static const char* CITATION;
    // The five bounds of each band: Very Poor below the first, Superior above
    // the last; the ranges between them as the cells give them.
    static const std::array<std::array<const char*, 6>, 6> FEMALE;
    static const std::array<std::array<const char*, 6>, 6> MALE;

    // The report page's panel.
    static wxString GetPanelHtml();
    // The web page's rows.
    static wxString GetWebRowsHtml();
};
