/*
 * Tests the JSON parser by tables of documents with their exact value or error, by checks of the
 * error trace and the depth limit, and by random input. sameValue compares two value trees and
 * reports the path of the first difference. In the random test Fuzzer makes bytes, the parser and
 * Oracle judge the same decoded text, and what the parser accepts goes through Qt's writer and
 * back. One seed drives all random choices and is printed with a failure, so the run can be
 * repeated.
 */
#include "SBJsonParser.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A JSON null is a valid variant that holds nullptr, while a failed parse returns an invalid one.
// That is how isValid tells the two apart.
QVariant null()
{
    return QVariant::fromValue(nullptr);
}

// The parameter type makes each item one QVariant, so a list passed in becomes a single nested
// element, and list({}) is an empty list rather than one holding an invalid item.
QVariantList list(std::initializer_list<QVariant> items)
{
    return QVariantList(items);
}

// The three types the parser uses for numbers: signed where the value fits, then unsigned, then
// double.
bool isNumber(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::Double;
}

// Structural equality with typed numbers: 1 and 1.0 differ, as a caller switching on the type would
// see. With anyNumber, numbers are compared by value only.
::testing::AssertionResult sameValue(const QVariant &a, const QVariant &b, const QString &at = QStringLiteral("$"),
                                     bool anyNumber = false)
{
    // Has to come before the type check, which would refuse a qlonglong against a double. Both
    // sides are compared as doubles, so large integers that round to the same double count as
    // equal.
    if (anyNumber && isNumber(a) && isNumber(b)) {
        if (a.toDouble() == b.toDouble())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at.toStdString() << ": " << a.toDouble() << " vs " << b.toDouble();
    }
    if (a.typeId() != b.typeId())
        return ::testing::AssertionFailure() << at.toStdString() << ": type " << a.typeName() << " vs " << b.typeName();
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return ::testing::AssertionFailure() << at.toStdString() << ": sizes differ";
        // The path grows with each level, so a difference in the second element under key a is
        // reported at $.a[1].
        for (qsizetype i = 0; i < x.size(); ++i)
            if (auto r = sameValue(x[i], y[i], at + QStringLiteral("[%1]").arg(i), anyNumber); !r)
                return r;
        return ::testing::AssertionSuccess();
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // QVariantMap keeps its keys sorted, so the order in the document plays no part. Once the
        // key lists match, each lookup in y below finds an entry.
        if (x.keys() != y.keys())
            return ::testing::AssertionFailure() << at.toStdString() << ": keys differ";
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (auto r = sameValue(it.value(), y.value(it.key()), at + QLatin1Char('.') + it.key(), anyNumber); !r)
                return r;
        return ::testing::AssertionSuccess();
    }
    if (a.typeId() == QMetaType::Nullptr)
        return ::testing::AssertionSuccess();
    if (a != b)
        return ::testing::AssertionFailure()
            << at.toStdString() << ": " << a.toString().toStdString() << " vs " << b.toString().toStdString();
    return ::testing::AssertionSuccess();
}

struct Valid
{
    const char *json;
    QVariant expected;
};

struct Invalid
{
    // A QString and not a char pointer because the table needs both a null string, which gives
    // code 12, and an empty one, which gives code 11.
    QString json;
    int code;
    QString description;
};

} // namespace

TEST(SBJsonParser, ValidDocumentsParseToTheirValues)
{
    QVariantMap nested;
    nested.insert(QStringLiteral("a"), list({qlonglong(1), list({})}));
    nested.insert(QStringLiteral("b"), QVariantMap());
    QVariantMap dup;
    // For {"k":1,"k":2} the later value wins, and the repeated key is no error.
    dup.insert(QStringLiteral("k"), qlonglong(2));
    QVariantMap scalars;
    scalars.insert(QStringLiteral("t"), true);
    scalars.insert(QStringLiteral("f"), false);
    scalars.insert(QStringLiteral("n"), null());
    // A null QString equals an empty one, so this entry matches the "" key in the document.
    scalars.insert(QString(), QStringLiteral("empty key"));

    const Valid cases[] = {
        {"[]", QVariantList()},
        {"{}", QVariantMap()},
        {" \t\r\n[ ]\n", QVariantList()},
        {"\v\f[]", QVariantList()},
        {R"({"a":[1,[]],"b":{}})", nested},
        {R"({"k":1,"k":2})", dup},
        {R"({"t":true,"f":false,"n":null,"":"empty key"})", scalars},
        {"[0,-0,12,-12,9223372036854775807,-9223372036854775808]",
         list({qlonglong(0), qlonglong(0), qlonglong(12), qlonglong(-12), std::numeric_limits<qlonglong>::max(),
               std::numeric_limits<qlonglong>::min()})},
        {"[9223372036854775808,18446744073709551615]",
         list({qulonglong(9223372036854775808ULL), std::numeric_limits<qulonglong>::max()})},
        {"[18446744073709551616,-9223372036854775809]", list({1.8446744073709552e19, -9.223372036854775809e18})},
        {"[1.5,-0.25,1e3,1E-2,-1.25e+2,0.0,1e-400]", list({1.5, -0.25, 1000.0, 0.01, -125.0, 0.0, 0.0})},
        {R"(["\"\\\/\b\f\n\r\t"])", list({QStringLiteral("\"\\/\b\f\n\r\t")})},
        {R"(["\u0041\u00e9\u20AC\u0000"])", list({QString(QString::fromUtf8("A\xC3\xA9\xE2\x82\xAC") + QChar(0))})},
        {R"(["\uD83D\uDE00","\ud834\udd1e","\uDBFF\uDFFF"])",
         list({QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9D\x84\x9E"),
               QString::fromUtf8("\xF4\x8F\xBF\xBF")})},
        {"[\"gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC\"]",
         list({QString::fromUtf8("gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAC")})},
        {R"([[[["deep"]]]])", list({list({list({list({QStringLiteral("deep")})})})})},
    };
    for (const Valid &c : cases) {
        // A fresh parser for each row, so the empty trace checked below cannot be the result of an
        // earlier row.
        SBJsonParser parser;
        const QVariant value = parser.objectWithString(QString::fromUtf8(c.json));
        EXPECT_TRUE(sameValue(value, c.expected)) << c.json;
        EXPECT_TRUE(parser.errorTrace().isEmpty()) << c.json;
    }
}

TEST(SBJsonParser, EveryErrorIsReportedWithItsCodeAndText)
{
    const Invalid cases[] = {
        {QStringLiteral("[+1]"), 2, QStringLiteral("Leading + disallowed in number")},
        {QStringLiteral("[01]"), 2, QStringLiteral("Leading 0 disallowed in number")},
        {QStringLiteral("[-x]"), 2, QStringLiteral("No digits after initial minus")},
        {QStringLiteral("[1.]"), 2, QStringLiteral("No digits after decimal point")},
        {QStringLiteral("[1e+]"), 2, QStringLiteral("No digits after exponent")},
        {QStringLiteral("[1e400]"), 2, QStringLiteral("Failed creating decimal instance")},
        {QStringLiteral("[-1e400]"), 2, QStringLiteral("Failed creating decimal instance")},
        {QStringLiteral("@"), 3, QStringLiteral("Unrecognised leading character")},
        {QStringLiteral("[tru]"), 3, QStringLiteral("Expected 'true'")},
        {QStringLiteral("[fals"), 3, QStringLiteral("Expected 'false'")},
        {QStringLiteral("[nul]"), 3, QStringLiteral("Expected 'null'")},
        {QStringLiteral("[1,}]"), 3, QStringLiteral("Expected value while parsing array")},
        {QStringLiteral("[1 2]"), 3, QStringLiteral("Expected ',' or ']' while parsing array")},
        {QStringLiteral("{1:2}"), 3, QStringLiteral("Object key string expected")},
        {QStringLiteral("{\"a\":1,2}"), 3, QStringLiteral("Object key string expected")},
        {QStringLiteral("{\"a\" 1}"), 3, QStringLiteral("Expected ':' separating key and value")},
        {QStringLiteral("{\"key\":]}"), 3, QStringLiteral("Object value expected for key: key")},
        {QStringLiteral("{\"a\":1 \"b\":2}"), 3, QStringLiteral("Expected ',' or '}' while parsing object")},
        {QStringLiteral("\"text\""), 4, QStringLiteral("Valid fragment, but not JSON")},
        {QStringLiteral("42"), 4, QStringLiteral("Valid fragment, but not JSON")},
        {QStringLiteral("null"), 4, QStringLiteral("Valid fragment, but not JSON")},
        {QStringLiteral("[\"a\tb\"]"), 5, QStringLiteral("Unescaped control character '0x9'")},
        {QStringLiteral("[\"\x1f\"]"), 5, QStringLiteral("Unescaped control character '0x1f'")},
        {QStringLiteral("[\"\\u12\"]"), 6, QStringLiteral("Broken unicode character")},
        {QStringLiteral("[\"\\uD800\"]"), 6, QStringLiteral("Broken unicode character")},
        {QStringLiteral("[\"\\uDC00\"]"), 6, QStringLiteral("Broken unicode character")},
        {QStringLiteral("[\"\\uD800\\u0041\"]"), 6, QStringLiteral("Broken unicode character")},
        {QStringLiteral("[\"\\q\"]"), 8, QStringLiteral("Illegal escape sequence '0x71'")},
        {QStringLiteral("[\"\\'\"]"), 8, QStringLiteral("Illegal escape sequence '0x27'")},
        {QStringLiteral("[1,]"), 9, QStringLiteral("Trailing comma disallowed in array")},
        {QStringLiteral("[[1, ]]"), 9, QStringLiteral("Trailing comma disallowed in array")},
        {QStringLiteral("{\"a\":1,}"), 9, QStringLiteral("Trailing comma disallowed in object")},
        {QStringLiteral("[]x"), 10, QStringLiteral("Garbage after JSON")},
        {QStringLiteral("{} {}"), 10, QStringLiteral("Garbage after JSON")},
        {QStringLiteral(""), 11, QStringLiteral("Unexpected end of string")},
        {QStringLiteral("  \n"), 11, QStringLiteral("Unexpected end of string")},
        {QStringLiteral("{\"a\":"), 11, QStringLiteral("Unexpected end of string")},
        {QStringLiteral("[1,"), 11, QStringLiteral("End of input while parsing array")},
        {QStringLiteral("[[]"), 11, QStringLiteral("End of input while parsing array")},
        {QStringLiteral("{\"a\":1"), 11, QStringLiteral("End of input while parsing object")},
        {QStringLiteral("{\"a\""), 11, QStringLiteral("End of input while parsing object")},
        {QStringLiteral("[\"abc"), 11, QStringLiteral("Unexpected EOF while parsing string")},
        {QStringLiteral("[\"abc\\"), 11, QStringLiteral("Unexpected EOF while parsing string")},
        {QString(), 12, QStringLiteral("Input was 'nil'")},
    };
    for (const Invalid &c : cases) {
        SBJsonParser parser;
        std::optional<SBJsonBase::Error> error;
        EXPECT_FALSE(parser.objectWithString(c.json, &error).isValid()) << c.json.toStdString();
        // Fatal because the lines below dereference the optional. It also ends the test, so later
        // rows do not run after such a failure.
        ASSERT_TRUE(error.has_value()) << c.json.toStdString();
        EXPECT_EQ(error->code(), c.code) << c.json.toStdString();
        EXPECT_EQ(error->description(), c.description) << c.json.toStdString();
        EXPECT_EQ(error->domain(), QStringLiteral("org.tessmark.JSON.ErrorDomain"));
    }
}

TEST(SBJsonParser, ErrorTraceChainsFromCauseToContext)
{
    SBJsonParser parser;
    int changed = 0;
    // Counts one signal for each error added. The count is 3 after a parse with three errors, so
    // starting on an already empty trace must not emit a signal of its own.
    QObject::connect(&parser, &SBJsonBase::errorTraceChanged, &parser, [&] { ++changed; });
    EXPECT_FALSE(parser.objectWithString(QStringLiteral("[\"\\u12G4\"]")).isValid());
    const QList<SBJsonBase::Error> trace = parser.errorTrace();
    ASSERT_EQ(trace.size(), 3);
    EXPECT_EQ(trace[0].description(), QStringLiteral("Missing hex digit in quad"));
    EXPECT_EQ(trace[1].description(), QStringLiteral("Missing hex quad"));
    EXPECT_EQ(trace[2].description(), QStringLiteral("Broken unicode character"));
    EXPECT_EQ(trace[0].underlyingError(), nullptr);
    ASSERT_NE(trace[2].underlyingError(), nullptr);
    EXPECT_EQ(trace[2].underlyingError()->description(), QStringLiteral("Missing hex quad"));
    ASSERT_NE(trace[2].underlyingError()->underlyingError(), nullptr);
    EXPECT_EQ(trace[2].underlyingError()->underlyingError()->code(), 6);
    EXPECT_EQ(changed, 3);

    // The low half of a pair gets its own explanation before the general one.
    EXPECT_FALSE(parser.objectWithString(QStringLiteral("[\"\\uD834\\uD834\"]")).isValid());
    ASSERT_EQ(parser.errorTrace().size(), 2);
    EXPECT_EQ(parser.errorTrace()[0].description(), QStringLiteral("Invalid low surrogate char"));
    // After the high half D834 a backslash and u must follow. An x there means the low half is
    // missing, which is told apart from a low half out of range.
    EXPECT_FALSE(parser.objectWithString(QStringLiteral("[\"\\uD834x\"]")).isValid());
    EXPECT_EQ(parser.errorTrace()[0].description(), QStringLiteral("Missing low character in surrogate pair"));
    // DD1E lies in the range DC00 to DFFF, so it can only be the second half of a pair and cannot
    // open one.
    EXPECT_FALSE(parser.objectWithString(QStringLiteral("[\"\\uDD1E\"]")).isValid());
    EXPECT_EQ(parser.errorTrace()[0].description(), QStringLiteral("Invalid high character in surrogate pair"));

    // A missing value inside a container keeps the leading-character error beneath the context.
    EXPECT_FALSE(parser.objectWithString(QStringLiteral("[1,@]")).isValid());
    ASSERT_EQ(parser.errorTrace().size(), 2);
    EXPECT_EQ(parser.errorTrace()[0].description(), QStringLiteral("Unrecognised leading character"));

    // A new parse starts with an empty trace, and an error kept by the caller outlives it.
    const SBJsonBase::Error kept = parser.errorTrace().last();
    EXPECT_TRUE(parser.objectWithString(QStringLiteral("[1]")).isValid());
    EXPECT_TRUE(parser.errorTrace().isEmpty());
    // The cause must be kept alive by the copied error itself, since the parser has dropped its
    // own list by now.
    ASSERT_NE(kept.underlyingError(), nullptr);
    EXPECT_EQ(kept.underlyingError()->description(), QStringLiteral("Unrecognised leading character"));

    parser.addErrorWithCode(3, QStringLiteral("custom"));
    EXPECT_EQ(parser.errorTrace().size(), 1);
    parser.clearErrorTrace();
    EXPECT_TRUE(parser.errorTrace().isEmpty());
}

TEST(SBJsonParser, NestingLimitIs512UnlessChanged)
{
    const auto nestedArrays
        = [](int n) -> QString { return QString(n, QLatin1Char('[')) + QString(n, QLatin1Char(']')); };
    // Puts an empty array inside n objects, which makes n + 1 levels. The array counts too, so 511
    // objects just fit a limit of 512.
    const auto nestedObjects = [](int n) -> QString {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QStringLiteral("{\"k\":");
        return s + QStringLiteral("[]") + QString(n, QLatin1Char('}'));
    };
    SBJsonParser parser;
    EXPECT_EQ(parser.maxDepth(), 512);
    EXPECT_TRUE(parser.objectWithString(nestedArrays(512)).isValid());

    std::optional<SBJsonBase::Error> error;
    EXPECT_FALSE(parser.objectWithString(nestedArrays(513), &error).isValid());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 7);
    EXPECT_EQ(error->description(), QStringLiteral("Nested too deep"));
    // The depth error stands alone: the 512 arrays already open add no "expected value" entries on
    // top of it.
    EXPECT_EQ(parser.errorTrace().size(), 1);

    EXPECT_TRUE(parser.objectWithString(nestedObjects(511)).isValid()); // 511 objects + 1 array
    EXPECT_FALSE(parser.objectWithString(nestedObjects(512)).isValid());

    parser.setMaxDepth(3);
    EXPECT_TRUE(parser.objectWithString(nestedArrays(3)).isValid());
    EXPECT_FALSE(parser.objectWithString(nestedArrays(4)).isValid());

    // 0 lifts the limit; the scanner does not recurse, so depth costs no stack.
    parser.setMaxDepth(0);
    EXPECT_TRUE(parser.objectWithString(nestedArrays(5000)).isValid());
    // None of the 200000 arrays is closed, so with the limit off the parser must get to the end of
    // the input and report that, code 11, instead of the depth error, code 7.
    EXPECT_FALSE(parser.objectWithString(QString(200000, QLatin1Char('['))).isValid());
    EXPECT_EQ(parser.errorTrace().last().code(), 11);
}

// ---------------------------------------------------------------------------------------------
// Random input. Every input must either parse with an empty trace or fail with a known code; what
// parses must survive a round trip through Qt's writer; and the verdict must agree with a plain
// reference validator. VANTIQA_JSON_FUZZ_SECONDS sets the time budget (CI keeps the
// default, about a second; run it for a minute under AddressSanitizer by hand).

namespace {

// All choices are drawn from m_rng in sequence, so a seed fixes the whole series of inputs, and
// adding or removing a draw changes everything after it. Some expressions draw twice in an order
// that C++ leaves open, so a seed repeats a run with the same build but not necessarily with
// another compiler.
class Fuzzer
{
public:
    explicit Fuzzer(quint32 seed)
        : m_rng(seed)
    {
    }

    QByteArray next()
    {
        // About one input in five is plain noise and one in five well-formed text. The other three
        // are damaged documents, which get deeper into the parser than noise does.
        switch (m_rng.bounded(5)) {
        case 0:
            return randomBytes();
        case 1:
            return generated().toUtf8();
        default:
            return mutate(seed());
        }
    }

    QString generated(int depth = 0)
    {
        // Below depth 6 only the scalar kinds 0 to 4 can be drawn, which ends the recursion after
        // at most seven nested containers. At depth 0 a scalar is possible too, and the parser
        // must then refuse it as a bare fragment.
        const int kind = depth > 6 ? int(m_rng.bounded(5)) : int(m_rng.bounded(7));
        switch (kind) {
        case 0:
            // The random shift spreads the sizes: a shift of 0 keeps all 64 bits, and one of 63
            // leaves just 0 or -1.
            return QString::number(qint64(m_rng.generate64()) >> m_rng.bounded(64));
        case 1:
            // Subtracting 20000 gives values of both signs, and 17 significant digits are enough
            // to name a double exactly.
            return QString::number(double(m_rng.generate()) / double(1 + m_rng.bounded(100000)) - 20000.0, 'g', 17);
        case 2:
            return QStringList {QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("null")}.at(
                int(m_rng.bounded(3)));
        case 3:
        case 4:
            return quoted();
        case 5: {
            QStringList items;
            for (int i = 0, n = int(m_rng.bounded(5)); i < n; ++i)
                items << generated(depth + 1);
            return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        default: {
            QStringList items;
            // Keys are drawn independently and may be empty, so repeated keys turn up as well.
            for (int i = 0, n = int(m_rng.bounded(5)); i < n; ++i)
                items << quoted() + QStringLiteral(" : ") + generated(depth + 1);
            return QLatin1Char('{') + items.join(QStringLiteral(",\n")) + QLatin1Char('}');
        }
        }
    }

private:
    QString quoted()
    {
        // Each piece is complete in itself, with the surrogates only as a full pair, so any
        // sequence of them is a valid string body. The brackets, colon and comma check that the
        // parser does not take string content for structure.
        static const char *const pieces[] = {"a",
                                             "Z",
                                             " ",
                                             "\\\"",
                                             "\\\\",
                                             "\\/",
                                             "\\b",
                                             "\\f",
                                             "\\n",
                                             "\\r",
                                             "\\t",
                                             "\\u0000",
                                             "\\u00e9",
                                             "\\uFFFF",
                                             "\\uD83C\\uDFA5",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x8E\xAC",
                                             "{",
                                             "]",
                                             ":",
                                             ","};
        QString s = QStringLiteral("\"");
        for (int i = 0, n = int(m_rng.bounded(8)); i < n; ++i)
            s += QString::fromUtf8(pieces[m_rng.bounded(int(std::size(pieces)))]);
        return s + QLatin1Char('"');
    }

    QByteArray randomBytes()
    {
        static const char alphabet[] = "[]{}\",:\\/-+.eE0123456789 \t\n\rtrufalsn\x01\x7f\xc3\xa9";
        QByteArray b(int(m_rng.bounded(40)), '\0');
        // Half the bytes come from characters that matter to JSON and half from the full range, so
        // many inputs hold broken UTF-8. The - 1 leaves out the terminator of the array.
        for (char &c : b)
            c = m_rng.bounded(2) ? alphabet[m_rng.bounded(int(sizeof alphabet - 1))] : char(m_rng.bounded(256));
        return b;
    }

    QByteArray seed()
    {
        static const char *const seeds[] = {
            R"({"a":[1,2.5,-3e2,true,false,null],"b":{"c":"d\n\u00e9\uD83D\uDE00"}})",
            R"([[[[]]],{},{"":""},"\"\\\/\b\f\n\r\t",0,-0.0e-0])",
            R"({"k":{"k":{"k":[1,{"x":"y"}]}}})",
            "[\"gr\xC3\xBC\xC3\x9F\",12345678901234567890,1E+2]",
        };
        return m_rng.bounded(2) ? QByteArray(seeds[m_rng.bounded(int(std::size(seeds)))]) : generated().toUtf8();
    }

    QByteArray mutate(QByteArray b)
    {
        // sizeof counts the NUL written inside the literal, where strlen would stop, so NUL is
        // among the inserted bytes. Only the final terminator is left out.
        static const char tokens[] = "[]{}\",:\\u0DdE+-.eE \x00\x1f";
        for (int i = 0, n = 1 + int(m_rng.bounded(4)); i < n; ++i) {
            // The position may equal the size, which lets the inserts append at the end.
            // Overwriting needs a byte that exists, hence the extra test in case 0.
            const int pos = b.isEmpty() ? 0 : int(m_rng.bounded(b.size() + 1));
            switch (m_rng.bounded(5)) {
            case 0:
                if (!b.isEmpty() && pos < b.size())
                    b[pos] = char(m_rng.bounded(256));
                break;
            case 1:
                b.insert(pos, tokens[m_rng.bounded(int(sizeof tokens - 1))]);
                break;
            case 2:
                b.remove(pos, int(m_rng.bounded(6)));
                break;
            case 3:
                // Copies up to 11 bytes from one place to another, which can repeat brackets,
                // commas or parts of an escape. mid returns its own array, so b can change while
                // the piece is inserted.
                b.insert(pos, b.mid(int(m_rng.bounded(b.size() + 1)), int(m_rng.bounded(12))));
                break;
            default:
                b.truncate(pos);
                break;
            }
        }
        return b;
    }

    QRandomGenerator m_rng;
};

// An independent, deliberately plain recursive validator of RFC 8259 documents, used as the oracle:
// an object or array at the top, at most 512 levels, surrogates only in pairs, finite numbers. Like
// the parser it also takes vertical tab and form feed as white space.
class Oracle
{
public:
    static bool accepts(const QByteArray &text)
    {
        // The top-level check comes first because value also takes bare scalars. The final
        // comparison refuses anything left after the document, such as the x in []x.
        Oracle o(text);
        o.ws();
        if (o.peek() != '[' && o.peek() != '{')
            return false;
        if (!o.value(0))
            return false;
        o.ws();
        return o.m_i == o.m_s.size();
    }

private:
    explicit Oracle(const QByteArray &s)
        : m_s(s)
    {
    }
    // Returns NUL at the end, which starts no rule of the grammar. A real NUL in the text looks
    // the same but is never stepped over, so the comparison at the end of accepts still fails.
    char peek() const { return m_i < m_s.size() ? m_s[m_i] : '\0'; }
    bool eat(char c)
    {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    void ws()
    {
        // strchr also finds the terminator of its string, so without the last test a NUL byte
        // would pass as white space.
        while (m_i < m_s.size() && std::strchr(" \t\r\n\v\f", m_s[m_i]) && m_s[m_i] != '\0')
            ++m_i;
    }
    // mid stops at the end of the text, so a cut-off word like tru just compares unequal. What
    // follows the word is left to the caller: in [truex] the x is neither comma nor bracket.
    bool literal(const char *word)
    {
        const qsizetype n = qsizetype(std::strlen(word));
        if (m_s.mid(m_i, n) != QByteArray(word))
            return false;
        m_i += n;
        return true;
    }
    bool value(int depth)
    {
        ws();
        switch (peek()) {
        case '[': {
            // depth is the number of containers already open, so the 512th level is entered with
            // 511 and allowed, and the next is refused. This also bounds the recursion.
            if (depth + 1 > 512)
                return false;
            ++m_i;
            ws();
            if (eat(']'))
                return true;
            // After a comma the loop demands another value. In [1,] it meets the bracket, which
            // falls through to number and is refused, so a trailing comma needs no rule of its
            // own.
            do {
                if (!value(depth + 1))
                    return false;
                ws();
            } while (eat(','));
            return eat(']');
        }
        case '{': {
            if (depth + 1 > 512)
                return false;
            ++m_i;
            ws();
            if (eat('}'))
                return true;
            do {
                ws();
                if (!string())
                    return false;
                ws();
                if (!eat(':') || !value(depth + 1))
                    return false;
                ws();
            } while (eat(','));
            return eat('}');
        }
        case '"':
            return string();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }
    bool number()
    {
        const qsizetype start = m_i;
        eat('-');
        // The branch is empty because a leading zero ends the integer part. In [01] the 1 is left
        // over, and the array rule refuses it.
        if (eat('0')) {
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++m_i;
        } else {
            return false;
        }
        if (eat('.')) {
            if (!(peek() >= '0' && peek() <= '9'))
                return false;
            while (peek() >= '0' && peek() <= '9')
                ++m_i;
        }
        if (eat('e') || eat('E')) {
            if (!eat('+'))
                eat('-');
            if (!(peek() >= '0' && peek() <= '9'))
                return false;
            while (peek() >= '0' && peek() <= '9')
                ++m_i;
        }
        // strtod turns 1e400 into infinity, which is refused, and 1e-400 into a finite value,
        // which passes, matching the tables above. The copy ends exactly where the scanned number
        // does.
        return std::isfinite(std::strtod(m_s.mid(start, m_i - start).constData(), nullptr));
    }
    int hex4()
    {
        if (m_i + 4 > m_s.size())
            return -1;
        bool ok = false;
        const QByteArray digits = m_s.mid(m_i, 4);
        // Checked digit by digit because toInt alone would also take a sign or white space among
        // the four characters.
        for (char c : digits)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return -1;
        const int v = digits.toInt(&ok, 16);
        m_i += 4;
        return ok ? v : -1;
    }
    bool string()
    {
        if (!eat('"'))
            return false;
        while (m_i < m_s.size()) {
            // The unsigned type matters: as a negative char, a byte from 0x80 up would count as
            // below 0x20 and é would be refused. Such bytes need no further check, since the text
            // comes from QString::toUtf8 and is well-formed.
            const unsigned char c = static_cast<unsigned char>(m_s[m_i++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (m_i >= m_s.size())
                return false;
            // strchr matches its own terminator here as well, so a NUL after the backslash has to
            // be refused by a separate test below.
            const char e = m_s[m_i++];
            if (e == 'u') {
                const int u = hex4();
                if (u < 0 || (u >= 0xDC00 && u <= 0xDFFF))
                    return false;
                if (u >= 0xD800 && u <= 0xDBFF) {
                    if (!eat('\\') || !eat('u'))
                        return false;
                    // A failed hex4 gives -1, which is below 0xDC00, so one range test covers both
                    // a broken quad and a wrong half.
                    const int low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                }
            } else if (!std::strchr("\"\\/bfnrt", e) || e == '\0') {
                return false;
            }
        }
        return false;
    }

    const QByteArray m_s;
    // Moves forward only. A rule that fails leaves it where it stopped, which does no harm because
    // the first failure ends the whole check.
    qsizetype m_i = 0;
};

} // namespace

TEST(SBJsonParser, RandomInputNeverCrashesAndAgreesWithAReference)
{
    // atof reads text that is not a number as 0. The loop then never runs, and the final check on
    // accepted fails instead of passing without any input.
    const double seconds
        = std::getenv("VANTIQA_JSON_FUZZ_SECONDS") ? std::atof(std::getenv("VANTIQA_JSON_FUZZ_SECONDS")) : 1.0;
    const quint32 seed = std::getenv("VANTIQA_JSON_FUZZ_SEED")
        ? quint32(std::atoll(std::getenv("VANTIQA_JSON_FUZZ_SEED")))
        : QRandomGenerator::global()->generate();
    SCOPED_TRACE("VANTIQA_JSON_FUZZ_SEED=" + std::to_string(seed));
    Fuzzer fuzzer(seed);
    // Reused for all inputs, so anything an earlier parse leaves behind would show up as a wrong
    // verdict or trace later.
    SBJsonParser parser;
    QElapsedTimer timer;
    timer.start();
    qint64 runs = 0, accepted = 0;
    while (timer.elapsed() < qint64(seconds * 1000)) {
        const QByteArray bytes = fuzzer.next();
        // The parser takes text; undecodable bytes reach it as replacement characters.
        const QString text = QString::fromUtf8(bytes);
        // Encoded again from the decoded text so that Oracle sees what the parser saw. A lone byte
        // C3, for example, reaches both as the replacement character U+FFFD and not as the raw
        // byte.
        const QByteArray utf8 = text.toUtf8();
        const QVariant value = parser.objectWithString(text);
        ++runs;
        // Copied before the second parse below, which resets the parser's trace, so the message at
        // the end of the loop still describes the first input.
        const QList<SBJsonBase::Error> trace = parser.errorTrace();
        if (value.isValid()) {
            ++accepted;
            ASSERT_TRUE(trace.isEmpty()) << utf8.toStdString();
            const QByteArray written = QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
            const QVariant again = parser.objectWithString(QString::fromUtf8(written));
            ASSERT_TRUE(again.isValid()) << written.toStdString();
            // Qt may write a large integer as a double and the reverse; numbers compare by value.
            ASSERT_TRUE(sameValue(again, value, QStringLiteral("$"), true)) << utf8.toStdString();
        } else {
            ASSERT_FALSE(trace.isEmpty()) << utf8.toStdString();
            ASSERT_GE(trace.last().code(), 2) << utf8.toStdString();
            ASSERT_LE(trace.last().code(), 12) << utf8.toStdString();
        }
        ASSERT_EQ(value.isValid(), Oracle::accepts(utf8))
            << utf8.toStdString() << " / ours: " << (trace.isEmpty() ? "" : trace.last().description().toStdString());
    }
    std::printf("[ fuzz     ] %lld inputs in %.1f s, %lld accepted, seed %u\n", runs, seconds, accepted, seed);
    // Without one accepted input the round trip would never have been tried.
    EXPECT_GT(accepted, 0);
}
