// Writes the seeds of the fuzz targets that the program's own writers can make
// (settings and data files, block archives, channel files, preferences, find
// settings, analysis templates, dose-response files, text exports, EDF and BDF
// recordings, macros, stimulator and simulation files, the audit trail, settings
// libraries) and the sessions of the simulated recorders (their replies and data
// streams as the transport received them), each in the form its target takes,
// to FOLDER/<target>/. Hand-made hostile seeds lie beside
// them and are not touched. Run it again when a format changes:
//   build/test/fuzz/vgf-make-fuzz-seeds tests/fixtures/fuzz
#include "DocumentTargets.h"
#include "FuzzSupport.h"

#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "analysis/DoseResponseData.h"
#include "analysis/FindCalculation.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/StimRespMeasurementSettings.h"
#include "channels/DataChannel.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "data/BlockMembers.h"
#include "data/ExportParameters.h"
#include "data/TextImportParameters.h"
#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"
#include "channels/DacChannelSettings.h"
#include "channels/SimulationFile.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "macros/MacroTrust.h"
#include "macros/MacroVector.h"
#include "macros/Sha256.h"
#include "computed/GazePointData.h"
#include "peripherals/EyeTrackerSession.h"
#include "platform/usb/SimulatedUsbBackend.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "RecorderTargets.h"
#include "devices/ppg/kymPPGDevice.h"
#include "analysis/FlowHeadCalibration.h"
#include "analysis/MetabolicReport.h"
#include "devices/erg/ERGBoardMessage.h"
#include "shared/JournalTableText.h"
#include "metabolic/Subject.h"
#include "platform/AntMessage.h"
#include "videocapture/VideoCaptureSettings.h"

#include <wx/richtext/richtextbuffer.h>
#include <wx/richtext/richtextxml.h>
#include "SettingsTargets.h"

#include <wx/datetime.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <edflib.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vgf::fuzz::CFuzzFolder;
using vgf::fuzz::CMembers;

namespace
{
// The folder Seed writes below. main sets it before the first seed is made, and turns the failure
// count into the exit status.
fs::path g_out;
int g_failures = 0;

// Reports a failed step and lets the run go on, so that one failing writer does not keep the other
// targets from getting their seeds. Callers that cannot continue without a result test it
// themselves and leave or skip.
void Check(bool ok, const std::string& what)
{
    if (!ok)
    {
        std::fprintf(stderr, "vgf-make-fuzz-seeds: %s failed\n", what.c_str());
        ++g_failures;
    }
}

// Writes one seed as raw bytes. An earlier seed of the same name is replaced, while other files in
// the target's folder stay. The stream is a temporary, so the file is closed when the statement
// ends.
void Seed(const std::string& target, const std::string& name, const std::string& bytes)
{
    fs::create_directories(g_out / target);
    std::ofstream(g_out / target / name, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads in binary mode, so line ends and NUL bytes arrive unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string StreamBytes(const wxMemoryOutputStream& memory)
{
    // The string must have its full size first, because CopyTo writes into it and does not make it
    // grow.
    std::string bytes(memory.GetSize(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Splits a container that a writer has just made into its (name, bytes) members. A failure is
// counted, and the caller then gets whatever had been put in the list.
CMembers Unzip(const std::string& zip)
{
    CMembers members;
    Check(vgf::fuzz::UnzipMembers(zip, members, size_t{64} << 20), "reading a written container");
    return members;
}

// The output sequences (the whole output-state table, most of a settings
// container's bytes) are left out of the member bundles: the settings_member
// target reads them alone, and the bundles stay small and quick to mutate.
CMembers WithoutSequences(CMembers members)
{
    // The list came in by value, so the caller's own members keep the table; DocumentSeeds goes on
    // reading its list afterwards.
    std::erase_if(members, [](const auto& member) { return member.first == "out_seq.txt"; });
    return members;
}

// A recorded block of two analog channels and an output, with marks and artifacts.
std::unique_ptr<CBlock> MakeBlock(const fs::path& folder, int points)
{
    // Titles, values and the start time are constants, so the block's contents do not depend on
    // when the tool is run. The channel files are left in the folder, where BlockSeeds picks them
    // up again.
    auto block = std::make_unique<CBlock>(0);
    CAcquisitionSettings& s = block->GetAcquisitionSettings();
    s.m_ain_settings.assign(2, CChannelUnitsSettings());
    s.m_dac_settings.assign(1, CChannelUnitsSettings());
    for (auto* units : {&s.m_ain_settings[0], &s.m_ain_settings[1], &s.m_dac_settings[0]})
        units->SetModeIndex(0);
    s.m_ain_settings[1].SetSlope(0.5);
    s.m_ain_settings[1].SetTitle("Pressure");
    // One bit per channel: 0b11 marks inputs 0 and 1 as used, 0b1 the single output. The bits
    // match the sizes the two settings lists were given above.
    s.m_analog_used = 0b11;
    s.m_dac_used = 0b1;
    s.m_din_used = 0;
    s.SetSpeed(100.0);
    s.SetPointCount(points);
    s.SetTitle("Block 0");
    s.SetStartTime(wxDateTime(7, wxDateTime::Mar, 2024, 14, 5, 9, 250));
    // This takes no arguments and works from the settings, so they must be complete by now; the
    // loop below fills the channels it made.
    block->CreateChannels();
    fs::create_directories(folder);
    block->SetWorkingFolder(folder.string());
    for (CDataChannel* channel : block->GetChannels())
    {
        // Each channel gets its own ramp, so a mix-up shows: point 8 is 1.0 in channel 0 and 11.0
        // in channel 1.
        for (int i = 0; i < points; ++i)
            channel->AppendScaledValue(channel->GetChannelIndex() * 10.0 + i * 0.125);
        Check(channel->WriteChannelFile(folder.string(), false) == 0, "a channel file");
    }
    block->AddMark("Stim", 7, 1);
    block->AddMark("Drug given", 2, -1);
    block->AddArtifact(3, 5, 0);
    return block;
}

// Saves one prepared module in several forms: the container as a file, its members as a bundle,
// each member kind alone, and the preferences as a stream and as an exported file.
void SettingsSeeds(const fs::path& work)
{
    CDataModule module;
    vgf::fuzz::PrepareModule(module);
    const std::string path = (work / "seed.kymset").string();
    Check(module.SaveSettingsFile(path) == 0, "the settings file");
    const std::string container = ReadFile(path);
    Seed("settings_file", "written.kymset", container);
    Seed("settings_members", "written.txt", vgf::fuzz::JoinBundle(WithoutSequences(Unzip(container))));
    // The number of each kind goes into the seed below, so renumbering the kinds calls for a new
    // run of this tool.
    for (int kind = 0; kind < SETTINGS_MEMBER_KIND_COUNT; ++kind)
    {
        // These two kinds get their seeds from BlockSeeds and PlaybackSeeds.
        if (kind == SETTINGS_MEMBER_BLOCKS || kind == SETTINGS_MEMBER_PLAYBACK)
            continue;
        wxMemoryOutputStream memory;
        uint32_t total = 0;
        // A kind that this module cannot write, or that comes out empty, is left out and not
        // counted as a failure.
        if (module.WriteSettingsFile(memory, total, kind) != 0 || memory.GetSize() == 0)
            continue;
        // The kind stands in front as one raw byte, not as digits: kind 10 is the byte 0x0A, while
        // the file name has "10".
        Seed("settings_member", "written-" + std::to_string(kind) + ".txt",
             std::string(1, static_cast<char>(kind)) + StreamBytes(memory));
    }
    wxMemoryOutputStream preferences;
    Check(module.WritePrefFile(preferences) == 0, "the preference file");
    Seed("preferences", "written.ini", StreamBytes(preferences));
    // The export takes a path, so it goes through a file in the working folder, unlike the
    // preferences above, which are written to memory.
    const std::string exported = (work / "seed.kympref").string();
    Check(module.GetDisplaySettings().ExportPreferences(exported) == 0, "the preferences export");
    Seed("display_preferences", "written.kympref", ReadFile(exported));
}

// Takes one block through four forms: the archive, its members as a bundle, a single channel file,
// and the folder layout of an interrupted run. The archive has to be written first, since two of
// the others are cut from it.
void BlockSeeds(const fs::path& work)
{
    std::unique_ptr<CBlock> block = MakeBlock(work / "blk", 40);
    const std::string path = (work / "blocks.kymdata").string();
    // The list holds a plain pointer; the block stays owned here and is used again for its
    // channels below.
    Check(CBlockMembers::SaveBlocks(path, {block.get()}) == 0, "the block archive");
    const std::string archive = ReadFile(path);
    Seed("blocks", "written.kymdata", archive);
    Seed("block_members", "written.txt", vgf::fuzz::JoinBundle(Unzip(archive)));
    // This is the file MakeBlock wrote for channel 0, not a member of the archive.
    const std::string channelFile = ReadFile(work / "blk" / CDataChannel::BufferFileName(0).utf8_string());
    Seed("channel_file", "written.dat", channelFile);

    // The buffer folder of a crashed run: the block's settings and buffer files.
    CMembers buffer;
    // Keeps the archive's members except those with ".dat" in their name; the loop after it puts
    // the channel files from the working folder in their place, under "blk0/".
    for (const auto& [name, bytes] : Unzip(archive))
        if (name.find(".dat") == std::string::npos)
            buffer.emplace_back(name, bytes);
    for (CDataChannel* channel : block->GetChannels())
        buffer.emplace_back("blk0/" + CDataChannel::BufferFileName(channel->GetChannelIndex()).utf8_string(),
                            ReadFile(work / "blk" / CDataChannel::BufferFileName(channel->GetChannelIndex()).utf8_string()));
    // A small made-up member, so that the bundle also has a file in a folder other than the
    // block's.
    buffer.emplace_back("Media/note.txt", "a media file\r\n");
    Seed("crash_pack", "written.txt", vgf::fuzz::JoinBundle(buffer));
}

// Cuts the demo playback down to its start, so that the seeds stay small, and stores the same cut
// text twice: plain, and packed as a container again.
void PlaybackSeeds(const fs::path& work)
{
    const std::string path = (work / "demo.kymply").string();
    Check(WriteDemoPlaybackFile(path) == 0, "the playback file");
    CMembers members = Unzip(ReadFile(path));
    // The cut below works on the first member alone; any other number of members is counted as a
    // failure.
    Check(members.size() == 1, "the playback member");
    if (members.empty())
        return;
    // The header and the first hundred frames.
    std::string& text = members[0].second;
    // The first of the 101 line ends closes the END_HEADER line, the other 100 close one frame
    // each. If the marker is missing or the text runs out early, end becomes npos and the text
    // stays whole.
    size_t end = text.find("END_HEADER");
    for (int line = 0; line < 101 && end != std::string::npos; ++line)
        end = text.find('\n', end + 1);
    // The + 1 keeps the last line end, so the text stops after a complete line.
    if (end != std::string::npos)
        text.resize(end + 1);
    // text refers into members, so the container packed on the next line holds the shortened text
    // too.
    Seed("playback_text", "written.txt", text);
    Seed("playback_file", "written.kymply", vgf::fuzz::ZipOf(members));
}

// Makes the seeds of the smaller text formats. They do not build on one another, apart from
// sharing the working folder and the error string.
void TextSeeds(const fs::path& work)
{
    // The block's two analog channels exported as text: a title line, then the time
    // and the values, tab-separated.
    std::unique_ptr<CBlock> block = MakeBlock(work / "text", 30);
    // The display channels below keep pointers into these settings, so the block has to outlive
    // them.
    CAcquisitionSettings& s = block->GetAcquisitionSettings();
    std::vector<CDisplayChannel> display;
    display.emplace_back(0, DISPLAY_KIND_ANALOG, &s.m_ain_settings[0]);
    display.emplace_back(1, DISPLAY_KIND_ANALOG, &s.m_ain_settings[1]);
    // The addresses are taken after both channels are in the vector; another emplace_back could
    // move them and leave these pointers dangling.
    std::vector<CDisplayChannel*> channels{&display[0], &display[1]};
    ExportParameters options;
    options.include_titles = true;
    options.include_time = true;
    wxMemoryOutputStream text;
    double start = 0.0;
    // The block has 30 points at speed 100, far less than this, so the length given here does not
    // cut the export.
    double duration = 1e9; // the whole block
    Check(block->ExportText(text, wxS("\t"), channels, start, duration, options) == 0, "the text export");
    // Two channels from row 1 and column 1, '.' decimals, tab-separated, the time
    // column read as such, 100 lines a second (see the target).
    Seed("text_import", "written.txt", std::string("\x51\x0A\x63", 3) + StreamBytes(text));

    CTextImportParameters parameters;
    parameters.m_channel_count = 2;
    parameters.m_file_name = "export.txt";
    wxMemoryOutputStream stored;
    {
        // The text stream lives in its own scope, so it is gone before the memory behind it is
        // read. Lines end in CR LF whatever the platform.
        wxCLocaleTextOutputStream out(stored, wxEOL_DOS);
        parameters.Write(out);
    }
    Seed("text_import_parameters", "written.txt", StreamBytes(stored));

    // Apart from the mark text of the first cursor, the settings keep what the constructor gave
    // them.
    CFindCalculation find;
    find.m_cursor1.mark_text = "Peak";
    wxString error;
    Check(find.SaveFile((work / "seed.kymfind").string(), error), "the find settings");
    Seed("find_settings", "written.kymfind", ReadFile(work / "seed.kymfind"));

    {
        // Two stimuli and one response make the lists differ in length, and the second stimulus
        // alone gets a mask, so a default entry and a changed one stand side by side.
        CStimRespMeasurementSettings stimResp;
        stimResp.m_reposition_channel = 0;
        stimResp.m_max_offset = 50.0;
        stimResp.m_stimuli.resize(2);
        stimResp.m_stimuli[1].m_mark_mask = "L?";
        stimResp.m_responses.resize(1);
        wxMemoryOutputStream out;
        Check(stimResp.WriteFile(out) == 0, "the stimulus-response template");
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        Seed("stim_resp_template", "written.kymsrt", bytes);
    }

    // The lowest type, one from between and the highest. The last is derived from the count, so it
    // follows when types are added.
    for (int32_t type : {0, 3, OFFLINE_ANALYSIS_TYPE_COUNT - 1})
    {
        COfflineCalcData record;
        record.m_analysis_type = type;
        Check(record.SaveTemplate((work / "seed.kymatf").string(), error), "the analysis template");
        // The byte in front is the type plus 1, so type 0 gives 1 and type 3 gives 4; none of
        // these seeds starts with 0. The file name carries the plain type.
        Seed("analysis_template", "written-" + std::to_string(type) + ".kymatf",
             std::string(1, static_cast<char>(type + 1)) + ReadFile(work / "seed.kymatf"));
    }

    // The traces have three and two values, so a reader cannot take the length of one record for
    // the other.
    std::vector<CDoseResponseData> records(2);
    records[0].m_trace = {0.5, 1.5, 2.5};
    records[1].m_trace = {-1.0, 4.0};
    Check(CDoseResponseData::WriteDataFile((work / "seed.kymdrd").string(), records, error), "the dose-response file");
    Seed("dose_response", "written.txt", vgf::fuzz::JoinBundle(Unzip(ReadFile(work / "seed.kymdrd"))));
}

// Saves a new document and derives three seeds from that one file: the container, its members
// without the sequence table, and the text of the views.
void DocumentSeeds(const fs::path& work)
{
    const std::string path = (work / "seed.kymdata").string();
    Check(vgf::fuzz::SaveNewDocument(path), "the data file");
    const std::string container = ReadFile(path);
    Seed("document", "written.kymdata", container);
    // The full list is kept because the loop below still searches it by name.
    const CMembers members = Unzip(container);
    Seed("document_members", "written.txt", vgf::fuzz::JoinBundle(WithoutSequences(members)));
    // The text is cut just before the end marker. Without a marker find gives npos, and substr
    // then takes everything.
    for (const auto& [name, bytes] : members)
        if (name == "Views.txt")
            Seed("views", "written.txt", bytes.substr(0, bytes.find("END_MAIN_VIEWS")));
}
// A recording of two signals at 200 Hz (and 50 Hz) for 3 s through EDFlib, as
// the program's export writes them; EDF+ and BDF+.
void EdfSeeds(const fs::path& work)
{
    // Each pair holds the EDFlib type and a name that serves both as the working file and as the
    // seed.
    for (const auto& [type, name] : {std::pair{EDFLIB_FILETYPE_EDFPLUS, "written.edf"},
                                     std::pair{EDFLIB_FILETYPE_BDFPLUS, "written.bdf"}})
    {
        const std::string path = (work / name).string();
        const int handle = edfopen_file_writeonly(path.c_str(), type, 2);
        Check(handle >= 0, "an EDF file");
        // Everything below needs a valid handle; the failure has been counted already.
        if (handle < 0)
            continue;
        const int rates[] = {20, 5}; // per record of a tenth of a second
        // EDFlib takes the duration in units of 10 microseconds, so 10000 is 0.1 s. With 20 and 5
        // samples in a record that makes 200 Hz and 50 Hz.
        edf_set_datarecord_duration(handle, 10000);
        for (int s = 0; s < 2; ++s)
        {
            edf_set_samplefrequency(handle, s, rates[s]);
            edf_set_physical_maximum(handle, s, 100.0);
            edf_set_physical_minimum(handle, s, -100.0);
            // The full range of the sample type: 24 bits in BDF, 16 bits in EDF.
            edf_set_digital_maximum(handle, s, type == EDFLIB_FILETYPE_BDFPLUS ? 8388607 : 32767);
            edf_set_digital_minimum(handle, s, type == EDFLIB_FILETYPE_BDFPLUS ? -8388608 : -32768);
            edf_set_label(handle, s, s == 0 ? "ECG" : "Resp");
            edf_set_physical_dimension(handle, s, s == 0 ? "mV" : "l/s");
        }
        // EDFlib expects the signals in order within a record, one call each, so the signal loop
        // must stay the inner one. Three records give 60 and 15 samples.
        for (int record = 0; record < 3; ++record)
            for (int s = 0; s < 2; ++s)
            {
                std::vector<double> values(static_cast<size_t>(rates[s]));
                // The first signal runs from -7 to 12, the second from -14 to -6, well inside the
                // physical range of -100 to 100 set above.
                for (size_t i = 0; i < values.size(); ++i)
                    values[i] = (static_cast<double>(i) - 7.0) * (s + 1);
                Check(edfwrite_physical_samples(handle, values.data()) == 0, "EDF samples");
            }
        // The onset counts in units of 100 microseconds, so 1000 is 0.1 s; the negative duration
        // means that none is given.
        edfwrite_annotation_utf8(handle, 1000, -1, "Stim");
        // Closing finishes the file, annotations included, so it must come before the bytes are
        // read back.
        Check(edfclose_file(handle) == 0, "an EDF file");
        // The leading byte tells the format: 1 for BDF, 0 for EDF. The two hand-built files below
        // carry the same byte.
        Seed("edf_import", name, std::string(1, type == EDFLIB_FILETYPE_BDFPLUS ? '\1' : '\0') + ReadFile(path));
    }
}

// An EDF+ file as other programs write it, laid out byte by byte: a Latin-1
// degree and a UTF-8 micro in the units, a UTF-8 label, a Latin-1 patient, and
// annotation lists with and without durations, two texts in one list, and a
// first record a quarter second after the start time.
void OtherWritersEdfSeed()
{
    // EDF header fields have fixed widths and are found by position. A text that is too long is
    // cut and a short one filled with blanks, since one byte more or less would shift everything
    // after it.
    auto field = [](const std::string& text, size_t width) {
        std::string out = text.substr(0, width);
        out.resize(width, ' ');
        return out;
    };
    // room is the size in bytes of the annotation signal in one record; samples counts two-byte
    // values of the two ordinary signals.
    const int records = 3, samples = 10, room = 40;
    // These ten fields add up to the 256 bytes of the fixed header. The size written into it,
    // 1024, is 256 for this part and 256 for each of the three signals, so it must change with
    // their number.
    std::string h = field("0", 8) + field("X F X Hal\xF6", 80) + field("Startdate 01-JAN-1994 X X X", 80) +
                    "01.01.94" + "00.00.00" + field("1024", 8) + field("EDF+C", 44) + field(std::to_string(records), 8) +
                    field("1", 8) + field("3", 4);
    const std::string labels[] = {"Temp \xB0", "Flu\xC3\x9F", "EDF Annotations"};
    const std::string units[] = {"\xB0" "C", "\xC2\xB5V", ""};
    // The signal part of the header is sorted by field, not by signal: all labels, then all sensor
    // texts, then all units. The order of these loops is therefore the file's layout.
    for (const std::string& label : labels)
        h += field(label, 16);
    for (int s = 0; s < 3; ++s)
        h += field(s == 0 ? "Thermistor \xB0" : "", 80);
    for (const std::string& unit : units)
        h += field(unit, 8);
    // Physical minimum and maximum, digital minimum and maximum of each signal.
    const char* const ranges[4][3] = {
        {"-100", "-100", "-1"}, {"100", "100", "1"}, {"-32768", "-32768", "-32768"}, {"32767", "32767", "32767"}};
    // A row of the table is one field and its columns are the three signals, so reading it row by
    // row gives the order the header needs.
    for (const auto& column : ranges)
        for (const char* value : column)
            h += field(value, 8);
    for (int s = 0; s < 3; ++s)
        h += field("", 80);
    // The header counts samples, and an EDF sample has two bytes: the 40 bytes for annotations are
    // entered as 20.
    for (int s = 0; s < 3; ++s)
        h += field(std::to_string(s == 2 ? room / 2 : samples), 8);
    for (int s = 0; s < 3; ++s)
        h += field("", 32);
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes inside the texts, which a plain C string would end at. The
    // literals are broken up after \x14 and \x15 because a following hex digit, such as the A of
    // "Apnea", would be read as part of the escape.
    const std::string tals[] = {"+0.25\x14\x14\0"s "+0.5\x15" "1.5\x14" "Apnea\x14\0"s,
                                "+1.25\x14\x14\0"s "+1.75\x14" "Arousal\x14" "Snoring\x14\0"s,
                                "+2.25\x14\x14" "REC STOP\x14\0"s};
    // A record is two signals of 20 bytes and 40 bytes of annotations, 80 in all. Each list opens
    // with its record's own start, 0.25, 1.25 and 2.25 s, which fits the record length of 1 s.
    for (int r = 0; r < records; ++r)
    {
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < samples; ++k)
            {
                // The largest value is 9 * 3000 + 2 * 700 = 28400, so both the rising signal and
                // its negative fit into 16 bits.
                const int value = (k * 3000 + r * 700) * (s == 0 ? 1 : -1);
                // Samples are stored low byte first: 3000, or 0x0BB8, becomes B8 0B.
                h += static_cast<char>(value & 0xff);
                h += static_cast<char>((value >> 8) & 0xff);
            }
        std::string tal = tals[r];
        // The signal has a fixed size, so the rest is filled with zeros. The longest list takes 31
        // of the 40 bytes; one over 40 would lose its end here.
        tal.resize(room, '\0');
        h += tal;
    }
    Seed("edf_import", "other_writer.edf", std::string(1, '\0') + h);
}

// An EDF file with the habits of other writers and more signals than a document
// holds: 66 signals of 2 a second (a "Status" among them at 1 a second, one whose
// values leave its declared digital range of 0 to 100) and one of half a sample a
// second, text fields padded with zero bytes, the record count -1 and the last
// record cut short.
void ManySignalsEdfSeed()
{
    // Like the helper of the file above, but the caller picks the fill byte: zero bytes for texts,
    // blanks for numbers.
    auto field = [](const std::string& text, size_t width, char pad) {
        std::string out = text.substr(0, width);
        out.resize(width, pad);
        return out;
    };
    // The header size, the signal count and the loops below follow from these two numbers.
    constexpr int SIGNALS = 67, RECORDS = 3;
    std::vector<std::string> labels;
    std::vector<int> perRecord;
    for (int s = 0; s < SIGNALS; ++s)
    {
        labels.push_back(s == 1 ? "Status" : s == 2 ? "EMG" : s == 3 ? "Temp" : "E" + std::to_string(s));
        // A record lasts 2 s, as entered in the header below, so 4, 2 and 1 samples mean 2, 1 and
        // 0.5 a second.
        perRecord.push_back(s == 1 ? 2 : s == 3 ? 1 : 4);
    }
    // The header size works out as 256 * 68 = 17408. The record count is written as -1, so a
    // reader has to work out the number of records from the file's length.
    std::string h = field("0", 8, ' ') + field("X X X X", 80, '\0') + field("Startdate 01-JAN-2024 X X X", 80, '\0') +
                    "01.01.24" + "10.00.00" + field(std::to_string(256 * (SIGNALS + 1)), 8, ' ') +
                    field("", 44, '\0') + field("-1", 8, ' ') + field("2", 8, ' ') +
                    field(std::to_string(SIGNALS), 4, ' ');
    for (const std::string& label : labels)
        h += field(label, 16, '\0');
    for (int s = 0; s < SIGNALS; ++s)
        h += field(s == 1 ? "Triggers and Status" : "", 80, '\0');
    for (int s = 0; s < SIGNALS; ++s)
        h += field(s == 1 ? "Boolean" : "uV", 8, '\0');
    // Physical minimum and maximum, digital minimum and maximum: of the others, and of "EMG".
    const char* const ranges[4][2] = {{"-100", "0"}, {"100", "100"}, {"-32768", "0"}, {"32767", "100"}};
    // The second column belongs to "EMG", signal 2; the other 66 signals share the first.
    for (const auto& column : ranges)
        for (int s = 0; s < SIGNALS; ++s)
            h += field(s == 2 ? column[1] : column[0], 8, ' ');
    for (int s = 0; s < SIGNALS; ++s)
        h += field("", 80, '\0');
    for (int s = 0; s < SIGNALS; ++s)
        h += field(std::to_string(perRecord[static_cast<size_t>(s)]), 8, ' ');
    for (int s = 0; s < SIGNALS; ++s)
        h += field("", 32, '\0');
    // A complete record has 65 * 4 + 2 + 1 = 263 samples, or 526 bytes. The 11 bytes put after the
    // last one break off in the middle of a sample.
    for (int r = 0; r < RECORDS; ++r)
        for (int s = 0; s < SIGNALS; ++s)
            for (int k = 0; k < perRecord[static_cast<size_t>(s)]; ++k)
            {
                // "Status" steps through 0, 1 and 2. "EMG" swings between 50 and a value from -206
                // to -126, which is below its declared minimum of 0. The others reach at most 66 *
                // 300 = 19800 and so fit into 16 bits.
                const int value = s == 1 ? (r + k) % 3 : s == 2 ? (k % 2 == 0 ? -206 + 40 * r : 50) : s * 300 - k * 97;
                h += static_cast<char>(value & 0xff);
                h += static_cast<char>((value >> 8) & 0xff);
            }
    // A fourth record, unfinished.
    h += std::string(11, '\x21');
    Seed("edf_import", "many_signals.edf", std::string(1, '\0') + h);
}

// Macros of several step kinds, a spreadsheet, stimulator and simulation files.
void MacroAndOutputSeeds(const fs::path& work)
{
    // The second name holds a comma, a character that a writer or reader of separated text has to
    // cope with.
    std::vector<CMacroVector> macros(2);
    macros[0].m_name = "Baseline";
    macros[1].m_name = "Drug, then wash";
    // The parity of the kind picks the macro, and also whether the step sets a mark: the second
    // macro's steps all have the flag set, the first one's have it clear.
    for (int kind : {MACRO_WAIT, MACRO_TEXT, MACRO_LOOP, MACRO_STIMULATOR, MACRO_SHEET, MACRO_CONDITIONAL})
    {
        CMacroObject step;
        // The step is first made one of its kind, and the mark fields are set afterwards so that
        // the reset cannot undo them.
        step.Reset(kind);
        step.m_addMark = kind % 2;
        step.m_markText = "Step " + std::to_string(kind);
        macros[kind % 2].m_steps.push_back(step);
    }
    std::string text;
    // Flattens the stored records into one text in which every line ends in CR LF, the last one
    // included.
    for (const CStoredTextBlock& record : WriteMacroList(macros))
        for (const wxString& line : record.GetLines())
            text += line.utf8_string() + "\r\n";
    Seed("macro_steps", "written.txt", text);
    {
        // One module serves the macro member, the audit trail and the information member, and
        // lives until the last of them has been read back.
        CDataModule module;
        vgf::fuzz::PrepareModule(module);
        // The records go in as the program stores them, so the member written below comes from the
        // module's own writer and not from the text above.
        module.GetMacros() = WriteMacroList(macros);
        wxMemoryOutputStream memory;
        uint32_t total = 0;
        Check(module.WriteSettingsFile(memory, total, SETTINGS_MEMBER_MACROS) == 0, "the macro member");
        Seed("macro_list", "written.txt", StreamBytes(memory));

        // The entries are joined by &&, so the first failure ends the writing and counts once. One
        // text has quotation marks in it, another a path with a blank.
        Check(module.WriteAuditTrail(0, "Load File: /data/rat 12.kymdata") &&
                  module.WriteAuditTrail(3, "Channel 2 renamed to \"Pressure\"") &&
                  module.WriteAuditTrail(4, "Settings saved"),
              "the audit trail");
        Seed("audit_trail", "written.txt", ReadFile(module.GetAuditFilePath().utf8_string()));

        wxMemoryOutputStream info;
        Check(module.WriteSettingsFile(info, total, SETTINGS_MEMBER_INFO) == 0, "the information member");
        // An experiment file reduced to a single member; both settings files in the bundle below
        // share these bytes.
        const std::string experiment = vgf::fuzz::ZipOf({{"info.txt", StreamBytes(info)}});
        // The group list comes first and the bundle of library files follows directly. Of the
        // three files listed, ECG.kymset alone is in the bundle under the same name.
        Seed("setting_group", "written.txt",
             "BEGIN_SETTING_GROUP\r\nCardiac^ECG.kymset\r\nCardiac^BP.kymset\r\nLungs^sub/Spiro.kymset\r\n"
             "END_SETTING_GROUP\r\n" +
                 vgf::fuzz::JoinBundle({{"library.kymaim", "ECG\tResting ECG\t3\r\nBP\tBlood pressure\t7\r\n"},
                                        {"ECG.kymset", experiment},
                                        {"BP_QVMU.kymset", experiment}}));
    }
    // A quoted cell holds a comma, one angle is negative and the last row ends in an empty cell,
    // so the sheet reader meets its less common forms in a valid file.
    Seed("macro_sheet", "written.csv",
         "Text,Size,Italic,Weight,Angle,Colour,Background\r\nRest,24,0,400,0,black,white\r\n"
         "\"Squeeze, then release\",36,1,700,15,#FF0000,yellow\r\nBreathe,12,0,400,-90,blue,\r\n");

    // One file for each of these modes. The other fields keep their defaults, so the seeds differ
    // just by what the mode changes.
    for (int32_t mode : {CDacChannelSettings::MODE_PULSE, CDacChannelSettings::MODE_TRAIN,
                         CDacChannelSettings::MODE_STEP, CDacChannelSettings::MODE_S1_S2_S3})
    {
        CDacChannelSettings record;
        record.m_mode = mode;
        const fs::path path = work / "seed.kymstim";
        // The same working file is overwritten for each mode, so it has to be read back before the
        // next turn.
        Check(record.SaveFile(path.string()), "a stimulator file");
        Seed("stimulator_file", "written-" + std::to_string(mode) + ".kymstim", ReadFile(path));
    }

    CSampleStore first, second;
    // The signals repeat with different periods: the first climbs from -0.5 to 0.4 in ten steps,
    // the second falls from 0 to -0.75 in four.
    for (int i = 0; i < 40; ++i)
    {
        first.push_back(static_cast<float>(i % 10) * 0.1f - 0.5f);
        second.push_back(static_cast<float>(i % 4) * -0.25f);
    }
    const fs::path simulation = work / "seed.kymsim";
    // The 40 is the number of samples in both stores and must change together with the loop above.
    Check(SimulationFile::Write(simulation.string(), 500, 40, 0, &first, &second) == 0, "a simulation file");
    Seed("simulation_file", "written.kymsim", ReadFile(simulation));
}

// Passes a simulated recorder's transfers through and keeps what the host received.
class CRecordingBackend : public CUsbBackend
{
public:
    // The inner backend is shared, so it lives at least as long as this wrapper.
    explicit CRecordingBackend(std::shared_ptr<CUsbBackend> inner) : m_inner(std::move(inner)) {}
    bool ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths) override
    {
        return m_inner->ListDevices(interfaceClass, paths);
    }
    std::unique_ptr<CUsbDeviceHandle> Open(const std::string& path) override
    {
        // A failed open stays a null handle and is not wrapped. A wrapped handle refers back to
        // this object, which therefore must outlive the handles it gives out.
        auto handle = m_inner->Open(path);
        return handle ? std::make_unique<CHandle>(std::move(handle), *this) : nullptr;
    }
    std::string Replies()
    {
        // Returns a copy made under the lock, because a transfer on another thread may append at
        // the same moment.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }
    std::string Stream()
    {
        // The stop test of RecorderSeeds calls this while the session is running, so the lock is
        // needed here as well.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stream;
    }

private:
    // Forwards each call to the real handle and returns its result unchanged. What it keeps is the
    // data of successful reads: control replies and pipe data go to separate texts of the owner,
    // so their order relative to each other is lost.
    class CHandle : public CUsbDeviceHandle
    {
    public:
        CHandle(std::unique_ptr<CUsbDeviceHandle> inner, CRecordingBackend& owner)
            : m_inner(std::move(inner)), m_owner(owner)
        {
        }
        bool GetDeviceDescriptor(UsbDeviceDescriptor& descriptor) override
        {
            return m_inner->GetDeviceDescriptor(descriptor);
        }
        bool SetPipeTimeout(uint8_t pipe, uint32_t milliseconds) override
        {
            return m_inner->SetPipeTimeout(pipe, milliseconds);
        }
        bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override
        {
            // The transfer runs before the lock is taken, so a slow device does not hold up the
            // readers of the texts.
            const bool ok = m_inner->ControlTransfer(setup, data, transferred);
            // Bit 7 of the request type marks a transfer from the device to the host; requests
            // that send data leave no trace in the replies.
            if (ok && (setup.requestType & 0x80) != 0)
            {
                // Every read takes its whole length from the replies: a short one is padded.
                std::string reply(reinterpret_cast<const char*>(data), transferred);
                // With 18 bytes asked for and 8 received, 10 zeros are added; otherwise each later
                // reply would be read from the wrong place.
                reply.resize(setup.length, '\0');
                std::lock_guard<std::mutex> lock(m_owner.m_mutex);
                m_owner.m_replies += reply;
            }
            return ok;
        }
        bool ReadPipe(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                      const std::atomic<bool>* keepRunning) override
        {
            const bool ok = m_inner->ReadPipe(pipe, buffer, length, transferred, keepRunning);
            if (ok)
            {
                std::lock_guard<std::mutex> lock(m_owner.m_mutex);
                // Pipe data are joined without padding or length marks, so the borders between the
                // reads are not kept.
                m_owner.m_stream.append(reinterpret_cast<const char*>(buffer), transferred);
            }
            return ok;
        }
        bool WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) override
        {
            // What the host sends is passed on but not recorded, since the seeds hold the device's
            // side alone.
            return m_inner->WritePipe(pipe, data, length, transferred);
        }
        bool ResetPipe(uint8_t pipe) override { return m_inner->ResetPipe(pipe); }

    private:
        std::unique_ptr<CUsbDeviceHandle> m_inner;
        CRecordingBackend& m_owner;
    };

    std::shared_ptr<CUsbBackend> m_inner;
    // Guards the two texts below, which the handles append to and the getters copy.
    std::mutex m_mutex;
    std::string m_replies, m_stream;
};

// One session of each simulated recorder of each family, two inputs at 1000/s.
void RecorderSeeds()
{
    // Caps the stream part of each seed. The session may deliver more before it stops, so the text
    // is cut to this length again when the seed is written.
    constexpr size_t STREAM_BYTES = 8192;
    for (const vgf::fuzz::CRecorderFamily& family : vgf::fuzz::RecorderFamilies())
        for (size_t index = 0; index < family.simulated.size(); ++index)
        {
            // The position in this list is stored in the seed, so a change of order makes older
            // seeds stand for another recorder.
            const std::string& spec = family.simulated[index];
            // The variable must be set before the backend is forgotten and asked for again, or the
            // session could run on the recorder of the turn before.
            setenv(SIMULATED_USB_VARIABLE, spec.c_str(), 1);
            CSimulatedUsbRegistry::Instance().ForgetBackend();
            const auto simulated = CSimulatedUsbRegistry::Instance().CurrentBackend();
            Check(simulated != nullptr, "the simulated " + spec);
            if (!simulated)
                continue;
            // A new recording for each recorder keeps the replies of one out of the seed of the
            // next.
            auto recording = std::make_shared<CRecordingBackend>(simulated);
            // The same choice drives the session and goes into the seed, so that the recorded
            // replies fit the set-up they are replayed with.
            const vgf::fuzz::CRecorderChoice choice{0x03, 9};
            const auto start = std::chrono::steady_clock::now();
            // The session is told to stop once 8192 bytes have come in or 500 ms have passed. The
            // time limit also ends a session whose recorder sends little or nothing, so the length
            // of a seed can vary between runs.
            vgf::fuzz::RunRecorderSession(recording, choice, [&] {
                return recording->Stream().size() >= STREAM_BYTES ||
                       std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500);
            });
            std::string name = spec;
            // Colons and equals signs are replaced to get a plain file name: "a:b=5" becomes
            // "a-b-5".
            std::replace(name.begin(), name.end(), ':', '-');
            std::replace(name.begin(), name.end(), '=', '-');
            Seed(family.target, "written-" + name + ".bin",
                 vgf::fuzz::RecorderInput(index, choice, recording->Replies(), recording->Stream().substr(0, STREAM_BYTES)));
        }
    // Undoes the choice of the last turn, so that nothing after this gets a simulated recorder by
    // accident.
    unsetenv(SIMULATED_USB_VARIABLE);
    CSimulatedUsbRegistry::Instance().ForgetBackend();
}

// The files of the working folder that the program writes for itself: the eye
// tracker's address (a host whose caret and line end must be escaped) and the
// user's confirmed macro fingerprints.
void WorkingFolderSeeds(const fs::path& work)
{
    CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    // The settings are shared by the whole program. A copy is kept and put back below, so the
    // made-up address does not reach later steps.
    const CGazeDisplaySettings kept = settings;
    settings.tracker_host = wxString::FromUTF8("tracker^lab 2\nbüro");
    settings.tracker_port = 4243;
    Check(CEyeTrackerSession::SaveAddress(wxString::FromUTF8(work.string())), "the eye tracker's address");
    // SaveAddress is given the folder and picks the file name itself, hence the constant here.
    Seed("eyetracker_address", "written.txt", ReadFile(work / CEyeTrackerSession::ADDRESS_FILE));
    settings = kept;

    const fs::path trust = work / "macro_trust.txt";
    CMacroTrustStore store(wxString::FromUTF8(trust.string()));
    // Two entries, so that the file has more than one line's worth of content; the second is not
    // tried if the first fails.
    Check(store.Remember(Sha256Hex("Baseline")) && store.Remember(Sha256Hex("Drug, then wash")),
          "the macro fingerprints");
    Seed("macro_trust", "written.txt", std::string(1, '\0') + ReadFile(trust)); // no long-used store before it
}

// The files a user brings from elsewhere that the program also writes (subject,
// report template, flow-head calibration, video-capture set-up, the journal's
// files) and the answers of devices the program frames itself (ANT messages,
// the ERG board's echoes).
void OutsideFileSeeds(const fs::path& work)
{
    // Shared by the blocks below, each of which makes its own objects and file and could be moved
    // without the others.
    wxString error;
    {
        CSubject subject;
        // The name has a letter outside ASCII, which puts the encoding of the file to use as well.
        subject.m_name = wxString::FromUTF8("Zoë Example");
        subject.m_age = 41;
        subject.m_sex = 1;
        subject.m_weight = 61.5f;
        subject.m_height = 168.0f;
        subject.m_weight_units = 0;
        subject.m_height_units = 0;
        subject.m_max_hr = 179;
        subject.m_current_test.m_start_time = wxDateTime(1, wxDateTime::Mar, 2024, 10, 0, 0);
        subject.m_current_test.m_vo2_max = 38.25;
        // The earlier test starts as a copy, so it differs from the current one just in its date
        // and its maximum.
        SubjectTimedData earlier = subject.m_current_test;
        earlier.m_start_time = wxDateTime(7, wxDateTime::Feb, 2024, 9, 30, 0);
        earlier.m_vo2_max = 36.5;
        subject.m_history.push_back(earlier);
        subject.m_bp_systolic[0] = 121;
        subject.m_bp_diastolic[0] = 79;
        // The cast keeps the low 8 bits: entry 36 is 252, and entry 37, if the table goes that
        // far, is 259 - 256 = 3.
        for (size_t i = 0; i < subject.m_bp_table.size(); ++i)
            subject.m_bp_table[i] = static_cast<uint8_t>(i * 7);
        const fs::path path = work / "subject.kymsub";
        Check(subject.SaveFile(wxString::FromUTF8(path.string()), error), "the subject file");
        Seed("subject_file", "written.kymsub", ReadFile(path));
        // Saves over the file just read, which gives a second seed with nothing but default
        // values.
        Check(CSubject().SaveFile(wxString::FromUTF8(path.string()), error), "the new subject's file");
        Seed("subject_file", "written-new.kymsub", ReadFile(path));
    }
    {
        CMetabolicReport report;
        const fs::path path = work / "report.kymmrt";
        // The untouched default is saved first, because the changes below are made to the same
        // object.
        Check(report.SaveFile(wxString::FromUTF8(path.string()), error), "the default report template");
        Seed("metabolic_report_template", "written-default.kymmrt", ReadFile(path));
        // The percent sign, the ampersand and the angle brackets, and the line break in the
        // address, are characters that a text or markup format may have to escape.
        report.m_title = wxS("Exercise test, 100% & <more>");
        report.m_address = wxS("Lab 3\nMain Street 1");
        report.m_logo_file = wxS("logo.jpg");
        report.m_sections.resize(5);
        Check(report.SaveFile(wxString::FromUTF8(path.string()), error), "a short report template");
        Seed("metabolic_report_template", "written-short.kymmrt", ReadFile(path));
    }
    {
        // One object is saved three times and changed in between, so the order matters: what is
        // set for one file carries over into the next.
        FlowHeadCalibrationFile file;
        file.version = 2;
        file.step = 0.5;
        file.conductance = spiro_calibration::DefaultCurve();
        const fs::path path = work / "head.kymfcd";
        Check(file.Save(wxString::FromUTF8(path.string())), "the flow-head calibration");
        Seed("flow_head_calibration", "written-v2.kymfcd", ReadFile(path));
        file.version = 1;
        Check(file.Save(wxString::FromUTF8(path.string())), "the reduced flow-head calibration");
        Seed("flow_head_calibration", "written-v1.kymfcd", ReadFile(path));
        // Goes back from version 1 before the volume factor and the date of calibration are added.
        file.version = 2;
        file.has_volume_factor = true;
        file.volume_factor = 1.0125;
        file.calibrated = wxDateTime(3, wxDateTime::Apr, 2024, 8, 15, 30);
        // Brings the curve to exactly 40 points; 0.75 is used just for points added at the end,
        // existing ones keep their values.
        file.conductance.resize(40, 0.75);
        Check(file.Save(wxString::FromUTF8(path.string())), "the syringe calibration");
        Seed("flow_head_calibration", "written-syringe.kymfcd", ReadFile(path));
    }
    {
        CVideoCaptureSetup setup;
        setup.record_video = true;
        setup.video_source = 1;
        // The caret is the character that the eye tracker's address above also needs escaped; the
        // audio name adds a letter outside ASCII.
        setup.video_name = wxS("USB Camera ^ HD");
        setup.video_format = 3;
        setup.video_size = 1;
        setup.audio_source = 0;
        setup.audio_name = wxString::FromUTF8("Mikrofon (Ü)");
        const fs::path path = work / "videocapture_setup.txt";
        Check(setup.Write(wxString::FromUTF8(path.string()), error), "the video-capture set-up");
        Seed("video_capture_setup", "written.txt", ReadFile(path));
    }
    {
        // The cells hold what makes a table hard to split: decimal commas, outer blanks, quotation
        // marks and a line break. The third row has no cells at all, and the rows differ in
        // length.
        const journal_text::Block table = {{wxS("Time"), wxS("Dose, mg"), wxS("Note")},
                                           {wxS("1,5"), wxS(" 2 "), wxS("said \"ok\"")},
                                           {},
                                           {wxS("x\ny"), wxString::FromUTF8("µ")}};
        Seed("journal_table", "written.txt", journal_text::TableFileBytes(table));
        // A table without rows is the smallest file the writer can make.
        Seed("journal_table", "written-empty.txt", journal_text::TableFileBytes({}));
    }
    {
        // Pictures are kept as PNG data, which needs the toolkit's decoders.
        wxInitAllImageHandlers();
        wxRichTextBuffer buffer;
        buffer.AddParagraph(wxS("Baseline recorded, drug A given at 10:02."));
        wxRichTextAttr bold;
        bold.SetFontWeight(wxFONTWEIGHT_BOLD);
        buffer.AddParagraph(wxS("Heart rate rose"));
        // The style covers just the start of the first paragraph, so that the paragraph has to be
        // stored in more than one run.
        buffer.SetStyle(wxRichTextRange(0, 8), bold);
        // Created with new because the buffer takes it over through AppendChild and deletes it
        // with its other contents; it must not be deleted here.
        auto* table = new wxRichTextTable(&buffer);
        table->CreateTable(2, 2);
        table->GetCell(0, 0)->AddParagraph(wxS("1,5"));
        buffer.AppendChild(table);
        // A picture of twelve pixels with one of them coloured keeps the encoded data in the XML
        // short.
        wxImage image(4, 3);
        image.SetRGB(1, 1, 200, 10, 10);
        buffer.AddImage(image);
        wxMemoryOutputStream out;
        wxRichTextXMLHandler handler;
        Check(handler.SaveFile(&buffer, out), "the journal's XML");
        Seed("journal_xml", "written.xml", StreamBytes(out));
    }
    {
        // Piece length, then messages as the stick frames them: a heart-rate,
        // a power and a muscle-oxygen page, a channel event and a response.
        std::string stream(1, '\x07');
        // Frames a message with the program's own function, so the framing bytes are right and
        // mutation starts from a stream that is accepted.
        auto add = [&](uint8_t id, std::vector<uint8_t> data) {
            const std::vector<uint8_t> framed = ant::Frame(id, data.data(), data.size());
            stream.append(framed.begin(), framed.end());
        };
        add(ant::MSG_STARTUP, {0x00});
        add(ant::MSG_CHANNEL_EVENT, {0, ant::MSG_NETWORK_KEY, ant::RESPONSE_NO_ERROR});
        add(ant::MSG_BROADCAST_DATA, {0, 0x04, 0x00, 0x00, 0x00, 0x34, 0x12, 0x05, 72});
        add(ant::MSG_BROADCAST_DATA, {1, 0x10, 0x01, 0xFF, 90, 0x00, 0x00, 0xFA, 0x00});
        add(ant::MSG_BROADCAST_DATA, {2, 0x01, 0x00, 0x00, 0x00, 0x30, 0x04, 0x80, 0xA5});
        add(ant::MSG_CHANNEL_EVENT, {1, ant::EVENT_MESSAGE_ID, ant::EVENT_CHANNEL_CLOSED});
        // This page carries 13 bytes where the earlier broadcasts have 9, so the stream also has a
        // longer message.
        add(ant::MSG_BROADCAST_DATA, {0, 0x84, 0x00, 0x00, 0x00, 0x34, 0x12, 0x05, 75, 0x80, 0x01, 0x02, 0x03});
        Seed("ant_pages", "written.bin", stream);
    }
    {
        // The board answers each message with its own frame.
        std::string answers(1, '\x03');
        // The messages come from the program's own builders; those that switch the background off
        // go first, then the aiming ones for channels 0 to 3.
        std::vector<ERGBoardMessage> messages = ERGBackgroundOffMessages();
        for (int channel = 0; channel < 4; ++channel)
            for (const ERGBoardMessage& m : ERGAimingMessages(channel, 5 + channel))
                messages.push_back(m);
        for (const ERGBoardMessage& m : messages)
        {
            // Each answer is its length in one byte and then that many bytes. The length is taken
            // from the message, because its byte array may be larger than what is used.
            answers += static_cast<char>(m.size);
            answers.append(reinterpret_cast<const char*>(m.bytes.data()), m.size);
        }
        Seed("erg_board_replies", "written-echoes.bin", answers);
    }
}

// The answers of the simulated blood-pressure sensor to a calibration and the
// set-up after it, as the transport received them.
void PpgSeeds()
{
    // The variable, the backend override, the clock, the pause and the current subject are all
    // global. They are set up here before the device exists and undone at the end, once it is
    // gone.
    setenv(SIMULATED_USB_VARIABLE, "qvnibp:polls=5", 1);
    CSimulatedUsbRegistry::Instance().ForgetBackend();
    auto recording = std::make_shared<CRecordingBackend>(CSimulatedUsbRegistry::Instance().CurrentBackend());
    SetUsbBackendOverride(recording);
    // A fixed time keeps the clock of the machine out of the exchange with the sensor, and the
    // empty pause below saves the waiting.
    CkymPPGDevice::SetClock([] { return wxDateTime(7, wxDateTime::Mar, 2026, 14, 5, 9); });
    CkymPPGDevice::SetPause([](int) {});
    CSubject subject;
    // Three pairs of readings, each with the systolic value above the diastolic one: 123/81,
    // 140/90 and 150/95.
    subject.m_bp_systolic = {123, 140, 150};
    subject.m_bp_diastolic = {81, 90, 95};
    // The global now points to a local object, so the earlier pointer has to be put back before
    // this function returns.
    CSubject* previous = g_current_subject.exchange(&subject);
    {
        // The device has its own scope, so its destructor still finds the subject, the clock and
        // the recording backend in place.
        CkymPPGDevice device(0);
        Check(device.CalibrateSensor() == 0, "the simulated sensor's calibration");
        // Runs after the calibration on the same device, so the recorded replies hold both
        // exchanges in this order.
        Check(device.PreStartSetup(nullptr) == 0, "the simulated sensor's set-up");
    }
    g_current_subject.store(previous);
    CkymPPGDevice::SetPause({});
    CkymPPGDevice::SetClock({});
    SetUsbBackendOverride(nullptr);
    // Uses the control replies alone; pipe data, had there been any, would not be in the seed.
    Seed("ppg_sensor", "written-qvnibp.bin", recording->Replies());
    unsetenv(SIMULATED_USB_VARIABLE);
    CSimulatedUsbRegistry::Instance().ForgetBackend();
}
} // namespace

// Takes the output folder, runs the groups one after another in a shared working folder, and
// returns 0 when every check held, 1 when at least one failed and 2 for a wrong call.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vgf-make-fuzz-seeds FOLDER\n");
        return 2;
    }
    g_out = argv[1];
    vgf::fuzz::Init();
    // Working files go to the fuzz support's own folder, so nothing but finished seeds lands in
    // the output folder.
    const fs::path work = CFuzzFolder::Get().Input();
    SettingsSeeds(work);
    BlockSeeds(work);
    PlaybackSeeds(work);
    TextSeeds(work);
    DocumentSeeds(work);
    EdfSeeds(work);
    OtherWritersEdfSeed();
    ManySignalsEdfSeed();
    MacroAndOutputSeeds(work);
    RecorderSeeds();
    OutsideFileSeeds(work);
    WorkingFolderSeeds(work);
    PpgSeeds();
    // Comes after the last group, because the seeds are read back from files in the working
    // folder.
    CFuzzFolder::Get().Clean();
    return g_failures == 0 ? 0 : 1;
}
