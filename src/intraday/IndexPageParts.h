#pragma once
// What the index and multi-chart pages share: the main frame, the one
// multi-key minute request, the contracts of a market board and the
// invalidation of a headline strip.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intraday/IndexSeries.h"
#include "page/BasePageView.h"
#include "session/WireRecords.h"

class CContractTables;
class CDrawMinuteMarketChart;
class CMainFrame;

namespace platform {
class Font;
}

namespace intraday {

CMainFrame* Frame();

// 0x0D00: the head with count n and the n contract keys; its number becomes
// the page's last request.
void SendKeyedMinuteRequest(CBasePageView& page, std::span<const CODEINFO> contracts);
// The standard one-key request of `type`; its number becomes the page's last request.
void SendContractRequest(CBasePageView& page, std::uint16_t type, const PAGEPARAM& key);

// The contracts of the market byte's board in the contract table: from the
// first record of that market byte, as many as the board counts and the
// table holds of that byte. Empty when the byte names no record.
std::span<const CODEINFO> BoardRecords(const CContractTables& tables, std::uint8_t market);

// The index table's three records: the market's own index and the two
// indexes of its group (kinds 19 and 20 for group 0x10, 28 and 29 else),
// only those the tables hold (none before the market data).
std::vector<CODEINFO> IndexTableRecords(const CMainFrame& frame, std::uint8_t market);

// The contract the page's key names in the frame's tables, or null before
// the market data.
const CODEINFO* PageContract(const CMainFrame& frame, const CBasePageView& page);
// The market chart of an index page over the page's whole client area, five
// twelfths of it the volume panel; the page adds its panels.
CDrawMinuteMarketChart* NewMarketChart(CBasePageView& page, const CODEINFO* index);

// The height of one line of a font: text height, external leading and 2.
int TitleHeight(CBasePageView& page, platform::Font* font);
// The width of a text in a font.
int TextWidth(CBasePageView& page, platform::Font* font, const std::string& text);

// Repaints a rectangle of page coordinates.
void InvalidateLogical(CBasePageView& page, platform::Rect rect);

// Merges a push into the series of the charts its rows name (row k:
// chart k, others ignored), then hands `give` each changed chart with the
// first point to redraw: the one before the push's first new point.
void MergeChartPushes(ReplyBytes reply, std::span<IndexSeries> series, const std::function<void(int, int)>& give);

// The headline of a large index chart over `chart`: the contract's name at
// `nameX` in the name font, then, once the series has points, its last value
// at `valueX` and its change at `changeX` in the colour of the move.
void DrawIndexHeadline(platform::Dc* dc, const platform::Rect& chart, const CODEINFO& contract, const IndexSeries& s,
                       int nameX, int valueX, int changeX);
// Repaints the headline strips of `height` above the chart rectangles.
void InvalidateHeadlines(CBasePageView& page, std::span<const platform::Rect> charts, int height);

// The 8-byte name of a contract, up to its first zero byte.
std::string_view NameOf(const CODEINFO& c);

}  // namespace intraday
