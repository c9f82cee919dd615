#include "link/ports/PortKinds.h"

#include <QCoreApplication>

#include <cstring>

// The kinds, one row each, the local serial port first: the scheme (none for
// the local serial port), what a remote name of the kind opens (translated
// in the context TPortListFiller), and the function of the kind's file
// (ports/NAMEPort.cpp, which the build takes by its name) that makes its
// ports.
#define KESTRO_PORT_KINDS(KIND)                                                                                    \
    KIND(nullptr, nullptr, MakeSerialPort)                                                                         \
    KIND("rfc2217",                                                                                                \
         QT_TRANSLATE_NOOP("TPortListFiller", "a serial device server's port; line settings set from here (RFC 2217)"), \
         MakeRfc2217Port)                                                                                          \
    KIND("socket",                                                                                                 \
         QT_TRANSLATE_NOOP("TPortListFiller",                                                                      \
                           "a serial device server's raw port; the speed chosen here is taken as its line's"),     \
         MakeSocketPort)                                                                                           \
    /* each row ends in a backslash */

// Each port kind's file makes its ports.
#define KESTRO_DECLARE_MAKE(scheme, description, make) std::unique_ptr<TPort> make();
KESTRO_PORT_KINDS(KESTRO_DECLARE_MAKE)
#undef KESTRO_DECLARE_MAKE

const std::vector<TPortKind>& PortKinds()
{
#define KESTRO_ROW(scheme, description, make) {scheme, description, make},
    static const std::vector<TPortKind> kinds = {KESTRO_PORT_KINDS(KESTRO_ROW)};
#undef KESTRO_ROW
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
