#include "NSStatusItemMBS.h"

#include "MenuActivationTracker.h"
#include "NSImageMBS.h"
#include "NSMenuMBS.h"
#include "StatusItemView.h"
#include "XEmbedTrayItem.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <deque>
#include <vector>

namespace {
bool gTestArea = false;
float gTestLeft = 0;
int gReplacedMenuLifetime = NSStatusItemMBS::kDefaultReplacedMenuLifetime;

// The height of the bar that a status item sits in, for placing its menu where the desktop
// does not say where the item is.
constexpr int kBarHeight = 22;

// Whether a StatusNotifierItem host (a panel that shows D-Bus status items) is registered on
// the session bus.
bool StatusNotifierHostExists()
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(watcher, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toBool();
}

QRect ScreenGeometry(const QPoint& near)
{
    QScreen* screen = QGuiApplication::screenAt(near);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
} // namespace

struct NSStatusItemMBS::Impl {
    enum class Mode { None, Testing, XEmbed, Notifier };
    Mode mode = Mode::None;

    std::shared_ptr<NSImageMBS> image;
    std::shared_ptr<NSMenuMBS> menu;
    QString title;
    bool highlight = false;

    QPointer<QMenu> rendered;
    // Menus that were replaced while open or while handling a choice; deleted once closed.
    std::vector<QPointer<QMenu>> retired;
    bool sweepPending = false;

    // Through a StatusNotifierItem host, `rendered` is the one exported menu: the owner of the
    // installed menu's entries in it, and the owners of the hidden entries of the menus it
    // replaced, oldest first, with when each was replaced.
    QPointer<QWidget> placed;
    struct Replaced {
        QPointer<QWidget> entries;
        std::chrono::steady_clock::time_point at;
    };
    std::deque<Replaced> replaced;
    QTimer* expiry = nullptr;

    std::unique_ptr<StatusItemView> testView;
    std::unique_ptr<XEmbedTrayItem> tray;
    std::unique_ptr<QSystemTrayIcon> trayIcon;
    bool hasClick = false;
    QPoint lastClick;

    // Receiver of the connections made here: they end with the item. Declared last, so that it
    // goes first.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();

    ~Impl()
    {
        context.reset();
        if (trayIcon)
            trayIcon->setContextMenu(nullptr);
        const bool idle = !qApp || MenuActivationTracker::Instance()->Idle();
        retired.push_back(rendered);
        for (const QPointer<QMenu>& m : retired) {
            if (!m)
                continue;
            m->hide();
            // A menu still handling a choice (the item ended from inside one) goes when that is
            // over.
            if (idle)
                delete m.data();
            else
                m->deleteLater();
        }
    }

    QImage Picture() const { return image ? image->Image() : QImage(); }
    int PictureWidth() const { return image ? image->Width() : 0; }

    void ShowContent()
    {
        const QImage picture = Picture();
        if (testView)
            testView->SetContent(picture, title);
        if (tray)
            tray->SetContent(picture, title);
        if (trayIcon) {
            QPixmap pixmap = QPixmap::fromImage(picture);
            if (pixmap.isNull()) {
                pixmap = QPixmap(1, 1);
                pixmap.fill(Qt::transparent);
            }
            trayIcon->setIcon(QIcon(pixmap));
        }
    }

    // Where the item is on the screen.
    QRect ItemGeometry() const
    {
        switch (mode) {
        case Mode::Testing:
            return QRect(int(gTestLeft), 0, std::max(PictureWidth(), 1), kBarHeight);
        case Mode::XEmbed:
            if (const QRect docked = tray->Geometry(); docked.isValid())
                return docked;
            break;
        default:
            break;
        }
        // The desktop does not say: around the last click, or at the right end of the top edge.
        const int width = std::max(PictureWidth(), 1);
        if (hasClick)
            return QRect(lastClick.x() - width / 2, ScreenGeometry(lastClick).top(), width, kBarHeight);
        const QRect screen = ScreenGeometry(QPoint());
        return QRect(screen.right() + 1 - width, screen.top(), width, kBarHeight);
    }

    void SetHighlighted(bool on)
    {
        if (testView)
            testView->SetHighlighted(on);
        if (tray)
            tray->SetHighlighted(on);
    }

    // Opens the rendered menu below the item (above it when there is no room below).
    void OpenMenu()
    {
        QMenu* m = rendered;
        if (!m || m->isVisible())
            return;
        const QRect item = ItemGeometry();
        const QRect screen = ScreenGeometry(item.center());
        const QSize size = m->sizeHint();
        QPoint at(item.left(), item.bottom() + 1);
        if (at.y() + size.height() > screen.bottom() + 1 && item.top() - size.height() >= screen.top())
            at.setY(item.top() - size.height());
        if (highlight) {
            SetHighlighted(true);
            QObject::connect(m, &QMenu::aboutToHide, context.get(), [this] { SetHighlighted(false); },
                             Qt::SingleShotConnection);
        }
        m->popup(at);
    }

    void Clicked()
    {
        if (mode == Mode::Notifier) {
            hasClick = true;
            lastClick = QCursor::pos();
        }
        OpenMenu();
    }

    // Renders the installed menu into the exported one in place: the host sees the layout
    // change (LayoutUpdated), not a new menu, and the ids of the rows it already has stay valid.
    void PlaceInExportedMenu()
    {
        if (placed)
            replaced.push_back({placed, std::chrono::steady_clock::now()});
        placed = RenderIntoQMenu(menu, rendered);
        ExpireReplaced();
    }

    // Removes the entries of the menus replaced long enough ago, or of those beyond the newest
    // few; their rows' ids die with them.
    void ExpireReplaced()
    {
        using namespace std::chrono;
        const steady_clock::time_point now = steady_clock::now();
        const milliseconds lifetime(gReplacedMenuLifetime);
        std::erase_if(replaced, [](const Replaced& r) { return r.entries.isNull(); });
        while (!replaced.empty()
               && (replaced.size() > size_t(kReplacedMenusKept) || now - replaced.front().at >= lifetime)) {
            // Later: a choice of one of them may be what is running now.
            replaced.front().entries->deleteLater();
            replaced.pop_front();
        }
        if (replaced.empty()) {
            expiry->stop();
            return;
        }
        const auto left = ceil<milliseconds>(replaced.front().at + lifetime - now);
        expiry->start(int(std::max<milliseconds::rep>(left.count(), 0)));
    }

    void Retire(QMenu* m)
    {
        if (!m)
            return;
        retired.emplace_back(m);
        if (m->isVisible()) {
            // Let it close first; it goes right after.
            QObject::connect(m, &QMenu::aboutToHide, context.get(),
                             [this] { QTimer::singleShot(0, context.get(), [this] { Sweep(); }); },
                             Qt::SingleShotConnection);
        }
        Sweep();
    }

    // Deletes the replaced menus that are closed, once no menu is handling a choice.
    void Sweep()
    {
        MenuActivationTracker* tracker = MenuActivationTracker::Instance();
        bool waiting = false;
        for (auto it = retired.begin(); it != retired.end();) {
            QMenu* m = *it;
            if (!m) {
                it = retired.erase(it);
            } else if (!m->isVisible() && tracker->Idle()) {
                m->deleteLater();
                it = retired.erase(it);
            } else {
                waiting = waiting || !m->isVisible();
                ++it;
            }
        }
        if (waiting && !sweepPending) {
            sweepPending = true;
            QObject::connect(tracker, &MenuActivationTracker::BecameIdle, context.get(),
                             [this] {
                                 sweepPending = false;
                                 Sweep();
                             },
                             Qt::SingleShotConnection);
        }
    }
};

NSStatusItemMBS::NSStatusItemMBS() : d(std::make_unique<Impl>()) {}
NSStatusItemMBS::~NSStatusItemMBS() = default;

bool NSStatusItemMBS::CreateMenu()
{
    using Mode = Impl::Mode;
    if (d->mode != Mode::None)
        return true;
    if (gTestArea) {
        d->mode = Mode::Testing;
        d->testView = std::make_unique<StatusItemView>();
        d->testView->setObjectName(QStringLiteral("ZentriloStatusItem"));
        QObject::connect(d->testView.get(), &StatusItemView::Clicked, d->context.get(), [this] { d->Clicked(); });
    } else if (XEmbedTrayItem::TrayExists()) {
        d->mode = Mode::XEmbed;
        d->tray = std::make_unique<XEmbedTrayItem>();
        QObject::connect(d->tray.get(), &XEmbedTrayItem::Clicked, d->context.get(), [this] { d->Clicked(); });
    } else if (StatusNotifierHostExists() && QSystemTrayIcon::isSystemTrayAvailable()) {
        // The host decides the size of the picture.
        d->mode = Mode::Notifier;
        d->trayIcon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(d->trayIcon.get(), &QSystemTrayIcon::activated, d->context.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger)
                                 d->Clicked();
                             else if (reason == QSystemTrayIcon::Context) {
                                 d->hasClick = true;
                                 d->lastClick = QCursor::pos();
                             }
                         });
        // One menu for the whole run; each installed menu is rendered into it.
        QMenu* before = d->rendered;
        d->rendered = new QMenu();
        d->Retire(before);
        d->expiry = new QTimer(d->context.get());
        d->expiry->setSingleShot(true);
        QObject::connect(d->expiry, &QTimer::timeout, d->context.get(), [this] { d->ExpireReplaced(); });
        d->trayIcon->setContextMenu(d->rendered);
        if (d->menu)
            d->PlaceInExportedMenu();
    } else {
        return false;
    }
    d->ShowContent();
    if (d->trayIcon)
        d->trayIcon->show();
    return true;
}

void NSStatusItemMBS::SetImage(std::shared_ptr<NSImageMBS> image)
{
    d->image = std::move(image);
    d->ShowContent();
}

std::shared_ptr<NSImageMBS> NSStatusItemMBS::image() const { return d->image; }
QString NSStatusItemMBS::Title() const { return d->title; }

void NSStatusItemMBS::SetTitle(const QString& title)
{
    if (title == d->title)
        return;
    d->title = title;
    d->ShowContent();
}

bool NSStatusItemMBS::HighlightMode() const { return d->highlight; }
void NSStatusItemMBS::SetHighlightMode(bool on) { d->highlight = on; }

void NSStatusItemMBS::SetMenu(std::shared_ptr<NSMenuMBS> menu)
{
    d->menu = std::move(menu);
    if (d->mode == Impl::Mode::Notifier) {
        d->PlaceInExportedMenu();
        return;
    }
    QMenu* previous = d->rendered;
    d->rendered = d->menu ? RenderToQMenu(d->menu) : nullptr;
    if (d->trayIcon)
        d->trayIcon->setContextMenu(d->rendered);
    d->Retire(previous);
}

std::shared_ptr<NSMenuMBS> NSStatusItemMBS::Menu() const { return d->menu; }

void NSStatusItemMBS::DrawStatusBarBackground(double, double, double, double, bool)
{
    // The item's widget paints its own background.
}

float NSStatusItemMBS::Left() const
{
    switch (d->mode) {
    case Impl::Mode::None:
        return 0;
    case Impl::Mode::Testing:
        return gTestLeft;
    default:
        return float(d->ItemGeometry().left());
    }
}

float NSStatusItemMBS::Width() const
{
    if (d->mode == Impl::Mode::XEmbed) {
        if (const QRect docked = d->tray->Geometry(); docked.isValid())
            return float(docked.width());
    }
    return float(d->PictureWidth());
}

QMenu* NSStatusItemMBS::RenderedMenu() const { return d->rendered; }

void NSStatusItemMBS::SetReplacedMenuLifetime(int ms) { gReplacedMenuLifetime = std::max(ms, 0); }

void NSStatusItemMBS::SetStatusAreaForTesting(bool exists, float left)
{
    gTestArea = exists;
    gTestLeft = left;
}
