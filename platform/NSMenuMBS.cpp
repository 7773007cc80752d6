/*
 * Turns the menu model into Qt menus. RenderToQMenu walks the rows in order and goes down into
 * submenus, adapting titles to Qt's text rules on the way. The result is a snapshot: a later
 * change to a row shows only after another render. A chosen entry finds its row through a weak
 * pointer and calls Event_Action on it.
 */
#include "NSMenuMBS.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

NSMenuItemMBS::NSMenuItemMBS() = default;
NSMenuItemMBS::~NSMenuItemMBS() = default;

// Enabled, tag, state and submenu keep their values, so a reused row carries them over.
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
    // Null rows are dropped here, which lets RenderRows dereference each row unchecked.
    if (item)
        mItems.push_back(item);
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
            // A run of Tabs counts once, and just the first run starts Qt's shortcut column; later
            // runs become a space. "A", Tab, Tab, "B", Tab, "C" gives "A", Tab, "B C".
            if (!inTabs)
                text += columnStarted ? QLatin1Char(' ') : QLatin1Char('\t');
            columnStarted = true;
            inTabs = true;
            continue;
        }
        inTabs = false;
        // Doubled because Qt takes a single "&" as the mnemonic mark and would hide it.
        if (c == QLatin1Char('&'))
            text += QLatin1Char('&');
        text += c;
    }
    return text;
}

void RenderRows(const NSMenuMBS& model, QMenu* target)
{
    for (int i = 0; i < model.Count(); ++i) {
        const std::shared_ptr<NSMenuItemMBS> row = model.Item(i);
        if (row->IsSeparator()) {
            target->addSeparator();
            continue;
        }
        if (row->submenu) {
            QMenu* sub = new QMenu(target);
            RenderRows(*row->submenu, sub);
            QAction* action = sub->menuAction();
            action->setText(EntryText(row->Title));
            action->setEnabled(row->Enabled);
            target->addAction(action);
            continue;
        }
        auto* action = new QAction(EntryText(row->Title), target);
        action->setEnabled(row->Enabled);
        if (!row->KeyEquivalent().isEmpty())
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + row->KeyEquivalent()));
        // Any state other than 0 or 1 makes the entry checkable but unmarked.
        const bool checked = row->state == 1;
        if (row->state != 0) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
        std::weak_ptr<NSMenuItemMBS> weak = row;
        QObject::connect(action, &QAction::triggered, action, [weak, action, checked] {
            // The mark shows the row as built; choosing it changes nothing until the next
            // rebuild.
            if (action->isCheckable())
                action->setChecked(checked);
            // The locked pointer keeps the row alive until its handler returns, even if the
            // handler releases the menu.
            if (std::shared_ptr<NSMenuItemMBS> alive = weak.lock())
                alive->Event_Action();
        });
        target->addAction(action);
    }
}
}

QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>& menu, QWidget* parent)
{
    auto* rendered = new QMenu(parent);
    if (menu) {
        rendered->setTitle(EntryText(menu->Title));
        RenderRows(*menu, rendered);
    }
    return rendered;
}
