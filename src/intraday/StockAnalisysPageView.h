#pragma once
// The intraday page of one contract: its minute chart on the left and its
// name, quote detail and latest deals on the right. The page asks for the
// day's series once; the chart keeps it current from pushes. The low byte of
// the page parameter is the lower panel: '0' none, '1' buy/sell force, '2'
// volume ratio; End and Home cycle it.

#include "page/BasePageView.h"

class CDrawMinuteStockChart;
class CDrawNameTable;
class CDrawQuoteDetailTable;
class CDrawTickTable;

class CStockAnalisysPageView : public CBasePageView {
    DECLARE_DYNCREATE(CStockAnalisysPageView)
public:
    static constexpr std::int32_t kStockKind = 96;
    static constexpr std::int32_t kFuturesKind = 32866;

    void OnInitialUpdate() override;
    // The day's series again, whole: after a re-login nothing held is current.
    void RequestData() override;
    bool LayoutPage() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void SetStock(const CONTRACTKEY& key) override;
    void SetStock(const CODEINFO* contract);

    CDrawMinuteStockChart* Chart() const { return chart_; }
    CDrawQuoteDetailTable* DetailTable() const { return detailTable_; }
    CDrawTickTable* TickTable() const { return tickTable_; }
    int LowerMode() const;

private:
    void SendSeriesRequest(bool topUpBuySell);
    void SetGridRows(int mode);
    void CycleLowerMode(bool forward);

    CDrawMinuteStockChart* chart_ = nullptr;
    CDrawNameTable* nameTable_ = nullptr;
    CDrawQuoteDetailTable* detailTable_ = nullptr;
    CDrawTickTable* tickTable_ = nullptr;
    float lowerRatio_ = 11.0f / 45;
    float volumeRatioAlone_ = 5.0f / 12;
    float volumeRatioWithLower_ = 2.0f / 9;
    bool buySellPresent_ = false;
    bool buySellOnly_ = false;
};
