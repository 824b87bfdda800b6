/*
 * Hosts one table on a page: the columns are built before the table is added and the first request
 * goes out. Keys the base view leaves unhandled and the layout go to shared deal-table helpers,
 * which do nothing while the table is null.
 */
#include "tables/BigDealTablePageView.h"

#include "tables/BigDealTable.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CBigDealTablePageView, CBasePageView)

CBigDealTablePageView::CBigDealTablePageView() = default;

CBigDealTablePageView::~CBigDealTablePageView() = default;

void CBigDealTablePageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    table = new CBigDealTable(GetLogicalClientRect());
    table->BuildColumns(this);
    AddObject(table);
    RequestData();
}

void CBigDealTablePageView::RequestData() { SendDealRequest(this, kIndexMinuteRequest); }

bool CBigDealTablePageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    return DealPagingKey(table, this, vk);
}

bool CBigDealTablePageView::LayoutPage() {
    LayoutDealTable(table, this);
    return true;
}
