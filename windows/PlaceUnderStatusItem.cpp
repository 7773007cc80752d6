#include "PlaceUnderStatusItem.h"

#include <algorithm>

#include "App.h"
#include "NSStatusItemMBS.h"
#include "Screen.h"
#include "TextFunctions.h"
#include "Window.h"

void PlaceUnderStatusItem(Window& window)
{
    // Each step is the framework's conversion to a whole number, in this order.
    if (const auto& item = App().StockMenu) {
        const int a = ToInt32(item->Left());
        const int b = ToInt32(a + item->Width());
        const int c = ToInt32((a + b) / 2.0);
        int left = ToInt32(c - window.Width() / 2.0);
        // Trays often sit at the very right of the screen: keep the whole window on the screen
        // that holds the status item, or its buttons could not be reached.
        const ScreenArea area = AvailableScreenAreaAt(c, 0);
        if (area.Width > 0)
            left = std::max(area.Left, std::min(left, area.Left + area.Width - window.Width()));
        window.SetLeft(left);
    }
    window.SetTop(21);
}
