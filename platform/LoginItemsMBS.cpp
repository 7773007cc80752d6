/*
 * Reports an empty list of login items and answers false to each removal or addition.
 */
#include "LoginItemsMBS.h"

#include "FolderItem.h"

LoginItemsMBS::LoginItemsMBS() = default;
int LoginItemsMBS::Count() const { return 0; }
QString LoginItemsMBS::Name(int) const { return QString(); }
bool LoginItemsMBS::Remove(int) { return false; }
bool LoginItemsMBS::AddFile(const std::shared_ptr<FolderItem>&, bool) { return false; }
