#pragma once
// The upload dialogue on a real port, run by the window's UploadRunner. Keeps
// the messages, the sent commands and the file events for the tests to read;
// display changes are counted, not kept.
#include "castupload/UploadRunner.h"
#include "comms/ComPort.h"
#include "comms/LinkOwner.h"
#include "testsupport/ScriptedMessages.h"

#include <QObject>

#include <vector>

namespace olvex::castupload::testing {

class UploadPortHarness : public QObject {
public:
    UploadPortHarness();

    // Opens the port on `devicePath` (no flow control).
    bool open(const QString &devicePath, QString *error = nullptr);

    const UploadSession &session() const { return runner_.session(); }
    void activate(int probeType);
    void upload(const QString &directory, const std::vector<int> &rows);
    void post(std::function<void(UploadSession &)> event) { runner_.post(std::move(event)); }
    comms::ComPort &port() { return port_; }
    UploadRunner &runner() { return runner_; }

    // Messages as the session raised them; `boxes` shows and answers them.
    std::vector<QString> messages;
    testsupport::ScriptedMessages boxes;
    comms::LinkOwner link;
    std::vector<CastResult> results;
    std::vector<QByteArray> sent;
    std::vector<QString> filesClosed;
    bool closeRequested = false;
    bool controlsEnabled = true;
    bool uploadEnabled = false; // the Upload button by itself
    long displayChanges = 0;

private:
    void observe(const UploadEffect &effect);

    comms::ComPort port_;
    UploadRunner runner_;
};

} // namespace olvex::castupload::testing
