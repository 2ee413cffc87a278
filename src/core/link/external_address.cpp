/*
 * Finds the workstation's external IPv4 address from public web services asked in list order.
 * webGet runs one bounded GET and yields a body only for a complete HTTP 200 reply within the size
 * limit. DiscoverExternalIP asks the next service only when there is no body, parses the first
 * body with the rule of its list position, and keeps the result only if IsDottedIPv4 accepts it.
 */
#include "core/link/external_address.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include "core/base/data_root.h"
#include "core/base/ini_file.h"
#include "core/link/transports.h"

namespace delvo {

namespace {

// Matched to the defaults by position: key i overrides service i.
const char *const kServiceKeys[] = {"ExternalIPService1", "ExternalIPService2", "ExternalIPService3"};

// One web request: the body when the service answered 200, none otherwise.
std::optional<QByteArray> webGet(QNetworkAccessManager &network, const QString &url, const TcpLimits &limits,
                                 const std::function<bool(const std::function<bool()> &, int)> &wait)
{
    const QUrl address(url);
    // Any other scheme, or an invalid URL, counts as a failed service.
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return std::nullopt;
    QNetworkRequest request(address);
    request.setTransferTimeout(limits.webRequestTimeoutMs);
    QNetworkReply *reply = network.get(request);
    bool tooLong = false;
    // Aborts once more than maxWebReplyBytes are buffered; tooLong then keeps the partial reply
    // from becoming a body.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &tooLong, &limits] {
        if (reply->bytesAvailable() > limits.maxWebReplyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    // An unfinished reply, past its time or cancelled by the user, is aborted here.
    const bool finished = wait([reply] { return reply->isFinished(); }, limits.webRequestTimeoutMs);
    if (!finished)
        reply->abort();
    std::optional<QByteArray> body;
    // Only a finished, error-free reply within the size limit and with status 200 gives a body.
    if (finished && !tooLong && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
        body = reply->read(limits.maxWebReplyBytes);
    reply->deleteLater();
    return body;
}

}  // namespace

bool IsDottedIPv4(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}$"));
    if (!re.match(text).hasMatch())
        return false;
    for (const QString &part : text.split(QLatin1Char('.')))
        if (part.toInt() > 255)
            return false;
    return true;
}

const QStringList &DefaultExternalAddressServices()
{
    static const QStringList services = {
        QStringLiteral("https://api.ipify.org/"),
        QStringLiteral("http://checkip.dyndns.org/"),
        QStringLiteral("https://ipecho.net/plain"),
    };
    return services;
}

QStringList ExternalAddressServices(const IniFile &ini)
{
    QStringList services = DefaultExternalAddressServices();
    for (int i = 0; i < services.size(); ++i) {
        const QString value = ini.value(QString::fromLatin1(ini::kModemSection), QString::fromLatin1(kServiceKeys[i])).trimmed();
        // A blank or whitespace-only value keeps that position's default.
        if (!value.isEmpty())
            services[i] = value;
    }
    return services;
}

AddressRule AddressRuleOf(int index)
{
    // The rule follows the position, not the URL: whatever ExternalIPService2 names is read by the
    // Current IP Address marker.
    return index == 1 ? AddressRule::CurrentIpAddress : AddressRule::LastLine;
}

std::optional<QString> AddressFromReply(AddressRule rule, const QByteArray &body)
{
    const QString text = QString::fromLatin1(body);
    QString address;
    if (rule == AddressRule::LastLine) {
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (auto it = lines.crbegin(); it != lines.crend() && address.isEmpty(); ++it)
            address = it->trimmed();
    } else {
        const QString start = QStringLiteral("Current IP Address: ");
        const qsizetype from = text.indexOf(start);
        // The end marker is searched only after the first start marker, and the text between them
        // is trimmed.
        const qsizetype to = from < 0 ? -1 : text.indexOf(QStringLiteral("</body>"), from);
        if (to < 0)
            return std::nullopt;
        address = text.mid(from + start.size(), to - from - start.size()).trimmed();
    }
    if (!IsDottedIPv4(address))
        return std::nullopt;
    return address;
}

std::optional<QString> DiscoverExternalIP(const QStringList &services, const TcpLimits &limits,
                                          const std::function<bool(const std::function<bool()> &, int)> &wait)
{
    // One manager serves every request of this search and is destroyed when the search returns.
    QNetworkAccessManager network;
    for (int i = 0; i < services.size(); ++i) {
        const std::optional<QByteArray> body = webGet(network, services.at(i), limits, wait);
        if (!body)
            continue;  // this service failed: the next one is asked
        // The first service that answered decides, whatever its answer.
        return AddressFromReply(AddressRuleOf(i), *body);
    }
    return std::nullopt;
}

}  // namespace delvo
