#pragma once
// The volume traded at each price during the day: one row per price,
// highest first, in four groups of two columns. The deals of the 0x0201
// reply are folded into a sorted list of prices; pushed trades keep folding in.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "draw/DrawTable.h"
#include "tables/DealRecords.h"

class CDrawFenPriceTable : public CDrawTable {
    DECLARE_DYNCREATE(CDrawFenPriceTable)
public:
    static constexpr std::uint16_t kDealStyle = 0x4430;
    static constexpr int kGroups = 4;
    static constexpr std::size_t kGrowth = 100;

    struct PriceVolume {
        std::int32_t price = 0;
        std::int32_t volume = 0;
    };

    CDrawFenPriceTable();
    explicit CDrawFenPriceTable(const platform::Rect& position);
    ~CDrawFenPriceTable() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    // Added behind those of CDrawTable.
    virtual void UpdateRows(std::span<const QUOTEPUSH> entries, CBasePageView* page);

    void BuildColumns(CBasePageView* page);
    // Empties the distribution and folds every deal in, in order.
    void Rebuild(std::span<const TICKRECORD> records, CBasePageView* page);
    // One trade at price, the day's volume reaching cumulativeVolume.
    void Fold(std::int32_t price, std::int32_t cumulativeVolume);

    std::vector<PriceVolume> distribution;  // descending prices, each once
    std::int32_t lastVolume = 0;

private:
    void Show(CBasePageView* page);

    DealCellWriter writer_;
};
