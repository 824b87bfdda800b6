#pragma once
// The deals of one contract of the day, one row per trade, oldest first, in
// two groups of columns side by side. The 0x0201 reply fills it; every
// pushed entry is one more trade.

#include <cstdint>
#include <memory>
#include <span>

#include "draw/DrawTable.h"
#include "tables/DealRecords.h"

class CStockDealTable : public CDrawTable {
    DECLARE_DYNCREATE(CStockDealTable)
public:
    static constexpr std::uint16_t kDealStyle = 0x4430;
    static constexpr int kGroups = 2;

    CStockDealTable();
    explicit CStockDealTable(const platform::Rect& position);
    ~CStockDealTable() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    // Added behind those of CDrawTable.
    virtual void UpdateRows(std::span<const QUOTEPUSH> entries, CBasePageView* page);

    void BuildColumns(CBasePageView* page);
    void Fill(std::span<const TICKRECORD> records, CBasePageView* page);

    std::int32_t lastVolume = 0;  // the cumulative volume of the last trade shown
    DealSessionTimes times;

private:
    struct Format {
        std::int32_t reference = 0;
        std::int32_t divisor = 1;
        int decimals = 2;
    };
    bool FormatOfPage(CBasePageView* page, Format& out) const;
    // Writes one trade into a row; the price is the one that applies (never 0 from a record's gap).
    void SetTrade(int row, int minute, std::int32_t price, std::int32_t volume, std::int32_t bid, std::int32_t ask,
                  const Format& format);

    DealCellWriter writer_;
};
