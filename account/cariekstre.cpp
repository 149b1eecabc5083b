/*
 * Computes the statement's running balance row by row, and maps a row's type name to the window it
 * opens.
 */
#include "cariekstre.h"

#include "dataset.h"

void ComputeStatementBalance(qv::Dataset &EKSTRE)
{
    qv::ControlsDisabled guard(EKSTRE);
    double balance = 0;
    for (bool on = EKSTRE.first(); on; on = EKSTRE.next()) {
        EKSTRE.edit();
        try {
            balance += EKSTRE.asFloat(u"BORC") - EKSTRE.asFloat(u"ALACAK");
            EKSTRE.setFieldValue(u"BAKIYE", balance);
            // Example: rows with BORC/ALACAK of 100/0, 0/150 and 50/0 get BAKIYE 100 "B", -50 "A"
            // and 0 " ".
            QString side = QStringLiteral(" ");
            if (balance > 0)
                side = QStringLiteral("B");
            if (balance < 0)
                side = QStringLiteral("A");
            EKSTRE.setFieldValue(u"D", side);
        } catch (...) {
            // A half-written row is not posted.
            EKSTRE.cancel();
            throw;
        }
        EKSTRE.post();
    }
    EKSTRE.first();
}

int StatementEntryKind(const QString &TURADI)
{
    // The exact names are checked first, so a name containing "Fatura" only gives 2 when it is
    // neither of them.
    if (TURADI == QStringLiteral("Tediye") || TURADI == QStringLiteral("Tahsilat"))
        return 1;
    if (TURADI.contains(QStringLiteral("Fatura"), Qt::CaseSensitive))
        return 2;
    return 0;
}
