/*
 * Keeps the settings in two parallel lists, where one index finds a name and its value, and stores
 * them as alternating lines in a file. InitPrefFile must run first, because it chooses the file
 * and fills the lists. Setting a value changes memory alone; WritePrefsFile then rewrites the
 * whole file from the lists.
 */
#include "EasyPrefs.h"

#include "FolderItem.h"
#include "MessageDialog.h"

namespace EasyPrefs {
QStringList prefNames;
QStringList prefItems;
std::shared_ptr<FolderItem> prefFile;
bool prefFileUnreadable = false;

void InitPrefFile(const QString& fileName)
{
    prefFileUnreadable = false;
    prefNames.clear();
    prefItems.clear();
    auto folder = SpecialFolder::Preferences();
    prefFile = folder ? folder->Child(fileName) : nullptr;
    // Without a file the lists stay empty, so lookups return their fallbacks.
    if (!prefFile)
        return;
    if (!prefFile->Exists()) {
        if (auto out = prefFile->CreateTextFile())
            out->Close();
        return;
    }
    auto in = prefFile->OpenAsTextFile();
    if (!in) {
        // Keep the file the user has; every key takes its default for this run.
        prefFileUnreadable = true;
        return;
    }
    // The end is tested only before a name line: a last line that is a name gets an empty value.
    while (!in->EndOfFile()) {
        prefNames.append(in->ReadLine());
        // Reading two lines per pass keeps both lists equally long, which lookups by shared index
        // rely on.
        prefItems.append(in->ReadLine());
    }
}

QString GetPrefString(const QString& name, const QString& fallback)
{
    const qsizetype i = prefNames.indexOf(name);
    return i < 0 ? fallback : prefItems.at(i);
}

void SetPrefString(const QString& name, const QString& value)
{
    // The first match is the one updated and read, so a duplicate name later in the file has no
    // effect.
    const qsizetype i = prefNames.indexOf(name);
    if (i < 0) {
        prefNames.append(name);
        prefItems.append(value);
    } else {
        prefItems[i] = value;
    }
}

void WritePrefsFile()
{
    std::shared_ptr<TextOutputStream> out = prefFile ? prefFile->CreateTextFile() : nullptr;
    bool written = false;
    if (out) {
        for (qsizetype i = 0; i < prefNames.size(); ++i) {
            out->WriteLine(prefNames.at(i));
            out->WriteLine(prefItems.at(i));
        }
        written = out->Close();
    }
    // One message covers three cases: no file chosen, a file that cannot be opened, and a failed
    // close.
    if (!written) {
        MsgBox(QStringLiteral("Unable to establish the preferences file."));
        return;
    }
    prefFileUnreadable = false;
    prefFile->SetMacType(QStringLiteral("pref"));
}

void Release()
{
    prefNames.clear();
    prefItems.clear();
    prefFile.reset();
    prefFileUnreadable = false;
}
}
