// The main of every test program. CTest runs a group of a suite's tests in
// one process (cmake/QvxTestGroups.cmake): a group whose every test skipped
// itself ends with kSkippedCode, which CTest reports as skipped; a group
// with a failure fails, whatever else it skipped.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
constexpr int kSkippedCode = 77;
}

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (result == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count())
        return kSkippedCode;
    return result;
}
