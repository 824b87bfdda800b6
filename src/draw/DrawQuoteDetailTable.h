#pragma once
// The full quote of one contract beside its charts, two columns of label and
// value pairs: the futures rows for a contract whose flags byte is '1', the
// stock rows otherwise. It fills itself from the intraday replies of its
// page and from pushed quotes; the payloads are read, never changed.

#include <cstdint>
#include <string>

#include "draw/DrawTable.h"
#include "tables/QuoteRecords.h"

class CDrawQuoteDetailTable : public CDrawTable {
public:
    static constexpr int kFuturesRows = 19;
    static constexpr int kStockRows = 28;

    explicit CDrawQuoteDetailTable(const platform::Rect& position);

    bool Setup(CBasePageView* page);
    void SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) override;
    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void FillFutures(const QUOTEPUSH& quote, const QHPUSHEXT& ext, platform::Dc* dc);
    void FillStock(const QUOTEPUSH& quote, platform::Dc* dc);

    bool IsFutures() const { return kind == '1'; }

    // 委比: (bids - asks) x 10000 / (bids + asks) in hundredths of a percent,
    // " --" when the sides are empty or equal.
    static std::string OrderRatioText(std::int64_t bids, std::int64_t asks);
    // The deal volume of the last of eleven deals: the last non-zero
    // cumulative volume less the one before it.
    static std::int32_t LastDealVolume(ReplyBytes reply, std::size_t dealsOffset);

protected:
    // The contract's flags byte (into the kind byte) and price divisor from
    // the contract table; divisor 1 and 0 decimals when it is not there.
    virtual int ContractDivisor(int& decimals);
    // The average daily volume of the contract's per-market entry (0: none).
    virtual std::int32_t AverageVolume();
    virtual int TradingMinutes();

private:
    void UpdateContract(CBasePageView* page);
    std::string AgainstReference(std::int32_t value) const;
    std::string PerLot(std::int64_t value) const;
    std::string Change(std::int32_t value) const;

    int divisor_ = 1;
    int decimals_ = 0;
    std::int32_t reference_ = 0;
    int lot_ = 100;
};
