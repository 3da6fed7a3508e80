#pragma once
// Key filters for numeric edit fields: installed on a field with
// installEventFilter(), they swallow every typed character outside their
// set. Keys that type nothing (arrows, Delete, Tab) and shortcuts with
// Ctrl pass, so editing and the clipboard keep working.
#include <QObject>
#include <QString>

namespace olvex::widgets {

class CharacterFilter : public QObject {
    Q_OBJECT
public:
    // `allowed`: the characters that may be typed besides Backspace.
    CharacterFilter(QString allowed, QObject *parent);

    bool accepts(QChar typed) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString allowed_;
};

// Decimal digits and Backspace.
class IntegerKeyFilter : public CharacterFilter {
    Q_OBJECT
public:
    explicit IntegerKeyFilter(QObject *parent) : CharacterFilter(QStringLiteral("0123456789"), parent) { }
};

// Decimal digits, "." and Backspace. How many "." a field may hold is the
// field's own rule.
class DecimalKeyFilter : public CharacterFilter {
    Q_OBJECT
public:
    enum class Comma {
        Refused,
        // For a field read with "." whatever the user's locale: the key
        // that types "," (the keypad's decimal key on a decimal-comma
        // keyboard among them) types "." instead, through this same filter.
        TypedAsPoint,
    };

    explicit DecimalKeyFilter(QObject *parent, Comma comma = Comma::Refused)
        : CharacterFilter(QStringLiteral("0123456789."), parent), comma_(comma)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Comma comma_;
};

} // namespace olvex::widgets
