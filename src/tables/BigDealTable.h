#pragma once
// The minute-by-minute trading of a market index: one row per minute, or
// per five minutes, with its value, change, breadth and the traded amount
// and volume. The 0x0202 reply fills it; pushed minutes rewrite or add rows.

#include <cstdint>
#include <memory>
#include <span>

#include "draw/DrawTable.h"
#include "tables/DealRecords.h"

class CBigDealTable : public CDrawTable {
    DECLARE_DYNCREATE(CBigDealTable)
public:
    static constexpr std::uint16_t kDealStyle = 0x4430;
    static constexpr std::int32_t kMinuteKind = 37;
    static constexpr std::int32_t kFiveMinuteKind = 38;

    CBigDealTable();
    explicit CBigDealTable(const platform::Rect& position);
    ~CBigDealTable() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    // Added behind those of CDrawTable.
    virtual void UpdateRows(std::span<const QUOTEPUSH> entries, CBasePageView* page);

    void BuildColumns(CBasePageView* page);
    void Fill(std::span<const INDEXMINUTE> records, CBasePageView* page);

    // The title over column 1 for an index page kind.
    static const char* IndexTitle(int pageKind);
    // The rows a five-minute list has for n minute records.
    static int FiveMinuteRows(int records);

    DealSessionTimes times;
    int lastRow = -1;               // the row last written
    std::int32_t lastAmount = 0;    // cumulative, as last seen
    std::int32_t lastVolume = 0;
    std::int32_t rowAmount = 0;     // what the last row shows, for accumulating into it
    std::int32_t rowVolume = 0;
    std::int32_t kind = kMinuteKind;

private:
    struct Format {
        std::int32_t reference = 0;
        std::int32_t divisor = 1;
        int decimals = 2;
    };
    bool FormatOfPage(CBasePageView* page, Format& out) const;
    bool PerMinute() const { return kind != kFiveMinuteKind; }
    // Columns 0 to 6 and 8 of a minute; the amount and volume of the row
    // (columns 7 and 9) are the caller's.
    void SetMinute(int row, int minute, std::int32_t value, std::int32_t amount, std::int32_t volume,
                   std::int16_t rising, std::int16_t falling, const Format& f);
    void SetRowFlows(int row, std::int32_t amount, std::int32_t volume, const Format& f);

    DealCellWriter writer_;
};
