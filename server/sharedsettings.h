#pragma once

// Settings every window reads, fixed in the program; the login window fills
// the addresses from the build's configuration, they are empty until then.

#include <QString>

extern QString ServerHostName;
extern QString PictureUrlBase;
extern QString WebSiteBase;
inline constexpr int ClientVersion = 4;
