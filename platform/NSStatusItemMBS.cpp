/*
 * Keeps each item's image, menu, title and highlight flag as plain values in Impl; setting them
 * draws nothing. The status area's existence and left edge are file-wide values shared by all
 * items. CreateMenu returns false until SetStatusAreaForTesting reports an area.
 */
#include "NSStatusItemMBS.h"

namespace {
bool gTestArea = false;
float gTestLeft = 0;
}

struct NSStatusItemMBS::Impl {
    std::shared_ptr<NSImageMBS> image;
    std::shared_ptr<NSMenuMBS> menu;
    QString title;
    bool highlight = false;
};

NSStatusItemMBS::NSStatusItemMBS() : d(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
NSStatusItemMBS::~NSStatusItemMBS() = default;
bool NSStatusItemMBS::CreateMenu() { return gTestArea; }
void NSStatusItemMBS::SetImage(std::shared_ptr<NSImageMBS> image) { d->image = std::move(image); }
std::shared_ptr<NSImageMBS> NSStatusItemMBS::image() const { return d->image; }
QString NSStatusItemMBS::Title() const { return d->title; }
void NSStatusItemMBS::SetTitle(const QString& title) { d->title = title; }
bool NSStatusItemMBS::HighlightMode() const { return d->highlight; }
void NSStatusItemMBS::SetHighlightMode(bool on) { d->highlight = on; }
void NSStatusItemMBS::SetMenu(std::shared_ptr<NSMenuMBS> menu) { d->menu = std::move(menu); }
std::shared_ptr<NSMenuMBS> NSStatusItemMBS::Menu() const { return d->menu; }
void NSStatusItemMBS::DrawStatusBarBackground(double, double, double, double, bool) {}
float NSStatusItemMBS::Left() const { return gTestLeft; }
float NSStatusItemMBS::Width() const { return 0; }
QMenu* NSStatusItemMBS::RenderedMenu() const { return nullptr; }
// The values last until the next call, so a test that needs the starting state must pass false and
// 0 again.
void NSStatusItemMBS::SetStatusAreaForTesting(bool exists, float left)
{
    gTestArea = exists;
    gTestLeft = left;
}
