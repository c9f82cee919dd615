#pragma once

// A progress line on standard error while a long transfer runs on a slow
// line: at 4800 baud and below a parameter record takes more than a second.
// Shown only when standard error is a terminal, and removed when done.

#include "link/SerialLine.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

// Seconds that so many bytes take on the line: a start bit, 8 data bits, the
// parity bit if any and the stop bits per byte.
double TransferSeconds(std::size_t bytes, const TLineSettings& line);

class TProgressLine {
public:
    // The line reads "kestro-cli: <what>: 3 s of about 23 s", redrawn twice a
    // second, from now until the object goes.
    TProgressLine(const QString& what, std::size_t lineBytes, const TLineSettings& line);
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;
    ~TProgressLine();

private:
    void Run(std::string what, double expectedSeconds);

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};
