/*
 * Builds a scratch path from process id, suite and test name, so tests in parallel processes do
 * not share files; PathOf only joins names and creates nothing.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// A folder of its own for each test's files, removed afterwards.
class FirmwareFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("qvx-firmware-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        // Clears leftovers of a run that ended before TearDown, as process ids get reused.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};
