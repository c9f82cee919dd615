#pragma once

// Command-line options of kestro-sim, the simulated unit.

#include <string>

struct TSimOptions {
    // Where the pseudo-terminal appears and what is kept between runs.
    std::string linkPath;
    std::string statePath;
    std::string rxLogPath;
    std::string tracePath;
    std::string timingLogPath;
    std::string lineReportPath;
    bool quiet = false;

    // The unit itself.
    std::string versionText = "V2.6.3";
    std::string deviceId = "13812345678";
    std::string productType = "DTU";
    std::string productModel = "KS-G200";
    std::string serialType = "232";
    std::string saleChannel = "01";
    std::string customerNo = "0000000001";
    std::string serialNumber = "KS20260001234";
    bool startInConfigMode = false;

    // Line speed its replies are paced at (10 bit times per byte).
    int baud = 115200;
    // Take requests in at that speed too, as a real unit's serial port does.
    bool readAtLineSpeed = false;
    // Replies handed over in chunks of this many bytes (UART FIFOs, USB adapters).
    int chunk = 1;

    // Faults for tests and demonstrations.
    bool mute = false;
    int setVerdict = 1;
    bool noise = false;
    int splitMs = 0;
    bool badChecksum = false;
    bool badTail = false;
    bool noInfo = false;
    bool stopMidReply = false;
    int lateMs = 0;
    bool storeOther = false;
    bool noVerdict = false;
    int unplugOnCommand = 0;
    int lateConnectMs = 0;          // the connect reply only, on top of --late
    bool deafInConfigMode = false;  // the switch command is not answered in configuration mode
    bool silentAfterSet = false;    // after a set's verdict nothing is answered any more
    int recordBytes = 690;   // body length of the get-parameters reply
};

enum class TParseOutcome { Run, ShowHelp, ShowVersion, Error };

// Fills options from argv; on Error, error says what is wrong.
TParseOutcome ParseSimOptions(int argc, char** argv, TSimOptions& options, std::string& error);

// The --help text, one line per option.
std::string SimUsageText();
