#pragma once
// What became of one cast of an upload, as the list shows it beside the cast
// and as the failure messages name it.
#include <QString>

namespace olvex::castupload {

enum class CastOutcome {
    Completed, // every announced dataset is in the file
    Partial,   // the file holds fewer datasets than the cast (or the probe sent more than it announced)
    Failed,    // no file holds the cast: its information or its file could not be had
};

struct CastResult {
    int cast = 0;
    CastOutcome outcome = CastOutcome::Failed;
    int datasetsWritten = 0;
    int datasetsInCast = 0; // as the probe announced it; 0 while unknown
    QString path = {};      // the cast file; empty when none was made
    QString reason = {};    // why the cast is not complete; empty when it is
    bool operator==(const CastResult &) const = default;
};

// The result as the list shows it after the cast's entry: "completed",
// "partial: 151 of 300 datasets", "failed".
QString castResultText(const CastResult &result);

// The cast and its file for a message: "Cast 3, file /data/CAST0003.txt:
// 151 of 300 datasets written" (without a count before the cast's information
// has come, and "no file" before the file was made).
QString castResultNote(const CastResult &result);

} // namespace olvex::castupload
