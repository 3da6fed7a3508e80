#pragma once
// How a window that talks to the probe itself (cast upload, telemetry test)
// reaches the program's one serial port.
//
// The window attaches matchers of its own to port() and writes through it.
// While it does, it takes the terminal off the port with
// setTerminalActive(false), so that the terminal neither shows the replies
// nor sends keys, and gives it back with setTerminalActive(true) on every way
// of leaving.
//
// Its conversation with the probe holds the link (linkOwner()) from its first
// byte to its end; a window refuses to start one while the link is held.
namespace olvex::comms {

class ComPort;
class LinkOwner;

class PortAccess {
public:
    virtual ~PortAccess() = default;
    virtual ComPort &port() = 0;
    virtual LinkOwner &linkOwner() = 0;
    virtual void setTerminalActive(bool active) = 0;
};

} // namespace olvex::comms
