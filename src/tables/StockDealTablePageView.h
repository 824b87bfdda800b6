#pragma once
// The deal list of one contract: every trade of the day, the newest page in view.

#include "page/BasePageView.h"

class CStockDealTable;

class CStockDealTablePageView : public CBasePageView {
    DECLARE_DYNCREATE(CStockDealTablePageView)
public:
    CStockDealTablePageView();
    ~CStockDealTablePageView() override;

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool LayoutPage() override;
    void RequestData() override;

    CStockDealTable* table = nullptr;
};
