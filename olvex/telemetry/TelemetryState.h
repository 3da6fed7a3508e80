#pragma once
// What the transmission test counts, and the log of the probe's answers.
#include <QByteArray>
#include <QtGlobal>

#include <array>

namespace olvex::telemetry {

struct TxCounters {
    qint32 elapsed = 0;
    bool identificationOk = false;
    bool calibrationOk = false;
    bool statusOk = false;
    qint32 sent = 0;
    qint32 replies = 0;
    qint32 errors = 0;
    qint32 quality = 0;
    qint32 signalQuality = 0;
};

// The last 50 answer lines. `index()` is the slot written next; it wraps to 0
// after slot 49, so that after a wrap only the slots of the current lap count.
class AnswerLog {
public:
    static constexpr int Size = 50;

    void add(const QByteArray &line)
    {
        entries_[std::size_t(index_)] = line;
        index_ = (index_ + 1) % Size;
    }
    int index() const { return index_; }
    void resetIndex() { index_ = 0; }
    const QByteArray &entry(int slot) const { return entries_[std::size_t(slot)]; }

private:
    std::array<QByteArray, Size> entries_ {};
    int index_ = 0;
};

} // namespace olvex::telemetry
