// Names made from typed text and file names: no separator, control
// character or run of dots survives, so a name cannot lead out of a folder.
#include "kvAddDataNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char *Typed;
    const char *Object;
    const char *Dataset;
};

TEST(AddDataNames, TypedNamesLoseSeparatorsAndDotRuns)
{
    // Separators and control characters are dropped, not replaced, so "My Wells/2024" closes up to
    // "My Wells2024". Inner spaces stay in the object name but become underscores in the dataset
    // name. A run of dots inside the text shrinks to one, while leading dots vanish, and input
    // made of nothing but separators and dots gives an empty name.
    const NameCase cases[] = {
        {"My Wells/2024", "My Wells2024", "My_Wells2024"},
        {"..\\..\\etc/passwd", "etcpasswd", "etcpasswd"},
        {"  Deep wells  ", "Deep wells", "Deep_wells"},
        {"a..b...c", "a.b.c", "a.b.c"},
        {".hidden", "hidden", "hidden"},
        {"tab\tand\nnewline", "tabandnewline", "tabandnewline"},
        {"/\\..", "", ""},
        {"", "", ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        const QString typed = QString::fromUtf8(c.Typed);
        EXPECT_EQ(kv::adddata::CleanObjectName(typed), QString::fromUtf8(c.Object));
        EXPECT_EQ(kv::adddata::DatasetNameFromObjectName(typed), QString::fromUtf8(c.Dataset));
    }
}

TEST(AddDataNames, SourceNamesAreTheFileNamesInThePath)
{
    // Both slash kinds split the path, even mixed in one string. A last part of ".." yields an
    // empty name.
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\data\\wells.mdb", "wells.mdb"},
        {"/data/project/../points.csv", "points.csv"},
        {"relative\\dir/Terrain model.grd", "Terrain model.grd"},
        {"/data/..", ""},
    };
    for (const auto &[path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(kv::adddata::SourceNameFromPath(QString::fromUtf8(path)), QString::fromUtf8(name));
    }
}

} // namespace
