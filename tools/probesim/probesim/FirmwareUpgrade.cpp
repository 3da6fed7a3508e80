/*
 * Simulates the probe's password-guarded upgrade dialogue as a small state machine. install()
 * registers the SERV and FWUP bare words and an input tap. Once FWUP sets the Password stage,
 * takeByte() claims every byte, gathers a line and passes each completed line to lineEnded(),
 * which advances the stage and builds the reply. During reception each byte also updates an
 * S-record summary, which is reported after the last record. All state sits behind mutex_, because
 * the tap runs on the simulator's service thread while the getters may be called from other
 * threads.
 */
#include "probesim/FirmwareUpgrade.h"

#include <optional>
#include <utility>

namespace probesim {

namespace {

bool isLineEnd(unsigned char byte)
{
    return byte == '\r' || byte == '\n';
}

bool isLastRecord(std::string_view line)
{
    return line.size() >= 2 && line[0] == 'S' && (line[1] == '7' || line[1] == '8' || line[1] == '9');
}

// Adds one received byte to the summary; a record is counted at its first byte.
void count(SrecordSummary &summary, unsigned char byte, bool lineStart)
{
    // Example: "S1\r\nS9\r\n" gives 4 bytes and 2 records, with xor 'S'^'1'^'S'^'9' = 0x31^0x39 =
    // 8.
    if (isLineEnd(byte))
        return;
    summary.xorOfBytes ^= byte;
    ++summary.bytes;
    if (lineStart && byte == 'S')
        ++summary.records;
}

} // namespace

SrecordSummary summarizeSrecords(std::string_view contents)
{
    SrecordSummary summary;
    bool lineStart = true;
    for (const char c : contents) {
        const auto byte = static_cast<unsigned char>(c);
        count(summary, byte, lineStart);
        // After CR or LF the next byte counts as a line start, so blank lines between records do
        // not stop records being counted.
        lineStart = isLineEnd(byte);
    }
    return summary;
}

std::string controlCodeReport(const SrecordSummary &summary)
{
    return "\r\nXor received byte: " + std::to_string(summary.xorOfBytes)
        + "\r\nNumber of Srecord: " + std::to_string(summary.records)
        + "\r\nNumber of bytes: " + std::to_string(summary.bytes) + "\r\nupg>";
}

std::shared_ptr<FirmwareUpgrade> FirmwareUpgrade::install(ProbeSimulator &simulator, std::string password)
{
    // Each lambda captures this shared_ptr, so the object lives as long as the simulator keeps the
    // handlers.
    std::shared_ptr<FirmwareUpgrade> upgrade(new FirmwareUpgrade(std::move(password)));
    simulator.setBareWordHandler("SERV", [upgrade](const Command &) {
        return std::optional<std::string>("\r\nFWUP  firmware upgrade\r\ncmd>");
    });
    simulator.setBareWordHandler("FWUP", [upgrade](const Command &) {
        std::lock_guard lock(upgrade->mutex_);
        upgrade->stage_ = Stage::Password;
        // A half-typed line left from an earlier session is dropped, so the next line is read as
        // the password.
        upgrade->line_.clear();
        return std::optional<std::string>("\r\nPassWord <<");
    });
    // The tap sees each byte before the command parser. It returns false while Idle, so ordinary
    // commands still reach the parser.
    simulator.setInputTap(
        [upgrade](unsigned char byte, std::string &reply) { return upgrade->takeByte(byte, reply); });
    return upgrade;
}

FirmwareUpgrade::Stage FirmwareUpgrade::stage() const
{
    std::lock_guard lock(mutex_);
    return stage_;
}

SrecordSummary FirmwareUpgrade::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::string FirmwareUpgrade::upgradeCommand() const
{
    std::lock_guard lock(mutex_);
    return upgradeCommand_;
}

bool FirmwareUpgrade::takeByte(unsigned char byte, std::string &reply)
{
    std::lock_guard lock(mutex_);
    if (stage_ == Stage::Idle)
        return false;
    // An empty line_ marks the first byte of a line, which is where a record is counted. Bytes are
    // counted before the line end is checked, so the final S7, S8 or S9 line is included in the
    // report.
    if (stage_ == Stage::Receiving)
        count(received_, byte, line_.empty());
    if (!isLineEnd(byte)) {
        line_.push_back(static_cast<char>(byte));
        return true;
    }
    // An LF after a CR ends an empty line: nothing to answer.
    if (line_.empty())
        return true;
    // line_ is emptied before lineEnded runs. An empty reply, as for a data record, makes the
    // simulator queue nothing.
    reply = lineEnded(std::exchange(line_, {}));
    return true;
}

std::string FirmwareUpgrade::lineEnded(std::string line)
{
    switch (stage_) {
    case Stage::Idle:
        break;
    case Stage::Password:
        if (line == password_) {
            stage_ = Stage::Command;
            return "\r\nPassword accepted\r\nupg>";
        }
        // After a wrong password the stage is Idle again, so the user has to send FWUP once more.
        stage_ = Stage::Idle;
        return "\r\nWrong password\r\ncmd>";
    case Stage::Command:
        if (line == "up") {
            stage_ = Stage::Receiving;
            // Resetting the summary makes received() describe only this reception.
            received_ = {};
            return "\r\nSend S-record file\r\n";
        }
        return "\r\nupg>";
    case Stage::Receiving:
        // Data records get no reply; only an S7, S8 or S9 line ends reception.
        if (!isLastRecord(line))
            return {};
        stage_ = Stage::UpgradeCommand;
        return controlCodeReport(received_);
    case Stage::UpgradeCommand:
        // Any line at all is taken as the upgrading command.
        upgradeCommand_ = line;
        stage_ = Stage::Idle;
        return "\r\nProgramming done\r\ncmd>";
    }
    // Reached only for Idle, which takeByte filters out before calling here.
    return {};
}

} // namespace probesim
