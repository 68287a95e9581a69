#pragma once
// A small geophysics database with 1D models in the national schema (MODEL,
// MOEDITION, ODVMODSE, ODVPOS, ODVLAYER, supplementary layer parameters,
// data and units) and the same positions as a user's layer table (LAYTAB),
// in SQLite, Firebird or PostgreSQL. Line values are text ("L100", "200",
// "Line 10-0") so that the line keys show; one position lies outside the
// test extent and one has no X.
#include "kvJupiterFixture.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace odvfixture {

using kvtest::jupiter::Engine;

struct Position
{
    int Model;
    int Pos;
    QString Line;
    bool HasX;
    double X, Y, Elevation;
    int Layers;
};

struct Model
{
    int Id;
    QString Name;
    int Edition;
    QString Type, SubType;
};

const std::vector<Model> &Models();
const std::vector<Position> &Positions();
// Depth of the top and bottom, and the value of layer ALayer (1-based).
double LayerTop(const Position &P, int ALayer);
double LayerBottom(const Position &P, int ALayer);
double LayerRho(const Position &P, int ALayer);

inline constexpr double MinX = 500000.4, MaxX = 510000.6, MinY = 6200000.2, MaxY = 6210000.8;

bool Load(QSqlDatabase ADb, Engine AEngine, QString *AError);
// "MODEL|POS|X|Y|ELEV|LAYER|TOP|BOTTOM|RHO" of every layer row inside the
// test extent whose model has the type (empty: any).
std::set<QString> ExpectedRows(const QString &AType);
QString RowText(int AModel, int APos, double AX, double AY, double AElev, int ALayer, double ATop, double ABottom,
                double ARho);
// Table row counts, to show that nothing was changed.
QString Fingerprint(QSqlDatabase ADb);

} // namespace odvfixture
