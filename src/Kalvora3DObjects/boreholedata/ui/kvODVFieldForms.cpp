/*
 * Builds three Qt dialogs in which a user tells an ODV dataset which columns of a source hold
 * positions, layers or data. Each form lists the source's columns, selects what a stored map or
 * the registry says, tests the choices in Validate and copies them to the map in WriteMap. The
 * first form keeps columns by name; the other two mostly keep indexes, as runs given by first
 * column, step and count. ODVColumnSummary expands such a run for display and bounds tests, and
 * ReadODVTimeFile reads times to match the data groups. Registry names written in Store must match
 * those read in SelectColumns.
 */
#include "kvODVFieldForms.h"

#include "kvBoreholeDialogHelpers.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetODV.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceGeoSoft.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <vector>

namespace {

using ST = TekKvSourceType;

// Registry sections, one for each form. Remembered choices are found again by section and value
// name, so changing a text here makes a form start from its defaults.
const QString kLayerFieldsSection = QStringLiteral("\\ODVLayerFieldNames");
const QString kLayerColumnsSection = QStringLiteral("\\ODVLayerColumns");
const QString kDataColumnsSection = QStringLiteral("\\ODVDataColumns");
const QString kOutOfBounds = QStringLiteral("Out of Bounds");
const QString kOutOfBoundsMessage = QStringLiteral("One or more of the selected columns are out of bounds");

// Tells by type code alone whether a source is one of the four stNb kinds; a null source gives
// false. FillLists asks only after the cast to TekKvSourceNimbora has failed, so true there means
// a source of such a kind that cannot list served names.
bool IsCloudLayerSource(const TekKvSource *ASource)
{
    if (!ASource)
        return false;
    const ST t = ASource->SourceType();
    return t == ST::stNbAccess || t == ST::stNbFirebird || t == ST::stNbMSSQL || t == ST::stNbOracle;
}

QLabel *FormLabel(const QString &AText, QWidget *AParent)
{
    return new QLabel(AText, AParent);
}

QSpinBox *Spin(QWidget *AParent, int AMinimum, int AValue)
{
    auto *s = new QSpinBox(AParent);
    // The range is set before the value because a QSpinBox cuts a value to its current range,
    // which starts out as 0 to 99. Later setValue calls with numbers from a map or the registry
    // are held to this range too, so a stored 0 shows as 1 when the minimum is 1.
    s->setRange(AMinimum, 1000000);
    s->setValue(AValue);
    return s;
}

QLineEdit *ReadOnlyEdit(QWidget *AParent)
{
    auto *e = new QLineEdit(AParent);
    // Read only for the user; the forms still set the text in code, for a column summary or a
    // chosen path.
    e->setReadOnly(true);
    return e;
}

// The folder the source files were last chosen from.
QString LastSourceFolder()
{
    // The registry can be null. The current folder then stands in, as it does for a first use with
    // nothing stored.
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                               QDir::currentPath())
               : QDir::currentPath();
}

// Stores the folder only, not the file: /data/times.csv is kept as /data. Without a registry
// nothing is stored.
void RememberSourceFolder(const QString &AFile)
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(QStringLiteral("\\GeneralSettings"), QStringLiteral("LastDirSource"),
                      QFileInfo(AFile).absolutePath());
}

} // namespace

// Describes a run of ACount columns that starts at AFirst and moves on by AStep, as its first,
// second and last names. With ten columns, first 2, step 3 and count 3 the run is 2, 5, 8 and lies
// in bounds; count 4 would end at 11, so the last name reads Out of Bounds and AInBounds becomes
// false. AInBounds may be null when only the text is wanted.
QString ODVColumnSummary(const QStringList &AColumns, int AFirst, int AStep, int ACount, bool *AInBounds)
{
    // Index -1 is what a combo without a selection reports. The text is then empty and the run
    // counts as out of bounds.
    if (AFirst < 0) {
        if (AInBounds)
            *AInBounds = false;
        return {};
    }
    const qint64 c = AColumns.size();
    // Computed in 64 bits because step and count can each reach 1000000 in the spin boxes, and
    // their product does not fit an int.
    const qint64 next = qint64(AFirst) + AStep;
    const qint64 last = qint64(AFirst) + qint64(AStep) * (qint64(ACount) - 1);
    // Both ends are tested, since a count of 0 puts the last column before the first one: first 0
    // with step 1 gives last -1.
    auto name = [&](qint64 AColumn) { return AColumn >= 0 && AColumn < c ? AColumns[AColumn] : kOutOfBounds; };
    const QString text =
        name(AFirst) + QStringLiteral(", ") + name(next) + QStringLiteral(", ..., ") + name(last) + QLatin1Char('.');
    // A run of one column uses no next column: it is shown, not checked.
    if (AInBounds)
        *AInBounds = (ACount <= 1 || next < c) && last < c && last >= 0;
    return text;
}

bool ReadODVTimeFile(const QString &APath, const std::array<int, 5> &ACounts, TArrayOfDouble &ATimes, QString &AMessage)
{
    std::vector<int> counts;
    // A negative count marks an unused group and ends the list, so a group after a gap would be
    // ignored. The data form leaves no gaps, because it unchecks a group when the one before it is
    // off.
    for (int n : ACounts) {
        if (n < 0)
            break;
        counts.push_back(n);
    }
    std::size_t total = 0;
    for (int n : counts)
        total += std::size_t(n);
    // Sized for all groups at once, so the write position can run on from line to line. The times
    // are collected in a local array to keep a half-finished read away from the caller.
    TArrayOfDouble times(total, 0.0);
    // This also refuses a folder and an empty path before an open is tried.
    if (!QFileInfo(APath).isFile()) {
        AMessage = APath + QStringLiteral(" does not exist");
        return false;
    }
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AMessage = APath + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QStringList lines;
    QTextStream in(&file);
    while (!in.atEnd())
        lines << in.readLine();
    // Lines that start with '/' are skipped only ahead of the first data line. From there on the
    // lines are taken one after another, so a '/' line between two groups is read as a group's
    // times and fails to convert, and a blank line is reported as missing.
    qsizetype first = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].startsWith(QLatin1Char('/'))) {
            first = i;
            break;
        }
    if (first >= 0) {
        // The C locale fixes '.' as the decimal sign whatever the user's regional settings are, so
        // the same file reads the same on every machine.
        const QLocale c = QLocale::c();
        std::size_t at = 0;
        for (std::size_t g = 0; g < counts.size(); ++g) {
            const QString group = QString::number(g + 1);
            const qsizetype lineNo = first + qsizetype(g);
            // A line past the end of the file gives an empty list, which is then reported in the
            // same way as a line with no times. Empty pieces are dropped, so 1;;2; counts as two
            // times.
            const QStringList pieces =
                lineNo < lines.size() ? lines[lineNo].split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
            if (pieces.isEmpty()) {
                AMessage =
                    QStringLiteral("data line number ") + group + QStringLiteral(" is missing in file: ") + APath;
                return false;
            }
            const int k = counts[g];
            // Only too few times are refused. The loop below takes the first k pieces, so a line
            // of 12 times serves a group of 10 and its last two are ignored.
            if (pieces.size() < k) {
                AMessage = APath + QStringLiteral(" data line number ") + group
                           + QStringLiteral(" contains fewer times than the number of data selected in data group ")
                           + group;
                return false;
            }
            for (int j = 0; j < k; ++j) {
                bool ok = false;
                const double t = c.toDouble(pieces[j].trimmed(), &ok);
                if (!ok) {
                    AMessage = QStringLiteral("Times could not be read. Make sure times are separated with ';' and "
                                              "decimals with '.' in: ")
                               + APath;
                    return false;
                }
                times[at++] = t;
            }
        }
    }
    ATimes = std::move(times);
    return true;
}

// ===================================================================== layer fields

TfekKalvoraODVDatasetLayerFieldsForm::TfekKalvoraODVDatasetLayerFieldsForm(
    QWidget *AOwner, TekKvSource *ALayerSource, const QString &ATableName,
    const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers, TODVLayerFieldsUpdatedEvent AODVLayerFieldsUpdatedEvent)
    : TfKvFieldMapForm(AOwner, QStringLiteral("fekKalvoraODVDatasetLayerFieldsForm"),
                       QStringLiteral("Fieldnames For Model Layers"), kLayerFieldsSection, ALayerSource,
                       std::move(AODVLayerFieldsUpdatedEvent))
{
    // The table name and the map have to be in place before Load at the end: FillLists asks a
    // database for the columns of this table, and SelectColumns looks in FFieldNameInfo for stored
    // names.
    FTableName = ATableName;
    if (AFieldInfoLayers)
        FFieldNameInfo->Assign(AFieldInfoLayers);

    auto *sorting = new QGroupBox(QStringLiteral("Database Sorting"), this);
    auto *position = new QGroupBox(QStringLiteral("Model Position"), this);
    auto *layers = new QGroupBox(QStringLiteral("Layers"), this);
    cboModelIndex = NewCombo(sorting);
    cboModelIndex->setToolTip(QStringLiteral("Primary index of the models. Must be unique for each model"));
    chkLayerIndex = new QCheckBox(QStringLiteral("Layer Index:"), sorting);
    cboLayerIndex = NewCombo(sorting);
    cboLayerIndex->setToolTip(QStringLiteral("Secondary index for layers (e.g. 1,2,3,4,5...). Combination of Model "
                                             "Index and Layer index must be unique for the layer."));
    chkGrouping = new QCheckBox(QStringLiteral("Model Grouping Index (e.g. Flight line):"), sorting);
    cboGrouping = NewCombo(sorting);
    const QString groupingHint =
        QStringLiteral("Enable grouping of individual 1D models. E.g. for a flight line when performing AEM surveys.");
    chkGrouping->setToolTip(groupingHint);
    cboGrouping->setToolTip(groupingHint);
    cboXPosition = NewCombo(position);
    cboYPosition = NewCombo(position);
    chkElevation = new QCheckBox(QStringLiteral("Elevation:"), position);
    cboElevation = NewCombo(position);
    cboLayerTop = NewCombo(layers);
    chkLayerBottom = new QCheckBox(QStringLiteral("Bottom Depth:"), layers);
    cboLayerBottom = NewCombo(layers);
    cboLayerValue = NewCombo(layers);

    auto row = [](QGridLayout *AGrid, int ARow, QWidget *ALabel, QComboBox *ACombo) {
        AGrid->addWidget(ALabel, ARow, 0);
        AGrid->addWidget(ACombo, ARow, 1);
    };
    auto *g1 = new QGridLayout(sorting);
    row(g1, 0, FormLabel(QStringLiteral("Model Index:"), sorting), cboModelIndex);
    row(g1, 1, chkLayerIndex, cboLayerIndex);
    row(g1, 2, chkGrouping, cboGrouping);
    auto *g2 = new QGridLayout(position);
    row(g2, 0, FormLabel(QStringLiteral("X Position:"), position), cboXPosition);
    row(g2, 1, FormLabel(QStringLiteral("Y Position:"), position), cboYPosition);
    row(g2, 2, chkElevation, cboElevation);
    auto *g3 = new QGridLayout(layers);
    row(g3, 0, FormLabel(QStringLiteral("Top Depth:"), layers), cboLayerTop);
    row(g3, 1, chkLayerBottom, cboLayerBottom);
    row(g3, 2, FormLabel(QStringLiteral("Layer Value:"), layers), cboLayerValue);
    auto *content = new QVBoxLayout;
    content->addWidget(sorting);
    content->addWidget(position);
    content->addWidget(layers);
    FinishLayout(content, false);
    connect(chkElevation, &QCheckBox::toggled, this, [this] { chkElevationClick(); });
    for (QCheckBox *c : {chkLayerIndex, chkGrouping, chkLayerBottom})
        connect(c, &QCheckBox::toggled, this, [this] { chkLayerIndexClick(); });
    // Load comes last because this class's overrides use the combos and check boxes without a null
    // test. The base constructor could not do this work, since a virtual call made there does not
    // reach the overrides of a derived class.
    Load();
}

TfekKalvoraODVDatasetLayerFieldsForm::~TfekKalvoraODVDatasetLayerFieldsForm() = default;

// Whole-number types only, so a decimal or text column is not offered as an index for models,
// layers or groups.
TFieldTypeSet TfekKalvoraODVDatasetLayerFieldsForm::KeyTypes()
{
    using F = TFieldType;
    return {F::ftSmallint, F::ftInteger, F::ftWord, F::ftLongWord, F::ftShortint, F::ftByte};
}

// Positions, depths and layer values take the key types plus the decimal ones, so a whole-number
// column of a typed source is offered in both lists.
TFieldTypeSet TfekKalvoraODVDatasetLayerFieldsForm::ValueTypes()
{
    using F = TFieldType;
    return {F::ftSmallint, F::ftInteger, F::ftWord, F::ftLongWord, F::ftShortint,
            F::ftByte,     F::ftFloat,   F::ftBCD,  F::ftSingle};
}

// Fills the two lists behind the combos, with a different call for each class of source. The cloud
// cast comes before the type test, because a source that passes the cast can list its columns
// while any other source of those types is turned away. A null source, or one of another class,
// leaves both lists empty without a message.
void TfekKalvoraODVDatasetLayerFieldsForm::FillLists()
{
    FKeyList.clear();
    FValueList.clear();
    if (!FSource)
        return;
    try {
        if (auto *cloud = dynamic_cast<TekKvSourceNimbora *>(FSource)) {
            // A served table's columns, by name only, from the cloud data
            // service (it checks every name again when the rows are read).
            cloud->GetServedNames(FKeyList, FTableName);
            // Without types KeyTypes and ValueTypes cannot filter, so the key combos and the value
            // combos offer the same columns here.
            FValueList = FKeyList;
        } else if (IsCloudLayerSource(FSource)) {
            // Thrown inside the try, so it ends in the catch below: it is logged and shown to the
            // user, and it does not leave the method.
            throw kv::EKvError(QStringLiteral("Source not open: ") + FSource->SourceDisplay());
        } else if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(FSource)) {
            ascii->GetFieldNames(FKeyList, KeyTypes());
            ascii->GetFieldNames(FValueList, ValueTypes());
        } else if (auto *db = dynamic_cast<TekKvSourceDatabase *>(FSource)) {
            // A CSV file is its own one table.
            const auto *csv = dynamic_cast<const TekKvSourceCSV *>(FSource);
            const QString table = csv ? csv->FileTableName() : FTableName;
            db->GetFieldNames(FKeyList, KeyTypes(), table);
            db->GetFieldNames(FValueList, ValueTypes(), table);
        }
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("reading the columns of ") + FTableName + QStringLiteral(": ")
                                    + QString::fromUtf8(e.what()));
        // The second call can fail after the first has filled its list. Clearing both keeps the
        // form from offering key columns with no value columns beside them.
        FKeyList.clear();
        FValueList.clear();
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
    }
}

// Fills the combos first, since a name can only be selected in a list that holds it. A map with
// values then decides the selection, and the registry is asked only when there is none.
void TfekKalvoraODVDatasetLayerFieldsForm::SelectColumns()
{
    for (QComboBox *c : {cboModelIndex, cboLayerIndex, cboGrouping})
        Fill(c, FKeyList);
    for (QComboBox *c : {cboXPosition, cboYPosition, cboElevation, cboLayerTop, cboLayerBottom, cboLayerValue})
        Fill(c, FValueList);
    const auto &m = *FFieldNameInfo;
    if (m.HasValues()) {
        SelectColumn(cboModelIndex, m.FieldNamePrimaryKey);
        SelectColumn(cboLayerIndex, m.FieldNameLayerKey);
        SelectColumn(cboGrouping, m.FieldNameGroupKey);
        SelectColumn(cboXPosition, m.FieldNameXPosition);
        SelectColumn(cboYPosition, m.FieldNameYPosition);
        SelectColumn(cboElevation, m.FieldNameElevation);
        SelectColumn(cboLayerTop, m.FieldNameLayerTop);
        SelectColumn(cboLayerBottom, m.FieldNameLayerBottom);
        SelectColumn(cboLayerValue, m.FieldNameLayerValue);
        // The map has no flags for the optional roles: an empty name means off. The boxes are
        // therefore set from the combo texts after the selection, and a combo left without text
        // leaves its role unchecked.
        chkLayerIndex->setChecked(!cboLayerIndex->currentText().isEmpty());
        chkGrouping->setChecked(!cboGrouping->currentText().isEmpty());
        chkElevation->setChecked(!cboElevation->currentText().isEmpty());
        chkLayerBottom->setChecked(!cboLayerBottom->currentText().isEmpty());
        return;
    }
    SelectRemembered(cboModelIndex, QStringLiteral("ODVLayer_FieldNameModelKey"));
    SelectRemembered(cboLayerIndex, QStringLiteral("ODVLayer_FieldNameLayerKey"));
    SelectRemembered(cboXPosition, QStringLiteral("ODVLayer_FieldNameXPos"));
    SelectRemembered(cboYPosition, QStringLiteral("ODVLayer_FieldNameYPos"));
    SelectRemembered(cboElevation, QStringLiteral("ODVLayer_FieldNameElevation"));
    SelectRemembered(cboLayerTop, QStringLiteral("ODVLayer_FieldNameLayersTop"));
    SelectRemembered(cboLayerBottom, QStringLiteral("ODVLayer_FieldNameLayersBot"));
    SelectRemembered(cboLayerValue, QStringLiteral("ODVLayer_FieldNameLayersValue"));
    chkGrouping->setChecked(RememberedBool(QStringLiteral("ODVLayer_ChkModelGrouping"), false));
    chkLayerIndex->setChecked(RememberedBool(QStringLiteral("ODVLayer_ChkLayerGrouping"), false));
    chkLayerBottom->setChecked(RememberedBool(QStringLiteral("ODVLayer_ChkLayersBot"), false));
    // Has to follow the setting of the box above. The remembered grouping column comes back only
    // when grouping was on.
    if (chkGrouping->isChecked())
        SelectRemembered(cboGrouping, QStringLiteral("ODVLayer_FieldNameModelGroupingKey"));
}

void TfekKalvoraODVDatasetLayerFieldsForm::UpdateEnabled()
{
    EnableWith(chkLayerIndex, {cboLayerIndex});
    EnableWith(chkGrouping, {cboGrouping});
    EnableWith(chkElevation, {cboElevation});
    EnableWith(chkLayerBottom, {cboLayerBottom});
}

// Each role is a combo, its check box and the name shown to the user. Roles without a check box
// pass nullptr, as there is no switch to turn them off.
bool TfekKalvoraODVDatasetLayerFieldsForm::Validate()
{
    return ValidateRoles({{cboGrouping, chkGrouping, "Model Grouping"},
                          {cboModelIndex, nullptr, "Model Index"},
                          {cboLayerIndex, chkLayerIndex, "Layer Index"},
                          {cboXPosition, nullptr, "X Position"},
                          {cboYPosition, nullptr, "Y Position"},
                          {cboElevation, chkElevation, "Elevation"},
                          {cboLayerTop, nullptr, "Top Layer"},
                          {cboLayerBottom, chkLayerBottom, "Bottom Layer"},
                          {cboLayerValue, nullptr, "Layer Value"}});
}

void TfekKalvoraODVDatasetLayerFieldsForm::WriteMap()
{
    auto &m = *FFieldNameInfo;
    m.FieldNamePrimaryKey = cboModelIndex->currentText();
    m.FieldNameXPosition = cboXPosition->currentText();
    m.FieldNameYPosition = cboYPosition->currentText();
    m.FieldNameLayerTop = cboLayerTop->currentText();
    m.FieldNameLayerValue = cboLayerValue->currentText();
    // An unchecked role writes an empty name even while its combo still holds a column.
    // SelectColumns reads an empty name as off, so the state of the boxes survives the way through
    // the map and back.
    m.FieldNameLayerKey = chkLayerIndex->isChecked() ? cboLayerIndex->currentText() : QString();
    m.FieldNameGroupKey = chkGrouping->isChecked() ? cboGrouping->currentText() : QString();
    m.FieldNameElevation = chkElevation->isChecked() ? cboElevation->currentText() : QString();
    m.FieldNameLayerBottom = chkLayerBottom->isChecked() ? cboLayerBottom->currentText() : QString();
}

void TfekKalvoraODVDatasetLayerFieldsForm::Store()
{
    const std::pair<QComboBox *, const char *> combos[] = {
        {cboModelIndex, "ODVLayer_FieldNameModelKey"},
        {cboLayerIndex, "ODVLayer_FieldNameLayerKey"},
        {cboGrouping, "ODVLayer_FieldNameModelGroupingKey"},
        {cboXPosition, "ODVLayer_FieldNameXPos"},
        {cboYPosition, "ODVLayer_FieldNameYPos"},
        {cboElevation, "ODVLayer_FieldNameElevation"},
        {cboLayerTop, "ODVLayer_FieldNameLayersTop"},
        {cboLayerBottom, "ODVLayer_FieldNameLayersBot"},
        {cboLayerValue, "ODVLayer_FieldNameLayersValue"},
    };
    // A combo without a choice is passed over, so it does not replace a name remembered earlier.
    // Columns are remembered by name and not by position, which lets them be found again in a
    // table with another column order.
    for (const auto &[combo, name] : combos)
        if (HasChoice(combo))
            Remember(QString::fromLatin1(name), combo->currentText());
    RememberBool(QStringLiteral("ODVLayer_ChkModelGrouping"), chkGrouping->isChecked());
    RememberBool(QStringLiteral("ODVLayer_ChkLayerGrouping"), chkLayerIndex->isChecked());
    RememberBool(QStringLiteral("ODVLayer_ChkLayersBot"), chkLayerBottom->isChecked());
}

// ===================================================================== layer columns

TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::TfrmKalvoraODVDatasetGeoSoftLayerFieldForm(QWidget *AOwner,
                                                                                       TekKvDatasetODV *ADatasetODV,
                                                                                       bool AUseDOI)
    : TfKvWellFieldsForm(AOwner, QStringLiteral("frmKalvoraODVDatasetGeoSoftLayerFieldForm"),
                         QStringLiteral("Columns for 1D Geophysical Models"), kLayerColumnsSection),
      FDatasetODV(ADatasetODV),
      FUseDOI(AUseDOI)
{
    // Refused before any widget is built, because FillLists, SelectColumns and Validate use the
    // dataset without a null test.
    if (!FDatasetODV)
        throw kv::EKvError(QStringLiteral("No 1D model dataset to edit"));
    auto *models = new QGroupBox(QStringLiteral("1D Models "), this);
    cboX = NewCombo(models);
    cboY = NewCombo(models);
    seNoLayers = Spin(models, 1, 1);
    chkElevation = new QCheckBox(QStringLiteral("Elevation"), models);
    cboElevation = NewCombo(models);
    chkModelGroup = new QCheckBox(QStringLiteral("Model Group (Integer e.g. Flight Line Number)"), models);
    cboModelGroup = NewCombo(models);
    auto *g1 = new QGridLayout(models);
    g1->addWidget(FormLabel(QStringLiteral("X"), models), 0, 0);
    g1->addWidget(cboX, 0, 1);
    g1->addWidget(FormLabel(QStringLiteral("Y"), models), 1, 0);
    g1->addWidget(cboY, 1, 1);
    g1->addWidget(FormLabel(QStringLiteral("Number of Layers in Models "), models), 2, 0);
    g1->addWidget(seNoLayers, 2, 1);
    g1->addWidget(chkElevation, 3, 0);
    g1->addWidget(cboElevation, 3, 1);
    g1->addWidget(chkModelGroup, 4, 0);
    g1->addWidget(cboModelGroup, 4, 1);

    auto *layers = new QGroupBox(QStringLiteral("Layers "), this);
    // Qt makes radio buttons exclude each other among those with the same parent. This widget
    // holds just the one pair, and doiKind does the same for the DOI pair, so a choice in one
    // leaves the other alone.
    auto *boundaries = new QWidget(layers);
    rbDepths = new QRadioButton(QStringLiteral("Depths"), boundaries);
    rbElevations = new QRadioButton(QStringLiteral("Elevations"), boundaries);
    rbDepths->setChecked(true);
    auto *lb = new QHBoxLayout(boundaries);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(rbDepths);
    lb->addWidget(rbElevations);
    cboTop = NewCombo(layers);
    seNextTop = Spin(layers, 1, 1);
    eTopSummary = ReadOnlyEdit(layers);
    cboValue = NewCombo(layers);
    seNextValue = Spin(layers, 1, 1);
    eValueSummary = ReadOnlyEdit(layers);
    auto *g2 = new QGridLayout(layers);
    g2->addWidget(FormLabel(QStringLiteral("Layer Boundaries are "), layers), 0, 0);
    g2->addWidget(boundaries, 0, 1, 1, 3);
    g2->addWidget(FormLabel(QStringLiteral("Top of Layer 1"), layers), 1, 0);
    g2->addWidget(cboTop, 1, 1);
    g2->addWidget(FormLabel(QStringLiteral("Next Top"), layers), 1, 2);
    g2->addWidget(seNextTop, 1, 3);
    g2->addWidget(eTopSummary, 2, 0, 1, 4);
    g2->addWidget(FormLabel(QStringLiteral("Value of Layer 1"), layers), 3, 0);
    g2->addWidget(cboValue, 3, 1);
    g2->addWidget(FormLabel(QStringLiteral("Next Value"), layers), 3, 2);
    g2->addWidget(seNextValue, 3, 3);
    g2->addWidget(eValueSummary, 4, 0, 1, 4);

    gbDOI = new QGroupBox(QStringLiteral("Depth of Investigation"), this);
    chkDOI = new QCheckBox(QStringLiteral("Add DOI as XYZ Points"), gbDOI);
    cboDOI = NewCombo(gbDOI);
    auto *doiKind = new QWidget(gbDOI);
    rbDOIDepths = new QRadioButton(QStringLiteral("Depths"), doiKind);
    rbDOIElevations = new QRadioButton(QStringLiteral("Elevations"), doiKind);
    rbDOIDepths->setChecked(true);
    auto *ld = new QHBoxLayout(doiKind);
    ld->setContentsMargins(0, 0, 0, 0);
    ld->addWidget(rbDOIDepths);
    ld->addWidget(rbDOIElevations);
    auto *g3 = new QGridLayout(gbDOI);
    g3->addWidget(chkDOI, 0, 0);
    g3->addWidget(cboDOI, 0, 1);
    g3->addWidget(doiKind, 1, 0, 1, 2);

    auto *content = new QVBoxLayout;
    content->addWidget(models);
    content->addWidget(layers);
    content->addWidget(gbDOI);
    bPreview = new QPushButton(QStringLiteral("Preview Data"), this);
    FinishLayout(content, false, bPreview);
    for (QCheckBox *c : {chkElevation, chkModelGroup, chkDOI})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    for (QComboBox *c : {cboTop, cboValue})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateSummaries(); });
    // The layer count is shared by the run of tops and the run of values, so one change of
    // seNoLayers moves the end of both.
    for (QSpinBox *s : {seNextTop, seNextValue, seNoLayers})
        connect(s, &QSpinBox::valueChanged, this, [this] { UpdateSummaries(); });
    connect(bPreview, &QPushButton::clicked, this, [this] { vPrevFileClick(); });
    Load();
}

TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::~TfrmKalvoraODVDatasetGeoSoftLayerFieldForm() = default;

void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::FillLists()
{
    FColumns.clear();
    // Only ASCII and GeoSoft sources have columns to offer here. A null source or another class
    // fails both casts and leaves FColumns empty. Each source is opened before its names are asked
    // for, inside the try because opening can fail.
    TekKvSource *src = FDatasetODV->GetSource();
    try {
        // The columns of a text source as it was read when opened.
        if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(src)) {
            ascii->SetOpen(true);
            FColumns = ascii->ColumNames();
        } else if (auto *geosoft = dynamic_cast<TekKvSourceGeoSoft *>(src)) {
            geosoft->SetOpen(true);
            FColumns = geosoft->HeaderSL();
        }
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("reading the file's columns: ") + QString::fromUtf8(e.what()));
        FColumns.clear();
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
    }
}

// Restores the form from the dataset's map, or from the registry when the map has no values. The
// map keeps most columns as indexes while the registry keeps names, hence the two ways of
// selecting.
void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::SelectColumns()
{
    // WriteMap stores currentIndex as the column number. That holds only as long as each combo
    // lists FColumns in the same order with nothing added in front.
    for (QComboBox *c : {cboX, cboY, cboElevation, cboModelGroup, cboTop, cboValue, cboDOI})
        Fill(c, FColumns);
    // An index outside the present list selects nothing: with 8 columns, a stored 8 becomes -1.
    // This matters when the map was made for a file with more columns.
    auto select = [](QComboBox *ACombo, int AColumn) {
        ACombo->setCurrentIndex(AColumn >= 0 && AColumn < ACombo->count() ? AColumn : -1);
    };
    const TekKvDatasetODVLayerColumnInfo &K = *FDatasetODV->LayerColumnInfo();
    if (K.HasValues()) {
        seNoLayers->setValue(K.NoLayers);
        select(cboX, K.ColXPosition);
        select(cboY, K.ColYPosition);
        chkElevation->setChecked(K.HasElevation());
        if (chkElevation->isChecked())
            select(cboElevation, K.ColElevation);
        chkModelGroup->setChecked(K.HasGrouping());
        if (chkModelGroup->isChecked())
            select(cboModelGroup, K.ColGroupKey);
        chkDOI->setChecked(K.UseDOI);
        (K.DOIZisDepth ? rbDOIDepths : rbDOIElevations)->setChecked(true);
        // The DOI column is kept in the map by name, unlike the others, so it is looked up by its
        // text.
        if (chkDOI->isChecked())
            SelectColumn(cboDOI, K.ColDOILayer);
        (K.IsDepths ? rbDepths : rbElevations)->setChecked(true);
        const TArrayOfInteger &tops = K.ColLayerTopArray();
        const TArrayOfInteger &values = K.ColLayerValueArray();
        if (!tops.empty())
            select(cboTop, tops[0]);
        // The map holds no step, so it is recovered from the first two entries: tops 5, 8, 11 give
        // 3. With a single layer there is no second entry, and the box keeps its 1, which has no
        // effect on a run of one.
        if (tops.size() >= 2)
            seNextTop->setValue(tops[1] - tops[0]);
        if (!values.empty())
            select(cboValue, values[0]);
        if (values.size() >= 2)
            seNextValue->setValue(values[1] - values[0]);
    } else {
        TqmRegistry *reg = ProgramRegistry();
        auto integer = [reg](const char *AName, int ADefault) {
            return reg ? reg->GetValue(kLayerColumnsSection, QString::fromLatin1(AName), ADefault) : ADefault;
        };
        // A first use starts with 20 layers and a step of 1 for both runs; the same numbers apply
        // when there is no registry.
        seNoLayers->setValue(integer("ODVLayer_NoLayers", 20));
        seNextTop->setValue(integer("ODVLayer_ColToNextTopLayer", 1));
        seNextValue->setValue(integer("ODVLayer_ColToNextValue", 1));
        SelectRemembered(cboX, QStringLiteral("ODVLayer_ColXUTM"));
        SelectRemembered(cboY, QStringLiteral("ODVLayer_ColYUTM"));
        chkElevation->setChecked(RememberedBool(QStringLiteral("ODVLayer_UseElevation"), false));
        if (chkElevation->isChecked())
            SelectRemembered(cboElevation, QStringLiteral("ODVLayer_ColElevation"));
        chkModelGroup->setChecked(RememberedBool(QStringLiteral("ODVLayer_UseModelGroup"), false));
        if (chkModelGroup->isChecked())
            SelectRemembered(cboModelGroup, QStringLiteral("ODVLayer_ColModelGroup"));
        chkDOI->setChecked(RememberedBool(QStringLiteral("ODVLayer_UseDOI"), false));
        if (chkDOI->isChecked())
            SelectRemembered(cboDOI, QStringLiteral("ODVLayer_DOILayer"));
        (RememberedBool(QStringLiteral("ODVLayer_DOIZisDepth"), true) ? rbDOIDepths : rbDOIElevations)
            ->setChecked(true);
        (RememberedBool(QStringLiteral("ODVLayer_IsDepths"), true) ? rbDepths : rbElevations)->setChecked(true);
        SelectRemembered(cboTop, QStringLiteral("ODVLayer_ColTopLayer1"));
        SelectRemembered(cboValue, QStringLiteral("ODVLayer_ColValueLayer1"));
    }
    // Comes after both branches so that it overrides a DOI choice from the map or from the
    // registry. With the box off, WriteMap writes UseDOI as false and an empty DOI column.
    if (!FUseDOI) {
        cboDOI->setCurrentIndex(-1);
        chkDOI->setChecked(false);
        for (QWidget *w : std::initializer_list<QWidget *>{gbDOI, chkDOI, rbDOIDepths, rbDOIElevations})
            w->setEnabled(false);
        gbDOI->setToolTip(QStringLiteral("The depth of investigation is not read into this dataset here."));
    }
}

void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::UpdateEnabled()
{
    EnableWith(chkElevation, {cboElevation});
    EnableWith(chkModelGroup, {cboModelGroup});
    EnableWith(chkDOI, {cboDOI});
    UpdateSummaries();
}

// Passes no bounds flag, since this only shows the text and Validate does the refusing. It can be
// called while the form is half filled: a combo without a selection gives index -1 and so an empty
// summary.
void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::UpdateSummaries()
{
    eTopSummary->setText(
        ODVColumnSummary(FColumns, cboTop->currentIndex(), seNextTop->value(), seNoLayers->value(), nullptr));
    eValueSummary->setText(
        ODVColumnSummary(FColumns, cboValue->currentIndex(), seNextValue->value(), seNoLayers->value(), nullptr));
}

// Tests the chosen columns first, then the two runs, then the kind of boundary. The order matters,
// because a missing first column has index -1 and the run test alone would report it as out of
// bounds instead of as a missing choice.
bool TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::Validate()
{
    // The group column before this OK: a refused group column goes back to it.
    FGroupKeyBefore = FDatasetODV->LayerColumnInfo()->ColGroupKey;
    if (!ValidateRoles({{cboX, nullptr, "X"},
                        {cboY, nullptr, "Y"},
                        {cboElevation, chkElevation, "Elevation"},
                        {cboModelGroup, chkModelGroup, "Model Group (Integer e.g. Flight Line Number)"},
                        {cboDOI, chkDOI, "Add DOI as XYZ Points"},
                        {cboTop, nullptr, "Top of Layer 1"},
                        {cboValue, nullptr, "Value of Layer 1"}}))
        return false;
    const std::pair<QComboBox *, QSpinBox *> runs[] = {{cboTop, seNextTop}, {cboValue, seNextValue}};
    // The text is dropped here and only the flag counts. With 12 columns, first column 4, step 3
    // and 3 layers, the run ends at 10 and passes; a fourth layer would need column 13, and the
    // user is sent to the step box.
    for (const auto &[combo, step] : runs) {
        bool inBounds = false;
        ODVColumnSummary(FColumns, combo->currentIndex(), step->value(), seNoLayers->value(), &inBounds);
        if (!inBounds) {
            step->setFocus();
            kvbhdlg::Inform(kOutOfBoundsMessage);
            return false;
        }
    }
    // The model elevation is optional only while the boundaries are depths.
    if (rbElevations->isChecked() && !chkElevation->isChecked()) {
        chkElevation->setFocus();
        kvbhdlg::Inform(QStringLiteral("For layer boundaries in elevation, the model elevation has to be selected."));
        return false;
    }
    return true;
}

// Writes straight into the dataset's own map, so the dataset sees the choices as soon as this
// returns. Roles that are switched off become -1, or an empty name for DOI, which is how
// SelectColumns finds them switched off later.
void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::WriteMap()
{
    TekKvDatasetODVLayerColumnInfo &K = *FDatasetODV->LayerColumnInfo();
    K.ColModelKey = 0;
    K.NoLayers = seNoLayers->value();
    K.ColXPosition = cboX->currentIndex();
    K.ColYPosition = cboY->currentIndex();
    K.ColElevation = chkElevation->isChecked() ? cboElevation->currentIndex() : -1;
    K.ColGroupKey = chkModelGroup->isChecked() ? cboModelGroup->currentIndex() : -1;
    K.ColDOILayer = chkDOI->isChecked() && HasChoice(cboDOI) ? cboDOI->currentText() : QString();
    K.DOIZisDepth = rbDOIDepths->isChecked();
    K.IsDepths = rbDepths->isChecked();
    TArrayOfInteger tops, values;
    // Spells the runs out column by column: top column 5 with step 2 and 3 layers gives 5, 7, 9.
    // Both arrays get one entry for each layer, so their length agrees with NoLayers and entry i
    // of each belongs to the same layer.
    for (int i = 0; i < K.NoLayers; ++i) {
        tops.push_back(cboTop->currentIndex() + i * seNextTop->value());
        values.push_back(cboValue->currentIndex() + i * seNextValue->value());
    }
    K.SetColLayerTopArray(tops);
    K.SetColLayerValueArray(values);
    K.UseDOI = chkDOI->isChecked();
    // The indexes above count positions in this list, so the names have to go into the map
    // together with them.
    K.HeaderSL = FColumns;
}

// Tests the group column against real rows, which the column names alone cannot show. The chosen
// index is put into the map first because the preview reads through K. A preview without rows is
// accepted, as there is no value to object to.
bool TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::Confirm()
{
    if (!chkModelGroup->isChecked() || !HasChoice(cboModelGroup))
        return true;
    TekKvDatasetODVLayerColumnInfo &K = *FDatasetODV->LayerColumnInfo();
    K.ColGroupKey = cboModelGroup->currentIndex();
    std::unique_ptr<TDataSet> rows = FDatasetODV->GetData_PreviewGeoSoftModels(&K);
    if (!rows || rows->RecordCount() == 0)
        return true;
    rows->First();
    // The index is turned into a name, and the preview's rows are searched by that name. If it is
    // not found, whole stays false and the column is refused.
    const int field = rows->FindFieldIndex(K.GetFieldName(K.ColGroupKey));
    bool whole = false;
    if (field >= 0) {
        // Only the first row is looked at. A value of 1020 passes, while 1020.5, L1020 and an
        // empty cell leave whole false.
        const QString text = rows->AsString(field).trimmed();
        text.toLongLong(&whole);
    }
    if (whole)
        return true;
    cboModelGroup->setFocus();
    // Puts back the index that Validate saved, so the refused choice does not stay in the
    // dataset's map.
    K.ColGroupKey = FGroupKeyBefore;
    kvbhdlg::Inform(QStringLiteral("The values in the Model Group column in the file has to be whole numbers, and "
                                   "cannot contain text or decimals"));
    return false;
}

void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::Store()
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(kLayerColumnsSection, QStringLiteral("ODVLayer_NoLayers"), seNoLayers->value());
    reg->SetValue(kLayerColumnsSection, QStringLiteral("ODVLayer_ColToNextTopLayer"), seNextTop->value());
    reg->SetValue(kLayerColumnsSection, QStringLiteral("ODVLayer_ColToNextValue"), seNextValue->value());
    const std::pair<QComboBox *, const char *> combos[] = {
        {cboX, "ODVLayer_ColXUTM"},
        {cboY, "ODVLayer_ColYUTM"},
        {cboElevation, "ODVLayer_ColElevation"},
        {cboModelGroup, "ODVLayer_ColModelGroup"},
        {cboDOI, "ODVLayer_DOILayer"},
        {cboTop, "ODVLayer_ColTopLayer1"},
        {cboValue, "ODVLayer_ColValueLayer1"},
    };
    // The combo of a role that is switched off is disabled and passed over, so the name remembered
    // from its last use stays in the registry.
    for (const auto &[combo, name] : combos)
        if (HasChoice(combo) && combo->isEnabled())
            Remember(QString::fromLatin1(name), combo->currentText());
    RememberBool(QStringLiteral("ODVLayer_UseElevation"), chkElevation->isChecked());
    RememberBool(QStringLiteral("ODVLayer_UseModelGroup"), chkModelGroup->isChecked());
    RememberBool(QStringLiteral("ODVLayer_UseDOI"), chkDOI->isChecked());
    RememberBool(QStringLiteral("ODVLayer_DOIZisDepth"), rbDOIDepths->isChecked());
    RememberBool(QStringLiteral("ODVLayer_IsDepths"), rbDepths->isChecked());
}

void TfrmKalvoraODVDatasetGeoSoftLayerFieldForm::vPrevFileClick()
{
    // The preview reads through the dataset's map, so the choices on the screen have to be written
    // there first; otherwise it would show the columns chosen before.
    WriteMap();
    kvbhdlg::ShowPreviewData(FDatasetODV->GetData_PreviewGeoSoftModels(FDatasetODV->LayerColumnInfo()));
}

// ===================================================================== raw-data columns

TfrmekKalvoraODVDatasetGeoSoftDataColForm::TfrmekKalvoraODVDatasetGeoSoftDataColForm(
    QWidget *AOwner, TekKvDatasetODV *ADatasetODV, TekKvDatasetODVDataColumnInfo *ADataColumnInfo,
    TekKvSource *ARawDataSource)
    : TfKvWellFieldsForm(AOwner, QStringLiteral("frmekKalvoraODVDatasetGeoSoftDataColForm"),
                         QStringLiteral("GeoSoft Data Columns"), kDataColumnsSection),
      FDatasetODV(ADatasetODV),
      FDataColumnInfo(ADataColumnInfo),
      FRawDataSource(ARawDataSource)
{
    // Both are used later without a null test. The raw-data source may be null: FillLists then
    // finds no columns and the combos stay empty.
    if (!FDatasetODV || !FDataColumnInfo)
        throw kv::EKvError(QStringLiteral("No column map to edit"));
    static const char *const pages[5] = {"First Data Group", "Second Data Group", "Third Data Group",
                                         "Fourth Data Group", "Fifth Data Group"};
    // The first group has no check box, so no chUse[0] is created. Loops over chUse have to start
    // at 1, and GroupUsed answers for index 0 itself.
    static const char *const checks[5] = {
        nullptr, "Group 2 e.g. Gate or Moment (Optional)", "Group 3 e.g. Gate or Moment (Optional)",
        "Group 4 e.g. Gate or Moment (Optional) ", "Group 5 e.g. Gate or Moment (Optional)"};
    pcGroups = new QTabWidget(this);
    for (int g = 0; g < 5; ++g) {
        auto *page = new QWidget(pcGroups);
        auto *pl = new QVBoxLayout(page);
        if (checks[g]) {
            chUse[g] = new QCheckBox(QString::fromLatin1(checks[g]), page);
            pl->addWidget(chUse[g]);
        }
        gbGroup[g] = new QGroupBox(QStringLiteral("Group %1 e.g. Gate or Moment  ").arg(g + 1), page);
        cboFirst[g] = NewCombo(gbGroup[g]);
        // A group has at least two points. Its second column therefore exists, and SelectColumns
        // can recover the step from the first two.
        seCount[g] = Spin(gbGroup[g], 2, 2);
        seNext[g] = Spin(gbGroup[g], 1, g == 0 ? 3 : 1);
        eSummary[g] = ReadOnlyEdit(gbGroup[g]);
        auto *gl = new QGridLayout(gbGroup[g]);
        gl->addWidget(FormLabel(QStringLiteral("First Data Point"), gbGroup[g]), 0, 0);
        gl->addWidget(cboFirst[g], 0, 1);
        gl->addWidget(FormLabel(QStringLiteral("Number of Data Points e.g. Channels"), gbGroup[g]), 1, 0);
        gl->addWidget(seCount[g], 1, 1);
        gl->addWidget(FormLabel(QStringLiteral("Next Data Point"), gbGroup[g]), 2, 0);
        gl->addWidget(seNext[g], 2, 1);
        gl->addWidget(eSummary[g], 3, 0, 1, 2);
        pl->addWidget(gbGroup[g]);
        pl->addStretch();
        pcGroups->addTab(page, QString::fromLatin1(pages[g]));
    }
    auto *position = new QGroupBox(QStringLiteral("Position and Unit for All Data Groups "), this);
    cboXUTM = NewCombo(position);
    cboYUTM = NewCombo(position);
    lUnit = FormLabel(QStringLiteral("Unit (y Axe)"), position);
    cboUnit = NewCombo(position);
    chUseTimeFile = new QCheckBox(QStringLiteral("Use Times from CSV File"), position);
    eTimeFile = ReadOnlyEdit(position);
    eTimeFile->setToolTip(QStringLiteral("Path to source file "));
    bSelectTimeFile = new QPushButton(QStringLiteral("..."), position);
    bSelectTimeFile->setToolTip(QStringLiteral("Select times local file"));
    auto *pg = new QGridLayout(position);
    pg->addWidget(FormLabel(QStringLiteral("XUTM"), position), 0, 0);
    pg->addWidget(cboXUTM, 0, 1);
    pg->addWidget(FormLabel(QStringLiteral("YUTM"), position), 1, 0);
    pg->addWidget(cboYUTM, 1, 1);
    pg->addWidget(lUnit, 2, 0);
    pg->addWidget(cboUnit, 2, 1);
    pg->addWidget(chUseTimeFile, 3, 0, 1, 2);
    pg->addWidget(eTimeFile, 4, 0);
    pg->addWidget(bSelectTimeFile, 4, 1);
    auto *content = new QVBoxLayout;
    content->addWidget(pcGroups);
    content->addWidget(position);
    bPreview = new QPushButton(QStringLiteral("Preview File Columns"), this);
    FinishLayout(content, false, bPreview);
    for (int g = 1; g < 5; ++g)
        connect(chUse[g], &QCheckBox::toggled, this, [this] { ch2UseClick(); });
    connect(chUseTimeFile, &QCheckBox::toggled, this, [this] { ch2UseClick(); });
    for (int g = 0; g < 5; ++g) {
        connect(cboFirst[g], &QComboBox::currentIndexChanged, this, [this] { se1NoChange(); });
        connect(seCount[g], &QSpinBox::valueChanged, this, [this] { se1NoChange(); });
        connect(seNext[g], &QSpinBox::valueChanged, this, [this] { se1NoChange(); });
    }
    connect(pcGroups, &QTabWidget::currentChanged, this, [this] { se1NoChange(); });
    connect(bSelectTimeFile, &QPushButton::clicked, this, [this] { bSelectTimeFileClick(); });
    connect(bPreview, &QPushButton::clicked, this, [this] { bPrevFileClick(); });
    Load();
}

TfrmekKalvoraODVDatasetGeoSoftDataColForm::~TfrmekKalvoraODVDatasetGeoSoftDataColForm() = default;

// The first group is always in use. The range test stands before the array is read, so an index
// outside 0 to 4 gives false instead of reaching past chUse.
bool TfrmekKalvoraODVDatasetGeoSoftDataColForm::GroupUsed(int AGroup) const
{
    return AGroup == 0 || (AGroup > 0 && AGroup < 5 && chUse[AGroup]->isChecked());
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::FillLists()
{
    FColumns.clear();
    auto *geosoft = dynamic_cast<TekKvSourceGeoSoft *>(FRawDataSource);
    if (!geosoft)
        return;
    try {
        // A header that has already been read is used as it is; the source is opened only when the
        // header is still empty.
        if (geosoft->HeaderSL().isEmpty())
            geosoft->SetOpen(true);
        FColumns = geosoft->HeaderSL();
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("reading the raw-data columns: ") + QString::fromUtf8(e.what()));
        FColumns.clear();
        kvbhdlg::Inform(QString::fromUtf8(e.what()));
    }
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::SelectColumns()
{
    // The combos and spin boxes signal each change while they are being set, and se1NoChange would
    // then write summaries from half-loaded groups. FUpdating holds that back until all five
    // groups are in place.
    FUpdating = true;
    lUnit->hide();
    cboUnit->hide();
    for (QComboBox *c : {cboXUTM, cboYUTM})
        Fill(c, FColumns);
    for (QComboBox *c : cboFirst)
        Fill(c, FColumns);
    auto select = [](QComboBox *ACombo, int AColumn) {
        ACombo->setCurrentIndex(AColumn >= 0 && AColumn < ACombo->count() ? AColumn : -1);
    };
    const TekKvDatasetODVDataColumnInfo &D = *FDataColumnInfo;
    if (D.HasValues()) {
        select(cboXUTM, D.ColXPosition);
        select(cboYUTM, D.ColYPosition);
        // The map has no flag for the time file: a path in it means that the file is in use.
        if (!D.TimeFile.isEmpty()) {
            chUseTimeFile->setChecked(true);
            eTimeFile->setText(D.TimeFile);
        }
        const int counts[5] = {D.NoData1, D.NoData2, D.NoData3, D.NoData4, D.NoData5};
        const TArrayOfInteger &cols = D.ColDataArray();
        // The map keeps the groups end to end in one array, and p marks where the next one starts.
        // With counts 3 and 2 and columns 4, 6, 8, 10, 11, group 1 gets first column 4 and step 2,
        // p moves to 3, and group 2 gets first column 10 and step 1. The tests against the size
        // cover an array shorter than the counts promise.
        std::size_t p = 0;
        for (int g = 0; g < 5; ++g) {
            if (g > 0)
                chUse[g]->setChecked(counts[g] > 0);
            // WriteMap gives an unused group the count -1 and no columns, so p must not move for
            // it.
            if (counts[g] <= 0)
                continue;
            seCount[g]->setValue(counts[g]);
            if (p < cols.size())
                select(cboFirst[g], cols[p]);
            if (p + 1 < cols.size())
                seNext[g]->setValue(cols[p + 1] - cols[p]);
            p += std::size_t(counts[g]);
        }
    } else {
        TqmRegistry *reg = ProgramRegistry();
        SelectRemembered(cboXUTM, QStringLiteral("ODVData_ColXUTM"));
        SelectRemembered(cboYUTM, QStringLiteral("ODVData_ColYUTM"));
        chUseTimeFile->setChecked(RememberedBool(QStringLiteral("ODVData_Use_Time_File"), false));
        for (int g = 0; g < 5; ++g) {
            // Registry names number the groups from 1, so index 1 is read from ODVData_NoData_2. A
            // group with nothing stored starts with 10 points and a step of 1.
            const QString n = QString::number(g + 1);
            SelectRemembered(cboFirst[g], QStringLiteral("ODVData_First_Data_") + n);
            if (g > 0)
                chUse[g]->setChecked(RememberedBool(QStringLiteral("ODVData_Use_Data_") + n, false));
            if (reg) {
                seCount[g]->setValue(reg->GetValue(kDataColumnsSection, QStringLiteral("ODVData_NoData_") + n, 10));
                seNext[g]->setValue(reg->GetValue(kDataColumnsSection, QStringLiteral("ODVData_Next_Data_") + n, 1));
            } else {
                seCount[g]->setValue(10);
                seNext[g]->setValue(1);
            }
        }
    }
    FUpdating = false;
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::UpdateEnabled()
{
    // The earlier value is kept and put back at the end, so that a call made while FUpdating is
    // already true does not end that hold too early.
    const bool was = FUpdating;
    FUpdating = true;
    eTimeFile->setEnabled(chUseTimeFile->isChecked());
    bSelectTimeFile->setEnabled(chUseTimeFile->isChecked());
    // Groups are used in order: a page shows only while the group before it
    // is used, and a hidden page's group is not used.
    for (int g = 2; g < 5; ++g) {
        // The loop has to run upwards, because each pass looks at the box that the pass before may
        // have cleared. With groups 2 to 4 in use, unchecking group 2 hides and unchecks group 3,
        // then group 4, and then hides group 5. This is what keeps the used groups free of gaps.
        const bool shown = chUse[g - 1]->isChecked();
        pcGroups->setTabVisible(g, shown);
        if (!shown)
            chUse[g]->setChecked(false);
    }
    for (int g = 1; g < 5; ++g)
        gbGroup[g]->setEnabled(chUse[g]->isChecked());
    seCount[1]->setEnabled(chUse[1]->isChecked());
    cboFirst[1]->setEnabled(chUse[1]->isChecked());
    FUpdating = was;
    // Called after FUpdating has its earlier value again: it refreshes the summaries in normal use
    // and returns at once when an outer hold is still on.
    se1NoChange();
}

QString TfrmekKalvoraODVDatasetGeoSoftDataColForm::Summary(int AGroup, bool *AInBounds) const
{
    const int first = cboFirst[AGroup]->currentIndex();
    const QString text =
        ODVColumnSummary(FColumns, first, seNext[AGroup]->value(), seCount[AGroup]->value(), AInBounds);
    // No first column counts as in bounds here (the combo check asks for it).
    if (first < 0 && AInBounds)
        *AInBounds = true;
    return text;
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::se1NoChange()
{
    if (FUpdating)
        return;
    for (int g = 0; g < 5; ++g)
        eSummary[g]->setText(Summary(g, nullptr));
}

// The column choice is tested first, because Summary reports a missing first column as in bounds.
// When the run is too long, the group's page is brought to the front before its step box gets the
// focus, since the user may be looking at another page.
bool TfrmekKalvoraODVDatasetGeoSoftDataColForm::CheckGroup(int AGroup)
{
    if (!ValidateRoles({{cboFirst[AGroup], nullptr, "Data column"}}))
        return false;
    bool inBounds = false;
    Summary(AGroup, &inBounds);
    if (!inBounds) {
        pcGroups->setCurrentIndex(AGroup);
        seNext[AGroup]->setFocus();
        kvbhdlg::Inform(kOutOfBoundsMessage);
        return false;
    }
    return true;
}

// Tests the position columns, then each used group, and the time file last. The file is measured
// against the group counts, so there is no point in reading it before the groups are in order.
bool TfrmekKalvoraODVDatasetGeoSoftDataColForm::Validate()
{
    if (!ValidateRoles({{cboXUTM, nullptr, "XUTM"}, {cboYUTM, nullptr, "YUTM"}}))
        return false;
    for (int g = 0; g < 5; ++g)
        if (GroupUsed(g) && !CheckGroup(g))
            return false;
    if (chUseTimeFile->isChecked()) {
        std::array<int, 5> counts{};
        // An unused group is passed as -1, where ReadODVTimeFile stops. With groups of 10 and 5
        // points the file needs two data lines with at least 10 and 5 times.
        for (int g = 0; g < 5; ++g)
            counts[std::size_t(g)] = GroupUsed(g) ? seCount[g]->value() : -1;
        TArrayOfDouble times;
        QString message;
        if (!ReadODVTimeFile(eTimeFile->text(), counts, times, message)) {
            kvbhdlg::Inform(message);
            return false;
        }
        // The times go into the map here because they are read here; WriteMap adds only the path.
        // This is the last test, so a form refused by an earlier one leaves the map's times alone.
        FDataColumnInfo->SetTimeArray(times);
    }
    return true;
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::WriteMap()
{
    TekKvDatasetODVDataColumnInfo &D = *FDataColumnInfo;
    D.ColModelKey = 0;
    D.ColXPosition = cboXUTM->currentIndex();
    D.ColYPosition = cboYUTM->currentIndex();
    int *counts[5] = {&D.NoData1, &D.NoData2, &D.NoData3, &D.NoData4, &D.NoData5};
    // All five start at -1, so a group that is no longer used does not keep the count it had in
    // the map before.
    for (int *c : counts)
        *c = -1;
    D.TotalNoData = 0;
    D.TimeFile = chUseTimeFile->isChecked() ? eTimeFile->text() : QString();
    TArrayOfInteger cols;
    // The reverse of the loop in SelectColumns: first column 4, 3 points and step 2, then first
    // column 10, 2 points and step 1, give 4, 6, 8, 10, 11 and a total of 5. The times are joined
    // in the same group order, so entry 3 of both arrays belongs to group 2 in this case.
    for (int g = 0; g < 5; ++g) {
        if (!GroupUsed(g))
            continue;
        *counts[g] = seCount[g]->value();
        for (int j = 0; j < seCount[g]->value(); ++j)
            cols.push_back(cboFirst[g]->currentIndex() + j * seNext[g]->value());
    }
    D.TotalNoData = int(cols.size());
    D.SetColDataArray(cols);
    // The column indexes refer to this list, so the map carries the names they were chosen from.
    D.HeaderSL = FColumns;
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::Store()
{
    if (HasChoice(cboXUTM))
        Remember(QStringLiteral("ODVData_ColXUTM"), cboXUTM->currentText());
    if (HasChoice(cboYUTM))
        Remember(QStringLiteral("ODVData_ColYUTM"), cboYUTM->currentText());
    TqmRegistry *reg = ProgramRegistry();
    for (int g = 0; g < 5; ++g) {
        const QString n = QString::number(g + 1);
        // Group 2's first column and count stay as they were while it is not used.
        const bool skip = g == 1 && !chUse[1]->isChecked();
        if (!skip && HasChoice(cboFirst[g]))
            Remember(QStringLiteral("ODVData_First_Data_") + n, cboFirst[g]->currentText());
        if (reg) {
            if (!skip)
                reg->SetValue(kDataColumnsSection, QStringLiteral("ODVData_NoData_") + n, seCount[g]->value());
            // The step is stored for all groups, also for group 2 while its first column and count
            // are being passed over.
            reg->SetValue(kDataColumnsSection, QStringLiteral("ODVData_Next_Data_") + n, seNext[g]->value());
        }
        if (g > 0)
            RememberBool(QStringLiteral("ODVData_Use_Data_") + n, chUse[g]->isChecked());
    }
    RememberBool(QStringLiteral("ODVData_Use_Time_File"), chUseTimeFile->isChecked());
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::bSelectTimeFileClick()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open");
    q.NameFilters = {QStringLiteral("csv File (*.csv)")};
    q.FilterIndex = 1;
    q.Directory = LastSourceFolder();
    q.Owner = this;
    // A cancelled dialog clears the path that was there before. With the box still checked,
    // Validate then refuses the form until a file is chosen or the box is unchecked.
    if (!AskFileName(q)) {
        eTimeFile->clear();
        return;
    }
    // LastSourceFolder reads this same registry value, so the next file dialog opens in the folder
    // where this file was found.
    RememberSourceFolder(q.FileName);
    eTimeFile->setText(q.FileName);
}

void TfrmekKalvoraODVDatasetGeoSoftDataColForm::bPrevFileClick()
{
    kvbhdlg::ShowPreviewData(FDatasetODV->GetData_PreviewGeoSoftData(FDataColumnInfo, FRawDataSource));
}
