/*
 * Builds the File and Edit menus in the constructor and shares one menu bar through the MenuBar1
 * function. The bar is made on the first call and kept in gInstance until ReleaseMenuBar1 drops
 * it.
 */
#include "MenuBar1.h"

namespace {
// The function MenuBar1 hides the class of the same name, so the word class is needed to name the
// type.
std::shared_ptr<class MenuBar1> gInstance;

std::shared_ptr<MenuItem> MakeItem(std::shared_ptr<MenuItem> item, const char* name, const char* text,
                                   const char* shortcut)
{
    item->Name = QString::fromLatin1(name);
    item->AutoEnable = true;
    item->Text = QString::fromLatin1(text);
    // A null pointer skips the shortcut, while "" sets an empty one.
    if (shortcut)
        item->KeyboardShortcut = QString::fromLatin1(shortcut);
    return item;
}
}

MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
}

void MenuBar1::Untitled0()
{
    Append(MakeItem(std::make_shared<MenuItem>(), "FileMenu", "&File", ""));
    // The menu is found again by the name just given to it, so the two strings must match.
    Child(QStringLiteral("FileMenu"))
        ->Append(MakeItem(std::make_shared<QuitMenuItem>(), "FileQuit", "&Quit", "Cmd+Q"));
}

void MenuBar1::Untitled1()
{
    Append(MakeItem(std::make_shared<MenuItem>(), "EditMenu", "&Edit", ""));
    struct Row {
        const char* name;
        const char* text;
        const char* shortcut;   // nullptr: a separator, whose shortcut is not set at all
    };
    static const Row rows[] = {
        {"EditUndo", "&Undo", "Cmd+Z"},
        {"UntitledMenu1", "-", nullptr},
        {"EditCut", "Cu&t", "Cmd+X"},
        {"EditCopy", "&Copy", "Cmd+C"},
        {"EditPaste", "&Paste", "Cmd+V"},
        {"EditClear", "&Delete", ""},
        {"UntitledMenu0", "-", nullptr},
        {"EditSelectAll", "Select &All", "Cmd+A"},
    };
    auto edit = Child(QStringLiteral("EditMenu"));
    for (const Row& r : rows)
        edit->Append(MakeItem(std::make_shared<MenuItem>(), r.name, r.text, r.shortcut));
}

std::shared_ptr<class MenuBar1> MenuBar1()
{
    if (!gInstance)
        gInstance = std::make_shared<class MenuBar1>();
    return gInstance;
}

void ReleaseMenuBar1()
{
    // Another holder of the shared pointer still keeps the bar alive.
    gInstance.reset();
}
