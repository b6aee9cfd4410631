// Which simulated recorders the environment variable plugs in.
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>

namespace SimulatedUsbRegistryTestFile
{

// Each row goes through Parse with its own problem list, and the families, positions and number of
// problems are compared. Parse doesn't stop at a bad entry: an unknown family is dropped and a bad
// option is only counted, so the entries around them still come out.
TEST(SimulatedUsbRegistry, ParsesEntriesAndSkipsWhatItCannotUse)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> families;
        // Counted per fault, not per entry: "ju566:timescale=0,sample=nose,calgas=120/4" has three
        // unusable options, so it counts 3 and still yields its one recorder. Blank entries
        // between semicolons count nothing.
        size_t problems;
    };
    const Case cases[] = {
        {"", {}, 0},
        {" ; ;", {}, 0},
        {"kym366", {"kym366"}, 0},
        {" kym366 : serial = 2021B55N123F5 , clock=manual ; kym366p", {"kym366", "kym366p"}, 0},
        {"kym999;kym366", {"kym366"}, 1},
        {"kym366:colour=red,clock=sometimes", {"kym366"}, 2},
        {"KYM366", {}, 1}, // names are exact
        // The gas analysers' subject and sample line.
        {"ju566:timescale=10,sample=chamber,calgas=15/5", {"ju566"}, 0},
        {"ju566:timescale=0,sample=nose,calgas=120/4", {"ju566"}, 3},
        {"ju366:timescale=5x,calgas=16", {"ju366"}, 2},
        // A recorder that refuses every bulk block the host sends.
        {"mu5:blocks=refuse", {"mu5"}, 0},
        {"mu5:blocks=maybe", {"mu5"}, 1},
    };
    auto& registry = CSimulatedUsbRegistry::Instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems;
        const auto specs = registry.Parse(c.text, &problems);
        // Must stop the test on a mismatch, because the loop below indexes the row's families by
        // the positions of the parsed list.
        ASSERT_EQ(c.families.size(), specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            EXPECT_EQ(c.families[i], specs[i].family);
            // Positions number the entries that were kept, not those in the text: in
            // "kym999;kym366" the second entry gets position 0.
            EXPECT_EQ(i, specs[i].position);
        }
        EXPECT_EQ(c.problems, problems.size());
    }
    // The table compares no option values, so this parse does: blanks around names and values are
    // gone, and a null problem list is accepted.
    const auto specs = registry.Parse(" kym366 : serial = 2021B55N123F5 , clock=manual", nullptr);
    ASSERT_EQ(1u, specs.size());
    EXPECT_EQ("2021B55N123F5", specs[0].options.at("serial"));
    EXPECT_EQ("manual", specs[0].options.at("clock"));
}

TEST(SimulatedUsbRegistry, BoundsTheNumberOfRecordersAndTheText)
{
    auto& registry = CSimulatedUsbRegistry::Instance();
    std::string many;
    // Every entry is valid by itself, so only the limit on recorders can cause the problem
    // expected below.
    for (int i = 0; i < 40; ++i)
        many += "kym366;";
    std::vector<std::string> problems;
    EXPECT_EQ(CSimulatedUsbRegistry::MAX_RECORDERS, registry.Parse(many, &problems).size());
    EXPECT_EQ(1u, problems.size());

    // Emptied so that the next count belongs to the second call alone.
    problems.clear();
    EXPECT_TRUE(registry.Parse(std::string(CSimulatedUsbRegistry::MAX_TEXT + 1, 'k'), &problems).empty());
    EXPECT_EQ(1u, problems.size());
}

TEST(SimulatedUsbRegistry, SameTextSameRecordersAndDefaultSerials)
{
    auto& registry = CSimulatedUsbRegistry::Instance();
    // The registry is one shared instance, so a backend kept from an earlier test must not answer
    // the first look-up.
    registry.ForgetBackend();
    const auto first = registry.BackendFor("kym366:firmware=3;kym366p:clock=manual");
    const auto again = registry.BackendFor("kym366:firmware=3;kym366p:clock=manual");
    EXPECT_EQ(first, again); // recorders keep their state between look-ups
    const auto recorders = first->GetRecorders();
    ASSERT_EQ(2u, recorders.size());
    // Neither entry names a serial, so these are the defaults. They have to differ, since
    // FindRecorder picks a recorder by its serial.
    EXPECT_EQ("2020B60N001F3", recorders[0]->GetSerial());
    EXPECT_EQ("2020B60N002F5", recorders[1]->GetSerial());
    EXPECT_EQ(CSimulatedClassicRecorder::PRODUCT_KYM366P, recorders[1]->GetProductId());
    EXPECT_FALSE(recorders[0]->IsManualClock());
    EXPECT_TRUE(recorders[1]->IsManualClock());
    EXPECT_EQ(recorders[1], first->FindRecorder("2020B60N002F5"));

    std::vector<std::string> paths;
    ASSERT_TRUE(first->ListDevices(EUsbInterfaceClass::Primary, paths));
    EXPECT_EQ(2u, paths.size());
    // The same vector is passed again on purpose: the call succeeds with nothing to list and must
    // remove the two paths of the previous call.
    ASSERT_TRUE(first->ListDevices(EUsbInterfaceClass::Secondary, paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(nullptr, first->Open("sim:9:kym366:x"));

    // A different text must not be answered with the backend kept for the previous one.
    EXPECT_NE(first, registry.BackendFor("kym366"));
    registry.ForgetBackend();
}

// The gas analysers take their options: the faster protocol, the mixing
// chamber and the cylinder's gas; without them the plain test at the mouth.
TEST(SimulatedUsbRegistry, ARecorderCanRefuseTheBlocksItIsSent)
{
    // The run without the option shows that the refusal comes from blocks=refuse and not from the
    // block or the endpoint.
    for (const bool refuse : {false, true})
    {
        SCOPED_TRACE(refuse ? "blocks=refuse" : "default");
        CScopedSimulatedUsb usb(refuse ? "mu5:clock=manual,blocks=refuse" : "mu5:clock=manual");
        ASSERT_EQ(usb.Recorders().size(), 1u);
        const uint8_t block[64] = {1, 2, 3};
        // Repeated because the refusal has to hold for later blocks too, not just the first.
        for (int k = 0; k < 3; ++k)
        {
            uint32_t sent = 0;
            EXPECT_EQ(!refuse, usb.Recorders().front()->WriteBulk(0x02, block, sizeof block, sent));
        }
    }
}

TEST(SimulatedUsbRegistry, GasAnalysersTakeTheirSubjectOptions)
{
    {
        // Lives in its own scope, so this set of recorders is gone before the second one is
        // plugged in below. In calgas=15.5/5 the oxygen comes first, then the carbon dioxide.
        CScopedSimulatedUsb usb("ju566:clock=manual,timescale=2.5,sample=chamber,calgas=15.5/5");
        ASSERT_EQ(usb.Recorders().size(), 1u);
        auto analyser = std::dynamic_pointer_cast<CSimulatedGasAnalyserRecorder>(usb.Recorders().front());
        ASSERT_NE(analyser, nullptr);
        EXPECT_DOUBLE_EQ(analyser->GetBreathingOptions().time_scale, 2.5);
        EXPECT_TRUE(analyser->GetBreathingOptions().chamber);
        float o2 = 0.0f, co2 = 0.0f;
        analyser->GetCalibrationGas(o2, co2);
        EXPECT_FLOAT_EQ(o2, 15.5f);
        EXPECT_FLOAT_EQ(co2, 5.0f);
    }
    CScopedSimulatedUsb usb("ju366:clock=manual");
    auto analyser = std::dynamic_pointer_cast<CSimulatedGasAnalyserRecorder>(usb.Recorders().front());
    ASSERT_NE(analyser, nullptr);
    EXPECT_DOUBLE_EQ(analyser->GetBreathingOptions().time_scale, 1.0);
    EXPECT_FALSE(analyser->GetBreathingOptions().chamber);
    // Start at zero, so the 16 and 4 expected below can only come from the call.
    float o2 = 0.0f, co2 = 0.0f;
    analyser->GetCalibrationGas(o2, co2);
    EXPECT_FLOAT_EQ(o2, 16.0f);
    EXPECT_FLOAT_EQ(co2, 4.0f);
    EXPECT_EQ(analyser->GetGasLine(), CSimulatedGasAnalyserRecorder::EGasLine::Subject);
}

}  // namespace SimulatedUsbRegistryTestFile
