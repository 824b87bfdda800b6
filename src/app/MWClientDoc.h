#pragma once
// The document of the single-document template: it holds no data and its
// title is always empty, so the caption shows only what the program sets.

#include <string>

#include "platform/Files.h"
#include "platform/View.h"

class CMWClientDoc : public platform::Document {
public:
    void SetTitle(const std::string&) override { platform::Document::SetTitle(""); }

    // A new document: it forgets the file it was opened from.
    void OnNewDocument() {
        path_.clear();
        SetTitle("");
    }
    // Opening a file: with no data there is nothing to read, but a file that
    // cannot be opened for reading is refused, and the document keeps the
    // file it had.
    bool OnOpenDocument(const std::string& path) {
        if (!platform::OpenShared(path, "rb", platform::SH_DENYWR)) return false;
        path_ = path;
        SetTitle(path);
        return true;
    }
    // The file the document was opened from; empty for a new one.
    const std::string& PathName() const { return path_; }

private:
    std::string path_;
};
