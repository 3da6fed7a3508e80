// Simulated probe for trying the terminal without hardware:
//   probesim --link /tmp/olvex-probe   then   olvex --device /tmp/olvex-probe
// With casts to upload:
//   probesim --link /tmp/olvex-probe --cast 120 --cast 4:0,1,2,7 --bad-line 2:3:1
// Behind a telemetry link:
//   probesim --link /tmp/olvex-probe --telemetry 6
// Printing real-time data lines without end, at 115200 baud:
//   probesim --link /tmp/olvex-probe --stream-lines 115200
// Unplugged after 5 commands and plugged back in 3 s later:
//   probesim --link /tmp/olvex-probe --vanish-after 5 --return-after 3000

#include "probesim/CommandEcho.h"
#include "probesim/CommandLine.h"
#include "probesim/DataLines.h"
#include "probesim/FirmwareUpgrade.h"
#include "probesim/ProbeSimulator.h"
#include "probesim/Replug.h"
#include "probesim/TelemetryProbe.h"

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <pthread.h>

int main(int argc, char **argv)
{
    std::string error;
    const std::optional<probesim::CommandLine> commandLine =
        probesim::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!commandLine) {
        std::cerr << "probesim: " << error << "\n\n" << probesim::usageText();
        return 2;
    }
    if (commandLine->help) {
        std::cout << probesim::usageText();
        return 0;
    }

    // Blocked before the service thread exists, so that only sigwait() below
    // ever sees them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    probesim::ProbeSimulator simulator(commandLine->config);
    probesim::CastMemory casts(commandLine->casts);
    if (commandLine->telemetryFormat) {
        probesim::TelemetryConfig telemetry;
        telemetry.format = *commandLine->telemetryFormat;
        probesim::TelemetryProbe(telemetry).install(simulator);
    } else {
        casts.install(simulator);
    }
    probesim::FirmwareUpgrade::install(simulator);
    if (!simulator.start(&error)) {
        std::cerr << "probesim: " << error << "\n";
        return 1;
    }
    if (commandLine->streamLinesBaud)
        simulator.streamUnasked(std::make_unique<probesim::DataLines>(), *commandLine->streamLinesBaud);
    const std::string link = simulator.linkPath();
    std::cout << "Probe simulator on " << simulator.devicePath();
    if (!link.empty())
        std::cout << " (link " << link << ")";
    std::cout << "\nUse: olvex --device " << (link.empty() ? simulator.devicePath() : link) << std::endl;

    std::optional<probesim::CommandEcho> echo;
    if (commandLine->showCommands)
        echo.emplace(simulator, std::cout);

    // Looks at the plan for pulling and plugging back in between signal checks.
    probesim::Replug replug(simulator, commandLine->replug);
    constexpr timespec replugPoll {0, 20'000'000};
    while (sigtimedwait(&endSignals, nullptr, &replugPoll) < 0) {
        switch (replug.poll(probesim::ProbeSimulator::Clock::now())) {
        case probesim::Replug::Event::Pulled:
            std::cout << "Device pulled" << std::endl;
            break;
        case probesim::Replug::Event::Returned:
            std::cout << "Device back on " << simulator.devicePath() << std::endl;
            break;
        case probesim::Replug::Event::None:
            break;
        }
    }
    echo.reset();
    simulator.stop();
    return 0;
}
