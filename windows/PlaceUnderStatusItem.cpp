#include "PlaceUnderStatusItem.h"

#include "App.h"
#include "NSStatusItemMBS.h"
#include "TextFunctions.h"
#include "Window.h"

void PlaceUnderStatusItem(Window& window)
{
    // Each step is the framework's conversion to a whole number, in this order.
    if (const auto& item = App().StockMenu) {
        const int a = ToInt32(item->Left());
        const int b = ToInt32(a + item->Width());
        const int c = ToInt32((a + b) / 2.0);
        window.SetLeft(ToInt32(c - window.Width() / 2.0));
    }
    window.SetTop(21);
}
