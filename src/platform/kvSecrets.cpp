#include "kvSecrets.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace {

// The names of secrets, as a pattern for a whole key or element name.
const QString &SecretNamePattern()
{
    static const QString p = QStringLiteral("(?:jet\\s+oledb:(?:new\\s+)?database\\s+password|[\\w.-]*(?:passw|pwd|"
                                            "passcode|secret|token|credential|api_?key)"
                                            "[\\w.-]*|pw|key)");
    return p;
}

// One secret found: the text from Begin to End is replaced by Strip (or,
// when masking, the value from ValueBegin to ValueEnd by "***").
struct TSecretSpan
{
    qsizetype Begin, End, ValueBegin, ValueEnd;
    QString Strip;
};

// The syntax of the "key=value" pairs a secret key stands in.
enum class TPairSyntax {
    AddressParameter, // "?key=value&key=value#fragment": no quoting
    Semicolons,       // "Key=Value;": "{...}" (ODBC, "}}" one brace), "..." or '...' (ADO, doubled one quote)
    Blanks,           // libpq's "key=value key=value": '...' with backslash escapes, backslash escapes outside too
};

// Where the value of a key that starts at AValue ends. A quote opens a quoted
// value only at the value's start and only where the syntax has one; what
// follows its closing quote up to the pair's separator still belongs to the
// value (no separator, no end: the text is no well-formed pair then, and its
// tail may be the secret). In an address's parameters a value ends at "&",
// "#" or a blank; with ";" at the next ";"; in libpq's pairs at a blank before
// the next "key=" pair. Every syntax ends a value at a line's end.
qsizetype ValueEnd(const QString &AText, qsizetype AValue, TPairSyntax ASyntax)
{
    const qsizetype n = AText.size();
    qsizetype i = AValue;
    if (i < n && ASyntax == TPairSyntax::Semicolons && (AText[i] == u'{' || AText[i] == u'"' || AText[i] == u'\'')) {
        const QChar close = AText[i] == u'{' ? QChar(u'}') : AText[i];
        for (++i; i < n; ++i) {
            if (AText[i] != close)
                continue;
            if (i + 1 < n && AText[i + 1] == close) { // a doubled closing character is one of them
                ++i;
                continue;
            }
            break;
        }
        if (i >= n)
            return n;
        ++i;
    } else if (i < n && ASyntax == TPairSyntax::Blanks && AText[i] == u'\'') {
        for (++i; i < n && AText[i] != u'\''; ++i) {
            if (AText[i] == u'\\')
                ++i;
        }
        if (i >= n)
            return n;
        ++i;
    }
    static const QRegularExpression nextPair(QStringLiteral("\\s+[\\w.:-]+\\s*="));
    for (; i < n; ++i) {
        const QChar c = AText[i];
        if (c == u'\n' || c == u'\r')
            return i;
        switch (ASyntax) {
        case TPairSyntax::AddressParameter:
            if (c == u'&' || c == u'#' || c.isSpace())
                return i;
            break;
        case TPairSyntax::Semicolons:
            if (c == u';')
                return i;
            break;
        case TPairSyntax::Blanks:
            if (c == u'\\' && i + 1 < n && AText[i + 1] != u'\n' && AText[i + 1] != u'\r')
                ++i;
            else if (c.isSpace()
                     && nextPair
                            .match(AText, i, QRegularExpression::NormalMatch,
                                   QRegularExpression::AnchorAtOffsetMatchOption)
                            .hasMatch())
                return i;
            break;
        }
    }
    return n;
}

std::vector<TSecretSpan> FindSecrets(const QString &AText)
{
    std::vector<TSecretSpan> spans;
    // The password of an address's "user:password@" part (up to the authority's last "@", as address
    // parsers read it: a password may hold an "@" of its own).
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#@\\s:]*):([^/?#\\s]*)@"));
    for (auto it = userInfo.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans.push_back(
            {m.capturedStart(0), m.capturedEnd(0), m.capturedStart(2), m.capturedEnd(2), m.captured(1) + u'@'});
    }
    // An element named like a secret: its text, CDATA sections included.
    static const QRegularExpression element(
        QStringLiteral("<(") + SecretNamePattern()
            + QStringLiteral(")(\\s[^<>]*)?>((?:[^<]|<!\\[CDATA\\[[\\s\\S]*?\\]\\]>)*)</\\1\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = element.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans.push_back({m.capturedStart(3), m.capturedEnd(3), m.capturedStart(3), m.capturedEnd(3), QString()});
    }
    // A key named like a secret and its value.
    static const QRegularExpression key(QStringLiteral("(?<![\\w.-])(") + SecretNamePattern()
                                            + QStringLiteral(")\\s*=\\s*"),
                                        QRegularExpression::CaseInsensitiveOption);
    const bool semicolons = AText.contains(u';');
    for (auto it = key.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype begin = m.capturedStart(1), value = m.capturedEnd(0);
        const bool inQuery = begin > 0 && (AText[begin - 1] == u'?' || AText[begin - 1] == u'&');
        const TPairSyntax syntax = inQuery      ? TPairSyntax::AddressParameter
                                   : semicolons ? TPairSyntax::Semicolons
                                                : TPairSyntax::Blanks;
        const qsizetype end = ValueEnd(AText, value, syntax);
        // Stripped with the separator after it (or, at the end, an address parameter's before it).
        qsizetype stripBegin = begin, stripEnd = end;
        if (end < AText.size() && (AText[end] == u';' || (inQuery && AText[end] == u'&')))
            ++stripEnd;
        else if (end < AText.size() && !semicolons && !inQuery && AText[end].isSpace())
            ++stripEnd;
        else if (inQuery && AText[begin - 1] == u'&')
            --stripBegin;
        spans.push_back({stripBegin, stripEnd, value, end, QString()});
    }
    return spans;
}

QString ReplaceSecrets(const QString &AText, bool AMask)
{
    std::vector<TSecretSpan> spans = FindSecrets(AText);
    if (spans.empty())
        return AText;
    std::sort(spans.begin(), spans.end(), [](const TSecretSpan &A, const TSecretSpan &B) { return A.Begin < B.Begin; });
    QString out;
    out.reserve(AText.size());
    qsizetype at = 0;
    for (const TSecretSpan &s : spans) {
        const qsizetype from = AMask ? s.ValueBegin : s.Begin;
        const qsizetype to = AMask ? s.ValueEnd : s.End;
        if (from < at)
            continue; // inside a secret already replaced
        out += QStringView(AText).mid(at, from - at);
        if (AMask)
            out += to > from ? QStringLiteral("***") : QString();
        else
            out += s.Strip;
        at = to;
    }
    out += QStringView(AText).mid(at);
    return out;
}

} // namespace

namespace kv {

bool IsSecretName(const QString &AName)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(SecretNamePattern()),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(AName.trimmed()).hasMatch();
}

QString StripSecrets(const QString &AText)
{
    return ReplaceSecrets(AText, false);
}

QString MaskSecrets(const QString &AText)
{
    return ReplaceSecrets(AText, true);
}

} // namespace kv
