#pragma once

// The login record the server keeps for a registered computer.

#include "baglantiu.h"
#include "connection.h"

#include <QString>

// Copies into `into` what BuyukGetir answers for machineId, opening the
// connection first when it is closed. False, and `into` untouched, when the
// server knows no such computer.
bool ReadLoginRecord(qv::SQLConnection &connection, const QString &machineId, TSonucBilgisi &into);
