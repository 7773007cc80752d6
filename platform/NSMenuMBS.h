#pragma once
// The status menu model: menus hold rows (our own objects); installing a menu on the status
// item renders it to a QMenu. A rendered entry holds only a weak reference to its row, so
// choosing the entry of a released row does nothing.

#include <QString>
#include <memory>
#include <vector>

class NSMenuMBS;
class QMenu;
class QWidget;

class NSMenuItemMBS : public std::enable_shared_from_this<NSMenuItemMBS> {
public:
    NSMenuItemMBS();
    virtual ~NSMenuItemMBS();

    // Makes the row's platform entry; keyEquivalent is ignored when empty.
    void CreateMenuItem(const QString& title, const QString& keyEquivalent);
    // Makes the row a separator.
    void CreateSeparator();

    // Shown exactly as written: "&" is a character; a Tab starts the second column.
    QString Title;
    bool Enabled = true;
    int tag = 0;
    int state = 0;        // 1 shows a check mark
    std::shared_ptr<NSMenuMBS> submenu;
    bool IsSeparator() const { return mSeparator; }

    // Raised when the user chooses the row (never for a row that holds a submenu).
    virtual void Event_Action() {}

private:
    bool mSeparator = false;
};

class NSMenuMBS {
public:
    NSMenuMBS();
    explicit NSMenuMBS(const QString& title);
    bool CreateMenu(const QString& title);
    // Appends the row as the menu's last row; the menu keeps every row it was given.
    void addItem(const std::shared_ptr<NSMenuItemMBS>& item);

    QString Title;
    int Count() const { return int(mItems.size()); }
    std::shared_ptr<NSMenuItemMBS> Item(int index) const { return mItems.at(size_t(index)); }

private:
    std::vector<std::shared_ptr<NSMenuItemMBS>> mItems;
};

// Renders the menu and its submenus into a new QMenu (owned by parent, or by the caller when
// parent is nullptr). Each entry holds only a weak reference to its row.
QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>& menu, QWidget* parent = nullptr);
