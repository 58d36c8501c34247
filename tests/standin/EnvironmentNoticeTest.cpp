// A configuration named in KEL_STANDIN_CONFIG that does not load is said on
// standard error once, at the first platform call, unless a tool has taken
// the outcome to say it in its own words. This program runs with the
// variable naming /dev/zero; each case runs in a child of its own, forked
// before any platform call.
#include "KelDeploy.h"
#include "KelStandinControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kWhy[] = "/dev/zero:1: line longer than the limit of 65536 bytes";

TEST(EnvironmentNoticeTest, AFileThatDoesNotLoadIsSaidOnceAtTheFirstPlatformCall) {
    EXPECT_EXIT(
        {
            std::fputs("loaded\n", stderr);
            KelDeployManagerSecurityManager::instance();
            KelDeployManagerCache::getKelDeployManagerCache();
            std::fputs("called\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        std::string("^loaded\nstand-in platform: KEL_STANDIN_CONFIG: ") + kWhy + "\ncalled\n$");
}

TEST(EnvironmentNoticeTest, AToolThatTakesTheOutcomeIsLeftToSayIt) {
    EXPECT_EXIT(
        {
            const kelstandin::EnvironmentConfig config = kelstandin::takeEnvironmentConfig();
            KelDeployManagerSecurityManager::instance();
            std::exit(config.named && config.path == "/dev/zero" && config.error == kWhy ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
