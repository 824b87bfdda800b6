#pragma once
// What the three K-line pages share: the chart of one contract in the left
// column with tables beside it in a two-by-three grid, the bar requests by
// period with their request state, and the page keys (PgUp/PgDn another
// contract, Left older bars, Up/Down zoom, F8 the next period).
//
// Bar requests go one at a time: a need that arises while a bar request is
// unanswered (a layout, a zoom, Left) waits for its reply and then asks for
// what is still missing, so the server's paging cursor never runs ahead of
// the bars the chart took. A new contract or period supersedes it.

#include <array>
#include <cstdint>
#include <optional>

#include "page/BasePageView.h"

class CDrawKLineChart;
class CDrawNameTable;
class CDrawQuoteDetailTable;
class CMainFrame;

class CKLinePageView : public CBasePageView {
public:
    // Request states.
    static constexpr int kFirstDue = 1;
    static constexpr int kFollowing = 2;
    static constexpr int kNoRequests = 3;
    static constexpr int kPeriodChanged = 4;
    static constexpr std::size_t kRequestSize = 19;
    // The side column's widths.
    static constexpr int kSideColumn = 195;
    static constexpr int kSideColumnMax = 350;
    static constexpr int kSideColumnAlone = 400;

    // The frame's re-request after a re-login: nothing held is current, so
    // the chart starts again with a first request.
    void RequestData() override;
    bool LayoutPage() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void SetPeriod(int period) override;
    void SetStock(const CONTRACTKEY& key) override;
    virtual void SetStock(const CODEINFO* record);
    virtual void SetRequestCodes(int period);

    CDrawKLineChart* Chart() const { return chart; }
    CDrawNameTable* NameTable() const { return nameTable; }
    CDrawQuoteDetailTable* DetailTable() const { return detailTable; }
    int RequestState() const { return requestState; }
    bool RequestSent() const { return requestSent != 0; }
    bool AwaitsBars() const { return outstanding_; }
    const std::array<std::uint8_t, kRequestSize>& Request() const { return request; }
    int Period() const { return pageParam_.param & 0xFF; }
    int IndicatorIndex() const { return (pageParam_.param >> 16) & 0xFF; }
    std::uint16_t WordBarsOnly() const { return std::uint16_t(wordBarsOnly); }
    std::uint16_t WordFirst() const { return std::uint16_t(wordFirst); }
    std::uint16_t WordOlder() const { return std::uint16_t(wordOlder); }

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // The Part's steps of a bar request: the word by state, the page's new
    // number, the body, and the send.
    void SendBarRequest();
    // A need for n more bars: asked at once, or after the bar request in flight.
    void AskForBars(int n);
    // A new contract or period: the next request asks from the newest bar.
    void StartOver(int needed, int state);
    // Left at the first bar: older bars when the last reply was a full batch.
    void AskForOlderBars();

    // What differs between the pages.
    virtual bool IsFuturesPage() const { return false; }
    virtual bool HasSeries() const { return false; }
    // The 7 bytes at 12; false when the contract cannot be named.
    virtual bool WriteRequestBody(std::uint8_t* body);
    // The side column's width for the pane's size class.
    virtual int SideColumnWidth(int sizeClass, int width) const;
    virtual void PlaceSideObjects(const platform::Rect& column, int sizeClass) = 0;
    // Hides the side objects of a closed column at the chart's right edge.
    virtual void HideSideObjects(const platform::Rect& chartRect) = 0;
    virtual void SetSideContracts(const CODEINFO& record) = 0;
    // The chart starts over: the parts that hold the day start over with it.
    virtual void OnChartRestart(const CODEINFO&) {}
    virtual const CODEINFO* FindContract(const CONTRACTKEY& key);
    virtual bool TurnsEntryIntoF8() const { return true; }
    virtual int LimitPeriod(int period) const;

    // Adds the chart, its panes in the given order, and keeps the period and indicator.
    void StoreParam(int period, int indicator, int series);
    // The grid of the pages: rows 1 and 2 in percent of the height.
    void InstallGrid(int row1Percent, int row2Percent, int sideWidth = 0);
    // The stock pages' first step: the base page's start, then the contract
    // the page's descriptor names; false without a frame or that contract.
    bool StartWithDescribedContract(CODEINFO& contract);
    // The stock pages' start: the chart with its price, volume and indicator
    // panes, then the contract's name at the top of the side column.
    void AddStockChartAndName(const CODEINFO& contract, int indicator, int period);
    void HideObject(CDrawObj* object, const platform::Rect& chartRect);
    static platform::Rect Span(const platform::Rect& a, const platform::Rect& b);
    static CMainFrame* Frame();

    // Fields in the order the page's record keeps them.
    CDrawKLineChart* chart = nullptr;
    CDrawNameTable* nameTable = nullptr;
    CDrawQuoteDetailTable* detailTable = nullptr;
    std::int32_t requestSent = 0;
    std::int32_t requestState = kFirstDue;
    std::array<std::uint8_t, kRequestSize> request{};
    std::int32_t wordBarsOnly = 0x911;
    std::int32_t wordFirst = 0x920;
    std::int32_t wordOlder = 0x912;

private:
    void OnBarReply(ReplyBytes reply);
    std::int16_t RequestCount() const;
    void SetRequestCount(int n);

    bool outstanding_ = false;          // a bar request waits for its reply
    std::uint16_t barSequence_ = 0;     // its number
    bool olderDeferred_ = false;        // Left waits for it
    bool needDeferred_ = false;         // a layout or zoom waits for it
};
