#pragma once
// Looks a named control, action or other object up for a test. A missing one
// fails the test with its name and where it was looked for, instead of
// handing back a null pointer for the test to dereference. (Google Test
// reports the exception as the test's failure.)
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace olvex::testsupport {

class MissingChild : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename T> T &namedChild(const QObject &parent, const QString &name)
{
    if (T *found = parent.findChild<T *>(name))
        return *found;
    throw MissingChild("no " + std::string(T::staticMetaObject.className()) + " named \"" + name.toStdString()
                       + "\" in " + std::string(parent.metaObject()->className()) + " \""
                       + parent.objectName().toStdString() + "\"");
}

} // namespace olvex::testsupport
