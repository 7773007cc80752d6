/*
 * The constructor does all the work on a separate local dialog, so the object itself can be a
 * discarded temporary.
 */
#include "SimpleMessageDialog.h"

#include "App.h"

SimpleMessageDialog::SimpleMessageDialog(const QString& message, const QString& explanation)
{
    App().BringAppToFront();
    MessageDialog d;
    d.Icon = 0;
    d.ActionButton.Caption = QStringLiteral("Close");
    d.CancelButton.Visible = false;
    d.AlternateActionButton.Visible = false;
    d.AlternateActionButton.Caption = QString();
    d.Message = message;
    d.Explanation = explanation;
    d.ShowModal();
}
