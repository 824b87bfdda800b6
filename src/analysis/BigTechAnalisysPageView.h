#pragma once
// The large K-line page of a stock-market contract: the chart with the
// contract's name and a table of three market indexes beside it (the main
// index of the contract's group and the two the index pages of its group
// show). Period and indicator come from the page's descriptor.

#include "analysis/KLinePageView.h"

class CDrawIndexTable;

class CBigTechAnalisysPageView : public CKLinePageView {
    DECLARE_DYNCREATE(CBigTechAnalisysPageView)
public:
    static constexpr std::int32_t kPageKind = 36;

    void OnInitialUpdate() override;

    CDrawIndexTable* IndexTable() const { return indexTable; }

protected:
    // The large page keeps its column widths.
    int SideColumnWidth(int, int width) const override { return width; }
    void PlaceSideObjects(const platform::Rect& column, int sizeClass) override;
    void HideSideObjects(const platform::Rect& chartRect) override;
    void SetSideContracts(const CODEINFO& record) override;

    CDrawIndexTable* indexTable = nullptr;

private:
    void SetIndexRows(std::uint8_t market);
};
