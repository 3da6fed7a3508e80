#pragma once
// The telemetry test report "TelemetryTestReport.txt" and the raw dump of the
// reception ring "RxBufferDump.raw".
#include "telemetry/RxDecoder.h"
#include "telemetry/TelemetryState.h"

#include <QByteArray>
#include <QString>

namespace olvex {
class MessageSink;
}

namespace olvex::telemetry {

inline constexpr char ReportFileName[] = "TelemetryTestReport.txt";
inline constexpr char DumpFileName[] = "RxBufferDump.raw";

// The report's bytes: every counter of both tests, then the answer log's
// slots 0 to index() - 1. The line breaks are the report's own (a few are
// "\n\r"); there is no final line break.
QByteArray composeReport(const TxCounters &tx, const RxCounters &rx, qint32 messageLength,
                         const AnswerLog &log);

// The ring as it lies, 102400 bytes, in ring order.
QByteArray composeDump(const RxDecoder &decoder);

// What "Save test report" works on.
struct ReportInputs {
    bool testEnded = false; // a test has ended since the window was opened
    const TxCounters &tx;
    const RxDecoder &rx;
    qint32 messageLength = 0;
    AnswerLog &log;
};

// "Save test report": when a test has ended, writes the report into
// `directory` and starts the answer log over; in every case then asks
// whether to dump the ring, and on Yes writes it unless both ring positions
// are 0. Each file is replaced only once written whole; a file that cannot
// be written is named in an error and its "created" message is not shown.
void saveTestReport(const QString &directory, const ReportInputs &inputs, MessageSink &sink);

} // namespace olvex::telemetry
