// Where the symbol editor and the preferences window open: centred under the status item, just
// below the top of the screen, kept whole on the screen, and not moved while they are open.

#include <QTest>
#include <gtest/gtest.h>

#include "WindowEditSymbols.h"
#include "WindowPreferences.h"
#include "WindowTestApp.h"

namespace {

template <typename W>
std::shared_ptr<Window> Shown(std::shared_ptr<W> window)
{
    window->Show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window->NativeWidget()));
    return window;
}

// What each window's menu command does.
std::shared_ptr<Window> ChooseEditor() { return Shown(WindowEditSymbols()); }
std::shared_ptr<Window> ChoosePreferences() { return Shown(WindowPreferences()); }

class Placement : public ::testing::Test {
protected:
    void SetUp() override { app = WindowTestApp::Install(); }
    void TearDown() override { WindowTestApp::Uninstall(); }

    std::shared_ptr<WindowTestApp> app;
};

TEST_F(Placement, OpensCentredUnderTheStatusItemOnItsScreenAndStaysThere)
{
    struct Case {
        const char* name;
        std::shared_ptr<Window> (*choose)();
        float itemLeft;
        int itemWidth;
        int left;
    };
    const Case cases[] = {
        {"symbol editor", ChooseEditor, 1000, 60, 847},              // (1000 + 1060) / 2 - 366 / 2
        {"preferences window", ChoosePreferences, 1000, 60, 814},    // (1000 + 1060) / 2 - 432 / 2
        // A tray at the right of a 1920 pixel wide screen: the whole window stays on it.
        {"symbol editor at the right end", ChooseEditor, 1870, 46, 1920 - 366},
        {"preferences window at the right end", ChoosePreferences, 1870, 46, 1920 - 432},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->StartStatusItem(c.itemLeft, c.itemWidth);
        app->fronts = 0;
        auto w = c.choose();
        EXPECT_EQ(w->Left(), c.left);
        EXPECT_EQ(w->Top(), 21);
        EXPECT_EQ(app->fronts, 1);
        // The status item moves; the open window does not.
        NSStatusItemMBS::SetStatusAreaForTesting(true, 300);
        EXPECT_EQ(c.choose(), w);
        EXPECT_EQ(w->Left(), c.left);
        EXPECT_EQ(w->Top(), 21);
        EXPECT_EQ(app->fronts, 1);
        WindowTestApp::CloseAll();
    }
}

}
