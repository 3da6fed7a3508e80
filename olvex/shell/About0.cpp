/*
 * Builds the about dialog: the product name, the version taken from OLVEX_VERSION, the build date
 * rewritten from the compiler's __DATE__, and two labels that act as mail and web links. The links
 * are plain QLabels styled to look like links. An event filter on the dialog turns a left click,
 * Space or Return on one of them into a call to the injected LinkOpener. When no opener is given,
 * the desktop's handler is used. The date helpers are free functions, so they can be tested
 * without a dialog.
 */
#include "shell/About0.h"

#include "shell/ToolbarIcons.h"
#include "widgets/NamedControls.h"
#include "widgets/Placement.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>

#include <array>

#ifndef OLVEX_VERSION
// Without a defined version the version label shows only its caption.
#define OLVEX_VERSION ""
#endif

namespace olvex::shell {

namespace {

// Fixed English names, so neither parsing nor formatting depends on the locale; month m is at
// index m - 1.
constexpr std::array<const char *, 12> months {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Underline, blue text and a pointing hand make the label look like a link. Tab focus lets the
// keyboard reach it, so the Space and Return handling in eventFilter can fire.
QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = widgets::named<QLabel>(parent, name, text);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::TabFocus);
    label->setAccessibleName(text);
    return label;
}

} // namespace

QString buildDateText(const QDate &date)
{
    // An invalid date gives empty text, so the date label is left blank.
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1 %2 %3")
        .arg(QLatin1String(months[std::size_t(date.month() - 1)]))
        .arg(date.day())
        .arg(date.year());
}

QDate parseCompilerDate(const QString &text)
{
    // simplified() folds the double space __DATE__ puts before a one-digit day, so the text still
    // splits into exactly three parts.
    const QStringList parts = text.simplified().split(QLatin1Char(' '));
    if (parts.size() != 3)
        return QDate();
    for (std::size_t m = 0; m < months.size(); ++m) {
        if (parts[0] == QLatin1String(months[m])) {
            bool dayOk = false;
            bool yearOk = false;
            const int day = parts[1].toInt(&dayOk);
            const int year = parts[2].toInt(&yearOk);
            // Numbers that parse but make no real date, such as day 31 in month 2, still give an
            // invalid QDate.
            return dayOk && yearOk ? QDate(year, int(m) + 1, day) : QDate();
        }
    }
    return QDate();
}

QString GetVersionString(const QString &key)
{
    if (key == QLatin1String("FileVersion") || key == QLatin1String("ProductVersion"))
        return QStringLiteral(OLVEX_VERSION);
    return QString();
}

TAboutBox::TAboutBox(QWidget *parent, LinkOpener openLink) : QDialog(parent), openLink_(std::move(openLink))
{
    if (!openLink_)
        openLink_ = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));

    auto *icon = widgets::named<QLabel>(this, "ProgramIcon");
    // Shows the window icon the dialog inherits, at 32 by 32 pixels.
    icon->setPixmap(windowIcon().pixmap(32, 32));
    ProductName = widgets::named<QLabel>(this, "ProductName", QStringLiteral("Olvex"));
    QFont productFont(QStringLiteral("Times New Roman"));
    productFont.setStyleHint(QFont::Serif);
    productFont.setPixelSize(24);
    ProductName->setFont(productFont);
    Version = widgets::named<QLabel>(
        this, "Version", QStringLiteral("Version:  ") + GetVersionString(QStringLiteral("FileVersion")));
    LabelTime =
        widgets::named<QLabel>(this, "LabelTime", buildDateText(parseCompilerDate(QStringLiteral(__DATE__))));
    auto *commentsTo = widgets::named<QLabel>(this, "Label2", QStringLiteral("Comments to"));
    Label1 = linkLabel(this, "Label1", MakerMail);
    Label3 = linkLabel(this, "Label3", MakerWeb);
    // The dialog watches both links itself; see eventFilter.
    Label1->installEventFilter(this);
    Label3->installEventFilter(this);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(LabelTime, 2, 1);
    grid->addWidget(commentsTo, 3, 1);
    grid->addWidget(Label1, 4, 1);
    grid->addWidget(Label3, 5, 1);
    grid->addWidget(buttons, 6, 0, 1, 2, Qt::AlignHCenter);
    grid->setColumnMinimumWidth(1, 240);
    adjustSize(); // centred at its final size
    widgets::centreOnScreen(*this);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // Only the release of a left button counts, so a press that is dragged off the label and let
    // go elsewhere opens nothing.
    const bool clicked = event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    const bool keyed = event->type() == QEvent::KeyPress
        && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
            || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return);
    // A link's click or key press is consumed with true. Every other event, and every event on
    // other widgets, goes on to QDialog.
    if (clicked || keyed) {
        if (watched == Label1) {
            Label1Click();
            return true;
        }
        if (watched == Label3) {
            Label3Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::Label1Click()
{
    // The mail link opens through a mailto: URL built from the address.
    openLink_(QUrl(QStringLiteral("mailto:") + MakerMail));
}

void TAboutBox::Label3Click()
{
    openLink_(QUrl(MakerWeb));
}

} // namespace olvex::shell
