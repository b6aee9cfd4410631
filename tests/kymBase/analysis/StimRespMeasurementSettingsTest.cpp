// The description lines that head a stimulus-response table, untranslated.
#include "analysis/StimRespMeasurementSettings.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

namespace StimRespMeasurementSettingsTestFile
{

TEST(StimRespMeasurementSettingsTest, DescriptionLines)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    EXPECT_EQ(CStimRespMeasurementSettings::FormatCorrectResponses(CStimRespStimulus(), "None"),
              "Stimulus, Match Mark: *, Correct Response Channel: None\n");
    struct Case
    {
        int32_t kind;
        double threshold, from, to;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {0, 0.0, 0.0, 10.0, "Response: R1,Channel: Ch 1,Measurement: Mean ,Selection Start: 0 sec,Selection Stop: 10 sec\n"},
        {5, 0.25, -0.5, 1.5,
         "Response: R1,Channel: Ch 1,Measurement: Response Time ,Threshold: 0.25,Selection Start: -0.5 sec,"
         "Selection Stop: 1.5 sec\n"},
        {6, 2.0, 0.0, 1.0,
         "Response: R1,Channel: Ch 1,Measurement: Correct Response Time ,Threshold: 2,Selection Start: 0 sec,"
         "Selection Stop: 1 sec\n"},
        {7, 0.0, 0.0, 1.0, "Response: R1,Channel: Ch 1,Measurement: Selection Start: 0 sec,Selection Stop: 1 sec\n"},
    };
    for (const Case& c : cases)
    {
        CStimRespResponse r;
        r.m_name = "R1";
        r.m_kind = c.kind;
        r.m_threshold = c.threshold;
        r.m_from = c.from;
        r.m_to = c.to;
        EXPECT_EQ(CStimRespMeasurementSettings::FormatResults(r, "Ch 1"), c.expected) << c.kind;
    }
}

}  // namespace StimRespMeasurementSettingsTestFile
