#pragma once
// The minute list of a market index, per minute (kind 37) or per five minutes (kind 38).

#include "page/BasePageView.h"

class CBigDealTable;

class CBigDealTablePageView : public CBasePageView {
    DECLARE_DYNCREATE(CBigDealTablePageView)
public:
    CBigDealTablePageView();
    ~CBigDealTablePageView() override;

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool LayoutPage() override;
    void RequestData() override;

    CBigDealTable* table = nullptr;
};
