// Pieces made side by side and written in order: every piece once, in order, for
// any number of pieces and workers (pieces of very different sizes, so that they
// are made out of order); a failed write ends the output at once, with no piece
// written after it and none made far beyond it.
#include "foundation/OrderedPieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace OrderedPiecesTestFile
{

namespace
{
// Piece p: its number and a run of letters whose length varies from piece to piece.
std::string PieceText(int64_t p)
{
    return std::to_string(p) + ":" + std::string(static_cast<size_t>(p * 7919 % 5000), static_cast<char>('a' + p % 26)) +
           ";";
}
} // namespace

TEST(OrderedPiecesTest, EveryPieceOnceInOrder)
{
    for (const int64_t count : {int64_t{0}, int64_t{1}, int64_t{5}, int64_t{2000}})
        for (const size_t workers : {size_t{0}, size_t{1}, size_t{2}, size_t{8}})
        {
            SCOPED_TRACE(std::to_string(count) + " pieces, " + std::to_string(workers) + " workers");
            std::vector<std::atomic<int>> made(static_cast<size_t>(count));
            std::string written;
            const bool ok = MakeAndWriteInOrder(
                count, workers,
                [&](int64_t p, CPieceBuffer& piece) {
                    ASSERT_EQ(piece.Size(), 0u); // handed over cleared
                    made[static_cast<size_t>(p)].fetch_add(1);
                    piece.Append(PieceText(p));
                },
                [&](const CPieceBuffer& piece) {
                    written.append(piece.Data(), piece.Size());
                    return true;
                });
            EXPECT_TRUE(ok);
            std::string expected;
            for (int64_t p = 0; p < count; ++p)
                expected += PieceText(p);
            EXPECT_TRUE(written == expected);
            for (int64_t p = 0; p < count; ++p)
                EXPECT_EQ(made[static_cast<size_t>(p)].load(), 1) << "piece " << p;
        }
}

TEST(OrderedPiecesTest, AFailedWriteEndsTheOutput)
{
    constexpr int64_t COUNT = 5000;
    for (const size_t workers : {size_t{1}, size_t{3}, size_t{8}})
        for (const int64_t failing : {int64_t{0}, int64_t{7}, int64_t{4000}})
        {
            SCOPED_TRACE(std::to_string(workers) + " workers, failing at " + std::to_string(failing));
            std::atomic<int64_t> highestMade{-1};
            std::vector<int64_t> written;
            const bool ok = MakeAndWriteInOrder(
                COUNT, workers,
                [&](int64_t p, CPieceBuffer& piece) {
                    for (int64_t seen = highestMade.load(); seen < p && !highestMade.compare_exchange_weak(seen, p);)
                    {
                    }
                    piece.Append(std::to_string(p));
                },
                [&](const CPieceBuffer& piece) {
                    written.push_back(std::stoll(std::string(piece.Data(), piece.Size())));
                    return written.back() != failing;
                });
            EXPECT_FALSE(ok);
            ASSERT_EQ(written.size(), static_cast<size_t>(failing + 1));
            for (int64_t p = 0; p <= failing; ++p)
                EXPECT_EQ(written[static_cast<size_t>(p)], p);
            // Only the pieces the ring holds ahead of the writing were made beyond it.
            EXPECT_LE(highestMade.load(), failing + 2 * static_cast<int64_t>(workers) + 1);
        }
}

}  // namespace OrderedPiecesTestFile
