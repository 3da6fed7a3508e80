#pragma once
// What the upgrade hint shows and which firmware file its upload button
// sends, worked out from the probe record after a successful preparation.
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

// The firmware file to send: its full path as `dataLocations` finds it, or the message
// ("Cannot find " + name + ". Contact QUORVEL SRL") when it is not there.
// The complete-code file must be there whichever file is sent; the
// application-code file must be there too when it is the one sent.
struct FirmwareFileMissing {
    QString message;
};
std::variant<QString, FirmwareFileMissing> firmwareFileToSend(const CURRENTPROBE &probe,
                                                              const files::DataLocations &dataLocations);

} // namespace olvex::probe
