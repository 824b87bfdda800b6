#pragma once
// The document of the single-document template: it holds no data and its
// title is always empty, so the caption shows only what the program sets.

#include "platform/View.h"

class CMWClientDoc : public platform::Document {
public:
    void SetTitle(const std::string&) override { platform::Document::SetTitle(""); }
};
