/*
 * Runs an UploadSession through an UploadRunner bound to a real ComPort, and records what the
 * session emits so tests can read it afterwards. Calls reach the session as events posted to the
 * runner. Effects the runner reports come back through observe, which sorts them into the public
 * vectors and flags.
 */
#include "UploadPortHarness.h"

namespace olvex::castupload::testing {

// The runner takes port_, link and boxes by reference; all three are declared before runner_, so
// they are already constructed here.
UploadPortHarness::UploadPortHarness()
    : runner_(port_, link, boxes, [this](const UploadEffect &effect) { observe(effect); })
{ }

bool UploadPortHarness::open(const QString &devicePath, QString *error)
{
    port_.setDevicePath(devicePath);
    port_.setHardwareFlow({false, false});
    return port_.open(error);
}

void UploadPortHarness::activate(int probeType)
{
    // Activation is posted only if the runner obtains the link; otherwise the call does nothing
    // and records nothing.
    if (runner_.takeLink())
        runner_.post([probeType](UploadSession &session) { session.activate(probeType); });
}

void UploadPortHarness::upload(const QString &directory, const std::vector<int> &rows)
{
    runner_.post([directory, rows](UploadSession &session) { session.upload(directory, rows); });
}

void UploadPortHarness::observe(const UploadEffect &effect)
{
    using Kind = UploadEffect::Kind;
    switch (effect.kind) {
    case Kind::Send:
        sent.push_back(effect.bytes);
        break;
    case Kind::ShowMessage:
    case Kind::Ask:
        messages.push_back(effect.message.text);
        break;
    case Kind::CastResult:
        results.push_back(effect.result);
        break;
    case Kind::CloseWindow:
        closeRequested = true;
        break;
    case Kind::EnableControls:
        controlsEnabled = effect.on;
        break;
    case Kind::EnableButton:
        // Only the Upload button's state is kept; other buttons are ignored.
        if (effect.button == UploadButton::Upload)
            uploadEnabled = effect.on;
        break;
    case Kind::FileClosed:
        filesClosed.push_back(effect.text);
        break;
    case Kind::ArmMatcher:
    case Kind::DisarmMatcher:
    case Kind::StartTimer:
    case Kind::StopTimer:
    case Kind::StartPause:
    case Kind::CancelPause:
        break;
    default:
        ++displayChanges;
        break;
    }
}

} // namespace olvex::castupload::testing
