#pragma once
// The upgrade hint: once the probe waits at its password prompt, the six
// steps the user takes in the terminal, with the password, the firmware file,
// its control codes and the upgrading command of the probe's reference line.
// Not modal: the user types in the terminal while it stays in front.
#include "common/DataLocations.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace olvex {
class MessageSink;
}

namespace olvex::probe {

class CURRENTPROBE;

class TCaronte : public QDialog {
    Q_OBJECT
public:
    // Sends a file to the probe as plain text and shows the transfer's
    // progress; it tells the user itself when the sending cannot start.
    using FirmwareSender = std::function<void(const QString &path)>;

    // The firmware files are looked for in `dataLocations`. `probe` and
    // `messages` must outlive the window.
    TCaronte(const CURRENTPROBE &probe, MessageSink &messages, files::DataLocations dataLocations,
             QWidget *parent = nullptr);

    void setFirmwareSender(FirmwareSender sender) { sender_ = std::move(sender); }

    // Fills the texts from the probe record and shows the window over the
    // main window (refilled at every successful preparation).
    void FillAndShow();

private:
    // "3) press this button to upload firmware".
    void Button1Click();
    // "Hide this hint".
    void Button2Click();

    const CURRENTPROBE &probe_;
    MessageSink &messages_;
    const files::DataLocations dataLocations_;
    FirmwareSender sender_;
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
