#pragma once
// The breadth of a market beside its chart: three indexes with their
// changes, the market's turnover, volume, order volumes and 委比, index 1's
// open, high and low, and the advancing, unchanged and declining counts. The
// turnover figures of index 1 come from the reply head's market totals, so
// they are the whole group's, not the index block's.

#include <cstddef>
#include <cstdint>
#include <string>

#include "draw/DrawTable.h"

#pragma pack(push, 1)

// The quote block of a market index as the index replies and pushes carry it.
struct INDEXQUOTE {
    std::int32_t open;
    std::int32_t high;
    std::int32_t low;
    std::int32_t value;
    std::int32_t volume;
    std::int32_t amount;
    std::int16_t advancing;
    std::int16_t declining;
    std::int16_t codeCount;
    std::int32_t bidVolume;
    std::int32_t askVolume;
    std::uint8_t notRead[16];
    std::int16_t codeCountWide;  // used instead of codeCount when not 0
};

#pragma pack(pop)

static_assert(sizeof(INDEXQUOTE) == 56);
static_assert(offsetof(INDEXQUOTE, open) == 0 && offsetof(INDEXQUOTE, high) == 4 && offsetof(INDEXQUOTE, low) == 8 &&
              offsetof(INDEXQUOTE, value) == 12 && offsetof(INDEXQUOTE, volume) == 16 &&
              offsetof(INDEXQUOTE, amount) == 20 && offsetof(INDEXQUOTE, advancing) == 24 &&
              offsetof(INDEXQUOTE, declining) == 26 && offsetof(INDEXQUOTE, codeCount) == 28 &&
              offsetof(INDEXQUOTE, bidVolume) == 30 && offsetof(INDEXQUOTE, askVolume) == 34 &&
              offsetof(INDEXQUOTE, codeCountWide) == 54);

class CDrawIndexTable : public CDrawTable {
public:
    static constexpr int kRows = 17;
    // Where the block lies in index replies, and in a pushed entry.
    static constexpr std::size_t kReplyBlockOffset = 42;
    static constexpr std::size_t kPushBlockOffset = 16;

    explicit CDrawIndexTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    // Three records: index 1, 2 and 3.
    void SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) override;
    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void FillIndexRows(const INDEXQUOTE& block, platform::Dc* dc);

    // 委比: the imbalance in lots and, after it, in percent of both sides;
    // " --" when the sides are empty or equal.
    static std::string OrderRatioText(std::int64_t bids, std::int64_t asks);
    // A count cell: the first count the cell ever showed, then the new one.
    static std::string CountText(const std::string& shown, int count);

private:
    // Index i's value (row 2i) and its change (row 2i + 1).
    void FillIndexValue(int index, std::int32_t value, platform::Dc* dc);
    // The block with the market's totals from the reply head in place of its own.
    INDEXQUOTE WithHeadTotals(INDEXQUOTE block, ReplyBytes reply) const;
};
