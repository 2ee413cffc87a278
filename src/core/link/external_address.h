#pragma once
// The workstation's external IPv4 address, as public what-is-my-address services see it: the
// services are asked in turn until one answers with a successful reply, and that one alone decides.
// Each service has its rule for finding the address in its reply (by its place in the list):
//   1st and 3rd: the reply's last line;
//   2nd: the text between "Current IP Address: " and "</body>".
// The answer counts only when it reads as an IPv4 address. The services are full URLs (http or
// https), settings of "[Modem Settings]": ExternalIPService1 .. ExternalIPService3.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace delvo {

class IniFile;

enum class AddressRule { LastLine, CurrentIpAddress };

// The services' URLs in the order they are asked.
const QStringList &DefaultExternalAddressServices();
// The services of the settings file (a missing or empty key: that default).
QStringList ExternalAddressServices(const IniFile &ini);
// The rule of the service at position index (0-based).
AddressRule AddressRuleOf(int index);

// Four dotted decimal numbers of 0 to 255 ("203.0.113.5").
bool IsDottedIPv4(const QString &text);

// The address a reply's body gives by rule; none when the rule finds nothing or it is no IPv4 address.
std::optional<QString> AddressFromReply(AddressRule rule, const QByteArray &body);

struct TcpLimits;

// Asks the services in turn (DiscoverExternalIP). wait(done, timeoutMs) pumps messages until done()
// holds, the time passes or the user cancels, and says whether done() held.
std::optional<QString> DiscoverExternalIP(const QStringList &services, const TcpLimits &limits,
                                          const std::function<bool(const std::function<bool()> &, int)> &wait);

}  // namespace delvo
