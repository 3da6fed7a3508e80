/*
 * Mirrors a port's activity and modem lines as signals while monitoring is on. sent() and
 * received() relay the port's data signals, and a repeating timer polls lineStatus(), emitting
 * linesChanged() only when the value differs from the last one seen.
 */
#include "comms/LineStatusMonitor.h"

#include "common/Timings.h"

namespace olvex::comms {

LineStatusMonitor::LineStatusMonitor(ComPort &port, QObject *parent) : QObject(parent), port_(port)
{
    connect(&pollTimer_, &QTimer::timeout, this, &LineStatusMonitor::poll);
    connect(&port_, &ComPort::dataSent, this, [this] {
        if (monitoring_)
            emit sent();
    });
    connect(&port_, &ComPort::dataReceived, this, [this] {
        if (monitoring_)
            emit received();
    });
}

void LineStatusMonitor::setMonitoring(bool on)
{
    monitoring_ = on;
    if (on) {
        pollTimer_.start(timing::LineStatusPoll);
        // Polls at once, so listeners don't wait a whole interval for the first state.
        poll();
    } else {
        pollTimer_.stop();
        // Resets to the default status, so listeners see the lines cleared and the next start
        // reports the lines even if unchanged.
        last_ = {};
        emit linesChanged(last_);
    }
}

void LineStatusMonitor::poll()
{
    const LineStatus now = port_.lineStatus();
    if (now == last_)
        return;
    last_ = now;
    emit linesChanged(now);
}

} // namespace olvex::comms
