#pragma once
// Up to four contracts of a list side by side, two by two: each pane a
// caption strip (name, last, change, day volume) over its price and average
// and its minute volume. The list is a market board, a named block, the own
// list or every futures and spot contract, by the page parameter. Page Up
// and Page Down step four at a time, the arrows move the selection, Enter
// and a double click open the selected contract. One multi-key minute
// request covers the visible panes; the page keeps their series itself.

#include <array>
#include <string>
#include <vector>

#include "intraday/MinuteSeries.h"
#include "page/BasePageView.h"

class CDrawMinutePrice;
class CDrawMinuteVolume;

class CMultiStockPageView : public CBasePageView {
    DECLARE_DYNCREATE(CMultiStockPageView)
public:
    static constexpr int kPanes = 4;
    static constexpr int kCaptionHeight = 30;
    static constexpr int kIndent = 60;
    // Bits 8-11 of the page parameter.
    static constexpr std::int32_t kListBoard = 0x100;
    static constexpr std::int32_t kListBlock = 0x200;
    static constexpr std::int32_t kListOwn = 0x300;
    static constexpr std::int32_t kListCommodities = 0x500;

    struct Pane {
        intraday::MinuteSeries series;
        std::int32_t lot = 1;
        std::int32_t divisor = 100;
        std::int32_t decimals = 2;
    };

    void OnInitialUpdate() override;
    void RequestData() override;
    bool LayoutPage() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void DrawContents(platform::Dc* dc) override;
    bool OpenSelected(int how) override;
    void PreparePanes();
    void TakeReply(ReplyBytes reply);

    const std::vector<CODEINFO>& List() const { return list_; }
    int VisibleCount() const { return visible_; }
    int Selected() const { return selected_; }
    int FirstPosition() const { return first_; }
    const Pane& PaneAt(int k) const { return panes_[std::size_t(k)]; }
    CDrawMinutePrice* PricePanel(int k) const { return pricePanels_[std::size_t(k)]; }
    CDrawMinuteVolume* VolumePanel(int k) const { return volumePanels_[std::size_t(k)]; }
    const platform::Rect& PaneRect(int k) const { return paneRects_[std::size_t(k)]; }
    // The section name of a block list, from the descriptor's code field.
    static std::string BlockSection(const PAGEPARAM& param);

protected:
    platform::LRESULT WindowProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnLButtonDblClk(platform::UINT flags, platform::Point point) override;

private:
    void BuildList();
    void AppendListed(const std::string& section);
    void GiveSeries(int k, int first, std::int32_t high, std::int32_t low);
    void InvalidateCaption(int k);
    void SelectPane(int k);

    std::vector<CODEINFO> list_;
    std::array<CDrawMinutePrice*, kPanes> pricePanels_{};
    std::array<CDrawMinuteVolume*, kPanes> volumePanels_{};
    std::array<Pane, kPanes> panes_;
    std::array<platform::Rect, kPanes> paneRects_{};
    bool hasList_ = false;
    int visible_ = 0;
    int selected_ = -1;
    int first_ = 0;
};
