/*
 * Turns JSON text into Qt values in a single forward pass over its UTF-8 bytes. objectWithString()
 * clears the old errors, runs a Scanner over the bytes, then rejects leftover text and top-level
 * scalars. scanValue() is a state machine: startValue() reads a scalar or pushes a frame for a new
 * container, and a finished value goes into the frame on top of the stack, or ends the scan when
 * the stack is empty. The scan functions share one cursor, m_p, and record the reason for a
 * failure in the owner's trace before they return.
 */
#include "SBJsonParser.h"

#include <QVariantList>
#include <QVariantMap>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

bool isJsonSpace(char c)
{
    // Blank, tab, line ends, vertical tab and form feed, as the scanners have always skipped.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character that is no hex digit gives -1, which scanHexQuad() tests for. 'b' gives 'b' - 'a' +
// 10 = 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// strtod follows LC_NUMERIC, which the player sets to "C" but a host might not; numbers in JSON
// always use a dot.
locale_t cLocale()
{
    // Created on first use and kept for the life of the process, so that a locale is not built for
    // each number.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

} // namespace

// One pass over the UTF-8 bytes of the input. Containers under construction live on an explicit
// stack instead of the call stack.
class SBJsonParser::Scanner
{
public:
    // Keeps raw pointers into `bytes`, so the array must outlive the scanner and stay unchanged
    // meanwhile.
    Scanner(SBJsonParser &owner, const QByteArray &bytes)
        : m_owner(owner)
        , m_p(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {
    }

    // Scans one value and everything nested in it. False on failure, with the trace filled.
    bool scanValue(QVariant &out);
    // Moves the cursor past trailing whitespace first, so "{} " counts as finished and "{} x" does
    // not.
    bool scanIsAtEnd()
    {
        skipWhitespace();
        return m_p == m_end;
    }

private:
    // One open container. isObject decides which of list and map is filled; key is used for
    // objects only.
    struct Frame
    {
        bool isObject = false;
        QVariantList list;
        QVariantMap map;
        QString key;
    };

    // Value means that a container was opened and its frame is on the stack, Scalar that a
    // complete value was stored, Failed that the trace already holds the reason.
    enum class Start { Value, Scalar, Failed };

    void error(int code, const QString &description) { m_owner.addErrorWithCode(code, description); }
    void skipWhitespace()
    {
        while (m_p != m_end && isJsonSpace(*m_p))
            ++m_p;
    }
    bool atEnd() const { return m_p == m_end; }
    // The '\0' at the end of input matches no character of the grammar, so most tests need no
    // bounds check. A NUL byte in the input looks the same; atEnd() tells the two apart.
    char peek() const { return m_p == m_end ? '\0' : *m_p; }

    bool push(bool isObject);
    Start startValue(QVariant &scalar);
    bool scanString(QString &out);
    bool scanUnicodeChar(char32_t &out);
    bool scanHexQuad(char16_t &out);
    bool scanNumber(QVariant &out);
    bool scanLiteral(const char *rest, const char *expected, const QVariant &value, QVariant &out);

    SBJsonParser &m_owner;
    const char *m_p;
    const char *m_end;
    std::vector<Frame> m_stack;
};

bool SBJsonParser::Scanner::push(bool isObject)
{
    const int maxDepth = m_owner.maxDepth();
    // The frame about to be pushed is counted too: with a limit of 2, "[[" passes, and a third "["
    // fails because 2 + 1 > 2.
    if (maxDepth > 0 && int(m_stack.size()) + 1 > maxDepth) {
        error(EDEPTH, QStringLiteral("Nested too deep"));
        return false;
    }
    // Growing the vector may move the frames, so no reference to a frame may be kept across a
    // push.
    m_stack.emplace_back();
    m_stack.back().isObject = isObject;
    m_owner.m_depth = int(m_stack.size());
    return true;
}

// Reads the first character of a value. A scalar is scanned whole into `scalar`; an opening
// bracket pushes a frame and returns Value so that the caller goes on with the container.
SBJsonParser::Scanner::Start SBJsonParser::Scanner::startValue(QVariant &scalar)
{
    skipWhitespace();
    if (atEnd()) {
        error(EEOF, QStringLiteral("Unexpected end of string"));
        return Start::Failed;
    }
    // The character is consumed here, so scanString() and scanLiteral() begin just after it.
    const char c = *m_p++;
    switch (c) {
    case '{':
        return push(true) ? Start::Value : Start::Failed;
    case '[':
        return push(false) ? Start::Value : Start::Failed;
    case '"': {
        QString s;
        if (!scanString(s))
            return Start::Failed;
        scalar = s;
        return Start::Scalar;
    }
    case 't':
        return scanLiteral("rue", "Expected 'true'", QVariant(true), scalar) ? Start::Scalar : Start::Failed;
    case 'f':
        return scanLiteral("alse", "Expected 'false'", QVariant(false), scalar) ? Start::Scalar : Start::Failed;
    case 'n':
        // A null is a valid QVariant that holds nullptr; an invalid QVariant is kept for failure.
        return scanLiteral("ull", "Expected 'null'", QVariant::fromValue(nullptr), scalar) ? Start::Scalar
                                                                                           : Start::Failed;
    // Has its own case so that "+1" is reported as a bad number, not as an unknown character.
    case '+':
        error(EPARSENUM, QStringLiteral("Leading + disallowed in number"));
        return Start::Failed;
    default:
        if (c == '-' || isDigit(c)) {
            // scanNumber() needs the sign or the first digit itself, so the cursor goes back by
            // one.
            --m_p;
            return scanNumber(scalar) ? Start::Scalar : Start::Failed;
        }
        error(EPARSE, QStringLiteral("Unrecognised leading character"));
        // Inside a container, say where the value was missing; the code stays the same.
        if (!m_stack.empty()) {
            if (m_stack.back().isObject)
                error(EPARSE, QStringLiteral("Object value expected for key: %1").arg(m_stack.back().key));
            else
                error(EPARSE, QStringLiteral("Expected value while parsing array"));
        }
        return Start::Failed;
    }
}

// In the switch, `continue` goes on reading in the new state, while `break` leaves the switch with
// a finished value, which the code after it stores. For "[1,2]", Value pushes a frame, ArrayFirst
// finds no ']', Value reads 1, ArrayNext takes the comma, Value reads 2, and ArrayNext takes ']'
// and pops the frame. The stack is then empty and the list is the result.
bool SBJsonParser::Scanner::scanValue(QVariant &out)
{
    enum class State { Value, ArrayFirst, ArrayNext, ObjectFirst, ObjectKey, ObjectNext };
    State state = State::Value;
    QVariant value;

    for (;;) {
        switch (state) {
        case State::Value: {
            const Start started = startValue(value);
            if (started == Start::Failed)
                return false;
            if (started == Start::Value) {
                state = m_stack.back().isObject ? State::ObjectFirst : State::ArrayFirst;
                continue;
            }
            break; // a complete scalar in `value`
        }
        // Only right after '[' may a value come without a comma before it, hence a state apart
        // from ArrayNext. A character other than ']' is left for startValue().
        case State::ArrayFirst:
            skipWhitespace();
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing array"));
                return false;
            }
            if (*m_p == ']') {
                ++m_p;
                // The list must be moved out before the pop destroys its frame. From here on it is
                // treated like a scalar and lands in the parent container, if there is one.
                value = std::move(m_stack.back().list);
                m_stack.pop_back();
                break;
            }
            state = State::Value;
            continue;
        case State::ArrayNext:
            skipWhitespace();
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing array"));
                return false;
            }
            if (*m_p == ']') {
                ++m_p;
                value = std::move(m_stack.back().list);
                m_stack.pop_back();
                break;
            }
            if (*m_p != ',') {
                error(EPARSE, QStringLiteral("Expected ',' or ']' while parsing array"));
                return false;
            }
            ++m_p;
            skipWhitespace();
            // Tested before the next value is scanned, so that "[1,]" gives ETRAILCOMMA;
            // startValue() would report ']' as EPARSE.
            if (peek() == ']') {
                error(ETRAILCOMMA, QStringLiteral("Trailing comma disallowed in array"));
                return false;
            }
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing array"));
                return false;
            }
            state = State::Value;
            continue;
        case State::ObjectFirst:
            skipWhitespace();
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing object"));
                return false;
            }
            if (*m_p == '}') {
                ++m_p;
                value = std::move(m_stack.back().map);
                m_stack.pop_back();
                break;
            }
            state = State::ObjectKey;
            continue;
        case State::ObjectKey: {
            // Both states that lead here have already skipped the whitespace, so the quote must be
            // the very next byte.
            if (peek() != '"') {
                error(EPARSE, QStringLiteral("Object key string expected"));
                return false;
            }
            ++m_p;
            QString key;
            if (!scanString(key))
                return false;
            skipWhitespace();
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing object"));
                return false;
            }
            if (*m_p != ':') {
                error(EPARSE, QStringLiteral("Expected ':' separating key and value"));
                return false;
            }
            ++m_p;
            // The key waits in the frame while its value is scanned, because that value may be an
            // object with keys of its own. startValue() also quotes it when the value is missing.
            m_stack.back().key = std::move(key);
            state = State::Value;
            continue;
        }
        case State::ObjectNext:
            skipWhitespace();
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing object"));
                return false;
            }
            if (*m_p == '}') {
                ++m_p;
                value = std::move(m_stack.back().map);
                m_stack.pop_back();
                break;
            }
            if (*m_p != ',') {
                error(EPARSE, QStringLiteral("Expected ',' or '}' while parsing object"));
                return false;
            }
            ++m_p;
            skipWhitespace();
            // Without this test "{"a":1,}" would fail in ObjectKey with EPARSE instead of
            // ETRAILCOMMA.
            if (peek() == '}') {
                error(ETRAILCOMMA, QStringLiteral("Trailing comma disallowed in object"));
                return false;
            }
            if (atEnd()) {
                error(EEOF, QStringLiteral("End of input while parsing object"));
                return false;
            }
            state = State::ObjectKey;
            continue;
        }

        // A value is complete: hand it to the enclosing container, or finish.
        m_owner.m_depth = int(m_stack.size());
        // An empty stack means that the value just finished is the outermost one. Text after it is
        // left to scanIsAtEnd().
        if (m_stack.empty()) {
            out = std::move(value);
            return true;
        }
        Frame &top = m_stack.back();
        if (top.isObject) {
            // QVariantMap sorts by key, so the order of the members in the text is not kept.
            top.map.insert(top.key, std::move(value)); // a repeated key keeps the last value
            state = State::ObjectNext;
        } else {
            top.list.append(std::move(value));
            state = State::ArrayNext;
        }
        // Starts the next round from an invalid QVariant instead of whatever the move left behind.
        value = QVariant();
    }
}

bool SBJsonParser::Scanner::scanLiteral(const char *rest, const char *expected, const QVariant &value, QVariant &out)
{
    // The remaining bytes are counted before the comparison, so "tr" at the end of input fails
    // without a read past m_end. What follows the literal is not looked at here: in "[truex]" the
    // 'x' fails in ArrayNext.
    const size_t n = std::char_traits<char>::length(rest);
    if (size_t(m_end - m_p) < n || std::char_traits<char>::compare(m_p, rest, n) != 0) {
        error(EPARSE, QString::fromLatin1(expected));
        return false;
    }
    m_p += n;
    out = value;
    return true;
}

// Checks the grammar first, which moves m_p past the number, then converts the bytes between start
// and m_p. A fraction or an exponent makes the result a double, even for 1.0 or 1e2. Otherwise the
// narrowest fitting type is taken: 9223372036854775807 becomes a qlonglong, 9223372036854775808 a
// qulonglong and 18446744073709551616 a double.
bool SBJsonParser::Scanner::scanNumber(QVariant &out)
{
    const char *start = m_p;
    bool integral = true;
    if (peek() == '-')
        ++m_p;
    // A leading zero must be the whole integer part: "0", "-0" and "0.5" pass, "01" does not.
    if (peek() == '0') {
        ++m_p;
        if (isDigit(peek())) {
            error(EPARSENUM, QStringLiteral("Leading 0 disallowed in number"));
            return false;
        }
    } else if (!isDigit(peek())) {
        // Reached only after a minus, since startValue() calls this function for '-' or a digit.
        error(EPARSENUM, QStringLiteral("No digits after initial minus"));
        return false;
    } else {
        while (isDigit(peek()))
            ++m_p;
    }
    if (peek() == '.') {
        ++m_p;
        integral = false;
        if (!isDigit(peek())) {
            error(EPARSENUM, QStringLiteral("No digits after decimal point"));
            return false;
        }
        while (isDigit(peek()))
            ++m_p;
    }
    if (peek() == 'e' || peek() == 'E') {
        ++m_p;
        integral = false;
        if (peek() == '-' || peek() == '+')
            ++m_p;
        if (!isDigit(peek())) {
            error(EPARSENUM, QStringLiteral("No digits after exponent"));
            return false;
        }
        while (isDigit(peek()))
            ++m_p;
    }

    if (integral) {
        qlonglong v = 0;
        // std::from_chars ignores the locale and reports a value out of range in ec, so a number
        // too large falls through to the next type.
        auto [ptr, ec] = std::from_chars(start, m_p, v);
        if (ec == std::errc() && ptr == m_p) {
            out = v;
            return true;
        }
        // A negative number cannot fit an unsigned type, so one below the qlonglong range goes
        // straight to double.
        if (*start != '-') {
            qulonglong u = 0;
            auto [uptr, uec] = std::from_chars(start, m_p, u);
            if (uec == std::errc() && uptr == m_p) {
                out = u;
                return true;
            }
        }
    }
    // The grammar above guarantees a well-formed number; only its size can still fail.
    const std::string text(start, m_p);
    // The copy in `text` supplies the terminating null that strtod_l() needs. A number too large
    // becomes infinity, so 1e400 is refused below, while 1e-400 shrinks to 0 and is accepted.
    const double d = strtod_l(text.c_str(), nullptr, cLocale());
    if (!std::isfinite(d)) {
        error(EPARSENUM, QStringLiteral("Failed creating decimal instance"));
        return false;
    }
    out = d;
    return true;
}

// Each digit moves the earlier ones up by four bits: "00e9" gives 0, 0, 14 and then 14 * 16 + 9 =
// 233. On failure the cursor stays at the bad character.
bool SBJsonParser::Scanner::scanHexQuad(char16_t &out)
{
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = atEnd() ? -1 : hexValue(*m_p);
        if (d < 0) {
            error(EUNICODE, QStringLiteral("Missing hex digit in quad"));
            return false;
        }
        ++m_p;
        out = char16_t(out * 16 + d);
    }
    return true;
}

// After "\u": one code unit, or a surrogate pair written as two escapes.
bool SBJsonParser::Scanner::scanUnicodeChar(char32_t &out)
{
    char16_t hi = 0;
    if (!scanHexQuad(hi)) {
        error(EUNICODE, QStringLiteral("Missing hex quad"));
        return false;
    }
    if (hi >= 0xD800 && hi < 0xDC00) {
        char16_t lo = 0;
        // The length is tested first, so m_p[0] and m_p[1] are read only when both exist.
        const bool escaped = m_end - m_p >= 2 && m_p[0] == '\\' && m_p[1] == 'u';
        if (escaped)
            m_p += 2;
        if (!escaped || !scanHexQuad(lo)) {
            error(EUNICODE, QStringLiteral("Missing low character in surrogate pair"));
            return false;
        }
        if (lo < 0xDC00 || lo > 0xDFFF) {
            error(EUNICODE, QStringLiteral("Invalid low surrogate char"));
            return false;
        }
        // Each half carries ten bits. For D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        out = char32_t(0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00));
        return true;
    }
    // A low half with no high half before it stands for no character.
    if (hi >= 0xDC00 && hi < 0xE000) {
        error(EUNICODE, QStringLiteral("Invalid high character in surrogate pair"));
        return false;
    }
    out = hi;
    return true;
}

// After the opening quote.
bool SBJsonParser::Scanner::scanString(QString &out)
{
    out.clear();
    for (;;) {
        // Take the longest run that needs no attention in one go.
        const char *run = m_p;
        // The bytes of a multi-byte UTF-8 sequence are all 0x80 or above, so a run never ends
        // inside one and can be decoded by itself. Without the cast, a signed char would make them
        // negative and they would pass for control characters.
        while (m_p != m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20)
            ++m_p;
        if (m_p != run)
            out += QString::fromUtf8(run, m_p - run);
        // This `break` and the one after the backslash leave the loop for the EEOF error at the
        // end; those inside the switch only finish an escape.
        if (atEnd())
            break;
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c < 0x20) {
            error(ECTRL, QStringLiteral("Unescaped control character '0x%1'").arg(unsigned(c), 0, 16));
            return false;
        }
        // A backslash.
        ++m_p;
        if (atEnd())
            break;
        const unsigned char e = static_cast<unsigned char>(*m_p++);
        switch (e) {
        case '"':
        case '\\':
        case '/':
            out += QLatin1Char(char(e));
            break;
        case 'b':
            out += QChar(u'\b');
            break;
        case 'f':
            out += QChar(u'\f');
            break;
        case 'n':
            out += QChar(u'\n');
            break;
        case 'r':
            out += QChar(u'\r');
            break;
        case 't':
            out += QChar(u'\t');
            break;
        case 'u': {
            char32_t ch = 0;
            if (!scanUnicodeChar(ch)) {
                error(EUNICODE, QStringLiteral("Broken unicode character"));
                return false;
            }
            // A code point above 0xFFFF takes two QChars, so it cannot be appended as a single
            // one.
            out += QString::fromUcs4(&ch, 1);
            break;
        }
        default:
            error(EESCAPE, QStringLiteral("Illegal escape sequence '0x%1'").arg(unsigned(e), 0, 16));
            return false;
        }
    }
    error(EEOF, QStringLiteral("Unexpected EOF while parsing string"));
    return false;
}

SBJsonParser::SBJsonParser(QObject *parent)
    : SBJsonBase(parent)
{
}

QVariant SBJsonParser::objectWithString(const QString &text)
{
    clearErrorTrace();
    // A parse that failed leaves the depth it had reached, so the parser must reset it before it
    // is used again.
    m_depth = 0;
    if (text.isNull()) {
        addErrorWithCode(EINPUT, QStringLiteral("Input was 'nil'"));
        return {};
    }
    const QByteArray bytes = text.toUtf8();
    Scanner scanner(*this, bytes);
    QVariant value;
    if (!scanner.scanValue(value))
        return {};
    if (!scanner.scanIsAtEnd()) {
        addErrorWithCode(ETRAILGARBAGE, QStringLiteral("Garbage after JSON"));
        return {};
    }
    // Tested last, so "42" gives EFRAGMENT but "42 x" gives ETRAILGARBAGE.
    const int type = value.typeId();
    if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList) {
        addErrorWithCode(EFRAGMENT, QStringLiteral("Valid fragment, but not JSON"));
        return {};
    }
    return value;
}

// An invalid result is a sure sign of failure, since success yields a map or a list. On success
// *error keeps its old content, so test the result, not the optional.
QVariant SBJsonParser::objectWithString(const QString &text, std::optional<Error> *error)
{
    QVariant value = objectWithString(text);
    if (!value.isValid() && error) {
        const QList<Error> trace = errorTrace();
        if (!trace.isEmpty())
            error->emplace(trace.last());
    }
    return value;
}
