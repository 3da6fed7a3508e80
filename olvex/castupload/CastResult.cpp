/*
 * Turns one cast's upload result into the short status shown after its list entry and the longer
 * note used in messages, both filled in with QString::arg from the result's counts and path.
 */
#include "castupload/CastResult.h"

#include <QDir>

namespace olvex::castupload {

QString castResultText(const CastResult &result)
{
    switch (result.outcome) {
    case CastOutcome::Completed:
        return QStringLiteral("completed");
    case CastOutcome::Partial:
        return QStringLiteral("partial: %1 of %2 datasets").arg(result.datasetsWritten).arg(result.datasetsInCast);
    case CastOutcome::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QString castResultNote(const CastResult &result)
{
    QString note = QStringLiteral("Cast %1, ").arg(result.cast);
    if (result.path.isEmpty())
        return note + QStringLiteral("no file");
    note += QStringLiteral("file ") + QDir::toNativeSeparators(result.path);
    // Only a failed cast whose count is still 0 gets no counts: just "Cast 3, file …".
    if (result.datasetsInCast > 0 || result.outcome != CastOutcome::Failed)
        note += QStringLiteral(": %1 of %2 datasets written").arg(result.datasetsWritten).arg(result.datasetsInCast);
    return note;
}

} // namespace olvex::castupload
