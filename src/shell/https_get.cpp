// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#include "shell/https_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <memory>

namespace korvani {
namespace {

constexpr int kMaxRedirects = 5;

QSslConfiguration sslConfiguration(const QList<QSslCertificate>& extra) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Adding certificates turns off loading the system's roots on demand, so they are added
    // explicitly; production adds nothing and keeps the default as it is.
    if (!extra.isEmpty()) configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return configuration;
}

// Errors that mean no HTTP answer arrived (or it broke off); the others stand for an HTTP
// status, which is the caller's to judge.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

}  // namespace

Result<HttpsAnswer> httpsGet(const HttpsGet& get, std::stop_token stop) {
    if (get.url.scheme() != QLatin1String("https") || get.url.host().isEmpty())
        return Error{QStringLiteral("refusing an address that is not https: %1").arg(get.url.toDisplayString())};
    if (stop.stop_requested()) return Error{QStringLiteral("cancelled")};

    bool cancelled = false;
    bool tooLarge = false;
    QByteArray body;
    QNetworkAccessManager manager;
    QEventLoop loop;
    QNetworkReply* reply = nullptr;
    const auto refuseIfTooLarge = [&](qint64 size) {
        if (size <= get.maxBytes || tooLarge) return;
        tooLarge = true;
        reply->abort();
    };

    QNetworkRequest request(get.url);
    request.setRawHeader("Accept", get.accept);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(static_cast<int>(get.transferTimeout.count()));
    request.setSslConfiguration(sslConfiguration(get.extraTrustedCertificates));
    // Declared last, so it goes first: nothing it emits can reach the locals above once gone.
    const std::unique_ptr<QNetworkReply> owned(manager.get(request));
    reply = owned.get();

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) refuseIfTooLarge(length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body += reply->readAll();
        refuseIfTooLarge(body.size());
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    {
        // Runs on the thread that asks to stop; the abort itself must happen on this one.
        // Gone before the reply, and its destructor waits for a callback under way.
        std::stop_callback onStop(stop, [reply, &cancelled] {
            QMetaObject::invokeMethod(
                reply,
                [reply, &cancelled] {
                    cancelled = true;
                    reply->abort();
                },
                Qt::QueuedConnection);
        });
        if (!reply->isFinished()) loop.exec();
    }

    if (cancelled) return Error{QStringLiteral("cancelled")};
    if (tooLarge) return Error{QStringLiteral("the answer is larger than %1 bytes").arg(get.maxBytes)};
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return Error{QStringLiteral("no answer from %1 within %2 s")
                         .arg(get.url.host())
                         .arg(static_cast<double>(get.transferTimeout.count()) / 1000.0)};
    if (isTransportError(error)) return Error{reply->errorString()};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status <= 0) return Error{reply->errorString()};
    body += reply->readAll();
    refuseIfTooLarge(body.size());
    if (tooLarge) return Error{QStringLiteral("the answer is larger than %1 bytes").arg(get.maxBytes)};
    return HttpsAnswer{status, std::move(body)};
}

}  // namespace korvani
