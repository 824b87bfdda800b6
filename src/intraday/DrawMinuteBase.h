#pragma once
// The base of every minute-chart panel: a plot inside the object's rectangle
// with a table of x positions for a fixed number of points spread evenly
// across it, a vertical grid line every 30 points, a table of y positions of
// equal rows, and the painters the panels share. Painters take precomputed
// tables and the paint's clip and draw only what meets it.

#include <cstdint>
#include <span>
#include <vector>

#include "draw/DrawObj.h"

namespace platform {
class Font;
}

// How a chart owner hands a series to a panel for one call.
struct SERIESDATA {
    std::int32_t count = 0;  // valid points in each array
    std::int32_t first = 0;  // first point that changed (0: a whole new series)
    std::int32_t ref = 0;
    std::int32_t max = 0;
    std::int32_t min = 0;
    std::int32_t nArrays = 0;
    const std::int32_t* const* arrays = nullptr;  // owned by the caller
};

class CDrawMinuteBase : public CDrawObj {
public:
    // DrawValueAxis flags.
    static constexpr int kDecimalFont = 0x01;
    static constexpr int kDottedRows = 0x02;
    static constexpr int kSignedLabels = 0x04;
    static constexpr int kBottomLabel = 0x08;
    static constexpr int kTopLabel = 0x10;

    CDrawMinuteBase(const platform::Rect& position, const platform::Rect& margins);
    ~CDrawMinuteBase() override;

    bool MoveTo(const platform::Rect& rect, CBasePageView* page) override;
    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    // The chart composites share one cursor over every handle.
    platform::Cursor GetHandleCursor(int handle) override;

    virtual void SetPointCount(int n);
    virtual void SetRowHeight(int h);
    virtual void SetRowCount(int n, int fixed);
    virtual void RecalcLayout();

    int GetPointPos(int i) const;
    int GetGridPos(int i) const;
    static std::int32_t FindMaxMin(const std::int32_t* values, int start, int end, std::int32_t max0, std::int32_t* min);
    static std::int32_t FindMaxDeviation(const std::int32_t* values, int start, int end, std::int32_t ref,
                                         std::int32_t max0);
    std::int32_t GetValuePerRow(std::int32_t range, double* step) const;
    void GetSpanRect(int a, int b, platform::Rect* out) const;

    // Painters.
    void DrawLeftAxis(platform::Dc* dc, const platform::Rect& clip, std::int32_t base, double step, int divisor,
                      int decimals, platform::Color textColor, bool isSigned);
    void DrawValueAxis(platform::Dc* dc, const platform::Rect& clip, double base, double step, int divisor, int decimals,
                       platform::Color textColor, int flags);
    void DrawPriceGrid(platform::Dc* dc, const platform::Rect& clip, std::int32_t ref, double step, int divisor,
                       int decimals, platform::Color up, platform::Color flat, platform::Color down, bool isSigned,
                       bool percent);
    void DrawCurve(platform::Dc* dc, const platform::Rect& clip, int width, platform::Color color,
                   const std::int32_t* values, std::int32_t max, std::int32_t min, int count);
    void DrawVolumeByPrice(platform::Dc* dc, const platform::Rect& clip, int width, platform::Color color,
                           const std::int32_t* volumes, const std::int32_t* prices, std::int32_t max, std::int32_t min,
                           int count);
    void DrawColorBars(platform::Dc* dc, const platform::Rect& clip, int width, platform::Color positive,
                       platform::Color negative, const std::int32_t* values, std::int32_t range, int baseY, int count);
    void DrawMarkers(platform::Dc* dc, const platform::Rect& clip, int diameter, platform::Color color,
                     const std::int32_t* values, std::int32_t max, std::int32_t min, int count);

    // Value to y within the plot (64-bit arithmetic), clamped inside it by the line width.
    int ValueToY(std::int32_t v, std::int32_t max, std::int32_t min, bool clampBottom = true) const;
    // The panel has something to paint on: rows, at least two points, a plot.
    // Panels whose x table is not one entry per point say so themselves.
    virtual bool CanPaint() const;

    std::int32_t rowHeight = 18;
    std::int32_t rowCount = 0;
    std::int32_t fixedRowCount = 0;
    std::int32_t pointCount = 241;
    std::int32_t gridCount = 0;
    platform::Rect plotRect;
    platform::Rect margins;
    std::vector<std::int32_t> rowPos;    // rowCount + 1, index 0 at the bottom
    std::vector<std::int32_t> gridPos;   // gridCount + 1
    std::vector<std::int32_t> pointPos;  // pointCount
    std::int32_t lineWidth = 1;
    std::int32_t gridMode = 1;
    std::int32_t divisor = 1000;
    std::int32_t decimals = 2;

protected:
    // After SetData: the whole panel when its scale moved, else only the
    // span of the changed points (the last point at most).
    void InvalidateSeries(CBasePageView* page, bool whole, int first, int count);
    // The frame of the indicator panels: a line along the top and the plot's two sides.
    void DrawIndicatorFrame(platform::Dc* dc);
    int BarWidth() const;
    void ComputePlot();
    bool MeetsClip(const platform::Rect& clip) const;
    void DrawRowLines(platform::Dc* dc, bool emphasiseMiddle);
    void DrawGridLines(platform::Dc* dc);
    // An integer label with its fraction in the decimal font, right-aligned at x.
    void DrawSplitNumber(platform::Dc* dc, int x, int y, std::int64_t u, int divisor, int decimals, bool isSigned,
                         platform::Font* decimalFont);
};
