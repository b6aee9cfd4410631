/*
 * Checks the text blocks that COutputSequence and PlaybackExercise write and read, and the
 * validity rule of COutputState. The round-trip tests fill a record, turn it into a string with
 * Written, compare that with a golden text and feed the same string to a second record. The
 * edge-case tables go straight to Read with hand-written text and compare both the returned flag
 * and the fields, since a read that returns false can still have changed the record. Each table
 * row builds its own record, so rows share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/mstream.h>

#include "channels/OutputSequence.h"
#include "channels/PlaybackExercise.h"
#include "channels/OutputState.h"
#include "foundation/CLocaleTextInputStream.h"
#include "support/CommaLocale.h"

namespace OutputSequenceTestFile
{

namespace
{
template <class Record>
std::string Written(const Record& r)
{
    wxMemoryOutputStream out;
    r.Write(out);
    // CopyTo fills an existing buffer, so the string gets its full length first.
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}
} // namespace

TEST(OutputSequence, WritesItsBlockAndReadsItBack)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* name;
        int32_t repeat;
        std::vector<int32_t> states;
        const char* golden;
    };
    // The writer puts ", " after each state, the last one too: {4, 7} becomes "4, 7, ". The reader
    // must therefore not take the trailing separator for another entry. An empty list still gets
    // its STATES line, which is why that row reads back as true.
    const Case cases[] = {
        {"Tetanus", 3, {4, 7}, "BEGIN_SEQUENCE:Tetanus\r\n\tREPEAT:3\r\n\tSTATES:4, 7, \r\nEND_SEQUENCE\r\n"},
        {"", 1, {}, "BEGIN_SEQUENCE:\r\n\tREPEAT:1\r\n\tSTATES:\r\nEND_SEQUENCE\r\n"},
        {"Neg", 12, {-3, 1000}, "BEGIN_SEQUENCE:Neg\r\n\tREPEAT:12\r\n\tSTATES:-3, 1000, \r\nEND_SEQUENCE\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        COutputSequence s;
        s.m_name = wxString::FromUTF8(c.name);
        s.m_repeat_count = c.repeat;
        s.m_states = c.states;
        const std::string text = Written(s);
        EXPECT_EQ(text, c.golden);

        wxMemoryInputStream in(text.data(), text.size());
        COutputSequence back;
        EXPECT_TRUE(back.Read(in));
        EXPECT_EQ(back.m_name, s.m_name);
        EXPECT_EQ(back.m_repeat_count, c.repeat);
        EXPECT_EQ(back.m_states, c.states);
    }
}

TEST(OutputSequence, ReaderEdgeCases)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool result;
        const char* name;
        int32_t repeat;
        // An entry counts when the whole of it is a number: "-3, 4x, +5,,  6, 7 7" gives {-3, 5,
        // 6}, dropping "4x", the empty entry and "7 7".
        std::vector<int32_t> states;
    };
    // The record starts as name "old", repeat 9, states {1}.
    const Case cases[] = {
        {"end of the list first: unchanged", "END_ALL_SEQUENCES\r\nBEGIN_SEQUENCE:x\r\n", false, "old", 9, {1}},
        {"empty stream", "", false, "old", 9, {1}},
        {"entries with letters are left out; minus three kept",
         "BEGIN_SEQUENCE:A\r\n\tSTATES:-3, 4x, +5,,  6, 7 7\r\nEND_SEQUENCE\r\n", true, "A", 9, {-3, 5, 6}},
        {"a name stops at its first separator", "BEGIN_SEQUENCE:Tet,anus;x\r\n\tSTATES:2\r\nEND_SEQUENCE\r\n", true,
         "Tet", 9, {2}},
        {"no STATES line gives false", "BEGIN_SEQUENCE:B\r\n\tREPEAT:2\r\nEND_SEQUENCE\r\n", false, "B", 2, {1}},
        {"unknown lines are skipped", "junk\r\nBEGIN_SEQUENCE:C\r\nmore junk\r\n\tSTATES:8;9\r\nEND_SEQUENCE\r\n", true,
         "C", 9, {8, 9}},
        {"stream ends inside a block", "BEGIN_SEQUENCE:D\r\n\tSTATES:3", true, "D", 9, {3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        COutputSequence s;
        // These start values show which fields a read left alone. Block B has no STATES line, so
        // Read gives false, yet name and repeat are already B and 2 while the states stay {1}.
        s.m_name = wxS("old");
        s.m_repeat_count = 9;
        s.m_states = {1};
        // The memory stream reads from this string without copying it, so the string must outlive
        // the stream.
        const std::string text = c.text;
        wxMemoryInputStream in(text.data(), text.size());
        EXPECT_EQ(s.Read(in), c.result);
        EXPECT_EQ(s.m_name, wxString::FromUTF8(c.name));
        EXPECT_EQ(s.m_repeat_count, c.repeat);
        EXPECT_EQ(s.m_states, c.states);
    }

    // The data module reads blocks until the reader says false.
    const std::string list = "BEGIN_SEQUENCE:a\r\n\tSTATES:1, \r\nEND_SEQUENCE\r\n"
                             "BEGIN_SEQUENCE:b\r\n\tSTATES:2, \r\nEND_SEQUENCE\r\nEND_ALL_SEQUENCES\r\nnext entry\r\n";
    wxMemoryInputStream in(list.data(), list.size());
    // One text reader serves the whole list, so each Read goes on where the last block ended.
    wxCLocaleTextInputStream reader(in, wxS("\t"));
    std::vector<wxString> names;
    COutputSequence s;
    while (s.Read(reader))
        names.push_back(s.m_name);
    EXPECT_EQ(names, (std::vector<wxString>{wxS("a"), wxS("b")}));
    // The read that ended the loop consumed the END_ALL_SEQUENCES line, so the caller goes on with
    // the line after it.
    EXPECT_EQ(reader.ReadLine(), wxS("next entry"));
}

TEST(PlaybackExercise, WritesItsBlockAndReadsItBack)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    PlaybackExercise e;
    e.m_number = 4;
    // The colon survives because an exercise name has a line to itself; a sequence name would be
    // cut at a separator.
    e.m_name = wxS("Warm up: legs");
    e.m_block_indices = {2, 5, 9};
    e.m_loop_back = {0, 1};
    const std::string text = Written(e);
    EXPECT_EQ(text, "BEGIN_EXERCISE: 4\r\nWarm up: legs\r\nEXERCISE_BLOCK_INDEX: 2 : 5 : 9 : \r\n"
                    "EXERCISE_BLOCK_LOOPBACK: 0 : 1 : \r\nEND_EXERCISE: \r\n");

    wxMemoryInputStream in(text.data(), text.size());
    PlaybackExercise back;
    // A leftover index shows that Read replaces the list instead of adding to it.
    back.m_block_indices = {7};
    EXPECT_TRUE(back.Read(in));
    EXPECT_EQ(back.m_number, 4);
    EXPECT_EQ(back.m_name, e.m_name);
    EXPECT_EQ(back.m_block_indices, e.m_block_indices);
    // Three blocks came with two loop-back values, so the reader fills up with 0 to one value per
    // block.
    EXPECT_EQ(back.m_loop_back, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_FALSE(back.Read(in)); // nothing more
    // Even a read that finds nothing resets the record: the number goes from 4 back to 1 and the
    // lists are emptied.
    EXPECT_EQ(back.m_number, 1);
    EXPECT_TRUE(back.m_block_indices.empty());
}

TEST(PlaybackExercise, ReaderEdgeCases)
{
    struct Case
    {
        const char* what;
        const char* text;
        // Without its END_EXERCISE line a block gives false, though its fields are filled; its
        // loop-back list then stays {0} for two blocks, not padded.
        bool result;
        int32_t number;
        std::vector<int32_t> blocks;
        std::vector<int32_t> loops;
    };
    const Case cases[] = {
        {"ends after its loop-back line",
         "BEGIN_EXERCISE: 2\r\nx\r\nEXERCISE_BLOCK_INDEX: 1 : 2 : \r\nEXERCISE_BLOCK_LOOPBACK: 0 : \r\n", false, 2, {1, 2},
         {0}},
        {"entries that are not numbers are left out",
         "BEGIN_EXERCISE: 3\r\nx\r\nEXERCISE_BLOCK_INDEX: 1 : a : -4 : 5b : \r\nEND_EXERCISE: \r\n", true, 3, {1, -4},
         {0, 0}},
        {"a bad number keeps 1", "BEGIN_EXERCISE: q\r\nx\r\nEND_EXERCISE: \r\n", true, 1, {}, {}},
        {"empty stream", "", false, 1, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = c.text;
        wxMemoryInputStream in(text.data(), text.size());
        PlaybackExercise e;
        EXPECT_EQ(e.Read(in), c.result);
        EXPECT_EQ(e.m_number, c.number);
        EXPECT_EQ(e.m_block_indices, c.blocks);
        EXPECT_EQ(e.m_loop_back, c.loops);
    }
}

TEST(OutputState, ValidOnlyWithCodeAndParameter)
{
    struct Case
    {
        int32_t code;
        int32_t parameter;
        bool valid;
    };
    // Both values must be 0 or more; 0 itself is valid, and one -1 is enough to fail.
    const Case cases[] = {{-1, 0, false}, {0, 0, true}, {0, -1, false}, {35, 3, true}};
    for (const Case& c : cases)
    {
        COutputState state;
        state.m_kind = c.code;
        state.m_index = c.parameter;
        EXPECT_EQ(state.IsValid(), c.valid) << c.code << " " << c.parameter;
    }
    EXPECT_FALSE(COutputState().IsValid());
    EXPECT_EQ(COutputState().m_aux, -2);
}

}  // namespace OutputSequenceTestFile
