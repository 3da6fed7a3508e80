#pragma once
// The probe's firmware upgrade mode, as far as a terminal user meets it:
//   "SERV" (a bare word)  -> "\r\nFWUP  firmware upgrade\r\ncmd>"
//   "FWUP" (a bare word)  -> "\r\nPassWord <<"; then the next line is the password
//   right password        -> "\r\nPassword accepted\r\nupg>", else "\r\nWrong password\r\ncmd>"
//   "up"                  -> "\r\nSend S-record file\r\n"; then an S-record text file
//   its last record (S7, S8 or S9) -> the control codes of what was received:
//       "\r\nXor received byte: <x>\r\nNumber of Srecord: <n>\r\nNumber of bytes: <b>\r\nupg>"
//   any further line (the upgrading command) -> "\r\nProgramming done\r\ncmd>"
// From the password prompt on, the bytes never reach the command parser.
#include "probesim/ProbeSimulator.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace probesim {

inline constexpr std::string_view kDefaultServicePassword = "KLMNRAX427";

// The control codes of a received S-record file. Line-end bytes (CR, LF) do
// not count, so that a file sent with either line end gives the same codes.
struct SrecordSummary {
    unsigned xorOfBytes = 0; // XOR of every other received byte, 0 to 255
    std::size_t records = 0; // lines that start with "S"
    std::size_t bytes = 0;   // every other received byte
};

// The summary of a whole file's contents, as the probe would report it.
SrecordSummary summarizeSrecords(std::string_view contents);

// The report line block the probe sends after the last record.
std::string controlCodeReport(const SrecordSummary &summary);

class FirmwareUpgrade {
public:
    enum class Stage { Idle, Password, Command, Receiving, UpgradeCommand };

    // Installs the upgrade mode into `simulator`; it stays there for the
    // simulator's life (the handlers keep the returned object alive).
    static std::shared_ptr<FirmwareUpgrade>
    install(ProbeSimulator &simulator, std::string password = std::string(kDefaultServicePassword));

    Stage stage() const;
    // What was received by the last completed or running reception.
    SrecordSummary received() const;
    // The upgrading command typed last, once the codes were reported.
    std::string upgradeCommand() const;

    bool takeByte(unsigned char byte, std::string &reply);

private:
    explicit FirmwareUpgrade(std::string password) : password_(std::move(password)) { }
    std::string lineEnded(std::string line);

    mutable std::mutex mutex_;
    const std::string password_;
    Stage stage_ = Stage::Idle;
    std::string line_;
    SrecordSummary received_;
    std::string upgradeCommand_;
};

} // namespace probesim
