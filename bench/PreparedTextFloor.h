#pragma once
// The floor text painting is measured against: the texts a painting drew,
// each prepared once as a QStaticText in the table's font and then drawn at
// its place in its colour, with nothing else drawn. Also the bare route: the
// same texts through QPainter::drawText, converted once but shaped per call.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QString>

#include <vector>

#include "platform/Codec.h"
#include "platform/DrawRecord.h"
#include "platform/ImageDc.h"

class PreparedTextFloor {
public:
    PreparedTextFloor(const std::vector<platform::DrawRecord>& records, const platform::LogFont& font)
        : font_(platform::ToQFont(font)) {
        const int ascent = QFontMetrics(font_).ascent();
        for (const platform::DrawRecord& r : records) {
            if (r.kind != platform::DrawRecord::Text) continue;
            Cell cell;
            cell.unicode = QString::fromStdU16String(platform::GbkToUtf16(r.text));
            cell.glyphs = QStaticText(cell.unicode);
            cell.glyphs.setTextFormat(Qt::PlainText);
            cell.glyphs.prepare(QTransform(), font_);
            cell.color = platform::ToQColor(r.color);
            cell.topLeft = QPoint(r.rect.left, r.rect.top);
            cell.baseline = QPoint(r.rect.left, r.rect.top + ascent);
            cells_.push_back(std::move(cell));
        }
    }

    void DrawPrepared(QImage& image) const {
        QPainter painter(&image);
        painter.setFont(font_);
        for (const Cell& cell : cells_) {
            painter.setPen(cell.color);
            painter.drawStaticText(cell.topLeft, cell.glyphs);
        }
    }

    void DrawBare(QImage& image) const {
        QPainter painter(&image);
        painter.setFont(font_);
        for (const Cell& cell : cells_) {
            painter.setPen(cell.color);
            painter.drawText(cell.baseline, cell.unicode);
        }
    }

    std::size_t Size() const { return cells_.size(); }
    const QFont& Font() const { return font_; }

private:
    struct Cell {
        QString unicode;     // the text as drawn
        QStaticText glyphs;  // shaped once
        QColor color;
        QPoint topLeft;      // of the line's box
        QPoint baseline;     // where drawText takes it
    };
    QFont font_;
    std::vector<Cell> cells_;
};
