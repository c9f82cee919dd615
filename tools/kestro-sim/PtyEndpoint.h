#pragma once

// The unit's end of a pseudo-terminal. The tool opens the other side (the
// path) as if it were a serial port.

#include <string>

class TPtyEndpoint {
public:
    TPtyEndpoint() = default;
    TPtyEndpoint(const TPtyEndpoint&) = delete;
    TPtyEndpoint& operator=(const TPtyEndpoint&) = delete;
    ~TPtyEndpoint();

    // Opens a new pseudo-terminal in raw mode. With a non-empty linkPath a
    // symbolic link to the port is made there (an old link is replaced, any
    // other file is left alone and the open fails).
    bool Open(const std::string& linkPath, std::string& error);
    // Closes both sides: to the tool the port vanishes. Removes the link.
    void Close();

    bool IsOpen() const { return masterFd_ >= 0; }
    int MasterFd() const { return masterFd_; }
    // The port's line settings as whoever opened it set them: "9600 8E2"
    // (speed, data bits, parity N/O/E, stop bits); empty when closed.
    std::string LineSettingsText() const;
    const std::string& PortPath() const { return portPath_; }

private:
    void RemoveLink();

    int masterFd_ = -1;
    // Kept open by the unit itself so that the master never sees a hang-up
    // while the tool closes and reopens the port between connections.
    int keepSlaveFd_ = -1;
    std::string portPath_;
    std::string linkPath_;
};
