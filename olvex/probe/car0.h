#pragma once
// The upgrade hint: once the probe waits at its password prompt, the six
// steps the user takes in the terminal, with the password, the firmware file,
// its control codes and the upgrading command of the probe's reference line.
// Not modal: the user types in the terminal while it stays in front.
//
// The hint belongs to the preparation that filled it: it keeps that
// preparation's texts and file names and sends exactly the file it shows,
// whatever later lookups write into the probe record. A new preparation
// hides it (forgetPreparation()) until it is filled again. Its send is
// refused, and its button disabled, while a conversation holds the link.
#include "common/DataLocations.h"
#include "probe/UpgradeHint.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace olvex {
class MessageSink;
}
namespace olvex::comms {
class LinkOwner;
}

namespace olvex::probe {

class CURRENTPROBE;

class TCaronte : public QDialog {
    Q_OBJECT
public:
    // Sends a file to the probe as plain text and shows the transfer's
    // progress; it tells the user itself when the sending cannot start.
    using FirmwareSender = std::function<void(const QString &path)>;

    // The firmware files are looked for in `dataLocations`. `probe`,
    // `linkOwner` and `messages` must outlive the window.
    TCaronte(const CURRENTPROBE &probe, const comms::LinkOwner &linkOwner, MessageSink &messages,
             files::DataLocations dataLocations, QWidget *parent = nullptr);

    void setFirmwareSender(FirmwareSender sender) { sender_ = std::move(sender); }

    // Takes the preparation's snapshot from the probe record, fills the texts
    // from it and shows the window over the main window (at every successful
    // preparation).
    void FillAndShow();
    // Hides the window and drops the snapshot: a new preparation has begun,
    // and whatever it ends in, the old one's file is no longer the one to send.
    void forgetPreparation();

private:
    // "3) press this button to upload firmware".
    void Button1Click();
    // "Hide this hint".
    void Button2Click();

    const CURRENTPROBE &probe_;
    const comms::LinkOwner &linkOwner_;
    MessageSink &messages_;
    const files::DataLocations dataLocations_;
    FirmwareSender sender_;
    std::optional<PreparedUpgrade> prepared_;
    QLabel *LabelPassword = nullptr;
    QLabel *FileNameLabel = nullptr;
    QLabel *LabelXor = nullptr;
    QLabel *LabelSrecord = nullptr;
    QLabel *LabelNumOfBytes = nullptr;
    QLabel *LabelUpgradeCommand = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};

} // namespace olvex::probe
