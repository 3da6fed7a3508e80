#pragma once
// The about box: product, version, build date and the maker's two links.
#include <QDate>
#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;

namespace olvex::shell {

// The maker's addresses behind the two links.
inline const QString MakerMail = QStringLiteral("service@olvex.example");
inline const QString MakerWeb = QStringLiteral("https://www.olvex.example/");

// "Mar 26 2018": English month, day without padding, year; whatever the
// locale.
QString buildDateText(const QDate &date);
// The compiler's date ("Mar  6 2018", as __DATE__ writes it); an invalid date
// for anything else.
QDate parseCompilerDate(const QString &text);

// The text of a key of the program's version information: "FileVersion" and
// "ProductVersion" are the project version, anything else is empty.
QString GetVersionString(const QString &key);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Opens a link with the desktop's mail program or browser.
    using LinkOpener = std::function<void(const QUrl &)>;

    explicit TAboutBox(QWidget *parent = nullptr, LinkOpener openLink = {});

    QLabel *ProductName;
    QLabel *Version;
    QLabel *LabelTime;
    QLabel *Label1; // mail link
    QLabel *Label3; // web link

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Label1Click();
    void Label3Click();

    LinkOpener openLink_;
};

} // namespace olvex::shell
