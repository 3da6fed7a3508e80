/*
 * Builds the main window's menu bar, one menu at a time, and a toolbar of icon buttons, and stores
 * each QAction in a public member for the window to connect. Every action is created through
 * namedAction with the window as owner, and every menu through namedMenu. The Deploy and DTR menus
 * start hidden until showAdministratorMenus() is called. Upgrade, Upload cast and the Upgrade
 * toolbar button start disabled.
 */
#include "shell/MainFormCommands.h"

#include "shell/ToolbarIcons.h"
#include "widgets/NamedControls.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace olvex::shell {

namespace {

// Adds a top-level menu to the window's menu bar and gives it `name` as its object name.
QMenu *namedMenu(QMainWindow &window, const char *name, const QString &caption)
{
    QMenu *menu = window.menuBar()->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

} // namespace

MainFormCommands::MainFormCommands(QMainWindow &window)
{
    using widgets::namedAction;
    QObject *owner = &window;

    PlotCastFile1 = namedAction(owner, "PlotCastFile1", QStringLiteral("Plot cast file…"));
    Exit1 = namedAction(owner, "Exit1", QStringLiteral("Exit"));
    QMenu *fileMenu = namedMenu(window, "File1", QStringLiteral("File"));
    fileMenu->addAction(PlotCastFile1);
    fileMenu->addSeparator();
    fileMenu->addAction(Exit1);

    Copy1 = namedAction(owner, "Copy1", QStringLiteral("Copy selection to clipboard"));
    Clearwindow1 = namedAction(owner, "Clearwindow1", QStringLiteral("Clear window"));
    namedMenu(window, "Edit1", QStringLiteral("Edit"))->addActions({Copy1, Clearwindow1});

    // Kept in a member because the window guards this menu's own action by the link and disables
    // the menu along with the probe commands.
    portMenu = namedMenu(window, "Port1", QStringLiteral("Port"));
    Properties1 = namedAction(owner, "Properties1", QStringLiteral("Set parameters"));
    Open1 = namedAction(owner, "Open1", QStringLiteral("Open"));
    portMenu->addActions({Properties1, Open1});

    Detect1 = namedAction(owner, "Detect1", QStringLiteral("Identify"));
    Upgrade1 = namedAction(owner, "Upgrade1", QStringLiteral("Upgrade"));
    Set_Time = namedAction(owner, "Set_Time", QStringLiteral("Set time"));
    Remotecast1 = namedAction(owner, "Remotecast1", QStringLiteral("Unattended cast"));
    Stop_Cast = namedAction(owner, "Stop_Cast", QStringLiteral("Stop cast"));
    ReadCast = namedAction(owner, "ReadCast", QStringLiteral("Upload cast"));
    Telemetrytest1 = namedAction(owner, "Telemetrytest1", QStringLiteral("Telemetry test"));
    namedMenu(window, "Probe1", QStringLiteral("Probe"))
        ->addActions({Detect1, Upgrade1, Set_Time, Remotecast1, Stop_Cast, ReadCast, Telemetrytest1});
    // Built disabled. The window guards its commands after this constructor, and guard() takes
    // each command's current state as its first request, so these stay off until the job logic
    // asks for them.
    Upgrade1->setEnabled(false);
    ReadCast->setEnabled(false);

    Font2 = namedAction(owner, "Font2", QStringLiteral("Font"));
    Color1 = namedAction(owner, "Color1", QStringLiteral("Color"));
    namedMenu(window, "Aspect1", QStringLiteral("Aspect"))->addActions({Font2, Color1});

    Sendtextfile1 = namedAction(owner, "Sendtextfile1", QStringLiteral("Send text file"));
    Capturetext1 = namedAction(owner, "Capturetext1", QStringLiteral("Capture to file"));
    namedMenu(window, "Transfer1", QStringLiteral("Transfer"))->addActions({Sendtextfile1, Capturetext1});

    Contents1 = namedAction(owner, "Contents1", QStringLiteral("Contents"));
    About1 = namedAction(owner, "About1", QStringLiteral("About"));
    namedMenu(window, "Help1", QStringLiteral("Help"))->addActions({Contents1, About1});

    // Kept in members so showAdministratorMenus() can reveal them. Hiding a menu's action removes
    // the whole menu from the bar.
    deployMenu = namedMenu(window, "Deploy1", QStringLiteral("Deploy"));
    CodeReferencetxt1 = namedAction(owner, "CodeReferencetxt1", QStringLiteral("CodeReference.txt"));
    deployMenu->addAction(CodeReferencetxt1);
    dtrMenu = namedMenu(window, "DTR1", QStringLiteral("DTR"));
    Raise1 = namedAction(owner, "Raise1", QStringLiteral("Raise"));
    Lower1 = namedAction(owner, "Lower1", QStringLiteral("Lower"));
    dtrMenu->addActions({Raise1, Lower1});
    deployMenu->menuAction()->setVisible(false);
    dtrMenu->menuAction()->setVisible(false);

    // A fixed toolbar with 16×16 icons in 26×26 buttons.
    ToolBar1 = window.addToolBar(QStringLiteral("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    // Creates one toolbar action whose caption and tool tip are both the hint, adds it to the bar,
    // then names and sizes the button the bar made for it. If widgetForAction returns null, the
    // button keeps its default name and size.
    const auto addButton = [&](const char *name, const QString &hint, ToolbarIcon icon) {
        QAction *action = namedAction(owner, name, hint);
        // Hints show as tool tips: the status bar's panels are not to be
        // overwritten by them.
        action->setToolTip(hint);
        action->setIcon(toolbarIcon(icon));
        ToolBar1->addAction(action);
        if (QWidget *button = ToolBar1->widgetForAction(action)) {
            button->setObjectName(QLatin1String(name));
            button->setFixedSize(26, 26);
        }
        return action;
    };
    // The buttons appear left to right in this order. The window later switches ToolButton3's icon
    // and hint as the port opens and closes.
    ToolButton3 = addButton("ToolButton3", QStringLiteral("Open Com Port"), ToolbarIcon::PortClosed);
    ToolButton1 = addButton("ToolButton1", QStringLiteral("Identify Probe"), ToolbarIcon::Identify);
    ToolButton2 = addButton("ToolButton2", QStringLiteral("Upgrade Probe"), ToolbarIcon::Upgrade);
    ToolButton_TimeSet =
        addButton("ToolButton_TimeSet", QStringLiteral("Set date and time"), ToolbarIcon::Clock);
    ToolButtonSetParameters = addButton("ToolButtonSetParameters", QStringLiteral("Set port parameters"),
                                        ToolbarIcon::PortParameters);
    ToolButton4 = addButton("ToolButton4", QStringLiteral("Capture"), ToolbarIcon::Capture);
    // Like Upgrade1, this starts off until the job logic requests it.
    ToolButton2->setEnabled(false);
}

// Only makes the two menus visible; the window calls it when the command line asks for
// administrator mode.
void MainFormCommands::showAdministratorMenus()
{
    deployMenu->menuAction()->setVisible(true);
    dtrMenu->menuAction()->setVisible(true);
}

} // namespace olvex::shell
