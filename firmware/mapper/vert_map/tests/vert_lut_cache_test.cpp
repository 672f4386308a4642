// The look-up-table cache on its own: whatever order caching, accepting and
// discarding come in, the channel keeps one live block and frees none in use.
#include <gtest/gtest.h>

#include <vector>

#include "mapper/vert_map_layer.h"
#include "vertical/vclut.h"

namespace {

VertLutBlock* newBlock()
{
    const std::vector<uint8_t> bytes = {0, 0, 0, 1, 0, 0, 0, 0};
    return vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void* arg(int32_t channel) { return reinterpret_cast<void*>(static_cast<intptr_t>(channel) + 1); }

}  // namespace

TEST(VertLutCache, OneLiveBlockWhateverTheOrder)
{
    vertLutCacheClear();
    const int32_t live = vertLutLiveBlocks();

    VertLutBlock* first = newBlock();
    VertLutBlock* second = newBlock();
    cacheNewLUTblockForChannel(first, 0);
    cacheNewLUTblockForChannel(second, 0);   // a second block in one transaction
    EXPECT_EQ(vertLutLiveBlocks(), live + 1);
    vertDBAcceptNewLut(arg(0));
    vertDBAcceptNewLut(arg(0));   // accepted twice: still the one block
    EXPECT_EQ(vertAcceptedLut(0), second);
    EXPECT_EQ(vertLutLiveBlocks(), live + 1);

    // A discarded block is freed; the accepted one stays and is mapped again.
    VertLutBlock* third = newBlock();
    cacheNewLUTblockForChannel(third, 0);
    vertDBRollbackLut(arg(0));
    vertDBRollbackLut(arg(0));
    EXPECT_EQ(vertPendingLut(0), second);
    EXPECT_TRUE(vertDownmapOK(0));
    EXPECT_EQ(vertLutLiveBlocks(), live + 1);

    // A withdrawal stops the mapping; its accept frees the old block.
    cacheNewLUTblockForChannel(nullptr, 0);
    EXPECT_FALSE(vertDownmapOK(0));
    EXPECT_EQ(vertLutLiveBlocks(), live + 1);
    vertDBAcceptNewLut(arg(0));
    EXPECT_EQ(vertAcceptedLut(0), nullptr);
    EXPECT_EQ(vertLutLiveBlocks(), live);

    // Channels are separate.
    cacheNewLUTblockForChannel(newBlock(), 3);
    EXPECT_TRUE(vertDownmapOK(3));
    EXPECT_FALSE(vertDownmapOK(2));
    vertLutCacheClear();
    EXPECT_EQ(vertLutLiveBlocks(), live);
}
