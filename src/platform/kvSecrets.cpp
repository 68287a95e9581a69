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

// Where the unquoted value of a key that starts at AValue ends. A value in
// braces or quotes ends with them; in an address's parameters at "&" or "#";
// in a text with ";" at the next ";"; otherwise (libpq's blank-separated
// pairs) at a blank before the next "key=" pair.
qsizetype ValueEnd(const QString &AText, qsizetype AValue, bool AInQuery, bool ASemicolons)
{
    const qsizetype n = AText.size();
    if (AValue < n && (AText[AValue] == u'{' || AText[AValue] == u'"' || AText[AValue] == u'\'')) {
        const QChar close = AText[AValue] == u'{' ? QChar(u'}') : AText[AValue];
        for (qsizetype i = AValue + 1; i < n; ++i) {
            if (AText[i] == u'\\' && close != u'}') {
                ++i;
                continue;
            }
            if (AText[i] == close) {
                if (i + 1 < n && AText[i + 1] == close) { // a doubled closing character is one of them
                    ++i;
                    continue;
                }
                return i + 1;
            }
        }
        return n;
    }
    static const QRegularExpression nextPair(QStringLiteral("\\s+[\\w.:-]+\\s*="));
    for (qsizetype i = AValue; i < n; ++i) {
        const QChar c = AText[i];
        if (c == u'\n' || c == u'\r')
            return i;
        if (AInQuery) {
            if (c == u'&' || c == u'#' || c.isSpace())
                return i;
        } else if (ASemicolons) {
            if (c == u';')
                return i;
        } else if (c.isSpace()
                   && nextPair
                          .match(AText, i, QRegularExpression::NormalMatch,
                                 QRegularExpression::AnchorAtOffsetMatchOption)
                          .hasMatch()) {
            return i;
        }
    }
    return n;
}

std::vector<TSecretSpan> FindSecrets(const QString &AText)
{
    std::vector<TSecretSpan> spans;
    // The password of an address's "user:password@" part.
    static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/?#@\\s:]*):([^/?#@\\s]*)@"));
    for (auto it = userInfo.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        spans.push_back(
            {m.capturedStart(0), m.capturedEnd(0), m.capturedStart(2), m.capturedEnd(2), m.captured(1) + u'@'});
    }
    // An element named like a secret: its text.
    static const QRegularExpression element(QStringLiteral("<(") + SecretNamePattern()
                                                + QStringLiteral(")(\\s[^<>]*)?>([^<]*)</\\1\\s*>"),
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
        const qsizetype end = ValueEnd(AText, value, inQuery, semicolons);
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
