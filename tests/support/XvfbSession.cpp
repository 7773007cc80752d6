/*
 * Brings up a private Xvfb server and session bus for a test program, and lets its tests inspect
 * and drive that display over one xcb connection. StartForTestProgram creates the session and sets
 * the environment, so it has to run before the QApplication reads it. Spawn and Stop start and end
 * the child processes, whose ids the session keeps, with -1 for none. The window queries are
 * blocking round trips that answer 0 or empty on failure; TopLevel and DockedWindowsOf are built
 * on Parent and Pid. Built without xcb, Start fails and the queries give the same empty answers.
 */
#include "XvfbSession.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifdef ZENTRILO_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#endif

namespace {

// Null until Start has succeeded. As a static it is destroyed after main returns, so the server
// outlives a QApplication that is local to main.
std::unique_ptr<XvfbSession> gSession;
// Replaced only when Start fails. After a success the text stays as it is, so it means something
// only while Current() is null.
QString gSkipReason = QStringLiteral("the test program did not ask for an X server");

// Starts a program with stdin and stderr on /dev/null and stdout on outFd (or /dev/null); it
// keeps keepFd open and is ended when this process ends.
pid_t Spawn(const QString& program, const QStringList& arguments, int outFd = -1, int keepFd = -1)
{
    // The argument list is built before the fork because allocating memory in the child is not
    // allowed there. argv points into storage, so storage must be complete before the first
    // pointer is taken and must live until execv.
    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    // A failed fork returns -1 to the caller like a pid. Stop ignores that value, and ReadLine
    // then finds the pipe closed and returns empty.
    if (pid != 0)
        return pid;
    // Child: only async-signal-safe calls until exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    dup2(null, 2);
    // Open descriptors survive exec, so the child drops what it inherited, including the read end
    // of the pipe. keepFd stays open under the same number, because that number is written in the
    // program's arguments.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keepFd)
            close(fd);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test program.
    _exit(127);
}

// Ends a child: politely, then firmly.
void Stop(pid_t& pid)
{
    // This guard matters: kill() with 0 signals the whole process group and with -1 every process
    // it may reach. Since pid is set to -1 once the child is gone, a second Stop does nothing.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // 300 rounds of 10 ms give the child about 3 seconds to end after SIGTERM. waitpid also reaps
    // it, so no zombie is left.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be ignored, so this wait may block without a time limit.
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool Exited(pid_t pid)
{
    // A true answer has also reaped the child. Its number may then be reused by the system, so the
    // caller must forget the pid, as StartTray does.
    return waitpid(pid, nullptr, WNOHANG) == pid;
}

// Reads one line from fd, waiting at most timeoutMs; empty when the writer ended first.
QByteArray ReadLine(int fd, int timeoutMs)
{
    QByteArray line;
    // One deadline covers the whole line, however many pieces it comes in, and the steady clock
    // ignores changes of the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!line.endsWith('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return QByteArray();
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop's head, where the deadline
        // decides whether to go on.
        if (poll(&p, 1, int(left.count())) <= 0)
            continue;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // 0 means that every write end is closed, which is why callers close their own copy before
        // reading. A line cut off by this or by the deadline is dropped, not returned in part.
        if (n <= 0)
            return QByteArray();
        // Pieces are joined until a newline ends them: "9" and then "0\n" give "90" after
        // trimming.
        line.append(buffer, n);
    }
    return line.trimmed();
}

QString Executable(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

#ifdef ZENTRILO_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    // The 0 is only_if_exists: an unknown name is created instead of refused, so XCB_ATOM_NONE
    // comes back only when the request itself fails.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// Not const, because xcb stores the id it assigns to the extension in the second field. Click uses
// this same object for the lookup and for the request.
xcb_extension_t gXTest = {"XTEST", 0};
#endif

} // namespace

void XvfbSession::StartForTestProgram()
{
    // Nothing here may reach the desktop the tests run on, if there is one.
    qunsetenv("WAYLAND_DISPLAY");
    // The local pointer owns the session until it is known to work. On failure its destructor
    // stops whatever Start had already launched, the bus included.
    auto session = std::unique_ptr<XvfbSession>(new XvfbSession());
    QString why;
    if (!session->Start(&why)) {
        gSkipReason = why;
        // With no display to offer, DISPLAY is removed so that no client finds the desktop's
        // server. The bus address is overwritten as well, since the private bus that Start may
        // have set ends with the session on return.
        qunsetenv("DISPLAY");
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zentrilo-test-bus");
        return;
    }
    // Set only after success. Start itself does not depend on DISPLAY, as it connects by an
    // explicit name such as ":90".
    qputenv("DISPLAY", ":" + QByteArray::number(session->mDisplay));
    qputenv("QT_QPA_PLATFORM", "xcb");
    gSession = std::move(session);
}

XvfbSession* XvfbSession::Current() { return gSession.get(); }
QString XvfbSession::SkipReason() { return gSkipReason; }

bool XvfbSession::Start(QString* why)
{
#ifndef ZENTRILO_HAVE_XCB
    *why = QStringLiteral("built without xcb");
    return false;
#else
    const QString xvfb = Executable("Xvfb");
    if (xvfb.isEmpty()) {
        *why = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // A private session bus, so that nothing of a real desktop's bus is seen; when none can be
    // had, an address where there is no bus.
    QByteArray busAddress = "unix:path=/nonexistent/zentrilo-test-bus";
    if (const QString dbus = Executable("dbus-daemon"); !dbus.isEmpty()) {
        int fds[2];
        if (pipe(fds) == 0) {
            // dbus-daemon prints its address to the descriptor given by number, so the write end
            // is passed both as text and as keepFd.
            mBusPid = Spawn(dbus, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                   QStringLiteral("--print-address=%1").arg(fds[1])},
                            -1, fds[1]);
            // The parent's copy has to go before the read: if the daemon dies early, ReadLine sees
            // the end at once and does not wait the full 5 seconds.
            close(fds[1]);
            const QByteArray address = ReadLine(fds[0], 5000);
            close(fds[0]);
            if (!address.isEmpty())
                busAddress = address;
            else
                Stop(mBusPid);
        }
    }
    // Set before the server and any later child are spawned, so they inherit this address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);

    // A display number of our own: free of lock files, and taken by the server itself (two
    // programs racing for a number: the loser's server fails and it tries the next one).
    for (int display = 90; display <= 140; ++display) {
        // Either trace counts as taken. With /tmp/.X90-lock present, the first number tried is 91.
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
            continue;
        int fds[2];
        if (pipe(fds) != 0)
            break;
        mServerPid = Spawn(xvfb,
                           {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                            QStringLiteral("-displayfd"), QString::number(fds[1])},
                           -1, fds[1]);
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        const QByteArray ready = ReadLine(fds[0], 10000);
        close(fds[0]);
        // An empty answer means the server ended or stayed silent for 10 seconds. Either way it is
        // stopped before the next number, so at most one server is running.
        if (ready != QByteArray::number(display)) {
            Stop(mServerPid);
            continue;
        }
        int screen = 0;
        mConnection = xcb_connect(QByteArray(":" + QByteArray::number(display)).constData(), &screen);
        // xcb_connect returns an object even on failure, and that object still has to be released.
        // The member is then reset so that the destructor does not disconnect it again.
        if (xcb_connection_has_error(mConnection)) {
            xcb_disconnect(mConnection);
            mConnection = nullptr;
            Stop(mServerPid);
            continue;
        }
        // The server was given a single screen, number 0, so the first root is the only one.
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data->root;
        mDisplay = display;
        return true;
    }
    *why = QStringLiteral("no Xvfb display could be started between :90 and :140");
    return false;
#endif
}

XvfbSession::~XvfbSession()
{
    // The tray and the test's connection are clients of the server and go before it; the bus goes
    // last. Plain Stop is enough here, as nobody will wait for the selection again.
    Stop(mTrayPid);
#ifdef ZENTRILO_HAVE_XCB
    if (mConnection)
        xcb_disconnect(mConnection);
#endif
    Stop(mServerPid);
    Stop(mBusPid);
}

QString XvfbSession::StartTray(const QStringList& options)
{
    const QString trayer = Executable("trayer");
    // Checked before StopTray, so a missing program leaves a tray that is already running
    // untouched.
    if (trayer.isEmpty())
        return QStringLiteral("trayer is not installed");
    StopTray();
    mTrayPid = Spawn(trayer, options);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        // Checked in each round so that a tray that rejects its options is reported at once and
        // not after 10 seconds.
        if (Exited(mTrayPid)) {
            mTrayPid = -1;
            return QStringLiteral("trayer ended at once");
        }
        // The tray of before has gone (StopTray waited for that): an owner is this tray.
        if (TrayOwner() != 0)
            return QString();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Stop(mTrayPid);
    return QStringLiteral("trayer did not take the tray selection");
}

void XvfbSession::StopTray()
{
    if (mTrayPid <= 0)
        return;
    Stop(mTrayPid);
    // The server frees the selection when it notices that the tray's connection has closed, which
    // can be after the process is gone. The wait ends after 5 seconds even if an owner remains.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (TrayOwner() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

uint32_t XvfbSession::Root() const { return mRoot; }

uint32_t XvfbSession::TrayOwner() const
{
#ifdef ZENTRILO_HAVE_XCB
    // The suffix S0 names the tray of screen 0. An owner of 0 means that no tray holds the
    // selection.
    const xcb_atom_t selection = Atom(mConnection, "_NET_SYSTEM_TRAY_S0");
    xcb_get_selection_owner_reply_t* r =
        xcb_get_selection_owner_reply(mConnection, xcb_get_selection_owner(mConnection, selection), nullptr);
    const uint32_t owner = r ? r->owner : 0;
    std::free(r);
    return owner;
#else
    return 0;
#endif
}

uint32_t XvfbSession::Parent(uint32_t window) const
{
#ifdef ZENTRILO_HAVE_XCB
    xcb_generic_error_t* error = nullptr;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), &error);
    std::free(error);
    // The root has no parent, so 0 comes back for the root as well as for a window that is gone.
    const uint32_t parent = r ? r->parent : 0;
    std::free(r);
    return parent;
#else
    Q_UNUSED(window);
    return 0;
#endif
}

uint32_t XvfbSession::TopLevel(uint32_t window) const
{
    // Climbs until the parent is the root. For root > A > B, TopLevel(B) first moves to A and then
    // returns A; the root itself gives 0. The limit of 64 steps ends the climb even if windows are
    // being moved between the queries.
    for (int depth = 0; window != 0 && depth < 64; ++depth) {
        const uint32_t parent = Parent(window);
        if (parent == 0)
            return 0;
        if (parent == mRoot)
            return window;
        window = parent;
    }
    return 0;
}

uint32_t XvfbSession::Pid(uint32_t window) const
{
#ifdef ZENTRILO_HAVE_XCB
    if (!window)
        return 0;
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        mConnection,
        xcb_get_property(mConnection, 0, window, Atom(mConnection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
        &error);
    std::free(error);
    uint32_t pid = 0;
    // A missing property has format 0 and one of another type comes without data, so both leave
    // pid at 0.
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        std::memcpy(&pid, xcb_get_property_value(r), 4);
    std::free(r);
    return pid;
#else
    Q_UNUSED(window);
    return 0;
#endif
}

QRect XvfbSession::GeometryOnRoot(uint32_t window) const
{
#ifdef ZENTRILO_HAVE_XCB
    xcb_generic_error_t* e1 = nullptr;
    xcb_generic_error_t* e2 = nullptr;
    // A window's own geometry holds its position relative to its parent. Translating its point
    // (0,0) gives the place on the root instead: a borderless window at (5,6) inside one at
    // (100,200) yields (105,206).
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        mConnection, xcb_translate_coordinates(mConnection, window, mRoot, 0, 0), &e1);
    xcb_get_geometry_reply_t* size =
        xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), &e2);
    QRect result;
    if (at && size)
        result = QRect(at->dst_x, at->dst_y, size->width, size->height);
    std::free(e1);
    std::free(e2);
    std::free(at);
    std::free(size);
    return result;
#else
    Q_UNUSED(window);
    return QRect();
#endif
}

std::vector<uint32_t> XvfbSession::DockedWindowsOf(pid_t pid) const
{
    std::vector<uint32_t> docked;
#ifdef ZENTRILO_HAVE_XCB
    // Pid answers 0 for windows without the property, so a pid of 0 would match all of those.
    if (pid <= 0 || mTrayPid <= 0)
        return docked;
    std::vector<uint32_t> pending{mRoot};
    // Walks the whole window tree with a stack. Windows can vanish meanwhile; those give no reply
    // and are passed over.
    while (!pending.empty()) {
        const uint32_t window = pending.back();
        pending.pop_back();
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, window), &error);
        std::free(error);
        if (!r)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(r);
        // The children are copied because the array lies inside the reply, which is freed next.
        pending.insert(pending.end(), children, children + xcb_query_tree_children_length(r));
        std::free(r);
        if (window == mRoot || Pid(window) != uint32_t(pid))
            continue;
        // Docked means lying below a top-level window whose _NET_WM_PID is the tray's. A top-level
        // window of the process itself is its own top and is left out.
        const uint32_t top = TopLevel(window);
        if (top != 0 && top != window && Pid(top) == uint32_t(mTrayPid))
            docked.push_back(window);
    }
#else
    Q_UNUSED(pid);
#endif
    return docked;
}

std::vector<uint32_t> XvfbSession::ShownTopLevelsOf(pid_t pid) const
{
    std::vector<uint32_t> shown;
#ifdef ZENTRILO_HAVE_XCB
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, mRoot), nullptr);
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // Only direct children of the root are looked at, and X lists them from the bottom of the
    // stack to the top, so the topmost window comes last.
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (Pid(children[i]) != uint32_t(pid))
            continue;
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
            mConnection, xcb_get_window_attributes(mConnection, children[i]), nullptr);
        // Viewable means that the window and all its ancestors are mapped, so windows that were
        // created but are hidden do not count.
        if (a && a->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(children[i]);
        std::free(a);
    }
    std::free(tree);
#else
    Q_UNUSED(pid);
#endif
    return shown;
}

std::vector<uint32_t> XvfbSession::SizeHints(uint32_t window) const
{
    std::vector<uint32_t> hints;
#ifdef ZENTRILO_HAVE_XCB
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        mConnection,
        xcb_get_property(mConnection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        &error);
    std::free(error);
    if (r && r->format == 32) {
        // The length is in bytes and each field takes 4, so a full property of 72 bytes gives 18
        // values. A shorter property gives fewer, so check the size before indexing.
        const int count = xcb_get_property_value_length(r) / 4;
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(r));
        hints.assign(values, values + count);
    }
    std::free(r);
#else
    Q_UNUSED(window);
#endif
    return hints;
}

bool XvfbSession::Click(QPoint at, int button) const
{
#ifdef ZENTRILO_HAVE_XCB
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(mConnection, &gXTest);
    if (!xtest || !xtest->present)
        return false;
    // XTestFakeInput, written out: libxcb-xtest is not needed for one request.
    struct FakeInput {
        // xcb_send_request fills in major, minor and length. The other fields must keep the order
        // and sizes of the protocol, which is why the padding is spelled out.
        uint8_t major;
        uint8_t minor;
        uint16_t length;
        uint8_t type;
        uint8_t detail;
        uint8_t pad0[2];
        uint32_t time;
        uint32_t root;
        uint8_t pad1[8];
        int16_t rootX;
        int16_t rootY;
        uint8_t pad2[7];
        uint8_t deviceid;
    };
    static_assert(sizeof(FakeInput) == 36);
    auto send = [&](uint8_t type, uint8_t detail) {
        FakeInput request;
        std::memset(&request, 0, sizeof request);
        // Time stays 0 from the memset, which asks for the event without delay.
        request.type = type;
        request.detail = detail;
        request.root = mRoot;
        request.rootX = int16_t(at.x());
        request.rootY = int16_t(at.y());
        // xcb_send_request uses the two entries in front of the pointer it is given, so the data
        // starts at index 2. The last entry is for padding and is empty because 36 is already a
        // multiple of 4.
        iovec parts[4];
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = 0;
        xcb_protocol_request_t info = {2, &gXTest, 2 /* X_XTestFakeInput */, 1};
        const unsigned int sequence = xcb_send_request(mConnection, XCB_REQUEST_CHECKED, parts + 2, &info);
        // Waits until the server has handled the request, so each step of a click is done before
        // the next is sent.
        xcb_generic_error_t* error = xcb_request_check(mConnection, xcb_void_cookie_t{sequence});
        const bool ok = error == nullptr;
        std::free(error);
        return ok;
    };
    constexpr uint8_t kButtonPress = 4, kButtonRelease = 5, kMotionNotify = 6;
    // Detail 0 makes the motion absolute, to the given root position. The chain stops at the first
    // refused step, so a false result can mean that only part of the click took place.
    return send(kMotionNotify, 0) && send(kButtonPress, uint8_t(button)) && send(kButtonRelease, uint8_t(button));
#else
    Q_UNUSED(at);
    Q_UNUSED(button);
    return false;
#endif
}
