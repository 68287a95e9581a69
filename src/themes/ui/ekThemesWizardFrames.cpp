/*
 * Holds four reusable pieces of wizard pages: group and name of a new object, a CSV output path,
 * the uncertainty choice with its filter, and the constraints for deleting points. Each
 * constructor builds the controls, and the getters read them directly, so the widgets themselves
 * are the stored state. Where ticks govern other controls, toggled signals lead to UpdateEnabled.
 * Disabling a control does not clear it, so the constraint getters test the tick rather than trust
 * the combo box.
 */
#include "ekThemesWizardFrames.h"

#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "kvUserQuestion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The group box is editable, so a group that doesn't exist yet can be typed in. It stays without
// entries until Initialize is called.
TFrame2::TFrame2(QWidget *AParent) : QWidget(AParent)
{
    auto *f = new QFormLayout(this);
    cbGroup = new QComboBox;
    cbGroup->setEditable(true);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    eName = new QLineEdit;
    eName->setObjectName(QStringLiteral("eName"));
    f->addRow(QStringLiteral("Object Group Node (Optional):"), cbGroup);
    lName = new QLabel(QStringLiteral("Name Of New Object:"));
    lName->setObjectName(QStringLiteral("lName"));
    f->addRow(lName, eName);
}

void TFrame2::SetNameLabel(const QString &AText)
{
    lName->setText(AText);
}

// Refills the group list and proposes a group for the object type. The name field is not touched,
// so a second call keeps the name but resets the group.
void TFrame2::Initialize(TekKvObjectType AObjectType)
{
    FObjectType = AObjectType;
    cbGroup->clear();
    const std::vector<TekKvObject *> all = TekKalvoraManager::GetKvObjectsOf<TekKvObject>();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const QString n = (*it)->DisplayName();
        // The query is made for the base class, so the exact class name is compared to keep only
        // plain TekKvObject nodes. Three names are excluded whatever their case: "LAYERS" is
        // dropped, "Layers 2" stays.
        if ((*it)->ClassName() == QLatin1String("TekKvObject")
            && n.compare(QLatin1String("Layers"), Qt::CaseInsensitive) != 0
            && n.compare(QLatin1String("Regions"), Qt::CaseInsensitive) != 0
            && n.compare(QLatin1String("Lights"), Qt::CaseInsensitive) != 0)
            cbGroup->addItem(n);
    }
    QString proposed;
    switch (AObjectType) {
    case TekKvObjectType::otGrid3D: proposed = QStringLiteral("3D Grids"); break;
    case TekKvObjectType::otSurface: proposed = QStringLiteral("Surfaces"); break;
    case TekKvObjectType::otXYZPoints: proposed = QStringLiteral("Points"); break;
    case TekKvObjectType::otAttributeGridGroup: proposed = QStringLiteral("Attribute Grids"); break;
    default: break;
    }
    // Qt makes the first added entry current by itself. Clearing that leaves the group empty for
    // types without a proposal, instead of silently choosing whichever group came first.
    cbGroup->setCurrentIndex(-1);
    if (proposed.isEmpty())
        return;
    // MatchFixedString compares the whole text without regard to case. For points, an existing
    // group "points" is therefore selected in its own spelling; if there is none, "Points" is only
    // put into the edit field and not added to the list.
    const int i = cbGroup->findText(proposed, Qt::MatchFixedString);
    if (i >= 0)
        cbGroup->setCurrentIndex(i);
    else
        cbGroup->setEditText(proposed);
}

// Only the name is required; the group is optional and is not checked.
bool TFrame2::Validate()
{
    if (!eName->text().isEmpty())
        return true;
    AskUser(QStringLiteral("Please enter an object name"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

QString TFrame2::GroupName() const
{
    return cbGroup->currentText();
}

// Returns the text of the name field. This is not QObject::objectName(), which differs only in the
// case of its first letter; the same holds for SetObjectName below.
QString TFrame2::ObjectName() const
{
    return eName->text();
}

void TFrame2::SetObjectName(const QString &AValue)
{
    eName->setText(AValue);
}

void TFrame2::SetEnable(bool AValue)
{
    cbGroup->setEnabled(AValue);
    eName->setEnabled(AValue);
}

TfrmThemesPointOutputFrameView::TfrmThemesPointOutputFrameView(QWidget *AParent) : QWidget(AParent)
{
    auto *root = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Output CSV File"));
    auto *row = new QHBoxLayout(box);
    eFile = new QLineEdit;
    // The field can't be typed into, so a path chosen by the user comes through the file dialog
    // and gets its extension there.
    eFile->setReadOnly(true);
    eFile->setToolTip(QStringLiteral("Path to source file "));
    bFile = new QPushButton(QStringLiteral("..."));
    bFile->setToolTip(QStringLiteral("Select local file"));
    row->addWidget(new QLabel(QStringLiteral("File:")));
    row->addWidget(eFile, 1);
    row->addWidget(bFile);
    root->addWidget(box);
    // Only a path is picked here and no file is written, and the dialog's own overwrite question
    // is switched off.
    connect(bFile, &QPushButton::clicked, this, [this] {
        QString file = QFileDialog::getSaveFileName(this, QString(), eFile->text(), QStringLiteral("CSV file (*.csv)"),
                                                    nullptr, QFileDialog::DontConfirmOverwrite);
        // A cancelled dialog returns an empty string; the earlier path is then kept.
        if (file.isEmpty())
            return;
        // The ending is tested without regard to case: "out" becomes "out.csv", "out.CSV" stays as
        // it is and "out.txt" becomes "out.txt.csv".
        if (!file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            file += QStringLiteral(".csv");
        eFile->setText(file);
    });
}

QString TfrmThemesPointOutputFrameView::FileCSV() const
{
    return eFile->text();
}

TfrmThemesInputModelsFrameView::TfrmThemesInputModelsFrameView(QWidget *AParent) : QWidget(AParent)
{
    auto *root = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("Calculation Type - Fixed or Calculated Relative Uncertainty"));
    gbCalculation = box;
    auto *v = new QVBoxLayout(box);
    rbCalc = new QRadioButton(QStringLiteral("Calculate Relative Uncertainty "));
    rbNoCalc = new QRadioButton(QStringLiteral("No Calculated Uncertainty"));
    rbNoCalc->setChecked(true);
    cbFilter = new QCheckBox(QStringLiteral("Skip Output Point if Calculated Rel. Uncertainty is above:"));
    seFilter = new QDoubleSpinBox;
    seFilter->setRange(0, 10000);
    seFilter->setValue(10);
    auto *row = new QHBoxLayout;
    row->addWidget(cbFilter);
    row->addWidget(seFilter);
    v->addWidget(rbCalc);
    v->addWidget(rbNoCalc);
    v->addLayout(row);
    root->addWidget(box);
    // The list type is spelled out because radio buttons and check box have different pointer
    // types, from which no common type would be deduced. The default was ticked before these
    // connections, hence the direct UpdateEnabled call after them.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rbCalc, rbNoCalc, cbFilter})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void TfrmThemesInputModelsFrameView::SetCaptions(const QString &AGroup, const QString &ACalc, const QString &ANoCalc)
{
    gbCalculation->setTitle(AGroup);
    rbCalc->setText(ACalc);
    rbNoCalc->setText(ANoCalc);
}

// The limit needs both the calculation and the filter tick; the filter tick itself needs only the
// calculation.
void TfrmThemesInputModelsFrameView::UpdateEnabled()
{
    cbFilter->setEnabled(rbCalc->isChecked());
    seFilter->setEnabled(rbCalc->isChecked() && cbFilter->isChecked());
}

// Restores what GetRegValues returned. The spin box cuts the limit to its range of 0 to 10000, so
// 20000 would become 10000.
void TfrmThemesInputModelsFrameView::SetRegValues(bool ACalcMode, bool AUseFilter, double AFilterLimit)
{
    rbCalc->setChecked(ACalcMode);
    // Both calls are needed: Qt ignores unchecking the checked button of an exclusive pair, so for
    // a false ACalcMode it is this line that makes the switch.
    rbNoCalc->setChecked(!ACalcMode);
    cbFilter->setChecked(AUseFilter);
    seFilter->setValue(AFilterLimit);
    UpdateEnabled();
}

// Gives the raw tick and limit even while they are disabled, so a filter set up earlier survives a
// store and restore in the other mode.
void TfrmThemesInputModelsFrameView::GetRegValues(bool &ACalcMode, bool &AUseFilter, double &AFilterLimit) const
{
    ACalcMode = rbCalc->isChecked();
    AUseFilter = cbFilter->isChecked();
    AFilterLimit = seFilter->value();
}

bool TfrmThemesInputModelsFrameView::IsSTDCalcMode() const
{
    return rbCalc->isChecked();
}

// Without the filter the limit is close to the largest double, so practically no finite value lies
// above it. Only the filter tick is looked at; the calculation mode has to be asked through
// IsSTDCalcMode.
double TfrmThemesInputModelsFrameView::STDValueFilter() const
{
    return cbFilter->isChecked() ? seFilter->value() : 1.7e308;
}

TfrmThemesDeletePointsFrameView::TfrmThemesDeletePointsFrameView(QWidget *AParent) : QWidget(AParent)
{
    auto *f = new QFormLayout(this);
    cbProfile = new QCheckBox(QStringLiteral("Within the Points Buffer Zone of Profile:"));
    cbProfiles = new QComboBox;
    cbRegion = new QCheckBox(QStringLiteral("Region Constrain:"));
    cbRegions = new QComboBox;
    rbInside = new QRadioButton(QStringLiteral("Within Region"));
    rbOutside = new QRadioButton(QStringLiteral("Outside Region"));
    rbInside->setChecked(true);
    f->addRow(cbProfile, cbProfiles);
    f->addRow(cbRegion, cbRegions);
    auto *row = new QHBoxLayout;
    row->addWidget(rbInside);
    row->addWidget(rbOutside);
    f->addRow(QString(), row);
    for (QCheckBox *b : {cbProfile, cbRegion})
        connect(b, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

// Can be called again with new lists: the old entries are cleared first, and the choice returns to
// the first entry.
void TfrmThemesDeletePointsFrameView::InitControls(const QStringList &AProfiles, const QStringList &ARegions,
                                                   const QStringList & /*AGrids*/)
{
    cbProfiles->clear();
    cbProfiles->addItems(AProfiles);
    cbProfile->setEnabled(!AProfiles.isEmpty());
    // A box without entries is unticked as well as disabled, so ProfileCons returns an empty
    // string; the region box below is treated the same way.
    if (AProfiles.isEmpty())
        cbProfile->setChecked(false);
    cbRegions->clear();
    cbRegions->addItems(ARegions);
    cbRegion->setEnabled(!ARegions.isEmpty());
    if (ARegions.isEmpty())
        cbRegion->setChecked(false);
    // Called directly because toggled is not fired when the ticks did not change.
    UpdateEnabled();
}

void TfrmThemesDeletePointsFrameView::UpdateEnabled()
{
    cbProfiles->setEnabled(cbProfile->isChecked());
    cbRegions->setEnabled(cbRegion->isChecked());
    rbInside->setEnabled(cbRegion->isChecked());
    rbOutside->setEnabled(cbRegion->isChecked());
}

// An empty string means no constraint by profile; RegionCons follows the same rule for the region.
QString TfrmThemesDeletePointsFrameView::ProfileCons() const
{
    return cbProfile->isChecked() ? cbProfiles->currentText() : QString();
}

QString TfrmThemesDeletePointsFrameView::RegionCons() const
{
    return cbRegion->isChecked() ? cbRegions->currentText() : QString();
}

// Has a meaning only together with a name from RegionCons, since the radio buttons keep their
// state while the region box is unticked.
bool TfrmThemesDeletePointsFrameView::DeleteInsideRegion() const
{
    return rbInside->isChecked();
}
