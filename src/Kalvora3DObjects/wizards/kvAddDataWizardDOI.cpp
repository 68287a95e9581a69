// Add Data wizard: the depth-of-investigation points of the 1D models of a
// GERDA database, one point set for the lower and one for the upper depth.
#include "kvAddDataWizard.h"
#include "kvAddDataNames.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVDialogs.h"
#include "kvDatasetInfo.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvUserQuestion.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>
#include <exception>

namespace {

using Sst = TekKvSourceSubType;

bool DOIIsGerdaSubtype(Sst s)
{
    return s == Sst::sstFirebirdGerda || s == Sst::sstAccessGerda || s == Sst::sstOracleGerda
           || s == Sst::sstMSSQLGerda;
}

// A disabled group box counts as unchecked, so a tick left inside it has no effect. The check box
// is found by its object name, which must match the one BuildGerdaPage sets; an unknown name gives
// false.
bool DOIBoxChecked(const QGroupBox *ABox, const char *AName)
{
    if (!ABox || !ABox->isEnabled())
        return false;
    const auto *c = ABox->findChild<QCheckBox *>(QString::fromLatin1(AName));
    return c && c->isChecked();
}

// A field box of the XYZ page takes a name, added when it is not listed.
void DOISetFieldBox(QComboBox *ABox, const QString &AText)
{
    // findText matches the whole text with case by default, so "xutm" would not find a listed
    // "XUTM" and would be added as a second entry.
    int i = ABox->findText(AText);
    if (i < 0) {
        ABox->addItem(AText);
        i = ABox->count() - 1;
    }
    ABox->setCurrentIndex(i);
}

TekKalvoraManager *DOIObjectManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

} // namespace

// The two DOI questions read the page directly, so GerdaNext and AddDOIPoints get the same answer
// without a separate flag to keep in step.
bool TfKalvoraAddDataWizard::DOILowerChecked() const
{
    return DOIBoxChecked(gbGerdaDOI, "cbDOILower");
}

bool TfKalvoraAddDataWizard::DOIUpperChecked() const
{
    return DOIBoxChecked(gbGerdaDOI, "cbDOIUpper");
}

// Makes one point set from what the page controls hold at that moment; the caller fills the
// fields, the FROM text and the WHERE text first. On true FCreatedObject is the new object. On
// false the partly made object and its dataset are removed, FCreatedObject is null and the user
// has been told.
bool TfKalvoraAddDataWizard::AddOneDOIPointSet(const QString &AName, const QString &AZ,
                                               const TekKvDatasetNbPortalSettings *APortal)
{
    leObjectName->setText(AName);
    DOISetFieldBox(cbZ, AZ);
    FTmpDatasetName.clear(); // the dataset made before stays with its object
    FCreatedObject = nullptr;
    try {
        CreateTempDataset();
        if (!TmpDataset())
            throw kv::EKvError(QStringLiteral("No point dataset could be made for ") + AName);
        TmpDataset()->SetSourceName(FTmpSourceName);
        if (APortal)
            TmpDataset()->NbSettings().Assign(*APortal);
        ConfigureDataset();
        CreateObject(TekObjectType::otXYZ);
        return true;
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TfKalvoraAddDataWizard"),
                  QStringLiteral("DOI points ") + AName + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        TekKalvoraManager *m = DOIObjectManager();
        // The object is looked up by its name because CreateObject may throw before it hands
        // anything back. The filter passes over objects whose class is plain TekKvObject.
        if (TekKvObject *o = TekKalvoraManager::GetKvObject(
                AName, [](TekKvObject *AObject) { return AObject->ClassName() != QLatin1String("TekKvObject"); })) {
            if (m)
                m->DeleteObject(o);
            else
                delete o;
        }
        FCreatedObject = nullptr;
        if (m)
            m->RefreshTree();
        // The dataset goes after the object that reads it.
        DeleteTmpDataset();
        AskUser(QStringLiteral("Failed to add DOI!"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

// Chooses one of three ways: portal model groups, a directly opened GERDA database with at least
// one DOI box ticked, and the DOI column of a text file. The last is also the way out for sources
// that want no points, since AddGenericDOIPoints returns when its own conditions fail.
void TfKalvoraAddDataWizard::AddDOIPoints()
{
    const Sst sub = GetChosenSourceSubType();
    if (sub == Sst::sstNbPostGreSQL) {
        AddPortalDOIPoints();
        return;
    }
    const bool lower = DOILowerChecked();
    const bool upper = DOIUpperChecked();
    if (!DOIIsGerdaSubtype(sub) || (!lower && !upper)) {
        AddGenericDOIPoints();
        return;
    }
    // The positions of the models joined to their DOI rows (the dataset adds
    // the join of the four tables).
    DOISetFieldBox(cbID, QStringLiteral("ODVPOS.MODEL"));
    DOISetFieldBox(cbX, QStringLiteral("XUTM"));
    DOISetFieldBox(cbY, QStringLiteral("YUTM"));
    // Access takes the column name POSITION bare; the other databases get it in double quotes, as
    // POSITION is also an SQL keyword.
    eFields->setText(sub == Sst::sstAccessGerda
                         ? QStringLiteral("ODVPOS.POSITION, ODVMODSE.DATATYPE, ODVMODSE.DATSUBTYPE")
                         : QStringLiteral("ODVPOS.\"POSITION\", ODVMODSE.DATATYPE, ODVMODSE.DATSUBTYPE"));
    eFrom->setText(QStringLiteral("ODVPOS, ODVDOI, MODEL, ODVMODSE"));
    mWhere->clear();
    // Kinds 0 and 3 are the two 1D model choices, for which the edition page holds a selection.
    // Editions 3 and 7 give "(MODEL.EDITION IN (3,7))"; with no edition read the WHERE text stays
    // empty and the points are not limited by edition.
    if (FGerdaKind->checkedId() == 0 || FGerdaKind->checkedId() == 3) {
        TArrayOfInteger editions;
        QString type;
        QString subType;
        if (FEditionFrame->ReadEditions(editions, type, subType) && !editions.empty()) {
            QStringList numbers;
            for (int e : editions)
                numbers << QString::number(e);
            mWhere->setPlainText(QStringLiteral("(MODEL.EDITION IN (") + numbers.join(QLatin1Char(','))
                                 + QStringLiteral("))"));
        }
    }
    AddDOIPointSets(lower, upper, QStringLiteral("DOILOWER"), QStringLiteral("DOIUPPER"), nullptr);
}

void TfKalvoraAddDataWizard::AddPortalDOIPoints()
{
    auto *odv = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    const bool lower = cbNbDOILowerPoints->isEnabled() && cbNbDOILowerPoints->isChecked();
    const bool upper = cbNbDOIUpperPoints->isEnabled() && cbNbDOIUpperPoints->isChecked();
    if (!odv || odv->NbSettings().IDList().isEmpty() || (!lower && !upper))
        return;
    // The models of the chosen group with their depths of investigation; the
    // point sets read them through the service with the group bound.
    TekKvDatasetNbPortalSettings portal;
    // A copy, because AddOneDOIPointSet replaces the temporary dataset these settings come from
    // while they are still needed for the second set.
    portal.Assign(odv->NbSettings());
    QString group = portal.IDList().first();
    DOISetFieldBox(cbID, QStringLiteral("(none)"));
    DOISetFieldBox(cbX, portal.X_Field());
    DOISetFieldBox(cbY, portal.Y_Field());
    eFields->setText(QStringLiteral("doiupper,doilower"));
    eFrom->setText(QStringLiteral("models as m "));
    // Quotes in the group ID are doubled so that it stays one SQL literal: a'b becomes 'a''b'.
    mWhere->setPlainText(QStringLiteral("m.modelgroupid = '") + group.replace(QLatin1Char('\''), QStringLiteral("''"))
                         + QLatin1Char('\''));
    AddDOIPointSets(lower, upper, QStringLiteral("doilower"), QStringLiteral("doiupper"), &portal);
}

void TfKalvoraAddDataWizard::AddDOIPointSets(bool ALower, bool AUpper, const QString &ALowerZ, const QString &AUpperZ,
                                             const TekKvDatasetNbPortalSettings *APortal)
{
    rbZDepth->setChecked(true);
    // From here on the kind is points.
    FAddingDOI = true;
    cboGroup->setEditText(QString());
    cboGroup->setCurrentIndex(-1);
    const QString base = kv::adddata::CleanObjectName(leObjectName->text());
    // Kept aside because AddOneDOIPointSet overwrites FCreatedObject. Afterwards the models, if
    // there are any, become the created object again and the point sets join FCreatedProfiles.
    // Without models and with both sets made, the lower set is the created object and the upper
    // one goes into the list.
    TekKvObject *first = FCreatedObject;
    std::vector<TekKvObject *> made;
    if (ALower && AddOneDOIPointSet(base + QStringLiteral("_DOILower"), ALowerZ, APortal))
        made.push_back(FCreatedObject);
    if (AUpper && AddOneDOIPointSet(base + QStringLiteral("_DOIUpper"), AUpperZ, APortal))
        made.push_back(FCreatedObject);
    leObjectName->setText(base);
    // A failure later in Finish removes the point sets too.
    if (first) {
        FCreatedObject = first;
        for (TekKvObject *o : made)
            FCreatedProfiles.push_back(o);
    } else if (!made.empty()) {
        FCreatedObject = made.front();
        for (std::size_t k = 1; k < made.size(); ++k)
            FCreatedProfiles.push_back(made[k]);
    } else {
        FCreatedObject = nullptr;
    }
}

void TfKalvoraAddDataWizard::AddGenericDOIPoints()
{
    if (GetChosenObjectType() != TekObjectType::otODV || GetChosenSourceType() != TekKvSourceType::stASCIIFile)
        return;
    auto *ds = dynamic_cast<TekKvDatasetODV *>(TmpDataset());
    // UseLayerFieldInfo means a layer a line; the DOI column is taken only from the layout with a
    // model a line, and only when it is switched on and named.
    if (!ds || ds->UseLayerFieldInfo || !ds->LayerColumnInfo()->UseDOI || ds->LayerColumnInfo()->ColDOILayer.isEmpty())
        return;
    const TekKvDatasetODVLayerColumnInfo *map = ds->LayerColumnInfo();
    // The point set reads the same table: X, Y and the DOI column.
    DOISetFieldBox(cbX, map->GetFieldName(map->ColXPosition));
    DOISetFieldBox(cbY, map->GetFieldName(map->ColYPosition));
    DOISetFieldBox(cbZ, map->ColDOILayer);
    DOISetFieldBox(cbID, QStringLiteral("(none)"));
    eFields->setText(QStringLiteral("*"));
    (map->DOIZisDepth ? rbZDepth : rbZElevation)->setChecked(true);
    eFrom->setText(ds->SourceInfoLayers()->TableName);
    mWhere->clear();
    leObjectName->setText(kv::adddata::CleanObjectName(leObjectName->text()) + QStringLiteral("_DOI"));
    // The models and their dataset stay; a failure of the points takes them
    // too, as any failure of Finish does.
    if (FCreatedObject)
        FCreatedProfiles.push_back(FCreatedObject);
    // The name is noted before FTmpDatasetName is cleared; after that the wizard no longer knows
    // the models' dataset by this member.
    FCreatedDatasets.push_back(ds->DatasetName());
    FTmpDatasetName.clear();
    // "XYZ Points": the object-page rule makes the tabular dataset from the
    // controls above.
    FASCIIKind->button(0)->setChecked(true);
    UpdateObjectPages();
    cboGroup->setEditText(QString());
    cboGroup->setCurrentIndex(-1);
    FinishWizard();
}
