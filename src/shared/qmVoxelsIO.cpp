// Voxel CSV files and the XML settings of the voxel model.
#include "qmVoxels.h"

#include "kvWaitCursor.h"

#include "dataset/kvCsvDataSet.h"
#include "kvAnsiCodec.h"
#include "qmProgress.h"
#include "qmXMLUtils.h"

#include <QCoreApplication>
#include "kvUserQuestion.h"
#include <QCursor>
#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>

namespace {

using kv::TWaitCursor;

// One CSV field: quoted (quotes doubled) when it holds the separator, a quote or a
// line break.
QString CsvField(const QString &AText, QChar ASeparator)
{
    // Separators, quotes and either line break character force quoting; other text, the empty text
    // included, goes out unchanged.
    if (!AText.contains(ASeparator) && !AText.contains(QLatin1Char('"')) && !AText.contains(QLatin1Char('\r'))
        && !AText.contains(QLatin1Char('\n')))
        return AText;
    QString q = AText;
    // Quotes inside the text are doubled before the outer pair is added, otherwise the outer pair
    // would be doubled too. With ";" as separator, a;"b" becomes "a;""b""".
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// True only when the running application object is a QApplication or derives from it. The class is
// checked by name through Qt's meta-object, so no widget header is needed here. With no
// application object, or a plain QCoreApplication, the dialogs below return without asking
// anything.
bool HasGui()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

} // namespace

// ======================================================================== CSV export

void TqmVoxels::ExportCSV(const QString &AFileName)
{
    TWaitCursor cursor;
    TClientDataSet *ds = FClientDataset.get();
    // Writing moves the dataset from record to record, so attached controls are switched off
    // meanwhile. Each way out after this call must pass one matching EnableControls, which is why
    // the body sits in a try block.
    ds->DisableControls();
    try {
        // QSaveFile collects the output in a temporary file and replaces the target only in
        // commit. An exception on the way leaves an existing file as it was.
        QSaveFile file(AFileName);
        if (!file.open(QIODevice::WriteOnly))
            throw EVoxelError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
        // Must stay the same character as the Delimiter that ImportCSV sets, or exported files can
        // no longer be read back.
        const QChar sep = QLatin1Char(';');
        QString header;
        for (int f = 0; f < ds->FieldCount(); ++f) {
            if (f > 0)
                header += sep;
            // The header carries the dataset's own field names. ImportCSV finds its columns by
            // these names, not by their position.
            header += CsvField(ds->FieldName(f), sep);
        }
        header += QLatin1String("\r\n");
        file.write(kv::toAnsi(header));
        QString line;
        // Rows follow the order of the voxel dictionary, not the order of the dataset. Each voxel
        // first has to make its own record current, because the field reads below take whatever
        // record is active. A voxel whose record cannot be activated gets no row.
        FVoxelDict.ForEach([&](TqmVoxel *v) {
            if (!ActivateVoxelRecord(v->ID()))
                return;
            line.clear();
            for (int f = 0; f < ds->FieldCount(); ++f) {
                if (f > 0)
                    line += sep;
                // A null field adds nothing between its separators, so the number of columns stays
                // the same in each row. Values 1, null, 3 give 1;;3.
                if (!ds->IsNull(f))
                    line += CsvField(ds->AsString(f), sep); // numbers with '.', 15 digits
            }
            line += QLatin1String("\r\n");
            file.write(kv::toAnsi(line));
        });
        // commit also fails when one of the earlier writes failed, so this single check covers the
        // header and all rows.
        if (!file.commit())
            throw EVoxelError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
    } catch (...) {
        // Controls come back on before the exception travels on; the caller sees the original
        // error.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

// Asks for a file name, exports to it and returns the name really used, including an extension
// added here. The result is empty when there is no GUI or the user cancels. Errors from ExportCSV
// are not caught and reach the caller.
QString TqmVoxels::ExportDialog(const QString &ADialogTitle, QObject *AParent)
{
    if (!HasGui())
        return QString();
    TFileNameQuestion q;
    q.Save = true;
    q.Title = ADialogTitle.isEmpty() ? QStringLiteral("Export Voxel Octree") : ADialogTitle;
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.Owner = AParent;
    if (!AskFileName(q))
        return QString();
    QString fileName = q.FileName;
    // Only a name without any suffix is extended: "model" becomes "model.csv", while "model.txt"
    // is kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".csv");
    ExportCSV(fileName);
    return fileName;
}

// ======================================================================== CSV import

bool TqmVoxels::ImportCSV(const QString &AFileName, TqmVoxelList &AVoxelsAdded, bool AUseSelectors, QString *AError)
{
    TWaitCursor cursor;
    StatusText(QStringLiteral("Importing voxels"));
    TCsvFormat fmt;
    // The fixed format matches what ExportCSV writes: semicolons, a decimal point and a first line
    // with column names. The user's locale plays no part.
    fmt.Delimiter = QLatin1Char(';');
    fmt.DecimalSymbol = QLatin1Char('.');
    fmt.ColNameHeader = true;
    std::unique_ptr<TCsvDataSet> csv;
    try {
        csv = std::make_unique<TCsvDataSet>(AFileName, fmt, false);
    } catch (const EDatabaseError &e) {
        // AError is optional, so it is tested before the message is stored. Nothing has been added
        // or changed in the voxel model at this point.
        if (AError)
            *AError = e.Message();
        return false;
    }
    // Finds a column by its exact name, upper and lower case being distinct. The first match wins
    // when a name occurs twice, and -1 means there is none.
    auto column = [&](const char *name) {
        for (int f = 0; f < csv->FieldCount(); ++f)
            if (csv->FieldName(f) == QLatin1String(name))
                return f;
        return -1;
    };
    const int cx = column("X"), cy = column("Y"), cz = column("Z");
    const int cdx = column("DX"), cdy = column("DY"), cdz = column("DZ");
    // Centre and size are all required, since a box cannot be built from fewer than these six
    // numbers.
    if (cx < 0 || cy < 0 || cz < 0 || cdx < 0 || cdy < 0 || cdz < 0)
        return false;

    TClientDataSet *ds = FClientDataset.get();
    // Entries left from an earlier import must go first: the row loop relies on entry i belonging
    // to attrColumns[i].
    FNewVoxelFieldValues.Clear();
    std::vector<int> attrColumns;
    for (int f = 0; f < csv->FieldCount(); ++f) {
        if (f == cx || f == cy || f == cz || f == cdx || f == cdy || f == cdz)
            continue;
        // Columns the dataset does not know are ignored. The ID column is left out as well, so the
        // file's IDs are not passed on as attribute values.
        const int target = ds->FindFieldIndex(csv->FieldName(f));
        if (target < 0 || target == FFieldID)
            continue;
        TqmVoxelFieldValue &fv = FNewVoxelFieldValues.Add(csv->FieldName(f), QVariant(0));
        // The entry points into the table owned by csv, which lives only as long as this call.
        // Both exits after the row loop therefore reset these references.
        fv.FieldDataSet = csv.get();
        fv.Field = f;
        attrColumns.push_back(f);
    }

    const qint64 rows = csv->RecordCount();
    fProgress->Initialize(QStringLiteral("Searching for voxels in file"), static_cast<int>(rows), 10000, rows > 10000,
                          true);
    int count = 0;
    // Reads one cell as a finite number. Empty cells, text that is no number, infinities and NaN
    // all give false, so one bad cell drops its row instead of ending the import.
    auto readNumber = [&](int f, double &out) {
        if (csv->IsNull(f))
            return false;
        try {
            out = csv->AsFloat(f);
        } catch (const EDatabaseError &) {
            return false;
        }
        return std::isfinite(out);
    };
    try {
        for (csv->First(); !csv->Eof(); csv->Next()) {
            double x = 0, y = 0, z = 0, dx = 0, dy = 0, dz = 0;
            // The chain stops at the first unreadable cell and leaves the remaining variables at
            // 0. Those zeros are never used, because a row without all six numbers is not
            // processed further.
            const bool present = readNumber(cx, x) && readNumber(cy, y) && readNumber(cz, z) && readNumber(cdx, dx)
                                 && readNumber(cdy, dy) && readNumber(cdz, dz);
            // An empty attribute cell is empty in the new record too.
            for (std::size_t i = 0; i < attrColumns.size(); ++i)
                FNewVoxelFieldValues.Items(static_cast<int>(i)).FieldValue =
                    csv->IsNull(attrColumns[i]) ? QVariant() : csv->Value(attrColumns[i]);
            // Without selectors neither the point test nor the void test runs, and each row with
            // six valid numbers is offered to AddNewVoxel.
            if (present && (!AUseSelectors || PointInside(x, y, z))) {
                // X, Y and Z are the centre and DX, DY and DZ the full edge lengths. X = 10 with
                // DX = 4 spans 8 to 12.
                const TqmExtent box(x - dx / 2, x + dx / 2, y - dy / 2, y + dy / 2, z - dz / 2, z + dz / 2);
                // The shrunken box serves this test alone; the voxel itself is added with its full
                // size.
                if (!AUseSelectors || ExtentIsVoid1(Shrunk(box, 0.01))) {
                    TqmVoxel *v = nullptr;
                    try {
                        // The attribute values were filled in above, before this call. Only a
                        // database error skips the row; other exceptions go to the outer handler
                        // and end the import.
                        v = AddNewVoxel(box);
                    } catch (const EDatabaseError &) {
                        v = nullptr; // a value that does not fit its field: row skipped
                    }
                    // AddNewVoxel may also return null by itself. Such rows are neither listed nor
                    // counted, so count equals the voxels appended to AVoxelsAdded by this call.
                    if (v) {
                        AVoxelsAdded.Add(v);
                        ++count;
                        if (count % 1000 == 0)
                            StatusText(QStringLiteral("Imported voxels: ") + QString::number(count));
                        // The hook is optional. It runs after each 100000 added voxels and once
                        // more after the loop, so 250000 voxels give three calls.
                        if (count % 100000 == 0 && OnImportCycle)
                            OnImportCycle(this);
                    }
                }
            }
            // Progress counts rows read, not voxels added, so skipped rows advance it too.
            fProgress->UpdateStatus();
            // Stopping keeps the voxels added so far, and the function still ends normally with
            // true.
            if (fProgress->Stopped())
                break;
        }
    } catch (...) {
        // The same cleanup as on the normal way out. It has to happen before the rethrow, because
        // csv is destroyed on leaving while FNewVoxelFieldValues is a member and lives on.
        fProgress->Hide();
        for (int i = 0; i < FNewVoxelFieldValues.Count(); ++i) {
            FNewVoxelFieldValues.Items(i).FieldDataSet = nullptr;
            FNewVoxelFieldValues.Items(i).Field = -1;
        }
        throw;
    }
    StatusText(QStringLiteral("Imported voxels: ") + QString::number(count));
    if (OnImportCycle)
        OnImportCycle(this);
    fProgress->Hide();
    // The table is closed with this function: keep no reference to its columns.
    for (int i = 0; i < FNewVoxelFieldValues.Count(); ++i) {
        FNewVoxelFieldValues.Items(i).FieldDataSet = nullptr;
        FNewVoxelFieldValues.Items(i).Field = -1;
    }
    return true;
}

// Asks for a file and passes it to ImportCSV; new voxels are appended to AVoxelsAdded. Without a
// GUI, or after a cancel, the list is not touched.
void TqmVoxels::ImportDialog(TqmVoxelList &AVoxelsAdded, bool AUseSelectors, QObject *AParent)
{
    if (!HasGui())
        return;
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open CSV file");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.Owner = AParent;
    if (!AskFileName(q))
        return;
    const QString fileName = q.FileName;
    QString error;
    if (!ImportCSV(fileName, AVoxelsAdded, AUseSelectors, &error) && !error.isEmpty())
        AskUser(error, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ======================================================================== XML

void TqmVoxParams::SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const
{
    (void)AXMLDocument;
    // ANode is passed by value, but a QDomElement is a handle to shared data, so the writes below
    // change the caller's tree.
    if (ANode.isNull())
        return;
    XMLWriteFloat(ANode, QStringLiteral("LodMaxHori"), FLodMaxHori);
    XMLWriteFloat(ANode, QStringLiteral("LodMaxVert"), FLodMaxVert);
    // The method is stored as its number. Reordering the enumeration would change the meaning of
    // saved settings.
    XMLWriteInteger(ANode, QStringLiteral("VoxMethod"), static_cast<int>(FVoxMethod));
    XMLWriteBool(ANode, QStringLiteral("JoinNodes"), FJoinNodes);
    XMLWriteBool(ANode, QStringLiteral("JoinVoxels"), FJoinVoxels);
    XMLWriteFloat(ANode, QStringLiteral("Tolerance"), FTolerance);
    XMLWriteString(ANode, QStringLiteral("Parameter"), FParameter);
}

void TqmVoxParams::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep)
{
    (void)AXMLDocument;
    if (ANode.isNull())
        return;
    // The current value serves as default for each setting, so an entry absent from the XML leaves
    // its member as it is.
    FLodMaxHori = XMLReadFloat(ANode, QStringLiteral("LodMaxHori"), FLodMaxHori, AXMLDecimalSep);
    FLodMaxVert = XMLReadFloat(ANode, QStringLiteral("LodMaxVert"), FLodMaxVert, AXMLDecimalSep);
    // The number is checked before the cast: 0 to 2 is accepted, while 3 or -1 leaves the current
    // method in place.
    const int method = XMLReadInteger(ANode, QStringLiteral("VoxMethod"), static_cast<int>(FVoxMethod));
    if (method >= 0 && method <= 2)
        FVoxMethod = static_cast<TVoxlationMethod>(method);
    FJoinNodes = XMLReadBool(ANode, QStringLiteral("JoinNodes"), FJoinNodes);
    FJoinVoxels = XMLReadBool(ANode, QStringLiteral("JoinVoxels"), FJoinVoxels);
    FTolerance = XMLReadFloat(ANode, QStringLiteral("Tolerance"), FTolerance, AXMLDecimalSep);
    FParameter = XMLReadString(ANode, QStringLiteral("Parameter"), FParameter);
}

// Creates a node named ANodeName under the parent and writes the settings into it. The element
// names must match those in LoadXML. Voxel data is not written here; it goes through ExportCSV.
void TqmVoxels::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const
{
    if (AParentNode.isNull())
        return;
    QDomElement node = AXMLDocument.createElement(ANodeName);
    AParentNode.appendChild(node);
    XMLWriteInteger(node, QStringLiteral("MaxVoxelCount"), FMaxVoxelCount);
    XMLWriteInteger(node, QStringLiteral("RootRatio"), FRootRatio);
    XMLWriteFloat(node, QStringLiteral("CenterX"), FCenterX);
    XMLWriteFloat(node, QStringLiteral("CenterY"), FCenterY);
    XMLWriteFloat(node, QStringLiteral("CenterZ"), FCenterZ);
    XMLWriteString(node, QStringLiteral("FieldNameID"), FFieldNameID);
    XMLWriteString(node, QStringLiteral("FieldNameX"), FFieldNameX);
    XMLWriteString(node, QStringLiteral("FieldNameY"), FFieldNameY);
    XMLWriteString(node, QStringLiteral("FieldNameZ"), FFieldNameZ);
    XMLWriteString(node, QStringLiteral("FieldNameDX"), FFieldNameDX);
    XMLWriteString(node, QStringLiteral("FieldNameDY"), FFieldNameDY);
    XMLWriteString(node, QStringLiteral("FieldNameDZ"), FFieldNameDZ);
}

void TqmVoxels::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName,
                        QChar AXMLDecimalSep)
{
    (void)AXMLDocument;
    // A null parent has no children, so it ends in the same early return as an absent node and
    // leaves all settings unchanged.
    const QDomElement node = AParentNode.firstChildElement(ANodeName);
    if (node.isNull())
        return;
    // These two values go through their setters, unlike the members below, which are assigned
    // directly.
    SetMaxVoxelCount(XMLReadInteger(node, QStringLiteral("MaxVoxelCount"), FMaxVoxelCount));
    SetRootRatio(XMLReadInteger(node, QStringLiteral("RootRatio"), FRootRatio));
    FCenterX = XMLReadFloat(node, QStringLiteral("CenterX"), FCenterX, AXMLDecimalSep);
    FCenterY = XMLReadFloat(node, QStringLiteral("CenterY"), FCenterY, AXMLDecimalSep);
    FCenterZ = XMLReadFloat(node, QStringLiteral("CenterZ"), FCenterZ, AXMLDecimalSep);
    // An empty element counts as absent for XMLReadString, so an empty name in the XML keeps the
    // current field name.
    FFieldNameID = XMLReadString(node, QStringLiteral("FieldNameID"), FFieldNameID);
    FFieldNameX = XMLReadString(node, QStringLiteral("FieldNameX"), FFieldNameX);
    FFieldNameY = XMLReadString(node, QStringLiteral("FieldNameY"), FFieldNameY);
    FFieldNameZ = XMLReadString(node, QStringLiteral("FieldNameZ"), FFieldNameZ);
    FFieldNameDX = XMLReadString(node, QStringLiteral("FieldNameDX"), FFieldNameDX);
    FFieldNameDY = XMLReadString(node, QStringLiteral("FieldNameDY"), FFieldNameDY);
    FFieldNameDZ = XMLReadString(node, QStringLiteral("FieldNameDZ"), FFieldNameDZ);
}
