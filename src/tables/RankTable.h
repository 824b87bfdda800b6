#pragma once
// One top-six table of the nine-rankings page: the six leaders of one
// category with their last price and the category's value. Its key is its
// row offset, the first of its six rows in the pushes, which count rows over
// the nine categories in bit order.

#include <cstdint>
#include <vector>

#include "draw/DrawTable.h"

class CRankTable : public CDrawTable {
    DECLARE_DYNCREATE(CRankTable)
public:
    static constexpr std::uint16_t kRankStyle = 0x3F;
    static constexpr int kRows = 6;

    CRankTable();
    explicit CRankTable(std::uint32_t categoryBit);

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    // Added behind those of CDrawTable, in this order.
    virtual void FillFromReply(ReplyBytes reply, CBasePageView* page);
    virtual void UpdateFromPush(ReplyBytes reply, CBasePageView* page);

    void BuildColumns(CBasePageView* page);
    // The cursor row's contract; null without a cursor or outside the rows.
    const CODEINFO* GetSelectedRecord() const;

    // The bit position of a category bit (0 for bit 1 .. 8 for bit 256).
    static int BitPosition(std::uint32_t categoryBit);

    std::uint32_t category = 0;
    platform::Rect area;  // the grid cell below its caption strip; the table lays out inside it

private:
    bool ValueIsPercent() const { return category <= 64; }
    std::string ValueText(std::int32_t value) const;
    std::string PushedValueText(int row, const struct QUOTEPUSH& entry) const;
    std::string PriceText(int row, std::int32_t price) const;
    void Repaint(CBasePageView* page);
};
