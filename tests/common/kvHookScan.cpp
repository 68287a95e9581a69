/*
 * Finds the std::function hooks of the program by reading its sources as text, without a compiler,
 * and notes where each is declared, set and used and where the code gets by without it. The
 * constructor does all the work in stages that build on one another: files are blanked, includes
 * and aliases resolved, classes, bodies, members and types collected, and then each identifier
 * that names a hook is classified. Positions are offsets into the blanked text, which keeps the
 * length and lines of the raw one. Where a type cannot be told, a site counts for all candidate
 * classes the file sees.
 */
#include "kvHookScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kvhooks {

namespace {

using TPos = std::size_t;
// Stands for "not found" in the position helpers. It is the largest TPos, so adding 1 wraps to 0,
// and calls such as IdentBefore(T, LastBefore(T, P) + 1) count on that: with nothing before P they
// ask for the identifier that ends at 0 and get an empty string.
constexpr TPos npos = std::string::npos;

bool IsIdentStart(char C)
{
    // The cast matters for bytes above 127, as in UTF-8 text: passed as negative values they would
    // be undefined behaviour in isalpha.
    return std::isalpha(static_cast<unsigned char>(C)) || C == '_';
}

bool IsIdentChar(char C)
{
    // Digits count here but not in IsIdentStart. The scans below start a word only at an
    // IsIdentStart character with no IsIdentChar before it, so the "e5" in "1e5" is not taken for
    // a name.
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

bool IsSpace(char C)
{
    return std::isspace(static_cast<unsigned char>(C)) != 0;
}

// The text with the contents of comments and of string and character
// literals blanked (the quotes stay), so that positions and lines are kept.
std::string Blanked(const std::string &S)
{
    // Decisions are made on S, which stays as it is; only the copy r is blanked. Reading from r
    // instead would lose the quotes and escapes of text already passed.
    std::string r = S;
    const TPos n = S.size();
    // Blanks the half-open range from A to B. Newlines are left in place because TFile::Line
    // counts them, and the bound on r.size() covers ranges that reach past an unfinished literal.
    auto blank = [&r](TPos A, TPos B) {
        for (TPos k = A; k < B && k < r.size(); ++k)
            if (r[k] != '\n')
                r[k] = ' ';
    };
    TPos i = 0;
    while (i < n) {
        const char c = S[i];
        if (c == '/' && i + 1 < n && S[i + 1] == '/') {
            TPos j = S.find('\n', i);
            j = j == npos ? n : j;
            blank(i, j);
            i = j;
        } else if (c == '/' && i + 1 < n && S[i + 1] == '*') {
            TPos j = S.find("*/", i + 2);
            j = j == npos ? n : j + 2;
            blank(i, j);
            i = j;
        } else if (c == '"') {
            // A raw string ends only at its own delimiter, not at the next quote. For R"x(a"b)x"
            // the closing text is )x" and the quote after the a is passed over. The range blanked
            // stops one short of the end, so that the closing quote stays like the opening one.
            if (i > 0 && S[i - 1] == 'R') {
                const TPos open = S.find('(', i);
                if (open == npos) {
                    ++i;
                    continue;
                }
                const std::string close = ")" + S.substr(i + 1, open - i - 1) + "\"";
                const TPos end = S.find(close, open);
                const TPos stop = end == npos ? n : end + close.size();
                blank(i + 1, stop - 1);
                i = stop;
                continue;
            }
            TPos j = i + 1;
            // An escape moves on by two characters, so a quote after a backslash does not end the
            // literal. A newline does end it: an unmatched quote can spoil only its own line and
            // not the rest of the file. After a backslash at the very end j may be n + 1, hence
            // the min below.
            while (j < n && S[j] != '"' && S[j] != '\n') {
                if (S[j] == '\\')
                    ++j;
                ++j;
            }
            blank(i + 1, std::min(j, n));
            i = j + 1;
        } else if (c == '\'') {
            // A digit separator (1'000) is no literal.
            if (i > 0 && std::isalnum(static_cast<unsigned char>(S[i - 1]))) {
                ++i;
                continue;
            }
            TPos j = i + 1;
            while (j < n && S[j] != '\'' && S[j] != '\n') {
                if (S[j] == '\\')
                    ++j;
                ++j;
            }
            blank(i + 1, std::min(j, n));
            i = j + 1;
        } else {
            ++i;
        }
    }
    return r;
}

TPos SkipSpaces(const std::string &T, TPos P)
{
    // A P at or past the end comes back unchanged, so the result can be T.size() or npos; callers
    // compare it with the size before they rely on the character there.
    while (P < T.size() && IsSpace(T[P]))
        ++P;
    return P;
}

// The last character before P that is no space; npos when none.
TPos LastBefore(const std::string &T, TPos P)
{
    // Looks strictly before P and gives the index of the character itself. Code that wants the
    // exclusive end of a word there, as IdentBefore does, has to add 1. P may be T.size() but not
    // npos.
    while (P > 0) {
        --P;
        if (!IsSpace(T[P]))
            return P;
    }
    return npos;
}

TPos IdentEnd(const std::string &T, TPos P)
{
    while (P < T.size() && IsIdentChar(T[P]))
        ++P;
    return P;
}

// The identifier that ends at E (exclusive), or empty.
std::string IdentBefore(const std::string &T, TPos E, TPos *AStart = nullptr)
{
    TPos s = E;
    while (s > 0 && IsIdentChar(T[s - 1]))
        --s;
    // Set even when the result is empty, so a caller that ignores the returned name still has a
    // position to go on from: E itself when no identifier character stands before it, or the first
    // digit of something like 1000.
    if (AStart)
        *AStart = s;
    if (s == E || !IsIdentStart(T[s]))
        return {};
    return T.substr(s, E - s);
}

// The index of the bracket that closes the one at P (which is AOpen).
TPos Closing(const std::string &T, TPos P, char AOpen, char AClose)
{
    // Only the two given characters are counted; quotes need no care because literals are blank by
    // now. In "(a(b)c)" from 0 the depth runs 1, 2, 1, 0 and the answer is 6. The text at P has to
    // be the opening bracket, or a later pair would be matched.
    int depth = 0;
    for (TPos i = P; i < T.size(); ++i) {
        if (T[i] == AOpen)
            ++depth;
        else if (T[i] == AClose && --depth == 0)
            return i;
    }
    return npos;
}

// The index of the bracket that opens the one that closes at P.
TPos Opening(const std::string &T, TPos P, char AOpen, char AClose)
{
    int depth = 0;
    // The test takes i down before the body runs, so the loop visits P first and 0 last and stops
    // there, although TPos is unsigned.
    for (TPos i = P + 1; i-- > 0;) {
        if (T[i] == AClose)
            ++depth;
        else if (T[i] == AOpen && --depth == 0)
            return i;
    }
    return npos;
}

// Closes a template argument list opened at P ('<'), over nested brackets.
TPos ClosingAngle(const std::string &T, TPos P)
{
    // Angle brackets inside parentheses are left out of the count, so in
    // "<void(std::vector<int>)>" only the first '<' and the last '>' matter. The '>' of an arrow
    // is no bracket. A semicolon or brace means that the '<' was a comparison, and the search
    // gives up.
    int angle = 0, paren = 0;
    for (TPos i = P; i < T.size(); ++i) {
        const char c = T[i];
        if (c == '(')
            ++paren;
        else if (c == ')')
            --paren;
        else if (c == '<' && paren == 0)
            ++angle;
        else if (c == '>' && paren == 0 && !(i > 0 && T[i - 1] == '-')) {
            if (--angle == 0)
                return i;
        } else if (c == ';' || c == '{' || c == '}')
            return npos;
    }
    return npos;
}

// Reads the tokens of ASeq at P, spaces between them allowed; the position
// after the last one, or npos.
TPos Expect(const std::string &T, TPos P, std::initializer_list<const char *> ASeq)
{
    // P must be a position in the text or its end: std::string::compare throws for npos, so
    // callers test a result before they pass it on. A failure at any token gives npos and no hint
    // of how far the match went.
    for (const char *tok : ASeq) {
        P = SkipSpaces(T, P);
        const std::size_t len = std::char_traits<char>::length(tok);
        if (T.compare(P, len, tok) != 0)
            return npos;
        // A token that ends in an identifier character has to be a whole word: "new" matches in
        // "new TFoo" but not in "newValue". Tokens such as "::" or "(" may touch what follows.
        if (IsIdentChar(tok[len - 1]) && P + len < T.size() && IsIdentChar(T[P + len]))
            return npos;
        P += len;
    }
    return P;
}

const std::unordered_set<std::string> &Keywords()
{
    // Words that can stand where a type or function name is expected without being one. The set
    // keeps "if (" from being read as a method, "return X" from being read as a declaration of X,
    // and a bracket after such a word from being read as a call. A missing word shows up as a
    // false declaration or method.
    static const std::unordered_set<std::string> k{
        "return",    "else",          "case",     "throw",    "co_return", "do",       "not",    "and",    "or",
        "delete",    "new",           "sizeof",   "if",       "while",     "for",      "switch", "catch",  "decltype",
        "const",     "constexpr",     "noexcept", "operator", "typename",  "template", "using",  "public", "private",
        "protected", "static_assert", "alignof",  "co_await", "co_yield",  "goto"};
    return k;
}

struct TFile
{
    QString Rel;
    // The blanked text, which all searches use. The include names are gone from it, so Read takes
    // them from the raw bytes first.
    std::string T;
    bool Test = false;
    std::vector<TPos> Lines;           // where each line begins
    std::vector<std::string> Includes; // the quoted includes

    // upper_bound passes all line starts up to and including P, so the distance is the line number
    // counted from 1. With lines that begin at 0, 10 and 25, position 9 gives 1 and position 10
    // gives 2.
    int Line(TPos P) const { return int(std::upper_bound(Lines.begin(), Lines.end(), P) - Lines.begin()); }
    QString At(TPos P) const { return Rel + QLatin1Char(':') + QString::number(Line(P)); }
};

struct TClass
{
    std::string Name;
    int File = 0;
    // The positions of the two braces. Close is the size of the text when the closing brace is
    // missing, so loops over a class run up to Close and must not count on a brace there.
    TPos Open = 0, Close = 0;
    // Bare names, without namespace, access word or template arguments. They are looked up by name
    // in ClassesByName, so a base that is not among the scanned classes leads nowhere.
    std::vector<std::string> Bases;
};

// A function body: its class (empty for a free function), its name and, for
// a constructor, the span of its member initialisers.
struct TBody
{
    TPos Open = 0, Close = 0;
    std::string Class, Method;
    // Both stay npos unless an initialiser list was found; InitEnd then equals Open. Code that
    // asks whether a position is in the list tests InitBegin against npos first.
    TPos InitBegin = npos, InitEnd = npos;
    TPos Signature = 0; // where the name begins
};

struct TMember
{
    std::string Class, Name;
    int File = 0;
    TPos Pos = 0;
    // True when the declaration itself gives the hook something to call. Such a hook counts as set
    // by the program even if nothing assigns it later.
    bool Default = false;
};

// How a place in the code touches a hook. skUse reads or calls it; skAssign and skInit give it a
// value there and then; skAssignParam stores what looks like a parameter, which sets the hook only
// if program code calls the method around it; skReset empties it and is dropped, being neither a
// use nor a setting.
enum class TSiteKind { skUse, skAssign, skAssignParam, skInit, skReset };

} // namespace

struct THookScan::TImpl
{
    // The int file numbers in the other tables are indexes into this vector, as the class numbers
    // are into Classes and the member numbers into Members. None of the three may be sorted or
    // shortened once the stages that store such numbers have run.
    std::vector<TFile> Files;
    std::unordered_set<std::string> Aliases;
    std::vector<TClass> Classes;
    // One name can lead to several classes, since different files may declare classes of the same
    // name. Lookups by name then take them together, for example all their bases in Ancestors.
    std::unordered_map<std::string, std::vector<int>> ClassesByName;
    std::vector<std::vector<int>> ClassesInFile;
    std::vector<std::vector<TBody>> Bodies; // per file, by opening brace
    std::vector<TMember> Members;
    std::unordered_map<std::string, std::vector<int>> MembersByName;
    // Field name -> its class type, by class, and over all classes when the
    // name has one type wherever it is declared (empty when it has more).
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> ClassFields;
    std::unordered_map<std::string, std::string> FieldTypes;
    std::unordered_map<std::string, std::string> ReturnTypes; // function name -> the class it returns
    std::unordered_map<std::string, int> CallCounts;          // method name -> program calls
    std::vector<std::vector<int>> IncludedFiles;              // per file, the files it includes
    // An empty row means not worked out yet; Sees fills it at the first question about that file.
    // As this happens in a const method, two threads must not share a scan that is still being
    // built.
    mutable std::vector<std::vector<bool>> Visible;           // per file, the files it sees (lazy)

    void ResolveIncludes();
    // The file sees the declarations of the other one (it is the same file
    // or includes it, directly or through other includes).
    bool Sees(int AFile, int ADeclaredIn) const;

    void Read(const QString &ABase, const QStringList &ARoots, bool ATest);
    void FindAliases();
    void FindClasses();
    void FindBodies();
    void FindMembers();
    void FindTypes();
    TPos HookTypeEnd(const std::string &T, TPos P) const;
    std::vector<std::string> Ancestors(const std::string &AClass) const;
    const TBody *BodyAt(int AFile, TPos P) const;
    std::string ClassAt(int AFile, TPos P) const;
    std::string VariableType(int AFile, TPos P, const std::string &AName) const;
    std::string ReceiverType(int AFile, TPos P, const std::string &AReceiver) const;
    // The declaring classes a site of AName refers to: all of them when the
    // receiver's type is unknown, none when it is another class.
    std::vector<std::string> Refers(int AFile, TPos P, const std::string &AReceiver,
                                    const std::vector<std::string> &ADeclaring) const;
    int ProgramCalls(const std::string &AMethod);
    bool IsCall(const std::string &T, TPos AStart, TPos AEnd, bool AAllowQualified) const;
    bool DeclarationBefore(const std::string &T, TPos AStart) const;
    // A function of that name whose parameter of that index is only called
    // behind a branch that does the work another way when it is empty.
    bool ParameterHasFallback(const std::string &AFunction, int AIndex);
    // Answers already found, by function name and argument index. Each new one costs a search
    // through all program files.
    std::map<std::pair<std::string, int>, bool> ParameterFallbacks;
    bool ArgumentWithFallback(const std::string &T, TPos AStart, TPos AEnd);
};

void THookScan::TImpl::Read(const QString &ABase, const QStringList &ARoots, bool ATest)
{
    const QDir base(ABase);
    for (const QString &root : ARoots) {
        QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        // The iterator gives files in no fixed order. Sorting makes file numbers, and with them
        // the order of the sites in the results, the same on each run and machine.
        paths.sort();
        for (const QString &path : paths) {
            QFile f(path);
            // A file that cannot be opened is left out without a message; its hooks and sites are
            // then missing from the result, and FileCount does not count it.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            TFile file;
            file.Rel = base.relativeFilePath(path);
            const std::string raw = f.readAll().toStdString();
            // The 8 is the length of "#include". Only names in quotes are kept: those in angle
            // brackets belong to libraries, whose headers the scan does not follow.
            for (TPos p = raw.find("#include"); p != npos; p = raw.find("#include", p + 8)) {
                const TPos q = SkipSpaces(raw, p + 8);
                if (q < raw.size() && raw[q] == '"') {
                    const TPos e = raw.find('"', q + 1);
                    if (e != npos)
                        file.Includes.push_back(raw.substr(q + 1, e - q - 1));
                }
            }
            file.T = Blanked(raw);
            file.Test = ATest;
            file.Lines.push_back(0);
            for (TPos i = 0; i < file.T.size(); ++i)
                if (file.T[i] == '\n')
                    file.Lines.push_back(i + 1);
            Files.push_back(std::move(file));
        }
    }
}

void THookScan::TImpl::ResolveIncludes()
{
    std::unordered_map<std::string, std::vector<int>> byName;
    for (int fi = 0; fi < int(Files.size()); ++fi) {
        const std::string rel = Files[fi].Rel.toStdString();
        const TPos slash = rel.rfind('/');
        // Keyed by the bare file name, so that an include finds its few candidates at once. Files
        // of the same name in different folders share a key and are told apart below.
        byName[slash == npos ? rel : rel.substr(slash + 1)].push_back(fi);
    }
    IncludedFiles.assign(Files.size(), {});
    for (int fi = 0; fi < int(Files.size()); ++fi)
        for (const std::string &inc : Files[fi].Includes) {
            const TPos slash = inc.rfind('/');
            const auto it = byName.find(slash == npos ? inc : inc.substr(slash + 1));
            if (it == byName.end())
                continue;
            for (int target : it->second) {
                const std::string rel = Files[target].Rel.toStdString();
                // The file's path has to end in the text of the include: "common/TestUtils.h" fits
                // "tests/common/TestUtils.h" but not "tests/other/TestUtils.h". The include
                // folders of the build are not known here, so if several files fit, all of them
                // count as included.
                if (rel.size() >= inc.size() && rel.compare(rel.size() - inc.size(), inc.size(), inc) == 0)
                    IncludedFiles[fi].push_back(target);
            }
        }
    Visible.assign(Files.size(), {});
}

bool THookScan::TImpl::Sees(int AFile, int ADeclaredIn) const
{
    if (AFile == ADeclaredIn)
        return true;
    std::vector<bool> &seen = Visible[AFile];
    // The first question about a file walks its includes to the end and keeps the whole row. Files
    // already seen are not entered again, which also stops headers that include each other. The
    // row has one entry per file, so it cannot be empty afterwards.
    if (seen.empty()) {
        seen.assign(Files.size(), false);
        std::vector<int> stack{AFile};
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            if (seen[f])
                continue;
            seen[f] = true;
            for (int g : IncludedFiles[f])
                stack.push_back(g);
        }
    }
    return seen[ADeclaredIn];
}

void THookScan::TImpl::FindAliases()
{
    for (const TFile &f : Files) {
        const std::string &t = f.T;
        for (TPos p = t.find("using"); p != npos; p = t.find("using", p + 5)) {
            // "using" has to be a whole word; otherwise a name such as "musing" or "usingX" would
            // be read as the start of an alias.
            if ((p > 0 && IsIdentChar(t[p - 1])) || IsIdentChar(t[p + 5]))
                continue;
            TPos q = SkipSpaces(t, p + 5);
            const TPos e = IdentEnd(t, q);
            if (e == q)
                continue;
            const std::string name = t.substr(q, e - q);
            // Only a name given directly to std::function counts. "using TB = TA;" adds nothing
            // even if TA is a hook type, and "using namespace x" fails at the '='. Names are kept
            // without their class, so an alias made in one class is known under that name in all
            // files.
            if (Expect(t, e, {"=", "std", "::", "function", "<"}) != npos)
                Aliases.insert(name);
        }
    }
}

TPos THookScan::TImpl::HookTypeEnd(const std::string &T, TPos P) const
{
    // The one test of what counts as a hook type; members, setters and slots all go through it.
    // The result is the position after the type, where a name, a '&' or a closing bracket may
    // follow, or npos for any other type.
    const TPos f = Expect(T, P, {"std", "::", "function"});
    if (f != npos) {
        const TPos lt = SkipSpaces(T, f);
        if (lt >= T.size() || T[lt] != '<')
            return npos;
        const TPos gt = ClosingAngle(T, lt);
        return gt == npos ? npos : gt + 1;
    }
    // An alias, perhaps qualified by its class.
    TPos q = P;
    TPos e = IdentEnd(T, q);
    // In "TFoo::THook" the first round sees the "::" after TFoo and goes on; the last name alone
    // is looked up among the aliases. Text that starts with no identifier never enters the loop.
    while (e != q) {
        const std::string name = T.substr(q, e - q);
        const TPos colons = Expect(T, e, {"::"});
        if (colons == npos)
            return Aliases.count(name) ? e : npos;
        q = SkipSpaces(T, colons);
        e = IdentEnd(T, q);
    }
    return npos;
}

void THookScan::TImpl::FindClasses()
{
    for (int fi = 0; fi < int(Files.size()); ++fi) {
        const std::string &t = Files[fi].T;
        for (TPos p = 0; p < t.size();) {
            if (!IsIdentStart(t[p]) || (p > 0 && IsIdentChar(t[p - 1]))) {
                ++p;
                continue;
            }
            const TPos e = IdentEnd(t, p);
            // The length is compared first, so "classes" or "structure" does not pass for the
            // keyword.
            const bool keyword =
                (e - p == 5 && t.compare(p, 5, "class") == 0) || (e - p == 6 && t.compare(p, 6, "struct") == 0);
            if (!keyword) {
                p = e;
                continue;
            }
            const TPos before = LastBefore(t, p);
            if (before != npos && (t[before] == '<' || t[before] == ',' || t[before] == '('))
                ; // a template parameter
            else if (IdentBefore(t, before == npos ? 0 : before + 1) == "enum")
                ; // enum class
            else {
                TPos q = SkipSpaces(t, e);
                // An attribute such as [[nodiscard]] may stand between the keyword and the name.
                // If it is not closed, q moves to the end of the text and no name is found.
                if (t.compare(q, 2, "[[") == 0) {
                    const TPos close = t.find("]]", q);
                    q = close == npos ? t.size() : SkipSpaces(t, close + 2);
                }
                const TPos ne = IdentEnd(t, q);
                if (ne != q) {
                    TClass c;
                    c.Name = t.substr(q, ne - q);
                    c.File = fi;
                    TPos r = SkipSpaces(t, ne);
                    if (Expect(t, r, {"final"}) != npos)
                        r = SkipSpaces(t, Expect(t, r, {"final"}));
                    // A specialisation, "class TFoo<int>", is entered under the plain name TFoo,
                    // next to the general template.
                    if (r < t.size() && t[r] == '<') {
                        const TPos gt = ClosingAngle(t, r);
                        r = gt == npos ? r : SkipSpaces(t, gt + 1);
                    }
                    std::string bases;
                    // The ':' of a base list, not the "::" of a qualified name. The list runs to
                    // the first '{' or ';' outside angle brackets, and r then stands on that
                    // character for the test below.
                    if (r < t.size() && t[r] == ':' && t.compare(r, 2, "::") != 0) {
                        TPos b = r + 1;
                        int angle = 0;
                        while (b < t.size() && !(angle == 0 && (t[b] == '{' || t[b] == ';'))) {
                            if (t[b] == '<')
                                ++angle;
                            else if (t[b] == '>')
                                --angle;
                            ++b;
                        }
                        bases = t.substr(r + 1, b - r - 1);
                        r = b;
                    }
                    // A forward declaration ends in ';' and is passed over here. What is entered
                    // therefore always has a body to search.
                    if (r < t.size() && t[r] == '{') {
                        c.Open = r;
                        c.Close = Closing(t, r, '{', '}');
                        if (c.Close == npos)
                            c.Close = t.size();
                        int angle = 0;
                        std::string cur;
                        // Takes one entry of the base list and keeps the last identifier before
                        // any '<': "public ns::TBase<int>" gives TBase. The access words are
                        // tested because they would be the last identifier of an entry without a
                        // name.
                        auto take = [&c](std::string ABase) {
                            const TPos lt = ABase.find('<');
                            if (lt != npos)
                                ABase.erase(lt);
                            std::string last;
                            for (TPos i = 0; i < ABase.size();) {
                                if (IsIdentStart(ABase[i])) {
                                    const TPos ie = IdentEnd(ABase, i);
                                    last = ABase.substr(i, ie - i);
                                    i = ie;
                                } else
                                    ++i;
                            }
                            if (!last.empty() && last != "public" && last != "private" && last != "protected"
                                && last != "virtual")
                                c.Bases.push_back(last);
                        };
                        for (char ch : bases) {
                            if (ch == '<')
                                ++angle;
                            else if (ch == '>')
                                --angle;
                            // Only a comma outside angle brackets separates bases: "TA<int, bool>,
                            // TB" gives TA and TB and not three entries. No comma follows the last
                            // entry, which is why take is called once more after the loop.
                            if (ch == ',' && angle == 0) {
                                take(cur);
                                cur.clear();
                            } else
                                cur += ch;
                        }
                        take(cur);
                        ClassesByName[c.Name].push_back(int(Classes.size()));
                        Classes.push_back(std::move(c));
                    }
                }
            }
            // The scan goes on right after the keyword and not after the class, so that classes
            // nested in this one are found as well and get entries of their own.
            p = e;
        }
    }
}

// Skips what may stand between a function's parameter list and its body or
// initialisers (const, noexcept, override, a trailing return type).
static TPos AfterQualifiers(const std::string &T, TPos P)
{
    // Each round passes what it recognises and the loop ends with a round that moves nothing, so
    // the order of the words does not matter. "const && noexcept(true) override {" takes one '&'
    // per round and stops at the brace. What stands at the result tells the caller the rest: '{'
    // for a body, ':' for initialisers, anything else for a mere declaration.
    for (;;) {
        P = SkipSpaces(T, P);
        bool moved = false;
        for (const char *q : {"const", "noexcept", "override", "final", "volatile", "mutable"}) {
            const TPos e = Expect(T, P, {q});
            if (e != npos) {
                P = e;
                moved = true;
                const TPos s = SkipSpaces(T, P);
                if (s < T.size() && T[s] == '(' && std::string(q) == "noexcept") {
                    const TPos c = Closing(T, s, '(', ')');
                    P = c == npos ? s : c + 1;
                }
            }
        }
        if (P < T.size() && T[P] == '&') {
            ++P;
            moved = true;
        }
        if (T.compare(P, 2, "->") == 0) {
            TPos q = P + 2;
            // The return type is not read, only passed: everything up to the body or the end of
            // the declaration belongs to it.
            while (q < T.size() && T[q] != '{' && T[q] != ';')
                ++q;
            P = q;
            moved = true;
        }
        if (!moved)
            return P;
    }
}

// From a ':' after a constructor's parameters: the body's opening brace (a
// brace at the top level that follows a closing bracket), or npos.
static TPos BodyAfterInitialisers(const std::string &T, TPos AColon, TPos ALimit)
{
    // A brace after a name is an initialiser, a brace after a closing bracket is the body. In
    // "FA(x), FB{1} {" the first '{' follows FB and raises the depth to 1, the '}' brings it back
    // to 0, and the next '{' follows that '}' and is returned. A semicolon at depth 0 shows that
    // the ':' began no initialiser list.
    int depth = 0;
    for (TPos e = AColon + 1; e < ALimit; ++e) {
        const char ch = T[e];
        if (ch == '(' || ch == '[')
            ++depth;
        else if (ch == ')' || ch == ']')
            --depth;
        else if (ch == '{') {
            const TPos prev = LastBefore(T, e);
            if (depth == 0 && prev != npos && (T[prev] == ')' || T[prev] == '}'))
                return e;
            ++depth;
        } else if (ch == '}')
            --depth;
        else if (ch == ';' && depth == 0)
            return npos;
    }
    return npos;
}

void THookScan::TImpl::FindBodies()
{
    ClassesInFile.assign(Files.size(), {});
    for (int ci = 0; ci < int(Classes.size()); ++ci)
        ClassesInFile[Classes[ci].File].push_back(ci);
    Bodies.assign(Files.size(), {});
    for (int fi = 0; fi < int(Files.size()); ++fi) {
        const std::string &t = Files[fi].T;
        // Enters a body only if one follows the parameter list. The callers hand over whatever
        // looks like a name with brackets, so calls and pure declarations arrive here too and are
        // dropped without a result; the caller below compares the number of bodies to find out.
        auto add = [&](const std::string &AClass, const std::string &AMethod, TPos ANameAt, TPos AClose) {
            const TPos q = AfterQualifiers(t, AClose + 1);
            if (q >= t.size())
                return;
            TBody b;
            b.Class = AClass;
            b.Method = AMethod;
            b.Signature = ANameAt;
            if (t[q] == ':' && t.compare(q, 2, "::") != 0) {
                const TPos open = BodyAfterInitialisers(t, q, t.size());
                if (open == npos)
                    return;
                // The list begins after the ':' and ends at the body's brace. BodyAt uses this
                // span so that a hook named in an initialiser belongs to the constructor.
                b.InitBegin = q + 1;
                b.InitEnd = open;
                b.Open = open;
            } else if (t[q] == '{')
                b.Open = q;
            else
                return;
            b.Close = Closing(t, b.Open, '{', '}');
            if (b.Close == npos)
                return;
            Bodies[fi].push_back(b);
        };
        // Out of the class: Class::Method(...) ... {
        for (TPos p = t.find("::"); p != npos; p = t.find("::", p + 2)) {
            TPos cs = 0;
            const std::string cls = IdentBefore(t, p, &cs);
            // Only names of scanned classes count, which leaves out namespaces. In
            // "TOuter::TInner::Run(" the first "::" fails because no '(' follows TInner, and the
            // second gives the method Run of TInner.
            if (cls.empty() || !ClassesByName.count(cls))
                continue;
            // A destructor is entered under the class's name without the '~'.
            TPos m = SkipSpaces(t, p + 2);
            if (m < t.size() && t[m] == '~')
                m = SkipSpaces(t, m + 1);
            const TPos me = IdentEnd(t, m);
            if (me == m)
                continue;
            const TPos open = SkipSpaces(t, me);
            if (open >= t.size() || t[open] != '(')
                continue;
            const TPos close = Closing(t, open, '(', ')');
            if (close != npos)
                add(cls, t.substr(m, me - m), m, close);
        }
        // In the class.
        for (int ci : ClassesInFile[fi]) {
            const TClass &c = Classes[ci];
            int depth = 0;
            for (TPos p = c.Open; p < c.Close; ++p) {
                const char ch = t[p];
                if (ch == '{') {
                    ++depth;
                    continue;
                }
                if (ch == '}') {
                    --depth;
                    continue;
                }
                // Depth 1 is the class's own level. Names in nested classes lie deeper and are
                // handled under the nested class, which is in Classes too. Looking at t[p - 1] is
                // in range because the first character visited is the class's brace.
                if (depth != 1 || !IsIdentStart(ch) || IsIdentChar(t[p - 1]))
                    continue;
                const TPos e = IdentEnd(t, p);
                const std::string name = t.substr(p, e - p);
                const TPos open = SkipSpaces(t, e);
                // A name without '(' is a type, a field or a label. The step back to e - 1 makes
                // up for the ++p of the loop.
                if (Keywords().count(name) || open >= c.Close || t[open] != '(') {
                    p = e - 1;
                    continue;
                }
                const TPos close = Closing(t, open, '(', ')');
                if (close == npos || close > c.Close)
                    break;
                // Tells whether add found a body. If it did, p jumps to the closing brace, and
                // both braces of the body are passed together, so the depth stays 1; otherwise
                // only the parameter list is passed.
                const std::size_t before = Bodies[fi].size();
                add(c.Name, name, p, close);
                // Go on after the body: what is in it is no member.
                if (Bodies[fi].size() > before)
                    p = Bodies[fi].back().Close;
                else
                    p = close;
            }
        }
        // BodyAt stops at the first body that opens after the position asked for, so it relies on
        // this order.
        std::sort(Bodies[fi].begin(), Bodies[fi].end(), [](const TBody &A, const TBody &B) { return A.Open < B.Open; });
    }
}

void THookScan::TImpl::FindMembers()
{
    for (int ci = 0; ci < int(Classes.size()); ++ci) {
        const TClass &c = Classes[ci];
        const std::string &t = Files[c.File].T;
        int depth = 0;
        for (TPos p = c.Open; p < c.Close; ++p) {
            const char ch = t[p];
            if (ch == '{' || ch == '}') {
                depth += ch == '{' ? 1 : -1;
                continue;
            }
            if (depth != 1 || !IsIdentStart(ch) || IsIdentChar(t[p - 1]))
                continue;
            // Each word at the class's level is tried as the start of a hook type; most fail, and
            // the scan moves on to the next word.
            const TPos typeEnd = HookTypeEnd(t, p);
            if (typeEnd == npos) {
                p = IdentEnd(t, p) - 1;
                continue;
            }
            // A declaration begins a statement of the class.
            TPos b = LastBefore(t, p);
            // Steps back over the words that may stand before the type of a field, so that "static
            // inline THook OnMove;" is traced back to the ';' or brace before it.
            for (;;) {
                const std::string word = IdentBefore(t, b == npos ? 0 : b + 1);
                if (word == "static" || word == "inline" || word == "mutable")
                    b = LastBefore(t, b + 1 - word.size());
                else
                    break;
            }
            // The type has to come first in its statement. That leaves out a hook type used inside
            // another type or as a parameter. A single ':' is the end of an access label such as
            // "public:"; a "::" means the type is only part of a longer name.
            const bool statementStart =
                b == npos || t[b] == ';' || t[b] == '{' || t[b] == '}' || (t[b] == ':' && (b == 0 || t[b - 1] != ':'));
            const TPos n = SkipSpaces(t, typeEnd);
            const TPos ne = IdentEnd(t, n);
            if (!statementStart || ne == n) {
                p = typeEnd - 1;
                continue;
            }
            const TPos after = SkipSpaces(t, ne);
            // One of these after the name makes it a field. A '(' there would make it a method
            // that returns a hook, which is no hook of its own.
            if (after < t.size() && (t[after] == ';' || t[after] == '=' || t[after] == '{')) {
                TMember m;
                m.Class = c.Name;
                m.Name = t.substr(n, ne - n);
                m.File = c.File;
                m.Pos = n;
                // "= nullptr" and "= {}" leave the hook empty and are no default; "= [](int) {..}"
                // is one.
                if (t[after] == '=') {
                    const TPos v = SkipSpaces(t, after + 1);
                    m.Default = !(Expect(t, v, {"nullptr"}) != npos || Expect(t, v, {"{", "}"}) != npos);
                } else if (t[after] == '{') {
                    m.Default = Expect(t, after, {"{", "}"}) == npos;
                }
                MembersByName[m.Name].push_back(int(Members.size()));
                Members.push_back(m);
                p = after;
            } else
                p = typeEnd - 1;
        }
    }
}

// The class a declaration of the name at P (an identifier) gives it:
// "TFoo *P", "TFoo &P", "TFoo P", "std::unique_ptr<TFoo> P", "QPointer<TFoo> P",
// "auto *P = new TFoo", "auto P = dynamic_cast<TFoo *>", "auto P = std::make_unique<TFoo>".
static std::string DeclaredType(const std::string &T, TPos P, TPos AEnd)
{
    // A type is accepted only if it starts with a capital letter, which keeps out standard types
    // and keywords. AStop bounds the name when it is read inside a template argument list.
    auto upperIdent = [&T](TPos AStart, TPos AStop) -> std::string {
        const TPos e = IdentEnd(T, AStart);
        if (e == AStart || e > AStop || !std::isupper(static_cast<unsigned char>(T[AStart])))
            return {};
        return T.substr(AStart, e - AStart);
    };
    TPos prev = LastBefore(T, P);
    if (prev == npos)
        return {};
    bool indirect = false;
    // Passes "**", "*&" and the like. It also notes that there was at least one, which settles how
    // strictly the text after the name is tested below.
    while (prev != npos && (T[prev] == '*' || T[prev] == '&')) {
        indirect = true;
        prev = LastBefore(T, prev);
    }
    if (prev == npos)
        return {};
    if (IsIdentChar(T[prev])) {
        TPos s = 0;
        std::string word = IdentBefore(T, prev + 1, &s);
        // For "TFoo const *P" the word before the '*' is const and the type stands one word
        // further left. In "const TFoo *P" the type is met first and const is never looked at.
        if (word == "const") {
            prev = LastBefore(T, s);
            if (prev == npos || !IsIdentChar(T[prev]))
                return {};
            word = IdentBefore(T, prev + 1, &s);
        }
        if (word == "auto") {
            // With auto the type is read from the right-hand side. Only the forms listed here name
            // a class; for any other value the answer is empty, which later means unknown and not
            // wrong.
            TPos q = SkipSpaces(T, AEnd);
            if (q >= T.size() || T[q] != '=')
                return {};
            q = SkipSpaces(T, q + 1);
            TPos n = Expect(T, q, {"new"});
            if (n != npos)
                return upperIdent(SkipSpaces(T, n), T.size());
            for (const char *cast : {"qobject_cast", "dynamic_cast", "static_cast"}) {
                n = Expect(T, q, {cast, "<"});
                if (n != npos) {
                    n = SkipSpaces(T, n);
                    if (Expect(T, n, {"const"}) != npos)
                        n = SkipSpaces(T, Expect(T, n, {"const"}));
                    return upperIdent(n, T.size());
                }
            }
            for (const char *make : {"make_unique", "make_shared"}) {
                n = Expect(T, q, {"std", "::", make, "<"});
                if (n != npos)
                    return upperIdent(SkipSpaces(T, n), T.size());
            }
            return {};
        }
        if (word.empty() || Keywords().count(word) || !std::isupper(static_cast<unsigned char>(word[0])))
            return {};
        // Without '*' or '&' two words next to each other prove little, so the text after the name
        // has to look like the end of a declaration as well.
        if (!indirect) {
            // "TFoo P" must end there: TFoo P; TFoo P(..); TFoo P{..}; TFoo P = ..
            const TPos q = SkipSpaces(T, AEnd);
            if (q >= T.size()
                || !(T[q] == ';' || T[q] == '(' || T[q] == '{' || T[q] == '=' || T[q] == ')' || T[q] == ','))
                return {};
        }
        return word;
    }
    // For these holders "P->" reaches the class in the brackets, so that class is the answer. Any
    // other template, a list for instance, gives no answer, since its element is not what P itself
    // is.
    if (T[prev] == '>' && !indirect) {
        const TPos lt = Opening(T, prev, '<', '>');
        if (lt == npos)
            return {};
        const std::string holder = IdentBefore(T, LastBefore(T, lt) + 1);
        if (holder != "unique_ptr" && holder != "shared_ptr" && holder != "QPointer" && holder != "QScopedPointer")
            return {};
        return upperIdent(SkipSpaces(T, lt + 1), prev);
    }
    return {};
}

void THookScan::TImpl::FindTypes()
{
    // Fields ("TFoo *FBar;", "std::unique_ptr<TFoo> FBar;") and functions
    // that give a class ("TFoo &Bar()", "TFoo *Bar()").
    for (const TClass &c : Classes) {
        const std::string &t = Files[c.File].T;
        int depth = 0;
        for (TPos p = c.Open; p < c.Close; ++p) {
            const char ch = t[p];
            if (ch == '{' || ch == '}') {
                depth += ch == '{' ? 1 : -1;
                continue;
            }
            if (depth != 1 || !IsIdentStart(ch) || IsIdentChar(t[p - 1]))
                continue;
            const TPos e = IdentEnd(t, p);
            const TPos q = SkipSpaces(t, e);
            // What follows the name marks it as a field; methods have a '(' there and are handled
            // from the headers below.
            if (q < t.size() && (t[q] == ';' || t[q] == '=' || t[q] == '{')) {
                const std::string type = DeclaredType(t, p, e);
                if (!type.empty()) {
                    const std::string name = t.substr(p, e - p);
                    // emplace keeps the first type found for a field, which matters when two
                    // classes share a name.
                    ClassFields[c.Name].emplace(name, type);
                    // The table over all classes holds a name only while its type is the same
                    // wherever it is declared. If FGrid is a TA in one class and a TB in another,
                    // its entry becomes empty and stays so, because a further type differs from
                    // the empty text too.
                    const auto it = FieldTypes.find(name);
                    if (it == FieldTypes.end())
                        FieldTypes.emplace(name, type);
                    else if (it->second != type)
                        it->second.clear();
                }
            }
            p = e - 1;
        }
    }
    for (const TFile &f : Files) {
        if (f.Test || !f.Rel.endsWith(QLatin1String(".h")))
            continue;
        const std::string &t = f.T;
        for (TPos p = 0; p < t.size(); ++p) {
            if (!IsIdentStart(t[p]) || (p > 0 && IsIdentChar(t[p - 1])))
                continue;
            const TPos e = IdentEnd(t, p);
            const TPos open = SkipSpaces(t, e);
            if (open < t.size() && t[open] == '(') {
                TPos prev = LastBefore(t, p);
                // In "TFoo &TBar::Get()" the type stands before TBar, so the class qualifier is
                // stepped over first.
                if (prev != npos && t[prev] == ':' && prev > 0 && t[prev - 1] == ':') {
                    TPos s = 0;
                    IdentBefore(t, prev - 1, &s);
                    prev = LastBefore(t, s);
                }
                // Only pointers and references to scanned classes are noted. The key is the bare
                // function name and the first declaration found wins; ReceiverType uses it for
                // receivers such as "Get()".
                if (prev != npos && (t[prev] == '*' || t[prev] == '&')) {
                    const std::string type = IdentBefore(t, LastBefore(t, prev) + 1);
                    if (ClassesByName.count(type))
                        ReturnTypes.emplace(t.substr(p, e - p), type);
                }
            }
            p = e - 1;
        }
    }
}

std::vector<std::string> THookScan::TImpl::Ancestors(const std::string &AClass) const
{
    // The class itself comes first in the result, and its bases follow. Names already seen are not
    // taken again, so a base reached by two ways appears once and classes of one name that seem to
    // derive from each other cannot loop.
    std::vector<std::string> seen;
    std::vector<std::string> stack{AClass};
    while (!stack.empty()) {
        const std::string c = stack.back();
        stack.pop_back();
        if (std::find(seen.begin(), seen.end(), c) != seen.end())
            continue;
        seen.push_back(c);
        const auto it = ClassesByName.find(c);
        if (it == ClassesByName.end())
            continue;
        for (int ci : it->second)
            for (const std::string &b : Classes[ci].Bases)
                stack.push_back(b);
    }
    return seen;
}

const TBody *THookScan::TImpl::BodyAt(int AFile, TPos P) const
{
    // Bodies can lie inside one another, as with a local class in a method; the one that opens
    // last is the innermost and wins. The result is null outside the recorded bodies, and those
    // are the bodies of methods of scanned classes, so free functions give null as well. A lambda
    // belongs to the method around it.
    const TBody *best = nullptr;
    for (const TBody &b : Bodies[AFile]) {
        if (b.Open > P)
            break;
        const bool inBody = b.Open < P && P < b.Close;
        const bool inInit = b.InitBegin != npos && b.InitBegin <= P && P < b.InitEnd;
        if ((inBody || inInit) && (!best || b.Open > best->Open))
            best = &b;
    }
    // Initialisers come before the body's brace.
    for (const TBody &b : Bodies[AFile])
        if (b.InitBegin != npos && b.InitBegin <= P && P < b.InitEnd && (!best || b.InitBegin > best->Open))
            best = &b;
    return best;
}

std::string THookScan::TImpl::ClassAt(int AFile, TPos P) const
{
    const TBody *b = BodyAt(AFile, P);
    const TClass *inner = nullptr;
    for (int ci : ClassesInFile[AFile]) {
        const TClass &c = Classes[ci];
        if (c.Open < P && P < c.Close && (!inner || c.Open > inner->Open))
            inner = &c;
    }
    // A method written outside its class has no class braces around it, so its own Class is taken.
    // For a local class inside a method the braces of the class open later than the body, and the
    // inner class wins, unless P lies in one of its own methods.
    if (b && !b->Class.empty() && (!inner || b->Open > inner->Open || b->InitBegin != npos))
        return b->Class;
    return inner ? inner->Name : std::string();
}

std::string THookScan::TImpl::VariableType(int AFile, TPos P, const std::string &AName) const
{
    const std::string &t = Files[AFile].T;
    const TBody *body = BodyAt(AFile, P);
    // The search begins at the method's name, not at its brace, so parameters are found as well as
    // locals. Outside a recorded body it may go back to the start of the file, but at most 20000
    // characters, which bounds the time spent on long files.
    TPos from = body ? body->Signature : 0;
    if (P > from + 20000)
        from = P - 20000;
    // The nearest declaration before P.
    for (TPos q = P; q > from;) {
        const TPos hit = t.rfind(AName, q - 1);
        if (hit == npos || hit < from)
            break;
        q = hit;
        const TPos e = hit + AName.size();
        // The name has to be a whole word, and a hit that is a use and not a declaration gives an
        // empty type below; in both cases the search goes on to the left.
        if ((hit > 0 && IsIdentChar(t[hit - 1])) || IsIdentChar(t[e]))
            continue;
        const std::string type = DeclaredType(t, hit, e);
        if (!type.empty())
            return type;
    }
    // Locals come before fields because they hide them. After the fields of the class and its
    // bases comes the table over all classes, which helps when the field's class was not
    // recognised.
    for (const std::string &c : Ancestors(ClassAt(AFile, P))) {
        const auto fields = ClassFields.find(c);
        if (fields != ClassFields.end()) {
            const auto f = fields->second.find(AName);
            if (f != fields->second.end())
                return f->second;
        }
    }
    const auto f = FieldTypes.find(AName);
    return f == FieldTypes.end() ? std::string() : f->second;
}

std::string THookScan::TImpl::ReceiverType(int AFile, TPos P, const std::string &AReceiver) const
{
    if (AReceiver.empty() || AReceiver == "this")
        return ClassAt(AFile, P);
    // The last part of a chain: "a->b", "a.b()", "b".
    std::string last = AReceiver;
    // First the text after the last "->" is taken, then of that the text after the last '.':
    // "a->b.Get()" becomes "b.Get()" and then "Get()".
    for (const char *sep : {"->", "."}) {
        const TPos s = last.rfind(sep);
        if (s != npos)
            last = last.substr(s + std::char_traits<char>::length(sep));
    }
    const bool call = !last.empty() && last.back() == ')';
    const TPos paren = last.find('(');
    std::string name = paren == npos ? last : last.substr(0, paren);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !IsIdentChar(c); }), name.end());
    if (name.empty())
        return {};
    if (call) {
        const auto r = ReturnTypes.find(name);
        return r == ReturnTypes.end() ? std::string() : r->second;
    }
    // In a chain the left part is not resolved. "FOwner->FGrid" is answered from the name FGrid
    // alone, which works only if all classes give FGrid one type; otherwise the answer is empty.
    if (last.size() != AReceiver.size()) {
        const auto f = FieldTypes.find(name);
        return f == FieldTypes.end() ? std::string() : f->second;
    }
    return VariableType(AFile, P, name);
}

std::vector<std::string> THookScan::TImpl::Refers(int AFile, TPos P, const std::string &AReceiver,
                                                  const std::vector<std::string> &ADeclaring) const
{
    // If OnMove is declared in TBase and the receiver is a TDerived, the ancestors TDerived and
    // TBase are compared with the declaring classes and TBase remains. A known class with no such
    // ancestor gives an empty list: the member only shares the name. A class that was not scanned
    // counts as unknown.
    const std::string type = ReceiverType(AFile, P, AReceiver);
    if (type.empty() || !ClassesByName.count(type))
        return ADeclaring;
    std::vector<std::string> r;
    for (const std::string &a : Ancestors(type))
        if (std::find(ADeclaring.begin(), ADeclaring.end(), a) != ADeclaring.end())
            r.push_back(a);
    return r;
}

bool THookScan::TImpl::DeclarationBefore(const std::string &T, TPos AStart) const
{
    const TPos prev = LastBefore(T, AStart);
    if (prev == npos)
        return false;
    // A word before the name is taken for its type, as in "THook X", unless it is a keyword, as in
    // "return X". A number there gives an empty word and no declaration.
    if (IsIdentChar(T[prev])) {
        const std::string word = IdentBefore(T, prev + 1);
        return !word.empty() && !Keywords().count(word);
    }
    if (T[prev] == '>' && !(prev > 0 && T[prev - 1] == '-'))
        return true;
    // "THook &X" declares X, "= &X" does not, because no name or '>' stands before the '&'.
    // "return *X" is caught by the keyword test.
    if (T[prev] == '*' || T[prev] == '&') {
        const TPos p2 = LastBefore(T, prev);
        return p2 != npos && (IsIdentChar(T[p2]) || T[p2] == '>') && !Keywords().count(IdentBefore(T, p2 + 1));
    }
    return false;
}

bool THookScan::TImpl::IsCall(const std::string &T, TPos AStart, TPos AEnd, bool AAllowQualified) const
{
    const TPos open = SkipSpaces(T, AEnd);
    if (open >= T.size() || T[open] != '(')
        return false;
    const TPos prev = LastBefore(T, AStart);
    // A qualified name with a body or an initialiser list after its brackets is a definition and
    // no call.
    if (prev != npos && T[prev] == ':' && prev > 0 && T[prev - 1] == ':') {
        // Class::Name( : a definition when a body follows.
        const TPos close = Closing(T, open, '(', ')');
        if (close == npos)
            return false;
        const TPos q = AfterQualifiers(T, close + 1);
        if (q < T.size() && (T[q] == '{' || (T[q] == ':' && T.compare(q, 2, "::") != 0)))
            return false;
        // What stands before the class decides between the two forms left: "void TFoo::Run(int);"
        // has a type there and declares, "TFoo::Run(3);" has none and calls. Whether such a call
        // counts is up to the caller.
        TPos s = 0;
        IdentBefore(T, prev - 1, &s);
        return AAllowQualified && !DeclarationBefore(T, s);
    }
    // After '.' or "->" nothing can be declared, so this is a call whatever stands before the
    // receiver.
    if (prev != npos && (T[prev] == '.' || (T[prev] == '>' && prev > 0 && T[prev - 1] == '-')))
        return true;
    return !DeclarationBefore(T, AStart);
}

int THookScan::TImpl::ProgramCalls(const std::string &AMethod)
{
    // Calls are counted by name alone, whichever class they go to, and once per name; after that
    // the stored number is used. The only question asked of it is whether there is a call at all.
    const auto it = CallCounts.find(AMethod);
    if (it != CallCounts.end())
        return it->second;
    int n = 0;
    for (const TFile &f : Files) {
        if (f.Test)
            continue;
        const std::string &t = f.T;
        for (TPos p = t.find(AMethod); p != npos; p = t.find(AMethod, p + 1)) {
            if ((p > 0 && IsIdentChar(t[p - 1])) || IsIdentChar(t[p + AMethod.size()]))
                continue;
            if (IsCall(t, p, p + AMethod.size(), true))
                ++n;
        }
    }
    CallCounts[AMethod] = n;
    return n;
}

namespace {

// The receiver before a '.' or '->' that ends just before AEnd: "a", "a->b",
// "f()", "a.Events(i)".
std::string ReceiverBefore(const std::string &T, TPos AOp, TPos *AStart = nullptr)
{
    TPos e = AOp; // exclusive end
    TPos start = AOp;
    for (;;) {
        // Walks from right to left, one link of the chain per round. For "a->b(i).OnMove" it
        // starts before the '.', passes "(i)" to the name b, meets the "->" and goes on to a; the
        // result is "a->b(i)". Where no name stands before a bracket, as with a cast, the walk
        // stops with what it has, which may be nothing.
        const TPos last = LastBefore(T, e);
        if (last == npos)
            break;
        TPos s = last;
        if (T[last] == ')') {
            const TPos open = Opening(T, last, '(', ')');
            if (open == npos)
                break;
            TPos is = 0;
            const std::string name = IdentBefore(T, LastBefore(T, open) + 1, &is);
            if (name.empty() || Keywords().count(name))
                break; // a cast or a bracketed expression
            s = is;
        } else if (T[last] == ']') {
            const TPos open = Opening(T, last, '[', ']');
            if (open == npos)
                break;
            TPos is = 0;
            if (IdentBefore(T, LastBefore(T, open) + 1, &is).empty())
                break;
            s = is;
        } else if (IsIdentChar(T[last])) {
            TPos is = 0;
            if (IdentBefore(T, last + 1, &is).empty())
                break;
            s = is;
        } else
            break;
        start = s;
        const TPos sep = LastBefore(T, s);
        if (sep != npos && T[sep] == '.')
            e = sep;
        else if (sep != npos && sep > 0 && T[sep] == '>' && T[sep - 1] == '-')
            e = sep - 1;
        else
            break;
    }
    if (AStart)
        *AStart = start;
    // Spaces go out so that a chain broken over two lines compares and splits like one on a single
    // line. AStart still refers to the text with its spaces.
    std::string r = T.substr(start, AOp - start);
    r.erase(std::remove_if(r.begin(), r.end(), [](char c) { return IsSpace(c); }), r.end());
    return r;
}

// An expression that does nothing in place of the hook: false, nullptr, {},
// 0, -1, true, TFoo(), TFoo{} (empty when it ends at once).
bool TrivialValue(const std::string &AText)
{
    // The spaces are removed first, so the comparisons see one spelling: "{ }" and "{}" are the
    // same.
    std::string v;
    for (char c : AText)
        if (!IsSpace(c))
            v += c;
    if (v.empty() || v == "false" || v == "true" || v == "nullptr" || v == "{}" || v == "0" || v == "-1" || v == "0.0")
        return true;
    // "TFoo::TResult()" and "QString{}" make an empty value and count as doing nothing. Brackets
    // with something in them, as in "Own(x)", are not trivial.
    if (v.size() > 2 && (v.compare(v.size() - 2, 2, "()") == 0 || v.compare(v.size() - 2, 2, "{}") == 0)) {
        const std::string name = v.substr(0, v.size() - 2);
        return std::all_of(name.begin(), name.end(),
                           [](char c) { return IsIdentChar(c) || c == ':' || c == '<' || c == '>'; });
    }
    return false;
}

// The end of an expression that starts at P: the first ';', ',' or closing
// bracket at its own level.
TPos ExpressionEnd(const std::string &T, TPos P)
{
    // A closing bracket at depth 0 belongs to the text around the expression. In "Own(x, y), z"
    // the comma inside the brackets is at depth 1 and the one after them ends the expression.
    int depth = 0;
    for (TPos i = P; i < T.size(); ++i) {
        const char c = T[i];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0)
                return i;
            --depth;
        } else if ((c == ';' || c == ',') && depth == 0)
            return i;
    }
    return T.size();
}

// The end of the statement that starts at P (after a block, its '}').
TPos StatementEnd(const std::string &T, TPos P)
{
    P = SkipSpaces(T, P);
    if (P < T.size() && T[P] == '{') {
        const TPos c = Closing(T, P, '{', '}');
        return c == npos ? T.size() : c + 1;
    }
    if (Expect(T, P, {"if"}) != npos) {
        // if (..) S [else S]
        const TPos open = SkipSpaces(T, Expect(T, P, {"if"}));
        const TPos close = open < T.size() && T[open] == '(' ? Closing(T, open, '(', ')') : npos;
        if (close == npos)
            return T.size();
        // The branch is read by the same function, so nested ifs and chains of "else if" are
        // passed as one statement; an else goes with the nearest if, as in the language.
        TPos end = StatementEnd(T, close + 1);
        const TPos e = Expect(T, end, {"else"});
        if (e != npos)
            end = StatementEnd(T, e);
        return end;
    }
    int depth = 0;
    // The semicolons in the brackets of a for statement, or in a lambda's body, lie deeper and do
    // not end the statement. The result is the position after the ';', to match the block case.
    for (TPos i = P; i < T.size(); ++i) {
        const char c = T[i];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if (c == ')' || c == ']' || c == '}')
            --depth;
        else if (c == ';' && depth == 0)
            return i + 1;
    }
    return T.size();
}

// The hook expression [AStart, AEnd) is the condition of a branch that does
// the work some other way when the hook is empty.
bool GuardWithFallback(const std::string &T, TPos AStart, TPos AEnd)
{
    // Looks at what surrounds the hook expression: a '!' before it turns the meaning of the two
    // branches round, and the text after it tells a conditional expression from an if. Anything
    // else, such as a plain call, is no guard.
    TPos prev = LastBefore(T, AStart);
    bool negated = false;
    if (prev != npos && T[prev] == '!' && T[prev + 1] != '=') {
        negated = true;
        prev = LastBefore(T, prev);
    }
    const TPos next = SkipSpaces(T, AEnd);
    if (next < T.size() && T[next] == '?') {
        // H ? H(x) : Own(x)
        int depth = 0, nested = 0;
        TPos colon = npos;
        for (TPos i = next + 1; i < T.size() && colon == npos; ++i) {
            // Finds the ':' that belongs to this '?'. An inner '?' at the same depth takes the
            // next ':' for itself, and the two colons of "::" are skipped. A closing bracket or
            // semicolon at depth 0 ends the search without a result.
            const char c = T[i];
            if (c == '(' || c == '[' || c == '{')
                ++depth;
            else if (c == ')' || c == ']' || c == '}') {
                if (depth-- == 0)
                    break;
            } else if (c == '?' && depth == 0)
                ++nested;
            else if (c == ':' && depth == 0 && T[i + 1] != ':' && T[i - 1] != ':') {
                if (nested-- == 0)
                    colon = i;
            } else if (c == ';' && depth == 0)
                break;
        }
        if (colon == npos)
            return false;
        const std::string thenPart = T.substr(next + 1, colon - next - 1);
        const TPos elseEnd = ExpressionEnd(T, colon + 1);
        const std::string elsePart = T.substr(colon + 1, elseEnd - colon - 1);
        // "H ? H(x) : Own(x)" has another way, "H ? H(x) : false" has none. With '!' in front the
        // first part is the one that runs when the hook is empty.
        return !TrivialValue(negated ? thenPart : elsePart);
    }
    // if (H) S [else S2]; if (!H) S
    if (prev == npos || T[prev] != '(' || IdentBefore(T, LastBefore(T, prev) + 1) != "if" || next >= T.size()
        || T[next] != ')')
        return false;
    // From here on the condition is the hook alone, with nothing else inside the brackets of the
    // if. A condition such as "H && x" was turned away above, since its other half may be what
    // decides.
    const TPos s1 = SkipSpaces(T, next + 1);
    const TPos s1End = StatementEnd(T, s1);
    const std::string body = T.substr(s1, s1End - s1);
    if (negated) {
        // The statement is the way without the hook: more than an early return.
        std::string v;
        for (char c : body)
            if (!IsSpace(c) && c != '{' && c != '}')
                v += c;
        // The 6 is the length of "return", and the 7 takes off the ';' as well. "returnOwn(x);"
        // leaves "Own(x)", which is a fallback; "return;" leaves nothing and "returnfalse;" leaves
        // "false", and neither is one.
        if (v.compare(0, 6, "return") == 0 && v.back() == ';')
            return !TrivialValue(v.substr(6, v.size() - 7));
        return !v.empty();
    }
    if (Expect(T, s1End, {"else"}) != npos)
        return true;
    // if (H) return H(x); ...the work without it...
    const TPos after = SkipSpaces(T, s1End);
    // After a branch that returns, the statements that follow run only without the hook, so they
    // are the other way. If the branch does not return they run in both cases and prove nothing,
    // and a '}' right after it means that there are none.
    const bool returns = body.find("return") != npos;
    return returns && after < T.size() && T[after] != '}';
}

// A value that empties a hook: nullptr, {}, TFoo(), TFoo{}.
bool EmptyValue(const std::string &T, TPos V)
{
    // An assignment of one of these empties the hook. The constructor of THookScan drops such
    // places, so clearing a hook in a destructor does not count as setting it.
    if (Expect(T, V, {"nullptr"}) != npos || Expect(T, V, {"NULL"}) != npos || Expect(T, V, {"{", "}"}) != npos)
        return true;
    const TPos e = IdentEnd(T, V);
    if (e == V)
        return false;
    TPos q = e;
    // Passes the parts of a qualified type, as in "TFoo::THook()", to reach the brackets, which
    // have to be empty. The value must end right after them.
    while (Expect(T, q, {"::"}) != npos) {
        q = SkipSpaces(T, Expect(T, q, {"::"}));
        q = IdentEnd(T, q);
    }
    const TPos a = Expect(T, q, {"(", ")"});
    const TPos b = Expect(T, q, {"{", "}"});
    const TPos end = a != npos ? a : b;
    if (end == npos)
        return false;
    const TPos next = SkipSpaces(T, end);
    return next < T.size() && (T[next] == ';' || T[next] == ',' || T[next] == ')');
}

// A value that is one parameter-like name ("AHandler", "handler",
// "std::move(AHandler)") followed by ';'.
bool ParameterValue(const std::string &T, TPos V)
{
    TPos q = V;
    bool moved = false;
    const TPos m = Expect(T, q, {"std", "::", "move", "("});
    if (m != npos) {
        q = SkipSpaces(T, m);
        moved = true;
    }
    const TPos e = IdentEnd(T, q);
    if (e == q)
        return false;
    const std::string name = T.substr(q, e - q);
    if (name == "true" || name == "false" || name == "nullptr" || name == "this")
        return false;
    // A parameter is told by its spelling: a capital A followed by another capital, or a small
    // first letter. "AHandler" and "handler" pass; "FOther" does not and counts as a plain
    // assignment.
    const bool paramLike = (name.size() > 1 && name[0] == 'A' && std::isupper(static_cast<unsigned char>(name[1])))
                           || std::islower(static_cast<unsigned char>(name[0]));
    TPos end = e;
    if (moved) {
        end = Expect(T, end, {")"});
        if (end == npos)
            return false;
    }
    const TPos semi = SkipSpaces(T, end);
    // The name has to be the whole value. With anything after it, a call or an operator, the value
    // is made in place and is no parameter handed through.
    return paramLike && semi < T.size() && T[semi] == ';';
}

} // namespace

bool THookScan::TImpl::ParameterHasFallback(const std::string &AFunction, int AIndex)
{
    // The function is known by its name only, so all definitions of that name are looked at and
    // one with a guard is enough. Failures are stored as well as hits, so no search is repeated.
    const auto key = std::make_pair(AFunction, AIndex);
    const auto cached = ParameterFallbacks.find(key);
    if (cached != ParameterFallbacks.end())
        return cached->second;
    bool found = false;
    for (const TFile &f : Files) {
        if (f.Test || found)
            continue;
        const std::string &t = f.T;
        for (TPos p = t.find(AFunction); p != npos && !found; p = t.find(AFunction, p + 1)) {
            const TPos e = p + AFunction.size();
            if ((p > 0 && IsIdentChar(t[p - 1])) || IsIdentChar(t[e]))
                continue;
            const TPos open = SkipSpaces(t, e);
            if (open >= t.size() || t[open] != '(')
                continue;
            // For "TFoo::Find(" the test for a return type has to look before TFoo, so the start
            // moves to the class name. A hit without a type before it is a call and is passed
            // over.
            TPos nameStart = p;
            const TPos prev = LastBefore(t, p);
            if (prev != npos && prev > 0 && t[prev] == ':' && t[prev - 1] == ':')
                IdentBefore(t, prev - 1, &nameStart);
            if (!DeclarationBefore(t, nameStart))
                continue;
            const TPos close = Closing(t, open, '(', ')');
            if (close == npos)
                continue;
            const TPos body = AfterQualifiers(t, close + 1);
            if (body >= t.size() || t[body] != '{')
                continue;
            const TPos end = Closing(t, body, '{', '}');
            if (end == npos)
                continue;
            // The name of the parameter of that index.
            int index = 0, depth = 0;
            TPos from = open + 1;
            std::string param;
            // Commas at depth 0 separate the parameters; those in template arguments or nested
            // brackets do not. The closing bracket of the list ends the last parameter and is
            // therefore kept out of the depth count.
            for (TPos i = open + 1; i <= close; ++i) {
                const char c = t[i];
                if (c == '(' || c == '<' || c == '[' || c == '{')
                    ++depth;
                else if ((c == ')' || c == '>' || c == ']' || c == '}') && i != close)
                    --depth;
                if ((c == ',' && depth == 0) || i == close) {
                    if (index == AIndex) {
                        std::string text = t.substr(from, i - from);
                        // A default value is cut off first, so that the last word is the
                        // parameter's name: "THook AHook = {}" gives AHook.
                        const TPos eq = text.find('=');
                        if (eq != npos)
                            text.erase(eq);
                        param = IdentBefore(text, LastBefore(text, text.size()) + 1);
                        break;
                    }
                    ++index;
                    from = i + 1;
                }
            }
            if (param.empty())
                continue;
            // Each use of the parameter in the body is tried as a guard until one has another way.
            // The names must be whole words, or a short parameter would match inside longer names.
            for (TPos q = t.find(param, body); q != npos && q < end && !found; q = t.find(param, q + 1)) {
                const TPos qe = q + param.size();
                if (IsIdentChar(t[q - 1]) || IsIdentChar(t[qe]))
                    continue;
                found = GuardWithFallback(t, q, qe);
            }
        }
    }
    ParameterFallbacks[key] = found;
    return found;
}

// The hook expression is an argument of a call to a function that does the
// work another way when that parameter is empty: "FindFitSurface(AName, FindSurface)".
bool THookScan::TImpl::ArgumentWithFallback(const std::string &T, TPos AStart, TPos AEnd)
{
    const TPos before = LastBefore(T, AStart);
    const TPos after = SkipSpaces(T, AEnd);
    // The hook has to be a whole argument, with a bracket or comma on both sides; as part of a
    // larger expression it is not what the function receives.
    if (before == npos || after >= T.size() || (T[before] != '(' && T[before] != ',')
        || (T[after] != ')' && T[after] != ','))
        return false;
    // The call's opening bracket and the argument's index.
    int depth = 0, index = 0;
    TPos open = npos;
    // Walks left from the separator and counts the commas at the argument's own level. In
    // "FindFitSurface(AName, FindSurface)" the comma before FindSurface makes the index 1, and the
    // '(' then ends the walk. A semicolon means that no call surrounds the text.
    for (TPos i = before + 1; i-- > 0;) {
        const char c = T[i];
        if (c == ')' || c == ']' || c == '}')
            ++depth;
        else if (c == '(' || c == '[' || c == '{') {
            if (depth == 0) {
                open = i;
                break;
            }
            --depth;
        } else if (c == ',' && depth == 0)
            ++index;
        else if (c == ';')
            return false;
    }
    if (open == npos || T[open] != '(')
        return false;
    // In "if (H)" the word before the bracket is a keyword and not a function; that case was
    // judged by GuardWithFallback.
    const std::string function = IdentBefore(T, LastBefore(T, open) + 1);
    if (function.empty() || Keywords().count(function))
        return false;
    return ParameterHasFallback(function, index);
}

THookScan::THookScan(const QString &ABase, const QStringList &AProgramRoots, const QStringList &ATestRoots)
    : FImpl(std::make_unique<TImpl>())
{
    TImpl &d = *FImpl;
    // Program files are read first and so have the lower numbers. memberFile below keeps the first
    // declaration of a class and member, which means that a test class with the name of a program
    // class cannot take its place.
    d.Read(ABase, AProgramRoots, false);
    d.Read(ABase, ATestRoots, true);
    d.ResolveIncludes();
    // The order is fixed by what each stage reads: bodies need the classes, members need the
    // aliases and classes, and types need the class names. Moving a stage forward raises no error;
    // it just finds less.
    d.FindAliases();
    d.FindClasses();
    // Only program classes declare the hooks; test classes only use them.
    d.FindBodies();
    d.FindMembers();
    d.FindTypes();

    // ---- members ----
    std::map<std::pair<std::string, std::string>, int> index;
    for (const TMember &m : d.Members) {
        if (d.Files[m.File].Test)
            continue;
        // Two classes of the same name with the same member give one hook, declared at the first
        // of them; the sites of both are then collected together.
        const auto key = std::make_pair(m.Class, m.Name);
        if (index.count(key))
            continue;
        THook h;
        h.Kind = THookKind::hkMember;
        h.Class = QString::fromStdString(m.Class);
        h.Name = QString::fromStdString(m.Name);
        h.Id = h.Class + QStringLiteral("::") + h.Name;
        h.Declared = d.Files[m.File].At(m.Pos);
        if (m.Default)
            h.ProgramSets << QStringLiteral("its declaration ") + h.Declared;
        // The number of the hook in FHooks. It stays right while hooks are only added at the end;
        // the sort that closes this constructor makes it useless, so nothing may use it after
        // that.
        index[key] = int(FHooks.size());
        FHooks.push_back(h);
    }
    // Turned round for the search below, which meets a member's name first and has to ask which
    // classes declare it.
    std::unordered_map<std::string, std::vector<std::string>> declaring;
    for (const auto &[key, i] : index)
        declaring[key.second].push_back(key.first);
    // Declarations are skipped in the search, since the name of a field in its own declaration is
    // neither a use nor a setting. Those of test classes are in the set too.
    std::set<std::pair<int, TPos>> declarations;
    std::map<std::pair<std::string, std::string>, int> memberFile;
    for (const TMember &m : d.Members) {
        declarations.insert({m.File, m.Pos});
        memberFile.emplace(std::make_pair(m.Class, m.Name), m.File);
    }

    for (int fi = 0; fi < int(d.Files.size()); ++fi) {
        const TFile &f = d.Files[fi];
        const std::string &t = f.T;
        for (TPos p = 0; p < t.size();) {
            if (!IsIdentStart(t[p]) || (p > 0 && IsIdentChar(t[p - 1]))) {
                ++p;
                continue;
            }
            const TPos e = IdentEnd(t, p);
            const auto dit = declaring.find(t.substr(p, e - p));
            if (dit == declaring.end() || declarations.count({fi, p})) {
                p = e;
                continue;
            }
            const std::string &name = dit->first;
            const TPos prev = LastBefore(t, p);
            const TPos next = SkipSpaces(t, e);
            const bool qualified = prev != npos && prev > 0 && t[prev] == ':' && t[prev - 1] == ':';
            // A name next to "::" is a type, a pointer to a member or part of a definition and
            // does not read or write a hook.
            if (qualified || t.compare(next, 2, "::") == 0) {
                p = e;
                continue;
            }
            std::string receiver;
            bool member = false;
            TPos exprStart = p;
            // The test for a second dot keeps "..." from being read as an access to a member. With
            // ".OnMove = x" in an initialiser the receiver stays empty while member is true, and
            // that pair is how designated initialisers are known below.
            if (prev != npos && t[prev] == '.' && !(prev > 0 && t[prev - 1] == '.')) {
                receiver = ReceiverBefore(t, prev, &exprStart);
                member = true;
            } else if (prev != npos && t[prev] == '>' && prev > 0 && t[prev - 1] == '-') {
                receiver = ReceiverBefore(t, prev - 1, &exprStart);
                member = true;
            }
            // A local variable or parameter that happens to share the hook's name is declared
            // here, not used.
            if (!member && d.DeclarationBefore(t, p)) {
                p = e;
                continue;
            }
            TSiteKind kind = TSiteKind::skUse;
            // Assignments are told apart by their value. Storing a parameter counts as a setter
            // only for the object's own member: "FOnMove = AHandler" waits for a caller, while
            // "x.OnMove = AHandler" is already code that sets another object's hook. "==" is a
            // comparison and stays a use.
            if (next < t.size() && t[next] == '=' && t[next + 1] != '=') {
                const TPos v = SkipSpaces(t, next + 1);
                if (EmptyValue(t, v))
                    kind = TSiteKind::skReset;
                else if ((!member || receiver == "this") && ParameterValue(t, v))
                    kind = TSiteKind::skAssignParam;
                else
                    kind = TSiteKind::skAssign;
            } else if (!member && next < t.size() && (t[next] == '(' || t[next] == '{')) {
                // "OnMove(x)" is a call in a body but an initialiser in a constructor's list, so
                // the position decides. Empty brackets or nullptr leave the hook empty; anything
                // else sets it.
                const TBody *b = d.BodyAt(fi, p);
                if (b && b->InitBegin != npos && b->InitBegin <= p && p < b->InitEnd) {
                    const char close = t[next] == '(' ? ')' : '}';
                    const TPos c = Closing(t, next, t[next], close);
                    const TPos inner = SkipSpaces(t, next + 1);
                    kind =
                        (c == inner || Expect(t, inner, {"nullptr"}) != npos) ? TSiteKind::skReset : TSiteKind::skInit;
                }
            }
            if (kind == TSiteKind::skReset) {
                p = e;
                continue;
            }
            // Without a receiver the type asked for is the class around the place, which is what
            // an empty text means to ReceiverType.
            std::vector<std::string> refers = member && receiver.empty()
                                                  ? dit->second // a designated initialiser
                                                  : d.Refers(fi, p, member ? receiver : std::string(), dit->second);
            // Of the classes it may refer to, only those whose declaration the
            // file sees.
            refers.erase(std::remove_if(refers.begin(), refers.end(),
                                        [&](const std::string &ACls) {
                                            return !d.Sees(fi, memberFile.at({ACls, name}));
                                        }),
                         refers.end());
            for (const std::string &cls : refers) {
                THook &h = FHooks[index.at({cls, name})];
                const QString at = f.At(p);
                if (kind == TSiteKind::skUse) {
                    if (!f.Test) {
                        // Uses in tests are not noted: a hook that only tests call needs no
                        // handler in the program.
                        h.Uses << at;
                        // The range begins at the receiver, not at the hook's name, so that in "if
                        // (!FOwner->OnMove)" the '!' and the bracket are the characters found
                        // before it.
                        if (GuardWithFallback(t, exprStart, e) || d.ArgumentWithFallback(t, exprStart, e))
                            h.Fallbacks << at;
                    }
                } else if (f.Test)
                    h.TestSets << at;
                else if (kind == TSiteKind::skAssignParam) {
                    // A setter: it sets the hook when program code calls it.
                    const TBody *b = d.BodyAt(fi, p);
                    // Storing the parameter proves nothing if the method is never called. The name
                    // of the method goes into the text, so that a reader can follow the setting to
                    // its callers.
                    if (b && !b->Method.empty() && d.ProgramCalls(b->Method) > 0)
                        h.ProgramSets << at + QStringLiteral(" (") + QString::fromStdString(b->Method)
                                             + QStringLiteral(", called by the program)");
                } else
                    h.ProgramSets << at;
            }
            p = e;
        }
    }

    // Aggregates made with a lambda set their functions: TFoo{.., [..](..) {..}},
    // TFoo list[] = {{..}}, std::vector<TFoo> v{..}.
    std::set<std::string> hookClasses;
    for (const THook &h : FHooks)
        hookClasses.insert(h.Class.toStdString());
    for (const TFile &f : d.Files) {
        if (f.Test)
            continue;
        const std::string &t = f.T;
        for (TPos p = 0; p < t.size();) {
            if (!IsIdentStart(t[p]) || (p > 0 && IsIdentChar(t[p - 1]))) {
                ++p;
                continue;
            }
            const TPos e = IdentEnd(t, p);
            const std::string name = t.substr(p, e - p);
            if (!hookClasses.count(name)) {
                p = e;
                continue;
            }
            const std::string before = IdentBefore(t, LastBefore(t, p) + 1);
            // This is the head of the class itself or a forward declaration; the brace after it
            // opens no list of values.
            if (before == "class" || before == "struct" || before == "union") {
                p = e;
                continue;
            }
            TPos q = SkipSpaces(t, e);
            // Steps over what may stand between the type and its braces, each part optional: the
            // '>' of a surrounding template, a variable's name, array brackets and '='.
            // "std::vector<TFoo> v{..}", "TFoo list[] = {..}" and "TFoo{..}" all arrive at the
            // same brace.
            if (q < t.size() && t[q] == '>')
                q = SkipSpaces(t, q + 1);
            const TPos ve = IdentEnd(t, q);
            if (ve != q)
                q = SkipSpaces(t, ve);
            if (q < t.size() && t[q] == '[') {
                const TPos c = Closing(t, q, '[', ']');
                q = c == npos ? q : SkipSpaces(t, c + 1);
            }
            if (q < t.size() && t[q] == '=')
                q = SkipSpaces(t, q + 1);
            if (q < t.size() && t[q] == '{') {
                const TPos c = Closing(t, q, '{', '}');
                const std::string inner = c == npos ? std::string() : t.substr(q, c - q);
                bool lambda = false;
                // The ']' that closes a lambda's captures is followed by its parameters or its
                // body. One such place inside the braces is enough.
                for (TPos k = inner.find(']'); k != npos && !lambda; k = inner.find(']', k + 1)) {
                    const TPos n = SkipSpaces(inner, k + 1);
                    lambda = n < inner.size() && (inner[n] == '(' || inner[n] == '{');
                }
                // Which value goes to which field is not worked out, so all hooks of the class
                // count as set by this place.
                if (lambda)
                    for (THook &h : FHooks)
                        if (h.Class.toStdString() == name)
                            h.ProgramSets << f.At(p) + QStringLiteral(" (made with its functions)");
            }
            p = e;
        }
    }

    // ---- setters and slots of units ----
    // Free or static functions: "void SetXxx(THook AHook);", "THook &Xxx();".
    struct TUnitHook
    {
        std::string Class, Name;
        bool Setter = true;
        int File = 0;
        TPos Pos = 0;
    };
    std::vector<TUnitHook> unitHooks;
    for (int fi = 0; fi < int(d.Files.size()); ++fi) {
        const TFile &f = d.Files[fi];
        // Only headers are searched: a setter or slot that other units can call is declared there,
        // and one seen only inside a source file is of no concern to the rest of the program.
        if (f.Test || !f.Rel.endsWith(QLatin1String(".h")))
            continue;
        const std::string &t = f.T;
        for (TPos p = 0; p < t.size();) {
            if (!IsIdentStart(t[p]) || (p > 0 && IsIdentChar(t[p - 1]))) {
                ++p;
                continue;
            }
            const TPos e = IdentEnd(t, p);
            const std::string name = t.substr(p, e - p);
            const TPos open = SkipSpaces(t, e);
            // Inside a method's body a name with brackets is a call, not the declaration looked
            // for here.
            if (open >= t.size() || t[open] != '(' || d.BodyAt(fi, p)) {
                p = e;
                continue;
            }
            // In a class only static functions count (the others set members).
            const TClass *inClass = nullptr;
            for (int ci : d.ClassesInFile[fi]) {
                const TClass &c = d.Classes[ci];
                if (c.Open < p && p < c.Close && (!inClass || c.Open > inClass->Open))
                    inClass = &c;
            }
            auto isStatic = [&] {
                TPos q = p;
                while (q > 0 && t[q - 1] != ';' && t[q - 1] != '{' && t[q - 1] != '}' && t[q - 1] != ':')
                    --q;
                return t.substr(q, p - q).find("static") != npos;
            };
            if (inClass && !isStatic()) {
                p = e;
                continue;
            }
            const TPos close = Closing(t, open, '(', ')');
            if (close == npos) {
                p = e;
                continue;
            }
            // "Set" has to be followed by a capital letter, so SetFormHost passes and Setup or
            // Settle does not.
            const bool setter =
                name.size() > 3 && name.compare(0, 3, "Set") == 0 && std::isupper(static_cast<unsigned char>(name[3]));
            if (setter) {
                // The hook has to be the only parameter. After an optional const, the type, any
                // '&' and an optional name, the closing bracket must come next; a further
                // parameter or a default value leaves r short of it, and the function is not
                // taken.
                TPos q = SkipSpaces(t, open + 1);
                if (Expect(t, q, {"const"}) != npos)
                    q = SkipSpaces(t, Expect(t, q, {"const"}));
                const TPos te = d.HookTypeEnd(t, q);
                if (te != npos) {
                    TPos r = SkipSpaces(t, te);
                    while (r < t.size() && t[r] == '&')
                        r = SkipSpaces(t, r + 1);
                    r = SkipSpaces(t, IdentEnd(t, r));
                    if (r == close)
                        unitHooks.push_back({inClass ? inClass->Name : std::string(), name, true, fi, p});
                }
            } else if (Expect(t, open, {"(", ")"}) != npos) {
                // THook &Name();
                const TPos amp = LastBefore(t, p);
                if (amp != npos && t[amp] == '&') {
                    TPos ts = amp;
                    // The type before the '&': an alias or std::function<...>.
                    const TPos tl = LastBefore(t, amp);
                    if (tl != npos) {
                        if (t[tl] == '>') {
                            const TPos lt = Opening(t, tl, '<', '>');
                            TPos s = 0;
                            // The type starts at "std::", five characters before "function", since
                            // HookTypeEnd reads it from there.
                            if (lt != npos && IdentBefore(t, LastBefore(t, lt) + 1, &s) == "function")
                                ts = s >= 5 ? s - 5 : s;
                        } else {
                            TPos s = 0;
                            IdentBefore(t, tl + 1, &s);
                            ts = s;
                        }
                    }
                    const TPos te = d.HookTypeEnd(t, ts);
                    // A const reference only reads the hook.
                    const bool readOnly = IdentBefore(t, LastBefore(t, ts) + 1) == "const";
                    if (te != npos && SkipSpaces(t, te) == amp && !readOnly)
                        unitHooks.push_back({inClass ? inClass->Name : std::string(), name, false, fi, p});
                }
            }
            // Goes on after the parameter list, so that the names of types and parameters in it
            // are not tried as functions.
            p = close;
        }
    }
    // The storage behind a setter or slot may hold a default: "static THook h = [](..) {..};".
    auto defaultOf = [&d](const std::string &AName) -> QString {
        for (const TFile &f : d.Files) {
            if (f.Test)
                continue;
            const std::string &t = f.T;
            for (TPos p = t.find(AName); p != npos; p = t.find(AName, p + 1)) {
                if ((p > 0 && IsIdentChar(t[p - 1])) || IsIdentChar(t[p + AName.size()]))
                    continue;
                const TPos open = SkipSpaces(t, p + AName.size());
                if (open >= t.size() || t[open] != '(')
                    continue;
                const TPos close = Closing(t, open, '(', ')');
                if (close == npos)
                    continue;
                const TPos body = AfterQualifiers(t, close + 1);
                if (body >= t.size() || t[body] != '{')
                    continue;
                const TPos end = Closing(t, body, '{', '}');
                if (end == npos)
                    continue;
                const std::string text = t.substr(body, end - body);
                // The function-local store, or a store of the unit it assigns.
                static const std::regex store(R"(\bstatic\s+[^;=]*?\b(\w+)\s*(=\s*([^;]*)|\{([^;]*)\})?\s*;)");
                // Group 3 is a value after '=', group 4 one in braces. For "static THook h =
                // [](int) { return 1; };" the value stops at the first semicolon, which does no
                // harm: what matters is that it is not empty and does not begin with nullptr.
                std::smatch m;
                if (std::regex_search(text, m, store)) {
                    const std::string value = m[3].matched ? m[3].str() : m[4].str();
                    if (!value.empty() && value.find("nullptr") != 0 && value != "{}")
                        return f.At(body) + QStringLiteral(" (a default)");
                }
            }
        }
        return {};
    };
    // What a setter writes: "Store() = std::move(AHook);" or "gStore = AHook;",
    // with the default the store starts with and the uses of the store that
    // do without it.
    struct TStore
    {
        QString Default;
        QStringList Fallbacks;
    };
    auto setterStore = [&d, &defaultOf](const std::string &AClass, const std::string &AName) -> TStore {
        TStore r;
        // Finds the name on the left of an assignment; the second group matches when empty
        // brackets follow it, as in "Store() = ..". The last part of the pattern turns "==" away.
        static const std::regex assignment(R"((\w+)\s*(\(\s*\))?\s*=[^=])");
        for (int fi = 0; fi < int(d.Files.size()); ++fi) {
            const TFile &f = d.Files[fi];
            if (f.Test)
                continue;
            const std::string &t = f.T;
            for (TPos p = t.find(AName); p != npos; p = t.find(AName, p + 1)) {
                if ((p > 0 && IsIdentChar(t[p - 1])) || IsIdentChar(t[p + AName.size()]))
                    continue;
                const TPos prev = LastBefore(t, p);
                const bool qualified = prev != npos && prev > 0 && t[prev] == ':' && t[prev - 1] == ':';
                // A setter of a class is looked for by its qualified definition, since other
                // classes may have a setter of the same name. For a free function any qualifier is
                // accepted, so a namespace before it does no harm.
                if (!AClass.empty() && (!qualified || IdentBefore(t, prev - 1) != AClass))
                    continue;
                const TPos open = SkipSpaces(t, p + AName.size());
                if (open >= t.size() || t[open] != '(')
                    continue;
                const TPos close = Closing(t, open, '(', ')');
                const TPos body = close == npos ? npos : AfterQualifiers(t, close + 1);
                if (body == npos || body >= t.size() || t[body] != '{')
                    continue;
                const TPos end = Closing(t, body, '{', '}');
                if (end == npos)
                    continue;
                const std::string text = t.substr(body, end - body);
                for (auto it = std::sregex_iterator(text.begin(), text.end(), assignment); it != std::sregex_iterator();
                     ++it) {
                    const TPos at = body + TPos(it->position(1));
                    if (d.DeclarationBefore(t, at))
                        continue; // a local: "THook old = Store();"
                    const std::string store = (*it)[1].str();
                    const bool accessor = (*it)[2].matched;
                    if (accessor)
                        r.Default = defaultOf(store);
                    // The uses of the store in its unit, outside the setter.
                    for (TPos q = t.find(store); q != npos; q = t.find(store, q + 1)) {
                        const TPos qe = q + store.size();
                        // The setter's own body is left out: what it does with the store, such as
                        // giving back the old handler, says nothing about how the program gets by
                        // without one.
                        if ((q > 0 && IsIdentChar(t[q - 1])) || IsIdentChar(t[qe]) || (q >= body && q < end))
                            continue;
                        TPos exprEnd = qe;
                        if (accessor) {
                            const TPos o = SkipSpaces(t, qe);
                            const TPos c = Expect(t, o, {"(", ")"});
                            // With an accessor only "Store()" counts, and its own definition,
                            // which has a type before it, is no use.
                            if (c == npos || d.DeclarationBefore(t, q))
                                continue;
                            exprEnd = c;
                        } else if (d.DeclarationBefore(t, q)) {
                            // "static THook gStore = [](..) {..};"
                            const TPos v = SkipSpaces(t, qe);
                            // A store declared at the level of the unit may start with a working
                            // function; nullptr, {} and the like do not count as one. The same
                            // name declared inside a method is a different variable.
                            if (v < t.size() && (t[v] == '=' || t[v] == '{') && !d.BodyAt(fi, q)) {
                                const TPos ve = ExpressionEnd(t, t[v] == '=' ? v + 1 : v + 1);
                                if (!TrivialValue(t.substr(v + 1, ve - v - 1)))
                                    r.Default = f.At(q) + QStringLiteral(" (a default)");
                            }
                            continue;
                        }
                        const TPos after = SkipSpaces(t, exprEnd);
                        // A further assignment to the store is neither a guard nor a call.
                        if (after < t.size() && t[after] == '=' && t[after + 1] != '=')
                            continue;
                        if (GuardWithFallback(t, q, exprEnd))
                            r.Fallbacks << f.At(q);
                        // "const THook &h = Store(); ... h ? h(x) : Own(x)"
                        const TPos eq = LastBefore(t, q);
                        TPos aliasStart = 0;
                        const std::string alias = eq != npos && t[eq] == '='
                                                      ? IdentBefore(t, LastBefore(t, eq) + 1, &aliasStart)
                                                      : std::string();
                        const TBody *inBody = d.BodyAt(fi, q);
                        if (!alias.empty() && d.DeclarationBefore(t, aliasStart)) {
                            const TPos stop = inBody ? inBody->Close : t.size();
                            // The alias is followed from its declaration to the end of the method
                            // around it, or to the end of the text when no recorded body surrounds
                            // it.
                            for (TPos a = t.find(alias, exprEnd); a != npos && a < stop; a = t.find(alias, a + 1)) {
                                const TPos ae = a + alias.size();
                                if (IsIdentChar(t[a - 1]) || IsIdentChar(t[ae]))
                                    continue;
                                if (GuardWithFallback(t, a, ae))
                                    r.Fallbacks << f.At(a);
                            }
                        }
                    }
                    // The first assignment that is not a local variable is taken for the store,
                    // and the search ends with it.
                    return r;
                }
            }
        }
        return r;
    };
    for (const TUnitHook &u : unitHooks) {
        THook h;
        h.Kind = u.Setter ? THookKind::hkSetter : THookKind::hkSlot;
        h.Class = QString::fromStdString(u.Class);
        h.Name = QString::fromStdString(u.Name);
        // The closing "()" keeps these ids apart from those of members: "TFoo::SetMove()" is a
        // setter, "TFoo::OnMove" a field. Find and the list of allowed hooks need the same
        // spelling.
        h.Id = (h.Class.isEmpty() ? QString() : h.Class + QStringLiteral("::")) + h.Name + QStringLiteral("()");
        h.Declared = d.Files[u.File].At(u.Pos);
        // A function declared in two headers, or with overloads that each take a hook, is entered
        // once under its first declaration.
        if (std::any_of(FHooks.begin(), FHooks.end(), [&h](const THook &AHook) { return AHook.Id == h.Id; }))
            continue;
        for (int fi = 0; fi < int(d.Files.size()); ++fi) {
            const TFile &f = d.Files[fi];
            const std::string &t = f.T;
            for (TPos p = t.find(u.Name); p != npos; p = t.find(u.Name, p + 1)) {
                const TPos e = p + u.Name.size();
                if ((p > 0 && IsIdentChar(t[p - 1])) || IsIdentChar(t[e]))
                    continue;
                const TPos prev = LastBefore(t, p);
                // A member of some other class with that name.
                if (prev != npos && (t[prev] == '.' || (t[prev] == '>' && prev > 0 && t[prev - 1] == '-')))
                    continue;
                if (prev != npos && prev > 0 && t[prev] == ':' && t[prev - 1] == ':') {
                    TPos s = 0;
                    const std::string q = IdentBefore(t, prev - 1, &s);
                    if (!u.Class.empty() && q != u.Class)
                        continue;
                } else if (!u.Class.empty()) {
                    // Unqualified: only in the class's own code.
                    const std::vector<std::string> anc = d.Ancestors(d.ClassAt(fi, p));
                    if (std::find(anc.begin(), anc.end(), u.Class) == anc.end())
                        continue;
                }
                // Declarations and definitions of the function drop out here, so what is left is
                // code that really calls it.
                if (!d.IsCall(t, p, e, true))
                    continue;
                if (u.Setter) {
                    (f.Test ? h.TestSets : h.ProgramSets) << f.At(p);
                } else {
                    const TPos close = Closing(t, SkipSpaces(t, e), '(', ')');
                    const TPos after = close == npos ? npos : SkipSpaces(t, close + 1);
                    // A slot gives a reference to its hook, so "Move() = h" sets it and
                    // "Move()(x)" or "if (Move())" uses it. For a setter the call itself is the
                    // setting.
                    const bool assigned = after != npos && t[after] == '=' && t[after + 1] != '=';
                    if (assigned)
                        (f.Test ? h.TestSets : h.ProgramSets) << f.At(p);
                    else if (!f.Test) {
                        h.Uses << f.At(p);
                        if (close != npos && GuardWithFallback(t, p, close + 1))
                            h.Fallbacks << f.At(p);
                    }
                }
            }
        }
        // A setter exists for a hook that is called.
        if (u.Setter)
            h.Uses << h.Declared;
        if (u.Setter) {
            const TStore store = setterStore(u.Class, u.Name);
            // The default of the store is named only when nothing else sets the hook, so that a
            // real setting is shown first in the findings.
            if (!h.SetByProgram() && !store.Default.isEmpty())
                h.ProgramSets << store.Default;
            // A setter cannot show how its hook is used; the guards found at the store stand in
            // for that.
            h.Fallbacks << store.Fallbacks;
        } else if (!h.SetByProgram()) {
            const QString def = defaultOf(u.Name);
            if (!def.isEmpty())
                h.ProgramSets << def;
        }
        FHooks.push_back(h);
    }
    // A slot and its setter ("Xxx()" and "SetXxx()") are one hook.
    for (THook &slot : FHooks) {
        if (slot.Kind != THookKind::hkSlot)
            continue;
        for (THook &setter : FHooks)
            if (setter.Kind == THookKind::hkSetter && setter.Class == slot.Class
                && setter.Name == QStringLiteral("Set") + slot.Name) {
                // Both lists are copied before either is changed. Otherwise the setter would get
                // its own places back through the slot and list them twice.
                const QStringList slotSets = slot.ProgramSets, setterSets = setter.ProgramSets;
                slot.ProgramSets << setterSets;
                setter.ProgramSets << slotSets;
                slot.TestSets << setter.TestSets;
                // The uses and guards were collected at the slot, so the setter's entry needs them
                // to be judged the same way.
                setter.Uses << slot.Uses;
                setter.Fallbacks << slot.Fallbacks;
            }
    }
    // Comes last because it moves the hooks, after which the numbers in index no longer fit. It
    // gives the tables and findings a fixed order.
    std::sort(FHooks.begin(), FHooks.end(), [](const THook &A, const THook &B) { return A.Id < B.Id; });
}

// Defined here and not in the header because TImpl is complete only in this file, and unique_ptr
// needs the complete type to delete it.
THookScan::~THookScan() = default;

const THook *THookScan::Find(const QString &AId) const
{
    // The id has to match exactly, with the "()" of a setter or slot. The pointer leads into
    // FHooks and is good only as long as the scan lives.
    for (const THook &h : FHooks)
        if (h.Id == AId)
            return &h;
    return nullptr;
}

std::map<QString, QStringList> THookScan::ServicesMembers() const
{
    // The key is the class and the value the names of its hook members. Setters and slots are left
    // out by their kind. The names come in sorted order because FHooks is sorted by id.
    std::map<QString, QStringList> r;
    for (const THook &h : FHooks)
        if (h.Kind == THookKind::hkMember && h.Class.endsWith(QLatin1String("Services")))
            r[h.Class] << h.Name;
    return r;
}

int THookScan::FileCount() const
{
    // Counts program and test files together, and only those that could be read.
    return int(FImpl->Files.size());
}

} // namespace kvhooks
