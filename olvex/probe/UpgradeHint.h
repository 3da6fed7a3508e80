#pragma once
// What the upgrade hint shows and which firmware file its upload button
// sends, taken from the probe record once, after a successful preparation.
// The hint keeps that snapshot: later lookups rewrite the record, and the
// hint must go on sending what it shows.
#include "common/DataLocations.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace olvex::probe {

class CURRENTPROBE;

// The texts of the hint's variable controls. The file, codes and command are
// those of the application code when PartialUpgrade is 1, of the complete
// code otherwise.
struct UpgradeHintTexts {
    QString password;       // LabelPassword
    QString fileName;       // FileNameLabel
    QString xorCode;        // LabelXor
    QString srecords;       // LabelSrecord
    QString bytes;          // LabelNumOfBytes
    QString upgradeCommand; // LabelUpgradeCommand
};

UpgradeHintTexts upgradeHintTexts(const CURRENTPROBE &probe);

// What one successful preparation found for the probe: the hint's texts and
// the firmware file names they stand for.
struct PreparedUpgrade {
    UpgradeHintTexts texts;
    QByteArray completeFile;          // FileName: must be there whichever file is sent
    QByteArray applicationFile;       // PartialFileName
    bool applicationCodeOnly = false; // PartialUpgrade == 1: the application file is sent
};

PreparedUpgrade preparedUpgrade(const CURRENTPROBE &probe);

// The firmware file to send: its full path as `dataLocations` finds it, or the message
// ("Cannot find " + name + ". Contact QUORVEL SRL") when it is not there.
// The complete-code file must be there whichever file is sent; the
// application-code file must be there too when it is the one sent.
struct FirmwareFileMissing {
    QString message;
};
std::variant<QString, FirmwareFileMissing> firmwareFileToSend(const PreparedUpgrade &prepared,
                                                              const files::DataLocations &dataLocations);

} // namespace olvex::probe
