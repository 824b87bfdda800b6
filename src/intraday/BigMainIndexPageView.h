#pragma once
// The two main market indexes large, one above the other: each its value
// over its minute volume under a headline of name, value and change. The
// page keeps both series itself from one two-key minute request.

#include <array>
#include <vector>

#include "intraday/IndexSeries.h"
#include "page/BasePageView.h"

class CDrawMinuteIndexPrice;
class CDrawMinuteVolume;

class CBigMainIndexPageView : public CBasePageView {
    DECLARE_DYNCREATE(CBigMainIndexPageView)
public:
    static constexpr int kCharts = 2;
    static constexpr int kHeadlineHeight = 30;
    static constexpr int kHeadlineIndent = 70;

    void OnInitialUpdate() override;
    void RequestData() override;
    bool LayoutPage() override;
    void DrawContents(platform::Dc* dc) override;
    void TakeReply(ReplyBytes reply);
    void InitCharts();

    bool HasRecords() const { return loaded_; }
    const std::vector<CODEINFO>& Records() const { return records_; }
    CDrawMinuteIndexPrice* PricePanel(int k) const { return pricePanels_[std::size_t(k)]; }
    CDrawMinuteVolume* VolumePanel(int k) const { return volumePanels_[std::size_t(k)]; }
    const intraday::IndexSeries& Series(int k) const { return series_[std::size_t(k)]; }
    const platform::Rect& ChartRect(int k) const { return chartRects_[std::size_t(k)]; }

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    void GiveSeries(int k, int first);
    void InvalidateHeadlines();

    std::vector<CODEINFO> records_;
    std::array<CDrawMinuteIndexPrice*, kCharts> pricePanels_{};
    std::array<CDrawMinuteVolume*, kCharts> volumePanels_{};
    std::array<intraday::IndexSeries, kCharts> series_;
    std::array<platform::Rect, kCharts> chartRects_{};
    bool loaded_ = false;
};
