#pragma once
// Knows whether a menu is handling the input that may choose one of its entries. A menu that is
// still on the call stack must not be deleted, even when what it started (a chosen entry's
// action, a dialog with its own event loop) asks for it to be replaced: the status item keeps
// replaced menus until the tracker is idle.

#include <QObject>

class MenuActivationTracker : public QObject {
    Q_OBJECT
public:
    // The one tracker of the application (made on first use, watching every menu).
    static MenuActivationTracker* Instance();

    // True when no menu is in the middle of handling a mouse button or key event.
    bool Idle() const { return mDepth == 0; }

signals:
    // The last menu event under way has returned.
    void BecameIdle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MenuActivationTracker();
    int mDepth = 0;
};
