#pragma once
// A small borehole database in the national borehole schema (tables
// BOREHOLE, SCREEN, LITHSAMP, WATLEVEL, DRILMETH, BOREDOC, STOREDOC), made by
// the tests themselves: the same few hundred rows, from a fixed seed, in
// SQLite, Firebird or PostgreSQL. The rows are also available in memory, so
// a test can compute what a query must return.
//
// A test folder uses it by listing ../../common/kvJupiterFixture.cpp among the
// sources of its kv_add_tests (and Qt6::Sql among the DEPS).
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace kvtest::jupiter {

enum class Engine { SQLite, Firebird, PostgreSQL };

struct Borehole
{
    int Id;
    QString No;
    bool HasXY;
    double X, Y, Elevation;
    bool HasDrillDepth;
    double DrillDepth;
    QDateTime DrillEnd;
    QString ElevaMetho, LocatMetho;
};
struct Screen
{
    int BoreholeId, ScreenNo;
    bool HasTop;
    double Top, Bottom;
};
struct LithSamp
{
    int BoreholeId, SampleNo;
    double Top, Bottom;
    QString RockSymbol;
};
struct WatLevel
{
    int BoreholeId, WatLevelNo;
    QDateTime TimeOfMeas;
    double WatLevMsl;
    bool HasRoundNo;
    int RoundNo;
};
struct DrilMeth
{
    int BoreholeId;
    QString Method;
};
struct BoreDoc
{
    int BoreholeId, FileId;
    QString DocType;
};
struct StoreDoc
{
    int FileId;
    QString Comments;
};

struct Data
{
    std::vector<Borehole> Boreholes;
    std::vector<Screen> Screens;
    std::vector<LithSamp> LithSamps;
    std::vector<WatLevel> WatLevels;
    std::vector<DrilMeth> DrilMeths;
    std::vector<BoreDoc> BoreDocs;
    std::vector<StoreDoc> StoreDocs;
};

// The rows (always the same).
const Data &data();
// CREATE TABLE statements of the engine.
QStringList createStatements(Engine engine);
// Creates the tables and inserts every row (values bound) in one
// transaction; false with a message on failure.
bool load(QSqlDatabase db, Engine engine, QString *error = nullptr);

// The quality levels (location, data) per borehole id that the classification
// rules give, computed from the rows; with groupedRule7 false, the data rule 7
// as "level 4 or any method but R" instead of "level 4 and such a method".
std::map<int, std::pair<int, int>> expectedQualityLevels(bool groupedRule7);

} // namespace kvtest::jupiter
