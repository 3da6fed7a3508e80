/*
 * Passes out the main port and its link owner, and switches the terminal on that port on or off.
 * It holds all three by reference and owns none of them, so each must outlive this object.
 */
#pragma once
// The program's PortAccess: the main port, shared with the terminal on it.
#include "comms/LinkOwner.h"
#include "comms/PortAccess.h"
#include "terminal/TerminalView.h"

namespace olvex::shell {

class TerminalPortAccess : public comms::PortAccess {
public:
    TerminalPortAccess(comms::ComPort &port, comms::LinkOwner &linkOwner, terminal::TerminalView &terminal)
        : port_(port), linkOwner_(linkOwner), terminal_(terminal)
    { }

    comms::ComPort &port() override { return port_; }
    comms::LinkOwner &linkOwner() override { return linkOwner_; }
    void setTerminalActive(bool active) override { terminal_.setActive(active); }

private:
    comms::ComPort &port_;
    comms::LinkOwner &linkOwner_;
    terminal::TerminalView &terminal_;
};

} // namespace olvex::shell
