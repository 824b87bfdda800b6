#include "platform/Print.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/Automation.h"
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
    QImage page(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        PrinterDc dc(page, printer.resolution());
        view.OnBeginPrinting(dc);
        view.OnPrepareDC(dc);
        view.OnPrint(dc);
        view.OnEndPrinting(dc);
    }
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    painter.drawImage(0, 0, page);
    return painter.end();
}

}  // namespace platform
