#pragma once
// The latest deals of one contract: time, price, volume with its side and,
// for futures, the change of open interest and the deal's nature. Reloaded
// from the eleven deals of the intraday replies, a row added for each pushed
// quote, the newest rows kept in view.

#include <cstdint>
#include <string>

#include "draw/DrawTable.h"
#include "tables/QuoteRecords.h"

class CDrawTickTable : public CDrawTable {
public:
    explicit CDrawTickTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    void SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;
    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void AddTick(const TICKRECORD& record, int row, platform::Dc* dc);
    // Opening, closing or turnover, from the side, the deal's volume and its
    // change of open interest.
    static std::string TickNature(char side, std::int32_t volume, std::int32_t openIntChange);

    std::int32_t lastCumulative = 0;
    std::int16_t priceDivisor = 1000;
    std::int16_t priceDecimals = 2;
    std::int16_t lot = 100;
    std::int32_t savedBid = 0;
    std::int32_t savedAsk = 0;

protected:
    virtual int ContractDivisor(int& decimals);
    // hh:mm of a minute index of the contract's market, as minutes of the day.
    virtual int MinuteIndexToClock(int index);

private:
    void Reload(ReplyBytes reply, std::size_t recordsOffset);
    TICKRECORD PushedTick(const QUOTEPUSH& entry, std::int32_t openIntChange);
    void KeepNewestInView(CBasePageView* page);
};
