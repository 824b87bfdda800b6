/*
 * Prints a view page by page: the view draws on an image, and the image is then painted onto the
 * printer. The output is chosen first, then OnBeginPrinting runs once, OnPrepareDC and OnPrint run
 * for the pages, and OnEndPrinting closes the job. One PrintInfo lives through the whole loop, so
 * what the view sets in it carries over to the next page.
 */
#include "platform/Print.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/Automation.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/ImageDc.h"
#include "platform/View.h"

namespace platform {

namespace {

// A page of the printer as an image the view draws on.
class PrinterDc : public ImageDc {
public:
    PrinterDc(QImage& page, int dotsPerInch) : ImageDc(page) { SetPrinting(true, dotsPerInch); }
};

// Asks where the page goes: false when the user or the test cancels.
bool ChooseOutput(QPrinter& printer, View& view) {
    // The outer value tells whether automation answers at all, the inner one whether it names a
    // file or cancels.
    if (auto answer = Automation::Print()) {
        if (!*answer) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(NativePath(**answer)));
        return true;
    }
    QPrintDialog dialog(&printer, view.Widget());
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool PrintView(View& view) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(kPrintDotsPerInch);
    if (!ChooseOutput(printer, view)) return false;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // At least one pixel each way, so the images below are never null.
    const QSize size = area.size().expandedTo(QSize(1, 1));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The begin and end hooks get a context of their own over a scratch image that is never
    // printed.
    QImage first(size, QImage::Format_RGB32);
    first.fill(Qt::white);
    PrinterDc jobDc(first, printer.resolution());
    view.OnBeginPrinting(jobDc);
    PrintInfo info;
    for (info.currentPage = 1; info.currentPage <= info.maxPage; ++info.currentPage) {
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        PrinterDc dc(page, printer.resolution());
        view.OnPrepareDC(dc, &info);
        // The view ends the job here, before a page is started, so no blank sheet follows the last
        // one.
        if (!info.continuePrinting) break;
        Rect printRect{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
        // The device size goes through the mapping the view has just set, so this must follow
        // OnPrepareDC. Normalize then orders the edges in case an axis is flipped.
        dc.DPtoLP(printRect);
        printRect.Normalize();
        info.printRect = printRect;
        view.OnPrint(dc, &info);
        // The painter's begin already opened page 1, so a new page is asked for from page 2 on.
        if (info.currentPage > 1 && !printer.newPage()) break;
        painter.drawImage(0, 0, page);
    }
    view.OnEndPrinting(jobDc);
    return painter.end();
}

}  // namespace platform
