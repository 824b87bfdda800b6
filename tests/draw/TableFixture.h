#pragma once
// A working folder whose colour scheme gives every colour identifier a colour
// of its own (identifier i -> RGB(i, 2i, 255 - i)), so a test can tell from a
// drawn colour which identifier it came from.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/DrawRecord.h"
#include "platform/Files.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

class TableFixture : public ::testing::Test {
protected:
    static constexpr int kColorIds = 100;

    void SetUp() override {
        previous_ = platform::WorkingFolder();
        std::string pattern = (std::filesystem::temp_directory_path() / "mw-table-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ASSERT_TRUE(platform::SetWorkingFolder(folder_));
        std::ofstream out(platform::NativePath("default.clr"), std::ios::binary);
        for (std::uint32_t id = 1; id <= kColorIds; ++id) {
            const std::uint32_t record[2] = {id, platform::RGB(int(id), int(2 * id), int(255 - id))};
            out.write(reinterpret_cast<const char*>(record), sizeof record);
        }
        out.close();
        ResetSysResources();
    }
    void TearDown() override {
        TheSysControl().Clear();
        platform::SetWorkingFolder(previous_);
        std::filesystem::remove_all(folder_);
    }

    using Records = std::vector<platform::DrawRecord>;

    // The first text record drawn with exactly this text, or null.
    static const platform::DrawRecord* FindText(const Records& records, const std::string& text) {
        for (const platform::DrawRecord& r : records)
            if (r.kind == platform::DrawRecord::Text && r.text == text) return &r;
        return nullptr;
    }
    static Records RecordsOf(const Records& records, platform::DrawRecord::Kind kind) {
        Records out;
        for (const platform::DrawRecord& r : records)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

    std::string previous_;
    std::string folder_;
};
