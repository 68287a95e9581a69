/*
 * Turns the water-level records of a wells object into one point per run of adjacent records with
 * the same borehole (and screen), and stores, loads and describes the settings of such a run.
 * ExecuteWaterLevelCalc opens the filtered records, loads the surfaces and the region, then walks
 * the dataset once, reducing each group to a level and a standard deviation. The points collect in
 * parallel arrays that reach the receiver in a single call at the end. The settings writer and
 * reader have to agree on element names, the date format and the decimal point. Both settings
 * functions and the description take the time filter as a separate flag, because TWaterLevelParams
 * has no field for it.
 */
#include "ekThemesWLModel.h"

#include "ekThemeFacade.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetManager.h"
#include "kvFenceRegion.h"
#include "kvKalvoraManager.h"
#include "kvWaitCursor.h"
#include "kvWells.h"
#include "kvFormatSettings.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmXMLUtils.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Null stands for every failure alike: no wells object of that name, no dataset manager, or a
// dataset that is not a TekKvDatasetWells. Both TGetTDatasetUtils methods rely on that one test.
TekKvDatasetWells *WLWellsDataset(const QString &AWells)
{
    TekKvWells *wells = TObjHandlingUtils::GetWells(AWells);
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!wells || !dm)
        return nullptr;
    return dynamic_cast<TekKvDatasetWells *>(dm->GetDataset(wells->GetDatasetName()));
}

// A surface's grid for the run; none for an empty name, an empty grid for a
// name that names no enabled surface (its values count as blank).
std::unique_ptr<TGrid> WLSurfaceGrid(const QString &AName)
{
    // The null pointer and the empty grid mean different things to the caller: null switches the
    // surface test off, while an empty grid makes WLValueAt give NaN everywhere, so that every
    // group fails the test.
    if (AName.isEmpty())
        return nullptr;
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    TObjHandlingUtils::GetGrid(AName, *g);
    return g;
}

// The interpolated value, or NaN where the grid has none.
double WLValueAt(const TGrid &AGrid, double AX, double AY)
{
    // NaN is chosen because each comparison with it is false. The surface tests in
    // ExecuteWaterLevelCalc are written as negated comparisons, so a blank value drops the group
    // without a test of its own.
    if (AGrid.Empty())
        return std::numeric_limits<double>::quiet_NaN();
    const double v = AGrid.GetValueAt(AX, AY, true);
    return AGrid.IsBlankValue(v) ? std::numeric_limits<double>::quiet_NaN() : v;
}

} // namespace

// The season and priority settings go to the query as they are. AShowProgress is passed on by
// reference, so the caller can read it after the call to decide whether the record count is
// usable.
std::unique_ptr<TDataSet> TGetTDatasetUtils::GetDatasetFilterWaterLevels(bool &AShowProgress,
                                                                         const TWaterLevelParams &AParams)
{
    TekKvDatasetWells *ds = WLWellsDataset(AParams.AWells);
    if (!ds)
        return nullptr;
    return ds->GetData_FilterWaterLevels(AParams.AThemeType, AParams.ADateFrom, AParams.ADateTo, AParams.ASeasonFilter,
                                         AParams.DayFrom, AParams.DayTo, AParams.MonthFrom, AParams.MonthTo,
                                         AShowProgress, AParams.APrioSitu0);
}

// Only ttWL asks for plain water-level support; each other theme type is answered by the screen
// test. A missing wells object or dataset counts as not supported.
bool TGetTDatasetUtils::GetIsWLThemeSupported(TWLThemeType AThemeType, const QString &AWells)
{
    const TekKvDatasetWells *ds = WLWellsDataset(AWells);
    if (!ds)
        return false;
    return AThemeType == TWLThemeType::ttWL ? ds->HasWLThemeSupport() : ds->HasScreenWLThemeSupport();
}

// The records are read forward once, so the result depends on their order: a group ends where the
// borehole or screen changes, and the earliest and latest levels are simply the first and last
// values of the group.
void TWaterLevelModel::ExecuteWaterLevelCalc(const TWaterLevelParams &AParams,
                                             const TOnInsertAllPoints &AOnInsertAllPoints)
{
    // Tested before the query is opened, since without a receiver the work would have no outlet.
    if (!AOnInsertAllPoints)
        return;
    const kv::TWaitCursor wait;
    bool showProgress = false;
    std::unique_ptr<TDataSet> data = TGetTDatasetUtils::GetDatasetFilterWaterLevels(showProgress, AParams);
    if (!data)
        return;
    const bool screens = AParams.AThemeType == TWLThemeType::ttScreenWL;
    const std::unique_ptr<TGrid> upper = WLSurfaceGrid(AParams.AUpperGrid);
    const std::unique_ptr<TGrid> lower = WLSurfaceGrid(AParams.ALowerGrid);
    // The terrain of a wells object fitted to a surface.
    bool fit = false;
    bool fitOnlyNull = false;
    auto fitGrid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    // A surface that is missing leaves the grid empty: its values count as blank.
    TObjHandlingUtils::GetFitToSurfaceProps(AParams.AWells, fit, fitOnlyNull, *fitGrid);
    // From here on a grid exists only when fitting is on. It may still be empty, and then the
    // elevation becomes NaN.
    if (!fit)
        fitGrid.reset();
    // A region that is named but not found leaves this null. The keep test below then rejects
    // every group, so the receiver gets empty arrays rather than unfiltered points.
    const TekKvFenceRegion *region = nullptr;
    if (!AParams.ARegion.isEmpty())
        region = dynamic_cast<TekKvFenceRegion *>(TekKalvoraManager::GetKvObject(
            AParams.ARegion, [](TekKvObject *o) { return dynamic_cast<TekKvFenceRegion *>(o) != nullptr; }));

    TDataSet &ds = *data;
    // The progress form, shown for more than 10,000 records; without a
    // reliable record count the total is a large guess.
    const qint64 total = showProgress ? ds.RecordCount() : 10000000;
    // The total is capped at INT_MAX before the cast to int, as a 64-bit record count could
    // overflow it. With the guessed total of 10,000,000 the form is shown whatever the real number
    // of records.
    fProgress->Initialize(QStringLiteral("Water Level"), int(std::min<qint64>(total, INT_MAX)), 1000, total > 10000,
                          false);
    // The destructor hides the progress form on every way out of the function, including an
    // exception from the dataset or the receiver.
    struct TWLProgressEnd
    {
        ~TWLProgressEnd() { fProgress->Hide(); }
    } progressEnd;
    const int fNo = ds.FieldIndex(QStringLiteral("BOREHOLENO"));
    const int fX = ds.FieldIndex(QStringLiteral("XUTM"));
    const int fY = ds.FieldIndex(QStringLiteral("YUTM"));
    const int fElev = ds.FindFieldIndex(QStringLiteral("ELEVATION"));
    const int fLevel = ds.FieldIndex(QStringLiteral("WATLEVMSL"));
    // Fields that the run does not need get -1 here, the same sign that the later tests use for a
    // field that is absent.
    const int fSitu = AParams.APrioSitu0 ? ds.FindFieldIndex(QStringLiteral("SITUATION")) : -1;
    const int fScreen = screens ? ds.FindFieldIndex(QStringLiteral("SCREENNO")) : -1;
    const int fTop = screens ? ds.FindFieldIndex(QStringLiteral("F_TOP")) : -1;
    const int fBottom = screens ? ds.FindFieldIndex(QStringLiteral("BOTTOM")) : -1;
    // Both readers give 0 for an absent field as well as for a null one. Without screens, top and
    // bottom are therefore 0, and the surface tests below work on the elevation z itself.
    auto number = [&ds](int AField) {
        if (AField < 0)
            return 0.0;
        const TField f(&ds, AField);
        return f.IsNull() ? 0.0 : f.AsFloat();
    };
    auto integer = [&ds](int AField) {
        if (AField < 0)
            return 0;
        const TField f(&ds, AField);
        return f.IsNull() ? 0 : f.AsInteger();
    };
    TArrayOfDouble eastings, northings, levels, stds;
    QStringList ids;
    std::vector<double> values;
    std::vector<int> situations;
    ds.DisableControls();
    ds.First();
    // The body does not advance the dataset itself; the inner loop does. That loop takes at least
    // one record each time, because the first record matches the borehole and screen just read
    // from it, so the outer loop cannot stall.
    while (!ds.Eof()) {
        const QString no = TField(&ds, fNo).AsString();
        const int screenNo = fScreen >= 0 ? integer(fScreen) : 1;
        // Position, screen interval and elevation are taken from the first record of a group and
        // hold for the whole group.
        const double top = number(fTop);
        const double bottom = number(fBottom);
        const double x = number(fX);
        const double y = number(fY);
        double z = number(fElev);
        // The fitted surface replaces the stored elevation, unless only null elevations are to be
        // fitted and this record has one. A blank surface value makes z NaN, which matters only
        // when an upper or lower surface is used.
        if (fit && fitGrid && !(fitOnlyNull && fElev >= 0 && !TField(&ds, fElev).IsNull()))
            z = WLValueAt(*fitGrid, x, y);
        bool keep = AParams.ARegion.isEmpty() || (region && region->PointWithin(x, y));
        if (keep && (upper || lower)) {
            // Top and bottom are depths below z, so a depth is subtracted from z to compare it
            // with a surface elevation.
            const double length = bottom - top;
            const double u = upper ? WLValueAt(*upper, x, y) : 0;
            const double w = lower ? WLValueAt(*lower, x, y) : 0;
            // The point lying the given percentage up from the screen bottom must be below the
            // upper surface. With z 100, top 10, bottom 20 and 30 percent, the depth is 20 - 3 =
            // 17, so u must exceed 83.
            if (upper && !(u > z - (bottom - AParams.APercentageBelow * length / 100)))
                keep = false;
            // The mirror of the test above, measured down from the screen top. With z 100, top 10,
            // bottom 20 and 30 percent, the depth is 13, so the lower surface must be below 87.
            if (lower && !(z - (top + AParams.APercentegeAbove * length / 100) > w))
                keep = false;
            // The thickness test needs both surfaces, and a minimum of 0 switches it off. The
            // difference is taken without sign, so crossed surfaces are judged by their distance;
            // a distance equal to the minimum is rejected.
            if (keep && upper && lower && AParams.AMinLayerThick != 0 && !(std::fabs(u - w) > AParams.AMinLayerThick))
                keep = false;
        }
        // The group: the following records of the same borehole (and screen).
        values.clear();
        situations.clear();
        // A rejected group is still read to its end, because stopping early would make its
        // remaining records look like a new group. Null levels are skipped, but values and
        // situations grow together and stay aligned by index.
        for (; !ds.Eof(); ds.Next(), fProgress->UpdateStatus()) {
            if (TField(&ds, fNo).AsString() != no || (fScreen >= 0 && integer(fScreen) != screenNo))
                break;
            if (!keep)
                continue;
            const TField level(&ds, fLevel);
            if (level.IsNull())
                continue;
            values.push_back(level.AsFloat());
            situations.push_back(fSitu >= 0 ? integer(fSitu) : 0);
        }
        // A group with only null levels gives no point. The test also protects the front() and
        // back() calls below, which need at least one value.
        if (!keep || values.empty())
            continue;
        // Prioritising: only the measurements without pumping when the situations differ;
        // a group without any such measurement keeps all of its values.
        if (AParams.APrioSitu0) {
            // Levels 5, 3, 6 with situations 0, 1, 0 are reduced to 5 and 6. Situations 1, 1 do
            // not differ, and 1, 2 differ but hold no 0, so both of those groups stay whole.
            bool differ = false;
            for (int s : situations)
                differ = differ || s != situations.front();
            if (differ) {
                std::vector<double> zero;
                for (size_t i = 0; i < values.size(); ++i)
                    if (situations[i] == 0)
                        zero.push_back(values[i]);
                if (!zero.empty())
                    values.swap(zero);
            }
        }
        double sum = 0, lo = values.front(), hi = values.front();
        for (double v : values) {
            sum += v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The mean is computed for every calculation type, because the standard deviation below is
        // taken around it even when the level is a minimum, maximum, first or last value.
        const double mean = sum / double(values.size());
        double level = mean;
        switch (AParams.ACalcType) {
        case TWLCalcType::ctMean: level = mean; break;
        case TWLCalcType::ctMin: level = lo; break;
        case TWLCalcType::ctMax: level = hi; break;
        // These two trust the order in which the records arrive; no date is compared here. After
        // prioritising they refer to the first and last value that was kept.
        case TWLCalcType::ctEarly: level = values.front(); break;
        case TWLCalcType::ctLate: level = values.back(); break;
        }
        double sd = AParams.AFixedSTD;
        // The deviation divides by the number of values, not by one less: levels 2 and 4 give mean
        // 3, squares summing to 2 and a deviation of 1. A single value or identical values give 0,
        // which falls under the 0.01 limit and is replaced by the default.
        if (AParams.ACalcSTD) {
            double ss = 0;
            for (double v : values)
                ss += (v - mean) * (v - mean);
            sd = std::sqrt(ss / double(values.size()));
            if (sd < 0.01)
                sd = AParams.ADefaultSTD;
        }
        // One entry goes into each of the five lists per point, so that the same index means the
        // same point in all of them.
        eastings.push_back(x);
        northings.push_back(y);
        levels.push_back(level);
        stds.push_back(sd);
        ids << no;
    }
    ds.EnableControls();
    // Reached with empty arrays too, so the receiver hears of a run that found nothing.
    AOnInsertAllPoints(eastings, northings, levels, stds, &ids, TThemeOrigin::porWellWaterLevel, false,
                       AParams.AComment, QString());
}

namespace {
// Indexed by the integer value of TWLCalcType, so the order must follow the enumeration.
const char *const WLCalcNames[] = {"Mean", "Min", "Max", "Earliest", "Latest"};

// WLDateOf parses this same pattern; changing one without the other would make stored dates
// unreadable. Fractions of a second are lost.
QString WLDateText(const QDateTime &AValue)
{
    return AValue.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// An empty or unparsable text becomes the current time, so the result is never a null date.
QDateTime WLDateOf(const QString &AText)
{
    const QDateTime t = QDateTime::fromString(AText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t : QDateTime::currentDateTime();
}
} // namespace

// Surfaces and region are left out when empty, and the reader takes a missing element as an empty
// name. The percentages go along with their own surface only.
QDomDocument WaterLevelSettingsXml(const TWaterLevelParams &AParams, bool ATimeFilter)
{
    QDomDocument doc;
    // A fixed root: a file name is often no valid element name.
    QDomElement root = doc.createElement(QStringLiteral("WaterLevelSettings"));
    doc.appendChild(root);
    QDomElement wells = doc.createElement(QStringLiteral("Wells"));
    root.appendChild(wells);
    XMLWriteString(wells, QStringLiteral("Wells"), AParams.AWells);
    XMLWriteInteger(wells, QStringLiteral("Theme"), int(AParams.AThemeType));
    QDomElement spatial = doc.createElement(QStringLiteral("Spatial"));
    root.appendChild(spatial);
    if (!AParams.AUpperGrid.isEmpty()) {
        XMLWriteString(spatial, QStringLiteral("Top_surface"), AParams.AUpperGrid);
        XMLWriteInteger(spatial, QStringLiteral("Percentage_below"), AParams.APercentageBelow);
    }
    if (!AParams.ALowerGrid.isEmpty()) {
        XMLWriteString(spatial, QStringLiteral("Bottom_surface"), AParams.ALowerGrid);
        XMLWriteInteger(spatial, QStringLiteral("Percentage_above"), AParams.APercentegeAbove);
    }
    // Written even when it is 0, because the reader takes a missing value as 0.15. The dot is
    // fixed so that the file reads the same under any regional setting.
    XMLWriteString(spatial, QStringLiteral("MinLayerThick"),
                   FloatToStrGeneral(AParams.AMinLayerThick, QLatin1Char('.')));
    if (!AParams.ARegion.isEmpty())
        XMLWriteString(spatial, QStringLiteral("Region"), AParams.ARegion);
    QDomElement temporal = doc.createElement(QStringLiteral("Temporal"));
    root.appendChild(temporal);
    XMLWriteBool(temporal, QStringLiteral("Time_filter"), ATimeFilter);
    if (ATimeFilter) {
        XMLWriteString(temporal, QStringLiteral("From"), WLDateText(AParams.ADateFrom));
        XMLWriteString(temporal, QStringLiteral("To"), WLDateText(AParams.ADateTo));
    }
    XMLWriteBool(temporal, QStringLiteral("Season_filter"), AParams.ASeasonFilter);
    if (AParams.ASeasonFilter) {
        XMLWriteInteger(temporal, QStringLiteral("From_day"), AParams.DayFrom);
        XMLWriteInteger(temporal, QStringLiteral("From_month"), AParams.MonthFrom);
        XMLWriteInteger(temporal, QStringLiteral("To_day"), AParams.DayTo);
        XMLWriteInteger(temporal, QStringLiteral("To_month"), AParams.MonthTo);
    }
    QDomElement output = doc.createElement(QStringLiteral("Output"));
    root.appendChild(output);
    XMLWriteInteger(output, QStringLiteral("Output_type"), int(AParams.ACalcType));
    // This flag carries ACalcSTD, so true means a calculated deviation. It also tells which number
    // STD holds: the default when true, the fixed deviation when false.
    XMLWriteBool(output, QStringLiteral("Fixed_STD"), AParams.ACalcSTD);
    XMLWriteString(output, QStringLiteral("STD"),
                   FloatToStrGeneral(AParams.ACalcSTD ? AParams.ADefaultSTD : AParams.AFixedSTD, QLatin1Char('.')));
    if (AParams.APrioSitu0)
        XMLWriteBool(output, QStringLiteral("Priotize_0"), true);
    return doc;
}

// Both failures return before the first assignment to AParams, so a file that cannot be opened or
// parsed leaves the settings as they were.
bool ReadWaterLevelSettingsXml(const QString &AFileName, TWaterLevelParams &AParams, bool &ATimeFilter, QString &AError)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return false;
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&f, &message, &line, &column)) {
        AError = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return false;
    }
    const QDomElement root = doc.documentElement();
    const QDomElement wells = XMLFindChildNode(root, QStringLiteral("Wells"));
    const QDomElement spatial = XMLFindChildNode(root, QStringLiteral("Spatial"));
    const QDomElement temporal = XMLFindChildNode(root, QStringLiteral("Temporal"));
    const QDomElement output = XMLFindChildNode(root, QStringLiteral("Output"));
    const QChar dot = QLatin1Char('.');
    // Missing elements are treated in two ways: some fall back to the value already in AParams,
    // such as the wells name and the season days, others to a constant, such as an empty surface
    // name or 50 percent.
    AParams.AWells = XMLReadString(wells, QStringLiteral("Wells"), AParams.AWells);
    // Clamping keeps a number from an edited file inside the range that WaterLevelDescription uses
    // as an array index: 7 becomes 2 and -3 becomes 0.
    AParams.AThemeType = TWLThemeType(std::clamp(XMLReadInteger(wells, QStringLiteral("Theme"), 0), 0, 2));
    AParams.AUpperGrid = XMLReadString(spatial, QStringLiteral("Top_surface"), QString());
    AParams.ALowerGrid = XMLReadString(spatial, QStringLiteral("Bottom_surface"), QString());
    AParams.APercentageBelow = XMLReadInteger(spatial, QStringLiteral("Percentage_below"), 50);
    AParams.APercentegeAbove = XMLReadInteger(spatial, QStringLiteral("Percentage_above"), 50);
    AParams.ARegion = XMLReadString(spatial, QStringLiteral("Region"), QString());
    AParams.AMinLayerThick = XMLReadFloat(spatial, QStringLiteral("MinLayerThick"), 0.15, dot);
    ATimeFilter = XMLReadBool(temporal, QStringLiteral("Time_filter"), false);
    // Without stored dates both fields become the current time, so ATimeFilter, not the dates,
    // tells whether the file held an interval.
    AParams.ADateFrom = WLDateOf(XMLReadString(temporal, QStringLiteral("From"), QString()));
    AParams.ADateTo = WLDateOf(XMLReadString(temporal, QStringLiteral("To"), QString()));
    AParams.ASeasonFilter = XMLReadBool(temporal, QStringLiteral("Season_filter"), AParams.ASeasonFilter);
    AParams.DayFrom = XMLReadInteger(temporal, QStringLiteral("From_day"), AParams.DayFrom);
    AParams.DayTo = XMLReadInteger(temporal, QStringLiteral("To_day"), AParams.DayTo);
    AParams.MonthFrom = XMLReadInteger(temporal, QStringLiteral("From_month"), AParams.MonthFrom);
    AParams.MonthTo = XMLReadInteger(temporal, QStringLiteral("To_month"), AParams.MonthTo);
    // The limit 4 is the last TWLCalcType value and the last index of WLCalcNames; a new
    // calculation type has to raise it.
    AParams.ACalcType = TWLCalcType(std::clamp(XMLReadInteger(output, QStringLiteral("Output_type"), 0), 0, 4));
    AParams.ACalcSTD = XMLReadBool(output, QStringLiteral("Fixed_STD"), true);
    // Only the field that the flag selects is read; the other keeps its previous value.
    if (AParams.ACalcSTD)
        AParams.ADefaultSTD = XMLReadFloat(output, QStringLiteral("STD"), AParams.ADefaultSTD, dot);
    else
        AParams.AFixedSTD = XMLReadFloat(output, QStringLiteral("STD"), AParams.AFixedSTD, dot);
    AParams.APrioSitu0 = XMLReadBool(output, QStringLiteral("Priotize_0"), AParams.APrioSitu0);
    return true;
}

QString WaterLevelDescription(const TWaterLevelParams &AParams, bool ATimeFilter)
{
    // Indexed by the integer value of the theme type, so the order of these texts is tied to that
    // enumeration and its values must stay within 0 to 2.
    const char *const kinds[] = {"Screen linked water levels calculated ", "Not Screen linked water levels calculated ",
                                 "Stand-alone water levels calculated "};
    QString s = QString::fromLatin1(kinds[int(AParams.AThemeType)]) + QDate::currentDate().toString(Qt::ISODate)
                + QStringLiteral(" from ") + AParams.AWells + QStringLiteral(" | ");
    if (AParams.AThemeType == TWLThemeType::ttScreenWL
        && (!AParams.AUpperGrid.isEmpty() || !AParams.ALowerGrid.isEmpty())) {
        s += QStringLiteral("Between surfaces: ")
             + (AParams.AUpperGrid.isEmpty() ? QStringLiteral("none") : AParams.AUpperGrid) + QLatin1Char('/')
             + (AParams.ALowerGrid.isEmpty() ? QStringLiteral("none") : AParams.ALowerGrid) + QStringLiteral(" | ");
        if (!AParams.AUpperGrid.isEmpty() && !AParams.ALowerGrid.isEmpty())
            s += FloatToStrGeneral(AParams.AMinLayerThick);
    }
    if (!AParams.ARegion.isEmpty())
        s += QStringLiteral("In region: ") + AParams.ARegion + QStringLiteral(" | ");
    if (ATimeFilter)
        s += QStringLiteral("Time limits: ") + WLDateText(AParams.ADateFrom) + QStringLiteral(" to ")
             + WLDateText(AParams.ADateTo) + QStringLiteral(" | ");
    // Day comes before month, each padded to two digits: day 1, month 2 to day 1, month 3 reads
    // "01-02 to 01-03".
    if (AParams.ASeasonFilter)
        s += QStringLiteral("Season limits: %1-%2 to %3-%4 | ")
                 .arg(AParams.DayFrom, 2, 10, QLatin1Char('0'))
                 .arg(AParams.MonthFrom, 2, 10, QLatin1Char('0'))
                 .arg(AParams.DayTo, 2, 10, QLatin1Char('0'))
                 .arg(AParams.MonthTo, 2, 10, QLatin1Char('0'));
    s += AParams.ACalcSTD ? QStringLiteral("Calculated STD with default: ") + FloatToStrGeneral(AParams.ADefaultSTD)
                          : QStringLiteral("Fixed STD: ") + FloatToStrGeneral(AParams.AFixedSTD);
    s += QStringLiteral(" | ");
    if (AParams.APrioSitu0)
        s += QStringLiteral("Prio 0 | ");
    s += QStringLiteral("Water level: ") + QString::fromLatin1(WLCalcNames[int(AParams.ACalcType)])
         + QStringLiteral(" | \n\r");
    return s;
}
