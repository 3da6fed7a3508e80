/*
 * Records traffic as runs of same-direction bytes, each stamped with the milliseconds since
 * start(). One mutex guards every member, so the port's reading and writing paths and the window
 * thread may record at once. text() renders the runs. stopAndWrite() renders them, switches off
 * and replaces the target file.
 */
#include "comms/TrafficTrace.h"

#include "common/Files.h"

namespace olvex::comms {

void TrafficTrace::start(const QString &targetPath)
{
    std::lock_guard lock(mutex_);
    on_ = true;
    target_ = targetPath;
    runs_.clear();
    clock_.start();
}

bool TrafficTrace::isOn() const
{
    std::lock_guard lock(mutex_);
    return on_;
}

QString TrafficTrace::targetPath() const
{
    std::lock_guard lock(mutex_);
    return target_;
}

void TrafficTrace::record(Direction direction, const char *data, qsizetype size)
{
    std::lock_guard lock(mutex_);
    if (!on_ || size <= 0)
        return;
    // Bytes written one by one a few milliseconds apart belong to one command.
    if (runs_.empty() || runs_.back().direction != direction)
        runs_.push_back({direction, clock_.elapsed(), {}});
    runs_.back().bytes.append(data, size);
}

void TrafficTrace::note(const QByteArray &text)
{
    std::lock_guard lock(mutex_);
    if (on_)
        runs_.push_back({Direction::Note, clock_.elapsed(), text});
}

QByteArray TrafficTrace::text() const
{
    std::lock_guard lock(mutex_);
    QByteArray out;
    for (const Run &run : runs_) {
        if (run.direction == Direction::Note) {
            // Milliseconds become seconds in an 8-wide field with three decimals: 12345 ms prints
            // "[  12.345]".
            out += QString::asprintf("[%8.3f] NOTE: ", double(run.startedMs) / 1000.0).toLatin1() + run.bytes
                + "\r\n";
            continue;
        }
        out += QString::asprintf("[%8.3f] %s: ", double(run.startedMs) / 1000.0,
                                 run.direction == Direction::Sent ? "TX" : "RX")
                   .toLatin1();
        for (char c : run.bytes) {
            const auto b = static_cast<unsigned char>(c);
            switch (b) {
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // Other bytes become two upper-case hex digits: 0x07 prints "\x07" and 0xb0 prints
                // "\xB0".
                if (b >= 0x20 && b < 0x7F)
                    out += char(b);
                else
                    out += "\\x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
            }
        }
        out += "\r\n";
    }
    return out;
}

bool TrafficTrace::stopAndWrite(QString *error)
{
    // text() takes the mutex itself, and std::mutex is not recursive, so the text is built before
    // the lock below is taken.
    const QByteArray contents = text();
    QString target;
    {
        std::lock_guard lock(mutex_);
        // A trace that is off writes nothing and reports success.
        if (!on_)
            return true;
        on_ = false;
        target = target_;
        runs_.clear();
    }
    // The file is written after the lock is released, so record() calls from other threads do not
    // wait on the disk.
    return files::replaceFile(target, contents, error);
}

} // namespace olvex::comms
