/*
 * Passes IDD_ABOUT to the base dialog, then registers the dialog templates.
 */
#include "session/AboutSysDlg.h"

#include "resource/DialogTemplates.h"

CAboutSysDlg::CAboutSysDlg(platform::Wnd* parent) : Dialog(IDD_ABOUT, parent) { RegisterDialogTemplates(); }
