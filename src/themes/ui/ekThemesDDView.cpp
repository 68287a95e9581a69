/*
 * Takes the input of a Theis drawdown calculation, checks it and passes it with a color scale to
 * the callback. The constructor builds the controls and connects them, then LoadSettings fills the
 * lists and puts back the values of the last run. StartCalculation lets CanCalculate refuse
 * incomplete input, gathers a TDrawDownParams, stores it with SaveSettings and runs the callback.
 * The dialog stays open afterwards with its grid lists read again, so several runs can follow each
 * other. The color scale belongs to the dialog and is shared by the color bar, the editor and the
 * run.
 */
#include "ekThemesDDView.h"

#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "ekThemesQCColorScale.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Sets no value, since LoadSettings does that for each of these fields. The decimals matter there:
// with Qt's default of two, the storage coefficient 0.00005 would be rounded to 0.
QDoubleSpinBox *DDSpin(double AMin, int ADecimals, double AStep)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(AMin, 1e12);
    s->setDecimals(ADecimals);
    s->setSingleStep(AStep);
    return s;
}

// Fills the combo with the names and selects ASelect, else the first entry.
void DDFillCombo(QComboBox *ACombo, const QStringList &ANames, const QString &ASelect)
{
    // Clearing first makes the function usable for a refresh, as FillGridLists does after each
    // run.
    ACombo->clear();
    ACombo->addItems(ANames);
    // findText compares the whole text and its case, so a renamed object is not found and the
    // first entry is taken instead. An empty list leaves the index at -1 and the text empty, which
    // CanCalculate relies on for its messages.
    const int i = ACombo->findText(ASelect);
    ACombo->setCurrentIndex(i >= 0 ? i : (ANames.isEmpty() ? -1 : 0));
}

} // namespace

TfrmThemesDDView::TfrmThemesDDView(QWidget *AOwner, TOnExecuteDrawdown AOnExecuteDrawdown)
    : QDialog(AOwner), FOnExecuteDrawdown(std::move(AOnExecuteDrawdown)), FColorScale(std::make_unique<TqmColorScale>())
{
    setObjectName(QStringLiteral("frmThemesDDView"));
    setWindowTitle(QStringLiteral("Drawdown Theis Calculation"));
    // Each new dialog starts with this scale; SaveSettings has no entry for it, so changes made in
    // the editor last as long as the dialog.
    FColorScale->InitPredefined(QStringLiteral("Draw Down 0-100"));
    FColorScale->SetDiscrete(true);

    auto *root = new QVBoxLayout(this);
    root->addWidget(ThemeNeedLabel(TThemeNeed::Drawdown));
    auto *pump = new QGroupBox(QStringLiteral("Pump Parameters and Water Table"));
    auto *pf = new QFormLayout(pump);
    cbGrid = new QComboBox;
    cbGrid->setObjectName(QStringLiteral("cbGrid"));
    pf->addRow(QStringLiteral("Water Table Grid"), cbGrid);
    cbCyl = new QComboBox;
    cbCyl->setObjectName(QStringLiteral("cbCyl"));
    pf->addRow(QStringLiteral("Pump Position"), cbCyl);
    // The flow rate is the one field here that can go below zero. The other three start at 0, and
    // for seTrans and seS CanCalculate refuses the 0 itself.
    seQ = DDSpin(-1e12, 4, 1);
    seQ->setObjectName(QStringLiteral("seQ"));
    pf->addRow(QStringLiteral("Flow Rate [m^3/hour]"), seQ);
    seTrans = DDSpin(0, 6, 0.0001);
    seTrans->setObjectName(QStringLiteral("seTrans"));
    pf->addRow(QStringLiteral("Transmiss. [m^2/sec]"), seTrans);
    seS = DDSpin(0, 8, 0.00001);
    seS->setObjectName(QStringLiteral("seS"));
    pf->addRow(QStringLiteral("Storage coeff. "), seS);
    seTime = DDSpin(0, 4, 1);
    seTime->setObjectName(QStringLiteral("seTime"));
    pf->addRow(QStringLiteral("Pumping time [hours]"), seTime);
    root->addWidget(pump);

    auto *out = new QGroupBox(QStringLiteral("Output Object and Grid "));
    auto *of = new QFormLayout(out);
    rbNewSurface = new QRadioButton(QStringLiteral("New Surface Object"));
    rbNewSurface->setObjectName(QStringLiteral("rbNewSurface"));
    of->addRow(rbNewSurface);
    eObjectName = new QLineEdit;
    eObjectName->setObjectName(QStringLiteral("eObjectName"));
    lName = new QLabel(QStringLiteral("Name"));
    of->addRow(lName, eObjectName);
    cbGroup = new QComboBox;
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    // Editable, so a group that doesn't exist yet can be typed in.
    cbGroup->setEditable(true);
    lGroup = new QLabel(QStringLiteral("Group (Optional)"));
    of->addRow(lGroup, cbGroup);
    eGridDirectory = new QLineEdit;
    eGridDirectory->setObjectName(QStringLiteral("eGridDirectory"));
    bFolder = new QPushButton(QStringLiteral("..."));
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(eGridDirectory, 1);
    folderRow->addWidget(bFolder);
    lFolder = new QLabel(QStringLiteral("Grid File Output Directory"));
    of->addRow(lFolder, folderRow);
    rbReplace = new QRadioButton(QStringLiteral("Replace Existing Surface Object"));
    rbReplace->setObjectName(QStringLiteral("rbReplace"));
    cbReplace = new QComboBox;
    cbReplace->setObjectName(QStringLiteral("cbReplace"));
    of->addRow(rbReplace, cbReplace);
    root->addWidget(out);

    auto *mapBox = new QGroupBox(QStringLiteral("Output Map Layer"));
    auto *mf = new QFormLayout(mapBox);
    cbMap = new QComboBox;
    cbMap->setObjectName(QStringLiteral("cbMap"));
    mf->addRow(QStringLiteral("Add new or Replace Existing Layer on Map: "), cbMap);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."));
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    ColorBar = new TqmColorBar;
    ColorBar->setMinimumHeight(40);
    mf->addRow(bColorScale, ColorBar);
    root->addWidget(mapBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bCalc = new QPushButton(QStringLiteral("Calculate"));
    bCalc->setObjectName(QStringLiteral("bCalc"));
    bCancel = new QPushButton(QStringLiteral("Close"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(bCalc);
    buttons->addWidget(bCancel);
    root->addLayout(buttons);

    connect(bCalc, &QPushButton::clicked, this, &TfrmThemesDDView::StartCalculation);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bColorScale, &QPushButton::clicked, this, &TfrmThemesDDView::EditColorScale);
    // Connected before LoadSettings, which already toggles these buttons. UpdateEnabledStates must
    // therefore manage with lists that are still empty, and it does, as it looks at rbNewSurface
    // alone.
    connect(rbNewSurface, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
    connect(rbReplace, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
    // The tool tip follows the selected name, which helps with names wider than the combo. As the
    // connection exists before LoadSettings fills the lists, the first selection gets its tool tip
    // too.
    connect(cbGrid, &QComboBox::currentTextChanged, cbGrid, &QComboBox::setToolTip);
    connect(cbReplace, &QComboBox::currentTextChanged, cbReplace, &QComboBox::setToolTip);
    connect(bFolder, &QPushButton::clicked, this, [this] {
        const QString d = QFileDialog::getExistingDirectory(this, QStringLiteral("Grid File Output Directory"),
                                                            eGridDirectory->text());
        // The folder dialog returns an empty string on cancel; the old directory is kept then.
        if (!d.isEmpty())
            eGridDirectory->setText(QDir::toNativeSeparators(d));
    });
    // The general entry of the dialog is read first, so the single values that LoadSettings sets
    // afterwards win.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    LoadSettings();
    UpdateEnabledStates();
}

TfrmThemesDDView::~TfrmThemesDDView()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Puts the input of the last run back, using the names under which SaveSettings wrote it; a name
// changed in one of the two has to be changed in the other. Without a registry or a stored value
// the defaults given here apply.
void TfrmThemesDDView::LoadSettings()
{
    ColorBar->SetColorScale(FColorScale.get());
    TqmRegistry *reg = ProgramRegistry();
    // Both helpers return the default when there is no registry, so the code below needs no test
    // of its own.
    auto text = [&](const char *AName, const QString &ADefault) {
        return reg ? reg->GetValue(this, QString::fromLatin1(AName), ADefault) : ADefault;
    };
    auto number = [&](const char *AName, double ADefault) {
        return reg ? reg->GetValue(this, QString::fromLatin1(AName), ADefault) : ADefault;
    };
    seQ->setValue(number("AQ", 5));
    seTrans->setValue(number("AT", 1));
    seS->setValue(number("Ast", 0.00005));
    seTime->setValue(number("Atime", 1000));
    QString folder = text("AGridFolder", QString());
    // A stored folder that was deleted or is on a drive no longer present is dropped, and the
    // field starts empty.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    eGridDirectory->setText(folder);
    const bool replace = reg ? reg->GetValue(this, QStringLiteral("AReplace"), false) : false;
    // One of the two calls does the work: Qt ignores unchecking the checked button of an exclusive
    // pair, and checking one releases the other. Exactly one button is on afterwards.
    rbReplace->setChecked(replace);
    rbNewSurface->setChecked(!replace);
    const QString objectName = text("AObjectName", QString());
    eObjectName->setText(objectName);
    // The stored object name serves twice, as the text for a new surface and as the selection in
    // the replace list, because SaveSettings keeps one name for both modes.
    FillGridLists(text("AGrid", QString()), objectName);
    TObjectList list;
    TObjHandlingUtils::FillCylinderList(list);
    DDFillCombo(cbCyl, list.Names, text("APumpCyl", QString()));
    // Comes after the stored pump position has been selected, so a choice made here takes
    // precedence over the stored one.
    ThemeChooseSelected(TThemeNeed::Drawdown, cbCyl);
    TObjHandlingUtils::FillGroupObjectList(list);
    DDFillCombo(cbGroup, list.Names, QStringLiteral("Surfaces"));
    // The combo is editable, so setCurrentText also shows a group that isn't in the list. A stored
    // "Wells" appears as text even when no object uses that group.
    const QString group = text("AObjGroup", QStringLiteral("Surfaces"));
    if (!group.isEmpty())
        cbGroup->setCurrentText(group);
    TObjHandlingUtils::FillMapList(list);
    DDFillCombo(cbMap, list.Names, text("AMapName", QString()));
}

// Takes the values from AParams and not from the controls, so what is stored is exactly what the
// run receives.
void TfrmThemesDDView::SaveSettings(const TDrawDownParams &AParams)
{
    TqmRegistry *reg = ProgramRegistry();
    if (!reg)
        return;
    reg->SetValue(this, QStringLiteral("AGrid"), AParams.AGrid);
    reg->SetValue(this, QStringLiteral("APumpCyl"), AParams.APumpCyl);
    reg->SetValue(this, QStringLiteral("AQ"), AParams.AQ);
    reg->SetValue(this, QStringLiteral("AT"), AParams.AT);
    reg->SetValue(this, QStringLiteral("Ast"), AParams.Ast);
    reg->SetValue(this, QStringLiteral("Atime"), AParams.Atime);
    reg->SetValue(this, QStringLiteral("AObjectName"), AParams.AObjectName);
    reg->SetValue(this, QStringLiteral("AMapName"), AParams.AMapName);
    reg->SetValue(this, QStringLiteral("AGridFolder"), AParams.AGridFolder);
    reg->SetValue(this, QStringLiteral("AObjGroup"), AParams.AObjGroup);
    reg->SetValue(this, QStringLiteral("AReplace"), AParams.AReplace);
}

// Fills both combos from one list of grids, as a surface can be the water table or the one to
// replace. Each combo keeps its own selection by name.
void TfrmThemesDDView::FillGridLists(const QString &AGridName, const QString &ASurfaceName)
{
    TObjectList list;
    TObjHandlingUtils::FillGridList(list);
    DDFillCombo(cbGrid, list.Names, AGridName);
    DDFillCombo(cbReplace, list.Names, ASurfaceName);
}

void TfrmThemesDDView::UpdateEnabledStates()
{
    // Testing one button is enough, as the two exclude each other. The fields for a new surface
    // and the replace list are thus never enabled together.
    const bool fresh = rbNewSurface->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{eObjectName, lName, cbGroup, lGroup, eGridDirectory, lFolder, bFolder})
        w->setEnabled(fresh);
    cbReplace->setEnabled(!fresh);
}

// Stops at the first problem, so the user sees one message at a time and finds the focus on the
// field concerned.
bool TfrmThemesDDView::CanCalculate()
{
    // Returns false in each case, which lets the checks below report and leave in one statement.
    auto refuse = [](const QString &AText, QWidget *AFocus) {
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        AFocus->setFocus();
        return false;
    };
    if (cbGrid->currentText().isEmpty())
        return refuse(QStringLiteral("Please select a input water table grid"), cbGrid);
    if (cbCyl->currentText().isEmpty())
        return refuse(QStringLiteral("Please select a pump position cylinder"), cbCyl);
    // The field can't go below 0, so this catches the 0 itself, including a smaller stored value
    // that six decimals round to it: 0.0000004 becomes 0.
    if (seTrans->value() <= 0)
        return refuse(QStringLiteral("The transmissivity must be above 0"), seTrans);
    if (seS->value() <= 0)
        return refuse(QStringLiteral("The storage coefficient must be above 0"), seS);
    // Name and directory are needed for a new surface only; in replace mode these fields are
    // disabled and are not tested.
    if (rbNewSurface->isChecked()) {
        if (eObjectName->text().trimmed().isEmpty())
            return refuse(QStringLiteral("Surface object name is missing"), eObjectName);
        if (eGridDirectory->text().trimmed().isEmpty())
            return refuse(QStringLiteral("Grid file output directory is missing"), eGridDirectory);
        if (QFileInfo::exists(QDir(eGridDirectory->text()).filePath(eObjectName->text() + QStringLiteral(".grd"))))
            return refuse(QStringLiteral("The grid file already exists, please change the name or use 'Replace "
                                         "Existing Surface Object' "),
                          eObjectName);
    } else if (cbReplace->currentText().isEmpty())
        return refuse(QStringLiteral("Please select the surface object to replace"), cbReplace);
    return true;
}

void TfrmThemesDDView::StartCalculation()
{
    if (!CanCalculate())
        return;
    TDrawDownParams p;
    p.AGrid = cbGrid->currentText();
    p.APumpCyl = cbCyl->currentText();
    p.AQ = seQ->value();
    p.AT = seTrans->value();
    p.Ast = seS->value();
    p.Atime = seTime->value();
    p.AGridFolder = eGridDirectory->text();
    p.AObjGroup = cbGroup->currentText();
    p.AReplace = rbReplace->isChecked();
    // The mode decides where the name comes from: the list gives the exact name of an existing
    // surface, while a typed name loses its outer blanks.
    p.AObjectName = p.AReplace ? cbReplace->currentText() : eObjectName->text().trimmed();
    p.AMapName = cbMap->currentText();
    // Stored before the run, so the input is kept even when the calculation fails.
    SaveSettings(p);
    setCursor(Qt::WaitCursor);
    try {
        // The scale is lent as a plain pointer and stays owned by the dialog.
        if (FOnExecuteDrawdown)
            FOnExecuteDrawdown(p, FColorScale.get());
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfrmThemesDDView"), QStringLiteral("StartCalculation"));
        // Cursor and lists are put right before the message, which waits for the user.
        unsetCursor();
        FillGridLists(p.AGrid, QString());
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    unsetCursor();
    // The run may have added a surface, so the lists are read again. The water table grid is
    // passed by name to stay selected, even if its position in the list has changed.
    FillGridLists(p.AGrid, QString());
}

void TfrmThemesDDView::EditColorScale()
{
    // The editor works on the dialog's own scale, so the next calculation uses the result without
    // a further step. The bar is given the scale again afterwards, whatever the outcome of the
    // editor.
    EditQCThemeColorScale(this, FColorScale.get());
    ColorBar->SetColorScale(FColorScale.get());
}
