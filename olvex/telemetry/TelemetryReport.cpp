/*
 * Builds the telemetry test report from the transmission and reception counters and the logged
 * answers, and builds a raw dump of the decoder's ring. saveTestReport writes the report only when
 * the test has ended, then asks through the sink whether to write the dump. Failures to write are
 * reported through the same sink with the reason given by files::replaceFile.
 */
#include "telemetry/TelemetryReport.h"

#include "common/Files.h"
#include "common/Messages.h"

namespace olvex::telemetry {

namespace {

// Numbers are written in decimal, negative values with their minus sign.
void row(QByteArray &out, const char *label, qint32 value)
{
    out += label;
    out += QByteArray::number(value);
}

void row(QByteArray &out, const char *label, const char *value)
{
    out += label;
    out += value;
}

} // namespace

QByteArray composeReport(const TxCounters &tx, const RxCounters &rx, qint32 messageLength,
                         const AnswerLog &log)
{
    QByteArray out;
    out += "\r\nOLVEX - LUMEN KAROS 4xx Telemetry test report\r\n";
    out += "\r\nTELEMETRY TRANSMISSION TEST RESULTS\r\n";
    // Each row carries its own leading line break, so the report ends without one after its last
    // row or entry.
    row(out, "\r\nTransmission time              = ", tx.elapsed);
    row(out, "\n\rProbe Identified               = ", tx.identificationOk ? "True" : "False");
    row(out, "\r\nProbe Calibration              = ", tx.calibrationOk ? "Decoded" : "Error");
    row(out, "\r\nProbe Status                   = ", tx.statusOk ? "Ok" : "Error");
    row(out, "\r\nNumber of Transmitted messages = ", tx.sent);
    row(out, "\r\nNumber of Received    messages = ", tx.replies);
    row(out, "\r\nNumber of message errors       = ", tx.errors);
    row(out, "\r\nTransmission quality           = ", tx.quality);
    row(out, "\r\nTelemetry signal quality       = ", tx.signalQuality);
    out += "\n\n\r\nTELEMETRY RECEPTION [DF5] TEST RESULTS\n\r";
    row(out, "\r\nReception time                 = ", rx.elapsed);
    row(out, "\r\nCalculated message lenght      = ", messageLength);
    row(out, "\r\nReceived message lenght        = ", rx.shownMessageLength);
    row(out, "\r\nReceived bytes                 = ", rx.bytes);
    // Shows the same elapsed reception seconds as the row above.
    row(out, "\r\nBINARY DATA reception time     = ", rx.elapsed);
    row(out, "\r\nBINARY DATA messages           = ", rx.decoded);
    row(out, "\r\nProbe sampling rate            = ", rx.transferRate);
    row(out, "\r\nReceived messages              = ", rx.messages);
    row(out, "\r\nReceived error message         = ", rx.timeouts);
    row(out, "\r\nReceived Synchronization error = ", rx.syncErrors);
    row(out, "\r\nReceived ChekSum         error = ", rx.checksumErrors);
    row(out, "\r\nReception Quality              = ", rx.quality);
    row(out, "\r\nTelemetry signal quality       = ", rx.signalQuality);
    // The count of logged answers goes inside the braces; one line per answer follows.
    row(out, "\r\n\r\nLOGGED MESSAGEs {", log.index());
    out += "}";
    for (int slot = 0; slot < log.index(); ++slot) {
        out += "\r\n ";
        out += log.entry(slot);
    }
    return out;
}

QByteArray composeDump(const RxDecoder &decoder)
{
    // The whole ring, all RingSize bytes in ring order, whatever the read and write positions.
    const auto &ring = decoder.ring();
    return QByteArray(reinterpret_cast<const char *>(ring.data()), qsizetype(ring.size()));
}

namespace {

bool writeFile(const QString &path, const QByteArray &contents, MessageSink &sink)
{
    QString reason;
    // On failure, the reason filled in by replaceFile goes into the error message along with the
    // path.
    if (files::replaceFile(path, contents, &reason))
        return true;
    messages::error(sink, QStringLiteral("Cannot write the file %1: %2").arg(path, reason));
    return false;
}

} // namespace

void saveTestReport(const QString &directory, const ReportInputs &inputs, MessageSink &sink)
{
    // Before the test has ended there is no report; the dump question is still asked.
    if (inputs.testEnded) {
        const QString path = directory + QLatin1Char('/') + QLatin1String(ReportFileName);
        // The answers are dropped from the next report only once this one
        // holds them: a retry after a failed write lists them all.
        if (writeFile(path, composeReport(inputs.tx, inputs.rx.counters(), inputs.messageLength, inputs.log),
                      sink)) {
            messages::info(sink, QStringLiteral("Status"), QStringLiteral("Telemetry Test report created"));
            inputs.log.resetIndex();
        }
    }
    const MessageAnswer dump =
        sink.show({QStringLiteral("Reception test"), MessageIcon::Question,
                   QStringLiteral("Dump Rx Test buffer"), MessageButtons::YesNoCancel});
    // Only Yes writes the dump; both positions at 0, as startTest and openWindow leave them, also
    // skip it.
    if (dump != MessageAnswer::Yes || (inputs.rx.writeIndex() == 0 && inputs.rx.readIndex() == 0))
        return;
    const QString path = directory + QLatin1Char('/') + QLatin1String(DumpFileName);
    if (writeFile(path, composeDump(inputs.rx), sink))
        messages::info(sink, QStringLiteral("Status"), QStringLiteral("Rx Buffer dump file created"));
}

} // namespace olvex::telemetry
