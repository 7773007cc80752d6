#include "Application.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QStringList>
#include <QWindow>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "MenuBar.h"

namespace {
std::shared_ptr<Application> gCurrent;
AppleEvent::Sender gSender = nullptr;
// The Open handler has returned: start-up has made what the program works on.
bool gOpened = false;
// Activate has been raised since the program last became inactive.
bool gActivated = false;

// A window of the program's own: not a menu or tooltip, and not the status item's docked widget.
bool IsProgramWindow(const QWidget* w)
{
    return w->isWindow() && !w->windowFlags().testFlag(Qt::Popup) &&
           !w->windowFlags().testFlag(Qt::ToolTip) &&
           w->objectName() != QLatin1String("ZentriloStatusItem");
}

bool SendForReal(const AppleEvent& event)
{
    if (event.EventClass != QLatin1String("misc") || event.EventID != QLatin1String("actv") ||
        !event.Target.isEmpty())
        return false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // Activate the program: raise its front-most visible window, if it has one. A program
    // with no window is active as soon as the user works with its status item.
    QWidget* front = QApplication::activeWindow();
    if (front && !IsProgramWindow(front))
        front = nullptr;
    if (!front) {
        const auto windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (IsProgramWindow(*it) && (*it)->isVisible()) {
                front = *it;
                break;
            }
        }
    }
    if (front) {
        front->raise();
        front->activateWindow();
    }
    return true;
}
}

Application::Application() = default;
Application::~Application() = default;

void Application::SetMenuBar(std::shared_ptr<::MenuBar> bar)
{
    mMenuBar = std::move(bar);
}

Application* Application::Current()
{
    return gCurrent.get();
}

void Application::SetCurrent(std::shared_ptr<Application> app)
{
    gCurrent = std::move(app);
    gOpened = false;
    gActivated = false;
}

// The program becomes the active application when one of its windows takes the focus after it
// was inactive. A menu popping up from the status item does not count: the user is only
// looking at the status menu, as with any other status item.
void Application::NoteFocusForActivation()
{
    QWidget* focus = QApplication::activeWindow();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || !focus) {
        gActivated = false;
        return;
    }
    if (gActivated || !IsProgramWindow(focus))
        return;
    gActivated = true;
    // While Open runs (an alert of the start-up taking the focus) the program has not made
    // what its Activate handler works on; start-up refreshes by itself, so the activation is
    // not raised.
    if (gOpened && gCurrent)
        gCurrent->Event_Activate();
}

int Application::Run()
{
    auto* qapp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    Q_ASSERT(qapp && gCurrent);
    QObject::connect(qapp, &QGuiApplication::applicationStateChanged, qapp,
                     [](Qt::ApplicationState) { NoteFocusForActivation(); });
    QObject::connect(qapp, &QGuiApplication::focusWindowChanged, qapp, [](QWindow*) {
        // The bar's shortcuts act while any program window is in front.
        if (gCurrent && gCurrent->GetMenuBar())
            for (QWidget* w : QApplication::topLevelWidgets())
                if (IsProgramWindow(w))
                    gCurrent->GetMenuBar()->AttachTo(w);
        NoteFocusForActivation();
    });
    QTimer::singleShot(0, qapp, [] {
        if (gCurrent)
            gCurrent->Event_Open();
        gOpened = true;
        NoteFocusForActivation();
    });
    return QCoreApplication::exec();
}

void Quit(int code)
{
    QCoreApplication::exit(code);
}

void Beep()
{
    QApplication::beep();
}

void ShowURL(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

AppleEvent::AppleEvent(QString eventClass, QString eventID, QString target)
    : EventClass(std::move(eventClass)), EventID(std::move(eventID)), Target(std::move(target))
{
}

bool AppleEvent::Send()
{
    return gSender ? gSender(*this) : SendForReal(*this);
}

void AppleEvent::SetSenderForTesting(Sender sender)
{
    gSender = sender;
}

std::shared_ptr<AppleEvent> NewAppleEvent(const QString& eventClass, const QString& eventID,
                                          const QString& target)
{
    return std::make_shared<AppleEvent>(eventClass, eventID, target);
}

// ---------------------------------------------------------------------------------------------
// One running program per desktop session: the program's name on the session bus, and the
// standard application interface on the object of that name, through which a later start asks
// the running one to activate.

namespace {
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kApplicationInterface = QStringLiteral("org.freedesktop.Application");
// RequestName: fail instead of waiting in the queue; and its answers.
constexpr uint kDoNotQueue = 4;
constexpr uint kExists = 3;
constexpr int kRequestNameTimeoutMs = 1000;
constexpr int kActivateTimeoutMs = 500;

// "com.example.Program" for the domain "example.com" and the name "Program"; empty when either
// is not set. Characters a bus name cannot hold become "_".
QString InstanceBusName()
{
    const QString domain = QCoreApplication::organizationDomain();
    const QString program = QCoreApplication::applicationName();
    if (domain.isEmpty() || program.isEmpty())
        return QString();
    QStringList parts = domain.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    parts << program;
    for (QString& part : parts) {
        for (QChar& c : part) {
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
                c = QLatin1Char('_');
        }
        if (part.isEmpty() || part.front().isDigit())
            part.prepend(QLatin1Char('_'));
    }
    if (parts.size() < 2)
        return QString();
    const QString name = parts.join(QLatin1Char('.'));
    return name.size() <= 255 ? name : QString();
}

// "/com/example/Program" for "com.example.Program".
QString InstanceObjectPath(const QString& busName)
{
    return QLatin1Char('/') + QString(busName).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// Runs in the event loop after the request has been answered, so that the asking process is
// not kept waiting by what the handler does.
void ActivateOnRequest()
{
    if (!gOpened || !gCurrent)
        return;
    const std::shared_ptr<Application> app = gCurrent;
    app->Event_Activate();
}

// The object through which a later start asks this one to activate.
class InstanceObject : public QDBusVirtualObject {
public:
    using QDBusVirtualObject::QDBusVirtualObject;

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.freedesktop.Application\">"
                              "<method name=\"Activate\"><arg type=\"a{sv}\" name=\"platform_data\" "
                              "direction=\"in\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.interface() != kApplicationInterface)
            return false;
        if (message.member() != QLatin1String("Activate") || message.signature() != QLatin1String("a{sv}")) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        connection.send(message.createReply());
        QTimer::singleShot(0, QCoreApplication::instance(), ActivateOnRequest);
        return true;
    }
};

// The answer of RequestName, or 0 when the bus gave none in time.
uint RequestBusName(QDBusConnection& bus, const QString& name)
{
    QDBusMessage request =
        QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("RequestName"));
    request << name << kDoNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, kRequestNameTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return 0;
    return reply.arguments().constFirst().toUInt();
}

// Asks the program that holds the name to activate; true once it has answered the request.
bool AskToActivate(QDBusConnection& bus, const QString& name, const QString& path)
{
    QDBusMessage activate = QDBusMessage::createMethodCall(name, path, kApplicationInterface,
                                                           QStringLiteral("Activate"));
    activate << QVariantMap();
    activate.setAutoStartService(false);
    // The running program answers at once, even while it is still starting up.
    return bus.call(activate, QDBus::Block, kActivateTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
}

bool Application::ActivateRunningInstance()
{
    QCoreApplication* runtime = QCoreApplication::instance();
    const QString name = InstanceBusName();
    if (!runtime || name.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;

    // The object is there before the name is taken: whoever finds the name taken finds the
    // object too.
    const QString path = InstanceObjectPath(name);
    auto* object = new InstanceObject(runtime);
    if (!bus.registerVirtualObject(path, object, QDBusConnection::SingleNode)) {
        delete object;
        return false;
    }
    const uint answer = RequestBusName(bus, name);
    if (answer == kExists) {
        if (AskToActivate(bus, name, path)) {
            bus.unregisterObject(path);
            delete object;
            return true;
        }
        // Whoever holds the name did not answer (a program on its way out, or one that does
        // not listen): this one runs by itself, and waits in line for the name, so that the
        // bus hands it over once the holder lets go of it.
        QDBusMessage queue =
            QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService, QStringLiteral("RequestName"));
        queue << name << uint(0);
        bus.send(queue);
    }
    // Holding the name, in line for it, or not told in time (the bus may still grant it): the
    // object stays, so that the name never leads to a program that does not answer. The name
    // goes back to the bus as soon as the event loop is over, so that a start during the
    // shut-down is not sent to a program that no longer listens; the bus frees it by itself
    // when the process ends in any other way.
    QObject::connect(runtime, &QCoreApplication::aboutToQuit, object, [name] {
        QDBusMessage release = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                              QStringLiteral("ReleaseName"));
        release << name;
        QDBusConnection::sessionBus().call(release, QDBus::Block, kRequestNameTimeoutMs);
    });
    return false;
}
