#pragma once
// The framework's menu bar and menu items. A tray program has no global menu bar here: the
// bar's items become actions of every top-level window of the program, so their shortcuts
// work while a program window is in front.

#include <QString>
#include <memory>
#include <vector>

class QAction;
class QWidget;

class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem();
    virtual ~MenuItem();

    QString Name;
    QString Text;
    QString KeyboardShortcut;     // "Cmd+Q" and the like; Cmd is Ctrl here
    bool AutoEnable = false;

    void Append(std::shared_ptr<MenuItem> item);
    int Count() const { return int(mChildren.size()); }
    std::shared_ptr<MenuItem> Item(int index) const;
    // The child menu or item with that name (nullptr when none).
    std::shared_ptr<MenuItem> Child(const QString& name) const;

    // What choosing the item does. The standard edit commands act by name on the focused
    // text control; a plain item does nothing.
    virtual void Choose();
    // Whether the item applies now (automatic enabling).
    virtual bool Applies() const;

private:
    std::vector<std::shared_ptr<MenuItem>> mChildren;
};

// A menu item that quits the application when chosen.
class QuitMenuItem : public MenuItem {
public:
    void Choose() override;
    bool Applies() const override { return true; }
};

class MenuBar : public MenuItem {
public:
    // Attaches the bar's items as actions (with their shortcuts) to a top-level window.
    void AttachTo(QWidget* window);
};
