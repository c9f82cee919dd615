// Network connections on POSIX systems.
#include "platform/System.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// Where TCP_QUICKACK is undefined this does nothing; a failing setsockopt is ignored, so the
// caller never sees an error.
void AcknowledgeAtOnce(qintptr socketDescriptor)
{
#ifdef TCP_QUICKACK
    const int on = 1;
    setsockopt(static_cast<int>(socketDescriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    static_cast<void>(socketDescriptor);
#endif
}
