/*
 * Parses the condition texts of rules and evaluates them against numbers supplied by a look-up
 * function. The constructor runs tokenize and then the recursive-descent Parser, which builds a
 * tree of Nodes; value() walks that tree and yields true, false or nothing when a key is unknown.
 * The static evaluate() is the shortcut for rule texts: it keeps each parsed text in a
 * process-wide cache, turns a text that does not parse or names an unknown key into false, and
 * logs this once per text. One mutex guards both the cache and the set of texts already reported.
 */
#include "RulePredicate.h"

#include "IM_Logger.h"

#include <QHash>
#include <QSet>

#include <mutex>
#include <vector>

namespace {

enum class TokenKind { Number, Key, Op, And, Or, Not, LParen, RParen, True, False, End };
enum class CompareOp { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };

// Which fields count depends on kind: number for Number, op for Op, text for numbers and words.
// position is the index in the source text and serves the error messages.
struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    double number = 0;
    CompareOp op = CompareOp::Equal;
    qsizetype position = 0;
};

// With isKey set, key is resolved through the look-up at evaluation time; otherwise number is the
// value itself.
struct Operand
{
    bool isKey = false;
    QString key;
    double number = 0;
};

// Only ASCII letters start a key; digits and "_" may follow but not lead.
bool isKeyStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isKeyChar(QChar c)
{
    return isKeyStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
}

// Narrower than QChar::isDigit, which also accepts the decimal digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Splits the text into tokens; false (with a reason) at the first character outside the grammar.
bool tokenize(const QString &text, std::vector<Token> &tokens, QString &error)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i;
        // Past the end this gives a null QChar, which equals none of the characters tested, so
        // two-character operators need no bounds check. It reads i by reference and so has to be
        // called before a branch moves i.
        const auto next = [&](qsizetype k) { return i + k < n ? text.at(i + k) : QChar(); };
        if (c == QLatin1Char('(')) {
            t.kind = TokenKind::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = TokenKind::RParen;
            ++i;
        } else if (c == QLatin1Char('&') && next(1) == QLatin1Char('&')) {
            t.kind = TokenKind::And;
            i += 2;
        } else if (c == QLatin1Char('|') && next(1) == QLatin1Char('|')) {
            t.kind = TokenKind::Or;
            i += 2;
        } else if (c == QLatin1Char('!') && next(1) == QLatin1Char('=')) {
            // This branch has to precede the one for a lone "!", otherwise "!=" would be read as
            // NOT followed by "=".
            t.kind = TokenKind::Op;
            t.op = CompareOp::NotEqual;
            i += 2;
        } else if (c == QLatin1Char('!')) {
            t.kind = TokenKind::Not;
            ++i;
        } else if (c == QLatin1Char('<')) {
            t.kind = TokenKind::Op;
            if (next(1) == QLatin1Char('=')) {
                t.op = CompareOp::LessEqual;
                i += 2;
            } else if (next(1) == QLatin1Char('>')) {
                t.op = CompareOp::NotEqual;
                i += 2;
            } else {
                t.op = CompareOp::Less;
                ++i;
            }
        } else if (c == QLatin1Char('>')) {
            t.kind = TokenKind::Op;
            if (next(1) == QLatin1Char('=')) {
                t.op = CompareOp::GreaterEqual;
                i += 2;
            } else {
                t.op = CompareOp::Greater;
                ++i;
            }
        } else if (c == QLatin1Char('=')) {
            // "=" and "==" mean the same, and "=<" and "=>" are accepted as other spellings of
            // "<=" and ">=".
            t.kind = TokenKind::Op;
            if (next(1) == QLatin1Char('=')) {
                t.op = CompareOp::Equal;
                i += 2;
            } else if (next(1) == QLatin1Char('<')) {
                t.op = CompareOp::LessEqual;
                i += 2;
            } else if (next(1) == QLatin1Char('>')) {
                t.op = CompareOp::GreaterEqual;
                i += 2;
            } else {
                t.op = CompareOp::Equal;
                ++i;
            }
        } else if (isDigit(c) || c == QLatin1Char('.')
                   || ((c == QLatin1Char('-') || c == QLatin1Char('+'))
                       && (isDigit(next(1)) || (next(1) == QLatin1Char('.') && isDigit(next(2)))))) {
            // A sign belongs to the number that follows it directly; there is no arithmetic, so a
            // "-" or "+" without a number behind it is refused as an unexpected character.
            qsizetype j = i;
            if (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+'))
                ++j;
            qsizetype digits = 0;
            while (j < n && isDigit(text.at(j))) {
                ++j;
                ++digits;
            }
            if (j < n && text.at(j) == QLatin1Char('.')) {
                ++j;
                while (j < n && isDigit(text.at(j))) {
                    ++j;
                    ++digits;
                }
            }
            if (digits == 0) {
                error = QStringLiteral("a number without digits at %1").arg(i);
                return false;
            }
            if (j < n && (text.at(j) == QLatin1Char('e') || text.at(j) == QLatin1Char('E'))) {
                // The exponent is scanned with a separate index and accepted only if it has a
                // digit. For "1e" j stays on the "e", and the check below then refuses the text.
                qsizetype k = j + 1;
                if (k < n && (text.at(k) == QLatin1Char('-') || text.at(k) == QLatin1Char('+')))
                    ++k;
                if (k < n && isDigit(text.at(k))) {
                    while (k < n && isDigit(text.at(k)))
                        ++k;
                    j = k;
                }
            }
            // Without this check "30fps" would split into the number 30 and a key "fps", and the
            // error would show up later and say less.
            if (j < n && isKeyChar(text.at(j))) {
                error = QStringLiteral("unexpected character '%1' after a number at %2").arg(text.at(j)).arg(j);
                return false;
            }
            bool ok = false;
            t.kind = TokenKind::Number;
            t.text = text.mid(i, j - i);
            t.number = t.text.toDouble(&ok);
            if (!ok) {
                error = QStringLiteral("bad number '%1'").arg(t.text);
                return false;
            }
            i = j;
        } else if (isKeyStart(c)) {
            qsizetype j = i;
            while (j < n && isKeyChar(text.at(j)))
                ++j;
            t.text = text.mid(i, j - i);
            // The whole word is read before it is compared, so a key that merely begins with "or"
            // or "and" stays a key. Keywords match in any case and therefore cannot serve as keys;
            // other words keep their spelling for the look-up.
            const QString upper = t.text.toUpper();
            if (upper == QLatin1String("AND"))
                t.kind = TokenKind::And;
            else if (upper == QLatin1String("OR"))
                t.kind = TokenKind::Or;
            else if (upper == QLatin1String("NOT"))
                t.kind = TokenKind::Not;
            else if (upper == QLatin1String("TRUEPREDICATE"))
                t.kind = TokenKind::True;
            else if (upper == QLatin1String("FALSEPREDICATE"))
                t.kind = TokenKind::False;
            else
                t.kind = TokenKind::Key;
            i = j;
        } else {
            error = QStringLiteral("unexpected character '%1' at %2").arg(c).arg(i);
            return false;
        }
        tokens.push_back(std::move(t));
    }
    // The closing End token lets the parser peek without a bounds check, and its position lets a
    // message point to the end of the text.
    Token end;
    end.position = n;
    tokens.push_back(end);
    return true;
}

} // namespace

// And and Or use both children, Not uses only left, Compare uses lhs, op and rhs, and Constant
// uses only constant. evaluateNode dereferences the children without a check, so the parser must
// fill them as described.
struct RulePredicate::Node
{
    enum class Kind { Or, And, Not, Compare, Constant };
    Kind kind = Kind::Constant;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    Operand lhs;
    Operand rhs;
    CompareOp op = CompareOp::Equal;
    bool constant = false;
};

namespace {

using Node = RulePredicate::Node;

// Recursive descent over the token list. Nesting is bounded so that a hostile text cannot exhaust
// the stack.
class Parser
{
public:
    explicit Parser(const std::vector<Token> &tokens)
        : m_tokens(tokens)
    {
    }

    // A complete expression must use up all tokens: "a == 1 b" parses its comparison and then
    // fails at "b". error is written only on failure, together with a null result.
    std::unique_ptr<Node> parse(QString &error)
    {
        auto root = parseOr();
        if (root && peek().kind != TokenKind::End)
            fail(QStringLiteral("unexpected text at %1").arg(peek().position));
        if (!m_error.isEmpty()) {
            error = m_error;
            return nullptr;
        }
        return root;
    }

private:
    static constexpr int kMaxDepth = 64;

    const Token &peek() const { return m_tokens[m_pos]; }
    // Returns the current token and then advances, but never past End, so repeated calls at the
    // end keep returning End.
    const Token &take() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    std::unique_ptr<Node> fail(const QString &why)
    {
        // The first reason is kept, as it names the place where parsing went wrong.
        if (m_error.isEmpty())
            m_error = why;
        return nullptr;
    }

    std::unique_ptr<Node> binary(Node::Kind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // The lowest level of precedence. AND is handled one level down and binds tighter, so "a == 1
    // OR b == 2 AND c == 3" groups as a == 1 OR (b == 2 AND c == 3). Equal operators group from
    // the left.
    std::unique_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (left && peek().kind == TokenKind::Or) {
            take();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            left = binary(Node::Kind::Or, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (left && peek().kind == TokenKind::And) {
            take();
            auto right = parseNot();
            if (!right)
                return nullptr;
            left = binary(Node::Kind::And, std::move(left), std::move(right));
        }
        return left;
    }

    // Reads one operand of AND or OR: a negation, a bracketed expression, a constant or a
    // comparison. Every level of brackets or NOT passes through here, which is why the depth is
    // counted in this method. A comparison takes one level itself, so 63 brackets around it are
    // accepted and 64 are not.
    std::unique_ptr<Node> parseNot()
    {
        if (++m_depth > kMaxDepth)
            return fail(QStringLiteral("nested too deeply"));
        std::unique_ptr<Node> result;
        // The reference stays valid after take(), which only moves the index; the constant case
        // below relies on this when it reads t.kind.
        const Token &t = peek();
        switch (t.kind) {
        case TokenKind::Not: {
            take();
            // The operand comes from parseNot, not parseOr, so "NOT a == 1 AND b == 2" negates
            // only the first comparison, and NOT may be repeated.
            auto operand = parseNot();
            if (operand)
                result = binary(Node::Kind::Not, std::move(operand), nullptr);
            break;
        }
        case TokenKind::LParen: {
            take();
            // Brackets group conditions, not operands: "(a) == 1" fails because a comparison is
            // expected right after the a.
            auto inner = parseOr();
            if (!inner)
                break;
            if (peek().kind != TokenKind::RParen) {
                fail(QStringLiteral("missing ')' at %1").arg(peek().position));
                break;
            }
            take();
            result = std::move(inner);
            break;
        }
        case TokenKind::True:
        case TokenKind::False:
            take();
            result = std::make_unique<Node>();
            result->kind = Node::Kind::Constant;
            result->constant = t.kind == TokenKind::True;
            break;
        case TokenKind::Number:
        case TokenKind::Key:
            result = parseComparison();
            break;
        default:
            fail(t.kind == TokenKind::End ? QStringLiteral("unexpected end")
                                          : QStringLiteral("unexpected token at %1").arg(t.position));
        }
        // Leaving the level gives it back, so conditions standing side by side do not add up
        // towards the limit.
        --m_depth;
        return result;
    }

    bool parseOperand(Operand &operand)
    {
        const Token &t = peek();
        if (t.kind == TokenKind::Number) {
            operand.number = t.number;
        } else if (t.kind == TokenKind::Key) {
            operand.isKey = true;
            operand.key = t.text;
        } else {
            fail(t.kind == TokenKind::End ? QStringLiteral("a comparison misses its right side")
                                          : QStringLiteral("expected a number or a key at %1").arg(t.position));
            return false;
        }
        take();
        return true;
    }

    // Takes exactly one operand, one operator and one operand. A key alone is not a condition, and
    // comparisons do not chain: "1 < a < 3" stops after the a, and parse() reports the rest.
    std::unique_ptr<Node> parseComparison()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::Compare;
        if (!parseOperand(node->lhs))
            return nullptr;
        if (peek().kind != TokenKind::Op)
            return fail(QStringLiteral("expected a comparison at %1").arg(peek().position));
        node->op = take().op;
        if (!parseOperand(node->rhs))
            return nullptr;
        return node;
    }

    // Held by reference, so the token list must outlive the parser and must not change while it
    // runs.
    const std::vector<Token> &m_tokens;
    std::size_t m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

// An empty look-up function makes every key unknown instead of being called, which would throw.
std::optional<double> operandValue(const Operand &operand, const RulePredicate::KeyLookup &lookup)
{
    if (!operand.isKey)
        return operand.number;
    return lookup ? lookup(operand.key) : std::nullopt;
}

// The value of a node, or nothing when a key is unknown.
std::optional<bool> evaluateNode(const Node &node, const RulePredicate::KeyLookup &lookup)
{
    switch (node.kind) {
    case Node::Kind::Constant:
        return node.constant;
    case Node::Kind::Not: {
        // An unknown key stays unknown under NOT. Otherwise a misspelt key inside a negation would
        // turn into true and select a rule.
        const auto v = evaluateNode(*node.left, lookup);
        return v ? std::optional<bool>(!*v) : std::nullopt;
    }
    case Node::Kind::And:
    case Node::Kind::Or: {
        // Both sides are evaluated so that an unknown key is reported whichever side it is on.
        const auto a = evaluateNode(*node.left, lookup);
        const auto b = evaluateNode(*node.right, lookup);
        if (!a || !b)
            return std::nullopt;
        return node.kind == Node::Kind::And ? (*a && *b) : (*a || *b);
    }
    case Node::Kind::Compare: {
        const auto a = operandValue(node.lhs, lookup);
        const auto b = operandValue(node.rhs, lookup);
        if (!a || !b)
            return std::nullopt;
        switch (node.op) {
        case CompareOp::Less:
            return *a < *b;
        case CompareOp::LessEqual:
            return *a <= *b;
        case CompareOp::Greater:
            return *a > *b;
        case CompareOp::GreaterEqual:
            return *a >= *b;
        case CompareOp::Equal:
            // Exact comparison of doubles: a rate computed as 24000/1001 does not equal the
            // literal 23.976. Conditions on fractional values are better written as bounds.
            return *a == *b;
        case CompareOp::NotEqual:
            return *a != *b;
        }
    }
    }
    return std::nullopt;
}

// Nothing is ever removed from either container, so both grow with the number of distinct
// condition texts.
struct PredicateCache
{
    std::mutex mutex;
    QHash<QString, std::shared_ptr<const RulePredicate>> parsed;
    QSet<QString> reported;
};

PredicateCache &cache()
{
    static PredicateCache c;
    return c;
}

// The text is marked under the lock, so of several threads only one logs. The logger is called
// after the lock is released and does not hold up other evaluations. The caller must not hold the
// mutex, as std::mutex cannot be locked twice by one thread.
void reportOnce(const QString &text, const QString &message)
{
    auto &c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (c.reported.contains(text))
            return;
        c.reported.insert(text);
    }
    IM_Logger::error(message);
}

} // namespace

RulePredicate::RulePredicate(const QString &text)
    : m_text(text)
{
    std::vector<Token> tokens;
    // On failure m_error has the reason and the tree stays empty, which makes value() return
    // nothing.
    if (!tokenize(text, tokens, m_error))
        return;
    Parser parser(tokens);
    m_root = parser.parse(m_error);
}

// Defaulted here, after the definition of Node, because destroying a Node tree through a
// unique_ptr needs the complete type.
RulePredicate::~RulePredicate() = default;
RulePredicate::RulePredicate(RulePredicate &&) noexcept = default;
RulePredicate &RulePredicate::operator=(RulePredicate &&) noexcept = default;

// Nothing stands for both a text that did not parse and an unknown key; evaluate() checks
// isValid() first to tell the two apart.
std::optional<bool> RulePredicate::value(const KeyLookup &lookup) const
{
    if (!m_root)
        return std::nullopt;
    return evaluateNode(*m_root, lookup);
}

bool RulePredicate::evaluate(const QString &text, const KeyLookup &lookup)
{
    std::shared_ptr<const RulePredicate> predicate;
    {
        auto &c = cache();
        std::lock_guard lock(c.mutex);
        // The first use of a text parses it under the lock, so it is parsed once even if several
        // threads ask together. Failed parses are cached too and are not repeated. The shared
        // pointer is then used outside the lock, where the const object is only read.
        predicate = c.parsed.value(text);
        if (!predicate) {
            predicate = std::make_shared<const RulePredicate>(text);
            c.parsed.insert(text, predicate);
        }
    }
    if (!predicate->isValid()) {
        reportOnce(
            text,
            QStringLiteral("rule condition \"%1\" does not parse (%2); taken as false").arg(text, predicate->error()));
        return false;
    }
    const auto v = predicate->value(lookup);
    if (!v) {
        reportOnce(text, QStringLiteral("rule condition \"%1\" names an unknown key; taken as false").arg(text));
        return false;
    }
    return *v;
}
