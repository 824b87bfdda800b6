// The bar series of the K-line chart over any payload: the three reply
// layouts, a quote push of either kind, gap filling, prepending and the
// merge of every pushed entry by both rules. The input's first byte picks
// the period and the layout; the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/BarSeries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int period = 1 + data[0] % 10;
    const bool futures = (data[0] & 0x80) != 0;
    const std::span<const std::uint8_t> payload(data + 1, size - 1);
    std::vector<BARRECORD> held;
    for (bars::BarLayout layout : {bars::BarLayout::kBarsOnly, bars::BarLayout::kStockFirst,
                                   bars::BarLayout::kFuturesFirst}) {
        bars::BarReply reply = bars::ReadBarReply(payload, layout);
        bars::FillBarGaps(reply.bars, 1000);
        bars::PrependBars(held, reply.bars, !futures);
    }
    bars::StockMarket market;
    market.tradeDate = 20261218;
    market.minuteIndexToClock = [](int i) { return 570 + i; };
    market.clockToMinuteIndex = [](int m) { return m - 570; };
    std::int32_t lastVolume = 0;
    for (const bars::PushedQuote& q : bars::ReadQuotePushEntries(payload, futures))
        bars::MergeQuote(held, lastVolume, period, q, futures ? nullptr : &market);
    return 0;
}
