#pragma once
// A private X server (Xvfb) for a test program that needs a real display, with a system tray
// (trayer) that the tests start and stop, a private session bus, and a connection of the
// test's own for looking at the server's windows and for pressing mouse buttons.
//
// A test program asks for it by defining `bool gTestWantsXvfb = true;`. The test main then
// calls StartForTestProgram before it makes the QApplication, which then runs on that display
// (platform xcb). When Xvfb cannot be started the program runs offscreen as usual and
// Current() is nullptr; SkipReason() says why.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <sys/types.h>
#include <vector>

extern bool gTestWantsXvfb;

class XvfbSession {
public:
    static void StartForTestProgram();
    static XvfbSession* Current();
    static QString SkipReason();

    int Display() const { return mDisplay; }

    // Starts the tray with the given options and waits until it owns the tray selection.
    // An empty string on success, otherwise what went wrong.
    QString StartTray(const QStringList& options);
    // Ends the tray and waits until its selection is free.
    void StopTray();
    bool TrayRunning() const { return mTrayPid > 0; }
    pid_t TrayPid() const { return mTrayPid; }

    // The server as the test's own connection sees it.
    uint32_t Root() const;
    uint32_t TrayOwner() const;
    uint32_t Parent(uint32_t window) const;            // 0 when the window does not exist
    uint32_t TopLevel(uint32_t window) const;          // the ancestor that is a child of the root
    uint32_t Pid(uint32_t window) const;               // _NET_WM_PID, 0 when not set
    QRect GeometryOnRoot(uint32_t window) const;       // empty when the window does not exist
    // The windows of a process (by _NET_WM_PID) that sit inside the running tray.
    std::vector<uint32_t> DockedWindowsOf(pid_t pid) const;
    // The windows of a process that are shown on the root window itself (its menus, when it
    // has no other windows open).
    std::vector<uint32_t> ShownTopLevelsOf(pid_t pid) const;
    std::vector<uint32_t> SizeHints(uint32_t window) const;   // WM_NORMAL_HINTS, 18 fields
    // A real click (XTEST): the pointer moves there, the button goes down and up.
    bool Click(QPoint at, int button) const;

    ~XvfbSession();

private:
    XvfbSession() = default;
    bool Start(QString* why);

    int mDisplay = -1;
    pid_t mServerPid = -1;
    pid_t mTrayPid = -1;
    pid_t mBusPid = -1;
    struct xcb_connection_t* mConnection = nullptr;
    uint32_t mRoot = 0;
};
