#include "kvSourceMappings.h"

#include "dataset/kvDataSet.h"
#include "kvFormatSettings.h"

#include <QFileInfo>

using T = TekKvSourceType;
using S = TekKvSourceSubType;

TekKvSourceType NbDriverNameToSourceType(const QString &ADriverName)
{
    const QString d = ADriverName.toUpper();
    if (d == QLatin1String("FILE"))
        return T::stNbFile;
    if (d == QLatin1String("ACCESS"))
        return T::stNbAccess;
    if (d == QLatin1String("FIREBIRD"))
        return T::stNbFirebird;
    if (d == QLatin1String("MSSQL") || d == QLatin1String("MSSQL9"))
        return T::stNbMSSQL;
    if (d == QLatin1String("ORACLE"))
        return T::stNbOracle;
    if (d == QLatin1String("{POSTGRESQL UNICODE}"))
        return T::stNbPostGreSQL;
    return T::stNb;
}

TekKvSourceSubType NbDriverNameToSourceSubType(const QString &ADriverName, const QString &ADataType)
{
    const QString t = ADataType.toUpper();
    const int kind = t == QLatin1String("GENERIC")   ? 0
                     : t == QLatin1String("JUPITER") ? 1
                     : t == QLatin1String("GERDA")   ? 2
                                                     : 3;
    switch (NbDriverNameToSourceType(ADriverName)) {
    case T::stNbAccess: {
        const S v[] = {S::sstNbAccess, S::sstNbAccessJupiter, S::sstNbAccessGerda};
        if (kind < 3)
            return v[kind];
        return t == QLatin1String("INTERPRETATION") ? S::sstNbAccessInterpretation : S::sstNbAccess;
    }
    case T::stNbFirebird: {
        const S v[] = {S::sstNbFirebird, S::sstNbFirebirdJupiter, S::sstNbFirebirdGerda, S::sstNbFirebird};
        return v[kind];
    }
    case T::stNbMSSQL: {
        const S v[] = {S::sstNbMSSQL, S::sstNbMSSQLJupiter, S::sstNbMSSQLGerda, S::sstNbMSSQL};
        return v[kind];
    }
    case T::stNbOracle: {
        const S v[] = {S::sstNbOracle, S::sstNbOracleJupiter, S::sstNbOracleGerda, S::sstNbOracle};
        return v[kind];
    }
    case T::stNbFile:
        if (t == QLatin1String("GRID2D"))
            return S::sstNbFileGRD;
        if (t == QLatin1String("GRID3D"))
            return S::sstNbFileGRD3;
        return S::sstNbFile;
    case T::stNbPostGreSQL: return t == QLatin1String("PORTAL") ? S::sstNbPostGreSQL : S::sstNbFileGRD;
    default: return S::sstNb;
    }
}

QString DatasetTypeToNbDataType(TekKvDatasetType ADatasetType)
{
    using D = TekKvDatasetType;
    switch (ADatasetType) {
    case D::dstGrid: return QStringLiteral("Grid2D");
    case D::dstWells: return QStringLiteral("Jupiter");
    case D::dstODV:
    case D::dstLogs:
    case D::dstTDV: return QStringLiteral("Gerda");
    case D::dstGrid3D: return QStringLiteral("Grid3D");
    default: return {};
    }
}

TekKvSourceSubType FileNameToSourceSubType(const QString &AFileName)
{
    static const std::pair<const char *, S> map[] = {
        {"grd", S::sstFileGRD},      {"asc", S::sstFileASC},       {"grd3", S::sstFileGRD3},
        {"bmp", S::sstFileBMP},      {"jpg", S::sstFileJPG},       {"3ds", S::sstFile3DS},
        {"gts", S::sstFileGTS},      {"lwo", S::sstFileLWO},       {"ms3d", S::sstFileMS3D},
        {"nmf", S::sstFileNMF},      {"nurbs", S::sstFileNURBS},   {"obj", S::sstFileOBJ},
        {"tin", S::sstFileTIN},      {"wrl", S::sstFileVRML},      {"shp", S::sstFileSHP},
        {"tab", S::sstFileTAB},      {"dfs2", S::sstDFS2},         {"dfs3", S::sstDFS3},
        {"wel", S::sstPFSWEL},       {"las", S::sstLasFile_ASCII}, {"csv", S::sstCSVCSV},
        {"txt", S::sstCSVTXT},       {"glsm", S::sstFileGLSM},     {"segy", S::sstFileSegy_SEGY},
        {"sgy", S::sstFileSegy_SGY}, {"seg", S::sstFileSegy_SEG},
    };
    // The extension after the last dot of the file name (not of a folder).
    const QString name = QFileInfo(AFileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return S::sstFileGRD;
    const QString ext = name.mid(dot + 1).toLower();
    for (const auto &[e, st] : map)
        if (ext == QLatin1String(e))
            return st;
    return S::sstFileGRD;
}

namespace {
struct FilterEntry
{
    S SubType;
    const char *Pattern; // empty: none collected
    const char *Entry;
};
} // namespace

QString SourceTypeFileFilter(TekKvSourceType ASourceType, const TekKvSourceSubTypeSet &ASubTypes, bool AWithAllFormats)
{
    static const FilterEntry files[] = {
        {S::sstFileGRD, "*.grd", "Surfer Grid (*.grd)|*.grd|"},
        {S::sstFileASC, "*.asc", "ArcInfo ASCII Grid (*.asc)|*.asc|"},
        {S::sstFileGRD3, "*.grd3", "3D Grid File (*.grd3)|*.grd3|"},
        {S::sstFileBMP, "*.bmp", "Windows Bitmap (*.bmp)|*.bmp|"},
        {S::sstFileJPG, "*.jpg", "JPEG Image (*.jpg)|*.jpg|"},
        {S::sstFile3DS, "*.3ds", "3D Studio Max File (*.3ds)|*.3ds|"},
        {S::sstFileGTS, "*.gts", "GNU Triangulated Surface (*.gts)|*.gts|"},
        {S::sstFileLWO, "*.lwo", "Lightwave (*.lwo)|*.lwo|"},
        {S::sstFileMS3D, "*.ms3d", "Milkshape (*.ms3d)|*.ms3d|"},
        {S::sstFileNMF, "*.nmf", "Normal Mapper (*.nmf)|*.nmf|"},
        {S::sstFileNURBS, "*.nurbs", "NURBS (*.nurbs)|*.nurbs|"},
        {S::sstFileOBJ, "*.obj", "Wavefront (*.obj)|*.obj|"},
        {S::sstFileTIN, "*.tin", "Triangular Irregular Network (*.tin)|*.tin|"},
        {S::sstFileVRML, "*.wrl", "Virtual Reality Model (*.wrl)|*.wrl|"},
        {S::sstFileSHP, "*.shp", "Shape File (*.shp)|*.shp|"},
        {S::sstFileTAB, "*.tab", "Tab File (*.tab)|*.tab|"},
        {S::sstFileGLSM, "*.glsm", "GLScene Mesh (*.glsm)|*.glsm|"},
    };
    static const FilterEntry access[] = {
        {S::sstAccess, "", "Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|"},
        {S::sstAccessJupiter, "", "Jupiter Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|"},
        {S::sstAccessModel, "", "Model Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|"},
        {S::sstAccessGerda, "", "Gerda Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|"},
        {S::sstAccessChem5, "", "Chem5 Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|"},
    };
    static const FilterEntry csv[] = {
        {S::sstCSVCSV, "*.csv", "Separated Text File (*.csv)|*.csv|"},
        {S::sstCSVTXT, "*.txt", "Separated Text File (*.txt)|*.txt|"},
    };
    static const FilterEntry firebird[] = {
        {S::sstFirebird, "", "Firebird Database (*.gdb; *.fdb)|*.gdb;*.fdb|"},
        {S::sstFirebirdGerda, "", "Gerda Firebird Database (*.gdb; *.fdb)|*.gdb;*.fdb|"},
        {S::sstFirebirdJupiter, "", "Jupiter Firebird Database (*.gdb; *.fdb)|*.gdb;*.fdb|"},
        {S::sstFirebirdModel, "", "Model Firebird Database (*.gdb; *.fdb)|*.gdb;*.fdb|"},
    };
    static const FilterEntry dfs[] = {
        {S::sstDFS2, "*.dfs2", "DHI File System File (*.dfs2)|*.dfs2|"},
        {S::sstDFS3, "*.dfs3", "DHI File System File (*.dfs3)|*.dfs3|"},
    };
    static const FilterEntry pfs[] = {{S::sstPFSWEL, "*.wel", "DHI PFS File (*.wel)|*.wel|"}};
    static const FilterEntry segy[] = {
        {S::sstFileSegy_SEGY, "*.segy", "Segy File (*.segy)|*.segy|"},
        {S::sstFileSegy_SGY, "*.sgy", "Segy File (*.sgy)|*.sgy|"},
        {S::sstFileSegy_SEG, "*.seg", "Segy File (*.seg)|*.seg|"},
    };
    QStringList patterns;
    QString entries;
    auto collect = [&](const FilterEntry *begin, const FilterEntry *end) {
        for (const FilterEntry *e = begin; e != end; ++e)
            if (ASubTypes.contains(e->SubType)) {
                if (*e->Pattern)
                    patterns << QString::fromLatin1(e->Pattern);
                entries += QString::fromLatin1(e->Entry);
            }
    };
    switch (ASourceType) {
    case T::stFile: collect(std::begin(files), std::end(files)); break;
    case T::stAccess: collect(std::begin(access), std::end(access)); break;
    case T::stCSV: collect(std::begin(csv), std::end(csv)); break;
    case T::stFirebird: collect(std::begin(firebird), std::end(firebird)); break;
    case T::stDFS: collect(std::begin(dfs), std::end(dfs)); break;
    case T::stPFS: collect(std::begin(pfs), std::end(pfs)); break;
    case T::stFileSegy: collect(std::begin(segy), std::end(segy)); break;
    case T::stGeoSoft:
        patterns << QStringLiteral("*.xyz");
        entries = QStringLiteral("GeoSoft xyz File (*.xyz)|*.xyz|");
        break;
    case T::stLasFile:
        patterns << QStringLiteral("*.las");
        entries = QStringLiteral("LAS ASCII File (*.las)|*.las|");
        break;
    case T::stSpatiaLite: entries = QStringLiteral("SpatiaLite Database (*.sqlite)|*.sqlite|"); break;
    default: return {};
    }
    if (AWithAllFormats && patterns.size() > 1)
        entries = QStringLiteral("All formats (") + patterns.join(QStringLiteral(", ")) + QStringLiteral(")|")
                  + patterns.join(QLatin1Char(';')) + QLatin1Char('|') + entries;
    return entries;
}

void TimeStepListFromDataSet(TekGridTimeStepList &AList, bool AAllSteps, int AFirstStep, int ALastStep,
                             TDataSet *ADataSet)
{
    AList.clear();
    if (!ADataSet)
        return;
    ADataSet->DisableControls();
    int i = 0;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next(), ++i) {
        if (!AAllSteps && (i < AFirstStep || i > ALastStep))
            continue;
        try {
            auto num = [&](const char *f) {
                const int idx = ADataSet->FieldIndex(QString::fromLatin1(f));
                return ADataSet->IsNull(idx) ? 0 : ADataSet->AsInteger(idx);
            };
            auto txt = [&](const char *f) {
                const int idx = ADataSet->FieldIndex(QString::fromLatin1(f));
                return ADataSet->IsNull(idx) ? QString() : ADataSet->AsString(idx);
            };
            const QDate d(num("Year"), num("Month"), num("Day"));
            const QTime t(num("Hour"), num("Minute"), num("Second"), num("MilliSecond"));
            if (!d.isValid() || !t.isValid())
                continue;
            auto step = std::make_unique<TekGridTimeStepInfo>();
            step->Filename = txt("FileName");
            step->DateTime = QDateTime(d, t);
            step->StepIndex = i;
            step->Text = txt("Text");
            AList.push_back(std::move(step));
        } catch (const std::exception &e) {
            SourceLog(QStringLiteral("Time step %1 skipped: %2").arg(i).arg(QString::fromUtf8(e.what())));
        }
    }
    ADataSet->EnableControls();
}

void TimeStepListFromDataSet(TekGridTimeStepList &AList, TDataSet *ADataSet)
{
    TimeStepListFromDataSet(AList, true, 0, 0, ADataSet);
}

void TimeStepListFromDFS(TekGridTimeStepList &AList, bool AAllSteps, int AFirstStep, int ALastStep,
                         const TekDFSTimeAxis &AAxis)
{
    AList.clear();
    QDateTime start(QDate(1899, 12, 30), QTime(0, 0));
    if (!AAxis.StartDate.trimmed().isEmpty()) {
        const QDate d = QDate::fromString(AAxis.StartDate.trimmed(), QStringLiteral("yyyy-M-d"));
        if (!d.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(AAxis.StartDate));
        start.setDate(d);
    }
    if (!AAxis.StartTime.trimmed().isEmpty()) {
        const QTime t = QTime::fromString(AAxis.StartTime.trimmed(), QStringLiteral("H:m:s"));
        if (!t.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(AAxis.StartTime));
        start.setTime(t);
    }
    for (int i = 0; i < AAxis.NumberOfTimeSteps; ++i) {
        if (!AAllSteps && (i < AFirstStep || i > ALastStep))
            continue;
        auto step = std::make_unique<TekGridTimeStepInfo>();
        step->DateTime = start.addMSecs(qint64(i * AAxis.TimeStepSeconds * 1000.0));
        step->StepIndex = i;
        // The date and time in the program's format, as the other step lists show them (no time zone).
        step->Text = QStringLiteral("Step: %1;  %2").arg(i).arg(DateTimeToStr(step->DateTime));
        AList.push_back(std::move(step));
    }
}

void TimeStepListFromDFS(TekGridTimeStepList &AList, const TekDFSTimeAxis &AAxis)
{
    TimeStepListFromDFS(AList, true, 0, 0, AAxis);
}
