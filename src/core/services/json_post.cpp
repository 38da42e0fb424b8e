#include "services/json_post.h"

#include "platform/support_log.h"
#include "services/app_context.h"
#include "services/one_shot_upload_device.h"

#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace veyra {

namespace {

// A reply may still be inside one of its own signals when the coroutine that owns it ends.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
using ReplyPointer = std::unique_ptr<QNetworkReply, DeleteLater>;

QNetworkRequest jsonPostRequest(const QUrl& url, qsizetype bodySize,
                                const QList<QSslCertificate>& extraCaCertificates) {
    QNetworkRequest request(url);
    if (!extraCaCertificates.isEmpty()) {
        // Adding authorities switches off loading the system's on demand, so they are named
        // too. Nothing else of the checks changes.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/json; charset=utf-8"));
    // A known length lets Qt stream the body from the one-shot device without buffering (and
    // so without a rewindable copy).
    request.setHeader(QNetworkRequest::ContentLengthHeader, bodySize);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // A redirect would post the body a second time; a 3xx answer is judged like any other.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // HTTP/2 resubmits streams a server declares unprocessed when it goes away; HTTP/1.1 keeps
    // the one-request rule in our hands.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    return request;
}

// One line of the support log per request: the path, never the body (it holds the password).
void noteRequest(const QString& path, const QNetworkReply& reply, qint64 milliseconds,
                 const std::optional<RequestFailure>& failure) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QString line = QStringLiteral("request %1 status %2 in %3 ms")
                       .arg(path, status.isValid() ? status.toString() : QStringLiteral("none"))
                       .arg(milliseconds);
    if (failure) {
        line += QStringLiteral(" failed (%1): %2")
                    .arg(classifyRequestFailure(*failure).reason, failure->description);
    }
    SupportLog::note(line);
}

std::optional<RequestFailure> replyFailure(const QNetworkReply& reply, bool deadlinePassed) {
    using Kind = RequestFailure::Kind;
    const QNetworkReply::NetworkError error = reply.error();
    // The deadline aborts the reply, which then reports a cancellation, never a transport error.
    if (deadlinePassed) {
        return RequestFailure{Kind::deadline, QStringLiteral("no complete answer in time")};
    }
    if (isTransportError(error)) {
        return RequestFailure{Kind::transport, reply.errorString()};
    }
    if (error != QNetworkReply::NoError && !isHttpStatusError(error)) {
        return RequestFailure{Kind::other, reply.errorString()};
    }
    return std::nullopt;
}

// The whole answer, in `storage` when that can hold it without allocating.
QByteArray readAnswer(QNetworkReply& reply, QByteArray storage) {
    const qint64 size = reply.bytesAvailable();
    if (!storage.isDetached() || storage.capacity() < size) {
        return reply.readAll();
    }
    storage.resize(size);
    storage.resize(std::max<qint64>(reply.read(storage.data(), size), 0));
    return storage;
}

} // namespace

QUrl endpointUrl(const QUrl& baseUrl, const QString& path) {
    QUrl url = baseUrl;
    QString basePath = baseUrl.path();
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    url.setPath(basePath + path);
    return url;
}

JsonPostResult decodeJsonObjectBody(const QByteArray& body) {
    using Kind = RequestFailure::Kind;
    JsonPostResult result;
    try {
        // nlohmann validates UTF-8 inside strings, and any other non-ASCII byte is a syntax
        // error, so this is the strict decoding as well as the parse.
        result.object = parseJson(std::string_view(body.constData(), body.size()));
    } catch (const Json::parse_error& error) {
        result.failure = RequestFailure{Kind::format, QString::fromUtf8(error.what())};
        return result;
    } catch (const Json::out_of_range& error) {
        // A number beyond what a double holds: well-formed, but no answer the client can read.
        result.failure = RequestFailure{Kind::format, QString::fromUtf8(error.what())};
        return result;
    }
    if (!result.object.is_object()) {
        const QString typeName = QString::fromLatin1(result.object.type_name());
        result.failure = RequestFailure{
            Kind::other, QStringLiteral("the response is a JSON %1, not an object").arg(typeName)};
        result.object = Json();
    }
    return result;
}

bool isTransportError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError: // the socket's own timeout, not our deadline
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
    // Qt wanted to send the request again after its connection dropped before the answer, and
    // the one-shot body refused: the connection failure is what happened.
    case QNetworkReply::ContentReSendError:
        return true;
    default:
        return false;
    }
}

bool isHttpStatusError(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError: // status 400
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

QCoro::Task<JsonPostReply> postJson(QString endpointPath, QByteArray body,
                                    std::chrono::milliseconds deadline, QByteArray answerStorage) {
    AppContext& context = AppContext::current();
    const QNetworkRequest request =
        jsonPostRequest(endpointUrl(context.serverBaseUrl(), endpointPath), body.size(),
                        context.options().extraCaCertificates);
    auto* upload = new OneShotUploadDevice(std::move(body));
    ReplyPointer reply(context.network().post(request, upload));
    upload->setParent(reply.get());

    // The deadline covers the whole exchange; a transfer timeout would only watch for silence.
    // The timer belongs to the reply so that it outlives the abort it triggers.
    bool deadlinePassed = false;
    auto* deadlineTimer = new QTimer(reply.get());
    deadlineTimer->setSingleShot(true);
    deadlineTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(deadlineTimer, &QTimer::timeout, reply.get(),
                     [&deadlinePassed, replyObject = reply.get()] {
                         if (!replyObject->isFinished()) {
                             deadlinePassed = true;
                             replyObject->abort();
                         }
                     });
    deadlineTimer->start(deadline);
    QElapsedTimer clock;
    clock.start();

    co_await reply.get();
    deadlineTimer->stop();

    std::optional<RequestFailure> failure = replyFailure(*reply, deadlinePassed);
    noteRequest(endpointPath, *reply, clock.elapsed(), failure);
    if (failure) {
        co_return JsonPostReply{QByteArray(), std::move(failure)};
    }
    co_return JsonPostReply{readAnswer(*reply, std::move(answerStorage)), std::nullopt};
}

QCoro::Task<JsonPostResult> postJsonObject(QString endpointPath, QByteArray body,
                                           std::chrono::milliseconds deadline) {
    JsonPostReply reply = co_await postJson(std::move(endpointPath), std::move(body), deadline);
    if (reply.failure.has_value()) {
        co_return JsonPostResult{Json(), std::move(reply.failure)};
    }
    co_return decodeJsonObjectBody(reply.body);
}

} // namespace veyra
