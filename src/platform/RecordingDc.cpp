/*
 * Draws onto a pixel buffer it owns while logging each draw record, which tests read back filtered
 * by kind or as plain texts.
 */
#include "platform/RecordingDc.h"

#include <algorithm>

namespace platform {

RecordingDc::RecordingDc(int width, int height) {
    // Keeps pixels_ non-empty: a width of 0 or -5 becomes 1.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // A white page, as a freshly painted window background would be.
    pixels_.assign(std::size_t(width) * std::size_t(height), 0xFFFFFFFFu);
    // The surface points into pixels_, so resizing the vector later would leave it dangling.
    AttachSurface(pixels_.data(), width, height, width * 4);
    SetRecording(true);
}

std::vector<DrawRecord> RecordingDc::RecordsOf(DrawRecord::Kind kind) const {
    std::vector<DrawRecord> out;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(out),
                 [kind](const DrawRecord& r) { return r.kind == kind; });
    return out;
}

std::vector<std::string> RecordingDc::Texts() const {
    std::vector<std::string> out;
    for (const DrawRecord& r : records_)
        if (r.kind == DrawRecord::Text) out.push_back(r.text);
    return out;
}

}  // namespace platform
