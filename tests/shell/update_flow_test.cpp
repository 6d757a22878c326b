// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "update_flow_fixture.h"

#include "jobs/runtime/job.h"
#include "shell/https_get.h"
#include "shell/update_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace korvani {
namespace {

using testing::eventually;
using testing::FakeUpdateDialog;
using testing::HttpsTestServer;
using testing::kJson;
using testing::kManifestPath;
using testing::kOctets;
using testing::kTarget;
using testing::manifestJson;
using testing::SigningKey;
using testing::UpdateFlow;

// Only the manifest's version changes from case to case; the one archive behind it stays
// 1.2.0-beta.1. The mismatch does no harm because the dialog declines, so the check ends before
// any archive is fetched or verified.
TEST_F(UpdateFlow, OnlyAGreaterVersionIsOffered) {
    const Release r = release("1.2.0-beta.1");
    // The installed version is 1.1.0 and the order is that of semantic versioning: 1.1.0-rc.1
    // comes before 1.1.0, build metadata does not count, so 1.1.0+build.7 is equal to it, and
    // 1.2.0-beta.1 is greater although it is a pre-release.
    const struct {
        const char* offered;  // none: the server answers 204
        bool asked;
    } cases[] = {{nullptr, false}, {"1.1.0", false}, {"1.1.0-rc.1", false}, {"1.0.9", false},
                 {"1.1.0+build.7", false}, {"1.2.0-beta.1", true}, {"1.1.1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered ? c.offered : "204");
        if (c.offered) offer(QString::fromLatin1(c.offered), r);
        else offer(QByteArray(), 204);
        FakeUpdateDialog dialog;  // declines
        const Result<UpdateOutcome> outcome = check(dialog);
        // Having nothing to offer is a success with Kind::None, not a failure; the same goes for
        // the 204 answer.
        ASSERT_TRUE(outcome) << qPrintable(outcome.message());
        EXPECT_EQ(outcome->kind, c.asked ? UpdateOutcome::Kind::Declined : UpdateOutcome::Kind::None);
        EXPECT_EQ(dialog.shown().size(), c.asked ? 1u : 0u);
    }
    // The server answered every request (a wrong Accept header gets 406) and no archive was fetched.
    for (const testing::SeenRequest& seen : server->requests()) {
        // The server's list has grown over all the cases above, so one look at the end covers
        // every check.
        EXPECT_EQ(seen.path, kManifestPath);
        EXPECT_EQ(seen.accept, kJson);
    }
}

// The archive and the manifest stay the same for all cases; only the language handed to the check
// varies. The "fr" case pins the fallback: a language without texts of its own gets the English
// ones.
TEST_F(UpdateFlow, TheQuestionSpeaksTheCallersLanguageAndLaterDownloadsNothing) {
    const Release r = release("1.2.0");
    offer("1.2.0", r);
    const struct {
        const char* language;
        UpdateDialogTexts texts;
    } cases[] = {
        {"de",
         {"Update verfügbar",
          "Version 1.2.0 ist verfügbar (installiert: 1.1.0).\n\nJetzt aktualisieren? Die App startet danach neu.",
          "Jetzt aktualisieren", "Später"}},
        {"en",
         {"Update available", "Version 1.2.0 is available (installed: 1.1.0).\n\nUpdate now? The app will restart afterwards.",
          "Update now", "Later"}},
        {"fr",
         {"Update available", "Version 1.2.0 is available (installed: 1.1.0).\n\nUpdate now? The app will restart afterwards.",
          "Update now", "Later"}},
    };
    // Taken once before the loop, so the comparison at the end covers all three declined checks
    // together.
    const auto before = installation();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        FakeUpdateDialog dialog;
        const Result<UpdateOutcome> outcome = check(dialog, QString::fromUtf8(c.language));
        ASSERT_TRUE(outcome) << qPrintable(outcome.message());
        EXPECT_EQ(outcome->kind, UpdateOutcome::Kind::Declined);
        // Fatal on purpose: front() on an empty list would be undefined behaviour.
        ASSERT_EQ(dialog.shown().size(), 1u);
        const UpdateDialogTexts shown = dialog.shown().front();
        EXPECT_EQ(shown.title, c.texts.title);
        EXPECT_EQ(shown.message, c.texts.message);
        EXPECT_EQ(shown.acceptButton, c.texts.acceptButton);
        EXPECT_EQ(shown.declineButton, c.texts.declineButton);
    }
    EXPECT_EQ(server->requestsFor(r.path), 0);
    EXPECT_EQ(installation(), before);
}

TEST_F(UpdateFlow, TheTopLevelUrlAndSignatureFormInstallsToo) {
    // A pre-release is offered like any other greater version: 2.0.0-rc.2 is above the installed
    // 1.1.0.
    const Release r = release("2.0.0-rc.2");
    // The last argument moves the url and signature out of "platforms" to the top of the manifest,
    // beside the version, with no target named.
    offer("2.0.0-rc.2", r, true);
    FakeUpdateDialog dialog;
    dialog.accept = true;
    const Result<UpdateOutcome> outcome = check(dialog);
    ASSERT_TRUE(outcome) << qPrintable(outcome.message());
    EXPECT_EQ(outcome->kind, UpdateOutcome::Kind::Installed);
    // The version folder carries the whole version string, pre-release part included.
    EXPECT_EQ(outcome->newProgram, prefix + "/lib/korvani/2.0.0-rc.2/korvani");
    EXPECT_TRUE(QFileInfo(outcome->newProgram).isExecutable());
}

// Every case here fails before the question, which is why the failures carry the check's prefix
// and not the installation's. Where the expected text ends in a colon, the detail after it is left
// open. "1.2" is refused because a semantic version needs three numbers.
TEST_F(UpdateFlow, ACheckThatFailsSaysSoAndAsksNothing) {
    const Release r = release("1.2.0");
    const struct {
        const char* what;
        QByteArray manifest;
        int status;
        const char* language;
        const char* failure;  // the start of the expected failure
    } cases[] = {
        {"no entry for this target", manifestJson("1.2.0", server->url(r.path), r.signature, "windows-x86_64"), 200,
         "en", "Update check failed: platform linux-x86_64 was not found"},
        {"no entry, German", manifestJson("1.2.0", server->url(r.path), r.signature, "windows-x86_64"), 200, "de",
         "Update-Prüfung fehlgeschlagen: platform linux-x86_64 was not found"},
        {"server error", "{}", 500, "en", "Update check failed: no valid release JSON could be fetched: HTTP status 500"},
        {"not found", "", 404, "en", "Update check failed: no valid release JSON could be fetched: HTTP status 404"},
        {"not JSON", "<html>", 200, "en", "Update check failed: no valid release JSON could be fetched: "},
        {"no version", R"({"url":"https://127.0.0.1/x","signature":"x"})", 200, "de",
         "Update-Prüfung fehlgeschlagen: no valid release JSON could be fetched: "},
        {"version not semantic", manifestJson("1.2", server->url(r.path), r.signature, kTarget), 200, "en",
         "Update check failed: the offered version is not a semantic version: 1.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The manifest is served anew on the same path, so each check sees its own case's answer
        // and status.
        offer(c.manifest, c.status);
        FakeUpdateDialog dialog;
        const Result<UpdateOutcome> outcome = check(dialog, QString::fromLatin1(c.language));
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.message().startsWith(QString::fromUtf8(c.failure))) << qPrintable(outcome.message());
        EXPECT_TRUE(dialog.shown().empty());
    }

    // A server whose certificate nobody vouches for is not talked to.
    offer("1.2.0", r);
    // The manifest offered just above is a good one, so the missing certificate is the one thing
    // that can make this check fail.
    config.extraTrustedCertificates.clear();
    FakeUpdateDialog dialog;
    const Result<UpdateOutcome> outcome = check(dialog);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.message().startsWith("Update check failed: no valid release JSON could be fetched: "))
        << qPrintable(outcome.message());
    EXPECT_EQ(server->requestsFor(r.path), 0);
}

// Each manifest offers 1.2.0 properly and the dialog accepts, so the check gets past the question
// and fails only while fetching or verifying the archive. That is the stage whose failures start
// with the installation's prefix.
TEST_F(UpdateFlow, ABadDownloadInstallsNothing) {
    const Release good = release("1.2.0");
    // A well-formed key pair of its own: the signature made with it is valid in itself, but not
    // under the public key in the configuration.
    const SigningKey otherKey = testing::makeSigningKey(folder.path(), "other");
    const QString otherKeySignature = testing::signFile(otherKey, good.archiveFile, testing::trustedCommentFor("1.2.0"));
    // Right key and right archive; only the trusted comment names 1.3.0 while the manifest offers
    // 1.2.0. The case fails only if the signed version is compared with the offered one.
    const QString otherVersionSignature = testing::signFile(key, good.archiveFile, testing::trustedCommentFor("1.3.0"));
    // The manifest carries the signature file as base64. It is decoded, halved and encoded again,
    // so the outer base64 stays valid and the damage lies in the signature file itself.
    const QByteArray signatureFile = QByteArray::fromBase64(good.signature.toLatin1());
    const QString truncatedSignature = QString::fromLatin1(signatureFile.left(signatureFile.size() / 2).toBase64());
    QByteArray flipped = good.archive;
    // One changed bit in the middle keeps the archive's length, so a comparison of sizes could not
    // notice it. The copy is changed; good.archive stays as it was signed.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    server->serve("/flipped.tar.gz", {200, flipped, kOctets});
    server->serve("/missing.tar.gz", {500, "oops", kOctets});
    // Host, port and path still point at the good archive, so the scheme alone is what this case
    // refuses.
    QUrl plain = server->url(good.path);
    plain.setScheme("http");

    const struct {
        const char* what;
        QUrl url;
        QString signature;
        const char* language;
    } cases[] = {
        {"signed by another key", server->url(good.path), otherKeySignature, "en"},
        {"a flipped byte", server->url("/flipped.tar.gz"), good.signature, "en"},
        {"signed for another version", server->url(good.path), otherVersionSignature, "de"},
        {"a truncated signature", server->url(good.path), truncatedSignature, "en"},
        {"HTTP 500 on download", server->url("/missing.tar.gz"), good.signature, "en"},
        {"plain http", plain, good.signature, "de"},
    };
    // One snapshot serves all cases: each failed update must leave the tree as it was at the
    // start, so no case can build on the remains of an earlier one.
    const auto before = installation();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        offer(manifestJson("1.2.0", c.url, c.signature, kTarget));
        FakeUpdateDialog dialog;
        dialog.accept = true;
        const Result<UpdateOutcome> outcome = check(dialog, QString::fromLatin1(c.language));
        ASSERT_FALSE(outcome);
        const QString prefixText = QString::fromLatin1(c.language) == "de" ? QStringLiteral("Update konnte nicht installiert werden: ")
                                                                           : QStringLiteral("Update could not be installed: ");
        EXPECT_TRUE(outcome.message().startsWith(prefixText)) << qPrintable(outcome.message());
        // The prefix alone is not enough; a reason has to follow it.
        EXPECT_GT(outcome.message().size(), prefixText.size());
        // The user was asked once, which shows that the failure came after the consent and not
        // from the check before it.
        EXPECT_EQ(dialog.shown().size(), 1u);
        EXPECT_EQ(installation(), before);
    }
}

// A manifest at the size limit with 100,000 platform keys, ours the last: the key order is
// read in linear time (it once took 14 s, and kept a closed program alive that long). The
// baseline is a manifest of the same size whose bulk is release notes, checked in the same run.
TEST_F(UpdateFlow, AManifestOfAHundredThousandPlatformsIsReadInLinearTime) {
    const Release r = release("1.2.0");
    // Compact form, so the text starts with the brace that is cut off further down and has no line
    // break at its end.
    const QByteArray ours = QJsonDocument(QJsonObject{{kTarget, QJsonObject{{"url", server->url(r.path).toString()},
                                                                              {"signature", r.signature}}}})
                                .toJson(QJsonDocument::Compact);
    // Put together as text because a QJsonObject keeps its keys sorted, while this test needs our
    // target to be the last one.
    QByteArray keys = R"({"version": "1.2.0", "platforms": {)";
    const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 100000; ++i) {
        // The index as four base-36 digits, so all 100,000 keys differ: 46693 = 1*46656 + 0*1296 +
        // 1*36 + 1 gives "1011". The final 0 ends the string for the append below. With ":{},"
        // each entry takes 10 bytes, 1,000,000 in all, which leaves some 48 KB under the limit for
        // our own entry.
        const char key[] = {'"', digits[i / 46656 % 36], digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36], '"', 0};
        keys += key;
        keys += ":{},";
    }
    // The platforms object is already open, so our entry goes in without its first brace, after
    // the comma of the last generated key. Its own last brace then closes "platforms", and the
    // added one closes the manifest.
    keys += ours.mid(1) + "}";
    ASSERT_GT(keys.size(), 1000000);
    ASSERT_LE(keys.size(), 1024 * 1024);  // within what the check fetches
    // The 60 bytes make room for the text around the notes, which takes 48, so this manifest ends
    // up 12 bytes shorter than the other one.
    const QByteArray notes = R"({"version": "1.2.0", "notes": ")" +
                             QByteArray(keys.size() - 60 - ours.size(), 'n') + R"(", "platforms": )" + ours + "}";

    // The time is written before the assertions, and a failing ASSERT leaves only this lambda, not
    // the test. The dialog declines, so the measured span holds the fetch and the reading of the
    // manifest but no download.
    const auto timedCheck = [&](const QByteArray& manifest, qint64& elapsedMs) {
        offer(manifest);
        FakeUpdateDialog dialog;
        QElapsedTimer clock;
        clock.start();
        const Result<UpdateOutcome> outcome = check(dialog);
        elapsedMs = clock.elapsed();
        ASSERT_TRUE(outcome) << qPrintable(outcome.message());
        EXPECT_EQ(outcome->kind, UpdateOutcome::Kind::Declined);
    };
    // The limit below is ten times the baseline, with the baseline taken as at least 50 ms: notes
    // read in 8 ms allow 500 ms for the keys, notes read in 80 ms allow 800 ms. Without that floor
    // a very fast baseline would turn ordinary jitter into a failure.
    qint64 keysMs = 0, notesMs = 0;
    timedCheck(notes, notesMs);  // also warms the connection set-up
    // Overwrites the first time, so the connection set-up does not inflate the baseline.
    timedCheck(notes, notesMs);
    timedCheck(keys, keysMs);
    RecordProperty("keys_ms", static_cast<int>(keysMs));
    RecordProperty("notes_ms", static_cast<int>(notesMs));
    // Linear work over 100,000 keys costs a few times a plain 1 MB text; quadratic work
    // costs thousands of times.
    EXPECT_LT(keysMs, 10 * std::max<qint64>(notesMs, 50)) << keysMs << " ms against " << notesMs << " ms";
}

// A signed archive that inflates far past its size (here 8 MiB of zeros in a few KB) is
// refused before a byte is written, with the installation's failure prefix.
TEST_F(UpdateFlow, AnArchiveThatUnpacksTooFarInstallsNothing) {
    const QString content = folder.path() + "/bomb-content";
    ASSERT_TRUE(QDir().mkpath(content));
    QFile program(content + "/korvani");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The archive holds a proper program and gets a proper signature, so its unpacked size is the
    // only ground for refusing it.
    program.write("#!/bin/sh\necho 1.2.0\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile payload(content + "/payload.bin");
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    ASSERT_TRUE(payload.resize(8 * 1024 * 1024));
    payload.close();
    const QString archiveFile = folder.path() + "/bomb.tar.gz";
    // The small program is packed before the large payload. An unpacker that wrote entries as they
    // came would leave it behind before reaching the limit, and the snapshot comparison would show
    // it.
    ASSERT_TRUE(testing::runTool("tar", {"czf", archiveFile, "-C", content, "korvani", "payload.bin"}, content));
    QFile archive(archiveFile);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray bytes = archive.readAll();
    // A condition of the test itself: the archive must be more than 20 times smaller than its
    // content, here under about 419 KB.
    ASSERT_LT(bytes.size() * 20, 8 * 1024 * 1024);
    server->serve("/bomb.tar.gz", {200, bytes, kOctets});
    offer(manifestJson("1.2.0", server->url("/bomb.tar.gz"),
                       testing::signFile(key, archiveFile, testing::trustedCommentFor("1.2.0")), kTarget));

    const auto before = installation();
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        FakeUpdateDialog dialog;
        dialog.accept = true;
        const Result<UpdateOutcome> outcome = check(dialog, QString::fromLatin1(language));
        ASSERT_FALSE(outcome);
        const QString prefixText = QString::fromLatin1(language) == "de" ? QStringLiteral("Update konnte nicht installiert werden: ")
                                                                         : QStringLiteral("Update could not be installed: ");
        EXPECT_TRUE(outcome.message().startsWith(prefixText + "the update archive unpacks to more than"))
            << qPrintable(outcome.message());
        EXPECT_EQ(installation(), before);  // byte for byte, no leftover folder
    }
}

// These settings are refused before anything is sent, which gives the failures a third prefix,
// "could not be started", and leaves the server's request list empty.
TEST_F(UpdateFlow, ABadConfigurationFetchesNothing) {
    QUrl plain = config.endpoint;
    plain.setScheme("http");
    const QString wrongKey = QString::fromLatin1(QByteArray("untrusted comment: x\nnot a key\n").toBase64());
    const struct {
        const char* what;
        QUrl endpoint;
        QString publicKey;
        const char* language;
        const char* failure;
    } cases[] = {
        {"plain http endpoint", plain, key.publicKey, "en", "Update check could not be started: the update address is not https"},
        {"plain http endpoint, German", plain, key.publicKey, "de", "Update-Prüfung konnte nicht gestartet werden: "},
        {"key not base64", config.endpoint, "???", "en", "Update check could not be started: the public key is not valid base64"},
        {"key file without a key", config.endpoint, wrongKey, "en", "Update check could not be started: the public key is not valid base64"},
    };
    // If a bad setting slipped through, this 204 would turn the check into a success without an
    // update, and the ASSERT_FALSE below would catch it.
    offer(QByteArray(), 204);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both fields are set in each round, so no case inherits the bad value of the one before.
        // Changing the fixture's config is fine because googletest builds a new fixture for each
        // test.
        config.endpoint = c.endpoint;
        config.publicKey = c.publicKey;
        FakeUpdateDialog dialog;
        const Result<UpdateOutcome> outcome = check(dialog, QString::fromLatin1(c.language));
        ASSERT_FALSE(outcome);
        EXPECT_TRUE(outcome.message().startsWith(QString::fromUtf8(c.failure))) << qPrintable(outcome.message());
    }
    EXPECT_TRUE(server->requests().empty());
}

// Quitting must not wait for a slow server or an open question: a stop request ends the
// check well before the server would have answered.
TEST_F(UpdateFlow, AStopEndsAWaitingCheckOrAnOpenQuestion) {
    const Release r = release("1.2.0");
    const struct {
        const char* what;
        int serverDelayMs;
        bool question;
    } cases[] = {{"server waits 10 s", 10000, false}, {"question open", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->serve(kManifestPath,
                      {200, manifestJson("1.2.0", server->url(r.path), r.signature, kTarget), kJson, c.serverDelayMs});
        FakeUpdateDialog dialog;
        // Set for both cases but felt only in the second: while the server holds back the
        // manifest, the question is never reached.
        dialog.waitForStop = true;
        // The server's list keeps the requests of earlier rounds, so the wait below compares with
        // this count and not with zero.
        const int seenBefore = static_cast<int>(server->requests().size());
        // Filled in on the job's thread and read here only after wait() has returned.
        std::optional<Result<UpdateOutcome>> outcome;
        Result<JobHandle> job = startJob([&](std::stop_token stop) { outcome = checkForUpdate(config, "en", dialog, stop); });
        ASSERT_TRUE(job);
        // The stop must come while the check is really waiting, either for the server's answer or
        // in the open question. Sent earlier, it could end the job before there was anything to
        // interrupt.
        ASSERT_TRUE(eventually([&] {
            return c.question ? !dialog.shown().empty() : static_cast<int>(server->requests().size()) > seenBefore;
        }));
        QElapsedTimer timer;
        timer.start();
        job->requestStop();
        job->wait();
        // Far below the server's 10 s delay, so a check that sat out the answer would fail here.
        EXPECT_LT(timer.elapsed(), 3000);
        ASSERT_TRUE(outcome.has_value());
        if (c.question) {
            ASSERT_TRUE(*outcome) << qPrintable(outcome->message());
            // A stop during the question counts as a declined update, a success; a stop during the
            // fetch is reported as a failed check.
            EXPECT_EQ((*outcome)->kind, UpdateOutcome::Kind::Declined);
        } else {
            ASSERT_FALSE(*outcome);
            EXPECT_TRUE(outcome->message().startsWith("Update check failed: ")) << qPrintable(outcome->message());
        }
    }
    EXPECT_EQ(server->requestsFor(r.path), 0);
}

// Tests the fetch by itself, with no key, manifest or installed program. The folder is declared
// before the server that is started in it, so it is destroyed after the server.
class HttpsGetTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureCoreApplication();
        ASSERT_TRUE(folder.isValid());
        QString failure;
        server = HttpsTestServer::start(folder.path(), &failure);
        ASSERT_TRUE(server) << qPrintable(failure);
    }
    // A request that the server accepts as it stands; the cases below change one field each, so a
    // refusal can be traced to that field.
    HttpsGet get(const QByteArray& path) {
        HttpsGet g;
        g.url = server->url(path);
        g.accept = kJson;
        g.extraTrustedCertificates = {server->certificate()};
        return g;
    }
    QTemporaryDir folder;
    std::unique_ptr<HttpsTestServer> server;
};

TEST_F(HttpsGetTest, RedirectsStayOnHttpsAndAnswersStayWithinTheirLimits) {
    QUrl plain = server->url("/body");
    plain.setScheme("http");
    server->serve("/body", {200, QByteArray(2000, 'x'), kJson});
    server->serve("/to-https", {302, {}, kJson, 0, {{"Location", server->url("/body").toEncoded()}}});
    server->serve("/to-http", {302, {}, kJson, 0, {{"Location", plain.toEncoded()}}});
    server->serve("/slow", {200, "late", kJson, 10000});

    Result<HttpsAnswer> followed = httpsGet(get("/to-https"), {});
    ASSERT_TRUE(followed) << qPrintable(followed.message());
    // The status and body are those of the redirect's target; the 302 itself does not reach the
    // caller.
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, QByteArray(2000, 'x'));

    EXPECT_FALSE(httpsGet(get("/to-http"), {}));
    // The one request is from the redirect to https above. The count has to be checked here, since
    // the cases below ask for the same path again.
    EXPECT_EQ(server->requestsFor("/body"), 1);  // the plain address was never asked

    HttpsGet capped = get("/body");
    // One byte less than the 2000 served, which pins the limit at its edge.
    capped.maxBytes = 1999;
    const Result<HttpsAnswer> tooLarge = httpsGet(capped, {});
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.message(), "the answer is larger than 1999 bytes");

    HttpsGet impatient = get("/slow");
    // The server holds its answer for 10 s, so 300 ms runs out long before it comes.
    impatient.transferTimeout = std::chrono::milliseconds(300);
    const Result<HttpsAnswer> timedOut = httpsGet(impatient, {});
    ASSERT_FALSE(timedOut);
    EXPECT_TRUE(timedOut.message().startsWith("no answer from 127.0.0.1")) << qPrintable(timedOut.message());

    HttpsGet wrongAccept = get("/body");
    wrongAccept.accept = kOctets;
    const Result<HttpsAnswer> refused = httpsGet(wrongAccept, {});
    // An HTTP error status is still an answer: httpsGet succeeds and hands over the 406, and
    // judging the status is left to the caller.
    ASSERT_TRUE(refused) << qPrintable(refused.message());
    EXPECT_EQ(refused->status, 406);
}

}  // namespace
}  // namespace korvani
