// The library links in both builds and reports the version the header promises.
#include <gtest/gtest.h>
#include <cstring>
#include "ardelix/version.h"

TEST(Library, ReportsHeaderVersion) {
    EXPECT_STREQ(GetLibraryVersion(), ARDELIX_VERSION_TEXT);
}
