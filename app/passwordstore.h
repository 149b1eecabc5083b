#pragma once

// The remembered password lives in the operating system's credential store
// (Secret Service on Linux, Credential Manager on Windows), never in a file
// of ours. There is one entry for the program, service "Quorvel B2B" and key
// "hatirlanan-sifre": ayar.ini's "isim" tells whose it is, so a new name
// overwrites it and no password of an earlier user is left behind.
//
// Each call runs the store's job to its end in a local event loop on the
// calling (UI) thread: the windows keep painting, user input waits.

#include <QString>

#include <optional>

namespace qv {

// False when the program was built without a credential store; it then
// remembers no password at all.
bool PasswordStoreBuilt();

// The stored password; nothing when none is stored or the store cannot be
// reached.
std::optional<QString> ReadRememberedPassword();
// False when the store could not take it.
bool StoreRememberedPassword(const QString &password);
// False when the store could not be reached; no entry is not a failure.
bool ForgetRememberedPassword();

} // namespace qv
