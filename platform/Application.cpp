#include "Application.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QWindow>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "MenuBar.h"

namespace {
std::shared_ptr<Application> gCurrent;
AppleEvent::Sender gSender = nullptr;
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
