#include "NSMenuMBS.h"

#include <QMenu>

NSMenuItemMBS::NSMenuItemMBS() = default;
NSMenuItemMBS::~NSMenuItemMBS() = default;
void NSMenuItemMBS::CreateMenuItem(const QString& title, const QString&) { Title = title; }
void NSMenuItemMBS::CreateSeparator() { mSeparator = true; }

NSMenuMBS::NSMenuMBS() = default;
NSMenuMBS::NSMenuMBS(const QString& title) : Title(title) {}
bool NSMenuMBS::CreateMenu(const QString& title) { Title = title; return true; }
void NSMenuMBS::addItem(const std::shared_ptr<NSMenuItemMBS>& item) { mItems.push_back(item); }
QMenu* RenderToQMenu(const std::shared_ptr<NSMenuMBS>&, QWidget* parent) { return new QMenu(parent); }
