// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "ui/fonts/fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QSet>

namespace korvani::fonts {

namespace {

bool registerAll() {
    // Every file the build put under :/fonts, whichever outline format Inter came in.
    const QDir dir(QStringLiteral(":/fonts"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) return false;  // the resource was not linked into this program

    bool all = true;
    QSet<QString> families;
    for (const QString& file : files) {
        // The bytes where the program holds them: registered by name, Qt would copy each
        // file out of the resource, and again for each face it opens.
        const QResource resource(dir.filePath(file));
        const int id = resource.compressionAlgorithm() == QResource::NoCompression
                           ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                 reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size())))
                           : QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            all = false;
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id)) families.insert(family);
    }
    for (const QString& family : {text(), tabular(), symbols(), symbolsFilled(), symbolsLight()})
        all = all && families.contains(family);
    return all;
}

}  // namespace

bool loadFonts() {
    // The font database needs the application; without one nothing is remembered, so a later
    // call can still succeed.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    // Registering twice would list every face twice.
    static const bool loaded = registerAll();
    return loaded;
}

}  // namespace korvani::fonts
