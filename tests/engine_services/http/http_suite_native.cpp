// The HTTP suite over libcurl: each case a test, against the server whose address run_http_suite.py hands over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "http_cases.h"

namespace {

// Turns each name from caseNames() into one gtest case: the name is both the test's parameter and
// its suffix, the body ticks a Run until it ends, and the Run's Result becomes a skip, a pass or a
// failure with its detail.
class HttpSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(HttpSuite, OverLibcurl) {
    const char* server = std::getenv("PORCAMO_HTTP_SUITE_SERVER");
    // Stops here because Run takes the address as a std::string, which must not be built from a
    // null pointer.
    ASSERT_TRUE(server && *server) << "no server: run this through run_http_suite.py --native";
    http_suite::Run run(GetParam(), server, http_suite::Backend::curl);
    while (run.tick()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const http_suite::Result& r = run.result();
    if (r.outcome == http_suite::Result::Outcome::skipped) GTEST_SKIP() << r.detail;
    EXPECT_TRUE(r.outcome == http_suite::Result::Outcome::passed) << r.detail;
}

// gtest accepts only letters, digits and underscores here and wants no duplicates, so the case
// names must keep to that.
std::string caseName(const ::testing::TestParamInfo<std::string>& param) { return param.param; }

INSTANTIATE_TEST_SUITE_P(Cases, HttpSuite, ::testing::ValuesIn(http_suite::caseNames()), caseName);

}  // namespace
