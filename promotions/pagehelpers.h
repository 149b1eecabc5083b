#pragma once

// What the promotions' loaders share. They run on background threads, but
// the main connection lives on the UI thread: they clone it there and work
// on the clone.

#include "connection.h"
#include "pagehost.h"
#include "uithread.h"

#include <QString>

#include <memory>

inline std::unique_ptr<qv::SQLConnection> cloneHostConnection(IPageHost &host)
{
    std::unique_ptr<qv::SQLConnection> clone;
    qv::runOnUiThreadBlocking([&] { clone = host.mainConnection().clone(); });
    return clone;
}
