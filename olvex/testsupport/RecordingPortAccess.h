#pragma once
// The main port as a window sees it in tests: a real ComPort (opened by the
// test, on the simulator), and the terminal as the record of every hand-over.
#include "comms/ComPort.h"
#include "comms/LinkOwner.h"
#include "comms/PortAccess.h"

#include <vector>

namespace olvex::testsupport {

class RecordingPortAccess : public comms::PortAccess {
public:
    comms::ComPort &port() override { return port_; }
    comms::LinkOwner &linkOwner() override { return linkOwner_; }
    void setTerminalActive(bool active) override { terminal.push_back(active); }

    comms::ComPort port_;
    comms::LinkOwner linkOwner_;
    std::vector<bool> terminal; // each setTerminalActive(), in order
};

} // namespace olvex::testsupport
