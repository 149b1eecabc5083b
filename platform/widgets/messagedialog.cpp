/*
 * Forwards the numeric dialog kind callers pass to the message seam; ShowWarning fixes kind, a
 * single OK button and default.
 */
#include "messagedialog.h"

int ShowMessageDialog(
    const QString &text, int kind, qv::DialogButtons buttons, int defaultButton, QWidget *owner)
{
    // A kind outside 0 to 3 passes unchecked; the seam then shows no icon and the application's
    // display name as title.
    return qv::MessageSeam::messageDialog(
        text, static_cast<qv::DialogKind>(kind), buttons, defaultButton, owner);
}

void ShowWarning(const QString &text, QWidget *owner)
{
    ShowMessageDialog(
        text, int(qv::DialogKind::Warning), qv::buttonSet({qv::mbOK}), qv::mbOK, owner);
}
