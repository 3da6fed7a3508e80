// Drives one olvex session from inside the program; see CMakeLists.txt.
// Everything goes to stderr, and a session that does not get through ends
// the program with exit code 3.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Both timers fire every 100 ms.
constexpr int TickMs = 100;
// A session that takes longer than 60 s counts as stuck.
constexpr qint64 SessionLimitMs = 60000;

// Returns the first descendant of any top-level window that has type T and this object name, or
// nullptr if there is none.
template <typename T> T *findNamed(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (T *found = window->findChild<T *>(QLatin1String(name)))
            return found;
    return nullptr;
}

// Matches only the top-level windows themselves, not their children.
QWidget *topLevelNamed(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String(name))
            return window;
    return nullptr;
}

class SessionDriver : public QObject {
public:
    SessionDriver()
    {
        // The clock starts when the driver is created, so the 60 s limit is counted from then.
        clock_.start();
        connect(&timer_, &QTimer::timeout, this, &SessionDriver::tick);
        timer_.start(TickMs);
        // A timer does not fire again while its own slot runs, so message
        // boxes opened from inside a step are answered by a timer of their own.
        connect(&boxTimer_, &QTimer::timeout, this, &SessionDriver::answerMessageBox);
        boxTimer_.start(TickMs);
    }

private:
    enum class Stage { Identify, WaitForIdentification, WriteReference, Exit, Done };

    void tick()
    {
        if (clock_.elapsed() > SessionLimitMs) {
            // Prints the stage number it stopped at, then ends the program with exit code 3.
            std::fprintf(stderr, "session driver: stuck at stage %d\n", int(stage_));
            QCoreApplication::exit(3);
            return;
        }
        // Steps run only while no modal widget is open; modal message boxes are left to
        // answerMessageBox.
        if (!QApplication::activeModalWidget())
            step();
    }

    void answerMessageBox()
    {
        // Only a modal QMessageBox is answered. Yes is preferred, then Ok, then the box's first
        // button.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        std::fprintf(stderr, "session driver: message \"%s\"\n", qPrintable(box->text()));
        QAbstractButton *answer = box->button(QMessageBox::Yes);
        if (!answer)
            answer = box->button(QMessageBox::Ok);
        if (!answer && !box->buttons().isEmpty())
            answer = box->buttons().first();
        if (answer)
            answer->click();
    }

    void step()
    {
        switch (stage_) {
        case Stage::Identify:
            // Detect1 is triggered once, as soon as it is enabled.
            if (QAction *identify = findNamed<QAction>("Detect1"); identify && identify->isEnabled()) {
                identify->trigger();
                stage_ = Stage::WaitForIdentification;
            }
            return;
        case Stage::WaitForIdentification:
            // Upgrade1 becoming enabled is taken as the sign that identification has finished.
            if (QAction *upgrade = findNamed<QAction>("Upgrade1"); upgrade && upgrade->isEnabled())
                stage_ = Stage::WriteReference;
            return;
        case Stage::WriteReference:
            // The whole reference is written within one tick, after which the driver moves on to
            // exit.
            writeReference();
            stage_ = Stage::Exit;
            return;
        case Stage::Exit:
            if (QAction *exit = findNamed<QAction>("Exit1")) {
                // Done is set before the trigger, so no later tick triggers Exit1 a second time.
                stage_ = Stage::Done;
                exit->trigger();
            }
            return;
        case Stage::Done:
            return;
        }
    }

    void writeReference()
    {
        findNamed<QAction>("CodeReferencetxt1")->trigger();
        QWidget *editor = topLevelNamed("TFormDeploy");
        // Each pair is an editor field's object name and the text written into it.
        const std::pair<const char *, const char *> fields[] = {
            {"EditLumenKaros", "427"}, {"EditHWREV", "8.0"}, {"EditFileName", "full.s19"}, {"EditFileRev", "9.1"}};
        for (const auto &[name, value] : fields)
            editor->findChild<QLineEdit *>(QLatin1String(name))->setText(QLatin1String(value));
        editor->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
        // The message box this opens is answered by boxTimer_, as the constructor notes.
        editor->findChild<QPushButton *>(QStringLiteral("Button3"))->click(); // "File written!"
        editor->hide();
    }

    QTimer timer_;
    QTimer boxTimer_;
    QElapsedTimer clock_;
    Stage stage_ = Stage::Identify;
};

void startSessionDriver()
{
    std::fprintf(stderr, "session driver: started\n");
    // A zero-delay single shot creates the driver once the event loop runs. Its parent is qApp, so
    // it is deleted with the application.
    QTimer::singleShot(0, qApp, [] { (new SessionDriver)->setParent(qApp); });
}

} // namespace

// Registers startSessionDriver to run when the application object is constructed.
Q_COREAPP_STARTUP_FUNCTION(startSessionDriver)
