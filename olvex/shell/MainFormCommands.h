#pragma once
// The main window's menus and toolbar: every command with its name, caption,
// hint, icon and initial state. The window connects them to its handlers.
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace olvex::shell {

struct MainFormCommands {
    // Builds the menu bar and the toolbar of `window`.
    explicit MainFormCommands(QMainWindow &window);

    // Shows the "Deploy" and "DTR" menus ("--admin").
    void showAdministratorMenus();

    QMenu *portMenu;
    QMenu *deployMenu;
    QMenu *dtrMenu;
    QToolBar *ToolBar1;

    QAction *PlotCastFile1, *Exit1, *Copy1, *Clearwindow1;
    QAction *Properties1, *Open1;
    QAction *Detect1, *Upgrade1, *Set_Time, *Remotecast1, *Stop_Cast, *ReadCast, *Telemetrytest1;
    QAction *Font2, *Color1;
    QAction *Sendtextfile1, *Capturetext1;
    QAction *Contents1, *About1;
    QAction *CodeReferencetxt1, *Raise1, *Lower1;
    QAction *ToolButton3, *ToolButton1, *ToolButton2, *ToolButton_TimeSet, *ToolButtonSetParameters,
        *ToolButton4;
};

} // namespace olvex::shell
