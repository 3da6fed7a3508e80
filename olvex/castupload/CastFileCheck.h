#pragma once
// What an earlier readout left of a cast in the target directory, so that a
// readout can go on where the last one stopped.
//
// A cast file holds the header and the dataset lines without their framing
// and checksum (each line was checked when it arrived): every dataset line
// but the last ends with CR LF, and a complete cast ends without one. So a
// file is complete when it holds exactly the cast's count of dataset lines
// and its last line is unterminated; a file that stops after a CR LF, or
// holds fewer lines, was cut.
#include <QByteArray>
#include <QString>

#include <optional>

namespace olvex::castupload {

struct CastOnDisk {
    enum class State {
        Missing,  // no file of that name
        Partial,  // our header and fewer lines than the cast: cut, `datasets` are whole
        Complete, // our header and exactly the cast's lines, the last unterminated
        Foreign,  // something else under that name: not ours to extend
    };
    State state = State::Missing;
    int datasets = 0; // whole dataset lines in the file

    bool operator==(const CastOnDisk &) const = default;
};

// Reads the file at `path` against the cast's dataset count as the probe
// reports it. A file with more lines than the cast, an empty line, or no
// header of ours is Foreign.
CastOnDisk checkCastFile(const QString &path, int datasetsInCast);

// The dataset count of a cast-list entry (the listing reply of "CS n"): its
// third blank-separated word, a decimal number. Nothing when there is none.
std::optional<int> listedDatasetCount(const QByteArray &listEntry);

// The cast number of a cast-list entry: its second word.
std::optional<int> listedCastNumber(const QByteArray &listEntry);

// What `directory` holds of the cast behind list entry `castNumber` (counted
// from 1), under the upload's file name with `prefix`.
CastOnDisk listedCastOnDisk(const QString &directory, const QString &prefix, int castNumber,
                            const QByteArray &listEntry);

// How the cast list marks it: "on disk", "partial on disk: 151 of 300
// datasets", or nothing for a cast that is not there (or a file not ours).
QString castOnDiskText(const CastOnDisk &onDisk, const QByteArray &listEntry);

} // namespace olvex::castupload
