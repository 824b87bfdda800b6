/*
 * Gives each test its own temporary working folder and puts the shared state back afterwards.
 * SetUp remembers the previous folder and moves into a new one; TearDown resets the automation and
 * the global heading sets, then returns to the previous folder before it deletes the temporary
 * one.
 */
#pragma once
// A fresh working folder with a km.cfg holding the given [抬头] lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Automation.h"
#include "platform/Files.h"
#include "resource/ProfileHelpers.h"
#include "tables/HeadingFields.h"

class HeadingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::WorkingFolder();
        std::string pattern = (std::filesystem::temp_directory_path() / "mw-heading-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ASSERT_TRUE(platform::SetWorkingFolder(folder_));
    }
    void TearDown() override {
        platform::Automation::Reset();
        platform::Automation::SetEnabled(false);
        HeadingSets() = HeadingSetList{};
        platform::SetWorkingFolder(previous_);
        std::filesystem::remove_all(folder_);
    }

    // The lines given must end with \r\n, or the [其他] header would join the last of them. The
    // stream is a temporary, so the file is closed on return.
    static void WriteSettings(const std::string& headingLines) {
        std::ofstream(platform::NativePath(kSettingsFile), std::ios::binary)
            << "[Setup]\r\nx=1\r\n[抬头]\r\n" << headingLines << "[其他]\r\ny=2\r\n";
    }
    static std::string StoredSet(const std::string& name) {
        std::string value = "(none)";
        ReadProfileString(kHeadingSection, name, value);
        return value;
    }

    std::string previous_;
    std::string folder_;
};
