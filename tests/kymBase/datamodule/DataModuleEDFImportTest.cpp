// EDF and BDF files imported by the data module at their own rate: files written
// byte by byte by a few lines of Python (not by EDFlib, which reads them, nor by our
// exporter), scipy's real ECG among them, and the program's own EDF export, come
// back sample for sample within the format's step. A file whose signals differ in
// rate gets the block of its fastest signal; the others are converted as scipy's
// band-limited conversion converts them, and the import says so (and logs it).
#include "datamodule/DataModule.h"

#include "foundation/DiagnosticLog.h"
#include "support/ExportBlock.h"
#include "support/IndependentSignals.h"
#include "support/RealEcg.h"
#include "support/TestPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace DataModuleEDFImportTestFile
{

namespace
{
using independent_signals::SHandSignal;

struct EDFFixture
{
    CTempDir dir;
    CDataModule module;

    EDFFixture()
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAcquisitionSettings().m_ain_settings.assign(4, CChannelUnitsSettings());
        module.GetAcquisitionSettings().m_num_analog_inputs = 4;
        module.GetAcquisitionSettings().SetSpeed(1000.0);
    }
    std::filesystem::path Path(const std::string& name) const { return dir.Path() / name; }
    bool Import(const std::filesystem::path& path)
    {
        int32_t result = -1;
        wxString reason;
        const bool imported = module.ImportEDFFile(wxString::FromUTF8(path.string()), &result, &reason);
        EXPECT_TRUE(imported) << result << " " << reason.utf8_string();
        return imported;
    }
    const CDataChannel* Channel(int c) { return module.GetBlockList().back().FindDataChannel(c); }
};

} // namespace

// Each file holds the ECG's first samples (all five minutes in one case) as one
// signal at the file's rate, in records of 1 s or of 0.5 s. The block has the
// file's rate and every sample is the ECG's within the format's step: 16 mV over
// 65535 steps in EDF, over 16777215 in BDF (a float then carries the value to a
// few of those steps).
TEST(DataModuleEDFImportTest, HandWrittenFilesKeepTheirRateAndEverySample)
{
    CTempDir scratch;
    const std::vector<double> ecg = independent_signals::RealEcg(scratch.Path());
    ASSERT_FALSE(ecg.empty());
    struct Case
    {
        const char* what;
        bool bdf;
        int rate;
        const char* duration;
        int perRecord;
        size_t samples;
    };
    const Case cases[] = {
        {"EDF at 256 a second", false, 256, "1", 256, 256 * 60},
        {"EDF at 360 a second", false, 360, "1", 360, 360 * 60},
        {"EDF at 360 a second in records of 0.5 s", false, 360, "0.5", 180, 360 * 60},
        {"BDF at 256 a second", true, 256, "1", 256, 256 * 60},
        {"BDF at 360 a second", true, 360, "1", 360, 360 * 60},
        {"the whole ECG as EDF", false, 360, "1", 360, 108000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EDFFixture f;
        const std::vector<double> values(ecg.begin(), ecg.begin() + static_cast<std::ptrdiff_t>(c.samples));
        std::string error;
        const auto path = f.Path(c.bdf ? "ecg.bdf" : "ecg.edf");
        ASSERT_TRUE(independent_signals::WriteEdfByHand(path, c.bdf, c.duration,
                                                        {{"ECG", "mV", c.perRecord, "-8", "8", values}},
                                                        scratch.Path(), error))
            << error;
        ASSERT_TRUE(f.Import(path));
        const COnlineBlock& block = f.module.GetBlockList().back();
        EXPECT_EQ(block.GetRate(), c.rate);
        EXPECT_EQ(f.module.GetAcquisitionSettings().GetSpeed(), c.rate);
        EXPECT_TRUE(f.module.GetLastImportNotes().empty());
        ASSERT_EQ(block.GetPointCount(), static_cast<int32_t>(c.samples));
        const CDataChannel* channel = f.Channel(0);
        ASSERT_NE(channel, nullptr);
        const double step = 16.0 / (c.bdf ? 16777215.0 : 65535.0);
        const double tolerance = c.bdf ? 4 * step : step;
        double worst = 0.0;
        for (size_t i = 0; i < values.size(); ++i)
            worst = std::max(worst, std::abs(channel->GetSample(static_cast<int>(i)) - values[i]));
        EXPECT_LE(worst, tolerance);
        EXPECT_NEAR(f.module.GetTotalTime(), static_cast<double>(c.samples) / c.rate, 1e-9);
    }
}

// Our own EDF export of a block at 256 and at 360 a second, imported again: the
// block's rate and every sample within half a step of the exporter's scale (the
// samples' range over 65534 steps).
TEST(DataModuleEDFImportTest, ExportedFilesComeBackAtTheirRate)
{
    CTempDir scratch;
    const std::vector<double> ecg = independent_signals::RealEcg(scratch.Path());
    ASSERT_FALSE(ecg.empty());
    for (const double rate : {256.0, 360.0})
    {
        SCOPED_TRACE(rate);
        const std::vector<float> values(ecg.begin(), ecg.begin() + static_cast<std::ptrdiff_t>(30 * rate));
        CExportBlock exported(rate, {{"ECG", "mV", values}});
        EDFFixture f;
        const auto path = f.Path("export.edf");
        double start = 0.0, duration = 1e9;
        ASSERT_EQ(exported.block.ExportEDF(wxString::FromUTF8(path.string()), exported.channels, start, duration), 0);
        ASSERT_TRUE(f.Import(path));
        const COnlineBlock& block = f.module.GetBlockList().back();
        EXPECT_EQ(block.GetRate(), rate);
        ASSERT_EQ(block.GetPointCount(), static_cast<int32_t>(values.size()));
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const double halfStep = 0.5 * (*high - *low) / 65534.0 * 1.01;
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_NEAR(f.Channel(0)->GetSample(static_cast<int>(i)), values[i], halfStep) << i;
        EXPECT_TRUE(f.module.GetLastImportNotes().empty());
    }
}

// The ECG at 360 a second beside the same ECG taken to 90 a second by scipy, in
// either order: the block has 360 samples a second, the 360-Hz signal keeps its
// samples and the 90-Hz one is converted as scipy converts it; the user is told
// which signal was converted from what to what, and the diagnostic log says it too.
TEST(DataModuleEDFImportTest, ASlowerSignalIsConvertedAndSaid)
{
    CTempDir scratch;
    const std::vector<double> ecg = independent_signals::RealEcg(scratch.Path());
    ASSERT_FALSE(ecg.empty());
    const std::vector<double> minute(ecg.begin(), ecg.begin() + 360 * 60);
    std::string error;
    const std::vector<double> slow = independent_signals::BandLimitedReference(minute, 1, 4, scratch.Path(), error);
    ASSERT_EQ(slow.size(), 90u * 60u) << error;
    const std::vector<double> expected = independent_signals::BandLimitedReference(slow, 4, 1, scratch.Path(), error);
    ASSERT_EQ(expected.size(), minute.size()) << error;
    for (const bool slowFirst : {false, true})
    {
        SCOPED_TRACE(slowFirst ? "the slow signal first" : "the slow signal second");
        EDFFixture f;
        const SHandSignal fast{"Lead II", "mV", 360, "-8", "8", minute};
        const SHandSignal slower{"Lead II 90", "mV", 90, "-8", "8", slow};
        const auto path = f.Path("two.edf");
        ASSERT_TRUE(independent_signals::WriteEdfByHand(
            path, false, "1", slowFirst ? std::vector<SHandSignal>{slower, fast} : std::vector<SHandSignal>{fast, slower},
            scratch.Path(), error))
            << error;
        const auto log = f.Path("diagnostic.log");
        SetDiagnosticLogPath(wxString::FromUTF8(log.string()));
        const bool imported = f.Import(path);
        SetDiagnosticLogPath(wxString());
        ASSERT_TRUE(imported);
        const COnlineBlock& block = f.module.GetBlockList().back();
        EXPECT_EQ(block.GetRate(), 360.0);
        ASSERT_EQ(block.GetPointCount(), 360 * 60);
        const CDataChannel* kept = f.Channel(slowFirst ? 1 : 0);
        const CDataChannel* converted = f.Channel(slowFirst ? 0 : 1);
        ASSERT_TRUE(kept != nullptr && converted != nullptr);
        double worstKept = 0.0, worstConverted = 0.0;
        for (size_t i = 0; i < minute.size(); ++i)
        {
            worstKept = std::max(worstKept, std::abs(kept->GetSample(static_cast<int>(i)) - minute[i]));
            // Up to the last 90-Hz sample's time.
            if (i <= (slow.size() - 1) * 4)
                worstConverted =
                    std::max(worstConverted, std::abs(converted->GetSample(static_cast<int>(i)) - expected[i]));
        }
        EXPECT_LE(worstKept, 16.0 / 65535.0);
        // mV: the EDF step of the slow signal and where the two converters' bands end
        // (the 90-Hz signal holds all it can up to 45 Hz).
        EXPECT_LT(worstConverted, 0.008);
        const wxString note = wxString::Format(
            "Signal %d (\"Lead II 90\") was sampled at 90 samples/s; it was converted to the block's 360 samples/s "
            "by band-limited sinc interpolation (the band up to 42.75 Hz kept within half a step of 16 bits).",
            slowFirst ? 1 : 2);
        EXPECT_EQ(f.module.GetLastImportNotes(), std::vector<wxString>{note});
        std::ifstream in(log);
        const std::string logged((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(logged.find(note.utf8_string()), std::string::npos) << logged;
    }
}

}  // namespace DataModuleEDFImportTestFile

namespace DataModuleEDFImportTestFile
{
// The script the README offers for trying the ECG analysis on a real record writes an
// EDF file that imports at the rate asked for, with the record's samples (the tests'
// own resampling of it) within the file's step of 10 mV over 65535.
TEST(DataModuleEDFImportTest, TheRealEcgScriptsFileImportsWithTheRecordsSamples)
{
    EDFFixture f;
    const std::filesystem::path edf = f.Path("ecg500.edf");
    const std::string script = (std::filesystem::path(FixturesFolder()).parent_path().parent_path() / "scripts" /
                                "real-ecg-edf.py")
                                   .string();
    const std::string command = "/usr/bin/python3 '" + script + "' 500 '" + edf.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string error;
    const std::vector<float>& expected = real_ecg::Samples(500, error);
    ASSERT_FALSE(expected.empty()) << error;
    ASSERT_TRUE(f.Import(edf));
    EXPECT_DOUBLE_EQ(f.module.GetBlockList().back().GetRate(), 500.0);
    const CDataChannel* channel = f.Channel(0);
    ASSERT_NE(channel, nullptr);
    const CSampleStore& got = channel->GetSamples();
    ASSERT_EQ(got.size(), 150000u);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 10.0 / 65535.0) << i;
}
} // namespace DataModuleEDFImportTestFile
