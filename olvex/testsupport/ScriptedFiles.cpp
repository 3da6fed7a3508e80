/*
 * Scripts the file dialogs. Both choosers go through next(), which logs each request and takes the
 * front scripted answer; an empty queue or an empty answer returns nullopt, as if the user
 * cancelled.
 */
#include "testsupport/ScriptedFiles.h"

namespace olvex::testsupport {

std::optional<QString> ScriptedFiles::chooseFileToSave(const FileRequest &request)
{
    return next(request);
}

std::optional<QString> ScriptedFiles::chooseFileToOpen(const FileRequest &request)
{
    return next(request);
}

std::optional<QString> ScriptedFiles::next(const FileRequest &request)
{
    requests_.push_back(request);
    if (answers_.empty())
        return std::nullopt;
    const bool cancelled = !answers_.front().has_value();
    const QString chosen = answers_.front().value_or(QString());
    answers_.pop_front();
    if (cancelled)
        return std::nullopt;
    return chosen;
}

} // namespace olvex::testsupport
