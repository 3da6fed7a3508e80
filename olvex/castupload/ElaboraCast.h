#pragma once
// The upload window: lists the casts stored in the probe, lets the user pick
// some and a target directory, and transfers each into a cast file. The
// dialogue itself is UploadSession, run on the main port by UploadRunner;
// the window shows its state and forwards the user's clicks.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;

namespace olvex {
class FileChooser;
class MessageSink;
} // namespace olvex

namespace olvex::comms {
class PortAccess;
}

namespace olvex::probe {
class CURRENTPROBE;
}

namespace olvex::castupload {

class CastPlotter;
class UploadRunner;
class UploadSession;
struct UploadEffect;

class TLetturaCast : public QDialog {
    Q_OBJECT
public:
    // Attaches the window's reply matcher, disabled, to `access.port()`.
    // Everything passed in must outlive the window.
    TLetturaCast(comms::PortAccess &access, probe::CURRENTPROBE &probe, MessageSink &messages,
                 FileChooser &files, QWidget *parent = nullptr);

    // The dialogue behind the window, for reading its state.
    const UploadSession &session() const;

    // Who draws cast files for the "Plot" button, which stays disabled
    // without one. It must outlive the window.
    void setCastPlotter(CastPlotter *plotter);

    // Every way of closing ends here: the terminal gets the port back.
    void done(int result) override;
    // Esc and the title bar: while an upload runs, the user is asked first.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Each showing: the terminal leaves the port and the casts are listed afresh.
    void FormActivate();
    // "...": the save dialog picks the directory and the file prefix.
    void ButtonDirectoryClick();
    // "Upload": the selected casts, in list order.
    void ButtonCreaFileClick();
    void ButtonStopClick();
    void ButtonCloseClick();
    // "Plot": the one selected cast's file where it is in the target
    // directory, else the last file an upload closed, else one the user picks.
    void ButtonPlotClick();
    QString castFileToPlot() const;
    // "Select new casts": every cast not already complete in the target directory.
    void ButtonSelectNewClick();
    // Marks each listed cast with what the target directory holds of it.
    void markCastsOnDisk();
    void markCastOnDisk(QListWidgetItem *item);
    // The window has closed, whichever way.
    void FormClose();
    void EnableControls(bool on);
    void showEffect(const UploadEffect &effect);
    void showCastResult(const UploadEffect &effect);

    comms::PortAccess &access_;
    probe::CURRENTPROBE &probe_;
    MessageSink &messages_;
    FileChooser &files_;
    UploadRunner *runner_ = nullptr;
    bool active_ = false; // between activation and closing
    CastPlotter *plotter_ = nullptr;
    QString lastCastFile_; // the last file an upload closed

    QListWidget *ListBoxCast = nullptr;
    QLineEdit *EditDirectory = nullptr;
    QPushButton *ButtonDirectory = nullptr;
    QPushButton *ButtonCreaFile = nullptr;
    QPushButton *ButtonClose = nullptr;
    QPushButton *ButtonStop = nullptr;
    QPushButton *ButtonPlot = nullptr;
    QPushButton *ButtonSelectNew = nullptr;
    QGroupBox *GroupBoxCast = nullptr;
    QLabel *LabelNumeroDataset = nullptr;
    QLabel *LabelNumeroDatasetElaborati = nullptr;
    QLabel *LabelNumeroDatasetDaElaborare = nullptr;
    QLabel *LabelCastInElaborazione = nullptr;
    QProgressBar *ProgressBarElaborazioneFile = nullptr;
    QGroupBox *GroupBoxRiepilogo = nullptr;
    QLabel *LabelNumeroCast = nullptr;
    QLabel *LabelNumeroCastTrasferiti = nullptr;
    QLabel *LabelNumeroCastInErrore = nullptr;
};

} // namespace olvex::castupload
