/*
 * Feeds the reply state from two window-thread events: a packet delivered by the port's start/end
 * string matcher, and the reply timer's time-out. arm() clears the state before re-arming the
 * matcher. The packet handler disables the matcher before storing, so later matches are not
 * delivered on top of the stored reply.
 */
#include "probe/ProbeReplyChannel.h"

#include "common/Timings.h"

namespace olvex::probe {

ProbeReplyChannel::ProbeReplyChannel(comms::ComPort &port, ReplyState &state, QObject *parent)
    : QObject(parent), state_(state)
{
    ApdDataPacket1.attach(&port);
    connect(&ApdDataPacket1, &comms::DataPacket::packet, this,
            &ProbeReplyChannel::ApdDataPacket1StringPacket);
    // A coarse timer may fire a little early; the probe is promised its full time.
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &ProbeReplyChannel::Timer1Timer);
}

void ProbeReplyChannel::arm(const QByteArray &start, const QByteArray &end, bool include)
{
    state_.clear();
    ApdDataPacket1.arm({.startString = start, .endString = end, .packetSize = 0, .includeStrings = include});
}

void ProbeReplyChannel::setTimerRunning(bool running)
{
    if (running)
        Timer1.start(timing::scaled(timing::ReplyTimeout));
    else
        Timer1.stop();
}

void ProbeReplyChannel::ApdDataPacket1StringPacket(const QByteArray &data)
{
    // Disabled first, so no further packet arrives before the stored one has been read.
    ApdDataPacket1.setEnabled(false);
    state_.storePacket(data);
}

void ProbeReplyChannel::Timer1Timer()
{
    state_.setTimedOut();
}

} // namespace olvex::probe
