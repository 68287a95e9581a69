/*
 * Turns a text parameter file into typed settings and gives a program its common entry point. The
 * ParFile constructor stores the setting lines, and the readers then work on them by index: Raw
 * checks the index, Text cuts off the comment, Numbers splits and parses the rest, and Integer and
 * Integers round the result. Failures are thrown as Error, which ProgramMain turns into a message
 * and an exit code when the reading runs inside it.
 */
#include "gsParFile.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace gs {

std::string Trim(const std::string &S)
{
    size_t b = 0, e = S.size();
    while (b < e && (S[b] == ' ' || S[b] == '\t' || S[b] == '\r' || S[b] == '\n'))
        ++b;
    while (e > b && (S[e - 1] == ' ' || S[e - 1] == '\t' || S[e - 1] == '\r' || S[e - 1] == '\n'))
        --e;
    return S.substr(b, e - b);
}

// A comma separates like a blank, and a run of separators yields no empty token, so "1, 2" gives
// two tokens.
std::vector<std::string> SplitBlanks(const std::string &S)
{
    std::vector<std::string> r;
    size_t i = 0;
    while (i < S.size()) {
        while (i < S.size() && (S[i] == ' ' || S[i] == '\t' || S[i] == ',' || S[i] == '\r'))
            ++i;
        size_t b = i;
        while (i < S.size() && !(S[i] == ' ' || S[i] == '\t' || S[i] == ',' || S[i] == '\r'))
            ++i;
        if (i > b)
            r.push_back(S.substr(b, i - b));
    }
    return r;
}

// The whole token must be consumed: "8x" fails, while "1.5D+03" becomes "1.5E+03" and gives 1500.
bool ParseDouble(const std::string &S, double &AValue)
{
    std::string t = S;
    for (char &c : t)
        if (c == 'd' || c == 'D')
            c = 'E';
    const char *b = t.data();
    const char *e = t.data() + t.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    if (b != e && *b == '+')
        ++b;
    auto res = std::from_chars(b, e, AValue);
    return res.ec == std::errc() && res.ptr == e;
}

ParFile::ParFile(const std::string &AFileName, bool AStartMarker)
{
    std::ifstream in(AFileName, std::ios::binary);
    if (!in)
        throw Error("cannot open parameter file " + AFileName);
    FFolder = std::filesystem::path(AFileName).parent_path().string();
    std::string line;
    bool started = !AStartMarker;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Everything up to and including the marker is dropped, so setting 0 is the line right
        // after it. Blanks before the marker are allowed.
        if (!started) {
            if (Trim(line).rfind("START OF", 0) == 0)
                started = true;
            continue;
        }
        FLines.push_back(line);
    }
    if (!started)
        throw Error("no \"START OF PARAMETERS:\" line in " + AFileName);
}

std::string ParFile::Raw(int I) const
{
    if (!Has(I))
        throw Error("parameter file ends before setting line " + std::to_string(I + 1));
    return FLines[size_t(I)];
}

namespace {
// The line without its comment. AInsidePath: "//" starts a comment only
// after a blank (a path may hold "//"); otherwise anywhere ("10//MAX").
std::string StripComment(std::string s, bool AInsidePath)
{
    for (size_t k = 0; k + 1 < s.size(); ++k)
        if (s[k] == '/' && s[k + 1] == '/' && (!AInsidePath || k == 0 || s[k - 1] == ' ' || s[k - 1] == '\t')) {
            s = s.substr(0, k);
            break;
        }
    // A dash after two or more blanks starts a comment (not a negative number).
    for (size_t k = 2; k < s.size(); ++k) {
        // The digit test keeps negative values: "1  -5" stays whole, while "1  -count" is cut to
        // "1".
        const bool numberFollows = k + 1 < s.size() && (std::isdigit((unsigned char)s[k + 1]) || s[k + 1] == '.');
        if (s[k] == '-' && !numberFollows && (s[k - 1] == ' ' || s[k - 1] == '\t')
            && (s[k - 2] == ' ' || s[k - 2] == '\t')) {
            s = s.substr(0, k);
            break;
        }
    }
    return Trim(s);
}
} // namespace

std::string ParFile::Text(int I) const
{
    return StripComment(Raw(I), false);
}

std::string ParFile::FileName(int I) const
{
    // Testing the uncut line first keeps names that contain comment-like text, such as two blanks
    // and a dash. With the error_code a failed lookup counts as no file instead of throwing.
    std::string whole = Trim(Raw(I));
    std::error_code ec;
    if (!whole.empty() && std::filesystem::is_regular_file(whole, ec))
        return whole;
    std::string t = StripComment(Raw(I), true);
    if (t.size() >= 2 && ((t.front() == '"' && t.back() == '"') || (t.front() == '\'' && t.back() == '\'')))
        t = t.substr(1, t.size() - 2);
    // A relative name lies in the current folder of the run.
    return t;
}

// Reading stops after N values or at the first token that is no number, so with N = 2 the line "3
// 0.5 abc" gives 3 and 0.5.
std::vector<double> ParFile::Numbers(int I, int N) const
{
    std::vector<std::string> items = SplitBlanks(Text(I));
    std::vector<double> r;
    for (const std::string &it : items) {
        if (int(r.size()) == N)
            break;
        double v;
        if (!ParseDouble(it, v))
            break;
        r.push_back(v);
    }
    if (int(r.size()) < N)
        throw Error("setting line " + std::to_string(I + 1) + " needs " + std::to_string(N) + " numbers: \"" + Raw(I)
                    + "\"");
    return r;
}

int ParFile::Integer(int I) const
{
    // Rounds to the nearest integer, halves away from zero: "2.0" gives 2 and "2.5" gives 3.
    return int(std::lround(Number(I)));
}

std::vector<int> ParFile::Integers(int I, int N) const
{
    std::vector<double> d = Numbers(I, N);
    std::vector<int> r;
    for (double v : d)
        r.push_back(int(std::lround(v)));
    return r;
}

} // namespace gs

#include <iostream>

namespace gs {

int ProgramMain(int argc, char **argv, const char *AName, int (*ARun)(const std::string &AParFile))
{
    if (argc != 2) {
        std::cerr << "usage: " << AName << " <parameter file>\n";
        return 2;
    }
    try {
        return ARun(argv[1]);
    } catch (const std::exception &e) {
        std::cerr << AName << ": " << e.what() << "\n";
        return 1;
    }
}

} // namespace gs
