// The loaded 1D models into text files: the layer table, the resistivity
// table, and the upload file for the cloud data service with its settings
// file. Each file is written under a temporary name and renamed when whole.
#include "kvODVModels.h"

#include "kvErrors.h"
#include "kvUserQuestion.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

namespace {

// The general number format: the shortest form, up to 15 significant digits.
QString ODVExportNumber(double AValue)
{
    // QString::number() writes a dot whatever the locale, which suits files that announce a dot as
    // decimal separator; 550123.25 becomes "550123.25".
    return QString::number(AValue, 'g', 15);
}

// Writes the lines (each ended by CR LF) in the ANSI code page; the file
// appears under its name only when it was written whole.
void ODVExportWrite(const QString &AFileName, const QStringList &ALines)
{
    // On each error path below the file object is destroyed without a successful commit(), so a
    // file that already had this name keeps its old content.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Latin1);
    for (const QString &l : ALines)
        out << l << "\r\n";
    // The stream has its own buffer: without the flush its last characters could be missing from
    // the file at commit(), and a failed write could be missing from the status.
    out.flush();
    if (out.status() != QTextStream::Ok || !f.commit())
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
}

// The layers of every model (rows) and the most layers of one model.
int ODVExportMostLayers(const TekKvODVModels &AModels)
{
    // Stays 0 without models, which leaves the tables with their fixed columns only.
    int most = 0;
    for (int i = 0; i < AModels.StackCount(); ++i)
        most = std::max(most, AModels.Model(i)->CylinderLayerInfos()->Count());
    return most;
}

// Drops the separator after the last field, which would otherwise read as one more empty column.
void ODVExportChop(QString &ALine)
{
    if (ALine.endsWith(QLatin1Char(';')))
        ALine.chop(1);
}

} // namespace

QStringList TekKvODVModels::ModelsCSVLines() const
{
    // The header has a group for every layer of the model with the most, so
    // that every row fits it.
    const int layers = ODVExportMostLayers(*this);
    QString header = QStringLiteral("ID;POS;UTMX;UTMY;ELEVATION;");
    for (int i = 1; i <= layers; ++i)
        header += QStringLiteral("LAYERINDEX_%1;TOP_%1;BOTTOM_%1;THICKNESS_%1;RHO_%1;").arg(i);
    ODVExportChop(header);
    QStringList lines{header};
    lines.reserve(StackCount() + 1);
    for (int m = 0; m < StackCount(); ++m) {
        const TekKvODVModel *model = Model(m);
        // Layer bounds are depths below this elevation and are written as elevations. With an
        // elevation of 50, a layer from 2 to 5 gives top 48, bottom 45 and thickness 3.
        const double z = model->Elevation();
        QString row =
            QStringLiteral("%1;%2;%3;%4;%5;")
                .arg(model->ModelID)
                .arg(model->ModelPOS)
                .arg(ODVExportNumber(model->Easting()), ODVExportNumber(model->Northing()), ODVExportNumber(z));
        for (int l = 0; l < model->CylinderLayerInfos()->Count(); ++l) {
            const TekKvCylinderLayerODVInfo *info = model->Layer(l);
            row +=
                QStringLiteral("%1;%2;%3;%4;%5;")
                    .arg(info->LayerNumber)
                    .arg(ODVExportNumber(z - double(info->Top)), ODVExportNumber(z - double(info->Bottom)),
                         ODVExportNumber(double(info->Bottom) - double(info->Top)), ODVExportNumber(double(info->Rho)));
        }
        // A model with fewer layers than the header has groups ends early: its row is not filled
        // up, unlike the rows of NimboraLines().
        ODVExportChop(row);
        lines << row;
    }
    return lines;
}

// Only the resistivities, one column per layer, without layer bounds. Header and rows both keep
// their closing semicolon here; chopping it from one of them alone would make their field counts
// differ.
QStringList TekKvODVModels::ResCSVLines() const
{
    const int layers = ODVExportMostLayers(*this);
    QString header = QStringLiteral("ID;UTMX;UTMY;ELEVATION;");
    for (int i = 1; i <= layers; ++i)
        header += QStringLiteral("RHO_%1;").arg(i);
    QStringList lines{header};
    lines.reserve(StackCount() + 1);
    for (int m = 0; m < StackCount(); ++m) {
        const TekKvODVModel *model = Model(m);
        // The position number goes under "ID", as the receiving programs read it.
        QString row = QStringLiteral("%1;%2;%3;%4;")
                          .arg(model->ModelPOS)
                          .arg(ODVExportNumber(model->Easting()), ODVExportNumber(model->Northing()),
                               ODVExportNumber(model->Elevation()));
        for (int l = 0; l < model->CylinderLayerInfos()->Count(); ++l)
            row += ODVExportNumber(double(model->Layer(l)->Rho)) + QLatin1Char(';');
        lines << row;
    }
    return lines;
}

QUuid TekKvODVModels::ModelUid(int AIndex) const
{
    // Stable for a model of this object: named by the object and the model's keys.
    const TekKvODVModel *model = Model(AIndex);
    // A version 5 UUID is computed from its inputs, so a repeated export of unchanged models gives
    // the same ids. The index is part of the name: models with equal keys still get different ids,
    // and a model that moves to another index gets a new one.
    return QUuid::createUuidV5(
        Uid(), QStringLiteral("%1|%2|%3|%4").arg(model->IDStr()).arg(model->ModelID).arg(model->ModelPOS).arg(AIndex));
}

QStringList TekKvODVModels::NimboraLines()
{
    const int layers = MaxNoLayers();
    QStringList lines{
        QStringLiteral("/Geophysics exported from Kalvora3D. Use the following settings when uploading to Nimbora"),
        QStringLiteral("/Comment character: /"),
        QStringLiteral("/Null character: (empty)"),
        QStringLiteral("/Decimal separator: Dot(.)"),
        QStringLiteral("/Data separator: Semicolon(;) "),
        QStringLiteral("/Line interspersed: False"),
        QStringLiteral("/Number of Layers: %1").arg(layers),
        QStringLiteral("/Layer boundaries are: Elevation"),
        QStringLiteral("/Next top: 3"),
        QStringLiteral("/Next bottom: 3"),
        QStringLiteral("/Next value: 3"),
    };
    QStringList groups;
    // Three columns per layer, hence the step of 3 from one top, bottom or value to the next.
    // NimboraINILines() repeats the names for layer 1, so both places have to stay equal.
    for (int i = 1; i <= layers; ++i)
        groups << QStringLiteral("Top_of_layer_%1;Bottom_of_layer_%1;Value_of_layer_%1").arg(i);
    lines << QStringLiteral("/UID;X;Y;Elevation;") + groups.join(QLatin1Char(';'));
    for (int m = 0; m < StackCount(); ++m) {
        const TekKvODVModel *model = Model(m);
        const double z = model->Elevation();
        QStringList values;
        const int count = model->CylinderLayerInfos()->Count();
        for (int l = 0; l < count; ++l) {
            const TekKvCylinderLayerODVInfo *info = model->Layer(l);
            values << ODVExportNumber(z - double(info->Top)) << ODVExportNumber(z - double(info->Bottom))
                   << ODVExportNumber(double(info->Rho));
        }
        QString row = QStringLiteral("%1;%2;%3;%4;")
                          .arg(ModelUid(m).toString(QUuid::WithBraces), ODVExportNumber(model->Easting()),
                               ODVExportNumber(model->Northing()), ODVExportNumber(z))
                      + values.join(QLatin1Char(';'));
        // Fills a shorter model up to the column line. With 2 layers of 3, six values are joined
        // by five semicolons, and three more make nine fields, the last three empty.
        for (int l = count; l < layers; ++l)
            row += QStringLiteral(";;;");
        lines << row;
    }
    return lines;
}

// Describes the layout that NimboraLines() produces, so the two are changed together. Display
// name, model count and layer count come from the object; the WRITE_ entries are texts for the
// user to replace.
QStringList TekKvODVModels::NimboraINILines()
{
    // The same source as in NimboraLines(), so NumLayers agrees with the columns of the upload
    // file as long as the models do not change between the two calls.
    const int layers = MaxNoLayers();
    return {
        QStringLiteral("[FileType]"),
        QStringLiteral("FileType = 1D Geophysics"),
        QStringLiteral("[ColorScale]"),
        QStringLiteral("ColorScale = WRITE_COLOR_SCALE_NAME_HERE"),
        QStringLiteral("[Groups]"),
        QStringLiteral("Group1 = WRITE_GROUP_NAME_HERE "),
        QStringLiteral("[Settings]"),
        QStringLiteral("Name = WRITE_NAME_HERE"),
        QStringLiteral("Description = %1: %2 models with up to %3 number of layers exported from Kalvora3D.")
            .arg(DisplayName())
            .arg(StackCount())
            .arg(layers),
        QStringLiteral("Type = Geophysical models"),
        QStringLiteral("Published = true"),
        QStringLiteral("[SourceFormatSettings]"),
        QStringLiteral("CommentChar = /"),
        QStringLiteral("DecimalSeparator = ."),
        QStringLiteral("NullChar = "),
        QStringLiteral("LineInterspersed = false"),
        QStringLiteral("DataSeperator = ;"),
        QStringLiteral("HeaderRowIndex = 12"),
        QStringLiteral("[EMColumnSettings]"),
        QStringLiteral("X = X"),
        QStringLiteral("Y = Y"),
        QStringLiteral("Elevation = Elevation"),
        QStringLiteral("NumLayers = %1").arg(layers),
        QStringLiteral("LayerBoundaries = Elevation"),
        QStringLiteral("LayerTop = Top_of_layer_1"),
        QStringLiteral("LayerBottom = Bottom_of_layer_1"),
        QStringLiteral("LayerValue = Value_of_layer_1"),
        QStringLiteral("NextTop = 3"),
        QStringLiteral("NextBottom = 3"),
        QStringLiteral("NextValue = 3"),
        QStringLiteral("UnitOfLayers = Meter"),
        QStringLiteral("UnitValueType = Resistivity"),
        QStringLiteral("UnitValueUnit = Ohm-meter"),
    };
}

void TekKvODVModels::WriteModelsCSV(const QString &AFileName) const
{
    ODVExportWrite(AFileName, ModelsCSVLines());
}

void TekKvODVModels::WriteResCSV(const QString &AFileName) const
{
    ODVExportWrite(AFileName, ResCSVLines());
}

void TekKvODVModels::WriteNimboraFile(const QString &AFileName)
{
    ODVExportWrite(AFileName, NimboraLines());
}

namespace {

// The settings file that goes with an upload file: its name with ".INI".
QString NimboraINIFileName(const QString &AFileName)
{
    // Only the last suffix is replaced: "out/site.v2.csv" gives "out/site.v2.INI".
    const QFileInfo info(AFileName);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".INI");
}

} // namespace

// Takes the name of the upload file, not that of the settings file, and replaces an existing one
// without asking; the question is put in ExportNimboraFile().
void TekKvODVModels::ExportNimboraINIFile(const QString &AFileName)
{
    ODVExportWrite(NimboraINIFileName(AFileName), NimboraINILines());
}

namespace {

// The save question of the model exports; empty when cancelled.
QString ODVExportAskFile()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export Models");
    q.NameFilters = QStringList{QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    q.ConfirmOverwrite = true;
    return AskFileName(q) ? q.FileName : QString();
}

void ODVExportDone()
{
    AskUser(QStringLiteral("Export complete"), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

} // namespace

// An empty name means the user cancelled: nothing is written and no message follows. A failed
// write raises, so the closing message appears only after the file is in place.
void TekKvODVModels::ExportModelsToCSV()
{
    const QString file = ODVExportAskFile();
    if (file.isEmpty())
        return;
    WriteModelsCSV(file);
    ODVExportDone();
}

void TekKvODVModels::ExportResToCSV()
{
    const QString file = ODVExportAskFile();
    if (file.isEmpty())
        return;
    WriteResCSV(file);
    ODVExportDone();
}

void TekKvODVModels::ExportNimboraFile()
{
    // Tested before the dialog, so the user does not choose a name for nothing. The other two
    // exports have no such test and write just the header line when there are no models.
    if (StackCount() == 0) {
        AskUser(QStringLiteral("There are no models within the scene extent to export"), TMsgDlgType::mtInformation,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    const QString file = ODVExportAskFile();
    if (file.isEmpty())
        return;
    // The save dialog asked about the upload file only; its settings file
    // is replaced only when the user says so, and then nothing is written.
    if (const QString ini = NimboraINIFileName(file);
        QFileInfo::exists(ini)
        && AskUser(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(ini)),
                   TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    // The upload file comes first, and a failure raises, so no settings file is made for an upload
    // that was not written. A failure of the second write leaves the new upload file in place.
    WriteNimboraFile(file);
    ExportNimboraINIFile(file);
    ODVExportDone();
}
