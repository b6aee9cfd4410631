#include "foundation/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace HugePagesTestFile
{

// Every byte asked for can be written and read back, the mapping starts where
// huge pages can back it, and a moved buffer hands its memory on whole.
TEST(MappedBufferTest, HoldsEveryByteAskedForAndMovesWhole)
{
    const size_t sizes[] = {1, 4095, 4097, HUGE_PAGE_BYTES - 1, HUGE_PAGE_BYTES, 5 * HUGE_PAGE_BYTES + 3};
    for (const size_t size : sizes)
    {
        SCOPED_TRACE(size);
        CMappedBuffer buffer(size);
        ASSERT_NE(buffer.Data(), nullptr);
        EXPECT_EQ(buffer.Size(), size);
        if (size >= HUGE_PAGE_BYTES)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % HUGE_PAGE_BYTES, 0u);
        EXPECT_EQ(buffer.Data()[size - 1], 0) << "fresh memory reads as zeros";
        std::memset(buffer.Data(), 0xA5, size);
        uint8_t* const data = buffer.Data();

        CMappedBuffer moved(std::move(buffer));
        EXPECT_EQ(buffer.Data(), nullptr);
        EXPECT_EQ(buffer.Size(), 0u);
        ASSERT_EQ(moved.Data(), data);
        EXPECT_EQ(moved.Data()[0], 0xA5);
        EXPECT_EQ(moved.Data()[size - 1], 0xA5);

        CMappedBuffer assigned(64);
        assigned = std::move(moved);
        EXPECT_EQ(assigned.Data(), data);
        EXPECT_EQ(assigned.Size(), size);
        EXPECT_EQ(moved.Data(), nullptr);
    }
    const CMappedBuffer none(0);
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_EQ(none.Size(), 0u);
}

} // namespace HugePagesTestFile
