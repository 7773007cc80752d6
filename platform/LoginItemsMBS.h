#pragma once
// The current user's login items: the XDG autostart folder ($XDG_CONFIG_HOME/autostart).
// The entries are its .desktop files in a stable order.

#include <QString>
#include <QStringList>
#include <memory>

class FolderItem;

class LoginItemsMBS {
public:
    LoginItemsMBS();
    int Count() const;
    // The file name of the item that entry index starts (index from 0).
    QString Name(int index) const;
    bool Remove(int index);
    // Adds the file as a login item; hidden: it starts without showing a window.
    bool AddFile(const std::shared_ptr<FolderItem>& file, bool hidden);

private:
    QString mFolder;
    QStringList mEntries;   // absolute paths of the .desktop files, in order
};
