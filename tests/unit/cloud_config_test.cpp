// The cloud constants of the program as the normal build fixes them. Only a build configured for the
// end-to-end cloud test may trust a CA file of its own or wait less for the browser.
#include "cloud/cloud_config.hpp"

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

TEST(CloudConfig, TheNormalBuildTrustsTheSystemStoreAndWaitsFiveMinutesForTheBrowser) {
    const CloudConfig config = built_in_cloud_config();
    EXPECT_EQ(config.ca_file, "");
    EXPECT_EQ(config.redirect_timeout, std::chrono::seconds(300));
}

} // namespace
} // namespace quorvel::cloud
