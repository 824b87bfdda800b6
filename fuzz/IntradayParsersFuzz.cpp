// The intraday readers and the series they build, over arbitrary bytes: the
// input is split into a day reply, a buy/sell reply and pushes, each read and
// applied to one series. The oracles are the sanitizers and the series'
// own invariants (count within the points, arrays their size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "intraday/MinuteSeries.h"
#include "tables/QuoteRecords.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int points = 1 + data[0] % 250;
    const std::span<const std::uint8_t> all(data + 1, size - 1);
    intraday::MinuteSeries series;
    series.Allocate(points);
    series.reference = 1000;
    series.averageVolume = data[0] & 1 ? 0 : 12345;
    const std::size_t third = all.size() / 3;
    if (const auto day = intraday::ReadDayReply(all.first(third), points)) {
        Check(day->records.size() <= std::size_t(points));
        intraday::ApplyDayReply(series, *day);
    }
    if (const auto pairs = intraday::ReadBuySellReply(all.subspan(third, third), points)) {
        Check(pairs->size() <= std::size_t(points));
        intraday::ApplyBuySellReply(series, *pairs);
    }
    for (const QUOTEPUSH& entry : ReadQuotePush(all.subspan(2 * third))) intraday::MergePush(series, intraday::FromQuotePush(entry));
    for (const FuturesPushEntry& entry : ReadFuturesPush(all.subspan(2 * third)))
        intraday::MergePush(series, intraday::FromQuotePush(entry.quote));
    Check(series.count >= 0 && series.count <= points);
    Check(series.PointCount() == points && int(series.sell.size()) == points);
    (void)intraday::VolumeRatio(points, series.lastCumulative, series.count - 1, series.averageVolume);
    return 0;
}
