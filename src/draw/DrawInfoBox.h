#pragma once
// The small box beside a chart that lists the values of the point under the
// chart cursor: alternating label and value rows in one column, with rows
// that depend on the kind of chart that owns the box.

#include <cstdint>
#include <span>

#include "draw/DrawTable.h"

class CDrawInfoBox : public CDrawTable {
public:
    // Chart types of the owner.
    static constexpr int kIndexMinute = 0;
    static constexpr int kContractMinute = 1;
    static constexpr int kKLine = 2;
    static constexpr int kTick = 3;
    static constexpr int kRatio = 4;

    // Row-title column, one heading per row, four borders, filled, movable.
    static constexpr std::uint16_t kInfoBoxStyle = 0x9f42;

    explicit CDrawInfoBox(const platform::Rect& position);

    bool Setup(CBasePageView* page, int chartType);
    // point: the values of one chart point as the owner lays them out; dc:
    // draw at once into it, or null to have the page repaint the box.
    void SetValues(std::span<const std::int32_t> point, CBasePageView* page, platform::Dc* dc);
    void Show(bool show, CBasePageView* page);
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;

    std::int32_t visible = 0;
    std::int32_t chartType = 0;
    // The ratio chart's two series.
    std::int16_t divisor1 = 1;
    std::int16_t divisor2 = 1;
    std::int16_t decimals1 = 0;
    std::int16_t decimals2 = 0;

protected:
    // The divisor and decimals of the box's contract; a contract found in the
    // contract table also gives its flags byte to the kind byte. Not found:
    // divisor 1, decimals 0.
    virtual int ContractDivisor(int& decimals);

private:
    bool HasOpenInterest() const { return (static_cast<std::uint8_t>(kind) & 0x31) == 0x31; }
    bool UsesLargeFont() const { return kind == '4' || chartType == kRatio; }
    void AddRows(CColumnArray& rows) const;
    // Widens the value column to the values shown; true when the box grew.
    bool FitToValues();
    static constexpr int kValueMargin = 4;
    void SetTickValues(std::span<const std::int32_t> point, int reference, int divisor, int decimals, platform::Dc* dc);
    void SetRatioValues(std::span<const std::int32_t> point, platform::Dc* dc);
    void SetPriceValues(std::span<const std::int32_t> point, int reference, int divisor, int decimals, platform::Dc* dc);
};
