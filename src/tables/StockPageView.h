#pragma once
// The chooser: a picker page listing contracts or the entries of a settings
// section (markets, indexes, blocks, indicators). Enter stores the choice in
// the page as a contract key; the frame's Enter then opens the page the
// chooser was shown for with it, or the chooser's next step.

#include <cstdint>
#include <string>
#include <vector>

#include "page/BasePageView.h"
#include "session/WireRecords.h"

class CDrawList;

class CStockPageView : public CBasePageView {
    DECLARE_DYNCREATE(CStockPageView)
public:
    // The page parameter's low 16 bits.
    static constexpr std::int32_t kMultipleSelection = 0x4000;
    static constexpr std::int32_t kContracts = 0x8000;
    // Contract lists, by (p >> 8) & 0x7F.
    static constexpr int kMarketBoard = 1, kBlockMembers = 2, kOwnList = 3, kAllContracts = 5;
    // Category lists, by p & 0xFF00.
    static constexpr std::int32_t kMarkets = 0x0100, kBlocks = 0x0200, kIndexes = 0x0400, kIndicators = 0x0600;

    CStockPageView();

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool OnScrollCommand(platform::UINT code, platform::UINT pos, platform::Wnd* bar) override;
    void OnPageSize(int width, int height, bool resized) override;

    // Enter on the list: true when the key was used up here (a name that
    // names nothing); false leaves it to the frame, which reads the key.
    bool ChooseItem();

    CDrawList* List() const { return list_; }
    const std::string& Title() const { return titleText_; }
    std::int32_t ListParam() const { return pageParam_.param & 0xFFFF; }

    CONTRACTKEY chosenKey{0, {0, 0, 0, 0, 0, 0}};

protected:
    void OnSysKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;

private:
    std::vector<std::string> BuildContractList(int list);
    void AppendRecords(std::vector<std::string>& names, std::size_t first, std::size_t count, bool boardsOnly);
    bool ChooseContract(int index, const std::string& name);

    CDrawList* list_ = nullptr;
    // Lists 1 and 5 name records of the per-market table: the key of each
    // item, so the choice is the listed record whatever its name.
    std::vector<CONTRACTKEY> listedKeys_;
};
