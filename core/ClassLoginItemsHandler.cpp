#include "ClassLoginItemsHandler.h"

#include <QString>

#include "FolderItem.h"
#include "LoginItemsMBS.h"

namespace {
// The program's login item: the application bundle under its shipped name.
const QString kItemName = QStringLiteral("Zentrilo.app");
}

void ClassLoginItemsHandler::AddLoginItem()
{
    auto list = std::make_shared<LoginItemsMBS>();
    RemoveLoginItem();
    auto folder = GetFolderItem(QString());
    if (!folder)
        return;
    auto file = folder->Child(kItemName);
    if (!file)
        return;
    list->AddFile(file, true);
}

void ClassLoginItemsHandler::RemoveLoginItem()
{
    auto list = std::make_shared<LoginItemsMBS>();
    const int n = list->Count();
    // From the last entry to the first: removing one leaves the indexes before it valid.
    for (int index = n - 1; index >= 0; --index) {
        if (list->Name(index) == kItemName)
            list->Remove(index);
    }
}

bool ClassLoginItemsHandler::AppAlreadyALoginItem()
{
    auto list = std::make_shared<LoginItemsMBS>();
    bool found = false;
    const int n = list->Count();
    for (int index = 0; index < n; ++index) {
        if (list->Name(index) == kItemName)
            found = true;
    }
    return found;
}
