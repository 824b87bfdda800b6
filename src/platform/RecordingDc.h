#pragma once
// A device context for tests: it draws for real onto an image of its own and
// logs every text line, line, shape, fill, frame, pixel and block transfer
// with the colours and font in effect, so a test can assert what was drawn.

#include <string>
#include <vector>

#include "platform/Dc.h"
#include "platform/DrawRecord.h"

namespace platform {

class RecordingDc : public Dc {
public:
    explicit RecordingDc(int width = 800, int height = 600);

    const std::vector<DrawRecord>& Records() const { return records_; }
    // The records of one kind, in drawing order.
    std::vector<DrawRecord> RecordsOf(DrawRecord::Kind kind) const;
    // The texts drawn, in drawing order (one per line drawn).
    std::vector<std::string> Texts() const;
    void Clear() { records_.clear(); }

protected:
    void Record(DrawRecord&& record) override { records_.push_back(std::move(record)); }

private:
    std::vector<std::uint32_t> pixels_;
    std::vector<DrawRecord> records_;
};

}  // namespace platform
