#pragma once
// The price distribution of one contract: the day's volume at each price.

#include "page/BasePageView.h"

class CDrawFenPriceTable;

class CFenPriceTablePageView : public CBasePageView {
    DECLARE_DYNCREATE(CFenPriceTablePageView)
public:
    CFenPriceTablePageView();
    ~CFenPriceTablePageView() override;

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool LayoutPage() override;
    void RequestData() override;

    CDrawFenPriceTable* table = nullptr;
};
