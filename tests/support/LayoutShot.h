#pragma once
// Keeps the picture a layout test took of its window, for a person to look at: in the folder
// named by ZENTRILO_LAYOUT_SHOTS when that is set, otherwise in the test program's own temporary
// folder, which goes when the program ends. Nothing is written anywhere else.

#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

inline bool SaveLayoutShot(const QImage& shot, const QString& fileName)
{
    const QString chosen = qEnvironmentVariable("ZENTRILO_LAYOUT_SHOTS");
    if (!chosen.isEmpty())
        return QDir().mkpath(chosen) && shot.save(QDir(chosen).filePath(fileName));
    static QTemporaryDir own;
    return own.isValid() && shot.save(QDir(own.path()).filePath(fileName));
}
