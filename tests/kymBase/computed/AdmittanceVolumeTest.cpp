// The admittance catheter's channel functions through the block's recomputation
// pass. Expected values were computed by hand (numpy, outside this code) from the
// formulas: catheter phase linear between the calibration rows, Gm = (Y sin th -
// Y sin thc) x p1 / (2 x 3.14159 x 19200), Gb = Y cos th - Gm, and
// V = Gb I / (1 - Gb / gamma) with I = L^2 rho 1000 and gamma the positive root
// of the stroke-volume calibration.
#include "computed/AdmittanceVolume.h"

#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace AdmittanceVolumeTestFile
{

namespace
{
// The rodent preset of the catheter table, then stroke volume 40 uL, segment
// length 5 mm, resistivity 1 ohm.m.
const std::vector<double> RODENT = {500, 4, 1000, 3, 2000, 2, 3000, 1, 4000, 0.5, 5000, 0.5, 40, 5, 1};
const std::vector<double> LARGE = {4000, 0, 6000, 0, 7000, 0, 8000, 0, 9000, 0, 10000, 0, 0.04, 5, 1};

struct AdmittanceFixture : CRecomputeJobTable
{
    CSampleStore magnitude;
    CSampleStore phase;
    CComputedDataChannel channel{128};
    CCompChannelSettings definition;

    AdmittanceFixture(int sub, std::vector<float> y, std::vector<float> theta)
        : magnitude(y.begin(), y.end()), phase(theta.begin(), theta.end())
    {
        settings.SetSpeed(1000.0);
        table[0] = &magnitude;
        table[1] = &phase;
        definition.m_functionType = 17;
        definition.m_functionOption = sub;
        definition.m_sourceChannels[0] = 0;
        definition.m_sourceChannels[1] = 1;
        definition.SetParameter(1, 120000.0); // sigma/epsilon 120 thousand
        definition.SetParameter(2, 0.0);      // rodent
        definition.SetParameter(3, 1500.0);   // Gb at end systole
        definition.SetParameter(4, 2500.0);   // Gb at end diastole
        definition.m_extraParameters = RODENT;
    }
    int32_t Run() { return RunJob(channel, definition, static_cast<int32_t>(magnitude.size()), true); }
    std::vector<float> Out() const { return {channel.GetSamples().begin(), channel.GetSamples().end()}; }
};

const std::vector<float> Y = {400, 1500, 2000, 6000};  // below, inside, on and above the table
const std::vector<float> THETA = {6, 10, -3, 20};
} // namespace

TEST(AdmittanceVolumeTest, EachSubTypeGivesTheHandComputedSamples)
{
    struct Case
    {
        const char* what;
        int sub;
        double species;
        std::vector<double> extra;
        std::vector<float> y, theta;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"muscle conductance", 4, 0, RODENT, Y, THETA, {12.4500014, 194.013046, -173.549419, 1989.19977}},
        {"blood conductance", 3, 0, RODENT, Y, THETA, {385.35876, 1283.19862, 2170.80849, 3648.95656}},
        {"volume, rodent", 2, 0, RODENT, Y, THETA, {10.0356422, 37.0129536, 70.0683473, 146.896744}},
        // mS and mL: the same calibration a thousand times smaller.
        {"volume, large animal", 2, 10, LARGE, {5.0f, 7.5f}, {3.0f, 1.0f}, {0.232718758, 0.785013579}},
        {"species code 19 is a large animal", 2, 19.9, LARGE, {5.0f}, {3.0f}, {0.232718758}},
        {"blood conductance, large animal", 3, 10, LARGE, {5.0f, 7.5f}, {3.0f, 1.0f}, {4.73284999, 7.36865599}},
    };
    for (const Case& c : cases)
    {
        AdmittanceFixture f(c.sub, c.y, c.theta);
        f.definition.SetParameter(2, c.species);
        if (c.species >= 10)
        {
            f.definition.SetParameter(3, 1.5);
            f.definition.SetParameter(4, 2.5);
        }
        f.definition.m_extraParameters = c.extra;
        EXPECT_EQ(f.Run(), 0) << c.what;
        const std::vector<float> out = f.Out();
        ASSERT_EQ(out.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], std::fabs(c.expected[i]) * 2e-6) << c.what << " sample " << i;
    }
}

TEST(AdmittanceVolumeTest, TheCatheterPhaseFollowsTheTableAndExtendsItsEnds)
{
    CCompChannelSettings d;
    d.m_functionType = 17;
    d.m_functionOption = 4;
    d.m_extraParameters = RODENT;
    const auto model = admittance::CAdmittanceModel::FromDefinition(d);
    ASSERT_TRUE(model);
    EXPECT_DOUBLE_EQ(model->CatheterPhase(400), 4.2);
    EXPECT_DOUBLE_EQ(model->CatheterPhase(1500), 2.5);
    EXPECT_DOUBLE_EQ(model->CatheterPhase(2000), 2.0);
    EXPECT_DOUBLE_EQ(model->CatheterPhase(3500), 0.75);
    EXPECT_DOUBLE_EQ(model->CatheterPhase(6000), 0.5);
    // Two rows at one magnitude: the first row's phase, not a division by zero.
    d.m_extraParameters[2] = 500;
    EXPECT_DOUBLE_EQ(admittance::CAdmittanceModel::FromDefinition(d)->CatheterPhase(400), 4.0);
}

// A calibration without a real field factor used to fill the volume channel with
// not-a-number samples; now the channel stays empty and the pass reports why.
TEST(AdmittanceVolumeTest, ACalibrationWithoutAFieldFactorIsReportedAndWritesNoSamples)
{
    struct Case
    {
        const char* what;
        double strokeVolume, lengthMm, ges, ged;
        int32_t code;
    };
    const Case cases[] = {
        // End systole and end diastole swapped over a long segment: b^2 - 4ac < 0.
        {"negative discriminant", 40, 100, 2500, 1500, admittance::ERR_SQUARE_ROOT_OF_NEGATIVE},
        // SV = (Ged - Ges) x I: a = 0.
        {"a of zero", 25, 5, 1500, 2500, vgf::ERR_DIVISION_BY_ZERO},
        // A new channel: no stroke volume.
        {"no stroke volume", 0, 5, 0, 0, vgf::ERR_DIVISION_BY_ZERO},
        // Without blood conductances the field factor is 0.
        {"no conductances", 40, 5, 0, 0, vgf::ERR_DIVISION_BY_ZERO},
    };
    for (const Case& c : cases)
    {
        AdmittanceFixture f(2, Y, THETA);
        f.definition.m_extraParameters[12] = c.strokeVolume;
        f.definition.m_extraParameters[13] = c.lengthMm;
        f.definition.SetParameter(3, c.ges);
        f.definition.SetParameter(4, c.ged);
        EXPECT_EQ(f.Run(), c.code) << c.what;
        EXPECT_TRUE(f.Out().empty()) << c.what;
        // The conductances of the same settings are still computed.
        AdmittanceFixture blood(3, Y, THETA);
        blood.definition = f.definition;
        blood.definition.m_functionOption = 3;
        EXPECT_EQ(blood.Run(), 0) << c.what;
        EXPECT_EQ(blood.Out().size(), Y.size()) << c.what;
    }
}

TEST(AdmittanceVolumeTest, MissingSourcesOrParametersLeaveTheChannelEmpty)
{
    {
        AdmittanceFixture f(3, Y, THETA);
        f.definition.m_extraParameters.resize(11);
        EXPECT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty());
    }
    {
        // The conductances need only the table; volume needs all fifteen.
        AdmittanceFixture f(4, Y, THETA);
        f.definition.m_extraParameters.resize(12);
        EXPECT_EQ(f.Run(), 0);
        EXPECT_EQ(f.Out().size(), 4u);
        AdmittanceFixture v(2, Y, THETA);
        v.definition.m_extraParameters.resize(14);
        EXPECT_EQ(v.Run(), 0);
        EXPECT_TRUE(v.Out().empty());
    }
    {
        AdmittanceFixture f(2, Y, THETA);
        f.definition.m_sourceChannels[1] = -1;
        EXPECT_EQ(f.Run(), 0);
        EXPECT_TRUE(f.Out().empty());
    }
}

} // namespace AdmittanceVolumeTestFile
