#pragma once

// The link for a port name: a TCP link for rfc2217:// and socket:// names
// (PortName.h), a serial link for any other.

#include "link/Link.h"

#include <QString>

#include <memory>

std::unique_ptr<TLink> MakeLink(const QString& portName);
