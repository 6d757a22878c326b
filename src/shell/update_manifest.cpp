// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_manifest.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSet>
#include <QSysInfo>

#include <algorithm>

namespace korvani {
namespace {

// A text field that may be absent; present with another JSON type is a failure.
Result<std::optional<QString>> optionalText(const QJsonObject& object, const QString& key, const QString& where) {
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::optional<QString>();
    // A JSON null is present but no string, so `"notes": null` fails here instead of counting as
    // absent.
    if (!it->isString())
        return Result<std::optional<QString>>::failure(
            QStringLiteral("update manifest: %1%2 is not a text").arg(where, key));
    return std::optional<QString>(it->toString());
}

// `where` only prefixes the error texts: empty for the top level, `platforms.linux-x86_64.` for a
// platform, which gives "platforms.linux-x86_64.url is not a text". A missing field is no failure
// here; complete() judges that later.
Result<UpdatePlatformEntry> readEntry(const QJsonObject& object, const QString& where) {
    auto url = optionalText(object, QStringLiteral("url"), where);
    if (!url)
        return url.error();
    auto signature = optionalText(object, QStringLiteral("signature"), where);
    if (!signature)
        return signature.error();
    return UpdatePlatformEntry{std::move(*url), std::move(*signature)};
}

// QJsonObject sorts its keys; the order of `platforms` is read from the text itself, which
// QJsonDocument has already accepted as valid JSON.
class KeyOrderScanner {
public:
    // Only a reference is kept, so the bytes must outlive the scanner. The position is never
    // rewound either: one scanner serves one keysOf call.
    explicit KeyOrderScanner(const QByteArray& json) : text_(json) {}

    // The keys of the object under `name` in the top-level object, in document order (the last
    // occurrence wins, as in QJsonObject); empty when there is none.
    QStringList keysOf(const QString& name) {
        QStringList keys;
        skipSpace();
        if (!take('{'))
            return keys;
        while (true) {
            skipSpace();
            if (peek() != '"')
                return keys;
            const QString key = readString();
            skipSpace();
            if (!take(':'))
                return keys;
            skipSpace();
            // Assigned, not appended, so a repeated object under `name` replaces the keys of the
            // earlier one. Every other value must still be stepped over to reach the next key.
            if (key == name && peek() == '{')
                keys = readKeys();
            else
                skipValue();
            skipSpace();
            if (!take(','))
                return keys;
        }
    }

private:
    // Past the end this yields a NUL, which matches no character the scanner looks for, so take()
    // fails there without a bounds check of its own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool take(char c) {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    void skipSpace() {
        while (pos_ < text_.size() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++pos_;
    }
    // At an opening quote: past the closing one. Whether the text held an escape.
    bool skipString() {
        bool escaped = false;
        ++pos_;
        while (pos_ < text_.size() && peek() != '"') {
            escaped = escaped || peek() == '\\';
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. On text that breaks off, this can step beyond the end; readString clamps for
            // that.
            pos_ += peek() == '\\' ? 2 : 1;
        }
        ++pos_;
        return escaped;
    }
    // Escapes are decoded by Qt's own parser; plain text (nearly every key) needs no parser.
    QString readString() {
        const qsizetype start = pos_;
        const bool escaped = skipString();
        const qsizetype end = std::min(pos_, text_.size());
        // Both quotes are cut off: for `"ab"` starting at 10, end is 14, and 14 - 10 - 2 = 2 bytes
        // are read from 11.
        if (!escaped)
            return QString::fromUtf8(text_.constData() + start + 1, std::max<qsizetype>(end - start - 2, 0));
        // The slice keeps its quotes and becomes a one-element array, because QJsonDocument takes
        // only an array or object at the top level.
        const QByteArray quoted = text_.mid(start, end - start);
        return QJsonDocument::fromJson("[" + quoted + "]").array().at(0).toString();
    }
    // Steps over one value with a depth counter instead of recursion, so deep nesting costs no
    // stack. For `[1,{"a":2}],` the depth goes 1, 2, 1, 0 and the position ends on the last comma.
    void skipValue() {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = peek();
            // Strings are skipped whole, so brackets and commas inside them are not counted.
            if (c == '"') {
                skipString();
                if (depth == 0)
                    return;
                continue;
            }
            // A number, true, false or null ends at the delimiter after it, which is left for the
            // caller: in `12}` the position stays on the brace.
            if (depth == 0 && (c == ',' || c == '}' || c == ']'))
                return;
            if (c == '{' || c == '[')
                ++depth;
            else if (c == '}' || c == ']')
                --depth;
            ++pos_;
            if (depth == 0 && (c == '}' || c == ']'))
                return;
        }
    }
    // A repeated key takes the place of its last occurrence. Found through a hash, so a
    // server's 100,000 keys cost no more than reading them.
    QStringList readKeys() {
        QStringList keys;
        QHash<QString, qsizetype> last;
        take('{');
        while (true) {
            skipSpace();
            if (peek() != '"')
                break;
            const QString key = readString();
            // Inserting again overwrites the index, so the hash ends up with each key's last
            // position. For a, b, a it holds a = 2 and b = 1; the loop below then drops index 0
            // and returns b, a.
            last.insert(key, keys.size());
            keys.append(key);
            skipSpace();
            if (!take(':'))
                break;
            skipSpace();
            skipValue();
            skipSpace();
            if (!take(','))
                break;
        }
        QStringList ordered;
        ordered.reserve(last.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (last.value(keys[i]) == i)
                ordered.append(keys[i]);
        }
        return ordered;
    }

    const QByteArray& text_;
    qsizetype pos_ = 0;
};

// Presence is all that counts: an empty text still makes the pair complete.
bool complete(const UpdatePlatformEntry& entry) {
    return entry.url && entry.signature;
}

}  // namespace

Result<UpdateManifest> parseUpdateManifest(const QByteArray& json) {
    using R = Result<UpdateManifest>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return R::failure(QStringLiteral("update manifest is not valid JSON: %1").arg(parseError.errorString()));
    if (!document.isObject())
        return R::failure(QStringLiteral("update manifest is not a JSON object"));
    const QJsonObject root = document.object();

    UpdateManifest manifest;
    const QJsonValue version = root.value(QStringLiteral("version"));
    // Undefined means the key is absent; a null version passes this test and fails the next one.
    if (version.isUndefined())
        return R::failure(QStringLiteral("update manifest has no version"));
    if (!version.isString())
        return R::failure(QStringLiteral("update manifest: version is not a text"));
    manifest.version = version.toString();

    auto notes = optionalText(root, QStringLiteral("notes"), {});
    if (!notes)
        return notes.error();
    manifest.notes = std::move(*notes);
    auto pubDate = optionalText(root, QStringLiteral("pub_date"), {});
    if (!pubDate)
        return pubDate.error();
    manifest.pubDate = std::move(*pubDate);
    // Read even when `platforms` exists, so a top-level url or signature of the wrong type rejects
    // the manifest either way.
    auto topLevel = readEntry(root, {});
    if (!topLevel)
        return topLevel.error();
    manifest.topLevel = std::move(*topLevel);

    const auto platforms = root.constFind(QStringLiteral("platforms"));
    if (platforms != root.constEnd()) {
        if (!platforms->isObject())
            return R::failure(QStringLiteral("update manifest: platforms is not an object"));
        const QJsonObject byName = platforms->toObject();
        // The scan supplies only the order; the values come from `byName`, as Qt parsed them.
        QStringList order = KeyOrderScanner(json).keysOf(QStringLiteral("platforms"));
        // Should the scan ever disagree with Qt's parser, no platform is lost.
        const QSet<QString> scanned(order.cbegin(), order.cend());
        for (const QString& key : byName.keys()) {
            if (!scanned.contains(key))
                order.append(key);
        }
        std::vector<std::pair<QString, UpdatePlatformEntry>> entries;
        for (const QString& key : order) {
            const QJsonValue value = byName.value(key);
            // The reverse case: a key that only the scan found has no value and is dropped.
            if (value.isUndefined())
                continue;
            if (!value.isObject())
                return R::failure(QStringLiteral("update manifest: platforms.%1 is not an object").arg(key));
            // A field of the wrong type rejects the whole manifest, even under a platform other
            // than this build's. An entry that merely lacks a field is kept.
            auto entry = readEntry(value.toObject(), QStringLiteral("platforms.%1.").arg(key));
            if (!entry)
                return entry.error();
            entries.emplace_back(key, std::move(*entry));
        }
        // An empty `platforms` object is still stored as present, so findUpdateEntry will not turn
        // to the top-level pair.
        manifest.platforms = std::move(entries);
    } else if (!complete(manifest.topLevel)) {
        return R::failure(QStringLiteral("update manifest has neither platforms nor a top-level url and signature"));
    }
    return manifest;
}

Result<UpdateEntry> findUpdateEntry(const UpdateManifest& manifest, const QString& target) {
    using R = Result<UpdateEntry>;
    // Dereferences both fields unchecked, so complete() must hold before each call.
    const auto toEntry = [](const UpdatePlatformEntry& entry) -> R {
        // Strict mode makes a malformed URL invalid instead of letting QUrl repair it.
        const QUrl url(*entry.url, QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            return R::failure(QStringLiteral("update url is not a valid absolute URL: %1").arg(*entry.url));
        return UpdateEntry{url, *entry.signature};
    };
    // The presence of `platforms` alone decides: a target missing from it fails, even beside a
    // complete top-level pair.
    if (!manifest.platforms) {
        // parseUpdateManifest already refuses such a manifest; this covers one put together in
        // another way.
        if (!complete(manifest.topLevel))
            return R::failure(QStringLiteral("update manifest has no url and signature"));
        return toEntry(manifest.topLevel);
    }
    const QStringList candidates{target};
    for (const QString& candidate : candidates) {
        for (const auto& [name, entry] : *manifest.platforms) {
            // An incomplete entry is passed over and ends in the "not found" failure below, while
            // a complete one with a bad URL fails at once.
            if (name == candidate && complete(entry))
                return toEntry(entry);
        }
    }
    return R::failure(QStringLiteral("platform %1 was not found in platforms").arg(target));
}

// Fixed when compiled, so it names what the build is for, not the machine: an i686 build on a
// 64-bit system still asks for i686. findUpdateEntry compares the result exactly, case included.
QString updateTarget() {
#if defined(Q_OS_MACOS)
    const QString os = QStringLiteral("darwin");
#elif defined(Q_OS_WIN)
    const QString os = QStringLiteral("windows");
#else
    const QString os = QStringLiteral("linux");
#endif
#if defined(__x86_64__) || defined(_M_X64)
    const QString arch = QStringLiteral("x86_64");
#elif defined(__aarch64__) || defined(_M_ARM64)
    const QString arch = QStringLiteral("aarch64");
#elif defined(__i386__) || defined(_M_IX86)
    const QString arch = QStringLiteral("i686");
#elif defined(__arm__) || defined(_M_ARM)
    const QString arch = QStringLiteral("armv7");
#elif defined(__riscv) && __riscv_xlen == 64
    const QString arch = QStringLiteral("riscv64");
#else
    // Other architectures use Qt's own name for the one it was built for.
    const QString arch = QSysInfo::buildCpuArchitecture();
#endif
    return os + u'-' + arch;
}

}  // namespace korvani
