/*
 * Polls every 5 ms for an active modal message box, records what it shows and presses a button.
 * The timer keeps firing inside the box's own event loop, so code blocked in a modal call still
 * gets its answer.
 */
#include "ModalResponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

ModalResponder::ModalResponder(QStringList answers) : mAnswers(std::move(answers))
{
    connect(&mTimer, &QTimer::timeout, this, &ModalResponder::poll);
    mTimer.start(5);
}

ModalResponder::~ModalResponder() = default;

void ModalResponder::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answered").toBool())
        return;
    // Marks the box so that later polls, while it is still open, don't use up another answer.
    box->setProperty("answered", true);
    Seen s;
    s.text = box->text();
    s.informativeText = box->informativeText();
    s.icon = int(box->icon());
    QList<QAbstractButton*> visible;
    for (QAbstractButton* b : box->buttons()) {
        if (b->isVisible()) {
            visible.append(b);
            s.buttons.append(b->text());
        }
    }
    mSeen.push_back(s);
    const QString answer = mAnswers.isEmpty() ? QString() : mAnswers.takeFirst();
    // The fallback when the answer is empty or matches no visible caption.
    QAbstractButton* press = visible.isEmpty() ? nullptr : visible.first();
    for (QAbstractButton* b : visible)
        if (!answer.isEmpty() && b->text() == answer)
            press = b;
    QPointer<QAbstractButton> target = press;
    QTimer::singleShot(0, box, [target] {
        if (target)
            target->click();
    });
}
