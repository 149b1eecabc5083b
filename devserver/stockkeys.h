#pragma once

#include <QSqlDatabase>
#include <QString>

namespace qv {

// Numbers every item in (ADI, STOKNO) order (STOK.ADISIRA) and refills the
// search key tables STOK_KOD and STOK_KELIME from (key, STOKNO) pairs in
// codeSource (KOD, STOKNO) and wordSource (KELIME, STOKNO). Whoever writes
// STOK calls it afterwards, inside its transaction.
void devFillStockKeys(const QSqlDatabase &db, const QString &codeSource, const QString &wordSource);

} // namespace qv
