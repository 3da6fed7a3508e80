/*
 * Connects one port's received bytes to a PacketMatcher and turns its results into the packet()
 * and timeout() signals. attach() keeps a single connection, arm() and setEnabled() reset the
 * matcher, and consume() feeds each chunk in a loop. A single-shot timer starts once a match
 * begins collecting and stops when a packet completes. Because the loop checks isEnabled() on
 * every pass, a packet() handler that re-arms receives the rest of the same chunk.
 */
#include "comms/DataPacket.h"

#include "common/Timings.h"
#include "comms/ComPort.h"

namespace olvex::comms {

DataPacket::DataPacket(QObject *parent) : QObject(parent)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DataPacket::onTimeout);
}

void DataPacket::attach(ComPort *port)
{
    // The previous connection is dropped first, so attaching twice to the same port never delivers
    // each chunk twice.
    disconnect(connection_);
    port_ = port;
    if (port)
        connection_ = connect(port, &ComPort::dataReceived, this, &DataPacket::consume);
}

void DataPacket::arm(const PacketSettings &settings, int timeoutTicks)
{
    settings_ = settings;
    timeoutTicks_ = timeoutTicks;
    setEnabled(true);
}

void DataPacket::setEnabled(bool enabled)
{
    // A time-out still running from an earlier match must not fire against the newly armed one.
    timer_.stop();
    if (enabled)
        matcher_.arm(settings_);
    else
        matcher_.disarm();
}

void DataPacket::consume(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // feed() returns 0 while the matcher is Idle, so without the isEnabled() test the loop would
    // never end. After a packet that nobody re-armed for, the rest of the chunk is dropped.
    while (left > 0 && isEnabled()) {
        const qsizetype used = matcher_.feed(data, left);
        // Starts only once per match, when collecting begins: a match that spans several chunks
        // keeps its first deadline.
        if (timeoutTicks_ > 0 && !timer_.isActive() && matcher_.state() == PacketMatcher::State::Collecting)
            timer_.start(timing::scaled(timing::MatcherTick * timeoutTicks_));
        data += used;
        left -= used;
        if (matcher_.hasPacket()) {
            timer_.stop();
            emit packet(matcher_.takePacket());
        }
    }
}

void DataPacket::onTimeout()
{
    // The matcher may have completed or been disabled since the timer fired; then there is nothing
    // to drop.
    if (!isEnabled())
        return;
    matcher_.disarm();
    emit timeout();
}

} // namespace olvex::comms
