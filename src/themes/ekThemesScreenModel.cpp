/*
 * Works out how much of each well screen lies in two lists of layers and writes one CSV row per
 * screen; ExecuteScreenCalc turns that file into a result database, a point set and, when a map is
 * named, a pie chart layer. The layer grids are loaded once per file and then sampled at the
 * well's position for each screen. Screens come as depths below the well's elevation and are
 * converted to elevations before they are compared with the layers. The column list built in the
 * constructor and the row built in WriteScreenCSV depend on each other by position alone.
 */
#include "ekThemesScreenModel.h"

#include "ekThemeFacade.h"
#include "ekThemeResultDatabase.h"
#include "kvDatabaseUtils.h"
#include "kvDataset.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The map label positions of the pie charts.
constexpr int ScreenLabelUpCenter = 1;
constexpr int ScreenLabelMiddleLeft = 3;

// One layer with its grids loaded. It owns them through unique_ptr, so it can be moved but not
// copied.
struct TScreenLayer
{
    QString Name;
    std::unique_ptr<TGrid> Top, Bottom; // Bottom null: the fixed bottom applies
    double FixedBottom = 0;
    bool Found = false;
};

std::vector<TScreenLayer> ScreenLayers(const QStringList &ANames)
{
    std::vector<TScreenLayer> layers;
    for (const QString &name : ANames) {
        TScreenLayer l;
        l.Name = name;
        l.Top = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        auto bottom = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        bool hasBottom = false;
        // A layer that cannot be found keeps its place with Found false. It then adds 0 per cent
        // to each screen instead of stopping the run.
        l.Found = TObjHandlingUtils::GetLayerGrids(name, *l.Top, *bottom, hasBottom, l.FixedBottom);
        if (hasBottom)
            l.Bottom = std::move(bottom);
        layers.push_back(std::move(l));
    }
    return layers;
}

// AValue is overwritten even when the node is blank, so it may be used only after a true result.
bool ScreenValueAt(const TGrid &AGrid, double AX, double AY, double &AValue)
{
    if (AGrid.Empty())
        return false;
    AValue = AGrid.GetValueAt(AX, AY, true);
    return !AGrid.IsBlankValue(AValue);
}

QString ScreenNumber(double AValue)
{
    // Fifteen significant digits keep the decimals of large coordinates such as 6212345.678.
    // QString::number writes a decimal point in every locale.
    return QString::number(AValue, 'g', 15);
}

// The layer columns of one list for one screen.
struct TScreenListColumns
{
    double Sum = 0;
    QString Dominant;
};

// Sums one list and also appends to the texts and the counter without clearing them, so a second
// call for the other list continues where the first stopped. Layers A with 60 and B with 25 per
// cent give Sum 85, Dominant A, the texts "A,B," and "60_A|25_B|" and a count of 2. The caller
// removes the last separator.
TScreenListColumns ScreenListColumns(const std::vector<TScreenLayer> &ALayers, double AX, double AY, double ASTop,
                                     double ASBottom, QString &ALayers_, QString &ADescription, int &ACount)
{
    TScreenListColumns c;
    double best = 0;
    for (const TScreenLayer &l : ALayers) {
        double p = 0;
        double top = 0;
        // The fixed bottom stands unless the layer has a bottom grid, whose value then replaces
        // it. A blank top or bottom value leaves the share at 0.
        double bottom = l.FixedBottom;
        if (l.Found && ScreenValueAt(*l.Top, AX, AY, top) && (!l.Bottom || ScreenValueAt(*l.Bottom, AX, AY, bottom)))
            p = ScreenLayerPercentage(ASTop, ASBottom, top, bottom);
        c.Sum += p;
        if (p > 0) {
            ALayers_ += l.Name + QLatin1Char(',');
            ADescription += QString::number(p, 'g', 4) + QLatin1Char('_') + l.Name + QLatin1Char('|');
            ++ACount;
            // The comparison is strict, so of two layers with equal shares the one listed first
            // stays dominant.
            if (p > best) {
                best = p;
                c.Dominant = l.Name;
            }
        }
    }
    return c;
}

} // namespace

// All arguments are elevations. For a screen from 10 down to 0, a layer from 12 to 4 covers its
// upper part: (10 - 4) * 100 / 10 = 60. A layer from 6 to 2 starts inside it and gives 40; one
// from 6 to -3 is cut at the screen's bottom and gives 60.
double ScreenLayerPercentage(double AScreenTop, double AScreenBottom, double AT, double ABt)
{
    const double length = AScreenTop - AScreenBottom;
    // Written as a negation so that a length that is not a number is caught along with zero and
    // negative ones, before the division.
    if (!(length > 0))
        return 0;
    // The layer starts at or above the screen's top and reaches below it. A layer that ends
    // exactly at the top only touches the screen and falls through to 0.
    if (AT >= AScreenTop && AScreenTop > ABt)
        return (AScreenTop - std::max(AScreenBottom, ABt)) * 100 / length;
    // The layer starts inside the screen; std::max stops it at the screen's bottom when it reaches
    // deeper.
    if (AScreenTop > AT && AT > AScreenBottom)
        return (AT - std::max(AScreenBottom, ABt)) * 100 / length;
    return 0;
}

TScreenModel::TScreenModel()
{
    // Name and type of each column, in table order. WriteScreenCSV lists its values in the same
    // order, so a column added, moved or removed here needs the same change there, or values end
    // up under the wrong names.
    const char *const columns[][2] = {{"I", " INTEGER"},
                                      {"ID", " VARCHAR(255)"},
                                      {"X", " DOUBLE"},
                                      {"Y", " DOUBLE"},
                                      {"X_ORG", " DOUBLE"},
                                      {"Y_ORG", " DOUBLE"},
                                      {"W_ELEV", " DOUBLE"},
                                      {"W_BOT_D", " DOUBLE"},
                                      {"W_BOT_E", " DOUBLE"},
                                      {"W_DRL_DATE", " DATETIME"},
                                      {"W_PURPOSE", " VARCHAR(255)"},
                                      {"S_SCREENNO", " INTEGER"},
                                      {"S_INTAKENO", " INTEGER"},
                                      {"S_TOP_D", " DOUBLE"},
                                      {"S_BOT_D", " DOUBLE"},
                                      {"S_LENGTH", " DOUBLE"},
                                      {"S_MID_D", " DOUBLE"},
                                      {"S_TOP_E", " DOUBLE"},
                                      {"S_BOT_E", " DOUBLE"},
                                      {"S_MID_E", " DOUBLE"},
                                      {"S_DEF_DESC", " VARCHAR(255)"},
                                      {"LITH", " VARCHAR(255)"},
                                      {"AQUIFER", " DOUBLE"},
                                      {"AQUI_LYR", " VARCHAR(255)"},
                                      {"N_AQUIFER", " DOUBLE"},
                                      {"N_AQUI_LYR", " VARCHAR(255)"},
                                      {"LAYERS", " VARCHAR(255)"},
                                      {"LAYER_CNT", " INTEGER"},
                                      {"LAYER_DESC", " VARCHAR(255)"}};
    for (const auto &c : columns) {
        FFieldList << QString::fromLatin1(c[0]);
        FTypeList << QString::fromLatin1(c[1]);
    }
}

bool TScreenModel::WriteScreenCSV(const QString &AFileName, const TScreenParams &AParams, bool &ACut) const
{
    ACut = false;
    // Checked before the file is touched, so an unknown wells object leaves an earlier file as it
    // was.
    TekKvWells *wells = TObjHandlingUtils::GetWells(AParams.AWellName);
    if (!wells)
        return false;
    QFile::remove(AFileName);
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    QTextStream out(&f);
    out << FFieldList.join(QLatin1Char(';')) << '\n';
    const std::vector<TScreenLayer> aquifers = ScreenLayers(AParams.AAqiferList);
    const std::vector<TScreenLayer> aquitards = ScreenLayers(AParams.ANonAqiferList);
    const TekKvFenceRegion *region = nullptr;
    if (!AParams.RegionName.isEmpty())
        region = dynamic_cast<TekKvFenceRegion *>(TekKalvoraManager::GetKvObject(
            AParams.RegionName, [](TekKvObject *o) { return dynamic_cast<TekKvFenceRegion *>(o) != nullptr; }));
    // Works on its own copy of the text and only ever sets ACut, so one shortened text anywhere in
    // the file is remembered. The limit is that of the VARCHAR(255) columns.
    auto cut = [&ACut](QString AText) {
        if (AText.size() > 255) {
            TKalvoraDatabaseUtils::ReduceLength(AText, false);
            ACut = true;
        }
        return AText;
    };
    // Drill dates are day numbers counted from this date, with the time of day as the fraction:
    // 2.5 becomes 1900-01-01 12:00:00.
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    qint64 row = 0;
    for (int w = 0; w < wells->StackCount(); ++w) {
        const TekKvWell *well = wells->Well(w);
        const double e = well->Easting();
        const double n = well->Northing();
        // A region that is named but not found leaves the pointer null, and then no well passes;
        // the file holds just its header.
        if (!AParams.RegionName.isEmpty() && !(region && region->PointWithin(e, n)))
            continue;
        const double elevation = well->Elevation();
        const double depth = well->Depth();
        // A day number of 0 stands for no date and is written as an empty field.
        const QString drilled = well->DrillDate() != 0 ? origin.addMSecs(qint64(well->DrillDate() * 86400000.0))
                                                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                       : QString();
        const TekKvCylinderLayerInfos *lith = well->CylinderLayerInfos();
        const std::vector<TekKvWellFilterInfo> &screens = well->FilterInfos();
        for (size_t k = 0; k < screens.size(); ++k) {
            const TekKvWellFilterInfo &s = screens[k];
            const double top = s.Top;
            const double bottom = s.Bottom;
            // Top and bottom are depths, so the bottom is the larger number. With an elevation of
            // 50, a screen from 20 to 26 has length 6, middle 23 and the elevations 30 and 24.
            const double length = bottom - top;
            const double mid = top + length / 2;
            const double sT = elevation - top;
            const double sB = elevation - bottom;
            // Spreads the screens of one well, which share a position: at an offset of 25 the
            // first stays put, the second moves by 25 and the third by 50, all along one axis.
            // Only X and Y move; X_ORG and Y_ORG keep the well's own position.
            const double shift = AParams.AOffset ? AParams.AOffsetValue * double(k) : 0;
            const double x = AParams.AOffset && AParams.AOffsetEasting ? e + shift : e;
            const double y = AParams.AOffset && !AParams.AOffsetEasting ? n + shift : n;
            QStringList codes;
            for (int i = 0; lith && i < lith->Count(); ++i) {
                const auto *l = dynamic_cast<const TekKvCylinderLayerWellInfo *>(lith->Items(i));
                if (!l)
                    continue;
                // Takes the layers that overlap the screen, whether they reach in from above or
                // start inside it. For a screen from 20 to 26, layers 15 to 21 and 25 to 30 count,
                // while 10 to 20 and 26 to 30 only touch it. A code met twice is listed twice.
                if ((l->Top < top && top < l->Bottom) || (l->Top >= top && l->Top < bottom))
                    codes << l->Code();
            }
            QString layers, description;
            int count = 0;
            // Sampled at the well's true position, not at the shifted one. Both calls fill the
            // same texts and counter, so LAYERS names the aquifers first and LAYER_CNT covers both
            // lists.
            const TScreenListColumns aq = ScreenListColumns(aquifers, e, n, sT, sB, layers, description, count);
            const TScreenListColumns nq = ScreenListColumns(aquitards, e, n, sT, sB, layers, description, count);
            // Takes off the separator behind the last entry; on an empty text chop does nothing.
            layers.chop(1);
            description.chop(1);
            // The row number runs on across wells, so wells outside the region leave no gaps in
            // it.
            const QStringList fields{QString::number(row++),
                                     well->IDStr(),
                                     ScreenNumber(x),
                                     ScreenNumber(y),
                                     ScreenNumber(e),
                                     ScreenNumber(n),
                                     ScreenNumber(elevation),
                                     ScreenNumber(depth),
                                     ScreenNumber(elevation - depth),
                                     drilled,
                                     well->Purpose(),
                                     QString::number(s.FilterNumber),
                                     QString::number(s.IntakeNumber),
                                     ScreenNumber(top),
                                     ScreenNumber(bottom),
                                     ScreenNumber(length),
                                     ScreenNumber(mid),
                                     ScreenNumber(sT),
                                     ScreenNumber(sB),
                                     ScreenNumber(elevation - mid),
                                     s.DefaultsUsed,
                                     cut(codes.join(QLatin1Char(','))),
                                     ScreenNumber(aq.Sum),
                                     cut(aq.Dominant),
                                     ScreenNumber(nq.Sum),
                                     cut(nq.Dominant),
                                     cut(layers),
                                     QString::number(count),
                                     cut(description)};
            out << fields.join(QLatin1Char(';')) << '\n';
        }
    }
    // The stream is emptied into the file before the file is flushed, so a failed write, as on a
    // full disk, shows up here and throws before the database is built from a short file.
    out.flush();
    if (out.status() != QTextStream::Ok || !f.flush())
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    // Asked once after the last row, however many texts were shortened.
    if (ACut)
        AskUser(QStringLiteral("One or more texts have been reduced to the maximal length of 255 characters."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

void TScreenModel::ExecuteScreenCalc(const TScreenParams &AParams)
{
    const kv::TWaitCursor wait;
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString folder = g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    // The database builder below is given this folder and FDBName, the same two parts that make up
    // this path; change them together.
    const QString csv = QDir(folder).filePath(FDBName + QStringLiteral(".csv"));
    bool cutTexts = false;
    if (!WriteScreenCSV(csv, AParams, cutTexts))
        return;
    QString database;
    // Deletes the working database on each way out, early returns and exceptions included. It
    // holds a reference to the string declared before it, which is destroyed later and so is still
    // valid here. If the build throws, the string is still empty and nothing is deleted.
    struct TScreenCleanUp
    {
        const QString &Database;
        ~TScreenCleanUp()
        {
            if (!Database.isEmpty())
                QFile::remove(Database);
        }
    } cleanUp{database};
    database = ThemeBuildResultDatabase(TThemeResultTable{folder, FDBName, FTableName, FFieldList, FTypeList});
    TThemeResultPoints target;
    target.Table = FTableName;
    target.FieldX = QStringLiteral("X");
    target.FieldY = QStringLiteral("Y");
    // The height of a point is the elevation of the middle of its screen.
    target.FieldZ = QStringLiteral("S_MID_E");
    target.FieldID = QStringLiteral("ID");
    target.Group = AParams.APointObjGroup;
    target.ColorField = QStringLiteral("AQUIFER");
    target.ColorScale = AParams.APointColorScale;
    target.Remark = AParams.ATextRemark;
    const TThemeKeptResult kept = ThemeKeepResultDatabase(database, target);
    // Without a kept point set there is no dataset for a map layer to draw from, so the run ends
    // here.
    if (!kept.Points || AParams.AMapName.isEmpty())
        return;
    // The two pie fields and their captions are matched by order. The label position follows the
    // direction in which the screens of a well were spread.
    TFacadeMapFactory().AddXYZPointDatesetMapLayerPieChart(
        kept.Points->DatasetName(), AParams.AMapName, QStringLiteral("N_AQUIFER:AQUIFER"),
        QStringLiteral("NonAquifer:Aquifer"), QStringLiteral("S_SCREENNO"),
        AParams.AOffset && AParams.AOffsetEasting ? ScreenLabelUpCenter : ScreenLabelMiddleLeft);
}
