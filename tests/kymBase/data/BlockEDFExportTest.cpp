// The EDF+ and BDF+ export of a block imported from a BDF+ file of another writer
// (EDFlib, here): a start at a fraction of a second, the patient and recording
// identification, the transducers and prefiltering, and every 24-bit step come
// back as EDFlib and MNE read them, and through the program's own import. The
// expected values are the source's own: its codes, times and fields as EDFlib
// wrote them and reads them back.
#include "data/Block.h"

#include "channels/DisplayChannel.h"
#include "data/EDFFile.h"
#include "data/ExportParameters.h"
#include "support/BdfSource.h"
#include "support/IndependentReaders.h"
#include "support/IndependentSignals.h"
#include "support/TempDir.h"

#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace BlockEDFExportTestFile
{

namespace
{
using bdf_source::EYES_AT;
using bdf_source::N;
using bdf_source::RATE;
using bdf_source::STIM_AT;

using bdf_source::ReadWithEdflib;
using bdf_source::SFields;

// A block imported by the program's own import at the file's rate.
struct SImported
{
    std::unique_ptr<CBlock> block = std::make_unique<CBlock>(0);
    std::vector<std::unique_ptr<CDisplayChannel>> displays;
    std::vector<CDisplayChannel*> channels;
};

void Import(const std::filesystem::path& path, const std::filesystem::path& folder, SImported& out)
{
    CEDFFile file;
    ASSERT_EQ(file.Open(wxString::FromUTF8(path.string())), 0) << file.GetOpenError();
    CAcquisitionSettings s;
    s.m_ain_settings.assign(2, CChannelUnitsSettings());
    for (int k = 0; k < 2; ++k)
    {
        s.m_ain_settings[static_cast<size_t>(k)].SetTitle(file.GetLabel(k));
        s.m_ain_settings[static_cast<size_t>(k)].SetUnits(file.GetPhysicalDimension(k));
    }
    s.m_analog_used = 3;
    s.SetSpeed(RATE);
    ASSERT_EQ(out.block->ImportEDFFile(s, file, wxString::FromUTF8(folder.string())), 0);
    for (uint32_t k = 0; k < 2; ++k)
    {
        out.displays.push_back(
            std::make_unique<CDisplayChannel>(k, 0, &out.block->GetAcquisitionSettings().m_ain_settings[k]));
        out.channels.push_back(out.displays.back().get());
    }
}

// MNE's start, annotations (seconds after the first sample) and values of a file.
struct SMneRead
{
    double start = 0.0; // seconds since 1970, as MNE holds the start (UTC, whole seconds)
    std::vector<double> onsets;
    std::vector<std::vector<double>> values; // in the files' units
};

bool ReadWithMneHere(const std::filesystem::path& path, const std::filesystem::path& scratch, SMneRead& out,
                     std::string& error)
{
    static const char* const body = R"PY(
import mne
read = mne.io.read_raw_bdf if args[0].endswith('.bdf') else mne.io.read_raw_edf
raw = read(args[0], preload=True, verbose='error')
save(0, [raw.info['meas_date'].timestamp()])
texts = {'Stim on': 1, 'Eyes closed': 2}
save(1, [texts.get(a['description'], 0) * 1000 + a['onset'] for a in raw.annotations])
save(2, raw.get_data(picks=['Fp1'])[0] * 1e6)
save(3, raw.get_data(picks=['Resp'])[0] * 1e3)
)PY";
    const auto results = independent_signals::RunPython(body, {}, {path.string()}, 4, scratch, error);
    if (results.size() != 4 || results[0].size() != 1)
        return false;
    out.start = results[0][0];
    out.onsets = results[1];
    out.values = {results[2], results[3]};
    return true;
}
} // namespace

TEST(BlockEDFExportTest, AnImportedBdfExportsWithItsTimeIdentityAndSteps)
{
    CTempDir dir;
    const auto source = dir.Path() / "source.bdf";
    ASSERT_NO_FATAL_FAILURE(bdf_source::WriteSource(source));
    const SFields original = ReadWithEdflib(source);
    ASSERT_EQ(original.subsecond, 3940000);
    ASSERT_EQ(original.patientcode, "MCH-0234567");
    ASSERT_EQ(original.values.size(), 2u);
    const std::vector<int> codes[] = {bdf_source::EegCodes(), bdf_source::RespCodes()};

    SImported imported;
    ASSERT_NO_FATAL_FAILURE(Import(source, dir.Path() / "blk0", imported));
    CBlock& block = *imported.block;
    ASSERT_EQ(block.GetPointCount(), N);
    EXPECT_EQ(block.GetStartTime(), wxDateTime(4, wxDateTime::Mar, 2024, 4, 5, 56, 394));
    const CRecordingIdentity& identity = block.GetAcquisitionSettings().m_identity;
    EXPECT_TRUE(identity.patient.StartsWith("MCH-0234567 F 02-MAY-1951 Haagse_Harry")) << identity.patient;
    EXPECT_TRUE(identity.recording.StartsWith("Startdate 04-MAR-2024 PSG-1234/2002 NN Telemetry03"))
        << identity.recording;
    for (int32_t k = 0; k < 2; ++k)
    {
        ASSERT_NE(identity.Channel(k), nullptr);
        EXPECT_EQ(identity.Channel(k)->transducer.utf8_string(), original.transducers[static_cast<size_t>(k)]);
        EXPECT_EQ(identity.Channel(k)->prefiltering.utf8_string(), original.prefilters[static_cast<size_t>(k)]);
    }

    const bool mne = std::system("/usr/bin/python3 -c 'import mne' >/dev/null 2>&1") == 0;
    struct Case
    {
        const char* what;
        const char* name;
        bool bdf;
        int filetype;
    };
    const Case cases[] = {
        {"EDF+", "out.edf", false, EDFLIB_FILETYPE_EDFPLUS},
        {"BDF+", "out.bdf", true, EDFLIB_FILETYPE_BDFPLUS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto path = dir.Path() / c.name;
        double start = 0.0, duration = 100.0;
        ExportReport report;
        ASSERT_EQ(block.ExportEDF(wxString::FromUTF8(path.string()), imported.channels, start, duration, &report,
                                  c.bdf),
                  0);

        // EDFlib reads the time, identification and fields the source gave, and the
        // annotations at their times after the first sample, with "Block starts".
        const SFields read = ReadWithEdflib(path);
        EXPECT_EQ(read.filetype, c.filetype);
        EXPECT_EQ(read.subsecond, original.subsecond);
        EXPECT_EQ(std::tie(read.year, read.month, read.day, read.hour, read.minute, read.second),
                  std::tie(original.year, original.month, original.day, original.hour, original.minute,
                           original.second));
        EXPECT_EQ(std::tie(read.patientcode, read.gender, read.birthdate, read.name, read.patientMore),
                  std::tie(original.patientcode, original.gender, original.birthdate, original.name,
                           original.patientMore));
        EXPECT_EQ(std::tie(read.admincode, read.technician, read.equipment, read.recordingMore),
                  std::tie(original.admincode, original.technician, original.equipment, original.recordingMore));
        EXPECT_EQ(read.transducers, original.transducers);
        EXPECT_EQ(read.prefilters, original.prefilters);
        std::vector<std::pair<long long, std::string>> expected = original.annotations;
        expected.emplace_back(0, "Block starts");
        std::vector<std::pair<long long, std::string>> annotations = read.annotations;
        std::sort(expected.begin(), expected.end());
        std::sort(annotations.begin(), annotations.end());
        EXPECT_EQ(annotations, expected);

        // Every value within half a step of the file's scale over the channel's range
        // and the block's float of it (the source's values as EDFlib reads them); BDF+
        // keeps every code of the source apart, EDF+ cannot and says so.
        ASSERT_EQ(read.values.size(), 2u);
        const double levels = c.bdf ? 16777214.0 : 65534.0;
        std::vector<double> halfSteps;
        for (size_t s = 0; s < 2; ++s)
        {
            ASSERT_EQ(read.values[s].size(), static_cast<size_t>(N));
            const auto [low, high] = std::minmax_element(original.values[s].begin(), original.values[s].end());
            halfSteps.push_back(0.5 * (*high - *low) / levels * 1.01);
        }
        int codesKept = 0;
        for (int i = 0; i < N; ++i)
        {
            for (size_t s = 0; s < 2; ++s)
            {
                const double value = original.values[s][static_cast<size_t>(i)];
                ASSERT_NEAR(read.values[s][static_cast<size_t>(i)], value, halfSteps[s] + std::fabs(value) * 0x1p-24)
                    << s << " " << i;
            }
            const double code =
                std::round((read.values[0][static_cast<size_t>(i)] - original.lows[0]) / original.steps[0]) +
                original.digitalLows[0];
            codesKept += code == codes[0][static_cast<size_t>(i)] ? 1 : 0;
        }
        wxString notes;
        for (const wxString& note : report.notes)
            notes += note + "\n";
        if (c.bdf)
        {
            EXPECT_EQ(codesKept, N) << "every 24-bit code comes back";
            EXPECT_TRUE(report.notes.empty()) << notes;
        }
        else
        {
            EXPECT_LT(codesKept, N / 2) << "16 bits over 300,000 codes cannot hold them";
            ASSERT_EQ(report.notes.size(), 1u) << notes;
            EXPECT_TRUE(notes.StartsWith("out.edf: \"Fp1\" moves in steps of 0.03125 uV, ")) << notes;
            // The codes between the ends, and half a 16-bit step in codes.
            const auto [low, high] = std::minmax_element(codes[0].begin(), codes[0].end());
            EXPECT_TRUE(notes.Contains(wxString::Format(" %d of them between its lowest and its highest value; "
                                                        "16-bit EDF+ holds 65534, so its values moved by up to %.1f "
                                                        "of its steps.",
                                                        *high - *low, (*high - *low) / 65534.0 / 2.0)))
                << notes;
        }

        // MNE: the same values and annotation times; its start is the header's whole second.
        if (mne)
        {
            SMneRead fromMne;
            std::string error;
            ASSERT_TRUE(ReadWithMneHere(path, dir.Path() / "mne", fromMne, error)) << error;
            const wxDateTime whole(4, wxDateTime::Mar, 2024, 4, 5, 56);
            EXPECT_EQ(fromMne.start, static_cast<double>(whole.FromTimezone(wxDateTime::UTC).GetTicks()));
            std::vector<double> onsets = fromMne.onsets;
            std::sort(onsets.begin(), onsets.end());
            ASSERT_EQ(onsets.size(), 3u);
            EXPECT_NEAR(onsets[0], 0.0, 1e-9) << "Block starts";
            EXPECT_NEAR(onsets[1], 1000.0 + STIM_AT, 1e-9);
            EXPECT_NEAR(onsets[2], 2000.0 + EYES_AT, 1e-9);
            ASSERT_EQ(fromMne.values[0].size(), static_cast<size_t>(N));
            for (int i = 0; i < N; ++i)
                for (size_t s = 0; s < 2; ++s)
                {
                    const double value = original.values[s][static_cast<size_t>(i)];
                    ASSERT_NEAR(fromMne.values[s][static_cast<size_t>(i)], value,
                                halfSteps[s] + std::fabs(value) * 0x1p-24)
                        << s << " " << i;
                }
        }

        // The program's own import puts the block and every mark where they were, and
        // keeps the identification.
        SImported again;
        ASSERT_NO_FATAL_FAILURE(Import(path, dir.Path() / (std::string("again_") + c.name), again));
        EXPECT_EQ(again.block->GetStartTime(), block.GetStartTime());
        std::vector<std::pair<int32_t, wxString>> marks, before;
        for (const CMark& mark : again.block->GetMarks())
            marks.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue());
        for (const CMark& mark : block.GetMarks())
            before.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue());
        const std::vector<std::pair<int32_t, wxString>> sourceMarks = {
            {static_cast<int32_t>(STIM_AT * RATE), "Stim on"}, {static_cast<int32_t>(EYES_AT * RATE), "Eyes closed"}};
        EXPECT_EQ(before, sourceMarks);
        EXPECT_EQ(marks, sourceMarks);
        EXPECT_EQ(again.block->GetAcquisitionSettings().m_identity, block.GetAcquisitionSettings().m_identity);
    }
}

} // namespace BlockEDFExportTestFile
