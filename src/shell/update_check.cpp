// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/update_check.h"

#include "shell/https_get.h"
#include "shell/is_german.h"
#include "shell/minisign_signature.h"
#include "shell/semantic_version.h"
#include "shell/shell_texts.h"
#include "shell/update_install.h"
#include "shell/update_manifest.h"

namespace korvani {
namespace {

// Runs one update round from top to bottom, and each step can end it. Settings are checked before
// any network traffic, then the manifest is fetched and compared with the installed version, the
// user is asked, and the archive is downloaded, verified and installed. The helpers return plain
// error text and checkForUpdate puts the prefix for the failed stage in front. The stop token goes
// into both transfers and the question.
constexpr qint64 kMaxManifestBytes = 1024 * 1024;
// The answer body is held in memory as a whole, so this also bounds what a download can take up.
constexpr qint64 kMaxArchiveBytes = 512LL * 1024 * 1024;

Error prefixed(const QString& prefix, const QString& detail) { return Error{prefix + QStringLiteral(": ") + detail}; }

// Redirect codes such as 302 count as failures here, while 204 counts as success; fetchOffer
// therefore handles 204 first.
bool isSuccess(int status) { return status >= 200 && status <= 299; }

bool isHttpsAddress(const QUrl& url) {
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

// `version` keeps the manifest's spelling; the same string is shown to the user, checked with the
// signature and passed to installUpdate.
struct Offer {
    QString version;
    UpdateEntry entry;
};

Result<HttpsAnswer> fetch(const UpdaterConfig& config, const QUrl& url, const QByteArray& accept, qint64 maxBytes,
                          std::stop_token stop) {
    HttpsGet get;
    get.url = url;
    get.accept = accept;
    get.maxBytes = maxBytes;
    get.extraTrustedCertificates = config.extraTrustedCertificates;
    return httpsGet(get, stop);
}

// None when the server has nothing newer for us.
Result<std::optional<Offer>> fetchOffer(const UpdaterConfig& config, const SemanticVersion& installed,
                                        std::stop_token stop) {
    const Result<HttpsAnswer> answer = fetch(config, config.endpoint, "application/json", kMaxManifestBytes, stop);
    const QString notFetched = QStringLiteral("no valid release JSON could be fetched: ");
    if (!answer) return Error{notFetched + answer.message()};
    // No content means no update. Tested before the body is parsed, since an empty body is no
    // manifest.
    if (answer->status == 204) return std::optional<Offer>();
    if (!isSuccess(answer->status)) return Error{notFetched + QStringLiteral("HTTP status %1").arg(answer->status)};

    const Result<UpdateManifest> manifest = parseUpdateManifest(answer->body);
    if (!manifest) return Error{notFetched + manifest.message()};
    // Looked up before the versions are compared, so a manifest without an entry for this target
    // is an error even when it offers nothing newer.
    Result<UpdateEntry> entry = findUpdateEntry(*manifest, config.target);
    if (!entry) return entry.error();
    const std::optional<SemanticVersion> offered = parseSemanticVersion(manifest->version);
    if (!offered) return Error{QStringLiteral("the offered version is not a semantic version: %1").arg(manifest->version)};
    // An equal or older version is no offer: with 1.4.0 installed, 1.4.0 and 1.3.9 both end here,
    // so a manifest cannot lead to a downgrade.
    if (compareVersions(*offered, installed) <= 0) return std::optional<Offer>();
    return std::optional<Offer>(Offer{manifest->version, std::move(*entry)});
}

// Nothing is written before the archive is verified; installUpdate leaves the tree as it
// was when it fails.
Result<QString> install(const UpdaterConfig& config, const Offer& offer, std::stop_token stop) {
    // The archive address comes from the manifest, so it needs its own check besides the one on
    // the endpoint.
    if (!isHttpsAddress(offer.entry.url))
        return Error{QStringLiteral("refusing an update address that is not https: %1").arg(offer.entry.url.toDisplayString())};
    // Located before the download, so a copy that does not run from an installed tree fails
    // without fetching the archive.
    const Result<InstallTree> tree = locateInstallTree(config.programFilePath);
    if (!tree) return tree.error();

    const Result<HttpsAnswer> answer =
        fetch(config, offer.entry.url, "application/octet-stream", kMaxArchiveBytes, stop);
    const QString notDownloaded = QStringLiteral("the update could not be downloaded: ");
    if (!answer) return Error{notDownloaded + answer.message()};
    if (!isSuccess(answer->status)) return Error{notDownloaded + QStringLiteral("HTTP status %1").arg(answer->status)};

    // Checks the very bytes that are installed below, together with the offered version.
    if (const Status verified = verifyMinisignature(config.publicKey, answer->body, offer.entry.signature, offer.version);
        !verified)
        return verified.error();
    // The last point where a stop counts: installUpdate takes no token and runs to its end.
    if (stop.stop_requested()) return Error{QStringLiteral("cancelled")};
    return installUpdate(*tree, answer->body, offer.version);
}

}  // namespace

Result<UpdateOutcome> checkForUpdate(const UpdaterConfig& config, const QString& language, UpdateDialog& dialog,
                                     std::stop_token stop) {
    const bool german = isGerman(language);

    // Parsed first but reported last, so a bad address or key is named before a bad version. Past
    // these checks `installed` holds a value.
    const std::optional<SemanticVersion> installed = parseSemanticVersion(config.installedVersion);
    if (!isHttpsAddress(config.endpoint))
        return prefixed(texts::updateCheckNotStarted(german),
                        QStringLiteral("the update address is not https: %1").arg(config.endpoint.toDisplayString()));
    if (const Status key = checkMinisignPublicKey(config.publicKey); !key)
        return prefixed(texts::updateCheckNotStarted(german), key.message());
    if (!installed)
        return prefixed(texts::updateCheckNotStarted(german),
                        QStringLiteral("the installed version is not a semantic version: %1").arg(config.installedVersion));

    const Result<std::optional<Offer>> offer = fetchOffer(config, *installed, stop);
    if (!offer) return prefixed(texts::updateCheckFailed(german), offer.message());
    // The default outcome is None: the check worked and there is nothing to offer.
    if (!offer->has_value()) return UpdateOutcome{};

    const QString& version = (*offer)->version;
    const UpdateDialogTexts question{texts::updateAvailableTitle(german),
                                     texts::updateAvailableMessage(german, version, config.installedVersion),
                                     texts::updateNowButton(german), texts::updateLaterButton(german)};
    // Blocks until there is an answer. A stop raised just after the user accepted also ends as
    // Declined; once install() runs, a stop gives an error instead.
    if (!dialog.askToInstall(question, stop) || stop.stop_requested())
        return UpdateOutcome{UpdateOutcome::Kind::Declined, {}};

    Result<QString> installedProgram = install(config, **offer, stop);
    if (!installedProgram) return prefixed(texts::updateNotInstalled(german), installedProgram.message());
    return UpdateOutcome{UpdateOutcome::Kind::Installed, std::move(*installedProgram)};
}

}  // namespace korvani
