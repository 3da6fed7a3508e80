#pragma once
// The program's link to the probe: the probe-facing side of the one serial
// port. It owns the reply channel (matcher and reply timer) and the reply
// state of the probe jobs, drives the port's traffic trace into the traffic
// logs, and opens and closes the port, including the port reset of a
// silent probe. It is the JobHost every probe job runs on, in the program
// and in the tests alike; what the user sees of it goes to a LinkPresenter.
//
// Lives on the window thread, like the port. Every JobHost call made from a
// job's thread runs on the window thread and returns once it has run there.
#include "common/DataLocations.h"
#include "probe/JobHost.h"
#include "probe/ProbeReplyChannel.h"
#include "probe/ReplyState.h"

#include <QObject>
#include <QString>

namespace olvex::comms {
class ComPort;
}

namespace olvex::probe {

class CURRENTPROBE;

// What the user sees of the port and of a probe job. Called on the window
// thread only.
class LinkPresenter {
public:
    virtual ~LinkPresenter() = default;

    // The port is about to be closed. False keeps it open (the user chose to
    // go on capturing).
    virtual bool releasePort() = 0;
    // The port has been opened or closed, or failed to open.
    virtual void portStateChanged() = 0;

    // The job start and end actions.
    virtual bool isUpgradeCommandEnabled() const = 0;
    virtual void setUpgradeCommandEnabled(bool enabled) = 0;
    virtual void setProbeCommandsEnabled(bool enabled) = 0;
    virtual void setTerminalInputEnabled(bool enabled) = 0;
    virtual void ShowStandBy() = 0;
    virtual void EndStandBy() = 0;

    // Windows a job shows; each returns when the window has been dealt with.
    virtual void showManualSelection() = 0;
    virtual void showStandByInstructions() = 0;
    virtual void showUpgradeHint() = 0;
};

class ProbeLink : public QObject, public JobHost {
    Q_OBJECT
public:
    // Traffic logs go to the writable data directory. All references must
    // outlive the link.
    ProbeLink(comms::ComPort &port, CURRENTPROBE &probe, MessageSink &messages,
              files::DataLocations dataLocations, LinkPresenter &presenter, QObject *parent = nullptr);

    comms::ComPort &port() { return port_; }
    // Where the jobs find and write their files.
    const files::DataLocations &dataLocations() const { return dataLocations_; }
    ReplyState &replyState() { return replyState_; }
    ProbeReplyChannel &replyChannel() { return replyChannel_; }

    // JobHost.
    void armReplyMatcher(const QByteArray &start, const QByteArray &end, bool include) override;
    bool writeToPort(const QByteArray &bytes) override;
    void setReplyTimerRunning(bool running) override;
    bool isUpgradeCommandEnabled() override;
    void setUpgradeCommandEnabled(bool enabled) override;
    void setProbeCommandsEnabled(bool enabled) override;
    void setTerminalInputEnabled(bool enabled) override;
    void ShowStandBy() override;
    void EndStandBy() override;
    void startTrafficLog(const QString &fileName) override;
    void stopTrafficLog() override;
    // Opens a closed port or closes an open one, as the Port > Open command
    // does: "Cannot open port" when it cannot be opened; the presenter may
    // keep it open. True when the port is open afterwards.
    bool TogglePort() override;
    void setIdentified() override;
    void showManualSelection() override;
    void showStandByInstructions() override;
    void showUpgradeHint() override;
    MessageSink &messages() override { return messages_; }

private:
    comms::ComPort &port_;
    CURRENTPROBE &probe_;
    MessageSink &messages_;
    files::DataLocations dataLocations_;
    LinkPresenter &presenter_;
    ReplyState replyState_;
    ProbeReplyChannel replyChannel_;
};

} // namespace olvex::probe
