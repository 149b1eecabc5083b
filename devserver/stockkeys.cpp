#include "stockkeys.h"

#include "sqlutil.h"

namespace qv {

void devFillStockKeys(const QSqlDatabase &db, const QString &codeSource, const QString &wordSource)
{
    // Cleared first: the unique index would reject a number still held by
    // another item while the rows are renumbered one by one.
    devExec(db, QStringLiteral("UPDATE STOK SET ADISIRA = NULL"));
    devExec(db,
            QStringLiteral("UPDATE STOK SET ADISIRA = o.N FROM (SELECT STOKNO, "
                           "ROW_NUMBER() OVER (ORDER BY ADI, STOKNO) AS N FROM STOK) o "
                           "WHERE o.STOKNO = STOK.STOKNO"));
    devExec(db, QStringLiteral("DELETE FROM STOK_KOD"));
    devExec(db, QStringLiteral("DELETE FROM STOK_KELIME"));
    // In key order, so that the b-trees are filled by appending.
    devExec(db,
            QStringLiteral("INSERT INTO STOK_KOD (KOD, ADISIRA) SELECT DISTINCT k.KOD, s.ADISIRA "
                           "FROM %1 k JOIN STOK s ON s.STOKNO = k.STOKNO ORDER BY 1, 2")
                .arg(codeSource));
    devExec(db,
            QStringLiteral("INSERT INTO STOK_KELIME (KELIME, ADISIRA) SELECT DISTINCT k.KELIME, "
                           "s.ADISIRA FROM %1 k JOIN STOK s ON s.STOKNO = k.STOKNO ORDER BY 1, 2")
                .arg(wordSource));
}

} // namespace qv
