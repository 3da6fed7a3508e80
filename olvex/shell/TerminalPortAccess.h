#pragma once
// The program's PortAccess: the main port, shared with the terminal on it.
#include "comms/PortAccess.h"
#include "terminal/TerminalView.h"

namespace olvex::shell {

class TerminalPortAccess : public comms::PortAccess {
public:
    TerminalPortAccess(comms::ComPort &port, terminal::TerminalView &terminal)
        : port_(port), terminal_(terminal)
    { }

    comms::ComPort &port() override { return port_; }
    void setTerminalActive(bool active) override { terminal_.setActive(active); }

private:
    comms::ComPort &port_;
    terminal::TerminalView &terminal_;
};

} // namespace olvex::shell
