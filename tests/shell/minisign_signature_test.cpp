// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/minisign_signature.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace korvani {
namespace {

// Keys and signatures come from the minisign tool itself, so the check is held to the real
// file format rather than to our reading of it.
class MinisignSignature : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share one archive of 21 * 1000 = 21000 bytes and two
    // key pairs. The folder has to exist first because the file and tool helpers all work inside
    // it. The tests must leave these shared values unchanged and edit copies.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        data_ = QByteArray("update archive bytes\n").repeated(1000);
        ASSERT_TRUE(writeFile("update.tar.gz", data_));
        // The -W option stores the secret key without a password, so neither this call nor later
        // signing needs input.
        ASSERT_TRUE(minisign({"-G", "-W", "-p", "a.pub", "-s", "a.key"}));
        ASSERT_TRUE(minisign({"-G", "-W", "-p", "b.pub", "-s", "b.key"}));
        keyA_ = readBase64("a.pub");
        keyB_ = readBase64("b.pub");
    }
    // Deletes the folder with its keys at the end of the suite instead of leaving it to static
    // destruction at program exit.
    static void TearDownTestSuite() { folder_.reset(); }

    static QString path(const QString& name) { return folder_->filePath(name); }

    static bool writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Encodes the whole file, comment lines included, so the base64 inside the file ends up
    // encoded a second time. That is the form in which the tests pass keys and signatures to the
    // verifier.
    static QString readBase64(const QString& name) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromLatin1(file.readAll().toBase64());
    }

    static bool minisign(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(folder_->path());
        // If the tool does ask for something, it reads end of file at once instead of hanging
        // until the timeout.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral("minisign"), arguments);
        // The exit code means something only after a normal exit, so the three conditions are
        // tested in this order.
        const bool ran = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                         && process.exitCode() == 0;
        EXPECT_TRUE(ran) << "minisign " << arguments.join(u' ').toStdString() << ": "
                         << process.readAllStandardError().toStdString();
        return ran;
    }

    // The base64 of a .minisig file for the archive, signed with key `key` ("a" or "b").
    static QString sign(const QString& key, const QString& trustedComment, bool legacy = false) {
        // A new name for each call (sig-1, sig-2 and so on) keeps signatures from overwriting each
        // other, as one test holds several at once.
        const QString signature = QStringLiteral("sig-%1").arg(++signatures_);
        QStringList arguments{"-S", "-s", key + ".key", "-m", "update.tar.gz", "-x", signature, "-t", trustedComment};
        if (legacy)
            arguments.append(QStringLiteral("-l"));
        return minisign(arguments) ? readBase64(signature) : QString();
    }

    // Fields are separated by tabs, as in the tool's own trusted comments. The version sits inside
    // the signed text, so it cannot be changed without breaking the global signature.
    static QString comment(const QString& version) {
        return QStringLiteral("timestamp:1767225600\tfile:update.tar.gz\tversion:%1").arg(version);
    }

    // A signature file with one line replaced by `edit`.
    static QString editedLine(const QString& signatureBase64, int line, const std::function<void(QByteArray&)>& edit) {
        QList<QByteArray> lines = QByteArray::fromBase64(signatureBase64.toLatin1()).split('\n');
        edit(lines[line]);
        return QString::fromLatin1(lines.join('\n').toBase64());
    }

    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline QByteArray data_;
    static inline QString keyA_, keyB_;
    static inline int signatures_ = 0;
};

TEST_F(MinisignSignature, AcceptsWhatMinisignSigns) {
    // All cases are checked against 1.2.0. They show that a leading v in the signed version makes
    // no difference, and that a trusted comment with no version field is accepted too.
    const struct {
        const char* name;
        QString comment;
        bool legacy;
    } cases[] = {
        {"prehashed", comment("1.2.0"), false},
        {"legacy", comment("1.2.0"), true},
        {"version with v", comment("v1.2.0"), false},
        {"no version field", QStringLiteral("timestamp:1767225600\tfile:update.tar.gz\thashed"), false},
    };
    for (const auto& c : cases) {
        const Status verified = verifyMinisignature(keyA_, data_, sign("a", c.comment, c.legacy), "1.2.0");
        EXPECT_TRUE(verified.ok()) << c.name << ": " << (verified ? "" : verified.message().toStdString());
    }
}

TEST_F(MinisignSignature, RefusesWhatDoesNotMatch) {
    const QString good = sign("a", comment("1.2.0"));
    const QString legacy = sign("a", comment("1.2.0"), true);
    QByteArray flippedData = data_;
    // Flips one bit in the middle and keeps the size, so only a check over the contents can notice
    // it.
    flippedData[flippedData.size() / 2] = char(flippedData[flippedData.size() / 2] ^ 0x01);
    const QByteArray goodFile = QByteArray::fromBase64(good.toLatin1());

    // Each case names part of the expected message, so a refusal for some other reason fails the
    // test. In "older version" the signature is genuine and only the expected version differs. In
    // "trusted comment changed" the edited version equals the expected one, so the comparison of
    // versions passes and the global signature has to catch the change.
    const struct {
        const char* name;
        QString key;
        QByteArray data;
        QString signature;
        QString expectedVersion;
        const char* reason;
    } cases[] = {
        {"another key", keyB_, data_, good, "1.2.0", "another key"},
        {"signed by the other key", keyA_, data_, sign("b", comment("1.2.0")), "1.2.0", "another key"},
        {"flipped data byte", keyA_, flippedData, good, "1.2.0", "does not match"},
        {"flipped data byte, legacy", keyA_, flippedData, legacy, "1.2.0", "does not match"},
        {"older version", keyA_, data_, good, "1.3.0", "version 1.2.0, not 1.3.0"},
        {"trusted comment changed",
         keyA_, data_, editedLine(good, 2, [](QByteArray& line) { line.replace("1.2.0", "1.3.0"); }), "1.3.0",
         "altered"},
        {"prehashed read as legacy",
         keyA_, data_, editedLine(good, 1, [](QByteArray& line) {
             QByteArray blob = QByteArray::fromBase64(line);
             // The first two bytes name the algorithm: "ED" for a signature over the BLAKE2b hash,
             // "Ed" for one over the data itself. Changing only the second letter keeps the length
             // and key id right, so the refusal has to come from verifying the signature against
             // the raw data.
             blob[1] = 'd';
             line = blob.toBase64();
         }), "1.2.0", "does not match"},
        {"signature line cut short",
         keyA_, data_, editedLine(good, 1, [](QByteArray& line) {
             // The decoded line holds 2 bytes of algorithm, 8 of key id and 64 of signature, 74 in
             // all. Dropping one leaves 73, still valid base64, so the length check is what gets
             // tested.
             line = QByteArray::fromBase64(line).chopped(1).toBase64();
         }), "1.2.0", "wrong length"},
        {"global signature cut short",
         keyA_, data_, editedLine(good, 3, [](QByteArray& line) {
             // An Ed25519 signature is 64 bytes, so 63 is one short while the lines before it stay
             // intact.
             line = QByteArray::fromBase64(line).left(63).toBase64();
         }), "1.2.0", "wrong length"},
        {"file cut in half", keyA_, data_, QString::fromLatin1(goodFile.left(goodFile.size() / 2).toBase64()),
         "1.2.0", "not a minisign signature"},
        {"empty signature", keyA_, data_, QString(), "1.2.0", "not a minisign signature"},
        {"garbage base64", keyA_, data_, QStringLiteral("@@not*base64@@"), "1.2.0", "not valid base64"},
        {"garbage key", QStringLiteral("c2hvcnQ="), data_, good, "1.2.0", "public key"},
        {"key cut short", keyA_.left(100), data_, good, "1.2.0", "public key"},
    };
    for (const auto& c : cases) {
        const Status verified = verifyMinisignature(c.key, c.data, c.signature, c.expectedVersion);
        // Stops at the first input that is wrongly accepted, since the check below needs a failure
        // to read its message from.
        ASSERT_FALSE(verified.ok()) << c.name;
        EXPECT_TRUE(verified.message().contains(QLatin1String(c.reason)))
            << c.name << ": " << verified.message().toStdString();
    }
}

}  // namespace
}  // namespace korvani
