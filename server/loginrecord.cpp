#include "loginrecord.h"

#include "proxim.h"

bool ReadLoginRecord(qv::SQLConnection &connection, const QString &machineId, TSonucBilgisi &into)
{
    if (!connection.connected())
        connection.open();
    TServerMethods1Client proxy(connection.DBXConnection_());
    // The answer belongs to the proxy: copied out before it goes.
    const TSonucBilgisi *answer = proxy.BuyukGetir(machineId);
    if (!answer)
        return false;
    into.Kopyala(*answer);
    return true;
}
