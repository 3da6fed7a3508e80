#include "WindowTestMain.h"
#include "AboutBox.h"
#include "Bestfit.h"
#include "InterpolateApplication.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The program as it runs, for a test that reads its titles from the window
// system: prints the window id of the main window and then of the "Best fit"
// box that "Calculate" with one marked row shows, and runs until killed.
int showTitles(int argc, char **argv)
{
    ModalMessageBoxes boxes;
    InterpolateApplication app(argc, argv, boxes);
    TAboutBox about;
    TmainForm form(boxes, about);
    form.show();
    const auto print = [](QWidget *window) {
        std::printf("%llu\n", window ? static_cast<unsigned long long>(window->winId()) : 0ULL);
        std::fflush(stdout);
    };
    QTimer::singleShot(0, &form, [&] {
        print(&form);
        form.findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->setChecked(false);
        QTimer::singleShot(0, &form, [&] { print(QApplication::activeModalWidget()); });
        form.findChild<QPushButton *>(QStringLiteral("CalcButton"))->click();
    });
    return app.exec();
}

} // namespace

RecordingMessageBoxes &ApplicationExceptionBoxes()
{
    static RecordingMessageBoxes boxes;
    return boxes;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("INTERPOLATE_SHOW_TITLES"))
        return showTitles(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Window tests never need a display, test discovery included.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InterpolateApplication app(argc, argv, ApplicationExceptionBoxes());
    return RUN_ALL_TESTS();
}
