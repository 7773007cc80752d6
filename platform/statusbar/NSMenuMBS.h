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

    // Whether the menu is on the screen: a QMenu rendered from it, or one of that QMenu's
    // submenus, is visible.
    bool Shown() const;
    // Raised when a QMenu rendered from the menu has closed or has been deleted, from the event
    // loop once the input that closed it has been handled: a row chosen there has acted by then.
    std::function<void()> Closed;

private:
    friend QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>& menu, QWidget* parent);
    std::vector<std::shared_ptr<NSMenuItemMBS>> mItems;
    std::vector<QPointer<QMenu>> mRenderings;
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
