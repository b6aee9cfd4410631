// Expected values are a hand check and an independent numpy computation of the
// normalisation steps (float32 where the stored lists are 32-bit).
#include "computed/VesselNormalization.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VesselNormalizationTestFile
{

// Row 0 of x and f is the reference reading. Later rows count by their difference from it, so x
// may start at 1000 as well as at 0.
SNormalizationInput Input(std::vector<float> x, std::vector<float> f, int diameter, double length, double pressure,
                          int ratio)
{
    SNormalizationInput in;
    in.micrometer = std::move(x);
    in.force = std::move(f);
    in.wire_diameter = diameter;
    in.tissue_length = length;
    in.target_pressure = pressure;
    in.ratio = ratio;
    return in;
}

struct FitCase
{
    const char* name;
    SNormalizationInput in;
    std::vector<double> pressures;
    // The curve is a * exp(b * x), a least-squares line through the logarithm of the tension, with
    // x the circumference in microns. The plot leaves 5 % around the fitted points: in the first
    // case xlo is 305.66 * 0.95 = 290.38, xhi is 605.66 * 1.05 = 635.95 and bottom is 0.025 * 0.95
    // = 0.02375.
    double a, b, top, bottom, xlo, xhi;
    // ic1 is ic100 times the ratio in percent, cut to a whole number: 574 * 0.90 = 516.6 gives
    // 516. micrometer is the setting that reaches it, (516 - 205.66) / 2 = 155 in the first case;
    // the second adds its reference of 1000 and gets 1049.
    int ic100, ic1, micrometer;
};

TEST(VesselNormalization, PressuresAndFitAgreeWithIndependentComputation)
{
    CScopedCommaLocale comma;   // the formula text must still compile
    VGF_REQUIRE_COMMA_LOCALE(comma);
    const std::vector<FitCase> cases = {
        {"four steps from zero", Input({0, 50, 100, 150, 200}, {0.5f, 0.6f, 0.8f, 1.2f, 2.0f}, 40, 2.0, 13.3, 90),
         {0.0, 0.513897, 1.161649, 2.174484, 3.890269}, 0.001767, 0.008971, 0.424741726, 0.0237500057, 290.380424,
         635.946753, 574, 516, 155},
        {"offset reference", Input({1000, 1040, 1090, 1150}, {1.0f, 1.3f, 1.9f, 3.1f}, 30, 1.5, 13.3, 80),
         {0.0, 2.682282, 5.639397, 9.682448}, 0.013800, 0.008786, 0.784054981, 0.0949999873, 222.535311, 476.960097,
         317, 253, 1049},
    };
    for (const FitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Row 1 of the first case: tension (0.6 - 0.5) / (2 * 2.0) = 0.025, circumference (2 + pi)
        // * 40 + 2 * 50 = 305.66, radius 305.66 / 6283.1853 = 0.04865, so the pressure is 0.5139.
        const std::vector<double> p = VesselNormalization::Pressures(c.in);
        ASSERT_EQ(p.size(), c.pressures.size());
        for (size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(p[i], c.pressures[i], 5e-6) << "row " << i;

        const SNormalizationFit fit = VesselNormalization::Fit(c.in);
        ASSERT_EQ(fit.error, SNormalizationFit::FIT_OK);
        EXPECT_NEAR(fit.a, c.a, 5e-7);
        EXPECT_NEAR(fit.b, c.b, 5e-7);
        EXPECT_NEAR(fit.top, c.top, 1e-6);
        EXPECT_NEAR(fit.bottom, c.bottom, 1e-6);
        EXPECT_NEAR(fit.xlo, c.xlo, 1e-4);
        EXPECT_NEAR(fit.xhi, c.xhi, 1e-4);
        EXPECT_EQ(fit.ic100, c.ic100);
        EXPECT_EQ(static_cast<int>(fit.ic1), c.ic1);
        EXPECT_EQ(fit.micrometer, c.micrometer);
        EXPECT_EQ(fit.formula.Find(','), wxNOT_FOUND) << fit.formula;

        // Series: one point per step, whole microns from trunc(xlo) below xhi,
        // two vertical marker lines reaching past the plot.
        const size_t steps = static_cast<size_t>(std::ceil(c.xhi) - std::trunc(c.xlo));
        // The reference row has tension 0, which has no logarithm, so it yields no point.
        EXPECT_EQ(fit.points.size(), c.in.micrometer.size() - 1);
        // In the first case 636 - 290 = 346 values, for x from 290 to 635.
        EXPECT_EQ(fit.isobar.size(), steps);
        EXPECT_EQ(fit.curve.size(), steps);
        ASSERT_EQ(fit.markers.size(), 4u);
        EXPECT_NEAR(fit.markers[0].x, (c.ic100 - c.xlo) / (c.xhi - c.xlo), 1e-9);
        // The marker stands at the whole ic1. Using 516.6 in place of 516 would move it by about
        // 0.0017, far more than the tolerance.
        EXPECT_NEAR(fit.markers[2].x, (c.ic1 - c.xlo) / (c.xhi - c.xlo), 1e-9);
        EXPECT_EQ(fit.markers[0].y, -1.0);
        EXPECT_EQ(fit.markers[1].y, 1.0);
        for (const SNormalizationPoint& pt : fit.points)
        {
            EXPECT_GE(pt.x, 0.0);
            EXPECT_LE(pt.x, 1.0);
            EXPECT_GE(pt.y, 0.0);
            EXPECT_LE(pt.y, 1.0);
        }
    }
}

TEST(VesselNormalization, ReadingsThatGiveNoFitAreNamed)
{
    struct Case
    {
        const char* name;
        SNormalizationInput in;
        SNormalizationFit::EError error;
    };
    // Two readings leave a single point once the reference is taken off, too few for a and b.
    // Equal readings put the three remaining points at one x, so no slope exists. The last case
    // would need some 40 million steps of one micron.
    const std::vector<Case> cases = {
        {"no points", Input({}, {}, 40, 1, 13.3, 90), SNormalizationFit::FIT_TOO_FEW_POINTS},
        {"reference only", Input({10}, {1}, 40, 1, 13.3, 90), SNormalizationFit::FIT_TOO_FEW_POINTS},
        {"one step", Input({10, 20}, {1, 2}, 40, 1, 13.3, 90), SNormalizationFit::FIT_TOO_FEW_POINTS},
        {"lists of unequal length", Input({10, 20, 30}, {1, 2}, 40, 1, 13.3, 90),
         SNormalizationFit::FIT_TOO_FEW_POINTS},
        {"tissue length 0", Input({0, 50, 100}, {1, 2, 3}, 40, 0, 13.3, 90), SNormalizationFit::FIT_NO_TISSUE_LENGTH},
        {"force equal to reference", Input({0, 50, 100}, {1, 1, 3}, 40, 1, 13.3, 90),
         SNormalizationFit::FIT_NOT_POSITIVE_TENSION},
        {"force below reference", Input({0, 50, 100}, {1, 2, 0.5f}, 40, 1, 13.3, 90),
         SNormalizationFit::FIT_NOT_POSITIVE_TENSION},
        {"equal readings", Input({0, 50, 50, 50}, {1, 2, 3, 4}, 40, 1, 13.3, 90),
         SNormalizationFit::FIT_EQUAL_CIRCUMFERENCES},
        {"readings too far apart", Input({0, 1, 2e7f}, {1, 1.1f, 1.2f}, 40, 1, 13.3, 90),
         SNormalizationFit::FIT_RANGE_TOO_WIDE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SNormalizationFit fit = VesselNormalization::Fit(c.in);
        EXPECT_EQ(fit.error, c.error);
        EXPECT_FALSE(VesselNormalization::ErrorText(fit.error).empty());
        // A failed fit must not leave part of a series behind for a plot to draw.
        EXPECT_TRUE(fit.points.empty() && fit.isobar.empty() && fit.markers.empty());
    }
}

TEST(VesselNormalization, PressuresWithoutFiniteValueAreNaN)
{
    // Tissue length 0: no tension; wire diameter 0: row 0 has circumference 0.
    const std::vector<double> noLength = VesselNormalization::Pressures(Input({0, 50}, {1, 2}, 40, 0, 13.3, 90));
    ASSERT_EQ(noLength.size(), 2u);
    // Row 0 is 0/0, but row 1 is 1/0, which plain division makes infinite. Both must come back as
    // NaN.
    EXPECT_TRUE(std::isnan(noLength[0]) && std::isnan(noLength[1]));
    const std::vector<double> noWire = VesselNormalization::Pressures(Input({0, 50}, {1, 2}, 0, 1, 13.3, 90));
    ASSERT_EQ(noWire.size(), 2u);
    EXPECT_TRUE(std::isnan(noWire[0]));
    // 2*50 = 100 um circumference, tension 1/(2*1) = 0.5, radius 100/6283.1853.
    EXPECT_NEAR(noWire[1], 0.5 / (100.0 / 6283.1853), 1e-9);
}

}
