#pragma once
// The ranking page: one ranking of a stock board as the server sorts it, a
// page of rows at a time, refreshed every fifteen seconds while visible and
// on every row move, and kept current by pushes in between. The sub-type
// character in the low byte of the page parameter picks the ranking.

#include <cstdint>
#include <vector>

#include "page/BasePageView.h"
#include "session/WireRecords.h"

class CRankListTable;

class CSpecialReportPageView : public CBasePageView {
    DECLARE_DYNCREATE(CSpecialReportPageView)
public:
    static constexpr platform::UINT kRankingTimer = 101;
    static constexpr int kRankingTimerMs = 1000;
    static constexpr int kRefreshTicks = 15;

    CSpecialReportPageView();
    ~CSpecialReportPageView() override;

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool LayoutPage() override;
    void RequestData() override;
    int FirstListedRow() const override { return firstRow; }
    void RestoreFirstListedRow(int row) override;

    // The request type of a sub-type character; 0 for one without a request.
    static std::uint16_t RequestTypeOf(char subType);
    // The market after market in the Tab cycle (others stay).
    static std::uint8_t NextMarket(std::uint8_t market);

    char SubType() const { return char(pageParam_.param & 0xFF); }
    std::uint8_t Market() const { return pageParam_.market; }

    std::vector<CONTRACTKEY> listedKeys;  // the rows of the last reply, in order
    CRankListTable* table = nullptr;
    int total = 0;                        // rows the ranking has
    int pageRows = 0;
    int ticks = 0;
    int firstRow = 0;
    platform::Rect clientRect;

protected:
    void OnTimer(platform::UINT id) override;
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    // False when the reply goes no further.
    bool TakeReply(ReplyBytes reply);
    void MoveTo(int row);
    void PrepareEntry();
    int LastPageStart() const;
};
