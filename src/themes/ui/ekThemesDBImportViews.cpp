/*
 * Implements three import dialogs on one base class, which holds the region list, the description,
 * the buttons and the course of an import. A derived constructor names the dialog, creates its own
 * rows and then calls FinishLayout, which adds the shared rows and reads the stored placement. The
 * Import methods check their own input first, then the description, and pass the callback to
 * RunImport. The dialog closes only when RunImport gets through without an EKvError.
 */
#include "ekThemesDBImportViews.h"
#include "qmHelp.h"

#include "ekThemeFacade.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void DBImportInform(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Four decimals are set before range and value, as QDoubleSpinBox rounds both to its decimals. A
// value below 0.00005 therefore turns into 0.
QDoubleSpinBox *DBImportSpin(double AValue, double AMin)
{
    auto *s = new QDoubleSpinBox;
    s->setDecimals(4);
    s->setRange(AMin, 1e9);
    s->setValue(AValue);
    return s;
}

} // namespace

// Creates the shared controls without placing them: they have no parent until FinishLayout adds
// them to the form, so each derived constructor has to call it. The cancel button is connected
// here, the import button by the derived class, which knows its own Import. FBasePoints can be
// null, and its users test it.
TfrmDBImportViewBase::TfrmDBImportViewBase(QWidget *AOwner, const QUuid &APointsBaseUid)
    : QDialog(AOwner), FBaseUid(APointsBaseUid), FBasePoints(TDBImportModel::BasePoints(APointsBaseUid))
{
    cbRegions = new QComboBox;
    cbRegions->setObjectName(QStringLiteral("cbRegions"));
    // The import methods pass the text of this entry on as it stands when no region is chosen, so
    // the receiver sees "(None)" and not an empty name.
    cbRegions->addItem(QStringLiteral("(None)"));
    TObjectList regions;
    TObjHandlingUtils::FillRegionList(regions);
    cbRegions->addItems(regions.Names);
    cbRegions->setCurrentIndex(0);
    eDesc = new QLineEdit;
    eDesc->setObjectName(QStringLiteral("eDesc"));
    bImport = new QPushButton(QStringLiteral("Import"));
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// By now the derived part is gone, but the object name it set still exists, since it belongs to
// the QObject base.
TfrmDBImportViewBase::~TfrmDBImportViewBase()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Expects the form layout of the dialog with the dialog's own rows already in it, and the object
// name already set.
void TfrmDBImportViewBase::FinishLayout(QFormLayout *AForm)
{
    AForm->addRow(QStringLiteral("Inside Region:"), cbRegions);
    AForm->addRow(QStringLiteral("Import Description (Max 250 Chars.): "), eDesc);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bImport);
    buttons->addWidget(bCancel);
    AForm->addRow(buttons);
    // The placement of the dialog (named by then).
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

// A description of blanks counts as missing. The trimmed text is used for this test only; the
// import gets the text as typed.
bool TfrmDBImportViewBase::DescriptionGiven()
{
    if (!eDesc->text().trimmed().isEmpty())
        return true;
    DBImportInform(QStringLiteral("Please add an import description"));
    return false;
}

// Calls AImport directly, so the lambdas may use the dialog's controls. After an EKvError the
// dialog stays open with its input, so the user can change something and try again.
void TfrmDBImportViewBase::RunImport(const std::function<void()> &AImport)
{
    setCursor(Qt::WaitCursor);
    try {
        AImport();
    } catch (const kv::EKvError &e) {
        LogCaught(objectName(), QStringLiteral("Import"));
        // The normal cursor is back before the message opens, as AskUser waits for an answer.
        unsetCursor();
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    unsetCursor();
    accept();
}

TfrmPointView::TfrmPointView(QWidget *AOwner, const QUuid &APointsBaseUid, TOnImportPointsDB AOnImport)
    : TfrmDBImportViewBase(AOwner, APointsBaseUid), FOnImportPointsDB(std::move(AOnImport))
{
    SetHelpContext(this, 20028);
    setObjectName(QStringLiteral("frmPointView"));
    setWindowTitle(QStringLiteral("Import Points from Points"));
    auto *f = new QFormLayout(this);
    cbPointsDB = new QComboBox;
    cbPointsDB->setObjectName(QStringLiteral("cbPointsDB"));
    TObjectList list;
    TObjHandlingUtils::FillXYZPointList(list);
    // Offers the point sets other than the base set, so a set is not imported into itself. Names
    // and objects are parallel lists, hence the common index. With A, B and C in the list and B as
    // base, the combo holds A and C; its indices no longer match the list, and Import therefore
    // passes the name.
    for (std::size_t i = 0; i < list.Objects.size(); ++i)
        if (list.Objects[i] != static_cast<TekKvObject *>(FBasePoints))
            cbPointsDB->addItem(list.Names[qsizetype(i)]);
    cbPointsDB->setCurrentIndex(cbPointsDB->count() ? 0 : -1);
    f->addRow(QStringLiteral("Points Database:"), cbPointsDB);
    FinishLayout(f);
    connect(bImport, &QPushButton::clicked, this, &TfrmPointView::Import);
}

void TfrmPointView::Import()
{
    // The index is -1 when the base set is the only point set or there are none.
    if (cbPointsDB->currentIndex() < 0) {
        DBImportInform(QStringLiteral("There is no available Points Database to import"));
        return;
    }
    if (!DescriptionGiven())
        return;
    RunImport([this] {
        if (FOnImportPointsDB)
            FOnImportPointsDB(FBaseUid, cbPointsDB->currentText(), cbRegions->currentText(), eDesc->text());
    });
}

TfrmSurfaceView::TfrmSurfaceView(QWidget *AOwner, const QUuid &APointsBaseUid, TOnImportSurfaceDB AOnImport)
    : TfrmDBImportViewBase(AOwner, APointsBaseUid), FOnImportSurfaceDB(std::move(AOnImport))
{
    SetHelpContext(this, 20029);
    setObjectName(QStringLiteral("frmSurfaceView"));
    setWindowTitle(QStringLiteral("Import Points From Surface"));
    auto *f = new QFormLayout(this);
    cbSurface = new QComboBox;
    cbSurface->setObjectName(QStringLiteral("cbSurface"));
    TObjectList list;
    TObjHandlingUtils::FillGridList(list);
    cbSurface->addItems(list.Names);
    // The range reaches below zero, so the field accepts 0 or -5 and Import is the place that
    // refuses them with a message.
    seResampleX = DBImportSpin(1, -1e9);
    seResampleX->setObjectName(QStringLiteral("seResampleX"));
    seResampleY = DBImportSpin(1, -1e9);
    seResampleY->setObjectName(QStringLiteral("seResampleY"));
    f->addRow(QStringLiteral("Surface:"), cbSurface);
    f->addRow(QStringLiteral("Resample X:"), seResampleX);
    f->addRow(QStringLiteral("Resample Y:"), seResampleY);
    FinishLayout(f);
    cbSurface->setCurrentIndex(cbSurface->count() ? 0 : -1);
    // The first surface was chosen before the signal is connected, so its spacing has to be
    // fetched by hand.
    SurfaceChanged();
    connect(cbSurface, &QComboBox::currentTextChanged, this, [this] { SurfaceChanged(); });
    connect(bImport, &QPushButton::clicked, this, &TfrmSurfaceView::Import);
}

// Proposes the node spacing of the chosen surface as resample values, replacing what was typed. A
// grid with nodes 25 apart in X and 50 in Y gives 25 and 50. Without a choice, or when the grid
// can't be fetched or is empty, the old values stay.
void TfrmSurfaceView::SurfaceChanged()
{
    TGrid g(TGridValueType::gvtDouble);
    if (cbSurface->currentIndex() >= 0 && TObjHandlingUtils::GetGrid(cbSurface->currentText(), g) && !g.Empty()) {
        seResampleX->setValue(g.NodeSpacingX());
        seResampleY->setValue(g.NodeSpacingY());
    }
}

void TfrmSurfaceView::Import()
{
    if (cbSurface->currentIndex() < 0) {
        DBImportInform(QStringLiteral("There is no available Surface to import"));
        return;
    }
    // A very fine grid can also end here: a spacing of 0.00003 is rounded to 0 by the field.
    if (seResampleX->value() <= 0) {
        DBImportInform(QStringLiteral("The resample value X should be greater than 0"));
        return;
    }
    if (seResampleY->value() <= 0) {
        DBImportInform(QStringLiteral("The resample value Y should be greater than 0"));
        return;
    }
    if (!DescriptionGiven())
        return;
    // The point type is read at import time, so a change in the edit settings while the dialog is
    // open counts. Without a base set it is 0.
    const int type = FBasePoints ? FBasePoints->EditSettings().NewPointType : 0;
    RunImport([this, type] {
        if (FOnImportSurfaceDB)
            FOnImportSurfaceDB(FBaseUid, cbSurface->currentText(), cbRegions->currentText(), seResampleX->value(),
                               seResampleY->value(), eDesc->text(), type);
    });
}

TfrmVectorThemeView::TfrmVectorThemeView(QWidget *AOwner, const QUuid &APointsBaseUid, TOnImportVectorThemeDB AOnImport)
    : TfrmDBImportViewBase(AOwner, APointsBaseUid), FOnImportVectorThemeDB(std::move(AOnImport))
{
    SetHelpContext(this, 20030);
    setObjectName(QStringLiteral("frmVectorThemeView"));
    setWindowTitle(QStringLiteral("Import Points From Vector Theme"));
    auto *f = new QFormLayout(this);
    cbVectorTheme = new QComboBox;
    cbVectorTheme->setObjectName(QStringLiteral("cbVectorTheme"));
    TObjectList list;
    TObjHandlingUtils::FillVectorThemeList(list);
    cbVectorTheme->addItems(list.Names);
    // The lower limit of 0.05 survives the rounding to four decimals, so this field can't drop to
    // 0 as the ones for surfaces can.
    seResample = DBImportSpin(10, 0.05);
    seResample->setObjectName(QStringLiteral("seResample"));
    f->addRow(QStringLiteral("Vector Theme:"), cbVectorTheme);
    f->addRow(QStringLiteral("Resample Value:"), seResample);
    FinishLayout(f);
    cbVectorTheme->setCurrentIndex(cbVectorTheme->count() ? 0 : -1);
    connect(bImport, &QPushButton::clicked, this, &TfrmVectorThemeView::Import);
}

void TfrmVectorThemeView::Import()
{
    if (cbVectorTheme->currentIndex() < 0) {
        DBImportInform(QStringLiteral("There is no available Vector Theme to import"));
        return;
    }
    if (seResample->value() <= 0) {
        DBImportInform(QStringLiteral("The resample value should be greater than 0"));
        return;
    }
    if (!DescriptionGiven())
        return;
    const int type = FBasePoints ? FBasePoints->EditSettings().NewPointType : 0;
    // The type is captured by value, while the controls are read through this when RunImport calls
    // the lambda.
    RunImport([this, type] {
        if (FOnImportVectorThemeDB)
            FOnImportVectorThemeDB(FBaseUid, cbVectorTheme->currentText(), cbRegions->currentText(),
                                   seResample->value(), eDesc->text(), type);
    });
}
