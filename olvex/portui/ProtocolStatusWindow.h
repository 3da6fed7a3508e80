#pragma once
// "Protocol Status": the progress window of file sending. It appears
// whenever the sender starts a transfer (centred on the desktop, unless its
// owner places it elsewhere), shows how
// far it has got (bytes that have left the port) and whether the probe holds
// the line, offers Cancel while it runs and says how it ended; the user
// closes it.
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace olvex::transfer {
class AsciiSender;
}

namespace olvex::portui {

class ProtocolStatusWindow : public QWidget {
    Q_OBJECT
public:
    // Watches `sender`, which must outlive the window.
    explicit ProtocolStatusWindow(transfer::AsciiSender &sender, QWidget *parent = nullptr);

    // Moves the shown window where it covers nothing the user still needs
    // (the upgrade hint's codes, say); called at every start of a transfer.
    using Placement = std::function<void(QWidget &window)>;
    void setPlacement(Placement placement) { placement_ = std::move(placement); }

private:
    void onStarted();
    void onFinished(const QString &message);
    void refresh();

    transfer::AsciiSender &sender_;
    Placement placement_;
    QTimer refreshTimer_;
    QLineEdit *fileName_ = nullptr;
    QLineEdit *bytes_ = nullptr;
    QLineEdit *percent_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QLabel *result_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *close_ = nullptr;
};

} // namespace olvex::portui
