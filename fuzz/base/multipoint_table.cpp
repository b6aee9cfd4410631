// A multipoint calibration table imported from CSV, then fitted with every
// model the dialog offers (the polynomial at its highest order).
#include "FuzzSupport.h"

#include "analysis/MultipointCalFit.h"

#include <cmath>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        const std::vector<multipoint_cal::XY> pairs =
            multipoint_cal::ReadCsvTable(std::string(reinterpret_cast<const char*>(data), size));
        std::vector<double> x, y;
        for (const auto& [a, b] : pairs)
        {
            x.push_back(a);
            y.push_back(b);
        }
        for (int32_t model = 0; model < multipoint_cal::MODEL_COUNT; ++model)
        {
            const multipoint_cal::CFitResult fit = multipoint_cal::Fit(model, x, y, multipoint_cal::MAX_ORDER);
            if (fit.code == 0 && (fit.formula.find("nan") != std::string::npos ||
                                  fit.formula.find("inf") != std::string::npos))
                vgf::fuzz::Fail("a fit that succeeded wrote a formula of no number: " + fit.formula);
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
