#pragma once

// Every call of the saved lists' store once, by name, for the tests that
// expect each of them to fail the same way.

#include "savedlists.h"

#include <QDir>

#include <functional>
#include <utility>
#include <vector>

inline std::vector<std::pair<const char *, std::function<void()>>> everyStoreCall(
    SavedLists &store, const SavedListOwner &owner, const QDir &dir)
{
    return {
        {"lists",
         [&store, owner] {
             store.lists(owner);
         }},
        {"save",
         [&store, owner] {
             store.save(owner, QStringLiteral("A"), {{QStringLiteral("P"), 1, {}}});
         }},
        {"load",
         [&store] {
             store.load(1);
         }},
        {"rename",
         [&store] {
             store.rename(1, QStringLiteral("B"));
         }},
        {"remove",
         [&store] {
             store.remove(1);
         }},
        {"export",
         [&store, dir] {
             store.exportXlsx(1, dir.filePath(QStringLiteral("x.xlsx")));
         }},
    };
}
