#include "InterpolateApplication.h"

#include "MessageBoxes.h"
#include "ProgramIcon.h"

#include <exception>

InterpolateApplication::InterpolateApplication(int &argc, char **argv, MessageBoxes &exceptionDisplay)
    : QApplication(argc, argv), exceptionDisplay_(exceptionDisplay)
{
    // The name the desktop shows for the program (and the title of the
    // exception display). Not the display name: platforms append that to
    // every window title.
    setApplicationName(QStringLiteral("Interpolate (best fit) experimental data"));
    setWindowIcon(ProgramIcon());
}

bool InterpolateApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        exceptionDisplay_.showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        exceptionDisplay_.showException(QString());
    }
    return true;
}
