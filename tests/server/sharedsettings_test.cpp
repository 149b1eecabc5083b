/*
 * Checks that the shared server settings start empty and that ClientVersion is 4.
 */
#include "sharedsettings.h"

#include <gtest/gtest.h>

TEST(SharedSettings, StartEmptyAndVersionIsFour)
{
    EXPECT_TRUE(ServerHostName.isEmpty());
    EXPECT_TRUE(PictureUrlBase.isEmpty());
    EXPECT_TRUE(WebSiteBase.isEmpty());
    EXPECT_EQ(ClientVersion, 4);
}
