#pragma once
// Carries out an UploadSession's effects with the real port layer: the main
// port, a DataPacket matcher on it, the reply timer and the pause timer, as
// the upload window does. Keeps the messages, the sent commands and the file
// events for the tests to read; display changes are counted, not kept.
#include "castupload/UploadSession.h"
#include "comms/ComPort.h"
#include "comms/DataPacket.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace olvex::castupload::testing {

class UploadPortHarness : public QObject {
public:
    UploadPortHarness();

    // Opens the port on `devicePath` (no flow control).
    bool open(const QString &devicePath, QString *error = nullptr);

    UploadSession &session() { return session_; }
    comms::ComPort &port() { return port_; }

    // Runs the event loop until `done` holds or `timeoutMs` has passed.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);

    std::vector<QString> messages;
    std::vector<QByteArray> sent;
    std::vector<QString> filesClosed;
    bool closeRequested = false;
    bool controlsEnabled = true;
    bool uploadEnabled = false; // the Upload button by itself
    long displayChanges = 0;

private:
    void apply(const UploadEffect &effect);

    comms::ComPort port_;
    comms::DataPacket matcher_;
    QTimer replyTimer_;
    QTimer pause_;
    UploadSession session_;
};

} // namespace olvex::castupload::testing
