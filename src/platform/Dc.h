#pragma once
// A device context: the drawing surface of a window, a memory bitmap, a
// printer page or a recording. It keeps the Win32 model the program's drawing
// code is written for: selected objects, text and background colours, raster
// operations on pens and shape fills, clipping, saved states and mapping modes.
// Operations are virtual so that a recording context can observe them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/GdiObject.h"
#include "platform/Types.h"

namespace platform {

class Bitmap;
class Brush;
class Font;
class Pen;
struct DrawRecord;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment of TextOut / ExtTextOut.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Raster operations of pens and shape fills.
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_COPYPEN = 13;

// Raster operations of block transfers.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Clip results.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

struct TextMetrics {
    int height = 0;  // ascent + descent: the line height DrawText steps by
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int externalLeading = 0;
};

class Dc {
public:
    virtual ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    // Selection keeps a copy of the object's description, so a deleted
    // object never breaks drawing; the pointer is only handed back. An empty
    // font or a null pointer selects nothing and answers null.
    virtual Font* SelectObject(Font* font);
    virtual Pen* SelectObject(Pen* pen);
    virtual Brush* SelectObject(Brush* brush);
    virtual Bitmap* SelectObject(Bitmap* bitmap);
    GdiObject* SelectObject(GdiObject* object);
    GdiObject* SelectStockObject(int index);
    Font* GetCurrentFont() const;
    Pen* GetCurrentPen() const;
    Brush* GetCurrentBrush() const;
    Bitmap* GetCurrentBitmap() const;

    virtual Color SetTextColor(Color color);
    Color GetTextColor() const;
    virtual Color SetBkColor(Color color);
    Color GetBkColor() const;
    virtual int SetBkMode(int mode);
    int GetBkMode() const;
    virtual UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const;
    virtual int SetROP2(int rop);
    int GetROP2() const;

    virtual bool TextOut(int x, int y, std::string_view text);
    virtual bool ExtTextOut(int x, int y, UINT options, const Rect* rect, std::string_view text);
    // Returns the height of the text; with DT_VCENTER or DT_BOTTOM the offset
    // from rect.top to the bottom of the text. DT_CALCRECT only measures,
    // adjusting rect.
    virtual int DrawText(std::string_view text, Rect& rect, UINT format);
    virtual Size GetTextExtent(std::string_view text) const;
    virtual TextMetrics GetTextMetrics() const;
    // Texts are drawn and measured from the text cache (see TextCache.h);
    // off, every call converts and shapes its text anew, with the same result.
    void SetPreparedText(bool on);
    bool UsesPreparedText() const;

    virtual Point MoveTo(int x, int y);
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    // Draws from the current position to (x, y), leaving out the end pixel.
    virtual bool LineTo(int x, int y);
    bool LineTo(Point p) { return LineTo(p.x, p.y); }
    Point GetCurrentPosition() const;
    virtual bool Polyline(std::span<const Point> points);
    virtual bool Polygon(std::span<const Point> points);
    // Right and bottom are exclusive; with the null pen the fill is one pixel
    // smaller on those sides, as on Win32.
    virtual bool Rectangle(const Rect& rect);
    bool Rectangle(int l, int t, int r, int b) { return Rectangle(Rect{l, t, r, b}); }
    virtual bool Ellipse(const Rect& rect);
    bool Ellipse(int l, int t, int r, int b) { return Ellipse(Rect{l, t, r, b}); }

    // Fills ignore the raster operation, as Win32's do.
    virtual void FillRect(const Rect& rect, const Brush& brush);
    // Leaves the background colour set to `color`, as the framework's does.
    virtual void FillSolidRect(const Rect& rect, Color color);
    void FillSolidRect(int x, int y, int cx, int cy, Color color) { FillSolidRect(Rect{x, y, x + cx, y + cy}, color); }
    virtual void FrameRect(const Rect& rect, const Brush& brush);
    void Draw3dRect(const Rect& rect, Color topLeft, Color bottomRight);
    virtual void InvertRect(const Rect& rect);
    // A dotted frame drawn by inversion: drawing it twice removes it.
    virtual void DrawFocusRect(const Rect& rect);
    virtual Color SetPixel(int x, int y, Color color);
    // kNoColor outside the surface or the clip.
    virtual Color GetPixel(int x, int y) const;

    // Logical coordinates; SelectClipRect takes device coordinates and null
    // removes the clip.
    virtual int IntersectClipRect(const Rect& rect);
    int IntersectClipRect(int l, int t, int r, int b) { return IntersectClipRect(Rect{l, t, r, b}); }
    virtual int SelectClipRect(const Rect* deviceRect);
    int GetClipBox(Rect& out) const;

    // SaveDC returns the depth of the saved state; RestoreDC(-1) goes back to
    // the last one, RestoreDC(n) to the n-th (dropping those above it).
    virtual int SaveDC();
    virtual bool RestoreDC(int saved);

    virtual bool BitBlt(int x, int y, int width, int height, const Dc* source, int sx, int sy,
                        std::uint32_t rop = SRCCOPY);
    virtual bool StretchBlt(int x, int y, int width, int height, const Dc* source, int sx, int sy,
                            int sourceWidth, int sourceHeight, std::uint32_t rop = SRCCOPY);
    // A memory context whose surface is the bitmap selected into it (one
    // black pixel until then).
    virtual std::unique_ptr<Dc> CreateCompatibleDc() const;

    int SetMapMode(int mode);
    int GetMapMode() const;
    Point SetWindowOrg(int x, int y);
    Size SetWindowExt(int cx, int cy);
    Point SetViewportOrg(int x, int y);
    Size SetViewportExt(int cx, int cy);
    Point GetWindowOrg() const;
    Size GetWindowExt() const;
    Point GetViewportOrg() const;
    Size GetViewportExt() const;
    void LPtoDP(Point* points, int count = 1) const;
    void LPtoDP(Rect& rect) const;
    void DPtoLP(Point* points, int count = 1) const;
    void DPtoLP(Rect& rect) const;

    bool IsPrinting() const;
    int GetDeviceCaps(int index) const;
    // The surface in device pixels.
    Size GetSurfaceSize() const;

protected:
    // A context over one black pixel; derived contexts attach their surface.
    Dc();
    // Pixels are 0xFFRRGGBB rows of bytesPerLine bytes; they must outlive
    // the attachment.
    void AttachSurface(std::uint32_t* pixels, int width, int height, int bytesPerLine);
    void SetPrinting(bool printing, int dotsPerInch);
    // Set by recording contexts: every drawing operation then reports itself.
    void SetRecording(bool on);
    virtual void Record(DrawRecord&& record);

private:
    struct State;
    // One line of text through the text cache, as the general path draws it.
    bool ExtTextOutPrepared(int x, int y, UINT options, const Rect* rect, std::string_view text);
    int DrawTextPrepared(std::string_view text, Rect& rect, UINT format);

    std::unique_ptr<State> d_;
};

}  // namespace platform
