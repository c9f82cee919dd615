#include "link/ports/PortKinds.h"

#include <QCoreApplication>

#include <cstring>

// Each port kind's file makes its ports.
std::unique_ptr<TPort> MakeSerialPort();
std::unique_ptr<TPort> MakeRfc2217Port();
std::unique_ptr<TPort> MakeSocketPort();

const std::vector<TPortKind>& PortKinds()
{
    static const std::vector<TPortKind> kinds = {
        {nullptr, nullptr, MakeSerialPort},
        {"rfc2217",
         QT_TRANSLATE_NOOP("TPortListFiller", "a serial device server's port; line settings set from here (RFC 2217)"),
         MakeRfc2217Port},
        {"socket",
         QT_TRANSLATE_NOOP("TPortListFiller",
                           "a serial device server's raw port; the speed chosen here is taken as its line's"),
         MakeSocketPort},
    };
    return kinds;
}

QString TPortKind::Prefix() const
{
    return IsRemote() ? QStringLiteral("%1://").arg(QLatin1String(Scheme)) : QString();
}

const TPortKind& LocalPortKind() { return PortKinds().front(); }

const TPortKind* PortKindOfScheme(const char* scheme)
{
    for (const TPortKind& kind : PortKinds())
        if (kind.IsRemote() && std::strcmp(kind.Scheme, scheme) == 0)
            return &kind;
    return nullptr;
}
