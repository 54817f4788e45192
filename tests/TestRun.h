#pragma once
// Every test program ends through runAllTests(): a run that skipped cases and failed none exits
// with kSkippedExitCode, which freight_add_test hands to ctest as SKIP_RETURN_CODE, so skipped
// cases show as skipped instead of passed. Any failure still exits 1, skips or not.

#include <gtest/gtest.h>

namespace freight_test {

inline constexpr int kSkippedExitCode = 77;

inline int runAllTests() {
    const int rc = RUN_ALL_TESTS();
    if (rc != 0) return rc;
    return ::testing::UnitTest::GetInstance()->skipped_test_count() > 0 ? kSkippedExitCode : 0;
}

}  // namespace freight_test
