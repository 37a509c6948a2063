// main() of the test programs compiled to WebAssembly: leaves out the tests listed in
// NodeSkips.h, printing each with its reason, and ends with one line of counts for
// tests/web/unit.mjs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "NodeSkips.h"

namespace {

// googletest's filter syntax for one pattern: '*' any run of characters, '?' one character.
bool Matches(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') return Matches(pattern + 1, text) || (*text && Matches(pattern, text + 1));
    if (*text == '\0') return false;
    return (*pattern == '?' || *pattern == *text) && Matches(pattern + 1, text + 1);
}

const test::NodeSkip* SkipFor(const std::string& name) {
    for (const auto& skip : test::NODE_SKIPS)
        if (*skip.pattern && Matches(skip.pattern, name.c_str())) return &skip;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto& unit = *::testing::UnitTest::GetInstance();
    int leftOut = 0;
    std::string patterns;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const auto& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const std::string name = std::string(suite.name()) + "." + suite.GetTestInfo(j)->name();
            if (const auto* skip = SkipFor(name)) {
                std::printf("[ LEFT OUT ] %s (under node: %s)\n", name.c_str(), skip->reason);
                ++leftOut;
            }
        }
    }
    for (const auto& skip : test::NODE_SKIPS)
        if (*skip.pattern) patterns += (patterns.empty() ? "" : ":") + std::string(skip.pattern);
    if (!patterns.empty()) {
        std::string filter = GTEST_FLAG_GET(filter);
        filter += (filter.find('-') == std::string::npos ? "-" : ":") + patterns;
        GTEST_FLAG_SET(filter, filter);
    }
    const int result = RUN_ALL_TESTS();
    std::printf("[node] ran=%d passed=%d failed=%d skipped=%d left-out=%d\n", unit.test_to_run_count(),
                unit.successful_test_count(), unit.failed_test_count(), unit.skipped_test_count(), leftOut);
    std::fflush(stdout);
    return result;
}
