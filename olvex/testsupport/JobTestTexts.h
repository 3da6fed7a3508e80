#pragma once
// What the probe-job tests compare: lists of recorded window actions, the
// job's fixed message texts, and readable names for table cases.
#include <QString>

#include <algorithm>
#include <concepts>
#include <ostream>
#include <vector>

namespace olvex::testsupport {

using Texts = std::vector<QString>;

// The job end actions, as RecordingJobHost records them.
inline Texts endActions(bool upgradeEnabled, bool trafficLog = false)
{
    Texts actions {"setTerminalInputEnabled(true)", "setProbeCommandsEnabled(true)"};
    if (upgradeEnabled)
        actions.push_back("setUpgradeCommandEnabled(true)");
    actions.push_back("EndStandBy");
    if (trafficLog)
        actions.push_back("stopTrafficLog");
    return actions;
}

inline Texts joined(Texts head, const Texts &tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

inline bool endsWith(const Texts &all, const Texts &tail)
{
    return all.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), all.rbegin());
}

inline bool contains(const Texts &all, const QString &text)
{
    return std::find(all.begin(), all.end(), text) != all.end();
}

// The conventional texts of the jobs' messages.
inline const QString JobFailed = QStringLiteral("Error while talking with probe");
inline const QString ManualSelectionQuestion =
    QStringLiteral("Due to communication problems the Probe Firmware and Hardware\n"
                   "release can not be automatically detected.\n"
                   "Do you like to manually select your probe type to complete the identification process ?");

// Table cases carry a name; a failing case prints it, not its bytes. A test
// namespace brings it in with `using testsupport::PrintTo;`.
template <typename Case>
requires requires(const Case &c)
{
    c.name;
}
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

} // namespace olvex::testsupport
