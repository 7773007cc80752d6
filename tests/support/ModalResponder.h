#pragma once
// Answers the modal message boxes that the code under test shows: each one that becomes the
// active modal widget is recorded and one of its buttons is pressed.

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <vector>

class ModalResponder : public QObject {
public:
    struct Seen {
        QString text;
        QString informativeText;
        QStringList buttons;   // captions of the visible buttons, in the box's order
        int icon = 0;          // QMessageBox::Icon
    };

    // answers: the caption to press for each box in turn; when they run out (or for an empty
    // caption) the first button is pressed.
    explicit ModalResponder(QStringList answers = {});
    ~ModalResponder() override;

    const std::vector<Seen>& seen() const { return mSeen; }

private:
    void poll();

    QStringList mAnswers;
    std::vector<Seen> mSeen;
    QTimer mTimer;
};
