#pragma once
// The current user's login items: the XDG autostart folder ($XDG_CONFIG_HOME/autostart).
// The entries are its .desktop files in a stable order (by file name).
//
// An entry written by AddFile is a Desktop Entry of type Application whose Exec starts the
// item (for a "*.app" bundle folder, the executable inside it that carries the bundle's name
// without ".app"). It records the item's path in the key X-Zentrilo-Item, so that Name gives
// back the item's file name exactly, and whether it was added as hidden in X-Zentrilo-Hidden.
// Entries of other programs are only read: Name derives their item from Exec's program path.

#include <QString>
#include <QStringList>
#include <memory>

class FolderItem;

class LoginItemsMBS {
public:
    LoginItemsMBS();
    int Count() const;
    // The file name of the item that entry index starts (index from 0); empty when unknown.
    QString Name(int index) const;
    // Deletes the entry's file. The indexes of the entries before it stay valid.
    bool Remove(int index);
    // Adds the file as a login item; hidden: it starts without showing a window. False when
    // the file does not exist, cannot be started, or the entry cannot be written.
    bool AddFile(const std::shared_ptr<FolderItem>& file, bool hidden);

    // The folder that holds the entries.
    static QString AutostartFolder();

private:
    void Scan();

    QString mFolder;
    QStringList mEntries;   // absolute paths of the .desktop files, in order
};

