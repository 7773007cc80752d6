#include "MessageDialog.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

MessageDialog::MessageDialog()
{
    ActionButton.Caption = QStringLiteral("OK");
    CancelButton.Caption = QStringLiteral("Cancel");
    CancelButton.Visible = false;
    AlternateActionButton.Caption = QStringLiteral("Don't Save");
    AlternateActionButton.Visible = false;
}

MessageDialogButton* MessageDialog::ShowModal()
{
    QMessageBox box;
    switch (Icon) {
    case 1: box.setIcon(QMessageBox::Warning); break;
    case 2: box.setIcon(QMessageBox::Critical); break;
    case 3: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::Information); break;
    }
    box.setTextFormat(Qt::PlainText);
    box.setText(Message);
    box.setInformativeText(Explanation);
    // Captions are shown as written: no mnemonics.
    auto caption = [](const QString& c) { return QString(c).replace(QLatin1Char('&'), QLatin1String("&&")); };
    QPushButton* action = box.addButton(caption(ActionButton.Caption), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    QPushButton* alternate = nullptr;
    if (CancelButton.Visible)
        cancel = box.addButton(caption(CancelButton.Caption), QMessageBox::RejectRole);
    if (AlternateActionButton.Visible)
        alternate = box.addButton(caption(AlternateActionButton.Caption), QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton* pressed = box.clickedButton();
    if (pressed == action)
        return &ActionButton;
    if (cancel && pressed == cancel)
        return &CancelButton;
    if (alternate && pressed == alternate)
        return &AlternateActionButton;
    // The run ended without a press (the program is quitting).
    return nullptr;
}

void MsgBox(const QString& text)
{
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
