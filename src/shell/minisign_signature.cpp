// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/minisign_signature.h"

#include <QList>

#include <sodium.h>

#include <array>
#include <cstring>

namespace korvani {
namespace {

// Checks downloaded data against a minisign public key using libsodium. verifyMinisignature()
// unwraps two layers of base64, the file and then the blob on its second line, compares the key
// ids, verifies the data and last the trusted comment. The order matters: sizes are checked before
// bytes go to libsodium as raw pointers, and the comment's version is read only once the comment's
// own signature holds. checkMinisignPublicKey() runs just the key parsing.
constexpr qsizetype kAlgorithmSize = 2;
constexpr qsizetype kKeyIdSize = 8;
constexpr qsizetype kPublicKeySize = crypto_sign_PUBLICKEYBYTES;   // 32
constexpr qsizetype kSignatureSize = crypto_sign_BYTES;            // 64
// 2 + 8 + 32 = 42 bytes; the signature blob below is 2 + 8 + 64 = 74.
constexpr qsizetype kKeyBlobSize = kAlgorithmSize + kKeyIdSize + kPublicKeySize;
constexpr qsizetype kSignatureBlobSize = kAlgorithmSize + kKeyIdSize + kSignatureSize;

const QByteArray kUntrustedPrefix = QByteArrayLiteral("untrusted comment: ");
const QByteArray kTrustedPrefix = QByteArrayLiteral("trusted comment: ");

// Without AbortOnBase64DecodingErrors Qt would skip invalid characters and decode the rest. `what`
// opens the error text.
Result<QByteArray> decodeBase64(const QByteArray& text, const char* what) {
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<QByteArray>::failure(QStringLiteral("%1 is not valid base64").arg(QLatin1String(what)));
    return decoded.decoded;
}

// The lines of a minisign file, without line ends and without trailing empty lines.
QList<QByteArray> linesOf(const QByteArray& file) {
    QList<QByteArray> lines = file.split('\n');
    // Carriage returns go first, so that a last line of just "\r" counts as empty. "a\r\nb\r\n"
    // splits into three parts and ends as "a" and "b"; callers compare the exact count.
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The key blob of a public key file: "Ed", key id, Ed25519 key.
Result<QByteArray> readPublicKey(const QString& publicKeyBase64) {
    using R = Result<QByteArray>;
    auto file = decodeBase64(publicKeyBase64.trimmed().toLatin1(), "the public key");
    if (!file)
        return file;
    const QList<QByteArray> lines = linesOf(*file);
    if (lines.size() != 2 || !lines[0].startsWith(kUntrustedPrefix))
        return R::failure(QStringLiteral("the public key is not a minisign public key file"));
    auto blob = decodeBase64(lines[1], "the public key");
    if (!blob)
        return blob;
    if (blob->size() != kKeyBlobSize || !blob->startsWith("Ed"))
        return R::failure(QStringLiteral("the public key is not an Ed25519 minisign key"));
    // The whole 42-byte blob goes back; the caller slices the key id at offset 2 and the key at
    // 10.
    return blob;
}

// The version named by a "version:" field of the trusted comment, if any.
std::optional<QString> commentVersion(const QByteArray& trustedComment) {
    // The first such field decides: "file:a\tversion:v1.4.0" gives "1.4.0". A field without a
    // value gives an empty text, not nullopt, so it is still compared.
    for (const QByteArray& field : trustedComment.split('\t')) {
        if (!field.startsWith("version:"))
            continue;
        QString version = QString::fromUtf8(field.mid(8)).trimmed();
        while (version.startsWith(u'v'))
            version.remove(0, 1);
        return version;
    }
    return std::nullopt;
}

// libsodium is given no length for signature or key and reads 64 and 32 bytes, so callers must
// have checked both sizes. It returns 0 for a match.
bool verifyDetached(const QByteArray& signature, const unsigned char* message, unsigned long long size,
                    const QByteArray& publicKey) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), message, size,
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

}  // namespace

// Needs no sodium_init(), since it reads the layout and calls nothing in libsodium.
Status checkMinisignPublicKey(const QString& publicKeyBase64) {
    const auto keyBlob = readPublicKey(publicKeyBase64);
    if (!keyBlob)
        return keyBlob.error();
    return succeeded();
}

Status verifyMinisignature(const QString& publicKeyBase64, const QByteArray& data,
                           const QString& signatureBase64, const QString& expectedVersion) {
    // Returns 1 when the library is already initialised, so just a negative value is a failure.
    if (sodium_init() < 0)
        return Status::failure(QStringLiteral("the signature library could not be initialised"));

    const auto keyBlob = readPublicKey(publicKeyBase64);
    if (!keyBlob)
        return keyBlob.error();
    const QByteArray keyId = keyBlob->mid(kAlgorithmSize, kKeyIdSize);
    const QByteArray publicKey = keyBlob->mid(kAlgorithmSize + kKeyIdSize);

    const auto file = decodeBase64(signatureBase64.trimmed().toLatin1(), "the signature");
    if (!file)
        return file.error();
    const QList<QByteArray> lines = linesOf(*file);
    // In order: untrusted comment, signature blob, trusted comment, global signature. The count is
    // tested first so that the indexes exist.
    if (lines.size() != 4 || !lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix))
        return Status::failure(QStringLiteral("the signature is not a minisign signature file"));
    const auto signatureBlob = decodeBase64(lines[1], "the signature");
    if (!signatureBlob)
        return signatureBlob.error();
    const auto globalSignature = decodeBase64(lines[3], "the signature's trusted comment signature");
    if (!globalSignature)
        return globalSignature.error();
    if (signatureBlob->size() != kSignatureBlobSize || globalSignature->size() != kSignatureSize)
        return Status::failure(QStringLiteral("the signature has the wrong length"));

    const QByteArray algorithm = signatureBlob->left(kAlgorithmSize);
    const bool prehashed = algorithm == "ED";
    if (!prehashed && algorithm != "Ed")
        return Status::failure(QStringLiteral("the signature uses an unknown algorithm"));
    if (signatureBlob->mid(kAlgorithmSize, kKeyIdSize) != keyId)
        return Status::failure(QStringLiteral("the signature was made with another key"));
    const QByteArray signature = signatureBlob->mid(kAlgorithmSize + kKeyIdSize);

    bool valid = false;
    if (prehashed) {
        // The output length is part of what BLAKE2b computes, so the buffer must stay at 64 bytes
        // for the hash to equal the signed one.
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<unsigned long long>(data.size()), nullptr, 0);
        valid = verifyDetached(signature, hash.data(), hash.size(), publicKey);
    } else {
        valid = verifyDetached(signature, reinterpret_cast<const unsigned char*>(data.constData()),
                               static_cast<unsigned long long>(data.size()), publicKey);
    }
    if (!valid)
        return Status::failure(QStringLiteral("the signature does not match the downloaded file"));

    const QByteArray trustedComment = lines[2].mid(kTrustedPrefix.size());
    // The raw 64 signature bytes followed by the comment without its prefix, which ties the
    // comment to this one signature.
    const QByteArray signedComment = signature + trustedComment;
    if (!verifyDetached(*globalSignature, reinterpret_cast<const unsigned char*>(signedComment.constData()),
                        static_cast<unsigned long long>(signedComment.size()), publicKey))
        return Status::failure(QStringLiteral("the signature's trusted comment was altered"));

    // The signed version alone loses its leading 'v': an `expectedVersion` of "v1.4.0" would not
    // equal "1.4.0".
    if (const auto version = commentVersion(trustedComment); version && *version != expectedVersion)
        return Status::failure(QStringLiteral("the signature is for version %1, not %2").arg(*version, expectedVersion));
    return succeeded();
}

}  // namespace korvani
