#pragma once
// The status menu model: menus hold rows (our own objects); installing a menu on the status
// item renders it to a QMenu. A rendered entry holds only a weak reference to its row, so
// choosing the entry of a released row does nothing.

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class NSMenuMBS;
class QMenu;
class QWidget;

class NSMenuItemMBS : public std::enable_shared_from_this<NSMenuItemMBS> {
public:
    NSMenuItemMBS();
    virtual ~NSMenuItemMBS();

    NSMenuItemMBS(const NSMenuItemMBS&) = delete;
    NSMenuItemMBS& operator=(const NSMenuItemMBS&) = delete;

    // Makes the row's platform entry, a plain row with that title; keyEquivalent is ignored
    // when empty.
    void CreateMenuItem(const QString& title, const QString& keyEquivalent);
    // Makes the row a separator, letting go of the title it had.
    void CreateSeparator();

    // Shown exactly as written: "&" is a character; a Tab starts the second column.
    QString Title;
    bool Enabled = true;
    int tag = 0;
    int state = 0;        // 1 shows a check mark
    std::shared_ptr<NSMenuMBS> submenu;
    bool IsSeparator() const { return mSeparator; }
    QString KeyEquivalent() const { return mKeyEquivalent; }

    // Raised when the user chooses the row (never for a row that holds a submenu).
    virtual void Event_Action() {}

private:
    bool mSeparator = false;
    QString mKeyEquivalent;
};

class NSMenuMBS {
public:
    NSMenuMBS();
    explicit NSMenuMBS(const QString& title);

    NSMenuMBS(const NSMenuMBS&) = delete;
    NSMenuMBS& operator=(const NSMenuMBS&) = delete;

    // Gives the object a new, empty menu. Rows are never enabled or disabled by the menu
    // itself: each keeps the state it was given.
    bool CreateMenu(const QString& title);
    // Appends the row as the menu's last row; the menu keeps every row it was given.
    void addItem(const std::shared_ptr<NSMenuItemMBS>& item);

    QString Title;
    int Count() const { return int(mItems.size()); }
    std::shared_ptr<NSMenuItemMBS> Item(int index) const { return mItems.at(size_t(index)); }

    // Whether the menu is on the screen, or may be: a QMenu rendered from it, or one of that
    // QMenu's submenus, is visible; or its entries in a menu that another program draws (see
    // RenderIntoQMenu) are still there.
    bool Shown() const;
    // Raised when a QMenu rendered from the menu has closed or has been deleted, or when its
    // entries rendered into another menu have gone, from the event loop once the input that
    // closed it has been handled: a row chosen there has acted by then.
    std::function<void()> Closed;

private:
    friend QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>& menu, QWidget* parent);
    friend QWidget* RenderIntoQMenu(const std::shared_ptr<NSMenuMBS>& menu, QMenu* target);
    // Raises Closed once the rendering has gone.
    static void Watch(const std::shared_ptr<NSMenuMBS>& menu, QObject* rendering);
    std::vector<std::shared_ptr<NSMenuItemMBS>> mItems;
    std::vector<QPointer<QMenu>> mRenderings;
    // Owners of the entries rendered into menus that other programs draw.
    std::vector<QPointer<QWidget>> mPlacedEntries;
};

// Renders the menu and its submenus into a new QMenu (owned by parent, or by the caller when
// parent is nullptr). Each entry holds only a weak reference to its row.
//
// Titles appear as written: an "&" is shown as itself and never marks a mnemonic. The text
// before the first Tab is the row's label; the text after the Tabs that follow it is shown in
// the menu's second column (where QMenu shows shortcuts); a later run of Tabs reads as one
// blank. A row with state 1 carries a check mark; choosing it does not clear the mark.
// Each entry shows its row as it was when the menu was rendered. The entries of a submenu are
// made when the submenu is first about to show (its QMenu's aboutToShow). The menu knows its
// renderings: see Shown and Closed.
QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>& menu, QWidget* parent = nullptr);

// Renders the menu into an existing QMenu that stays in place through many menus (one that a
// StatusNotifierItem host reads over D-Bus): the menu's entries are appended, then the entries
// that target showed before are hidden, not removed, so that the host's copies of them still
// reach them. Returns the owner of the new entries and of their submenus, an invisible child of
// target: deleting it removes them. The menu counts as Shown while the owner lives and raises
// Closed once it has gone. A null menu only hides what target holds and returns nullptr.
QWidget* RenderIntoQMenu(const std::shared_ptr<NSMenuMBS>& menu, QMenu* target);
