#pragma once
// A one-call modal alert with a single "Close" button.

#include <QString>

#include "MessageDialog.h"

class SimpleMessageDialog : public MessageDialog {
public:
    // Brings the program to the front, shows the alert and returns once it has been closed.
    SimpleMessageDialog(const QString& message, const QString& explanation);
};
