/*
 * Finds the usable rectangle of the screen under a point, in desktop coordinates, so Left and Top
 * need not be 0.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

ScreenArea AvailableScreenAreaAt(int x, int y)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect r = screen->availableGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}
