#include "NSMenuMBS.h"

#include "MenuActivationTracker.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>

NSMenuItemMBS::NSMenuItemMBS() = default;
NSMenuItemMBS::~NSMenuItemMBS() = default;

void NSMenuItemMBS::CreateMenuItem(const QString& title, const QString& keyEquivalent)
{
    mSeparator = false;
    Title = title;
    mKeyEquivalent = keyEquivalent;
}

void NSMenuItemMBS::CreateSeparator()
{
    mSeparator = true;
    Title.clear();
    mKeyEquivalent.clear();
}

NSMenuMBS::NSMenuMBS() = default;
NSMenuMBS::NSMenuMBS(const QString& title) : Title(title) {}

bool NSMenuMBS::CreateMenu(const QString& title)
{
    Title = title;
    mItems.clear();
    return true;
}

void NSMenuMBS::addItem(const std::shared_ptr<NSMenuItemMBS>& item)
{
    if (item)
        mItems.push_back(item);
}

bool NSMenuMBS::Shown() const
{
    for (const QPointer<QWidget>& owner : mPlacedEntries)
        if (owner)
            return true;
    for (const QPointer<QMenu>& rendered : mRenderings) {
        if (!rendered)
            continue;
        if (rendered->isVisible())
            return true;
        // Submenus are children of the menu they open from.
        const QList<QMenu*> submenus = rendered->findChildren<QMenu*>();
        for (const QMenu* sub : submenus)
            if (sub->isVisible())
                return true;
    }
    return false;
}

namespace {
// The QAction text that shows the title as written.
QString EntryText(const QString& title)
{
    QString text;
    text.reserve(title.size() + 4);
    bool columnStarted = false;
    bool inTabs = false;
    for (const QChar c : title) {
        if (c == QLatin1Char('\t')) {
            if (!inTabs)
                text += columnStarted ? QLatin1Char(' ') : QLatin1Char('\t');
            columnStarted = true;
            inTabs = true;
            continue;
        }
        inTabs = false;
        if (c == QLatin1Char('&'))
            text += QLatin1Char('&');
        text += c;
    }
    return text;
}

// What a rendered entry needs of its row: what the row showed when the menu was rendered,
// and a weak reference to the row itself.
struct Entry {
    QString title;
    QString keyEquivalent;
    bool separator = false;
    bool enabled = true;
    int state = 0;
    std::weak_ptr<NSMenuItemMBS> row;
    std::shared_ptr<const std::vector<Entry>> submenu;
};

std::shared_ptr<const std::vector<Entry>> Snapshot(const NSMenuMBS& model)
{
    auto entries = std::make_shared<std::vector<Entry>>();
    entries->reserve(size_t(model.Count()));
    for (int i = 0; i < model.Count(); ++i) {
        const std::shared_ptr<NSMenuItemMBS> row = model.Item(i);
        Entry e;
        e.separator = row->IsSeparator();
        if (!e.separator) {
            e.title = row->Title;
            e.keyEquivalent = row->KeyEquivalent();
            e.enabled = row->Enabled;
            e.state = row->state;
            e.row = row;
            if (row->submenu)
                e.submenu = Snapshot(*row->submenu);
        }
        entries->push_back(std::move(e));
    }
    return entries;
}

// Appends the entries to target; owner owns what is made for them (target itself, or the owner
// of one menu's entries among others in target).
void Fill(QMenu* target, QWidget* owner, const std::vector<Entry>& entries);

// A submenu's entries are made when it is first about to show: a long list of rows then costs
// nothing at a rebuild that nobody opens (QMenu takes time in the square of its length to
// receive its actions).
QAction* AddSubmenu(QMenu* target, QWidget* owner, const Entry& e)
{
    auto* sub = new QMenu(owner);
    QAction* action = sub->menuAction();
    action->setText(EntryText(e.title));
    action->setEnabled(e.enabled);
    target->addAction(action);
    auto entries = e.submenu;
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, entries, filled = false]() mutable {
        if (filled)
            return;
        filled = true;
        Fill(sub, sub, *entries);
    });
    return action;
}

void Fill(QMenu* target, QWidget* owner, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        if (e.separator) {
            auto* separator = new QAction(owner);
            separator->setSeparator(true);
            target->addAction(separator);
            continue;
        }
        if (e.submenu) {
            AddSubmenu(target, owner, e);
            continue;
        }
        auto* action = new QAction(EntryText(e.title), owner);
        action->setEnabled(e.enabled);
        if (!e.keyEquivalent.isEmpty())
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + e.keyEquivalent));
        const bool checked = e.state == 1;
        if (e.state != 0) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
        std::weak_ptr<NSMenuItemMBS> weak = e.row;
        QObject::connect(action, &QAction::triggered, action, [weak, action, checked] {
            // The mark shows the row as built; choosing it changes nothing until the next
            // rebuild.
            if (action->isCheckable())
                action->setChecked(checked);
            if (std::shared_ptr<NSMenuItemMBS> alive = weak.lock())
                alive->Event_Action();
        });
        target->addAction(action);
    }
}
}

namespace {
// Raises the menu's Closed once the input being handled (the choice that closed the menu, if
// any) is over.
void RaiseClosedLater(const std::weak_ptr<NSMenuMBS>& menu)
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return;
    auto raise = [menu] {
        const std::shared_ptr<NSMenuMBS> alive = menu.lock();
        if (!alive || !alive->Closed)
            return;
        // The handler may replace itself.
        const std::function<void()> handler = alive->Closed;
        handler();
    };
    MenuActivationTracker* tracker = MenuActivationTracker::Instance();
    if (tracker->Idle())
        QTimer::singleShot(0, tracker, raise);
    else
        QObject::connect(tracker, &MenuActivationTracker::BecameIdle, tracker, raise, Qt::SingleShotConnection);
}
}

void NSMenuMBS::Watch(const std::shared_ptr<NSMenuMBS>& menu, QObject* rendering)
{
    std::erase_if(menu->mRenderings, [](const QPointer<QMenu>& m) { return m.isNull(); });
    std::erase_if(menu->mPlacedEntries, [](const QPointer<QWidget>& w) { return w.isNull(); });
    const std::weak_ptr<NSMenuMBS> weak = menu;
    QObject::connect(rendering, &QObject::destroyed, [weak] { RaiseClosedLater(weak); });
}

QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>& menu, QWidget* parent)
{
    auto* rendered = new QMenu(parent);
    if (menu) {
        rendered->setTitle(EntryText(menu->Title));
        Fill(rendered, rendered, *Snapshot(*menu));
        NSMenuMBS::Watch(menu, rendered);
        menu->mRenderings.emplace_back(rendered);
        // Only the menu itself is watched: closing it closes its open submenus too.
        const std::weak_ptr<NSMenuMBS> weak = menu;
        QObject::connect(rendered, &QMenu::aboutToHide, [weak] { RaiseClosedLater(weak); });
    }
    return rendered;
}

QWidget* RenderIntoQMenu(const std::shared_ptr<NSMenuMBS>& menu, QMenu* target)
{
    QList<QAction*> shown = target->actions();
    shown.removeIf([](const QAction* a) { return !a->isVisible(); });
    QMenu* owner = nullptr;
    if (menu) {
        // A popup that is never shown: it only owns the entries.
        owner = new QMenu(target);
        Fill(target, owner, *Snapshot(*menu));
        NSMenuMBS::Watch(menu, owner);
        menu->mPlacedEntries.emplace_back(owner);
    }
    // Hidden only now: target may be open on the screen, and a menu left with no entry shown
    // would have no size, which takes it off the screen.
    for (QAction* a : shown)
        a->setVisible(false);
    return owner;
}
