/*
 * Implements a GDI-style device context with a QPainter that draws straight into a buffer of
 * 32-bit pixels. Most setters change only the attributes in State, which drawing calls read just
 * before they paint; changes to the clip or the mapping reach the painter at once through
 * ApplyGeometry. Text takes either a path with cached, prepared glyphs or a general one with Qt
 * layout, and both must agree on position and records. Drawing coordinates are logical, while the
 * stored clip is in device pixels. With recording on, drawing calls also hand a DrawRecord to
 * Record.
 */
#include "platform/Dc.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Codec.h"
#include "platform/DrawRecord.h"
#include "platform/Font.h"
#include "platform/ImageDc.h"
#include "platform/Pen.h"
#include "platform/PreparedText.h"

namespace platform {
namespace {

// What SaveDC keeps: everything a drawing call reads, except the surface.
struct Attributes {
    // The font, pen and brush pointers are not owned and serve only to be handed back to the
    // caller. Drawing uses the copies beside them, so changing an object after its selection has
    // no effect until it is selected again.
    Font* font = Font::Stock(SYSTEM_FONT);
    LogFont logFont;                        // copy taken at selection
    std::uint64_t fontSerial = 0;           // new at every selection; 0: the initial system font
    Pen* pen = Pen::Stock(BLACK_PEN);
    LogPen logPen{PS_SOLID, 0, 0};
    Brush* brush = Brush::Stock(WHITE_BRUSH);
    Brush brushValue{RGB(255, 255, 255)};   // copy taken at selection
    Color textColor = 0;
    Color bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    Point position;
    int mapMode = MM_TEXT;
    Point windowOrg;
    Size windowExt{1, 1};
    Point viewportOrg;
    Size viewportExt{1, 1};
    std::optional<Rect> clip;               // device coordinates; none = the whole surface
};

QString ToQString(std::string_view gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }
std::string ToGbk(const QString& text) { return Utf16ToGbk(text.toStdU16String()); }
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// Rect excludes its right and bottom edges, while QRect::right() names the last pixel. A QRect at
// 10 with width 5 has right() 14 but must become a Rect ending at 15, hence the sum of left and
// width.
Rect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
// The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is
// ignored. 0x00FF8000 gives red 255, green 128, blue 0.
Color FromPixel(std::uint32_t pixel) { return RGB(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)); }

// Codes not listed paint as a plain copy. R2_NOP does not get this far, because PreparePen stops
// it first.
QPainter::CompositionMode ModeOfRop2(int rop) {
    switch (rop) {
        case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
        case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
        case R2_NOT: return QPainter::RasterOp_NotDestination;
        default: return QPainter::CompositionMode_SourceOver;
    }
}

// Covers only the operations that combine source pixels; StretchBlt deals with the fills and
// DSTINVERT before it asks here, and treats nullopt as a refusal.
std::optional<QPainter::CompositionMode> ModeOfBlt(std::uint32_t rop) {
    switch (rop) {
        case SRCCOPY: return QPainter::CompositionMode_Source;
        case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
        case SRCAND: return QPainter::RasterOp_SourceAndDestination;
        case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
        case NOTSRCCOPY: return QPainter::RasterOp_NotSource;
        default: return std::nullopt;
    }
}

// The cosmetic dash patterns of the desktop (in pixels, on then off).
QList<qreal> DashPattern(int style) {
    switch (style) {
        case PS_DASH: return {18, 6};
        case PS_DOT: return {3, 3};
        case PS_DASHDOT: return {9, 6, 3, 6};
        default: return {9, 3, 3, 3, 3, 3};
    }
}

// U+2E80 begins the CJK radicals; everything from there up may be broken at either side when
// wrapping.
bool IsCjk(QChar c) { return c.unicode() >= 0x2E80; }

QString TrimRight(QString text) {
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    return text;
}

// Greedy wrapping at blanks and between CJK characters; a word wider than
// the width stays whole on its own line.
std::vector<QString> WrapLine(const QString& line, const QFontMetrics& metrics, int width) {
    std::vector<QString> lines;
    QString current;
    int i = 0;
    while (i < line.size()) {
        // A token is one blank, one CJK character, or a whole run of other characters, which is
        // never split.
        int end = i + 1;
        if (!line[i].isSpace() && !IsCjk(line[i]))
            while (end < line.size() && !line[end].isSpace() && !IsCjk(line[end])) ++end;
        QString token = line.mid(i, end - i);
        i = end;
        // Blanks never start a new line; they stay at the end of the current one and are trimmed
        // when it is closed. With room for five equal characters, "aa bb cc" gives "aa bb" and
        // then "cc".
        if (!current.isEmpty() && !token[0].isSpace() && metrics.horizontalAdvance(current + token) > width) {
            lines.push_back(TrimRight(current));
            current.clear();
        }
        if (current.isEmpty() && token[0].isSpace() && !lines.empty()) continue;
        current += token;
    }
    // Added even when empty, so an empty paragraph still yields one line and keeps its height.
    lines.push_back(current);
    return lines;
}

// "&&" is an ampersand; a single '&' marks the mnemonic and is not shown.
QString StripPrefix(const QString& text) {
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Skipping the marker and copying the next character unseen is what turns "&&" into one
        // '&': "A && &B" becomes "A & B". An '&' at the very end has nothing to mark and is
        // dropped.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        else if (text[i] == u'&') continue;
        out += text[i];
    }
    return out;
}

QString ExpandTabs(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c != u'\t') { out += c; continue; }
        // At least one blank is added before the column is tested: "ab" gets 6 blanks and reaches
        // column 8, while "abcdefgh" gets 8 and reaches 16.
        do out += u' '; while (out.size() % 8 != 0);
    }
    return out;
}

// A text without control characters is one line as it stands (GBK trail
// bytes are never below 0x40); for DrawText also without a mnemonic marker
// to strip and without word breaking.
bool IsOneLine(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool IsOneLine(std::string_view text, UINT format) {
    // DT_SINGLELINE takes precedence over DT_WORDBREAK, so a text with both flags can still count
    // as one line.
    if (!(format & DT_SINGLELINE) && (format & DT_WORDBREAK)) return false;
    // The byte search cannot hit half a character, since '&' is 0x26 and lies below every GBK
    // trail byte.
    if (!(format & DT_NOPREFIX) && text.find('&') != std::string_view::npos) return false;
    return IsOneLine(text);
}

QString WithEllipsis(const QString& text, const QFontMetrics& metrics, int width) {
    // A text that fits is returned whole. Otherwise characters go from the end until the rest fits
    // together with the dots; in a very narrow rectangle only "..." remains, even if that is too
    // wide.
    if (metrics.horizontalAdvance(text) <= width) return text;
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + "...") > width) cut.chop(1);
    return cut + "...";
}

}  // namespace

// Holds the attributes, the surface and the painter, together with what is remembered about the
// font cache. SaveDC copies only the attributes, so the selected bitmap and the recording and
// printing settings are not affected by RestoreDC.
struct Dc::State {
    Attributes a;
    std::vector<Attributes> saved;
    QImage image;                           // wraps the attached pixels
    QPainter painter;
    Bitmap ownBitmap;                       // a memory context's surface until a bitmap is selected
    Bitmap* bitmap = nullptr;
    bool memory = false;
    bool printing = false;
    int dotsPerInch = 96;
    bool recording = false;
    bool preparedText = true;               // text drawn and measured through the text cache
    FontTexts* texts = nullptr;             // the prepared texts of the font in effect
    LogFont textsFor;                       // the description texts belongs to
    std::uint64_t textsSerial = 0;          // the selection texts was checked against
    std::uint64_t textsGeneration = 0;      // the cache generation texts belongs to
    const FontTexts* painterFont = nullptr; // the font the painter holds, while the generation lasts
    std::uint64_t painterFontGeneration = 0;

    void Attach(std::uint32_t* pixels, int width, int height, int bytesPerLine) {
        // The painter has to be ended before its QImage is replaced, because Qt needs the paint
        // device to outlive the painting. The image only wraps the pixels, so the buffer must stay
        // valid until the next Attach or the end of the context.
        if (painter.isActive()) painter.end();
        image = QImage(reinterpret_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32);
        painter.begin(&image);
        // begin() starts with default painter state, so the remembered font no longer holds and
        // the clip and transform must be set again.
        painterFont = nullptr;
        ApplyGeometry();
    }

    // Maps logical to device coordinates as (logical - windowOrg) * scale + viewportOrg. With
    // window extent 100, viewport extent 200, window origin 10 and viewport origin 5, the scale is
    // 2 and the offset 5 - 20 = -15, so logical 10 lands on device 5. MM_TEXT keeps the scale at 1
    // and uses just the origins.
    QTransform Transform() const {
        double sx = 1, sy = 1;
        if (a.mapMode == MM_ANISOTROPIC || a.mapMode == MM_ISOTROPIC) {
            sx = a.windowExt.cx ? double(a.viewportExt.cx) / a.windowExt.cx : 1;
            sy = a.windowExt.cy ? double(a.viewportExt.cy) / a.windowExt.cy : 1;
            if (a.mapMode == MM_ISOTROPIC) {
                // Isotropic mapping takes the smaller magnitude for both axes but keeps each
                // axis's direction: scales 2 and -3 become 2 and -2.
                double s = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -s : s;
                sy = sy < 0 ? -s : s;
            }
        }
        return QTransform(sx, 0, 0, sy, a.viewportOrg.x - a.windowOrg.x * sx, a.viewportOrg.y - a.windowOrg.y * sy);
    }

    // The clip is kept in device coordinates, so it is set with no transform.
    void ApplyGeometry() {
        // Has to run after any change to the clip, origins, extents or mapping mode, since the
        // painter holds its own copy of the result.
        if (!painter.isActive()) return;
        painter.resetTransform();
        if (a.clip) painter.setClipRect(ToQRect(*a.clip));
        else painter.setClipping(false);
        painter.setTransform(Transform());
    }

    // A selection of the same description keeps the texts found; only a new
    // description, or a new cache generation, looks the font up again.
    FontTexts& Texts() {
        const std::uint64_t generation = TextCacheGeneration();
        // The quick exit needs the same cache generation and the same selection. After RestoreDC
        // the serial goes back to an older number, so the descriptions are compared next, and a
        // match there still avoids the lookup.
        if (texts && textsGeneration == generation && textsSerial == a.fontSerial) return *texts;
        if (!texts || textsGeneration != generation || !(textsFor == a.logFont)) {
            texts = &TextsFor(a.logFont);
            textsFor = a.logFont;
        }
        textsSerial = a.fontSerial;
        // Read again after the lookup, so that if TextsFor itself began a new generation, that one
        // is recorded and the next call does not look up again.
        textsGeneration = TextCacheGeneration();
        return *texts;
    }
    const QFont& CurrentQFont() { return Texts().Font(); }
    QFontMetrics Metrics() { return Texts().Metrics(); }

    // Setting a font on the painter resolves it anew, so it is set only when
    // it changed; a painter restore forgets it.
    void UsePainterFont(const FontTexts& font) {
        // The same address means the same font only within one cache generation, so both are
        // compared.
        const std::uint64_t generation = TextCacheGeneration();
        if (painterFont == &font && painterFontGeneration == generation) return;
        painter.setFont(font.Font());
        painterFont = &font;
        painterFontGeneration = generation;
    }
    // restore() brings back whatever font the painter had at save(), which may differ from
    // painterFont. Code that saved the painter must come back through here, or a later text could
    // be drawn in the wrong font.
    void RestorePainter() {
        painter.restore();
        painterFont = nullptr;
    }

    // Prepared glyphs stand in for the string wherever they give its pixels:
    // not under raster operations, which keep the slow path, nor under a
    // scaling mapping, nor for decorated fonts.
    bool DrawsPrepared(const FontTexts& font) const {
        if (!preparedText || !font.DrawsPrepared()) return false;
        if (a.rop2 == R2_XORPEN || a.rop2 == R2_NOTXORPEN || a.rop2 == R2_NOT) return false;
        // The extents may still give a scale of 1 under the other mapping modes; such a mapping
        // only moves the text and qualifies too.
        return a.mapMode == MM_TEXT || Transform().type() <= QTransform::TxTranslate;
    }

    // One line of prepared text with its cell's top-left at (x, y).
    void DrawPreparedLine(int x, int y, PreparedText& text) {
        if (!painter.isActive()) return;
        FontTexts& font = Texts();
        // The composition mode is set each time because an earlier pen or inversion may have left
        // a raster operation on the painter. Text itself ignores the ROP2 value here.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (a.bkMode == OPAQUE) painter.fillRect(QRect(x, y, text.width, font.Height()), ToQColor(a.bkColor));
        UsePainterFont(font);
        painter.setPen(ToQColor(a.textColor));
        // The background has been filled above over the full cell, so the painter must not paint
        // its own behind the glyphs.
        painter.setBackgroundMode(Qt::TransparentMode);
        // drawStaticText takes the top-left corner of the text, unlike drawText in DrawLine, which
        // takes the baseline.
        painter.drawStaticText(QPoint(x, y), font.Glyphs(text));
    }

    // Whether clipping a prepared line to the rectangle would leave every
    // pixel it draws as it is, so the clip can be left out.
    bool ClipKeeps(const Rect& rect, int x, int y, PreparedText& line, const FontTexts& font) const {
        // Cell and ink are tested separately because glyphs may reach outside their cell and an
        // opaque background may reach beyond the glyphs. The background matters only in OPAQUE
        // mode; a line without ink, such as blanks, needs just that first test.
        const QRect box = ToQRect(rect);
        if (a.bkMode == OPAQUE && line.width > 0 && !box.contains(QRect(x, y, line.width, font.Height()))) return false;
        const QRect& ink = font.Ink(line);
        return ink.isEmpty() || box.contains(ink.translated(x, y));
    }

    // Clips to a logical rectangle for one line of text. Under a plain
    // translation the painter's clip is narrowed and put back directly,
    // which costs far less than saving the painter's whole state.
    bool NarrowClip(const Rect& rect) {
        // True tells the caller to call WidenClip after drawing. The mapping and the stored clip
        // must not change in between, because WidenClip chooses its way back from the same
        // transform and restores the clip from the attributes.
        if (!painter.isActive()) return false;
        if (Transform().type() > QTransform::TxTranslate) {
            painter.save();
            painter.setClipRect(ToQRect(rect), Qt::IntersectClip);
            return true;
        }
        painter.setClipRect(ToQRect(rect), Qt::IntersectClip);
        return true;
    }
    void WidenClip() {
        if (Transform().type() > QTransform::TxTranslate) {
            RestorePainter();
            return;
        }
        if (!a.clip) {
            painter.setClipping(false);
            return;
        }
        const QTransform t = Transform();
        // The painter still carries the translation, so the device clip is shifted back by it:
        // with an offset of 5, a clip starting at device 20 is given as 15.
        painter.setClipRect(ToQRect(*a.clip).translated(-int(std::lround(t.dx())), -int(std::lround(t.dy()))));
    }

    bool UseDevicePixels() const { return a.mapMode == MM_TEXT; }

    QPen CurrentQPen() const {
        if (a.logPen.style == PS_NULL) return Qt::NoPen;
        QPen pen(ToQColor(a.logPen.color));
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        bool thin = a.logPen.width <= 1;
        // A cosmetic pen stays one device pixel wide under every transform. Width 0 asks for that
        // in all mapping modes; width 1 gets it only in MM_TEXT and otherwise scales with the
        // drawing.
        if (a.logPen.width == 0 || (thin && UseDevicePixels())) {
            pen.setWidth(1);
            pen.setCosmetic(true);
        } else {
            pen.setWidth(a.logPen.width);
        }
        // Styled pens exist only one pixel wide; the gaps take the
        // background colour when the background mode is opaque.
        if (thin && a.logPen.style != PS_SOLID) pen.setDashPattern(DashPattern(a.logPen.style));
        return pen;
    }
    QBrush CurrentQBrush() const {
        return a.brushValue.IsNull() ? QBrush(Qt::NoBrush) : QBrush(ToQColor(a.brushValue.GetColor()));
    }

    // Pens and shape fills follow the raster operation.
    bool PreparePen(bool withBrush) {
        // False means there is nothing to paint. Callers then skip the painting but still update
        // the position and record the call, so the result must not be taken for an error.
        if (!painter.isActive() || a.rop2 == R2_NOP) return false;
        painter.setCompositionMode(ModeOfRop2(a.rop2));
        painter.setPen(CurrentQPen());
        painter.setBrush(withBrush ? CurrentQBrush() : QBrush(Qt::NoBrush));
        // For styled pens drawn by Qt, an opaque background makes the painter fill the gaps with
        // the colour set below; PixelLine does this by itself.
        painter.setBackgroundMode(a.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        painter.setBackground(ToQColor(a.bkColor));
        return true;
    }

    // One-pixel pens on the device grid are drawn pixel by pixel: the end
    // pixel is left out whatever the direction, so joined segments and XOR
    // lines touch each pixel once, and styled pens follow the desktop's
    // dash patterns. `dash` carries the pattern position across segments.
    bool DrawsPixelLines() const { return UseDevicePixels() && a.logPen.width <= 1 && a.logPen.style != PS_NULL; }

    // Steps from pixel to pixel with Bresenham's algorithm and collects the points before drawing.
    // From (0,0) to (3,1) it visits (0,0), (1,0) and (2,1) and stops on reaching (3,1), which
    // stays undrawn. Equal end points draw nothing.
    void PixelLine(Point from, Point to, int& dash) {
        // The solid pattern has period 1, so each pixel falls into its first part and counts as
        // on.
        QList<qreal> pattern = a.logPen.style == PS_SOLID ? QList<qreal>{1, 0} : DashPattern(a.logPen.style);
        int period = 0;
        for (qreal part : pattern) period += int(part);
        QPolygon on, off;
        int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
        int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
        int error = dx + dy;
        for (Point p = from; p != to; ++dash) {
            // Finds the pattern part for this pixel; even parts are drawn and odd ones are gaps.
            // For PS_DASH with parts 18 and 6, position 20 leaves phase 2 in part 1, a gap.
            int phase = dash % period, k = 0;
            while (phase >= int(pattern[k])) phase -= int(pattern[k++]);
            (k % 2 == 0 ? on : off) << QPoint(p.x, p.y);
            int twice = 2 * error;
            if (twice >= dy) { error += dy; p.x += sx; }
            if (twice <= dx) { error += dx; p.y += sy; }
        }
        QPen pen = CurrentQPen();
        // The dashes are already worked out in the point lists, so the pen itself must be solid.
        pen.setStyle(Qt::SolidLine);
        painter.setPen(pen);
        painter.drawPoints(on);
        // The composition mode from PreparePen is still in force, so the gaps follow the raster
        // operation as the dashes do.
        if (a.bkMode == OPAQUE && !off.isEmpty()) {
            pen.setColor(ToQColor(a.bkColor));
            painter.setPen(pen);
            painter.drawPoints(off);
        }
    }

    void Fill(const Rect& rect, Color color) {
        if (!painter.isActive() || rect.IsEmpty()) return;
        // Fills ignore ROP2; this also clears a raster operation left over from an earlier call.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.fillRect(ToQRect(rect), ToQColor(color));
    }

    // One line of text with its cell's top-left at (x, y).
    void DrawLine(int x, int y, const QString& text) {
        if (!painter.isActive()) return;
        QFontMetrics metrics = Metrics();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (a.bkMode == OPAQUE)
            painter.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), ToQColor(a.bkColor));
        UsePainterFont(Texts());
        painter.setPen(ToQColor(a.textColor));
        painter.setBackgroundMode(Qt::TransparentMode);
        // drawText wants the baseline, so the ascent is added to the top of the cell.
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
    }

    // Fills in what all kinds of record share; the caller adds geometry, colours and text. Values
    // are taken at the time of the call, so attribute changes afterwards do not alter the record.
    DrawRecord MakeRecord(DrawRecord::Kind kind) const {
        DrawRecord r;
        r.kind = kind;
        r.bkColor = a.bkColor;
        r.bkMode = a.bkMode;
        r.rop2 = a.rop2;
        return r;
    }
    Color PenColor() const { return a.logPen.style == PS_NULL ? kNoColor : a.logPen.color; }
    Color BrushColor() const { return a.brushValue.IsNull() ? kNoColor : a.brushValue.GetColor(); }
};

// A new context gets a surface of one pixel, so the painter is active before a real surface or
// bitmap is attached. The system font's description is copied here because the initial font does
// not go through SelectObject.
Dc::Dc() : d_(std::make_unique<State>()) {
    Font::Stock(SYSTEM_FONT)->GetLogFont(d_->a.logFont);
    d_->ownBitmap.CreateBitmap(1, 1);
    AttachSurface(d_->ownBitmap.Bits(), 1, 1, 4);
}

Dc::~Dc() {
    // Members are destroyed in reverse order, which would release ownBitmap before the painter
    // that may be drawing into its pixels. Ending the painter first avoids that.
    if (d_->painter.isActive()) d_->painter.end();
}

void Dc::AttachSurface(std::uint32_t* pixels, int width, int height, int bytesPerLine) {
    d_->Attach(pixels, width, height, bytesPerLine);
}

void Dc::SetPrinting(bool printing, int dotsPerInch) {
    d_->printing = printing;
    d_->dotsPerInch = dotsPerInch;
}

void Dc::SetRecording(bool on) { d_->recording = on; }
// Drops the record. The drawing methods build one only while recording is on.
void Dc::Record(DrawRecord&&) {}

Font* Dc::SelectObject(Font* font) {
    LogFont description;
    // A font that gives no description is refused and the current selection stays; the null result
    // then means failure.
    if (!font || !font->GetLogFont(description)) return nullptr;
    // One counter serves all contexts and is raised before use, so the first selection gets 1 and
    // 0 remains the mark of the initial font.
    static std::uint64_t serials = 0;
    Font* previous = d_->a.font;
    d_->a.font = font;
    d_->a.logFont = description;
    d_->a.fontSerial = ++serials;
    return previous;
}

Pen* Dc::SelectObject(Pen* pen) {
    if (!pen) return nullptr;
    Pen* previous = d_->a.pen;
    d_->a.pen = pen;
    d_->a.logPen = pen->GetLogPen();
    return previous;
}

Brush* Dc::SelectObject(Brush* brush) {
    if (!brush) return nullptr;
    Brush* previous = d_->a.brush;
    d_->a.brush = brush;
    d_->a.brushValue = *brush;
    return previous;
}

// Only a memory context draws into a bitmap; the window's surface stays put.
Bitmap* Dc::SelectObject(Bitmap* bitmap) {
    if (!bitmap || bitmap->IsEmpty() || !d_->memory) return nullptr;
    // Without a selected bitmap the previous one is ownBitmap, so a caller always gets something
    // to select back.
    Bitmap* previous = d_->bitmap ? d_->bitmap : &d_->ownBitmap;
    // Selecting ownBitmap again is stored as null, which returns the context to its initial state.
    d_->bitmap = bitmap == &d_->ownBitmap ? nullptr : bitmap;
    Size size = bitmap->GetSize();
    // The painter writes straight into the bitmap's pixels at 4 bytes each, so the bitmap has to
    // outlive its selection.
    AttachSurface(bitmap->Bits(), size.cx, size.cy, size.cx * 4);
    return previous;
}

// Finds the real type and passes on to the matching overload. A null object fails every cast and
// gives nullptr.
GdiObject* Dc::SelectObject(GdiObject* object) {
    if (auto* font = dynamic_cast<Font*>(object)) return SelectObject(font);
    if (auto* pen = dynamic_cast<Pen*>(object)) return SelectObject(pen);
    if (auto* brush = dynamic_cast<Brush*>(object)) return SelectObject(brush);
    if (auto* bitmap = dynamic_cast<Bitmap*>(object)) return SelectObject(bitmap);
    return nullptr;
}

GdiObject* Dc::SelectStockObject(int index) {
    // The index is offered to fonts, pens and brushes in turn, and the first class that has such a
    // stock object selects it.
    if (Font* font = Font::Stock(index)) return SelectObject(font);
    if (Pen* pen = Pen::Stock(index)) return SelectObject(pen);
    if (Brush* brush = Brush::Stock(index)) return SelectObject(brush);
    return nullptr;
}

Font* Dc::GetCurrentFont() const { return d_->a.font; }
Pen* Dc::GetCurrentPen() const { return d_->a.pen; }
Brush* Dc::GetCurrentBrush() const { return d_->a.brush; }
// Null for a context that is not a memory context, since its surface is not a bitmap that could be
// selected.
Bitmap* Dc::GetCurrentBitmap() const { return d_->memory ? (d_->bitmap ? d_->bitmap : &d_->ownBitmap) : nullptr; }

Color Dc::SetTextColor(Color color) { return std::exchange(d_->a.textColor, color); }
Color Dc::GetTextColor() const { return d_->a.textColor; }
Color Dc::SetBkColor(Color color) { return std::exchange(d_->a.bkColor, color); }
Color Dc::GetBkColor() const { return d_->a.bkColor; }
int Dc::SetBkMode(int mode) {
    // An unknown mode changes nothing and returns 0, which tells it from a successful call that
    // returns the previous mode.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(d_->a.bkMode, mode);
}
int Dc::GetBkMode() const { return d_->a.bkMode; }
UINT Dc::SetTextAlign(UINT align) { return std::exchange(d_->a.textAlign, align); }
UINT Dc::GetTextAlign() const { return d_->a.textAlign; }
int Dc::SetROP2(int rop) {
    // Codes outside 1 to 16 are refused with 0. The value takes effect at the next pen or shape
    // drawing, when PreparePen reads it.
    if (rop < 1 || rop > 16) return 0;
    return std::exchange(d_->a.rop2, rop);
}
int Dc::GetROP2() const { return d_->a.rop2; }

bool Dc::TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }

bool Dc::ExtTextOut(int x, int y, UINT options, const Rect* rect, std::string_view text) {
    State& d = *d_;
    // Texts with control characters, such as tabs or line breaks, go on to the general path below.
    if (d.preparedText && IsOneLine(text)) return ExtTextOutPrepared(x, y, options, rect, text);
    if (rect && (options & ETO_OPAQUE)) d.Fill(*rect, d.a.bkColor);
    QString line = ToQString(text);
    QFontMetrics metrics = d.Metrics();
    UINT align = d.a.textAlign;
    // With TA_UPDATECP the current position replaces the arguments, so x and y are ignored.
    if (align & TA_UPDATECP) {
        x = d.a.position.x;
        y = d.a.position.y;
    }
    int width = metrics.horizontalAdvance(line);
    // TA_CENTER contains the bit of TA_RIGHT, so it must be compared in full and tested first;
    // otherwise centred text would be taken for right-aligned. TA_BASELINE and TA_BOTTOM are
    // related in the same way below.
    if ((align & TA_CENTER) == TA_CENTER) x -= width / 2;
    else if (align & TA_RIGHT) x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE) y -= metrics.ascent();
    else if (align & TA_BOTTOM) y -= metrics.height();
    // The position moves along the text: starting at 100 with width 30, left-aligned text leaves
    // it at 130 and right-aligned text at 70.
    if (align & TA_UPDATECP) d.a.position.x = (align & TA_RIGHT) ? x : x + width;
    if (rect && (options & ETO_CLIPPED)) {
        d.painter.save();
        d.painter.setClipRect(ToQRect(*rect), Qt::IntersectClip);
    }
    d.DrawLine(x, y, line);
    if (rect && (options & ETO_CLIPPED)) d.RestorePainter();
    if (d.recording && !text.empty()) {
        DrawRecord r = d.MakeRecord(DrawRecord::Text);
        r.text = std::string(text);
        // x and y are already aligned here, so the record holds the cell as drawn and not the
        // reference point passed in.
        r.rect = {x, y, x + width, y + metrics.height()};
        r.color = d.a.textColor;
        r.fontFace = d.a.logFont.face;
        r.fontHeight = d.a.logFont.height;
        Record(std::move(r));
    }
    return true;
}

// The prepared path draws what the general one would for a text of one
// line: the same position, clip, background and record.
bool Dc::ExtTextOutPrepared(int x, int y, UINT options, const Rect* rect, std::string_view text) {
    State& d = *d_;
    if (rect && (options & ETO_OPAQUE)) d.Fill(*rect, d.a.bkColor);
    FontTexts& font = d.Texts();
    // The line comes from the font's cache with its width and converted text, so repeated texts
    // need no new measuring.
    PreparedText& line = font.Get(text);
    const UINT align = d.a.textAlign;
    if (align & TA_UPDATECP) {
        x = d.a.position.x;
        y = d.a.position.y;
    }
    const int width = line.width;
    if ((align & TA_CENTER) == TA_CENTER) x -= width / 2;
    else if (align & TA_RIGHT) x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE) y -= font.Ascent();
    else if (align & TA_BOTTOM) y -= font.Height();
    if (align & TA_UPDATECP) d.a.position.x = (align & TA_RIGHT) ? x : x + width;
    // A font or mode that cannot use prepared glyphs still takes its measurements from the cache
    // and only draws through DrawLine.
    const bool prepared = d.DrawsPrepared(font);
    // NarrowClip comes last because it changes the painter; it runs only when the clip is asked
    // for and would alter the result. The flag is thus true exactly when WidenClip must undo it.
    const bool clip = rect && (options & ETO_CLIPPED) && !(prepared && d.ClipKeeps(*rect, x, y, line, font)) &&
                      d.NarrowClip(*rect);
    if (prepared) d.DrawPreparedLine(x, y, line);
    else d.DrawLine(x, y, line.unicode);
    if (clip) d.WidenClip();
    if (d.recording && !text.empty()) {
        DrawRecord r = d.MakeRecord(DrawRecord::Text);
        r.text = std::string(text);
        r.rect = {x, y, x + width, y + font.Height()};
        r.color = d.a.textColor;
        r.fontFace = d.a.logFont.face;
        r.fontHeight = d.a.logFont.height;
        Record(std::move(r));
    }
    return true;
}

// Expects a text that IsOneLine has accepted for this format, so no markers, tabs or breaks are
// handled here. Positions, results and records have to match the general path in DrawText.
int Dc::DrawTextPrepared(std::string_view text, Rect& rect, UINT format) {
    State& d = *d_;
    FontTexts& font = d.Texts();
    PreparedText& line = font.Get(text);
    const int lineHeight = font.Height();
    if (format & DT_CALCRECT) {
        // With DT_WORDBREAK the rectangle keeps its width unless the line is wider. For a width of
        // 100 and a line of 60, the right edge stays with the flag and moves to left + 60 without
        // it. Nothing is drawn in this mode.
        if (!(format & DT_WORDBREAK) || line.width > rect.Width()) rect.right = rect.left + line.width;
        rect.bottom = rect.top + lineHeight;
        return lineHeight;
    }
    int y = rect.top;
    // Bottom and centre alignment apply only together with DT_SINGLELINE; otherwise the text
    // starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
        else if (format & DT_VCENTER) y = rect.top + (rect.Height() - lineHeight) / 2;
    }
    int x = rect.left;
    if (format & DT_RIGHT) x = rect.right - line.width;
    else if (format & DT_CENTER) x = rect.left + (rect.Width() - line.width) / 2;
    const bool prepared = d.DrawsPrepared(font);
    const bool clip =
        !(format & DT_NOCLIP) && !(prepared && d.ClipKeeps(rect, x, y, line, font)) && d.NarrowClip(rect);
    if (prepared) d.DrawPreparedLine(x, y, line);
    else d.DrawLine(x, y, line.unicode);
    if (clip) d.WidenClip();
    if (d.recording && !text.empty()) {
        DrawRecord r = d.MakeRecord(DrawRecord::Text);
        // Converted back from the Unicode line as the general path does, so the two record the
        // same text.
        r.text = ToGbk(line.unicode);
        r.rect = {x, y, x + line.width, y + lineHeight};
        r.color = d.a.textColor;
        r.fontFace = d.a.logFont.face;
        r.fontHeight = d.a.logFont.height;
        Record(std::move(r));
    }
    // The result is the distance from the rectangle's top to the bottom of the text: a line of 12
    // centred in a height of 20 starts at 4 and gives 16.
    if (format & (DT_VCENTER | DT_BOTTOM)) return y + lineHeight - rect.top;
    return lineHeight;
}

int Dc::DrawText(std::string_view text, Rect& rect, UINT format) {
    State& d = *d_;
    // An ellipsis only shortens a line wider than its rectangle.
    if (d.preparedText && IsOneLine(text, format) &&
        (!(format & DT_END_ELLIPSIS) || d.Texts().Get(text).width <= rect.Width()))
        return DrawTextPrepared(text, rect, format);
    QFontMetrics metrics = d.Metrics();
    QString all = ToQString(text);
    // Markers go before tabs are expanded, so a hidden '&' does not take up a column: "&a"
    // followed by a tab gets seven blanks, not six.
    if (!(format & DT_NOPREFIX)) all = StripPrefix(all);
    if (format & DT_EXPANDTABS) all = ExpandTabs(all);
    std::vector<QString> lines;
    if (format & DT_SINGLELINE) {
        // Line breaks are removed and not replaced, so "a" and "b" on two lines become "ab".
        lines.push_back(all.remove(u'\r').remove(u'\n'));
    } else {
        // The pair is reduced first, so "\r\n" makes one break and not two; a lone '\r' then
        // counts as a break as well.
        for (const QString& part : all.replace("\r\n", "\n").replace(u'\r', u'\n').split(u'\n')) {
            if (format & DT_WORDBREAK) {
                for (QString& wrapped : WrapLine(part, metrics, rect.Width())) lines.push_back(std::move(wrapped));
            } else {
                lines.push_back(part);
            }
        }
    }
    int maxWidth = 0;
    for (QString& line : lines) {
        // Shortening comes before measuring, so maxWidth and the calculated rectangle describe the
        // text as it will be shown.
        if (format & DT_END_ELLIPSIS) line = WithEllipsis(line, metrics, rect.Width());
        maxWidth = std::max(maxWidth, metrics.horizontalAdvance(line));
    }
    const int lineHeight = metrics.height();
    const int total = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK) || maxWidth > rect.Width()) rect.right = rect.left + maxWidth;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
        else if (format & DT_VCENTER) y = rect.top + (rect.Height() - lineHeight) / 2;
    }
    // y advances with each line in the loop below, so the first top is kept for the return value.
    const int firstTop = y;
    bool clip = !(format & DT_NOCLIP) && d.painter.isActive();
    if (clip) {
        // The painter's whole state is saved, and RestorePainter below must match it, also to
        // forget the font that DrawLine sets in between.
        d.painter.save();
        d.painter.setClipRect(ToQRect(rect), Qt::IntersectClip);
    }
    for (const QString& line : lines) {
        int width = metrics.horizontalAdvance(line);
        int x = rect.left;
        if (format & DT_RIGHT) x = rect.right - width;
        else if (format & DT_CENTER) x = rect.left + (rect.Width() - width) / 2;
        // Each line is aligned by its own width, so centred or right-aligned lines of one text may
        // start at different x.
        d.DrawLine(x, y, line);
        if (d.recording && !line.isEmpty()) {
            DrawRecord r = d.MakeRecord(DrawRecord::Text);
            r.text = ToGbk(line);
            r.rect = {x, y, x + width, y + lineHeight};
            r.color = d.a.textColor;
            r.fontFace = d.a.logFont.face;
            r.fontHeight = d.a.logFont.height;
            Record(std::move(r));
        }
        y += lineHeight;
    }
    if (clip) d.RestorePainter();
    if (format & (DT_VCENTER | DT_BOTTOM)) return firstTop + total - rect.top;
    return total;
}

Size Dc::GetTextExtent(std::string_view text) const {
    // Measures through the same cache that draws, so the extent agrees with the width ExtTextOut
    // uses for alignment. The context is const, but the lookup may still update State.
    if (d_->preparedText) {
        FontTexts& font = d_->Texts();
        return {font.Get(text).width, font.Height()};
    }
    QFontMetrics metrics = d_->Metrics();
    return {metrics.horizontalAdvance(ToQString(text)), metrics.height()};
}

void Dc::SetPreparedText(bool on) { d_->preparedText = on; }
bool Dc::UsesPreparedText() const { return d_->preparedText; }

TextMetrics Dc::GetTextMetrics() const {
    QFontMetrics metrics = d_->Metrics();
    return {metrics.height(), metrics.ascent(),       metrics.descent(),
            metrics.averageCharWidth(), metrics.maxWidth(), std::max(0, metrics.leading())};
}

Point Dc::MoveTo(int x, int y) { return std::exchange(d_->a.position, Point{x, y}); }
Point Dc::GetCurrentPosition() const { return d_->a.position; }

bool Dc::LineTo(int x, int y) {
    State& d = *d_;
    Point from = d.a.position;
    // The position moves even when nothing is painted, as with a null pen or R2_NOP.
    d.a.position = {x, y};
    if (d.PreparePen(false) && from != Point{x, y}) {
        // The dash pattern starts anew with every LineTo; only Polyline carries it from one
        // segment to the next.
        int dash = 0;
        if (d.DrawsPixelLines()) d.PixelLine(from, {x, y}, dash);
        else d.painter.drawLine(from.x, from.y, x, y);
    }
    if (d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::Line);
        r.points = {from, {x, y}};
        r.color = d.PenColor();
        Record(std::move(r));
    }
    return true;
}

bool Dc::Polyline(std::span<const Point> points) {
    State& d = *d_;
    if (points.size() < 2) return false;
    if (d.PreparePen(false)) {
        int dash = 0;
        QPolygon polygon;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Each segment leaves out its end pixel and the next one starts there, so a joint is
            // drawn once, which matters under XOR. The very last point stays undrawn. The current
            // position is neither used nor changed.
            if (d.DrawsPixelLines() && i > 0) d.PixelLine(points[i - 1], points[i], dash);
            polygon << QPoint(points[i].x, points[i].y);
        }
        if (!d.DrawsPixelLines()) d.painter.drawPolyline(polygon);
    }
    if (d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::Polyline);
        r.points.assign(points.begin(), points.end());
        r.color = d.PenColor();
        Record(std::move(r));
    }
    return true;
}

bool Dc::Polygon(std::span<const Point> points) {
    State& d = *d_;
    if (points.size() < 2) return false;
    if (d.PreparePen(true)) {
        QPolygon polygon;
        for (Point p : points) polygon << QPoint(p.x, p.y);
        // With the odd-even rule, areas enclosed twice stay empty, such as the middle of a
        // five-pointed star drawn in one stroke.
        d.painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    if (d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::Polygon);
        r.points.assign(points.begin(), points.end());
        r.color = d.PenColor();
        r.fillColor = d.BrushColor();
        Record(std::move(r));
    }
    return true;
}

bool Dc::Rectangle(const Rect& rect) {
    State& d = *d_;
    Rect r = rect;
    // Corners given in the wrong order are swapped, so the sizes below are not negative.
    r.Normalize();
    bool pen = d.a.logPen.style != PS_NULL;
    // No brush is given to the painter, since the inside is filled separately below.
    if (d.PreparePen(false) && !r.IsEmpty()) {
        // For a rectangle from 0 to 10 the outline lies on pixels 0 and 9 and the fill covers 1 to
        // 8. Without a pen the fill covers 0 to 8, so the last row and column stay free.
        if (!d.a.brushValue.IsNull()) {
            // The fill stays inside the outline so XOR drawing touches each pixel once.
            Rect inner = pen ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}
                             : Rect{r.left, r.top, r.right - 1, r.bottom - 1};
            if (!inner.IsEmpty()) d.painter.fillRect(ToQRect(inner), d.CurrentQBrush());
        }
        // Qt draws an outline one pixel beyond the given width and height, so both are reduced by
        // 1 to keep it inside the rectangle.
        if (pen) d.painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    if (d.recording) {
        DrawRecord rec = d.MakeRecord(DrawRecord::Rect);
        rec.rect = r;
        rec.color = d.PenColor();
        rec.fillColor = d.BrushColor();
        Record(std::move(rec));
    }
    return true;
}

bool Dc::Ellipse(const Rect& rect) {
    State& d = *d_;
    Rect r = rect;
    r.Normalize();
    // Here the painter fills and outlines in one call. The size is reduced by 1 for the same
    // reason as in Rectangle.
    if (d.PreparePen(true) && !r.IsEmpty()) d.painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    if (d.recording) {
        DrawRecord rec = d.MakeRecord(DrawRecord::Ellipse);
        rec.rect = r;
        rec.color = d.PenColor();
        rec.fillColor = d.BrushColor();
        Record(std::move(rec));
    }
    return true;
}

void Dc::FillRect(const Rect& rect, const Brush& brush) {
    // A null brush neither paints nor records.
    if (brush.IsNull()) return;
    d_->Fill(rect, brush.GetColor());
    if (d_->recording) {
        DrawRecord r = d_->MakeRecord(DrawRecord::Fill);
        r.rect = rect;
        r.color = brush.GetColor();
        Record(std::move(r));
    }
}

void Dc::FillSolidRect(const Rect& rect, Color color) {
    // The colour stays behind as the background colour, so later opaque text is drawn on it;
    // callers that need the old one must set it again.
    d_->a.bkColor = color;
    d_->Fill(rect, color);
    if (d_->recording) {
        DrawRecord r = d_->MakeRecord(DrawRecord::Fill);
        r.rect = rect;
        r.color = color;
        Record(std::move(r));
    }
}

void Dc::FrameRect(const Rect& rect, const Brush& brush) {
    State& d = *d_;
    if (brush.IsNull() || rect.IsEmpty()) return;
    Color c = brush.GetColor();
    // Four strips one unit thick, all inside the rectangle. They overlap at the corners, which
    // does no harm because Fill copies a colour and does not combine it.
    d.Fill({rect.left, rect.top, rect.right, rect.top + 1}, c);
    d.Fill({rect.left, rect.bottom - 1, rect.right, rect.bottom}, c);
    d.Fill({rect.left, rect.top, rect.left + 1, rect.bottom}, c);
    d.Fill({rect.right - 1, rect.top, rect.right, rect.bottom}, c);
    if (d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::Frame);
        r.rect = rect;
        r.color = c;
        Record(std::move(r));
    }
}

void Dc::Draw3dRect(const Rect& rect, Color topLeft, Color bottomRight) {
    int x = rect.left, y = rect.top, cx = rect.Width(), cy = rect.Height();
    // The two light strips stop one pixel short, so the top-right and bottom-left corners belong
    // to bottomRight. For a width of 10 the top strip covers 0 to 8 and the right strip covers
    // column 9 in full height.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

void Dc::InvertRect(const Rect& rect) {
    State& d = *d_;
    if (d.painter.isActive() && !rect.IsEmpty()) {
        // This mode inverts the destination and ignores the source colour, so black is only there
        // to name one. Inverting the same rectangle twice restores it.
        d.painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        d.painter.fillRect(ToQRect(rect), Qt::black);
    }
    if (d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::Invert);
        r.rect = rect;
        Record(std::move(r));
    }
}

void Dc::DrawFocusRect(const Rect& rect) {
    State& d = *d_;
    if (d.painter.isActive() && !rect.IsEmpty()) {
        // Every other pixel of the outline, counted from the top-left corner.
        QPolygon dots;
        auto add = [&](int x, int y) {
            // Only pixels whose distances from the left and top add up to an even number are
            // taken, so the dots alternate evenly around the corners.
            if (((x - rect.left) + (y - rect.top)) % 2 == 0) dots << QPoint(x, y);
        };
        for (int x = rect.left; x < rect.right; ++x) {
            add(x, rect.top);
            // In a rectangle one pixel high both edges are the same row; adding it twice could
            // invert its pixels back again. The test for one column below serves the same end.
            if (rect.bottom - 1 > rect.top) add(x, rect.bottom - 1);
        }
        // Starts and ends one row inside, because the corners were already added with the top and
        // bottom edges.
        for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
            add(rect.left, y);
            if (rect.right - 1 > rect.left) add(rect.right - 1, y);
        }
        // Inversion means that drawing the same focus rectangle again removes it.
        d.painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        QPen pen(Qt::black);
        pen.setCosmetic(true);
        pen.setWidth(1);
        d.painter.setPen(pen);
        d.painter.drawPoints(dots);
    }
    if (d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::FocusRect);
        r.rect = rect;
        Record(std::move(r));
    }
}

Color Dc::SetPixel(int x, int y, Color color) {
    // Painted as a one-unit rectangle, so it follows the clip and mapping like other fills. The
    // requested colour is returned whether or not the pixel was visible.
    d_->Fill({x, y, x + 1, y + 1}, color);
    if (d_->recording) {
        DrawRecord r = d_->MakeRecord(DrawRecord::Pixel);
        r.points = {{x, y}};
        r.rect = {x, y, x + 1, y + 1};
        r.color = color;
        Record(std::move(r));
    }
    return color;
}

Color Dc::GetPixel(int x, int y) const {
    Point p{x, y};
    // The image knows nothing of the mapping, so the point is converted to device pixels first.
    // The bounds test must come before the scan line is read, and points outside the surface or
    // the clip give kNoColor.
    LPtoDP(&p);
    const QImage& image = d_->image;
    if (p.x < 0 || p.y < 0 || p.x >= image.width() || p.y >= image.height()) return kNoColor;
    if (d_->a.clip && !d_->a.clip->Contains(p)) return kNoColor;
    return FromPixel(reinterpret_cast<const std::uint32_t*>(image.constScanLine(p.y))[p.x]);
}

int Dc::IntersectClipRect(const Rect& rect) {
    Rect device = rect;
    // The clip is converted now and kept in device pixels, so later changes of the mapping do not
    // move it.
    LPtoDP(device);
    // A negative scale swaps the corners, so they are put in order before intersecting.
    device.Normalize();
    // Without a clip the whole surface is the starting point. Repeated calls can only make the
    // area smaller; SelectClipRect widens it again.
    Rect current = d_->a.clip.value_or(Rect{0, 0, d_->image.width(), d_->image.height()});
    d_->a.clip = current.Intersect(device);
    d_->ApplyGeometry();
    return d_->a.clip->IsEmpty() ? NULLREGION : SIMPLEREGION;
}

// Replaces the clip instead of narrowing it and takes device coordinates, unlike
// IntersectClipRect. Null removes the clip altogether.
int Dc::SelectClipRect(const Rect* deviceRect) {
    if (deviceRect) {
        Rect r = *deviceRect;
        r.Normalize();
        d_->a.clip = r;
    } else {
        d_->a.clip.reset();
    }
    d_->ApplyGeometry();
    return d_->a.clip && d_->a.clip->IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int Dc::GetClipBox(Rect& out) const {
    Rect surface{0, 0, d_->image.width(), d_->image.height()};
    // SelectClipRect may set a clip larger than the surface, so it is cut to the surface here. The
    // result is given in logical coordinates, but whether it is empty is judged in device pixels.
    Rect device = d_->a.clip ? d_->a.clip->Intersect(surface) : surface;
    out = device;
    DPtoLP(out);
    out.Normalize();
    return device.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int Dc::SaveDC() {
    d_->saved.push_back(d_->a);
    // The returned number is the depth counted from 1, which RestoreDC accepts as its argument.
    return int(d_->saved.size());
}

bool Dc::RestoreDC(int saved) {
    int depth = int(d_->saved.size());
    // A negative number counts back from the latest save: at depth 3, -1 means level 3 and -2
    // means level 2. Zero and levels that do not exist are refused below.
    int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth) return false;
    d_->a = d_->saved[std::size_t(target - 1)];
    // The restored level is removed along with all later ones, so each save can be restored once.
    // Restoring level 1 empties the stack.
    d_->saved.resize(std::size_t(target - 1));
    // The painter still has the clip and transform from before, so they must be set from the
    // restored attributes.
    d_->ApplyGeometry();
    return true;
}

bool Dc::BitBlt(int x, int y, int width, int height, const Dc* source, int sx, int sy, std::uint32_t rop) {
    return StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

bool Dc::StretchBlt(int x, int y, int width, int height, const Dc* source, int sx, int sy, int sourceWidth,
                    int sourceHeight, std::uint32_t rop) {
    State& d = *d_;
    if (!d.painter.isActive()) return false;
    QRect target(x, y, width, height);
    bool done = true;
    if (rop == PATCOPY) {
        // A null brush paints nothing, but the call still counts as done and is recorded.
        if (!d.a.brushValue.IsNull()) d.Fill(FromQRect(target), d.a.brushValue.GetColor());
    } else if (rop == BLACKNESS || rop == WHITENESS) {
        d.Fill(FromQRect(target), rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
    } else if (rop == DSTINVERT) {
        d.painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        d.painter.fillRect(target, Qt::black);
    } else if (auto mode = ModeOfBlt(rop); mode && source) {
        Rect from{sx, sy, sx + sourceWidth, sy + sourceHeight};
        // The source rectangle is in the source's logical coordinates and goes through its own
        // mapping, while the painter maps the target. Under a negative scale the corners come out
        // swapped, hence the Normalize.
        source->LPtoDP(from);
        from.Normalize();
        // A copy, so a transfer within one surface reads the pixels as they were.
        QImage pixels = source->d_->image.copy(ToQRect(from));
        d.painter.setCompositionMode(*mode);
        d.painter.drawImage(target, pixels);
    } else {
        // Reached for an operation that is not supported or one that lacks its source; nothing is
        // painted or recorded.
        done = false;
    }
    if (done && d.recording) {
        DrawRecord r = d.MakeRecord(DrawRecord::Blt);
        r.rect = FromQRect(target);
        Record(std::move(r));
    }
    return done;
}

// The new context takes over only the printing state and resolution; fonts, colours and mapping
// start at their defaults. Its surface is one pixel until a bitmap is selected, so that selection
// has to come before drawing.
std::unique_ptr<Dc> Dc::CreateCompatibleDc() const {
    std::unique_ptr<Dc> dc(new Dc());
    dc->d_->memory = true;
    dc->d_->printing = d_->printing;
    dc->d_->dotsPerInch = d_->dotsPerInch;
    return dc;
}

int Dc::SetMapMode(int mode) {
    // Other modes are refused with 0. Extents survive a change to MM_TEXT, where Transform does
    // not use them, and count again when a scaling mode returns.
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return 0;
    int previous = std::exchange(d_->a.mapMode, mode);
    d_->ApplyGeometry();
    return previous;
}
int Dc::GetMapMode() const { return d_->a.mapMode; }

Point Dc::SetWindowOrg(int x, int y) {
    Point previous = std::exchange(d_->a.windowOrg, Point{x, y});
    d_->ApplyGeometry();
    return previous;
}
Size Dc::SetWindowExt(int cx, int cy) {
    Size previous = d_->a.windowExt;
    // Extents are accepted only in a scaling mode, so SetMapMode has to be called first. A zero is
    // refused because the scale is a quotient of the extents. The previous extent is returned in
    // either case, so the result does not show a refusal.
    if (cx == 0 || cy == 0 || d_->a.mapMode == MM_TEXT) return previous;
    d_->a.windowExt = {cx, cy};
    d_->ApplyGeometry();
    return previous;
}
Point Dc::SetViewportOrg(int x, int y) {
    Point previous = std::exchange(d_->a.viewportOrg, Point{x, y});
    d_->ApplyGeometry();
    return previous;
}
Size Dc::SetViewportExt(int cx, int cy) {
    Size previous = d_->a.viewportExt;
    if (cx == 0 || cy == 0 || d_->a.mapMode == MM_TEXT) return previous;
    d_->a.viewportExt = {cx, cy};
    d_->ApplyGeometry();
    return previous;
}
Point Dc::GetWindowOrg() const { return d_->a.windowOrg; }
Size Dc::GetWindowExt() const { return d_->a.windowExt; }
Point Dc::GetViewportOrg() const { return d_->a.viewportOrg; }
Size Dc::GetViewportExt() const { return d_->a.viewportExt; }

void Dc::LPtoDP(Point* points, int count) const {
    QTransform t = d_->Transform();
    for (int i = 0; i < count; ++i) {
        QPointF p = t.map(QPointF(points[i].x, points[i].y));
        // Rounded to the nearest pixel and not cut off, with halves going away from zero: at a
        // scale of 1.5, logical 3 becomes 4.5 and then 5.
        points[i] = {int(std::lround(p.x())), int(std::lround(p.y()))};
    }
}

void Dc::LPtoDP(Rect& rect) const {
    // Only two corners are mapped, which is enough because the transform never rotates. A negative
    // scale leaves them swapped, and callers that need an ordered rectangle normalize it.
    Point corners[2] = {rect.TopLeft(), rect.BottomRight()};
    LPtoDP(corners, 2);
    rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void Dc::DPtoLP(Point* points, int count) const {
    // Rounding may lose detail on the way back: at a scale of 2, device 5 becomes 2.5 and then
    // logical 3, which maps to device 6.
    QTransform t = d_->Transform().inverted();
    for (int i = 0; i < count; ++i) {
        QPointF p = t.map(QPointF(points[i].x, points[i].y));
        points[i] = {int(std::lround(p.x())), int(std::lround(p.y()))};
    }
}

void Dc::DPtoLP(Rect& rect) const {
    Point corners[2] = {rect.TopLeft(), rect.BottomRight()};
    DPtoLP(corners, 2);
    rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

bool Dc::IsPrinting() const { return d_->printing; }

int Dc::GetDeviceCaps(int index) const {
    switch (index) {
        case LOGPIXELSX:
        // Both directions share the one resolution set by SetPrinting, 96 by default. The sizes
        // are those of the attached surface, so in a memory context they change with the selected
        // bitmap.
        case LOGPIXELSY: return d_->dotsPerInch;
        case HORZRES: return d_->image.width();
        case VERTRES: return d_->image.height();
        default: return 0;
    }
}

Size Dc::GetSurfaceSize() const { return {d_->image.width(), d_->image.height()}; }

}  // namespace platform
