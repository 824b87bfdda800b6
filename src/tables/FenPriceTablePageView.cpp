/*
 * Hosts one price table over the client area, requests the deals that fill it and passes it the
 * paging keys.
 */
#include "tables/FenPriceTablePageView.h"

#include "tables/DrawFenPriceTable.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CFenPriceTablePageView, CBasePageView)

CFenPriceTablePageView::CFenPriceTablePageView() = default;

CFenPriceTablePageView::~CFenPriceTablePageView() = default;

void CFenPriceTablePageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    table = new CDrawFenPriceTable(GetLogicalClientRect());
    table->BuildColumns(this);
    AddObject(table);
    // Comes last so that the table has its columns and belongs to the page before a reply can
    // arrive.
    RequestData();
}

void CFenPriceTablePageView::RequestData() { SendDealRequest(this, kDealRequest); }

bool CFenPriceTablePageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    return DealPagingKey(table, this, vk);
}

bool CFenPriceTablePageView::LayoutPage() {
    LayoutDealTable(table, this);
    return true;
}
