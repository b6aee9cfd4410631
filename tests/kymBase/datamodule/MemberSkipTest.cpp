// A member that is only checked, never used, is read no further than its bound:
// a stream that never ends (a member that inflates without end) gives up after
// one byte past the bound, counted by the stream itself; a stream within the
// bound is read to its end, and a failing one is damaged.
#include "data/MemberText.h"

#include <gtest/gtest.h>

#include <wx/stream.h>

#include <cstdint>
#include <cstring>

namespace MemberSkipTestFile
{

namespace
{
// Gives `length` zero bytes (or without end), then fails or ends; counts what it gave.
class CCountingStream : public wxInputStream
{
public:
    CCountingStream(uint64_t length, bool fails) : m_length(length), m_fails(fails) {}
    uint64_t given = 0;

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        const uint64_t left = m_length - given;
        if (left == 0)
        {
            m_lasterror = m_fails ? wxSTREAM_READ_ERROR : wxSTREAM_EOF;
            return 0;
        }
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, left));
        std::memset(buffer, 0, n);
        given += n;
        return n;
    }

private:
    uint64_t m_length;
    bool m_fails;
};
} // namespace

TEST(MemberSkipTest, AMemberOnlyCheckedIsReadNoFurtherThanItsBound)
{
    constexpr uint64_t endless = UINT64_MAX;
    const struct
    {
        const char* what;
        uint64_t length;
        bool fails;
        uint64_t limit;
        CMemberText::ESkip expected;
        uint64_t most_read; // at most this many bytes taken from the stream
    } cases[] = {
        {"within the bound", 1000, false, 4096, CMemberText::ESkip::DONE, 1000},
        {"exactly the bound", 4096, false, 4096, CMemberText::ESkip::DONE, 4096},
        {"one byte past the bound", 4097, false, 4096, CMemberText::ESkip::TOO_LARGE, 4097},
        {"without end", endless, false, 100000, CMemberText::ESkip::TOO_LARGE, 100001},
        {"without end, a large bound", endless, false, uint64_t{64} << 20, CMemberText::ESkip::TOO_LARGE,
         (uint64_t{64} << 20) + 1},
        {"empty", 0, false, 4096, CMemberText::ESkip::DONE, 0},
        {"failing", 300, true, 4096, CMemberText::ESkip::DAMAGED, 300},
    };
    for (const auto& c : cases)
    {
        CCountingStream stream(c.length, c.fails);
        EXPECT_EQ(CMemberText::Skip(stream, c.limit), c.expected) << c.what;
        EXPECT_LE(stream.given, c.most_read) << c.what;
        if (c.expected != CMemberText::ESkip::TOO_LARGE)
            EXPECT_EQ(stream.given, c.length) << c.what << ": read to its end";
    }
}

}  // namespace MemberSkipTestFile
