#pragma once
// Modal message dialogs on QMessageBox: an icon, a message, an explanation and up to three
// buttons (action, cancel, alternate action); and the plain one-button alert MsgBox.

#include <QString>

class MessageDialogButton {
public:
    QString Caption;
    bool Visible = true;
};

class MessageDialog {
public:
    MessageDialog();
    virtual ~MessageDialog() = default;

    // 0 note, 1 caution, 2 stop, 3 question.
    int Icon = 0;
    QString Message;
    QString Explanation;
    MessageDialogButton ActionButton;          // caption "OK" unless set
    MessageDialogButton CancelButton;          // caption "Cancel" unless set; hidden by default
    MessageDialogButton AlternateActionButton; // caption "Don't Save" unless set; hidden by default

    // Shows the dialog modally for the whole application and returns the button pressed
    // (one of the three members above), or nullptr when the modal run ended with no button
    // pressed (the program quit while the dialog was shown).
    virtual MessageDialogButton* ShowModal();
};

// A modal alert with the text and one OK button; returns when the user closes it.
void MsgBox(const QString& text);
