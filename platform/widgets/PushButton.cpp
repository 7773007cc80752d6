/*
 * Passes QPushButton clicks to the Action handler by way of Event_Action. Escape on a cancel
 * button takes the same path, because its shortcut clicks the button.
 */
#include "PushButton.h"

#include <QAction>
#include <QKeySequence>
#include <QPushButton>

PushButton::PushButton() : Control(new QPushButton), mButton(static_cast<QPushButton*>(NativeWidget()))
{
    mButton->setAutoDefault(false);
    mButton->setDefault(false);
    QObject::connect(mButton, &QPushButton::clicked, mButton, [this] { Event_Action(); });
}

PushButton::~PushButton()
{
    ReleaseWidget();
}

QString PushButton::Caption() const
{
    // Undoes the doubling done by SetCaption: "A & B" is held as "A && B" and reads back as "A &
    // B".
    return mButton->text().replace(QLatin1String("&&"), QLatin1String("&"));
}

void PushButton::SetCaption(const QString& caption)
{
    // Shown as written: "&" is a character, not a mnemonic.
    mButton->setText(QString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void PushButton::SetDefault(bool isDefault)
{
    mButton->setDefault(isDefault);
    mButton->setAutoDefault(isDefault);
}

void PushButton::SetCancel(bool isCancel)
{
    // Escape presses the cancel button wherever the focus is in the window.
    const QString name = QStringLiteral("cancel-button-shortcut");
    // Remove the shortcut of an earlier call first, so that repeated calls leave at most one; two
    // actions on the same key would be ambiguous and neither would trigger.
    for (QAction* action : mButton->actions())
        if (action->objectName() == name) {
            mButton->removeAction(action);
            delete action;
        }
    if (!isCancel)
        return;
    auto* action = new QAction(mButton);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(Qt::Key_Escape));
    action->setShortcutContext(Qt::WindowShortcut);
    // click() does nothing on a disabled button, so Escape has no effect then either.
    QObject::connect(action, &QAction::triggered, mButton, [this] { mButton->click(); });
    mButton->addAction(action);
}

void PushButton::Event_Action()
{
    if (Live() && Action)
        Action();
}
