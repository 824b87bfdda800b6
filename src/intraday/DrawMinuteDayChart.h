#pragma once
// The small minute chart beside a stock's K-line chart: price and average
// over one trading day with the minute volume below and the day's date at
// the top right. It shows today from the minute records of the page's first
// bar reply and keeps it current from pushes, or a past day from the answer
// to the K-line chart's day request, after which pushes leave it alone until
// the page's contract changes. No cursor, no info box.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "draw/DrawObj.h"
#include "intraday/MinuteSeries.h"
#include "session/WireRecords.h"

class CDrawMinutePrice;
class CDrawMinuteVolume;

class CDrawMinuteDayChart : public CDrawObj {
public:
    // Where the first bar reply's futures layout keeps what this chart reads.
    static constexpr std::size_t kQuoteHighOffset = 240;
    static constexpr std::size_t kQuoteLowOffset = 244;
    static constexpr std::size_t kLotOffset = 308;
    static constexpr std::size_t kMinuteCountOffset = 310;
    static constexpr std::size_t kMinuteRecordsOffset = 314;
    static constexpr std::size_t kMinuteRecordSize = 8;
    // The day reply (0x0F00).
    static constexpr std::size_t kDayDateOffset = 34;
    static constexpr std::size_t kDayReferenceOffset = 38;
    static constexpr std::size_t kDayCountOffset = 42;
    static constexpr std::size_t kDayRecordsOffset = 44;
    static constexpr std::size_t kDayRecordSize = 20;

    CDrawMinuteDayChart(const platform::Rect& position, CBasePageView* page, const CODEINFO* contract);
    ~CDrawMinuteDayChart() override;

    void SetContract(const CODEINFO* contract, CBasePageView* page);
    void SetSessions(const intraday::SessionAxis& axis);
    // The page sent a day request with this number: only its answer is a past day.
    void ExpectDayReply(std::uint16_t sequence) { expectedDay_ = sequence; }
    bool AwaitsDayReply() const { return expectedDay_.has_value(); }

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;

    CDrawMinutePrice* PricePanel() const { return pricePanel_; }
    CDrawMinuteVolume* VolumePanel() const { return volumePanel_; }

    // One minute as the replies give it: price and cumulative day volume.
    struct Minute {
        std::int32_t price = 0;
        std::int32_t volume = 0;
    };
    // Fills price, volume and average from cumulative records; the running
    // price-weighted mean, the reference before anything traded.
    void TakeMinutes(std::span<const Minute> records, std::int32_t reference);

    int pointCount = 0;
    std::vector<std::int32_t> price, volume, average;  // pointCount entries each
    int count = 0;                  // minutes filled
    std::int32_t reference = 0;
    std::int32_t lastCumulative = 0;
    double priceVolumeSum = 0;
    platform::Rect priceRect, priceMargins{50, 16, 1, 10};
    platform::Rect volumeRect, volumeMargins{50, 0, 1, 0};
    intraday::SessionAxis axis;
    std::optional<CODEINFO> contract;
    float divisor = 1000;
    float volumeRatio = 0.4f;
    std::int32_t date = 0;          // yyyymmdd shown; 0 none yet

protected:
    // The current trade date of the contract's market.
    virtual std::int32_t TradeDate() const;

private:
    void CalcPanelRects();
    void AllocateSeries(int points);
    void GiveSeries(int first, std::int32_t ref, std::int32_t max, std::int32_t min, CBasePageView* page);
    bool TakeToday(ReplyBytes reply, std::uint16_t type, CBasePageView* page);
    bool TakePastDay(ReplyBytes reply, CBasePageView* page);
    bool TakePush(ReplyBytes reply, CBasePageView* page);
    // The mean by the day's amount, the reference before anything traded.
    std::int32_t AmountAverage(std::int32_t amount) const;

    CDrawMinutePrice* pricePanel_ = nullptr;
    CDrawMinuteVolume* volumePanel_ = nullptr;
    std::optional<std::uint16_t> expectedDay_;
};
