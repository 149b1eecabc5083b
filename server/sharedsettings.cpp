/*
 * Holds the process-wide server and web addresses declared in sharedsettings.h.
 */
#include "sharedsettings.h"

QString ServerHostName;
QString PictureUrlBase;
QString WebSiteBase;
