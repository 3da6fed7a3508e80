#include "probe/Deploy0.h"

#include "common/FileChooser.h"
#include "common/Files.h"
#include "common/Messages.h"
#include "common/Text.h"
#include "probe/CodeReference.h"
#include "widgets/KeyFilters.h"
#include "widgets/Placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace olvex::probe {

namespace {

const QString FirmwareFilter = QStringLiteral("Text Files|*.txt|All files|*.*");

struct FieldLook {
    const char *name;
    const char *hint; // nullptr: none
    const char *title; // how messages and assistive technology name the field
};

// Field order of the reference line.
constexpr FieldLook Looks[] = {
    {"EditLumenKaros", "Probe type (e.g. 427)", "Lumen Karos"},
    {"EditHWREV", "Type H.R. code (e.g. 5.0)", "Hardware Revision"},
    {"EditFileName", "Do not edit. Use button instead", "COMPLETE Firmware filename"},
    {"EditFileRev", "Type file revision (e.g. 7.002)", "File revision"},
    {"EditXor", nullptr, "Xor received byte (COMPLETE CODE)"},
    {"EditSrecord", nullptr, "Number of Srecord (COMPLETE CODE)"},
    {"EditBytes", nullptr, "Number of bytes (COMPLETE CODE)"},
    {"EditPassword", "Type password (e.g. KLMNRAX427)", "Password"},
    {"EditUP", "Type command (e.g. fc)", "Upgrading command (COMPLETE CODE)"},
    {"EditFWPartialVersion",
     "If complete code, type higher value than file rev., if partial code type version to switch",
     "Application code only if version is higher than"},
    {"EditPartialFileName", "Do not edit. Use button instead", "PARTIAL Firmware filename"},
    {"EditPartialXor", nullptr, "Xor received byte (APPLICATION CODE)"},
    {"EditPartialSrecord", nullptr, "Number of Srecord (APPLICATION CODE)"},
    {"EditPartialBytes", nullptr, "Number of bytes (APPLICATION CODE)"},
    {"EditPartialUP", nullptr, "Upgrading command (APPLICATION CODE)"},
};

// The first character of `text` that has no code page 1252 code.
QString firstOutsideCp1252(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (referenceFieldFault(character) == FieldFault::NotCp1252)
            return character;
    }
    return QString();
}

// Why "Add to buffer" refuses the text of `field`, or nothing.
std::optional<QString> refusal(const FieldLook &field, const QString &text)
{
    const QString name = QLatin1String(field.title);
    switch (referenceFieldFault(text)) {
    case FieldFault::None:
        return std::nullopt;
    case FieldFault::LineBreaking:
        return QStringLiteral("\"%1\" holds a tab or a line break, which would break the reference line. "
                              "Remove it; nothing was added to the buffer.")
            .arg(name);
    case FieldFault::NotCp1252:
        return QStringLiteral("\"%1\" holds \"%2\", a character that CodeReference.txt cannot store "
                              "(outside code page 1252). Change it; nothing was added to the buffer.")
            .arg(name, firstOutsideCp1252(text));
    }
    return std::nullopt;
}

} // namespace

TFormDeploy::TFormDeploy(MessageSink &messages, FileChooser &files, files::DataLocations dataLocations,
                         QWidget *parent)
    : QDialog(parent), messages_(messages), files_(files), dataLocations_(std::move(dataLocations))
{
    setObjectName(QStringLiteral("TFormDeploy"));
    setWindowTitle(QStringLiteral("Deploy CodeReference.txt"));
    setModal(false);

    for (int field = 0; field < FieldCount; ++field) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(Looks[field].name));
        if (Looks[field].hint)
            edit->setToolTip(QLatin1String(Looks[field].hint));
        edit->setAccessibleName(QLatin1String(Looks[field].title));
        edits_[field] = edit;
    }
    edits_[LumenKaros]->installEventFilter(new widgets::IntegerKeyFilter(edits_[LumenKaros]));
    edits_[HwRev]->installEventFilter(new widgets::DecimalKeyFilter(edits_[HwRev]));
    edits_[FileRev]->installEventFilter(new widgets::DecimalKeyFilter(edits_[FileRev]));

    const auto button = [this](const QString &caption, const char *name) {
        auto *created = new QPushButton(caption, this);
        created->setObjectName(QLatin1String(name));
        return created;
    };
    Button1 = button(QStringLiteral("COMPLETE Firmware filename (click to change)"), "Button1");
    Button5 = button(QStringLiteral("PARTIAL Firmware filename (click to change)"), "Button5");
    Button2 = button(QStringLiteral("Add to buffer"), "Button2");
    Button3 = button(QStringLiteral("Generate CodeReference.txt (OVERWRITE)"), "Button3");
    Button4 = button(QStringLiteral("Clear buffer"), "Button4");
    GetBufferButt = button(QStringLiteral("Get buffer from file"), "GetBufferButt");
    CheckBox1 = new QCheckBox(QStringLiteral("Allow application code"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Labels are buddies of their fields, so assistive technology names them.
    const auto label = [this](const QString &caption, Field field, QWidget *owner) {
        auto *created = new QLabel(caption, owner);
        created->setBuddy(edits_[field]);
        return created;
    };

    // Identity of the line.
    auto *identity = new QGridLayout;
    identity->addWidget(label(QStringLiteral("Lumen Karos"), LumenKaros, this), 0, 0);
    identity->addWidget(edits_[LumenKaros], 1, 0);
    identity->addWidget(label(QStringLiteral("Hardware Revision"), HwRev, this), 0, 1);
    identity->addWidget(edits_[HwRev], 1, 1);
    identity->addWidget(label(QStringLiteral("File revision"), FileRev, this), 0, 2);
    identity->addWidget(edits_[FileRev], 1, 2);
    identity->addWidget(label(QStringLiteral("Password"), Password, this), 0, 3);
    identity->addWidget(edits_[Password], 1, 3);

    const auto codeGroup = [this, &label](const QString &title, QPushButton *fileButton, Field file, Field xorField,
                                  Field srecord, Field bytes, Field up) {
        auto *group = new QGroupBox(title, this);
        auto *grid = new QGridLayout(group);
        grid->addWidget(fileButton, 0, 0, 1, 2);
        grid->addWidget(edits_[file], 1, 0, 1, 2);
        const std::pair<const char *, Field> rows[] = {{"Xor received byte", xorField},
                                                       {"Number of Srecord", srecord},
                                                       {"Number of bytes", bytes},
                                                       {"Upgrading command", up}};
        int row = 2;
        for (const auto &[caption, field] : rows) {
            grid->addWidget(label(QLatin1String(caption), field, group), row, 0);
            grid->addWidget(edits_[field], row++, 1);
        }
        return group;
    };
    QGroupBox *complete =
        codeGroup(QStringLiteral("COMPLETE CODE"), Button1, FileName, Xor, Srecord, Bytes, Up);
    QGroupBox *application = codeGroup(QStringLiteral("APPLICATION CODE"), Button5, PartialFileName,
                                       PartialXor, PartialSrecord, PartialBytes, PartialUp);
    auto *threshold = new QVBoxLayout;
    threshold->addWidget(CheckBox1);
    threshold->addWidget(new QLabel(QStringLiteral("Application code only"), this));
    threshold->addWidget(label(QStringLiteral("if version is higher than"), FwPartialVersion, this));
    threshold->addWidget(edits_[FwPartialVersion]);
    threshold->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addWidget(complete);
    groups->addLayout(threshold);
    groups->addWidget(application);

    auto *bufferButtons = new QHBoxLayout;
    bufferButtons->addWidget(Button2);
    bufferButtons->addWidget(ComboBox1, 1);
    bufferButtons->addWidget(GetBufferButt);
    bufferButtons->addWidget(Button4);
    bufferButtons->addWidget(Button3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(identity);
    layout->addLayout(groups);
    layout->addLayout(bufferButtons);
    layout->addWidget(Memo1, 1);
    resize(900, 520);

    connect(Button1, &QPushButton::clicked, this, &TFormDeploy::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TFormDeploy::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TFormDeploy::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormDeploy::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFormDeploy::Button4Click);
    connect(GetBufferButt, &QPushButton::clicked, this, &TFormDeploy::GetBufferButtClick);
    connect(ComboBox1, &QComboBox::activated, this, &TFormDeploy::ComboBox1Change);
    // clicked, not toggled: taking a line back unchecks the box without asking.
    connect(CheckBox1, &QCheckBox::clicked, this, &TFormDeploy::CheckBox1Click);
    for (const Field field : {FileName, Xor, Srecord, Bytes, Up, FileRev})
        connect(edits_[field], &QLineEdit::textChanged, this, [this, field] { mirror(field); });
}

void TFormDeploy::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] { widgets::centreOnScreen(*this); });
}

QString TFormDeploy::chooseFirmwareFile()
{
    const std::optional<QString> chosen = files_.chooseFileToOpen(
        {QStringLiteral("Open"), FirmwareFilter, QString(), dataLocations_.writableDirectory()});
    return chosen ? QFileInfo(*chosen).fileName() : QString();
}

void TFormDeploy::Button1Click()
{
    const QString name = chooseFirmwareFile();
    if (name.isEmpty())
        return;
    edits_[FileName]->setText(name);
    if (!CheckBox1->isChecked())
        edits_[PartialFileName]->setText(name);
}

void TFormDeploy::Button5Click()
{
    const QString name = chooseFirmwareFile();
    if (!name.isEmpty())
        edits_[PartialFileName]->setText(name);
}

void TFormDeploy::mirror(Field from)
{
    if (CheckBox1->isChecked())
        return;
    static constexpr std::pair<Field, Field> counterparts[] = {
        {FileName, PartialFileName}, {Xor, PartialXor}, {Srecord, PartialSrecord},
        {Bytes, PartialBytes},       {Up, PartialUp},   {FileRev, FwPartialVersion}};
    for (const auto &[complete, application] : counterparts)
        if (complete == from)
            edits_[application]->setText(edits_[complete]->text());
}

void TFormDeploy::allowApplicationCode(bool allowed)
{
    for (const Field field :
         {PartialFileName, PartialXor, PartialSrecord, PartialBytes, PartialUp, FwPartialVersion})
        edits_[field]->setEnabled(allowed);
    Button5->setEnabled(allowed);
    if (allowed)
        return;
    for (const Field field : {FileName, Xor, Srecord, Bytes, Up, FileRev})
        mirror(field);
}

void TFormDeploy::CheckBox1Click(bool checked)
{
    if (checked) {
        allowApplicationCode(true);
        return;
    }
    if (!messages::confirm(messages_, QStringLiteral("This will clear Application fields.\nProceed?"))) {
        CheckBox1->setChecked(true);
        allowApplicationCode(true);
        return;
    }
    allowApplicationCode(false);
}

void TFormDeploy::Button2Click()
{
    QList<QByteArray> fields;
    for (int field = 0; field < FieldCount; ++field) {
        const QString text = edits_[field]->text();
        if (const std::optional<QString> refused = refusal(Looks[field], text)) {
            messages::error(messages_, *refused);
            edits_[field]->setFocus();
            return;
        }
        fields.append(text::toCp1252(text));
    }
    buffer_.append(composeReferenceLine(fields));
    clearFields();
    CheckBox1->setChecked(true);
    allowApplicationCode(true);
    showBuffer();
}

void TFormDeploy::ComboBox1Change(int index)
{
    if (index < 0 || index >= buffer_.size())
        return;
    const QList<QByteArray> fields = buffer_.takeAt(index).split('\t');
    for (int field = 0; field < FieldCount; ++field)
        edits_[field]->setText(field < fields.size() ? text::fromCp1252(fields.at(field)) : QString());
    const bool separate = edits_[PartialFileName]->text() != edits_[FileName]->text();
    CheckBox1->setChecked(separate);
    allowApplicationCode(separate);
    showBuffer();
}

void TFormDeploy::GetBufferButtClick()
{
    QFile file(dataLocations_.readablePath(CodeReferenceFileName));
    if (!file.open(QIODevice::ReadOnly)) {
        messages::error(messages_, QStringLiteral("Cannot read file"));
        return;
    }
    buffer_ = referenceLines(file.readAll());
    clearFields();
    showBuffer();
}

void TFormDeploy::Button3Click()
{
    // A line loaded from a damaged file, or one whose file revision is no
    // number, would stop every upgrade: the file is written only when the
    // lookup can read all of it.
    QByteArray contents;
    for (qsizetype index = 0; index < buffer_.size(); ++index) {
        if (const std::optional<QString> fault = referenceLineFault(buffer_.at(index), index + 1)) {
            messages::error(messages_, QStringLiteral("Line %1 of the buffer would stop every upgrade (%2). "
                                                      "Take it back with \"Get line %1\" and correct it; "
                                                      "CodeReference.txt was not written.")
                                           .arg(index + 1)
                                           .arg(*fault));
            return;
        }
        contents += buffer_.at(index) + "\r\n";
    }
    // A new file replaces the old one whole: a failure leaves the old one intact.
    if (!files::replaceFile(dataLocations_.writablePath(CodeReferenceFileName), contents)) {
        messages::error(messages_, QStringLiteral("Cannot write to file"));
        return;
    }
    messages_.show({QStringLiteral("Done"), MessageIcon::Information, QStringLiteral("File written!"),
                    MessageButtons::Ok});
}

void TFormDeploy::Button4Click()
{
    buffer_.clear();
    showBuffer();
}

void TFormDeploy::clearFields()
{
    for (QLineEdit *edit : edits_)
        edit->clear();
}

void TFormDeploy::showBuffer()
{
    QStringList lines;
    for (const QByteArray &line : buffer_)
        lines.append(text::fromCp1252(line));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    ComboBox1->clear();
    for (qsizetype line = 1; line <= buffer_.size(); ++line)
        ComboBox1->addItem(QStringLiteral("Get line %1").arg(line));
    ComboBox1->setCurrentIndex(-1);
}

} // namespace olvex::probe
