#pragma once

// The one message dialog of the program, by the numbers its callers pass:
// kind 0 warning ("Uyarı"), 1 error ("Hata"), 2 information, 3 question
// ("Soru"). Goes through the message seam, so tests answer it.

#include "messageseam.h"

#include <QString>

class QWidget;

// Gives the modal result.
int ShowMessageDialog(const QString &text,
                      int kind,
                      qv::DialogButtons buttons,
                      int defaultButton,
                      QWidget *owner = nullptr);

// A warning ("Uyarı") with its one OK button.
void ShowWarning(const QString &text, QWidget *owner = nullptr);
