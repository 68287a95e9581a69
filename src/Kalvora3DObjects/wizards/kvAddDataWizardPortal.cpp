// The Add Data wizard in portal mode: the user logs in to a portal of the
// cloud data service, picks the kind of object, the coordinates and a
// geographic filter, and then the portal item to load.
#include "kvAddDataWizard.h"
#include "kvDatasetLogs.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetWells.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvNimboraException.h"
#include "kvPortalDataSelect.h"
#include "kvPortalLoginFrame.h"
#include "kvSettings.h"
#include "kvSourceMappings.h"
#include "kvSourceRemote.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using Ot = TekObjectType;

namespace {

// The cloud server of the program's settings: "host" or "host:port".
void PortalCloudServer(QString &AHost, int &APort)
{
    // "host:5433" gives the host "host" and port 5433. The text stays whole, with the default
    // port, when there is no colon, when it is the first character, or when no positive number
    // follows it, as in "host:abc". Without a global object the host is empty.
    const TekKalvoraGlobal *global = KalvoraGlobal();
    AHost = global ? global->URL_Ekor_Nimbora().trimmed() : QString();
    APort = TekKvSourceNimbora::DefaultPort;
    const int colon = AHost.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? AHost.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0) {
        APort = port;
        AHost = AHost.left(colon);
    }
}

// The group makes the buttons exclusive, independent of the widget they sit in. Adding the button
// to the layout moves it to the group box that owns the layout, so AParent is just its first
// parent.
QRadioButton *PortalRadio(const QString &AText, const char *AName, QWidget *AParent, QButtonGroup *AGroup,
                          QVBoxLayout *ALayout)
{
    auto *r = new QRadioButton(AText, AParent);
    r->setObjectName(QString::fromLatin1(AName));
    AGroup->addButton(r);
    ALayout->addWidget(r);
    return r;
}

} // namespace

// The frame gets its server and its list of portals in PortalLoginEnter, so building the page
// needs no connection.
QWidget *TfKalvoraAddDataWizard::BuildPortalLoginPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    FPortalLoginFrame = new TekKvPortalLoginFrame(page);
    l->addWidget(FPortalLoginFrame);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildPortalObjectPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    // Makes a titled box with its own layout and button group and hands both back through the
    // reference parameters. The variables g and bl therefore mean the latest box, and a group
    // needed later must be stored before the next call.
    auto box = [page, l](const QString &ATitle, QButtonGroup *&AGroup, QVBoxLayout *&ABoxLayout) {
        auto *b = new QGroupBox(ATitle, page);
        ABoxLayout = new QVBoxLayout(b);
        AGroup = new QButtonGroup(page);
        l->addWidget(b);
        return b;
    };
    QVBoxLayout *bl = nullptr;
    QButtonGroup *g = nullptr;
    box(QStringLiteral("Geophysics"), g, bl);
    FPortalKindGroups[0] = g;
    rbNbAEM = PortalRadio(QStringLiteral("1D Models"), "rbNbAEM", page, g, bl);
    rbNbWellLogs = PortalRadio(QStringLiteral("Logs"), "rbNbWellLogs", page, g, bl);
    gbNbEpsg = box(QStringLiteral("Download in EPSG"), g, bl);
    gbNbEpsg->setObjectName(QStringLiteral("gbNbEpsg"));
    rbNbPortalEPSG = PortalRadio(QStringLiteral("Portal"), "rbNbPortalEPSG", page, g, bl);
    rbNbOriginalEPSG = PortalRadio(QStringLiteral("Original"), "rbNbOriginalEPSG", page, g, bl);
    // Set before the handlers are connected; clicked is in any case sent for a user's click and
    // not for setChecked, so the default does not clear an ID list.
    rbNbPortalEPSG->setChecked(true);
    for (QRadioButton *r : {rbNbPortalEPSG, rbNbOriginalEPSG})
        connect(r, &QRadioButton::clicked, this, [this] {
            // Items picked in the other coordinates are picked again.
            if (TekKvDataset *d = TmpDataset())
                d->NbSettings().SetIDList({});
        });
    box(QStringLiteral("Wells"), g, bl);
    FPortalKindGroups[1] = g;
    rbNbWellsLith = PortalRadio(QStringLiteral("Lithology"), "rbNbWellsLith", page, g, bl);
    rbNbWellsStrat = PortalRadio(QStringLiteral("Stratigraphy"), "rbNbWellsStrat", page, g, bl);
    box(QStringLiteral("3D Points"), g, bl);
    FPortalKindGroups[2] = g;
    rbNbXYZPoints = PortalRadio(QStringLiteral("XYZ Points"), "rbNbXYZPoints", page, g, bl);
    box(QStringLiteral("Grids"), g, bl);
    FPortalKindGroups[3] = g;
    rbNb3DGrid = PortalRadio(QStringLiteral("3D Grids (Original EPSG only)"), "rbNb3DGrid", page, g, bl);
    rbNb2DGrid = PortalRadio(QStringLiteral("2D Grids (Original EPSG only)"), "rbNb2DGrid", page, g, bl);
    box(QStringLiteral("Geographic Filter"), g, bl);
    rbNbAll = PortalRadio(QStringLiteral("All Data"), "rbNbAll", page, g, bl);
    rbNbExtent = PortalRadio(QStringLiteral("Data in Extent"), "rbNbExtent", page, g, bl);
    rbNbAll->setChecked(true);
    // Just the four kind groups get this handler. The coordinate and filter boxes stay out of the
    // array, so a click there leaves the chosen kind alone. The group pointer is captured by
    // value, because the loop variable changes.
    for (QButtonGroup *kind : FPortalKindGroups)
        connect(kind, &QButtonGroup::buttonClicked, this, [this, kind] { PortalKindClicked(kind); });
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildPortalSurveysPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    auto *doi = new QGroupBox(QStringLiteral("Add DOI as Points (if Available for the Selected Models) "), page);
    auto *dl = new QVBoxLayout(doi);
    cbNbDOILowerPoints = new QCheckBox(QStringLiteral("AEM DOI Lower Points"), doi);
    cbNbDOILowerPoints->setObjectName(QStringLiteral("cbNbDOILowerPoints"));
    cbNbDOIUpperPoints = new QCheckBox(QStringLiteral("AEM DOI Upper Points"), doi);
    cbNbDOIUpperPoints->setObjectName(QStringLiteral("cbNbDOIUpperPoints"));
    // Point sets of the models' depth of investigation, made at Finish.
    for (QCheckBox *c : {cbNbDOILowerPoints, cbNbDOIUpperPoints})
        dl->addWidget(c);
    l->addWidget(doi);
    auto *every = new QGroupBox(QStringLiteral("Diminish the Number of Models"), page);
    auto *el = new QHBoxLayout(every);
    el->addWidget(new QLabel(QStringLiteral("Load Every"), every));
    seNbLoadEvery = new QSpinBox(every);
    seNbLoadEvery->setObjectName(QStringLiteral("seNbLoadEvery"));
    // The lower bound of 1 keeps zero out of the dataset's LoadEvery; the default of 1 leaves no
    // model out.
    seNbLoadEvery->setRange(1, 1000000);
    seNbLoadEvery->setValue(1);
    el->addWidget(seNbLoadEvery);
    el->addWidget(new QLabel(QStringLiteral("Model"), every));
    el->addStretch(1);
    l->addWidget(every);
    l->addStretch(1);
    return page;
}

QWidget *TfKalvoraAddDataWizard::BuildPortalLogColumnsPage()
{
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    lbNbLogColumns = new QListWidget(page);
    lbNbLogColumns->setObjectName(QStringLiteral("lbNbLogColumns"));
    lbNbLogColumns->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->addWidget(lbNbLogColumns);
    return page;
}

// The list is emptied before the checks, so names of an earlier file do not stay when the page is
// entered without a source, a dataset, the logs kind or a chosen file.
void TfKalvoraAddDataWizard::PortalLogColumnsEnter()
{
    lbNbLogColumns->clear();
    auto *source = dynamic_cast<TekKvSourceNimbora *>(FTmpSource);
    TekKvDataset *d = TmpDataset();
    if (!source || !d || GetPortalObjectType() != Ot::otLogs || d->NbSettings().IDList().isEmpty())
        return;
    try {
        // The source has to be open before the statement can run. A null result leaves the list
        // empty, and PortalLogColumnsNext then refuses to go on.
        source->SetOpen(true);
        // The log names of the first chosen log file.
        if (std::unique_ptr<TDataSet> q = source->RunStatement(
                QStringLiteral("Portal.LogNames"), {{QStringLiteral("id"), d->NbSettings().IDList().first()}}))
            for (q->First(); !q->Eof(); q->Next())
                lbNbLogColumns->addItem(q->AsString(QStringLiteral("name")));
    } catch (const kv::EKvError &E) {
        LogCaught(QStringLiteral("Add Data wizard"), QStringLiteral("list the log names of the portal's log file"));
        Refuse(E.Message());
    }
}

// Selected names are added to the dataset's values, while LogNames gets every listed name. With
// values {A}, a list A, B, C and B selected, the values become {A, B} and the log names A, B, C.
bool TfKalvoraAddDataWizard::PortalLogColumnsNext()
{
    auto *ds = dynamic_cast<TekKvDatasetLogs *>(TmpDataset());
    QStringList chosen, listed;
    for (int i = 0; i < lbNbLogColumns->count(); ++i) {
        listed << lbNbLogColumns->item(i)->text();
        if (lbNbLogColumns->item(i)->isSelected())
            chosen << lbNbLogColumns->item(i)->text();
    }
    // This test comes before the dataset is touched, so a refused step changes nothing.
    if (chosen.isEmpty()) {
        Refuse(QStringLiteral("Please select one or more logs."));
        return false;
    }
    // Values already present are kept and a name is not entered twice, so passing the page again
    // with the same selection changes nothing.
    if (ds) {
        QStringList values = ds->TmpLogValues();
        for (const QString &c : chosen)
            if (!values.contains(c))
                values << c;
        ds->SetTmpLogValues(values);
        ds->NbSettings().SetLogNames(listed);
    }
    return true;
}

// The Enter handlers fill their pages; the Next handlers return false to refuse the step. All of
// them capture this, so they must not be called once the wizard is gone.
void TfKalvoraAddDataWizard::WirePortalEvents()
{
    FWizard->Events(wpObjectsLogsTabular).Enter = [this] { PortalLogColumnsEnter(); };
    FWizard->Events(wpObjectsLogsTabular).Next = [this] { return PortalLogColumnsNext(); };
    FWizard->Events(wpNbPortalLogin).Enter = [this] { PortalLoginEnter(); };
    FWizard->Events(wpNbPortalLogin).Next = [this] { return PortalLoginNext(); };
    FWizard->Events(wpNbObject).Next = [this] { return PortalObjectNext(); };
    FWizard->Events(wpNbSurveys).Next = [this] { return PortalSurveysNext(); };
}

// The server is set before Initialize, which needs it to list the portals. An error is logged and
// shown, and the page stays open for another attempt.
void TfKalvoraAddDataWizard::PortalLoginEnter()
{
    QString host;
    int port = 0;
    PortalCloudServer(host, port);
    FPortalLoginFrame->SetHostName(host, port);
    try {
        FPortalLoginFrame->Initialize();
    } catch (const kv::EKvError &E) {
        LogCaught(QStringLiteral("Add Data wizard"), QStringLiteral("list the portals"));
        Refuse(E.Message());
    }
}

bool TfKalvoraAddDataWizard::PortalLoginNext()
{
    // The right to unpublished data is withdrawn before the login is tried, so a failed attempt
    // cannot go on with the right of an earlier one. The other portal members change only after a
    // successful login.
    FCanAccessUnpublished = false;
    QString portal;
    int id = -1;
    bool canAccess = false, isPublic = false;
    if (!FPortalLoginFrame->ValidateAndLogin(portal, id, canAccess, isPublic))
        return false;
    FPortalID = id;
    FCanAccessUnpublished = canAccess;
    FPortalPublic = isPublic;
    try {
        // SetUpPortalSource reads the data name from this field and the ID and public flag from
        // the members above, so all three must be set before the call.
        eNbDataName->setText(portal);
        SetUpPortalSource();
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("Add Data wizard"), QStringLiteral("set up the portal source"));
        // SetUpPortalSource raises this flag before it updates the pages, so an exception from
        // those updates would otherwise leave it true.
        FPortalReady = false;
        Refuse(QStringLiteral("Silent portal error encountered"));
        return false;
    }
    // A return without an exception is not enough: the later pages work on FTmpSource, and without
    // it the step is refused as well.
    if (!FTmpSource) {
        FPortalReady = false;
        Refuse(QStringLiteral("Silent portal error encountered"));
        return false;
    }
    return true;
}

// Fills the source fields from the portal login and settings, then the source object, and at the
// end updates the source and object pages. It expects FPortalID, FPortalPublic and the data name
// to be set.
void TfKalvoraAddDataWizard::SetUpPortalSource()
{
    QString host;
    int port = 0;
    PortalCloudServer(host, port);
    const QString driver = QStringLiteral("{PostgreSQL Unicode}");
    eNimboraHostName->setText(host);
    // Must come before the subtype is worked out, because that call reads the text of this field.
    eNbDataType->setText(QStringLiteral("Portal"));
    eNbDataVersion->setText(QStringLiteral("1"));
    FTmpSourceText = host;
    FNbSourceTypeOrig = FNbSourceType = NbDriverNameToSourceType(driver);
    FNbSourceSubTypeOrig = FNbSourceSubType = NbDriverNameToSourceSubType(driver, eNbDataType->text());
    // The object is made once and used again on a later login. Every value is therefore set anew
    // below, and for a public portal the login is emptied so that the one of a former private
    // portal does not remain.
    if (!FNbEditSource)
        FNbEditSource = std::make_unique<TekKvSourceNimbora>();
    FNbEditSource->SetSource(host);
    FNbEditSource->SetPort(port);
    FNbEditSource->SetDataType(eNbDataType->text());
    FNbEditSource->SetDataName(eNbDataName->text());
    FNbEditSource->SetDataVersion(1);
    FNbEditSource->SetPortalID(FPortalID);
    // The user who logged in to a private portal reads its entries on the
    // service (a public portal's are open to every user).
    if (FPortalLoginFrame && !FPortalPublic)
        FNbEditSource->SetPortalLogin(FPortalLoginFrame->eEmail->text().trimmed(),
                                      FPortalLoginFrame->ePassword->text());
    else
        FNbEditSource->SetPortalLogin(QString(), QString());
    FNbEditSource->SetSourceType(FNbSourceType);
    FNbEditSource->SetSourceSubType(FNbSourceSubType);
    // Raised before the two updates, so that they already see the portal as ready.
    FPortalReady = true;
    UpdateSourcePages();
    UpdateObjectPages();
}

// Keeps one kind chosen over four separate button groups, each of which is exclusive only within
// itself. The pages are updated after the clearing, so they see the final choice.
void TfKalvoraAddDataWizard::PortalKindClicked(QButtonGroup *AGroup)
{
    // A kind in one box clears the kinds of the other boxes.
    for (QButtonGroup *g : FPortalKindGroups) {
        if (g == AGroup)
            continue;
        // An exclusive group does not let its checked button be unchecked, so this is lifted for
        // the loop and restored after it. setChecked sends no buttonClicked, so the handler does
        // not call itself again.
        g->setExclusive(false);
        for (QAbstractButton *b : g->buttons())
            b->setChecked(false);
        g->setExclusive(true);
    }
    UpdateObjectPages();
    UpdateEpsgControls();
}

// Grids come in their original coordinates, so the choice is disabled for them but not changed.
// "Portal" may thus stay checked while a grid kind is chosen, and GetPortalCoordMode has to test
// for grids itself.
void TfKalvoraAddDataWizard::UpdateEpsgControls()
{
    const bool grid = rbNb3DGrid->isChecked() || rbNb2DGrid->isChecked();
    gbNbEpsg->setEnabled(!grid);
    rbNbPortalEPSG->setEnabled(!grid);
    rbNbOriginalEPSG->setEnabled(!grid);
}

TekObjectType TfKalvoraAddDataWizard::GetPortalObjectType() const
{
    // Finish adds the depth-of-investigation points of the models.
    if (FAddingDOI)
        return Ot::otXYZ;
    // PortalKindClicked leaves at most one kind checked, so the order of these tests does not
    // matter. The test for the added points must stay first, since the button of the models is
    // another kind. Both well buttons give otWells; SelectNbData reads which of them it is.
    if (rbNbXYZPoints->isChecked())
        return Ot::otXYZ;
    if (rbNbWellLogs->isChecked())
        return Ot::otLogs;
    if (rbNbWellsLith->isChecked() || rbNbWellsStrat->isChecked())
        return Ot::otWells;
    if (rbNb3DGrid->isChecked())
        return Ot::otGrid3D;
    if (rbNb2DGrid->isChecked())
        return Ot::otGrid;
    if (rbNbAEM->isChecked())
        return Ot::otODV;
    return Ot::otNone;
}

// Returns 0 for original and 1 for portal coordinates. The grid buttons are tested as well,
// because the coordinate buttons keep their state while they are disabled.
int TfKalvoraAddDataWizard::GetPortalCoordMode() const
{
    if (rbNb3DGrid->isChecked() || rbNb2DGrid->isChecked() || rbNbOriginalEPSG->isChecked())
        return 0;
    return 1;
}

// Next works in two steps. While no item is chosen it opens the selection and stays on the page,
// even when the user accepts there; pressing Next again then goes on with the stored IDs.
bool TfKalvoraAddDataWizard::PortalObjectNext()
{
    TekKvDataset *d = TmpDataset();
    if (!d) {
        const Ot kind = GetPortalObjectType();
        // Without a chosen kind there is no reason to ask for, and the general message is shown.
        // With a kind but no dataset, the reason why this source cannot give it takes precedence.
        const QString why = kind == Ot::otNone ? QString() : ObjectKindUnavailableReason(kind, FNbSourceSubType);
        Refuse(why.isEmpty() ? QStringLiteral("Please select object type") : why);
        return false;
    }
    if (d->NbSettings().IDList().isEmpty()) {
        SelectNbData();
        return false;
    }
    return true;
}

// Lists the portal's items of the chosen kind, lets the user pick, and stores the pick in the
// dataset's portal settings. PortalObjectNext judges success by the stored ID list, so nothing is
// returned.
void TfKalvoraAddDataWizard::SelectNbData()
{
    const Ot kind = GetPortalObjectType();
    if (kind == Ot::otNone) {
        Refuse(QStringLiteral("Please select the object type first"));
        return;
    }
    auto *source = dynamic_cast<TekKvSourceNimbora *>(FTmpSource);
    TekKvDataset *d = TmpDataset();
    if (!source || !d)
        return;
    try {
        // A reference into the dataset: each assignment below takes effect there at once. The
        // coordinate mode is set first because the query's parameters read it.
        TekKvDatasetNbPortalSettings &nb = d->NbSettings();
        nb.CoordMode = GetPortalCoordMode() == 1 ? TNbCoordMode::cmPortal : TNbCoordMode::cmOriginal;
        const bool inExtent = rbNbExtent->isChecked();
        if (!source->GetOpen())
            source->SetOpen(true);
        // Opening can fail without an exception, so the state is asked again and the source's own
        // error text is shown.
        if (!source->GetOpen()) {
            Refuse(source->LastError());
            return;
        }
        // Stays -1 for grids, for original coordinates and when the portal gives no row. The form
        // and the stored PortalEPSG both get this value.
        int epsg = -1;
        if (kind != Ot::otGrid && kind != Ot::otGrid3D && rbNbPortalEPSG->isChecked()) {
            std::unique_ptr<TDataSet> q = source->RunStatement(QStringLiteral("Portal.Epsg"), {});
            if (q) {
                q->First();
                if (!q->Eof())
                    epsg = q->AsInteger(QStringLiteral("epsg"));
            }
        }
        // The bounds rounded outward to whole numbers: a box that touches
        // the extent is listed.
        const TqmExtent &e = FTmpExtent;
        // An extent from 1200.4 to 1899.2 is bound as 1200 to 1900, and -3.2 as a lower bound
        // becomes -4. The bounds are passed for "All Data" too; the filter value tells the
        // statement which case it is.
        QVariantMap bind{{QStringLiteral("filter"), inExtent},
                         {QStringLiteral("portalcoords"), nb.CoordMode == TNbCoordMode::cmPortal},
                         {QStringLiteral("minx"), std::floor(e.MinX())},
                         {QStringLiteral("maxx"), std::ceil(e.MaxX())},
                         {QStringLiteral("miny"), std::floor(e.MinY())},
                         {QStringLiteral("maxy"), std::ceil(e.MaxY())},
                         {QStringLiteral("unpublished"), FCanAccessUnpublished}};
        // The model groups of the portal's surveys or its borehole files.
        QString statement;
        // Most kinds need just the shared parameters. Boreholes add whether stratigraphy is meant,
        // and grids add their type, as one statement serves two kinds in each case.
        if (kind == Ot::otODV) {
            statement = QStringLiteral("Portal.Surveys");
        } else if (kind == Ot::otWells) {
            statement = QStringLiteral("Portal.BoreholeFiles");
            bind.insert(QStringLiteral("stratigraphy"), rbNbWellsStrat->isChecked());
        } else if (kind == Ot::otLogs) {
            statement = QStringLiteral("Portal.LogFiles");
        } else if (kind == Ot::otXYZ) {
            statement = QStringLiteral("Portal.PointFiles");
        } else if (kind == Ot::otGrid || kind == Ot::otGrid3D) {
            // The portal's grid list holds 2D grids as type 1, 3D grids as type 2.
            statement = QStringLiteral("Portal.Grids");
            bind.insert(QStringLiteral("gridtype"), kind == Ot::otGrid ? 1 : 2);
        } else {
            Refuse(QStringLiteral("Object type not supported in TfKalvoraAddDataWizard.bSurveySelectClick"));
            return;
        }
        // The member owns the rows. The form gets a plain pointer to them, so the result must live
        // at least as long as the dialog is open.
        FNbPortalDataset = source->RunStatement(statement, bind);
        if (!FNbPortalDataset || FNbPortalDataset->IsEmpty()) {
            Refuse(QStringLiteral("There are no data of the selected type. Check the geographic filter."));
            return;
        }
        TKvPortalDataSelectForm form(this, kind, epsg);
        form.SetDataset(FNbPortalDataset.get());
        if (form.exec() != QDialog::Accepted)
            return;
        // Reached after the dialog is accepted. On cancel the former ID list stays, and if that
        // was empty, PortalObjectNext opens the selection again at the next try.
        nb.PortalID = FPortalID;
        nb.PortalEPSG = epsg;
        nb.PointsHasInt = form.HasInt();
        nb.PointsHasString = form.HasString();
        nb.PointsHasDouble = form.HasDouble();
        nb.SetIDList(form.IDList());
        nb.DataType = form.DataType();
        nb.Description = form.Description();
        nb.Name = form.Name();
        if (kind == Ot::otXYZ)
            nb.ZIsDepth = form.ZIsDepth();
        // The cast succeeds for the wells dataset alone, so other kinds pass by without a test of
        // kind.
        if (auto *wells = dynamic_cast<TekKvDatasetWells *>(d))
            wells->IsStratigraphy = rbNbWellsStrat->isChecked();
        // Must follow the assignments above, because the configuration depends on the portal
        // settings stored there.
        if (kind == Ot::otXYZ)
            ConfigureDataset(); // the point rows' columns in the chosen coordinates
        if (kind == Ot::otLogs && !nb.IDList().isEmpty()) {
            // The log names of the chosen file: the logs object's series.
            QStringList names;
            if (std::unique_ptr<TDataSet> q = source->RunStatement(QStringLiteral("Portal.LogNames"),
                                                                   {{QStringLiteral("id"), nb.IDList().first()}}))
                for (q->First(); !q->Eof(); q->Next())
                    names << q->AsString(QStringLiteral("name"));
            nb.SetLogNames(names);
        }
        // Replaces whatever stood in the name field with the name of the picked item.
        leObjectName->setText(form.Name());
    } catch (const kv::EKvError &E) {
        LogCaught(QStringLiteral("Add Data wizard"), QStringLiteral("list the portal's items"));
        Refuse(E.Message());
    }
}

// The value is stored when the dataset is of the models' kind; with another dataset the step goes
// on without storing it.
bool TfKalvoraAddDataWizard::PortalSurveysNext()
{
    if (auto *odv = dynamic_cast<TekKvDatasetODV *>(TmpDataset()))
        odv->LoadEvery = seNbLoadEvery->value();
    return true;
}
