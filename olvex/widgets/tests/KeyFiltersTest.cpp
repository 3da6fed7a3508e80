/*
 * Types strings into a QLineEdit that carries each kind of key filter and compares the text the
 * field keeps; a further test shows that keys which type nothing still edit.
 */
#include "widgets/KeyFilters.h"
#include "testsupport/JobTestTexts.h"
#include "testsupport/TestApplication.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace olvex::widgets {
namespace {

using testsupport::PrintTo;

enum class Filter { Integer, Decimal, DecimalCommaAsPoint };

struct TypingCase {
    const char *name;
    Filter filter;
    const char *typed;
    const char *kept;
};

class KeyFilterTyping : public ::testing::TestWithParam<TypingCase> {
protected:
    static void SetUpTestSuite() { testsupport::ensureApplication(); }
};

TEST_P(KeyFilterTyping, KeepsOnlyTheCharactersOfItsSet)
{
    const TypingCase &c = GetParam();
    QLineEdit field;
    switch (c.filter) {
    case Filter::Integer:
        // The filter is parented to the field, so it goes with the field at the end of the test.
        field.installEventFilter(new IntegerKeyFilter(&field));
        break;
    case Filter::Decimal:
        field.installEventFilter(new DecimalKeyFilter(&field));
        break;
    case Filter::DecimalCommaAsPoint:
        field.installEventFilter(new DecimalKeyFilter(&field, DecimalKeyFilter::Comma::TypedAsPoint));
        break;
    }
    // keyClicks sends one press per character, each through the installed filter, so every
    // character is judged alone.
    QTest::keyClicks(&field, QString::fromLatin1(c.typed));
    EXPECT_EQ(field.text(), QString::fromLatin1(c.kept));
}

// In "-1.5e3 x" the minus, point, e, space and x are refused, leaving "153"; in "-1,5,x" each
// comma becomes a point and both points stay, since the filter does not count them. Each instance
// is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Fields, KeyFilterTyping,
                         ::testing::Values(TypingCase {"IntegerDigits", Filter::Integer, "0123456789", "0123456789"},
                                           TypingCase {"IntegerRefusesPointSignAndLetters", Filter::Integer,
                                                       "-1.5e3 x", "153"},
                                           TypingCase {"DecimalKeepsEveryPoint", Filter::Decimal, "1.2.3", "1.2.3"},
                                           TypingCase {"DecimalRefusesCommaAndSign", Filter::Decimal, "-1,5", "15"},
                                           TypingCase {"CommaTypedAsPoint", Filter::DecimalCommaAsPoint, "-1,5,x",
                                                       "1.5."}),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(KeyFilter, BackspaceArrowsAndDeleteStillEdit)
{
    testsupport::ensureApplication();
    QLineEdit field;
    field.installEventFilter(new IntegerKeyFilter(&field));
    QTest::keyClicks(&field, QStringLiteral("123"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Left);
    QTest::keyClick(&field, Qt::Key_Delete);
    // Backspace deletes the 3, Left moves before the 2 and Delete removes it, leaving "1".
    EXPECT_EQ(field.text(), QStringLiteral("1"));
}

} // namespace
} // namespace olvex::widgets
