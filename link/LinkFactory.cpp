/*
 * Makes the link object for a port name: a TCP link when remote, otherwise serial.
 */
#include "link/LinkFactory.h"

#include "link/PortName.h"
#include "link/SerialLink.h"
#include "link/TcpLink.h"

std::unique_ptr<TLink> MakeLink(const QString& portName)
{
    if (ParsePortName(portName).IsRemote())
        return std::make_unique<TTcpLink>();
    return std::make_unique<TSerialLink>();
}
