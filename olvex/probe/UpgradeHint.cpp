/*
 * Builds the upgrade hint's texts and the prepared upgrade from the probe record, and picks the
 * firmware file to send from that snapshot. The application-code (partial) fields are used when
 * PartialUpgrade is 1, and the complete-code fields otherwise. Record bytes become QStrings
 * through fromCp1252, both for display and when resolving file paths.
 */
#include "probe/UpgradeHint.h"

#include "common/Text.h"
#include "probe/CurrentProbe.h"

#include <QFileInfo>

namespace olvex::probe {

namespace {

using text::fromCp1252;

FirmwareFileMissing missing(const QByteArray &name)
{
    return {QStringLiteral("Cannot find ") + fromCp1252(name) + QStringLiteral(". Contact QUORVEL SRL")};
}

} // namespace

UpgradeHintTexts upgradeHintTexts(const CURRENTPROBE &probe)
{
    // Only exactly 1 selects the application code; any other value means the complete code.
    const bool partial = probe.PartialUpgrade() == 1;
    return {
        QStringLiteral("1) Type the password \"") + fromCp1252(probe.Password()) + QLatin1Char('"'),
        QStringLiteral("Firmware file is ")
            + fromCp1252(partial ? probe.PartialFileName() : probe.FileName()),
        fromCp1252(partial ? probe.PartialXor() : probe.Xor()),
        fromCp1252(partial ? probe.PartialSrecord() : probe.Srecord()),
        fromCp1252(partial ? probe.PartialBytes() : probe.Bytes()),
        QStringLiteral("5) if codes agree, enter the command \"")
            + fromCp1252(partial ? probe.PartialUpgradeCommand() : probe.UpgradeCommand()) + QLatin1Char('"'),
    };
}

PreparedUpgrade preparedUpgrade(const CURRENTPROBE &probe)
{
    // Both file names are kept whichever one is chosen, because the complete file is checked in
    // every case.
    return {upgradeHintTexts(probe), probe.FileName(), probe.PartialFileName(), probe.PartialUpgrade() == 1};
}

std::variant<QString, FirmwareFileMissing> firmwareFileToSend(const PreparedUpgrade &prepared,
                                                              const files::DataLocations &dataLocations)
{
    const auto pathOf = [&dataLocations](const QByteArray &name) {
        return dataLocations.readablePath(fromCp1252(name));
    };
    // Checked first even when the application file is what gets sent. For example, with
    // PartialUpgrade 1 and the complete file absent, the message names the complete file.
    if (!QFileInfo(pathOf(prepared.completeFile)).isFile())
        return missing(prepared.completeFile);
    if (!prepared.applicationCodeOnly)
        return pathOf(prepared.completeFile);
    // Sending a file that is not there would only fail later, in the
    // transfer, with a message that does not say what to do.
    if (!QFileInfo(pathOf(prepared.applicationFile)).isFile())
        return missing(prepared.applicationFile);
    return pathOf(prepared.applicationFile);
}

} // namespace olvex::probe
