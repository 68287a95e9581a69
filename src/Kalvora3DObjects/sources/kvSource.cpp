/*
 * Keeps the list of data sources a project reads from, together with the behaviour those sources
 * share. A manager owns the sources, saves and loads them as XML, and creates them through a class
 * registry that maps class names and types to factory functions. A source stores the path it was
 * given but resolves it anew on request, so a project folder that has moved still finds its files.
 * Database sources add table and field lookups, which open the source, check the table name and
 * run a one-row query. Settings from the rest of the program arrive through the function hooks of
 * SourceContext, and one mutex guards the class and editor tables.
 */
#include "kvSource.h"
#include "kvSourcePassword.h"

#include "dataset/kvDataSet.h"
#include "kvSQLDialects.h"
#include "kvSecrets.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvXmlNode.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <map>
#include <mutex>

namespace {

// Indexed by the ordinal of TekKvSourceType, so the order must follow the enum. Several types
// share a text ("Nimbora", "None"), so a text cannot be turned back into a type.
const char *const kSourceTypeTexts[SourceTypeCountAll] = {
    "None",         "File",     "",           "Access",       "CSV File",    "Firebird", "ODBC",
    "DFS",          "PFS",      "None",       "None",         "Web Service", "Nimbora",  " Nimbora",
    "Nimbora",      "Nimbora",  "Nimbora",    "Oracle",       "Nimbora",     "MSSQL",    "Segy File",
    "GeoSoft File", "LAS File", "ASCII File", "ERT XYZ File", "DXF File",    "Nimbora",  "SpatiaLite"};

// Indexed by the ordinal of TekKvSourceSubType; a new enum value needs its text at the same
// position. Names such as "Generic" and "Gerda" repeat, and an empty text keeps the place of a
// value that has no name to show.
const char *const kSubTypeTexts[SourceSubTypeCountAll] = {"None",
                                                          "grd",
                                                          "bmp",
                                                          "jpg",
                                                          "3ds",
                                                          "",
                                                          "",
                                                          "",
                                                          "",
                                                          "Jupiter",
                                                          "ModelDB",
                                                          "Generic",
                                                          "csv",
                                                          "txt",
                                                          "Generic",
                                                          "Gerda",
                                                          "Gerda",
                                                          "ODBC",
                                                          "gts",
                                                          "lwo",
                                                          "ms3d",
                                                          "nmf",
                                                          "nurbs",
                                                          "obj",
                                                          "tin",
                                                          "vrml",
                                                          "Chem5",
                                                          "DFS2",
                                                          "DFS3",
                                                          "DHI Wells",
                                                          "grd3",
                                                          "",
                                                          "Dir Files",
                                                          "",
                                                          "shp",
                                                          "",
                                                          "asc",
                                                          "Ekor",
                                                          "Jupiter",
                                                          "ModelDB",
                                                          "tab",
                                                          "Unspecified",
                                                          "Generic",
                                                          "Jupiter",
                                                          "Gerda",
                                                          "ModelDB",
                                                          "Generic",
                                                          "Jupiter",
                                                          "Gerda",
                                                          "ModelDB",
                                                          "Generic",
                                                          "Jupiter",
                                                          "Gerda",
                                                          "ModelDB",
                                                          "File",
                                                          "grd",
                                                          "grd3",
                                                          "glsm",
                                                          "Generic",
                                                          "Jupiter",
                                                          "Gerda",
                                                          "Generic",
                                                          "Jupiter",
                                                          "Gerda",
                                                          "Generic",
                                                          "Jupiter",
                                                          "Gerda",
                                                          "ModelDB",
                                                          "segy",
                                                          "segy",
                                                          "segy",
                                                          "XYZ",
                                                          "XYZ",
                                                          "XYZ",
                                                          "LAS ASCII File",
                                                          "XYZ",
                                                          "Unspecified",
                                                          "ASCII File",
                                                          "GeoSoft GDB File",
                                                          "ERT XYZ",
                                                          "Portal",
                                                          "SpatiaLite Interpretation"};

// Not owned; null until SetKalvoraSourceManager is called, so users have to test it.
TekKalvoraSourceManager *g_manager = nullptr;

// One registered source class: the name finds it when a project is loaded, the type when a new
// source is made, and create builds an instance.
struct ClassEntry
{
    // Compared without regard to case.
    QString name;
    TekKvSourceType type;
    std::function<std::unique_ptr<TekKvSource>()> create;
};
// Guards classTable and editorTable. It is not recursive, so no registered function may be called
// while it is held if that function could register or look up something itself.
std::mutex g_classMutex;
// A static inside a function is built on first use, so registrations that run during start-up find
// a ready table whatever the order in which the source files are initialised.
std::vector<ClassEntry> &classTable()
{
    static std::vector<ClassEntry> table;
    return table;
}
// Keyed by class name with exact case, unlike the class table.
std::map<QString, TekSourceEditorFn> &editorTable()
{
    static std::map<QString, TekSourceEditorFn> table;
    return table;
}

// One dialog for the whole program, not one per manager; while it is empty there is no dialog to
// show.
TekSourceManagerDialogFn g_managerDialog;

} // namespace

namespace kv::sources {

// Accepts both separators on every platform, because a project may hold paths written on Windows.
// Without a separator the index is -1 and mid(0) returns the whole text; "C:\data\a.grd" gives
// "a.grd" and a path that ends in a separator gives an empty text.
QString FileNamePart(const QString &APath)
{
    const int i = qMax(APath.lastIndexOf(QLatin1Char('\\')), APath.lastIndexOf(QLatin1Char('/')));
    return APath.mid(i + 1);
}

// Keeps the closing separator: "C:\data\a.grd" gives "C:\data\", and a bare file name gives an
// empty text. Joined with FileNamePart it yields the original path again.
QString FolderPart(const QString &APath)
{
    const int i = qMax(APath.lastIndexOf(QLatin1Char('\\')), APath.lastIndexOf(QLatin1Char('/')));
    return i < 0 ? QString() : APath.left(i + 1);
}

QString FindFileInProjectDir(const QString &AStored, const QString &AProjectDir)
{
    // An empty folder would make QDir search the current working directory.
    if (AProjectDir.isEmpty() || AStored.isEmpty())
        return {};
    QString norm = AStored;
    norm.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = norm.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString tail;
    // Tries ever longer tails of the stored path below the project folder, shortest first. For
    // "D:\jobs\grids\a.grd" it looks for "a.grd", then "grids/a.grd", then "jobs/grids/a.grd", and
    // the first existing file wins, so a file directly in the folder hides one of the same name
    // deeper down.
    for (int i = int(parts.size()) - 1; i >= 0; --i) {
        tail = tail.isEmpty() ? parts[i] : parts[i] + QLatin1Char('/') + tail;
        const QString candidate = QDir(AProjectDir).filePath(tail);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace kv::sources

using kv::sources::FileNamePart;

// ---------------------------------------------------------------- texts

QString SourceTypeToString(TekKvSourceType AType)
{
    // The check keeps a bad ordinal from reading past the table; such a value is shown as "None".
    const int i = int(AType);
    if (i < 0 || i >= SourceTypeCountAll)
        return QStringLiteral("None");
    return QString::fromLatin1(kSourceTypeTexts[i]);
}

// Unlike SourceTypeToString, a value out of range gives an empty text here, not "None".
QString SourceSubTypeToString(TekKvSourceSubType ASubType)
{
    const int i = int(ASubType);
    if (i < 0 || i >= SourceSubTypeCountAll)
        return {};
    return QString::fromLatin1(kSubTypeTexts[i]);
}

QString DatasetTypeToString(TekKvDatasetType AType)
{
    // In the order of TekKvDatasetType. The bound 16 below is the number of texts, so both have to
    // change together.
    static const char *const texts[] = {"All",     "Graphic", "Grid", "FreeformFile", "Wells", "Tabular",      "ODV",
                                        "Grid TS", "Chem5",   "",     "3D Grid",      "Logs",  "Vector Theme", "TDV",
                                        "Segy",    "Voxels"};
    const int i = int(AType);
    return (i >= 0 && i < 16) ? QString::fromLatin1(texts[i]) : QString();
}

TekKvSourceSubTypeSet DefaultSourceSubTypeSet()
{
    // Starts from the full set and takes values out, so a subtype added to the enum is offered by
    // default unless it is listed below.
    TekKvSourceSubTypeSet s;
    for (int i = 0; i < SourceSubTypeCountAll; ++i)
        s.insert(TekKvSourceSubType(i));
    using S = TekKvSourceSubType;
    for (S o : {S::sstKvDATUnknown_Old, S::sstKvDATGraphic_Old, S::sstKvDATGrid_Old, S::sstKvDATFreeformFile_Old,
                S::sstKvDATGrid3D_Old, S::sstDBASE, S::sstTmpDB_GDB})
        s.remove(o);
    return s;
}

// Holds every ordinal, the retired types included; a caller that offers types to the user has to
// remove those itself, as ShowEditor of the manager does.
TekKvSourceTypeSet AllSourceTypeSet()
{
    TekKvSourceTypeSet s;
    for (int i = 0; i < SourceTypeCountAll; ++i)
        s.insert(TekKvSourceType(i));
    return s;
}

// Decides by ordinal: 12 to 16, 18 and 26 are the cloud types, the same positions that read
// "Nimbora" in kSourceTypeTexts. 17 (Oracle) and 19 (MSSQL) lie between them but are local.
// Renumbering the enum would break this test and with it the class choice in CreateNewSource.
TekSourceDomainType SourceDomainOf(TekKvSourceType AType)
{
    const int i = int(AType);
    if ((i >= 12 && i <= 16) || i == 18 || i == 26)
        return TekSourceDomainType::sdtNimbora;
    return TekSourceDomainType::sdtLocal;
}

// ---------------------------------------------------------------- context

TekSourceContext &SourceContext()
{
    // The one shared set of hooks. Any of them may be unset, so code that calls one tests it first
    // and falls back to a default.
    static TekSourceContext ctx;
    return ctx;
}

void SourceLog(const QString &AText)
{
    // Connection strings, addresses and elements in a log line show no secret.
    const QString text = kv::MaskSecrets(AText);
    // Without a log hook the line goes to Qt's message output; noquote keeps Qt from putting the
    // text in quotation marks and escaping it.
    const TekSourceContext &c = SourceContext();
    if (c.WriteLogLine)
        c.WriteLogLine(text);
    else
        qInfo().noquote() << text;
}

namespace {
// Without a hook the disk is checked, so GetOnLine reports the present state rather than a
// remembered one.
bool ctxCheckOnline()
{
    return SourceContext().CheckOnline ? SourceContext().CheckOnline() : true;
}
// An empty result means that no project folder is known, and turns off the search for moved files.
QString ctxProjectDir()
{
    return SourceContext().ProjectDir ? SourceContext().ProjectDir() : QString();
}
} // namespace

// Registering a class name again replaces its earlier editor.
void RegisterSourceEditor(const QString &AClassName, TekSourceEditorFn AEditor)
{
    std::lock_guard<std::mutex> lock(g_classMutex);
    editorTable()[AClassName] = std::move(AEditor);
}

TekSourceEditorFn FindSourceEditor(const QString &AClassName)
{
    // Returns a copy, so the editor runs after the lock is released; an editor that stays open
    // would otherwise block every other use of the tables.
    std::lock_guard<std::mutex> lock(g_classMutex);
    auto it = editorTable().find(AClassName);
    return it == editorTable().end() ? TekSourceEditorFn() : it->second;
}

// ---------------------------------------------------------------- TekKvSource

TekKvSource::TekKvSource() = default;
TekKvSource::~TekKvSource() = default;

// Use is decided by name, not by object: after a rename the answer depends on who refers to the
// new name.
bool TekKvSource::InUse() const
{
    return TekKalvoraSourceManager::GetSourceInUse(FSourceName);
}

// Red means the source cannot be found, blue that it was found by way of the project folder, and
// the normal text colour that it lies where the stored path says. The missing case has to be
// tested first.
TColor TekKvSource::PathColor()
{
    if (!GetOnLine())
        return clRed;
    if (SourceFoundRelative())
        return clBlue;
    return clWindowText;
}

void TekKvSource::SetSource(const QString &AValue)
{
    FSource = AValue;
}

// With checking switched off, the result of the last check is returned without touching the disk.
// The test uses the resolved path, so a file that moved along with its project counts as online.
bool TekKvSource::GetOnLine()
{
    if (ctxCheckOnline())
        FIsOnline = QFileInfo(GetSource()).isFile();
    return FIsOnline;
}

// Only builds the path, without looking whether the file exists: a stored "D:\old\a.grd" in
// project folder "/p" gives "/p/a.grd".
QString TekKvSource::GetSourceInProjectDir() const
{
    const QString dir = ctxProjectDir();
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(FileNamePart(FSource));
}

// Resolves in three steps: the file directly in the project folder, then any tail of the stored
// path below that folder, and last the stored path unchanged. A copy in the project folder
// therefore wins over the original, even when both exist. FSource itself stays as it was, and the
// disk is read on every call.
QString TekKvSource::GetSource() const
{
    const QString inDir = GetSourceInProjectDir();
    if (!inDir.isEmpty() && !FileNamePart(FSource).isEmpty() && QFileInfo(inDir).isFile())
        return inDir;
    const QString found = kv::sources::FindFileInProjectDir(FSource, ctxProjectDir());
    if (!found.isEmpty())
        return found;
    return FSource;
}

QString TekKvSource::GetSourceDisplay()
{
    const QString src = GetSource();
    // A path that differs from the stored one was found through the project folder, which is then
    // shown as "..". With folder "/p" and file "/p/grids/a.grd", mid(3) leaves "grids/a.grd" and
    // the text becomes "../grids/a.grd". The +1 skips the separator after the folder, so the
    // folder must come without a trailing one.
    if (GetOnLine() && src != FSource) {
        const QString dir = ctxProjectDir();
        return QStringLiteral("..") + QDir::separator() + src.mid(dir.size() + 1);
    }
    return src;
}

void TekKvSource::SetOpen(bool AValue)
{
    // Closing takes effect at once, while opening a source that is not online does nothing and
    // raises no error. Callers have to ask GetOpen afterwards, as OpenFirstRecord does.
    if (!AValue)
        FIsOpen = false;
    else if (GetOnLine())
        FIsOpen = true;
}

void TekKvSource::SaveXML(QDomDocument &, QDomElement &ASourceNode)
{
    using namespace kv::xml;
    auto add = [&](const char *name, const QString &value) {
        QDomElement e = appendChild(ASourceNode, QString::fromLatin1(name));
        setText(e, value);
    };
    // The manager reads ClassName first when loading, to decide which class to create. Type and
    // subtype are written as ordinals, so renumbering the enums would change the meaning of saved
    // projects.
    add("ClassName", ClassName());
    add("SourceType", QString::number(int(GetSourceType())));
    add("SourceSubType", QString::number(int(FSourceSubType)));
    add("SourceName", FSourceName);
    add("SrcMaxLimit", QString::number(FSrcMaxLimit));
    // With relative paths on, the path as resolved now is written instead of the stored one.
    // Without a manager the stored path is kept.
    const bool rel = KalvoraSourceManager() && KalvoraSourceManager()->SaveRelativePaths();
    add("Source", rel ? GetSource() : FSource);
}

void TekKvSource::LoadXML(QDomDocument &, const QDomElement &ASourceNode, QChar)
{
    using namespace kv::xml;
    // Without a hook the current element names are used; version 1 projects named the same
    // elements "Connection..." instead of "Source...". An element that is absent leaves its field
    // unchanged.
    const int version = SourceContext().KvMODVersionRead ? SourceContext().KvMODVersionRead() : 10;
    bool has = false;
    QString t = text(
        findChild(ASourceNode, version == 1 ? QStringLiteral("ConnectionSubType") : QStringLiteral("SourceSubType")),
        &has);
    if (has) {
        bool ok = false;
        const int v = t.toInt(&ok);
        // The number comes from a file, so it is checked before the cast; a value outside the enum
        // is ignored and the present subtype stays.
        if (ok && v >= 0 && v < SourceSubTypeCountAll)
            FSourceSubType = TekKvSourceSubType(v);
    }
    t = text(findChild(ASourceNode, version == 1 ? QStringLiteral("ConnectionName") : QStringLiteral("SourceName")),
             &has);
    if (has)
        FSourceName = t;
    t = text(findChild(ASourceNode, QStringLiteral("SrcMaxLimit")), &has);
    if (has)
        FSrcMaxLimit = t.toInt();
    t = text(findChild(ASourceNode, QStringLiteral("Source")), &has);
    if (has)
        SetSource(t);
}

bool TekKvSource::runRegisteredEditor(const TekKvSourceSubTypeSet &ASubTypes)
{
    // The editor is found by the class name of the actual object. Without one the result is false,
    // the same as an editor that made no change.
    const TekSourceEditorFn fn = FindSourceEditor(ClassName());
    return fn ? fn(this, ASubTypes) : false;
}

// The base has nothing to edit and reports success.
bool TekKvSource::ShowEditor()
{
    return true;
}

// The subtype filter is ignored here; a class that offers a choice of subtypes has to override
// this form.
bool TekKvSource::ShowEditor(const TekKvSourceSubTypeSet &)
{
    return ShowEditor();
}

// Replaces the stored path by the one it resolves to now, after which the original location is
// forgotten.
void TekKvSource::MakeRelativePermanent()
{
    FSource = GetSource();
}

bool TekKvSource::TableExists(const QString &)
{
    return false;
}

void TekKvSource::Assign(const TekKvSource *ASource)
{
    if (!ASource)
        return;
    // The path is taken over in resolved form, so the copy may store another path than its model
    // does. The open state is copied as a plain flag, without passing through SetOpen and its
    // online check. A null source changes nothing.
    FSourceType = ASource->GetSourceType();
    FSourceSubType = ASource->FSourceSubType;
    FIsOpen = const_cast<TekKvSource *>(ASource)->GetOpen();
    FSourceName = ASource->FSourceName;
    FSource = ASource->GetSource();
}

// ---------------------------------------------------------------- database base

void TekKvSourceDatabase::GetFieldNames(QStringList &AList, const QString &ATableName)
{
    // A blank name is the caller's error and raises; a table that cannot be read is reported by
    // OpenFirstRecord and leaves AList untouched.
    if (ATableName.trimmed().isEmpty())
        throw ESourceError(QStringLiteral("Tablename is Missing"));
    std::unique_ptr<TDataSet> ds = OpenFirstRecord(ATableName);
    if (ds)
        GetDataSetFieldNames(ds.get(), AList);
}

void TekKvSourceDatabase::GetFieldNames(QStringList &AList, const TFieldTypeSet &AFieldTypes, const QString &ATableName)
{
    // Does not raise for a blank name itself; what goes wrong is dealt with in OpenFirstRecord.
    std::unique_ptr<TDataSet> ds = OpenFirstRecord(ATableName);
    if (ds)
        GetDataSetFieldNamesOfTypes(ds.get(), AList, AFieldTypes);
}

// One row is enough, since the callers want just the fields. Each database has its own way to
// limit rows: TOP 1, First 1 or ROWNUM. A type without a case leaves ASQL empty, which
// OpenFirstRecord takes to mean that there is nothing to query.
void TekKvSourceDatabase::BuildFirstRecordSQL(const QString &ATableName, QStringList &ASQL)
{
    ASQL.clear();
    using T = TekKvSourceType;
    const QString table = SQLQuoteName(this, ATableName);
    switch (GetSourceType()) {
    case T::stAccess:
    case T::stODBC:
    case T::stNbAccess:
    case T::stNbMSSQL:
    case T::stMSSQL:
    case T::stASCIIFile:
    case T::stLasFile:
    case T::stERTXYZ: ASQL << QStringLiteral("SELECT TOP 1 * FROM ") + table; break;
    case T::stCSV:
        // A CSV source has a single table, named after its file, so ATableName plays no part.
        ASQL << QStringLiteral("SELECT TOP 1 * FROM ") + SQLQuoteName(this, FileNamePart(GetSource()));
        break;
    case T::stFirebird:
    case T::stNbFirebird: ASQL << QStringLiteral("SELECT First 1 * FROM ") + table; break;
    case T::stOracle:
    case T::stNbOracle: ASQL << QStringLiteral("SELECT * FROM ") + table << QStringLiteral("WHERE ROWNUM = 1"); break;
    default: break;
    }
}

QString TekKvSourceDatabase::CheckedTableName(const QString &ATableName)
{
    // Returns the name as the database spells it, not as the caller did: a request for " wells "
    // finds "WELLS" and gives "WELLS". Empty means that there is no such table. Reading the names
    // may open the source for a moment.
    QStringList names;
    GetTableNames(names);
    for (const QString &n : names)
        if (n.compare(ATableName.trimmed(), Qt::CaseInsensitive) == 0)
            return n;
    // A converted text file offers its part tables as one entry ("Table1,Table2");
    // each part table is a table of its own.
    if (GetSourceType() == TekKvSourceType::stASCIIFile)
        for (const QString &n : names)
            for (const QString &part : n.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (part.trimmed().compare(ATableName.trimmed(), Qt::CaseInsensitive) == 0)
                    return part.trimmed();
    return {};
}

std::unique_ptr<TDataSet> TekKvSourceDatabase::OpenFirstRecord(const QString &ATableName)
{
    // Gives null for every failure after this point in the try block, so callers test the result
    // instead of catching. The source stays open afterwards, because the returned data set still
    // reads from it.
    SetOpen(true);
    if (!GetOpen())
        return nullptr;
    std::unique_ptr<TSqlQuery> q;
    try {
        // The table must be one of the database's own: a name from a project
        // file never reaches the SQL text unchecked.
        const QString table = GetSourceType() == TekKvSourceType::stCSV ? ATableName : CheckedTableName(ATableName);
        // CSV is exempt because its SQL is built from the file name and not from this text.
        if (table.isEmpty() && GetSourceType() != TekKvSourceType::stCSV)
            throw ESourceError(QStringLiteral("Table not found"));
        q = GetQuery();
        if (!q)
            return nullptr;
        // The SQL text has to be in place before Open runs it.
        BuildFirstRecordSQL(table, q->SQL());
        if (q->SQL().isEmpty())
            return nullptr;
        q->Open();
        return q;
    } catch (const std::exception &e) {
        // The "Table not found" raised above ends here too: it is logged, shown to the user and
        // turned into null.
        const QString msg = QStringLiteral("Error reading Table : ") + ATableName + QStringLiteral(", Source: ")
                            + GetSource() + QStringLiteral(", Error: ") + QString::fromUtf8(e.what());
        SourceLog(msg);
        AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return nullptr;
    }
}

// ---------------------------------------------------------------- file source

TekKvSourceFile::TekKvSourceFile()
{
    FSourceType = TekKvSourceType::stFile;
}

// ---------------------------------------------------------------- class registry

void RegisterSourceClass(const QString &AClassName, TekKvSourceType AType,
                         std::function<std::unique_ptr<TekKvSource>()> ACreate)
{
    // A known name has its entry replaced in place, so names stay unique and the position, which
    // decides between classes of the same type, does not change.
    std::lock_guard<std::mutex> lock(g_classMutex);
    for (ClassEntry &e : classTable())
        if (e.name.compare(AClassName, Qt::CaseInsensitive) == 0) {
            e.type = AType;
            e.create = std::move(ACreate);
            return;
        }
    classTable().push_back({AClassName, AType, std::move(ACreate)});
}

// Called before every lookup of a class, so it has to bear being run many times.
void kvRegisterBuiltInSources(); // kvSourceClasses.cpp

std::unique_ptr<TekKvSource> CreateSourceByClassName(const QString &AClassName)
{
    // Must come before the lock: a registration made while this thread holds the mutex would wait
    // for itself.
    kvRegisterBuiltInSources();
    std::function<std::unique_ptr<TekKvSource>()> create;
    {
        // The factory is copied under the lock and called after it, so a constructor may use the
        // registry. An unknown name gives null.
        std::lock_guard<std::mutex> lock(g_classMutex);
        for (const ClassEntry &e : classTable())
            if (e.name.compare(AClassName, Qt::CaseInsensitive) == 0) {
                create = e.create;
                break;
            }
    }
    return create ? create() : nullptr;
}

// ---------------------------------------------------------------- manager

TekKalvoraSourceManager *KalvoraSourceManager()
{
    return g_manager;
}

void SetKalvoraSourceManager(TekKalvoraSourceManager *AManager)
{
    // Ownership stays with the caller, who has to pass null before destroying the manager, or the
    // pointer would dangle.
    g_manager = AManager;
}

TekKvSource *TekKalvoraSourceManager::Items(int AIndex) const
{
    // The returned pointer belongs to the manager. It stays valid when other sources are added or
    // removed, since the list moves the owners and not the objects, and ends with the removal of
    // its own source.
    if (AIndex < 0 || AIndex >= Count())
        throw EListError::IndexOutOfBounds(AIndex);
    return FItems[size_t(AIndex)].get();
}

void TekKalvoraSourceManager::SaveXML(QDomDocument &AXMLDocument, QDomElement &AParentNode)
{
    // The list element is written even when there are no sources. List order is kept and returns
    // on loading.
    QDomElement sources = kv::xml::appendChild(AParentNode, QStringLiteral("Sources"));
    for (auto &s : FItems) {
        QDomElement e = kv::xml::appendChild(sources, QStringLiteral("Source"));
        s->SaveXML(AXMLDocument, e);
    }
}

void TekKalvoraSourceManager::LoadXML(QDomDocument &AXMLDocument, const QDomElement &AParentNode, QChar AXMLDecimalSep)
{
    // Every source held so far is destroyed first, even when the document turns out to have no
    // list, so pointers obtained earlier are invalid after a load.
    Clear();
    const int version = SourceContext().KvMODVersionRead ? SourceContext().KvMODVersionRead() : 10;
    const QDomElement list =
        kv::xml::findChild(AParentNode, version == 1 ? QStringLiteral("Connections") : QStringLiteral("Sources"));
    if (list.isNull())
        return;
    for (int i = 0; i < kv::xml::childCount(list); ++i) {
        const QDomElement e = kv::xml::child(list, i);
        const QString cls = kv::xml::text(kv::xml::findChild(e, QStringLiteral("ClassName")));
        std::unique_ptr<TekKvSource> s = CreateSourceByClassName(cls);
        // An unknown class is skipped and the rest still loads; the position of a source can
        // therefore differ from that in the file.
        if (!s)
            continue;
        s->LoadXML(AXMLDocument, e, AXMLDecimalSep);
        FItems.push_back(std::move(s));
    }
}

void TekKalvoraSourceManager::SetSourceManagerDialog(TekSourceManagerDialogFn ADialog)
{
    g_managerDialog = std::move(ADialog);
}

bool TekKalvoraSourceManager::HasSourceManagerDialog()
{
    return bool(g_managerDialog);
}

void TekKalvoraSourceManager::ShowEditor()
{
    if (!g_managerDialog)
        return;
    TekKvSourceTypeSet types = AllSourceTypeSet();
    using T = TekKvSourceType;
    // The empty type and the retired ones cannot be chosen for new sources.
    for (T t : {T::stNone, T::stKvDAT_Old, T::stDirFiles_Old, T::stDBASE_Old})
        types.remove(t);
    // The dialog takes the selection by reference and so needs a variable, though nobody reads it
    // after managing the list.
    TekKvSource *none = nullptr;
    g_managerDialog(this, types, DefaultSourceSubTypeSet(), TekKvDatasetType::dstNone, true, none);
}

bool TekKalvoraSourceManager::SelectSource(const TekKvSourceTypeSet &ASourceTypeSet,
                                           const TekKvSourceSubTypeSet &ASourceSubTypeSet, TekKvSource *&ASource,
                                           TekKvDatasetType ADatasetType)
{
    // The dialog works on a copy, so ASource changes by its choice only when it was confirmed. If
    // it was cancelled, or no dialog is set, ASource becomes null; a caller that wants to keep its
    // earlier choice must save it first.
    TekKvSource *selected = ASource;
    if (g_managerDialog && g_managerDialog(this, ASourceTypeSet, ASourceSubTypeSet, ADatasetType, false, selected)) {
        ASource = selected;
        return true;
    }
    ASource = nullptr;
    return false;
}

int TekKalvoraSourceManager::Add(std::unique_ptr<TekKvSource> ASource)
{
    // Takes ownership and returns the index. Neither null nor a name already in use is refused, so
    // the caller must pass a real object, as the loops over the list dereference every entry.
    FItems.push_back(std::move(ASource));
    return Count() - 1;
}

void TekKalvoraSourceManager::Insert(int AIndex, std::unique_ptr<TekKvSource> ASource)
{
    // Clamped to the list: with three sources, 10 appends at 3 and -1 inserts at 0.
    AIndex = qBound(0, AIndex, Count());
    FItems.insert(FItems.begin() + AIndex, std::move(ASource));
}

std::unique_ptr<TekKvSource> TekKalvoraSourceManager::Extract(TekKvSource *ASource)
{
    // Hands ownership back to the caller, without destroying the source. It is moved out first,
    // because erase destroys whatever the entry still holds.
    const int i = IndexOf(ASource);
    if (i < 0)
        return nullptr;
    std::unique_ptr<TekKvSource> s = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    return s;
}

int TekKalvoraSourceManager::Remove(TekKvSource *ASource)
{
    // Destroys the source and returns the index it had, or -1 when it is not in the list; ASource
    // must not be used after a successful call.
    const int i = IndexOf(ASource);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
    return i;
}

void TekKalvoraSourceManager::Clear()
{
    FItems.clear();
}

int TekKalvoraSourceManager::IndexOf(const TekKvSource *ASource) const
{
    // Compares addresses, not names, so a source with equal contents is not found.
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == ASource)
            return i;
    return -1;
}

void TekKalvoraSourceManager::DeleteSource(TekKvSource *ASource)
{
    if (ASource)
        Remove(ASource);
}

TekKvSource *TekKalvoraSourceManager::AddNewSource(TekKvSourceType ASourceType)
{
    std::unique_ptr<TekKvSource> s = CreateNewSource(ASourceType);
    if (!s)
        return nullptr;
    // The pointer is taken before the move, which leaves s empty. The manager owns the source, and
    // no name is given to it here.
    TekKvSource *p = s.get();
    Add(std::move(s));
    return p;
}

std::unique_ptr<TekKvSource> TekKalvoraSourceManager::CreateNewSource(TekKvSourceType ASourceType)
{
    kvRegisterBuiltInSources();
    // Every cloud type is served by the one cloud class.
    const TekKvSourceType classType =
        SourceDomainOf(ASourceType) == TekSourceDomainType::sdtNimbora ? TekKvSourceType::stNb : ASourceType;
    std::function<std::unique_ptr<TekKvSource>()> create;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        // If several classes share a type, the one registered first is used.
        for (const ClassEntry &e : classTable())
            if (e.type == classType) {
                create = e.create;
                break;
            }
    }
    if (!create)
        return nullptr;
    std::unique_ptr<TekKvSource> s = create();
    s->SetSourceType(ASourceType); // the cloud class serves several types
    return s;
}

// AIgnoreSource lets a source that is being edited keep its own name without clashing with itself.
bool TekKalvoraSourceManager::SourceNameExists(const QString &ASourceName, const TekKvSource *AIgnoreSource) const
{
    for (const auto &s : FItems)
        if (s.get() != AIgnoreSource && s->SourceName().compare(ASourceName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TekKalvoraSourceManager::GetUniqueName(const QString &ABaseName) const
{
    // The plain name is tried first, then numbers from 1: with "Wells" and "Wells1" taken the
    // result is "Wells2". The name is not reserved, so it has to be used before another one is
    // asked for.
    if (!SourceNameExists(ABaseName, nullptr))
        return ABaseName;
    for (int i = 1;; ++i) {
        const QString n = ABaseName + QString::number(i);
        if (!SourceNameExists(n, nullptr))
            return n;
    }
}

int TekKalvoraSourceManager::SourceTypeCount(TekKvSourceType AType) const
{
    int n = 0;
    for (const auto &s : FItems)
        n += s->GetSourceType() == AType;
    return n;
}

int TekKalvoraSourceManager::SourceSubTypeCount(TekKvSourceSubType ASubType) const
{
    int n = 0;
    for (const auto &s : FItems)
        n += s->SourceSubType() == ASubType;
    return n;
}

TekKvSource *TekKalvoraSourceManager::GetSource_Name(const QString &ASourceName) const
{
    // Sources may have no name yet; an empty search must not find one of those.
    if (ASourceName.isEmpty())
        return nullptr;
    for (const auto &s : FItems)
        if (s->SourceName().compare(ASourceName, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

TekKvSource *TekKalvoraSourceManager::GetSource_Source(const QString &ASource) const
{
    if (ASource.isEmpty())
        return nullptr;
    // The first match in list order is returned. Case is ignored, so paths that differ in case
    // alone count as the same source.
    for (const auto &s : FItems) {
        const QString src = s->Source();
        if (!src.isEmpty() && src.compare(ASource, Qt::CaseInsensitive) == 0)
            return s.get();
    }
    return nullptr;
}

// Tells apart sources that share one path but read it as different subtypes, where
// GetSource_Source would stop at the first.
TekKvSource *TekKalvoraSourceManager::GetSource_SourceSubType(const QString &ASource, TekKvSourceSubType ASubType) const
{
    if (ASource.isEmpty())
        return nullptr;
    for (const auto &s : FItems) {
        const QString src = s->Source();
        if (!src.isEmpty() && src.compare(ASource, Qt::CaseInsensitive) == 0 && s->SourceSubType() == ASubType)
            return s.get();
    }
    return nullptr;
}

bool TekKalvoraSourceManager::GetSourceInUse(const QString &ASourceName)
{
    // Without a hook every source counts as unused, and RemoveUnusedSources would then empty the
    // list; the hook must be set before unused sources are removed.
    const auto &fn = SourceContext().SourceInUse;
    return fn ? fn(ASourceName) : false;
}

void TekKalvoraSourceManager::GetDatasetsUsingSource(const QString &ASourceName, QStringList &AList)
{
    // Appends to what the list already holds.
    if (SourceContext().DatasetsUsingSource)
        AList << SourceContext().DatasetsUsingSource(ASourceName);
}

int TekKalvoraSourceManager::GetNotInUseCount() const
{
    int n = 0;
    for (const auto &s : FItems)
        n += !GetSourceInUse(s->SourceName());
    return n;
}

void TekKalvoraSourceManager::RemoveUnusedSources()
{
    // Runs backwards because erase shifts the later entries down: removing index 1 of three moves
    // index 2 to 1, and that one has been checked already.
    for (int i = Count() - 1; i >= 0; --i)
        if (!GetSourceInUse(FItems[size_t(i)]->SourceName()))
            FItems.erase(FItems.begin() + i);
}

void TekKalvoraSourceManager::DeleteAllUnused(bool AShowPromt)
{
    // Any answer but Yes, closing the question included, keeps the sources. With AShowPromt false
    // they go without being asked about.
    if (AShowPromt
        && AskUser(QStringLiteral("Delete all sources not currently in use?"), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    RemoveUnusedSources();
}

void TekKalvoraSourceManager::AddDataReferences(QStringList &AStringList)
{
    // One line per source with three parts divided by semicolons: the fixed word, the type and the
    // path as displayed.
    for (const auto &s : FItems)
        AStringList << QStringLiteral("SourceManager;") + s->TypeAsString() + QStringLiteral(";") + s->SourceDisplay();
}

void TekKvSourceDatabase::GetTableNames(QStringList &AList)
{
    AList.clear();
    if (!MainConnection())
        return;
    // Leaves the source as it was found: it is closed again below only if this call opened it.
    // Without a connection, or when opening fails, the list comes back empty.
    const bool wasOpen = GetOpen();
    if (!wasOpen)
        SetOpen(true);
    if (GetOpen())
        AList = MainConnection()->GetTableNames();
    if (!wasOpen)
        SetOpen(false);
}

bool TekKvSourceDatabase::TableExists(const QString &ATableName)
{
    // Compares whole names without regard to case but does not trim them, unlike CheckedTableName.
    QStringList names;
    GetTableNames(names);
    for (const QString &n : names)
        if (n.toUpper() == ATableName.toUpper())
            return true;
    return false;
}

std::unique_ptr<TSqlQuery> TekKvSourceDatabase::GetQuery()
{
    // The base has no query to offer, which makes OpenFirstRecord return null without a message; a
    // class that can run SQL overrides this.
    return nullptr;
}
