#pragma once
// Six indexes of a market large, three by two, each an index curve under a
// headline of its name, value and change: for a wall or a second screen. The
// page keeps the six series itself from one multi-key minute request and
// feeds the panels; pushes keep the last minute current.

#include <array>
#include <vector>

#include "intraday/IndexSeries.h"
#include "page/BasePageView.h"

class CDrawMinuteIndexPrice;

class CBigMulIndexPageView : public CBasePageView {
    DECLARE_DYNCREATE(CBigMulIndexPageView)
public:
    static constexpr int kCharts = 6;
    static constexpr int kHeadlineHeight = 30;
    static constexpr int kHeadlineIndent = 60;

    void OnInitialUpdate() override;
    void RequestData() override;
    bool LayoutPage() override;
    void DrawContents(platform::Dc* dc) override;
    // A 0x0D00 or push of the last request, after the objects had it.
    void TakeReply(ReplyBytes reply);
    void InitCharts();

    bool HasRecords() const { return loaded_; }
    const std::vector<CODEINFO>& Records() const { return records_; }
    CDrawMinuteIndexPrice* Panel(int k) const { return panels_[std::size_t(k)]; }
    const intraday::IndexSeries& Series(int k) const { return series_[std::size_t(k)]; }
    const platform::Rect& ChartRect(int k) const { return chartRects_[std::size_t(k)]; }

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void GiveSeries(int k, int first);
    void InvalidateHeadlines();

    std::vector<CODEINFO> records_;
    std::array<CDrawMinuteIndexPrice*, kCharts> panels_{};
    std::array<intraday::IndexSeries, kCharts> series_;
    std::array<platform::Rect, kCharts> chartRects_{};
    bool loaded_ = false;
};
