#pragma once
// Printing a view on one page: through the print dialog, or, under
// automation, to the PDF file the test names. The printer context maps 100
// logical units to an inch once the view prepares it (anisotropic mapping
// with the printer's dots per inch as the viewport extent).

namespace platform {

class View;

// The resolution of the printed page image.
constexpr int kPrintDotsPerInch = 150;

// Runs the view's printing hooks on a printer context and sends the page
// out; false when the dialog was cancelled or the output could not be made.
bool PrintView(View& view);

}  // namespace platform
