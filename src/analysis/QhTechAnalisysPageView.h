#pragma once
// The K-line page of a futures contract: the chart on the chart background
// with the contract's name, quote detail and deal list beside it. Requests
// name the contract by its place in the futures contract table, looked up
// by key at every send, and carry even numbers. A page of a contract series
// (page parameter byte 12) shows no period below daily and asks for bars
// only.

#include "analysis/KLinePageView.h"

class CDrawTickTable;

class CQhTechAnalisysPageView : public CKLinePageView {
    DECLARE_DYNCREATE(CQhTechAnalisysPageView)
public:
    static constexpr std::int32_t kPageKind = 32867;

    CQhTechAnalisysPageView();

    void OnInitialUpdate() override;
    void SetStock(const CODEINFO* record) override;
    using CKLinePageView::SetStock;

    CDrawTickTable* TickTable() const { return tickTable; }
    std::int32_t ContractIndex() const { return contractIndex; }
    char ContractKind() const { return char(contractKind); }
    std::uint8_t SeriesNumber() const { return seriesNumber; }

protected:
    bool IsFuturesPage() const override { return true; }
    bool HasSeries() const override { return seriesNumber != 0; }
    bool WriteRequestBody(std::uint8_t* body) override;
    int SideColumnWidth(int sizeClass, int width) const override;
    void PlaceSideObjects(const platform::Rect& column, int sizeClass) override;
    void HideSideObjects(const platform::Rect& chartRect) override;
    void SetSideContracts(const CODEINFO& record) override;
    const CODEINFO* FindContract(const CONTRACTKEY& key) override;
    bool TurnsEntryIntoF8() const override { return false; }
    int LimitPeriod(int period) const override;

    CDrawTickTable* tickTable = nullptr;
    std::int32_t contractIndex = -1;
    std::uint8_t contractKind = 0;
    std::uint8_t seriesNumber = 0;

private:
    // The contract's place and kind in the futures table; -1 when it is not there.
    int LookUp(const CONTRACTKEY& key, std::uint8_t* kind) const;
};
