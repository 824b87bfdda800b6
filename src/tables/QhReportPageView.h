#pragma once
// The futures quote page: the contracts of a market, a variety, a custom
// layout or the fixed metals board, each row addressed on the wire by its
// position in the contract table. Kind 32882 lists one contract per row;
// kind 32884 shows the metals board of three quote lines per metal.

#include <vector>

#include "tables/ReportPageView.h"

class CQhReportPageView : public CReportPageView {
    DECLARE_DYNCREATE(CQhReportPageView)
public:
    static constexpr std::int32_t kListKind = 32882;
    static constexpr std::int32_t kMetalsKind = 32884;

    void OnInitialUpdate() override;
    bool OpenSelected(int how) override;
    // Every futures row is addressed by its contract index, the fixed board's too.
    bool RowsAreContractIndexes() const override { return true; }

    // The row record of contract k: its CODEINFO with bytes 1 to 4 holding k.
    static CODEINFO RowRecord(const CODEINFO& info, int contractIndex);
    // The contract indexes of the page's row kind, in table order.
    std::vector<int> ListedContracts();

private:
    std::vector<int> LayoutContracts();
    void BuildListTable();
    void BuildMetalsTable();
};
