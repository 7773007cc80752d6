#pragma once
// The status item in the desktop's status area (the tray). Where an XEmbed system tray exists
// (X11), a widget of the picture's own size is docked; otherwise, where a StatusNotifierItem
// host is registered, QSystemTrayIcon is used. Clicking the item opens its menu.

#include <QString>
#include <memory>

class NSImageMBS;
class NSMenuMBS;
class QMenu;

class NSStatusItemMBS {
public:
    NSStatusItemMBS();
    virtual ~NSStatusItemMBS();

    // Asks the status area for an item of variable width; false when the desktop offers none.
    bool CreateMenu();

    void SetImage(std::shared_ptr<NSImageMBS> image);
    std::shared_ptr<NSImageMBS> image() const;
    QString Title() const;
    void SetTitle(const QString& title);
    bool HighlightMode() const;
    void SetHighlightMode(bool on);
    // Installs the menu: from then on a click on the item opens it (rendered to a QMenu).
    void SetMenu(std::shared_ptr<NSMenuMBS> menu);
    std::shared_ptr<NSMenuMBS> Menu() const;
    void DrawStatusBarBackground(double x, double y, double width, double height, bool highlight);

    // Where the item sits on the screen, as far as the desktop tells it.
    float Left() const;
    float Width() const;

    // The QMenu rendered from the installed menu (nullptr before one is installed).
    //
    // Where a StatusNotifierItem host shows the item, it is one QMenu for the whole run, the one
    // the host reads over D-Bus: each installed menu is rendered into it in place. The entries of
    // the menus it replaced stay in it, hidden, so that a host that still shows one of those
    // menus can still choose its rows; they go once the time set by SetReplacedMenuLifetime has
    // passed since they were replaced, or earlier when more than kReplacedMenusKept replaced
    // menus are kept (the oldest first). Until they go their menu counts as shown (NSMenuMBS::Shown); then it raises Closed.
    QMenu* RenderedMenu() const;

    static constexpr int kDefaultReplacedMenuLifetime = 60000;
    static constexpr int kReplacedMenusKept = 16;
    static void SetReplacedMenuLifetime(int ms);

    // Substitution point: "a status area exists" without a desktop. The item then lives in
    // an invisible widget placed at the given left edge; Width follows the picture.
    static void SetStatusAreaForTesting(bool exists, float left = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
