#include "EasyPrefs.h"

#include "FolderItem.h"
#include "MessageDialog.h"

namespace EasyPrefs {
QStringList prefNames;
QStringList prefItems;
std::shared_ptr<FolderItem> prefFile;
bool prefFileUnreadable = false;

namespace {
// The bytes of each entry's name and value lines as the file held them, so that an entry the
// program leaves alone is written back exactly, whatever its encoding. An entry set anew holds
// its text in UTF-8.
QList<QByteArray> prefNameBytes;
QList<QByteArray> prefItemBytes;
}

void InitPrefFile(const QString& fileName)
{
    prefFileUnreadable = false;
    prefNames.clear();
    prefItems.clear();
    prefNameBytes.clear();
    prefItemBytes.clear();
    auto folder = SpecialFolder::Preferences();
    prefFile = folder ? folder->Child(fileName) : nullptr;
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
        prefNameBytes.append(in->LastLineBytes());
        prefItems.append(in->ReadLine());
        prefItemBytes.append(in->LastLineBytes());
    }
}

QString GetPrefString(const QString& name, const QString& fallback)
{
    const qsizetype i = prefNames.indexOf(name);
    return i < 0 ? fallback : prefItems.at(i);
}

void SetPrefString(const QString& name, const QString& value)
{
    const qsizetype i = prefNames.indexOf(name);
    if (i < 0) {
        prefNames.append(name);
        prefNameBytes.append(name.toUtf8());
        prefItems.append(value);
        prefItemBytes.append(value.toUtf8());
    } else if (prefItems.at(i) != value) {
        prefItems[i] = value;
        prefItemBytes[i] = value.toUtf8();
    }
}

void WritePrefsFile()
{
    // A file that is there but could not be read is never replaced: its entries are not the
    // ones in memory.
    std::shared_ptr<TextOutputStream> out =
        prefFile && !prefFileUnreadable ? prefFile->CreateTextFile() : nullptr;
    bool written = false;
    if (out) {
        for (qsizetype i = 0; i < prefNames.size(); ++i) {
            out->WriteLineBytes(prefNameBytes.at(i));
            out->WriteLineBytes(prefItemBytes.at(i));
        }
        written = out->Close();
    }
    if (!written) {
        MsgBox(QStringLiteral("Unable to establish the preferences file."));
        return;
    }
    prefFile->SetMacType(QStringLiteral("pref"));
}

void Release()
{
    prefNames.clear();
    prefItems.clear();
    prefNameBytes.clear();
    prefItemBytes.clear();
    prefFile.reset();
    prefFileUnreadable = false;
}
}
