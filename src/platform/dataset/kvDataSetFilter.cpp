/*
 * Turns a filter text into a flat vector of nodes and evaluates that tree against the current
 * record of a data set. Compile runs a recursive-descent parser, from OR down to single factors,
 * whose methods return the index of the node they built; children are added before their parents,
 * so a node refers only to lower indexes. Matches then walks down from the root: Test answers
 * conditions, Eval computes values, and they call each other where a comparison needs operands or
 * a condition serves as a number. Fields become indexes while compiling, so the data set tested
 * later must have the same field order.
 */
#include "dataset/kvDataSetFilter.h"

#include <algorithm>
#include <cmath>

// One parser serves one text: FPos only moves forward and nothing resets it. The text, the data
// set and the node vector are held by reference and must outlive the parser.
class TDataSetFilterParser
{
public:
    using TOp = TDataSetFilter::TOp;
    using TNode = TDataSetFilter::TNode;
    using TKind = TDataSetFilter::TValue::TKind;

    TDataSetFilterParser(const QString &AText, const TDataSet &ADataSet, std::vector<TNode> &ANodes)
        : FText(AText), FDataSet(ADataSet), FNodes(ANodes)
    {
    }

    int Parse()
    {
        // ParseOr stops at the first thing it cannot continue with, so leftovers show up here: A <
        // B < C takes one comparison and leaves "< C". A lone value such as VAL parses to the end
        // but is refused as no condition.
        const int root = ParseOr();
        SkipBlanks();
        if (FPos < FText.size())
            Fail(QStringLiteral("unexpected '%1'").arg(FText.mid(FPos, 10)));
        if (!IsCondition(root))
            Fail(QStringLiteral("the expression is not a condition"));
        return root;
    }

private:
    // Parentheses, NOT and signs nest at most this deep, and a chain of
    // operations is at most this long: parsing and testing recurse along
    // them, and a text of thousands would overflow the stack.
    static constexpr int MaxNesting = 100;
    static constexpr int MaxDepth = 1000;

    // One level deeper while it lives; refuses a text nested too deep.
    class TNested
    {
    public:
        explicit TNested(TDataSetFilterParser &AParser) : FParser(AParser)
        {
            // Parentheses, NOT and minus signs share this one count, because each of them
            // re-enters the parser; the 101st level open at the same time fails.
            if (++FParser.FNesting > MaxNesting)
                FParser.Fail(QStringLiteral("the expression is nested more than %1 levels deep").arg(MaxNesting));
        }
        ~TNested() { --FParser.FNesting; }
        TNested(const TNested &) = delete;
        TNested &operator=(const TNested &) = delete;

    private:
        TDataSetFilterParser &FParser;
    };

    [[noreturn]] void Fail(const QString &AWhat) const
    {
        // The two-argument arg() fills both places in one pass, so a "%2" typed inside the filter
        // text is shown as it is and not replaced.
        throw EDatabaseError(QStringLiteral("Invalid filter expression \"%1\": %2").arg(FText, AWhat));
    }

    bool IsCondition(int ANode) const
    {
        // Relies on the order of TOp: Literal to Div are values, and everything from Eq on is a
        // condition. A new operation must be put on the right side of Eq.
        const TOp op = FNodes[size_t(ANode)].Op;
        return op >= TOp::Eq;
    }

    void SkipBlanks()
    {
        while (FPos < FText.size() && FText[FPos].isSpace())
            ++FPos;
    }

    // The keyword (letters only) at the cursor, consumed when it matches.
    bool Keyword(const char *AWord)
    {
        SkipBlanks();
        const QString word = QString::fromLatin1(AWord);
        if (FText.mid(FPos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // The character after the word decides. In "order = 1" the letters "or" match but the name
        // goes on, so the word is refused and the cursor stays in front of it.
        const qsizetype end = FPos + word.size();
        if (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == QLatin1Char('_')))
            return false;
        FPos = end;
        return true;
    }

    // Matches a prefix without looking at what follows, so a caller whose symbols start alike must
    // try the longer one first.
    bool Symbol(const char *ASymbol)
    {
        SkipBlanks();
        const QString s = QString::fromLatin1(ASymbol);
        if (!FText.mid(FPos, s.size()).startsWith(s))
            return false;
        FPos += s.size();
        return true;
    }

    int Add(TOp AOp, int AA = -1, int AB = -1)
    {
        TNode n;
        n.Op = AOp;
        n.A = AA;
        n.B = AB;
        // A leaf has depth 1 and an operation one more than its deeper child. In a + b + c the
        // second sum has the first as its left child, so the depths run 2, 3; a long chain without
        // any parentheses therefore still recurses deeply in Test and Eval, which this limit
        // bounds.
        int depth = 1;
        for (const int child : {AA, AB})
            if (child >= 0)
                depth = std::max(depth, FDepths[size_t(child)] + 1);
        if (depth > MaxDepth)
            Fail(QStringLiteral("the expression has more than %1 operations in a row").arg(MaxDepth));
        // Both vectors grow together because FDepths is read by node index. The push may move the
        // nodes, so callers keep indexes, not references, across a call of Add.
        FNodes.push_back(n);
        FDepths.push_back(depth);
        return int(FNodes.size()) - 1;
    }

    // Each operand is a whole ParseAnd, so AND binds tighter: X or Y and Z groups as X or (Y and
    // Z). Operands are checked here, while compiling, so that Test does not meet a bare value
    // below OR; AND and NOT do the same.
    int ParseOr()
    {
        int left = ParseAnd();
        while (Keyword("or")) {
            const int right = ParseAnd();
            if (!IsCondition(left) || !IsCondition(right))
                Fail(QStringLiteral("OR needs two conditions"));
            left = Add(TOp::Or, left, right);
        }
        return left;
    }

    int ParseAnd()
    {
        int left = ParseUnary();
        while (Keyword("and")) {
            const int right = ParseUnary();
            if (!IsCondition(left) || !IsCondition(right))
                Fail(QStringLiteral("AND needs two conditions"));
            left = Add(TOp::And, left, right);
        }
        return left;
    }

    // NOT takes in a whole comparison but stops before AND: not VAL = 1 and QTY = 2 means (not VAL
    // = 1) and QTY = 2.
    int ParseUnary()
    {
        if (Keyword("not")) {
            const TNested nested(*this);
            const int inner = ParseUnary();
            if (!IsCondition(inner))
                Fail(QStringLiteral("NOT needs a condition"));
            return Add(TOp::Not, inner);
        }
        return ParseCompare();
    }

    int ParseCompare()
    {
        const int left = ParseSum();
        // The left side may be any sum, so VAL / QTY is null is accepted and also holds when the
        // division has no finite result.
        if (Keyword("is")) {
            const bool negate = Keyword("not");
            if (!Keyword("null"))
                Fail(QStringLiteral("IS must be followed by NULL or NOT NULL"));
            return Add(negate ? TOp::NotNull : TOp::IsNull, left);
        }
        // Two-character operators come before their one-character beginnings. If "<" were tried
        // first, "<=" would match it and the "=" left over would be refused as the start of a
        // value.
        static const struct
        {
            const char *Text;
            TOp Op;
        } ops[] = {{"<>", TOp::Ne}, {"!=", TOp::Ne}, {"<=", TOp::Le}, {">=", TOp::Ge},
                   {"=", TOp::Eq},  {"<", TOp::Lt},  {">", TOp::Gt}};
        for (const auto &o : ops)
            if (Symbol(o.Text)) {
                const int right = ParseSum();
                if (IsCondition(left) || IsCondition(right))
                    Fail(QStringLiteral("a comparison needs two values"));
                // The literal may stand on either side, so both orders are tried; the call that
                // finds no field and text literal in its places changes nothing.
                MatchLiteralToField(left, right);
                MatchLiteralToField(right, left);
                return Add(o.Op, left, right);
            }
        return left;
    }

    // A text literal compared with a number field is read as a number once.
    void MatchLiteralToField(int AField, int ALiteral)
    {
        const TNode &f = FNodes[size_t(AField)];
        TNode &l = FNodes[size_t(ALiteral)];
        // Only a field directly against a text literal qualifies. VAL = '2.5' becomes a number
        // comparison, while VAL + 0 = '2.5' keeps its text and is then false for every record.
        if (f.Op != TOp::Field || f.FieldIsText || l.Op != TOp::Literal || l.Value.Kind != TKind::Text)
            return;
        // Converting while compiling makes a bad literal an error at once instead of a filter that
        // silently matches nothing. Boolean fields count as numbers here, so comparing one with
        // 'true' fails too.
        bool ok = false;
        const double v = l.Value.Text.trimmed().toDouble(&ok);
        if (!ok)
            Fail(QStringLiteral("'%1' is not a number").arg(l.Value.Text));
        l.Value.Kind = TKind::Number;
        l.Value.Number = v;
        l.Value.Text.clear();
    }

    // The loop makes the result so far the left operand, which groups from the left: 10 - 3 - 2 is
    // (10 - 3) - 2 = 5. ParseTerm does the same for * and / one level below, so 2 + 3 * 4 is 14.
    int ParseSum()
    {
        int left = ParseTerm();
        for (;;) {
            if (Symbol("+"))
                left = Add(TOp::Add, left, ParseTerm());
            else if (Symbol("-"))
                left = Add(TOp::Sub, left, ParseTerm());
            else
                return left;
        }
    }

    int ParseTerm()
    {
        int left = ParseFactor();
        for (;;) {
            if (Symbol("*"))
                left = Add(TOp::Mul, left, ParseFactor());
            else if (Symbol("/"))
                left = Add(TOp::Div, left, ParseFactor());
            else
                return left;
        }
    }

    int FieldNode(const QString &AName)
    {
        const int field = FDataSet.FindFieldIndex(AName.trimmed());
        if (field < 0)
            Fail(QStringLiteral("no field '%1'").arg(AName));
        const int n = Add(TOp::Field);
        FNodes[size_t(n)].Field = field;
        // Fields of any type other than the numeric ones and Boolean are read and compared as
        // text.
        FNodes[size_t(n)].FieldIsText = !kv::fieldtypes::Numbers.contains(FDataSet.FieldType(field))
                                        && FDataSet.FieldType(field) != TFieldType::ftBoolean;
        return n;
    }

    int ParseFactor()
    {
        SkipBlanks();
        if (FPos >= FText.size())
            Fail(QStringLiteral("a value is missing at the end"));
        // Blanks are already skipped, so a Symbol test that fails below leaves the cursor on this
        // same character and c stays valid.
        const QChar c = FText[FPos];
        if (Symbol("(")) {
            const TNested nested(*this);
            const int inner = ParseOr();
            if (!Symbol(")"))
                Fail(QStringLiteral("')' is missing"));
            return inner;
        }
        if (Symbol("-")) {
            const TNested nested(*this);
            // The sign takes a single factor, so -VAL * 2 is (-VAL) * 2.
            const int inner = ParseFactor();
            if (IsCondition(inner))
                Fail(QStringLiteral("'-' needs a value"));
            return Add(TOp::Neg, inner);
        }
        if (c == QLatin1Char('\'')) {
            // 'text' with '' for a quote.
            QString text;
            ++FPos;
            for (;;) {
                if (FPos >= FText.size())
                    Fail(QStringLiteral("a text is not closed"));
                if (FText[FPos] == QLatin1Char('\'')) {
                    // A doubled quote must be tested before the closing one: 'it''s' yields it's,
                    // where a plain search for the next quote would end the text after "it".
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                text += FText[FPos++];
            }
            const int n = Add(TOp::Literal);
            FNodes[size_t(n)].Value.Kind = TKind::Text;
            FNodes[size_t(n)].Value.Text = text;
            return n;
        }
        if (c == QLatin1Char('[')) {
            // The first ']' ends the name, so a name cannot contain one. Brackets allow names with
            // blanks, and names such as [null] that would otherwise be read as a keyword.
            const qsizetype end = FText.indexOf(QLatin1Char(']'), FPos + 1);
            if (end < 0)
                Fail(QStringLiteral("']' is missing"));
            const QString name = FText.mid(FPos + 1, end - FPos - 1);
            FPos = end + 1;
            return FieldNode(name);
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            qsizetype end = FPos;
            // A sign belongs to the number only right after an exponent letter: 1e-3 is taken
            // whole, while 1-3 stops after the 1 and leaves the minus to ParseSum. Something like
            // 1.2.3 is also taken whole and then refused by the conversion.
            while (end < FText.size()
                   && (FText[end].isDigit() || FText[end] == QLatin1Char('.') || FText[end] == QLatin1Char('e')
                       || FText[end] == QLatin1Char('E')
                       || ((FText[end] == QLatin1Char('+') || FText[end] == QLatin1Char('-')) && end > FPos
                           && (FText[end - 1] == QLatin1Char('e') || FText[end - 1] == QLatin1Char('E')))))
                ++end;
            bool ok = false;
            const double v = FText.mid(FPos, end - FPos).toDouble(&ok);
            if (!ok)
                Fail(QStringLiteral("'%1' is not a number").arg(FText.mid(FPos, end - FPos)));
            FPos = end;
            const int n = Add(TOp::Literal);
            FNodes[size_t(n)].Value.Kind = TKind::Number;
            FNodes[size_t(n)].Value.Number = v;
            return n;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = FPos;
            while (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == QLatin1Char('_')))
                ++end;
            const QString name = FText.mid(FPos, end - FPos);
            if (name.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) {
                FPos = end;
                // A new node holds a Null value by default, so nothing needs to be set. VAL = null
                // is accepted but false for every record; IS NULL is the test that finds nulls.
                return Add(TOp::Literal);
            }
            FPos = end;
            return FieldNode(name);
        }
        Fail(QStringLiteral("unexpected '%1'").arg(c));
    }

    const QString &FText;
    const TDataSet &FDataSet;
    std::vector<TNode> &FNodes;
    std::vector<int> FDepths; // of each node, the longest way down from it
    qsizetype FPos = 0;
    int FNesting = 0;
};

void TDataSetFilter::Compile(const QString &AText, const TDataSet &ADataSet)
{
    // The nodes are built aside and moved in only after parsing succeeds, so a text that raises an
    // error leaves the previous filter in force.
    std::vector<TNode> nodes;
    int root = -1;
    if (!AText.trimmed().isEmpty()) {
        TDataSetFilterParser parser(AText, ADataSet, nodes);
        root = parser.Parse();
    }
    FText = AText;
    FNodes = std::move(nodes);
    FRoot = root;
}

void TDataSetFilter::Clear()
{
    FText.clear();
    FNodes.clear();
    // The root is an index into FNodes, so it must be reset together with them; -1 is what marks
    // the empty filter.
    FRoot = -1;
}

bool TDataSetFilter::Matches(const TDataSet &ADataSet) const
{
    return FRoot < 0 || Test(FRoot, ADataSet);
}

void TDataSetFilter::Eval(int ANode, const TDataSet &ADataSet, TValue &AOut) const
{
    // Kind alone tells which member of AOut counts. The others may keep leftovers from an earlier
    // step, so read Number or Text only after checking Kind.
    const TNode &n = FNodes[size_t(ANode)];
    using K = TValue::TKind;
    switch (n.Op) {
    case TOp::Literal: AOut = n.Value; return;
    case TOp::Field:
        if (ADataSet.IsNull(n.Field)) {
            AOut.Kind = K::Null;
        } else if (n.FieldIsText) {
            AOut.Kind = K::Text;
            AOut.Text = ADataSet.AsString(n.Field);
        } else {
            AOut.Kind = K::Number;
            AOut.Number = ADataSet.AsFloat(n.Field);
        }
        return;
    case TOp::Neg:
        Eval(n.A, ADataSet, AOut);
        if (AOut.Kind != K::Number)
            AOut.Kind = K::Null;
        AOut.Number = -AOut.Number;
        return;
    case TOp::Add:
    case TOp::Sub:
    case TOp::Mul:
    case TOp::Div: {
        // The left operand is computed straight into AOut and only the right one needs its own
        // value. Two texts can be added, which joins them; any other mix with a text or a null
        // gives null.
        TValue b;
        Eval(n.A, ADataSet, AOut);
        Eval(n.B, ADataSet, b);
        if (AOut.Kind == K::Text && b.Kind == K::Text && n.Op == TOp::Add) {
            AOut.Text += b.Text;
            return;
        }
        if (AOut.Kind != K::Number || b.Kind != K::Number) {
            AOut.Kind = K::Null;
            return;
        }
        const double x = AOut.Number, y = b.Number;
        AOut.Number = n.Op == TOp::Add ? x + y : n.Op == TOp::Sub ? x - y : n.Op == TOp::Mul ? x * y : x / y;
        // Division by zero yields an infinity or NaN and ends up as null here, as does an
        // overflow. With QTY = 0, VAL / QTY > 1 is therefore false.
        if (!std::isfinite(AOut.Number))
            AOut.Kind = K::Null;
        return;
    }
    default:
        // A condition used in arithmetic counts as 1 or 0, so (VAL = 1) + (QTY = 2) >= 1 holds
        // when at least one is true. Test handles each of these operations itself, so the two
        // methods cannot call each other endlessly on one node.
        AOut.Kind = K::Number;
        AOut.Number = Test(ANode, ADataSet) ? 1 : 0;
        return;
    }
}

bool TDataSetFilter::Test(int ANode, const TDataSet &ADataSet) const
{
    const TNode &n = FNodes[size_t(ANode)];
    using K = TValue::TKind;
    switch (n.Op) {
    case TOp::And: return Test(n.A, ADataSet) && Test(n.B, ADataSet);
    case TOp::Or: return Test(n.A, ADataSet) || Test(n.B, ADataSet);
    // Logic has two values, not three: with VAL null, VAL = 1 is false and not (VAL = 1) is true.
    case TOp::Not: return !Test(n.A, ADataSet);
    case TOp::IsNull:
    case TOp::NotNull: {
        TValue v;
        Eval(n.A, ADataSet, v);
        // For IS NOT NULL on a filled field both sides are false, and so equal, which gives true.
        return (v.Kind == K::Null) == (n.Op == TOp::IsNull);
    }
    case TOp::Eq:
    case TOp::Ne:
    case TOp::Lt:
    case TOp::Gt:
    case TOp::Le:
    case TOp::Ge: {
        TValue a, b;
        Eval(n.A, ADataSet, a);
        Eval(n.B, ADataSet, b);
        // This covers <> as well: NAME <> 'Clay' does not take records whose NAME is null.
        if (a.Kind == K::Null || b.Kind == K::Null)
            return false;
        // Both kinds of operand are reduced to the sign of c. Texts compare by character code with
        // regard to case, so 'Clay' and 'clay' differ and 'a' sorts after 'B'.
        int c = 0;
        if (a.Kind == K::Number && b.Kind == K::Number)
            c = a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
        else if (a.Kind == K::Text && b.Kind == K::Text)
            c = a.Text.compare(b.Text);
        else
            return false; // a number and a text never compare
        switch (n.Op) {
        case TOp::Eq: return c == 0;
        case TOp::Ne: return c != 0;
        case TOp::Lt: return c < 0;
        case TOp::Gt: return c > 0;
        case TOp::Le: return c <= 0;
        default: return c >= 0;
        }
    }
    default: {
        // A bare value is no condition; the parser refuses it.
        return false;
    }
    }
}
