/*
 * Puts one deal table on a page and passes its requests, paging keys and layout to the deal helper
 * functions.
 */
#include "tables/StockDealTablePageView.h"

#include "tables/StockDealTable.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CStockDealTablePageView, CBasePageView)

CStockDealTablePageView::CStockDealTablePageView() = default;

CStockDealTablePageView::~CStockDealTablePageView() = default;

void CStockDealTablePageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    table = new CStockDealTable(GetLogicalClientRect());
    // Columns and session times are set before the request, so the reply finds a table ready to
    // fill.
    table->BuildColumns(this);
    AddObject(table);
    RequestData();
}

void CStockDealTablePageView::RequestData() { SendDealRequest(this, kDealRequest); }

bool CStockDealTablePageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    // Paging gets only the keys the base class leaves.
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    return DealPagingKey(table, this, vk);
}

bool CStockDealTablePageView::LayoutPage() {
    LayoutDealTable(table, this);
    return true;
}
