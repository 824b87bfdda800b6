/*
 * Makes the two news windows for the run, passes a departing page on to both, and on destruction
 * takes down whichever window still exists before its object goes.
 */
#include "news/NewsState.h"

#include "news/NewsWindows.h"

CNewsState::CNewsState() = default;

CNewsState::~CNewsState() {
    if (html_ && html_->IsWindow()) html_->DestroyWindow();
    if (text_ && text_->IsWindow()) text_->DestroyWindow();
}

void CNewsState::CreateWindows(platform::Wnd* parent) {
    // Both dialogs are built from these templates.
    RegisterNewsDialogTemplates();
    text_ = std::make_unique<CNewsTextDlg>(parent);
    text_->Create(false);
    html_ = std::make_unique<CNewsHtmlDlg>(parent);
    html_->Create(false);
}

void CNewsState::ForgetPage(const CNewsPageView* page) {
    if (html_) html_->ForgetOwner(page);
    if (text_) text_->ForgetOwner(page);
}
