/*
 * Parses port names into a kind and, for a remote kind, a host and TCP port. PortKindOf picks the
 * kind by a scheme prefix matched without regard to case; ParsePortName hands the text after that
 * prefix to ParseHostAndPort, whose non-empty message becomes a BadPortName reason. The host is
 * checked as a bracketed IPv6 address, an IPv4 address or a DNS host name, and PeerText puts the
 * brackets back for display.
 */
#include "link/ports/PortName.h"

#include "params/ReasonContext.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

constexpr int MaxHostNameLength = 253;

// A host name of DNS labels: letters, digits and hyphens, 1 to 63 of them,
// no hyphen at either end of a label.
bool IsHostName(const QString& host)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (host.isEmpty() || host.size() > MaxHostNameLength)
        return false;
    // A doubled or trailing dot gives an empty part, which the label pattern refuses, so
    // "unit..lan" and "unit.lan." fail.
    for (const QString& part : host.split(QLatin1Char('.')))
        if (!label.match(part).hasMatch())
            return false;
    return true;
}

// Digits and dots only: meant as an IPv4 address, whether it is one or not.
bool LooksNumeric(const QString& host)
{
    static const QRegularExpression numeric(QStringLiteral("^[0-9.]+$"));
    return numeric.match(host).hasMatch();
}

bool IsIpv4(const QString& host)
{
    static const QRegularExpression dotted(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(host);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (match.captured(i).toInt() > 255)
            return false;
    return true;
}

bool IsIpv6(const QString& host)
{
    QHostAddress address;
    return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// The host and port after the scheme, or why not.
QString ParseHostAndPort(const QString& rest, TPortName& name)
{
    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = static_cast<int>(rest.indexOf(QLatin1Char(']')));
        if (close < 0)
            return Reason::tr("an IPv6 address needs its closing ']'");
        name.Host = rest.mid(1, close - 1);
        if (!IsIpv6(name.Host))
            return Reason::tr("'%1' is not an IPv6 address").arg(name.Host);
        // The bracket must be followed at once by ':', so "[::1]2000" is refused.
        if (rest.mid(close + 1, 1) != QLatin1String(":"))
            return Reason::tr("the host needs a port: HOST:PORT");
        portText = rest.mid(close + 2);
    } else {
        // The last colon splits off the port, so "fe80::1:2000" gives the host "fe80::1", which
        // the colon test below sends to brackets.
        const int colon = static_cast<int>(rest.lastIndexOf(QLatin1Char(':')));
        if (colon < 0)
            return Reason::tr("the host needs a port: HOST:PORT");
        name.Host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (name.Host.isEmpty())
            return Reason::tr("the host is missing: HOST:PORT");
        if (name.Host.contains(QLatin1Char(':')))
            return Reason::tr("an IPv6 address goes in brackets: [%1]").arg(name.Host);
        // Digits and dots only are judged as IPv4: "1.2.3" fails here rather than passing as a
        // host name.
        if (LooksNumeric(name.Host) ? !IsIpv4(name.Host) : !IsHostName(name.Host))
            return Reason::tr("'%1' is neither an IPv4 address nor a host name").arg(name.Host);
    }
    // At most five digits, so toInt cannot overflow; "99999" passes the pattern but not the range,
    // while an empty or signed port gives -1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int port = digits.match(portText).hasMatch() ? portText.toInt() : -1;
    if (port < 1 || port > 0xFFFF)
        return Reason::tr("the port after the host must be a number from 1 to 65535, not '%1'").arg(portText);
    name.Port = static_cast<std::uint16_t>(port);
    return QString();
}

} // namespace

const TPortKind& PortKindOf(const QString& text)
{
    for (const TPortKind& kind : PortKinds())
        if (kind.IsRemote() && text.startsWith(kind.Prefix(), Qt::CaseInsensitive))
            return kind;
    return LocalPortKind();
}

TResult<TPortName, TReason> ParsePortName(const QString& text)
{
    TPortName name;
    name.Kind = &PortKindOf(text);
    // A local name is taken as it stands, with no check.
    if (!name.IsRemote())
        return name;
    // The prefix's length strips the scheme as the user wrote it, in either case, since a
    // case-insensitive match has the same length.
    const QString error = ParseHostAndPort(text.mid(name.Kind->Prefix().size()), name);
    if (error.isEmpty())
        return name;
    TReason reason;
    reason.Kind = TReasonKind::BadPortName;
    reason.Setting = error;
    return Failure(reason);
}

QString PeerText(const TPortName& name)
{
    // Only an IPv6 host can contain ':', since ParseHostAndPort stores such a host only from
    // inside brackets.
    const QString host = name.Host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(name.Host) : name.Host;
    return QStringLiteral("%1:%2").arg(host).arg(name.Port);
}
