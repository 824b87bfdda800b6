#pragma once
// Printing a view: through the print dialog, or, under automation, to the
// PDF file the test names. The printer context maps 100 logical units to an
// inch once the view prepares it (anisotropic mapping with the printer's dots
// per inch as the viewport extent). A view prints as many pages as it keeps
// the continue flag of the print information set for.

#include "platform/Types.h"

namespace platform {

class View;

// What the print loop tells the view about the page it prints.
struct PrintInfo {
    static constexpr int kUnknownMaxPage = 0xFFFF;
    int currentPage = 1;            // counted from 1
    int maxPage = kUnknownMaxPage;  // the document's length when the view knows it
    bool continuePrinting = true;   // cleared by the view after its last page
    Rect printRect;                 // the page's printable area, logical units
};

// The resolution of the printed page image.
constexpr int kPrintDotsPerInch = 150;

// Runs the view's printing hooks on a printer context and sends the page
// out; false when the dialog was cancelled or the output could not be made.
bool PrintView(View& view);

}  // namespace platform
