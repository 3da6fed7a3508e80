#pragma once
// The reference editor: the maintainer composes "CodeReference.txt" one line
// at a time in fifteen fields, keeps the lines in a buffer, takes a line back
// to correct it, loads the buffer from the file and writes it over the file.
// It never talks to the probe.
#include "common/DataLocations.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace olvex {
class FileChooser;
class MessageSink;
} // namespace olvex

namespace olvex::probe {

class TFormDeploy : public QDialog {
    Q_OBJECT
public:
    // "CodeReference.txt" and the firmware files are found in `dataLocations`;
    // the editor writes "CodeReference.txt" to its writable directory.
    // `messages` and `files` must outlive the window.
    TFormDeploy(MessageSink &messages, FileChooser &files, files::DataLocations dataLocations,
                QWidget *parent = nullptr);

    // The buffer, one reference line per entry.
    const QList<QByteArray> &buffer() const { return buffer_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum Field {
        LumenKaros,
        HwRev,
        FileName,
        FileRev,
        Xor,
        Srecord,
        Bytes,
        Password,
        Up,
        FwPartialVersion,
        PartialFileName,
        PartialXor,
        PartialSrecord,
        PartialBytes,
        PartialUp,
        FieldCount
    };

    void Button1Click();
    void Button5Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void GetBufferButtClick();
    void ComboBox1Change(int index);
    void CheckBox1Click(bool checked);

    // Enables or disables the application-code controls; disabled, they take
    // the complete-code values.
    void allowApplicationCode(bool allowed);
    // While application code is not allowed, the complete-code field `from`
    // is copied into its application counterpart.
    void mirror(Field from);
    void clearFields();
    void showBuffer();
    QString chooseFirmwareFile();

    MessageSink &messages_;
    FileChooser &files_;
    const files::DataLocations dataLocations_;
    QList<QByteArray> buffer_;
    std::array<QLineEdit *, FieldCount> edits_ {};
    QPlainTextEdit *Memo1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *GetBufferButt = nullptr;
};

} // namespace olvex::probe
