#pragma once
// The JobHost of the probe-job tests: the program's own ProbeLink (port,
// reply channel, traffic log, port reset) behind a recorder that notes every
// call a job makes, in order and with its time, before passing it on. What
// the user would see is a set of flags, and the windows a job shows are
// hooks the test sets.
#include "probe/JobHost.h"
#include "probe/ProbeLink.h"

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace olvex::comms {
class ComPort;
}
namespace olvex::probe {
class CURRENTPROBE;
}

namespace olvex::testsupport {

class RecordingJobHost : public probe::JobHost {
public:
    struct Call {
        std::chrono::steady_clock::time_point at; // when the job made it
        QString text;                             // e.g. "setUpgradeCommandEnabled(false)"
    };

    // Traffic logs go to `logDirectory`. All references must outlive the host,
    // and the thread that creates it must run an event loop while a job runs.
    RecordingJobHost(comms::ComPort &port, probe::CURRENTPROBE &probe, MessageSink &messages,
                     const QString &logDirectory);

    probe::ProbeLink &link() { return link_; }
    probe::ReplyState &replyState() { return link_.replyState(); }
    probe::ProbeReplyChannel &replyChannel() { return link_.replyChannel(); }

    // The Upgrade command's state; set it before a job to choose where it starts.
    bool upgradeEnabled() const { return presenter_.upgradeEnabled; }
    void setUpgradeEnabled(bool enabled) { presenter_.upgradeEnabled = enabled; }
    bool probeCommandsEnabled() const { return presenter_.probeCommandsEnabled; }
    bool terminalInputEnabled() const { return presenter_.terminalInputEnabled; }

    // Run on the window thread when the job shows these windows.
    std::function<void()> onManualSelection;
    std::function<void()> onStandByInstructions;

    // Every call, in order, with its time. The conversation calls (arm,
    // write, timer) are included; actions() leaves them out.
    std::vector<Call> calls() const;
    // The window actions alone: start and end actions and the windows shown.
    std::vector<QString> actions() const;
    void clearCalls();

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
    bool TogglePort() override;
    void setIdentified() override;
    void showManualSelection() override;
    void showStandByInstructions() override;
    void showUpgradeHint() override;
    MessageSink &messages() override { return link_.messages(); }

private:
    // The window side as flags; runs on the window thread, read by the test
    // on that same thread once the job has ended.
    struct FlagPresenter : probe::LinkPresenter {
        explicit FlagPresenter(RecordingJobHost &owner) : host(owner) { }
        bool releasePort() override { return true; }
        void portStateChanged() override { }
        bool isUpgradeCommandEnabled() const override { return upgradeEnabled; }
        void setUpgradeCommandEnabled(bool enabled) override { upgradeEnabled = enabled; }
        void setProbeCommandsEnabled(bool enabled) override { probeCommandsEnabled = enabled; }
        void setTerminalInputEnabled(bool enabled) override { terminalInputEnabled = enabled; }
        void ShowStandBy() override { }
        void EndStandBy() override { }
        void showManualSelection() override;
        void showStandByInstructions() override;
        void showUpgradeHint() override { }

        RecordingJobHost &host;
        bool upgradeEnabled = false;
        bool probeCommandsEnabled = true;
        bool terminalInputEnabled = true;
    };

    void record(const QString &text);

    FlagPresenter presenter_ {*this};
    probe::ProbeLink link_;

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

} // namespace olvex::testsupport
