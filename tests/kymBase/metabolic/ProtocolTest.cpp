// Exercise-test protocols: the built-in protocols against their published
// stage tables, the protocol block's bytes, reading back under a comma-decimal
// locale, and damaged lists.
#include "metabolic/Protocol.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/tokenzr.h>

#include <clocale>
#include <string>

namespace ProtocolTestFile
{

namespace
{
// Writes the list through the text stream into memory and returns the raw bytes. The inner scope
// ends the text stream before the length is taken, so nothing it might still hold is missing from
// the copy.
std::string Written(const std::vector<CMetabolicProtocol>& list)
{
    wxMemoryOutputStream memory;
    {
        wxCLocaleTextOutputStream out(memory);
        WriteProtocolList(out, list);
    }
    std::string bytes(memory.GetLength(), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The lines of a text as the settings reader hands them over (line ends gone).
wxArrayString LinesOf(const std::string& bytes)
{
    // Trim takes off the last line end, which would otherwise give an empty line at the end. The
    // escape character '\0' switches off wxSplit's default backslash escape. Inner lines still end
    // in "\r" here; StripCR removes that.
    return wxSplit(wxString::FromUTF8(bytes.c_str()).Trim(), '\n', '\0');
}

// Works on its own copy and takes at most one "\r" from each line, so other blanks, such as the
// one ending the BEGIN line, stay for the reader to deal with.
wxArrayString StripCR(wxArrayString lines)
{
    for (wxString& line : lines)
        if (line.EndsWith("\r"))
            line.RemoveLast();
    return lines;
}

// A failed read is reported with the reader's own message but does not stop the test; callers that
// index the result check its size first.
std::vector<CMetabolicProtocol> ReadBack(const std::string& bytes, wxString* error = nullptr)
{
    std::vector<CMetabolicProtocol> read;
    wxString message;
    EXPECT_TRUE(ReadProtocolList(StripCR(LinesOf(bytes)), read, message)) << message;
    if (error)
        *error = message;
    return read;
}

// The pointer leads into the list passed in, so that list must outlive it and stay unchanged. A
// name that is not found gives null.
const CMetabolicProtocol* Find(const std::vector<CMetabolicProtocol>& list, const wxString& name)
{
    for (const CMetabolicProtocol& p : list)
        if (p.m_name == name)
            return &p;
    return nullptr;
}

// EXPECT_FLOAT_EQ allows four units in the last place, enough for a rounding difference but not
// for a sum that was built up in another way.
void ExpectStage(const ProtocolStage& s, int n, float t, float p1, float p2)
{
    EXPECT_EQ(s.m_stage_number, n);
    EXPECT_FLOAT_EQ(s.m_time, t);
    EXPECT_FLOAT_EQ(s.m_param1, p1);
    EXPECT_FLOAT_EQ(s.m_param2, p2);
}
} // namespace

// The six named protocols, stage by stage, as their published tables give them.
TEST(MetabolicProtocol, NamedBuiltInsMatchTheirStageTables)
{
    struct Row
    {
        const char* name;
        int equipment;
        std::vector<ProtocolStage> stages;
    };
    // Stage 0 runs at grade 0; stages 1 to 6 then raise the first parameter by 2 each, up to 12,
    // while the speed stays at 3.0.
    std::vector<ProtocolStage> balke = {{0, 5, 0, 3.0f}};
    for (int k = 1; k <= 6; ++k)
        balke.push_back({k, 2, 2.0f * k, 3.0f});
    // Built up in single precision by adding 0.2 to the previous speed (numpy float32).
    const float balkeSpeeds[] = {3.20000005f, 3.4000001f,  3.60000014f, 3.80000019f, 4.0f,
                                 4.19999981f, 4.39999962f, 4.59999943f, 4.79999924f, 4.99999905f,
                                 5.19999886f, 5.39999866f, 5.59999847f, 5.79999828f, 5.99999809f,
                                 6.1999979f,  6.39999771f, 6.59999752f, 6.79999733f, 6.99999714f};
    // From stage 7 the first parameter stays at 12 and only the speed grows, which makes 27 stages
    // in all. The last speed, 6.99999714, lies six float steps below 7, outside the tolerance of
    // ExpectStage, so a speed computed as 3 + 0.2 x 20 and rounded to 7 would fail.
    for (int k = 7; k <= 26; ++k)
        balke.push_back({k, 2, 12, balkeSpeeds[k - 7]});
    // The order of the rows is the order of the list, since they are compared by position. A stage
    // holds its number, time and two parameters. The number is no index: Modified Bruce has two
    // stages numbered 0.
    const Row rows[] = {
        {"RMR", 3, {{0, 15, 0, 3.5f}}},
        {"Bruce",
         0,
         {{1, 3, 10, 1.7f}, {2, 6, 12, 2.5f}, {3, 9, 14, 3.4f}, {4, 12, 16, 4.2f}, {5, 15, 18, 5.0f},
          {6, 18, 20, 5.5f}, {7, 21, 22, 6.0f}, {8, 24, 24, 6.5f}, {9, 27, 26, 7.0f}, {10, 30, 28, 7.5f}}},
        {"Modified Bruce",
         0,
         {{0, 3, 0, 1.7f}, {0, 6, 5, 1.7f}, {1, 9, 10, 1.7f}, {2, 12, 12, 2.5f}, {3, 15, 14, 3.4f},
          {4, 18, 16, 4.2f}, {5, 21, 18, 5.0f}, {6, 24, 20, 5.5f}, {7, 27, 22, 6.0f}}},
        {"Gerkin",
         0,
         {{0, 3, 0, 3.5f},   {1, 4, 0, 4.5f},   {2, 5, 2, 4.5f},   {3, 6, 2, 5.0f},   {4, 7, 4, 5.0f},
          {5, 8, 4, 5.5f},   {6, 9, 6, 5.5f},   {7, 10, 6, 6.0f},  {8, 11, 8, 6.0f},  {9, 12, 8, 6.5f},
          {10, 13, 10, 6.5f}, {11, 14, 10, 7.0f}, {12, 15, 12, 7.0f}, {13, 16, 12, 7.5f}, {14, 17, 14, 7.5f}}},
        {"Modified Balke", 0, balke},
        {"Modified Astrand",
         0,
         {{0, 3, 0, 6}, {1, 2, 2.5f, 6}, {2, 2, 5, 6}, {3, 2, 7.5f, 6}, {4, 2, 10, 6}, {5, 2, 12.5f, 6},
          {6, 2, 15, 6}, {7, 2, 17.5f, 6}, {8, 2, 20, 6}}},
    };
    const std::vector<CMetabolicProtocol> list = CreateBuiltInProtocols();
    // Six named protocols and fifteen parametric ones. The loops here and in the next test index
    // the list by position, so a shorter list must stop the test.
    ASSERT_EQ(list.size(), 21u);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const CMetabolicProtocol& p = list[i];
        EXPECT_EQ(p.m_name, rows[i].name);
        EXPECT_EQ(p.m_equipment, rows[i].equipment);
        EXPECT_EQ(p.m_type, 1);
        EXPECT_EQ(p.m_baseline, 10);
        EXPECT_EQ(p.m_speed_units, 0);
        EXPECT_EQ(p.m_recovery, 0.0);
        EXPECT_TRUE(p.m_baseline_message.empty());
        // Both stage vectors are indexed together below, so unequal lengths must end the test
        // first.
        ASSERT_EQ(p.m_stages.size(), rows[i].stages.size());
        for (size_t s = 0; s < p.m_stages.size(); ++s)
        {
            SCOPED_TRACE(s);
            const ProtocolStage& e = rows[i].stages[s];
            ExpectStage(p.m_stages[s], e.m_stage_number, e.m_time, e.m_param1, e.m_param2);
        }
    }
}

// The fifteen parametric protocols: name, equipment, stage count and the last
// stage (computed apart from the code, in single precision, from the table).
TEST(MetabolicProtocol, ParametricBuiltInsMatchTheirTable)
{
    struct Row
    {
        const char* name;
        int equipment;
        size_t count;
        ProtocolStage last;
    };
    // The last stage follows from the name for most bikes. "Bike 3-20-100" begins with 2 minutes
    // of warm-up, so stage 17 has the time 2 + 17 x 3 = 53 and the load 100 + 17 x 20 = 440. The
    // steps of 0.15 are added up in single precision and end at 13.9999886 instead of 14, too far
    // off for ExpectStage to accept 14.
    const Row rows[] = {
        {"Rowing 3-50-60", 2, 10, {9, 20.0f, 0, -1}},   {"Rowing 3-25-60", 2, 10, {9, 20.0f, 0, -1}},
        {"Rowing 2-50-30", 2, 10, {9, 12.5f, 0, -1}},   {"Rowing 2-25-30", 2, 10, {9, 12.5f, 0, -1}},
        {"Bike 1-25-25", 1, 20, {19, 20.0f, 525, -1}},  {"Bike 3-20-100", 1, 18, {17, 53.0f, 440, -1}},
        {"Bike 4-20-110", 1, 21, {20, 82.0f, 510, -1}}, {"Bike 3-20-120", 1, 21, {20, 62.0f, 520, -1}},
        {"Bike 3-25-125", 1, 21, {20, 62.0f, 625, -1}}, {"Bike 3-25-150", 1, 21, {20, 62.0f, 650, -1}},
        {"Bike 0.25-5-100", 1, 61, {60, 17.0f, 400, -1}}, {"Bike 0.25-5-140", 1, 61, {60, 17.0f, 440, -1}},
        {"Bike 0.25-5-150", 1, 61, {60, 17.0f, 450, -1}}, {"Bike 0.15-5-120", 1, 81, {80, 13.9999886f, 520, -1}},
        {"Bike 0.15-5-150", 1, 81, {80, 13.9999886f, 550, -1}},
    };
    const std::vector<CMetabolicProtocol> list = CreateBuiltInProtocols();
    ASSERT_EQ(list.size(), 21u);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        // The parametric protocols follow the six named ones, hence the offset.
        const CMetabolicProtocol& p = list[6 + i];
        EXPECT_EQ(p.m_name, rows[i].name);
        EXPECT_EQ(p.m_equipment, rows[i].equipment);
        EXPECT_EQ(p.m_type, 1);
        ASSERT_EQ(p.m_stages.size(), rows[i].count);
        const ProtocolStage& e = rows[i].last;
        ExpectStage(p.m_stages.back(), e.m_stage_number, e.m_time, e.m_param1, e.m_param2);
        // These protocols use one parameter only; the second is -1 in every stage, not just in the
        // last one checked above.
        for (const ProtocolStage& s : p.m_stages)
            EXPECT_EQ(s.m_param2, -1.0f);
    }
    // Work stage followed by half a minute of rest.
    const CMetabolicProtocol& rowing = *Find(list, "Rowing 2-50-30");
    // Times run on from the start: 2 minutes of work end at 2, the rest at 2.5, the next work at
    // 4.5. Even stages carry the load, from 100 in steps of 50, and odd ones rest at 0, so ten
    // stages make five rounds.
    const float times[] = {2, 2.5f, 4.5f, 5, 7, 7.5f, 9.5f, 10, 12, 12.5f};
    const float loads[] = {100, 0, 150, 0, 200, 0, 250, 0, 300, 0};
    for (int s = 0; s < 10; ++s)
        ExpectStage(rowing.m_stages[static_cast<size_t>(s)], s, times[s], loads[s], -1);
    // A warm-up stage, then start load plus one increment.
    const CMetabolicProtocol& bike = *Find(list, "Bike 3-20-100");
    ExpectStage(bike.m_stages[0], 0, 2, 80, -1);
    // The first stage after the warm-up already has the increment: 100 + 20 = 120, at 2 + 3 = 5
    // minutes.
    ExpectStage(bike.m_stages[1], 1, 5, 120, -1);
    ExpectStage(bike.m_stages[2], 2, 8, 140, -1);
    const CMetabolicProtocol& ramp = *Find(list, "Bike 1-25-25");
    // This bike protocol has no warm-up. Stage s has the time s + 1 and the load 50 + 25 x s, so
    // stage 0 starts at 50 and stage 19 reaches 525.
    for (int s = 0; s < 20; ++s)
        ExpectStage(ramp.m_stages[static_cast<size_t>(s)], s, s + 1.0f, 50.0f + 25.0f * s, -1);
}

// Pins the layout, including the blank that ends the BEGIN and END lines of a protocol. The
// recovery is written with sixteen decimals, stage values with two.
TEST(MetabolicProtocol, WritesTheBlockByteForByte)
{
    CMetabolicProtocol p;
    // The name holds the field separator. It is the last field of its line, so the reader can take
    // all that follows the first "^".
    p.m_name = wxS("Ramp ^ 5 W");
    // A line break would split the message over two lines of the block, so it is written as "~"
    // and turned back on reading.
    p.m_prestart_message = wxS("Sit on the bike\nBreathe normally");
    p.m_baseline = 30;
    p.m_baseline_message = wxS("quiet");
    p.m_equipment = 4;
    p.m_speed_units = 1;
    p.m_recovery = 1.5;
    // 3.25 and the other values fit into two decimals exactly, which lets the protocol read back
    // equal the one written.
    p.m_stages = {{0, 2, 50, -1}, {1, 3.25f, 75, 90}};
    const std::string expected = "BEGIN_INDIVIDUAL_METABOLIC_PROTOCOL \r\n"
                                 "METABOLIC_PROTOCOL_NAME^Ramp ^ 5 W\r\n"
                                 "PRESTART_MESSAGE^Sit on the bike~Breathe normally\r\n"
                                 "BASELINE^30^quiet\r\n"
                                 "METABOLIC_TYPE^0\r\n"
                                 "METABOLIC_EQUIPMENT^4\r\n"
                                 "TREADMILL_SPEED_UNITS^1\r\n"
                                 "RECOVERY_SPEED^1.5000000000000000\r\n"
                                 "BEGIN_PROTOCOL_STAGES\r\n"
                                 "0^2.00^50.00^-1.00\r\n"
                                 "1^3.25^75.00^90.00\r\n"
                                 "END_PROTOCOL_STAGES\r\n"
                                 "END_INDIVIDUAL_METABOLIC_PROTOCOL \r\n"
                                 "End_of_Protocols_Created\r\n";
    EXPECT_EQ(Written({p}), expected);
    // Read back, the "^" of the name and the message's line break included.
    const std::vector<CMetabolicProtocol> read = ReadBack(expected);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], p);
}

TEST(MetabolicProtocol, RoundTripUnderCommaDecimalLocale)
{
    // Copied into a string, because the pointer setlocale returns may lead to storage that the
    // next call overwrites.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale as it was, so the test can be skipped here without
    // putting anything back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    std::vector<CMetabolicProtocol> list = CreateBuiltInProtocols();
    list[13].m_recovery = 0.1;   // a value with no short binary form
    // Built-in protocols carry type 1. The type is set to 0 for the lists that the tests write and
    // read back.
    for (CMetabolicProtocol& p : list)
        p.m_type = 0;
    const std::string bytes = Written(list);
    const std::vector<CMetabolicProtocol> read = ReadBack(bytes);
    const std::string again = Written(read);
    // Put back before the checks, since an ASSERT that fails leaves the function at once and would
    // pass the comma locale on to later tests.
    std::setlocale(LC_ALL, previous.c_str());
    // No built-in name holds a comma, so any comma in the bytes would be a decimal sign.
    EXPECT_EQ(bytes.find(','), std::string::npos);
    EXPECT_NE(bytes.find("1^5.00^120.00^-1.00\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("METABOLIC_PROTOCOL_NAME^Bike 0.25-5-100\r\n"), std::string::npos);
    ASSERT_EQ(read.size(), list.size());
    // The bytes are compared and not the protocols: a time such as 13.9999886 is written as 14.00
    // and comes back as 14, but writing that again gives the same text.
    EXPECT_EQ(again, bytes);
    // Stage values are kept to the two decimals written.
    EXPECT_EQ(read[13].m_recovery, 0.1);
    // The Gerkin protocol has only whole and half values, so its stages survive the two decimals
    // unchanged.
    EXPECT_EQ(read[3].m_stages, list[3].m_stages);
}

// Keys match whole lines: a name or message holding a key ends nothing.
TEST(MetabolicProtocol, KeysInNamesAndMessagesEndNothing)
{
    CMetabolicProtocol first;
    first.CreateBruceProtocol();
    first.m_type = 0;
    // Both closing keys stand in the name, but the written line starts with
    // METABOLIC_PROTOCOL_NAME^ and so does not match a key as a whole.
    first.m_name = wxS("End_of_Protocols_Created END_INDIVIDUAL_METABOLIC_PROTOCOL");
    // Here each line of the message is a bare key. Because the break is written as "~", neither
    // ends up on a line of its own.
    first.m_prestart_message = wxS("END_PROTOCOL_STAGES\nEnd_of_Protocols_Created");
    CMetabolicProtocol second;
    second.CreateGerkinProtocol();
    second.m_type = 0;
    second.m_name = wxS("BASELINE");
    const std::vector<CMetabolicProtocol> read = ReadBack(Written({first, second}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], first);
    EXPECT_EQ(read[1], second);

    // The tolerant block reader of one protocol goes by the same keys.
    const std::string bytes = Written({first, second});
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    wxCLocaleTextInputStream in(memory);
    // One object takes both protocols in turn, so the second read must replace the name, message
    // and stages of the first.
    CMetabolicProtocol p;
    EXPECT_EQ(p.ReadFile(in), 0);
    EXPECT_EQ(p, first);
    EXPECT_EQ(p.ReadFile(in), 0);
    EXPECT_EQ(p, second);
    // After the second block only the closing line of the list is left, so no further protocol
    // starts and the result is -1.
    EXPECT_EQ(p.ReadFile(in), -1);
}

// ReadFile passes over what it cannot use where ReadProtocolList would refuse the list: the
// garbage line among the stages is dropped and the good stage kept. The name loses its outer
// blanks, and the type comes back as 0 although the block says 2.
TEST(MetabolicProtocol, TolerantReaderFollowsTheBlockRules)
{
    const std::string text = "BEGIN_INDIVIDUAL_METABOLIC_PROTOCOL \r\n"
                             "BASELINE^99^early\r\n"
                             "METABOLIC_PROTOCOL_NAME^  Mine  \r\n"
                             "METABOLIC_TYPE^2\r\n"
                             "BEGIN_PROTOCOL_STAGES\r\n"
                             "1^3.00^10.00^1.70\r\n"
                             "garbage\r\n"
                             "END_PROTOCOL_STAGES\r\n"
                             "END_INDIVIDUAL_METABOLIC_PROTOCOL \r\n";
    wxMemoryInputStream memory(text.data(), text.size());
    wxCLocaleTextInputStream in(memory);
    CMetabolicProtocol p;
    ASSERT_EQ(p.ReadFile(in), 0);
    EXPECT_EQ(p.m_name, "Mine");
    EXPECT_EQ(p.m_baseline, 10);   // a baseline before the name is no header line
    EXPECT_EQ(p.m_type, 0);
    ASSERT_EQ(p.m_stages.size(), 1u);
    ExpectStage(p.m_stages[0], 1, 3, 10, 1.7f);
}

TEST(MetabolicProtocol, DamagedListsAreRefusedNamingTheFault)
{
    CMetabolicProtocol p;
    p.CreateBruceProtocol();
    p.m_type = 0;
    p.m_name = wxS("Mine");
    const std::string good = Written({p});
    // Changes the first place where the text occurs. The text must exist in the good list, because
    // replace throws std::out_of_range when find returns npos.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string bytes = good;
        bytes.replace(bytes.find(from), from.size(), to);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"stage", replaced("3^9.00^14.00^3.40", "3^9.00^14.x0^3.40"),
         "line 12: protocol \"Mine\": the stage \"3^9.00^14.x0^3.40\" is not four numbers"},
        {"equipment", replaced("METABOLIC_EQUIPMENT^0", "METABOLIC_EQUIPMENT^7"),
         "line 6: protocol \"Mine\": the equipment \"7\" is not a code from 0 to 4"},
        {"units", replaced("TREADMILL_SPEED_UNITS^0", "TREADMILL_SPEED_UNITS^x"),
         "line 7: protocol \"Mine\": the speed unit \"x\" is not a code from 0 to 1"},
        {"recovery", replaced("RECOVERY_SPEED^0.0000000000000000", "RECOVERY_SPEED^fast"),
         "line 8: protocol \"Mine\": the recovery \"fast\" is not a number"},
        {"baseline", replaced("BASELINE^10^", "BASELINE^-4^"),
         "line 4: protocol \"Mine\": the baseline \"-4\" is not a number of seconds"},
        {"cut", good.substr(0, good.find("END_PROTOCOL_STAGES")),
         "the protocol begun at line 1 (\"Mine\") has no closing line"},
        {"unclosed", replaced("END_INDIVIDUAL_METABOLIC_PROTOCOL \r\n", ""),
         "line 21: the protocol begun at line 1 (\"Mine\") has no closing line"},
        {"no list end", replaced("End_of_Protocols_Created\r\n", ""),
         "the list has no closing line End_of_Protocols_Created"},
        {"stray", "hello\r\n" + good, "line 1: \"hello\" is not the start of a protocol"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One protocol is there beforehand, so the size check at the end shows both that nothing
        // was added and that the caller's entry was not removed.
        std::vector<CMetabolicProtocol> read(1);
        wxString error;
        EXPECT_FALSE(ReadProtocolList(StripCR(LinesOf(c.bytes)), read, error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(read.size(), 1u);   // nothing appended
    }
}

// An empty list is valid as long as its closing line is there; without that line the reader
// refuses the list, as the "no list end" case shows.
TEST(MetabolicProtocol, ListEndAloneAddsNothing)
{
    std::vector<CMetabolicProtocol> read;
    wxString error;
    EXPECT_TRUE(ReadProtocolList(wxArrayString(1, "End_of_Protocols_Created"), read, error));
    EXPECT_TRUE(read.empty());
}

TEST(MetabolicProtocol, UnusableStreams)
{
    const char none = 0;
    wxMemoryInputStream empty(&none, 0);
    empty.GetC();   // at its end the stream is no longer usable
    wxCLocaleTextInputStream in(empty);
    CMetabolicProtocol p;
    // An unusable stream gives 29, which keeps it apart from the -1 of a readable stream that
    // holds no further protocol.
    EXPECT_EQ(p.ReadFile(in), 29);
    // Opening a file in a folder that does not exist makes wxWidgets log an error; this keeps it
    // out of the test output.
    wxLogNull quiet;
    wxFileOutputStream nowhere(wxS("/nonexistent-folder/protocols.txt"));
    wxCLocaleTextOutputStream out(nowhere);
    EXPECT_EQ(p.WriteFile(out), 28);
}

} // namespace ProtocolTestFile
