#include "engine/storage/table/record_bitmap.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

namespace kes {
namespace {

/// A change moves the ids of one block and renumbers the blocks behind it; with a million records the two cost alike.
constexpr std::ptrdiff_t MaxBlockSize = 2048;

}  // namespace

void TKESRecordBitmap::Clear() {
    FActive = false;
    FBlocks.resize(1);
    FBlocks.front().RecordIDs.clear();
}

TKESPageItemID TKESRecordBitmap::GetRecordIDByRecNo(std::int64_t recNo) const {
    const TBlock& block = FBlocks[BlockNoOf(recNo)];
    return block.RecordIDs[recNo - block.RecordsBefore - 1];
}

void TKESRecordBitmap::HideRecord(std::int64_t recNo) {
    const std::size_t blockNo = BlockNoOf(recNo);
    TBlock& block = FBlocks[blockNo];
    block.RecordIDs.erase(block.RecordIDs.begin() + (recNo - block.RecordsBefore - 1));
    RenumberAfter(blockNo, -1);
}

void TKESRecordBitmap::ShowRecord(std::int64_t recNo, TKESPageItemID recordID) {
    const std::size_t blockNo = BlockNoOf(recNo);
    TBlock& block = FBlocks[blockNo];
    block.RecordIDs.insert(block.RecordIDs.begin() + (recNo - block.RecordsBefore - 1), recordID);
    RenumberAfter(blockNo, 1);
    if (std::ssize(block.RecordIDs) == MaxBlockSize) SplitBlock(blockNo);
}

/// The last block that begins at that number or before it.
std::size_t TKESRecordBitmap::BlockNoOf(std::int64_t recNo) const {
    assert(recNo >= 1 && recNo <= GetRecordCount() + 1);
    if (recNo > FBlocks.back().RecordsBefore) return FBlocks.size() - 1;
    return std::ranges::lower_bound(FBlocks, recNo, {}, &TBlock::RecordsBefore) - FBlocks.begin() - 1;
}

void TKESRecordBitmap::SplitBlock(std::size_t blockNo) {
    constexpr std::ptrdiff_t Half = MaxBlockSize / 2;
    const auto block = FBlocks.begin() + static_cast<std::ptrdiff_t>(blockNo);
    TBlock upper{block->RecordsBefore + Half, {block->RecordIDs.begin() + Half, block->RecordIDs.end()}};
    block->RecordIDs.resize(Half);
    FBlocks.insert(block + 1, std::move(upper));
}

void TKESRecordBitmap::RenumberAfter(std::size_t blockNo, int addedRecords) {
    while (++blockNo < FBlocks.size()) FBlocks[blockNo].RecordsBefore += addedRecords;
}

}  // namespace kes
