/*
 * Fetches a URL inside a nested event loop that ends when the reply finishes or is aborted, then
 * hands the body to WriteFileAtomic only if the checks passed.
 */
#include "platform/Download.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "platform/AtomicFile.h"
#include "platform/Codec.h"

namespace platform {

bool DownloadToFile(const std::string& url, const std::string& path, int timeoutMs) {
    const QUrl address(QString::fromStdString(GbkToUtf8(url)));
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > qint64(kDownloadMaxBytes)) {
            tooLarge = true;
            // Aborting makes the reply emit finished, which quits the loop; the deadline below
            // relies on the same path.
            reply->abort();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    // The transfer timeout starts afresh whenever bytes move, so a slow trickle could outlast it.
    // This timer bounds the whole fetch.
    deadline.start(timeoutMs);
    // User input is held back so that a click can't start other work in the middle of the wait.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !tooLarge && reply->error() == QNetworkReply::NoError && status == 200;
    const QByteArray body = ok ? reply->readAll() : QByteArray();
    delete reply;
    if (!ok) return false;
    return WriteFileAtomic(path, std::string_view(body.constData(), std::size_t(body.size())));
}

}  // namespace platform
