/*
 * Collects the input of a clustering run and hands it over in one TClusterParams. The constructor
 * builds both tab pages, fills the lists from TObjHandlingUtils and then reads the stored
 * settings, which the destructor writes back. UpdateEnabledStates derives what can be edited from
 * the checked buttons and the map list. A run goes from a button to StartClustering, which asks
 * CheckLayerRange first and then calls the callback given at construction.
 */
#include "ekThemesClusterView.h"
#include "qmHelp.h"

#include "ekThemeFacade.h"
#include "ekThemeNeeds.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The spin box has no parent yet; the layout it is added to gives it one, and with that an owner.
QSpinBox *ClusterSpin(const char *AName, int AMin, int AMax, int AValue)
{
    auto *s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(AName));
    // The range has to come before the value: a new QSpinBox ends at 99, so the 100 of
    // seIterations would be cut to 99.
    s->setRange(AMin, AMax);
    s->setValue(AValue);
    return s;
}

} // namespace

TfrmThemesClusterView::TfrmThemesClusterView(QWidget *AOwner, TOnExecuteClustering AOnExecuteClustering)
    : QDialog(AOwner), FOnExecuteClustering(std::move(AOnExecuteClustering))
{
    SetHelpContext(this, 20025);
    setObjectName(QStringLiteral("frmThemesClusterView"));
    setWindowTitle(QStringLiteral("Cluster 1D Models"));
    auto *root = new QVBoxLayout(this);
    root->addWidget(ThemeNeedLabel(TThemeNeed::Cluster));
    Pages = new QTabWidget;
    root->addWidget(Pages);

    auto *standard = new QWidget;
    auto *sf = new QFormLayout(standard);
    cbModels = new QComboBox;
    cbModels->setObjectName(QStringLiteral("cbModels"));
    sf->addRow(QStringLiteral("Models"), cbModels);
    seClusters = ClusterSpin("seClusters", 2, 1000000, 4);
    sf->addRow(QStringLiteral("Number of Clusters"), seClusters);
    auto *attributes = new QGroupBox(QStringLiteral("Attributes"));
    auto *al = new QVBoxLayout(attributes);
    rbAllLayers = new QRadioButton(QStringLiteral("All Layers"));
    rbAllLayers->setObjectName(QStringLiteral("rbAllLayers"));
    rbLayerRange = new QRadioButton(QStringLiteral("Layer Range (both incl.)"));
    rbLayerRange->setObjectName(QStringLiteral("rbLayerRange"));
    // Both radio buttons end up in the same group box, so Qt keeps them exclusive. This choice is
    // made before the signals are connected and is applied by the UpdateEnabledStates call at the
    // end.
    rbAllLayers->setChecked(true);
    al->addWidget(rbAllLayers);
    al->addWidget(rbLayerRange);
    auto *range = new QHBoxLayout;
    lFrom = new QLabel(QStringLiteral("From "));
    seFrom = ClusterSpin("seFrom", 1, 1000000, 1);
    lTo = new QLabel(QStringLiteral("to"));
    seTo = ClusterSpin("seTo", 1, 1000000, 1);
    for (QWidget *w : std::initializer_list<QWidget *>{lFrom, seFrom, lTo, seTo})
        range->addWidget(w);
    range->addWidget(new QLabel(QStringLiteral(" (1 is The Topmost Layer)")));
    al->addLayout(range);
    sf->addRow(attributes);
    cbRegion = new QComboBox;
    cbRegion->setObjectName(QStringLiteral("cbRegion"));
    sf->addRow(QStringLiteral("Region"), cbRegion);
    chMap = new QCheckBox(QStringLiteral("Map"));
    chMap->setObjectName(QStringLiteral("chMap"));
    cbMap = new QComboBox;
    cbMap->setObjectName(QStringLiteral("cbMap"));
    sf->addRow(chMap, cbMap);
    Pages->addTab(standard, QStringLiteral("Standard"));

    auto *advanced = new QWidget;
    auto *af = new QFormLayout(advanced);
    seIterations = ClusterSpin("seIterations", 2, 10000, 100);
    af->addRow(QStringLiteral("Number of Iterations"), seIterations);
    chRandomize = new QCheckBox(QStringLiteral("Randomize Start Models"));
    chRandomize->setObjectName(QStringLiteral("chRandomize"));
    chRandomize->setChecked(true);
    chLogarithmic = new QCheckBox(QStringLiteral("Use Logarithmic Values"));
    chLogarithmic->setObjectName(QStringLiteral("chLogarithmic"));
    chLogarithmic->setChecked(true);
    chkWriteResultFile = new QCheckBox(QStringLiteral("Write Results to CSV Files"));
    chkWriteResultFile->setObjectName(QStringLiteral("chkWriteResultFile"));
    af->addRow(chRandomize);
    af->addRow(chLogarithmic);
    af->addRow(chkWriteResultFile);
    Pages->addTab(advanced, QStringLiteral("Advanced"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bCluster = new QPushButton(QStringLiteral("Cluster"));
    bCluster->setObjectName(QStringLiteral("bCluster"));
    bClusterClose = new QPushButton(QStringLiteral("Cluster and Close"));
    bClusterClose->setObjectName(QStringLiteral("bClusterClose"));
    buttons->addWidget(bCluster);
    buttons->addWidget(bClusterClose);
    root->addLayout(buttons);

    TObjectList list;
    TObjHandlingUtils::FillODVList(list, true);
    cbModels->addItems(list.Names);
    ThemeChooseSelected(TThemeNeed::Cluster, cbModels);
    // The entry for no region has to stay at index 0, as StartClustering tests the index and not
    // the text.
    cbRegion->addItem(QStringLiteral("(none)"));
    TObjHandlingUtils::FillRegionList(list);
    cbRegion->addItems(list.Names);
    TObjHandlingUtils::FillMapList(list);
    cbMap->addItems(list.Names);
    // Adding to a map is the default as soon as there is one to add to.
    chMap->setChecked(cbMap->count() > 0);

    // One click toggles both radio buttons and so runs UpdateEnabledStates twice; it only reads
    // the current state, so the second pass changes nothing.
    connect(rbAllLayers, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
    connect(rbLayerRange, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
    connect(chMap, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
    connect(bCluster, &QPushButton::clicked, this, [this] { StartClustering(); });
    connect(bClusterClose, &QPushButton::clicked, this, [this] {
        StartClustering();
        accept();
    });
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        // The number of clusters is stored as a double, with the current value (4) as default when
        // nothing is stored. The spin box limits what comes back: a stored 1 becomes 2.
        seClusters->setValue(int(reg->GetValue(this, QStringLiteral("seClusters"), double(seClusters->value()))));
    }
    Pages->setCurrentIndex(0);
    UpdateEnabledStates();
}

// The controls can still be read here, because Qt deletes the child widgets only later, in the
// base class destructor.
TfrmThemesClusterView::~TfrmThemesClusterView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, QStringLiteral("seClusters"), double(seClusters->value()));
    }
}

void TfrmThemesClusterView::UpdateEnabledStates()
{
    const bool range = rbLayerRange->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lFrom, lTo, seFrom, seTo})
        w->setEnabled(range);
    chMap->setEnabled(cbMap->count() > 0);
    // Unchecking emits toggled and enters this method a second time; that call finds the box
    // already unchecked and ends. With no map in the list the box is thus off as well as disabled,
    // and StartClustering passes an empty map name.
    if (cbMap->count() == 0)
        chMap->setChecked(false);
    cbMap->setEnabled(chMap->isChecked());
}

// Tells whether the layer range can be used, and otherwise shows a message and puts the focus on
// the field to change. With "All Layers" the two numbers are not looked at.
bool TfrmThemesClusterView::CheckLayerRange()
{
    if (!rbLayerRange->isChecked())
        return true;
    const int n = TObjHandlingUtils::GetLayerNo(cbModels->currentText());
    // Equal ends pass, so 3 to 3 is accepted while 5 to 3 is refused.
    if (seTo->value() < seFrom->value()) {
        AskUser(QStringLiteral("Layer from must be less than layer to"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        seFrom->setFocus();
        return false;
    }
    // Only the upper end is compared with the layer count: seFrom is at least 1 by its range and
    // at most seTo by the test above. With 19 layers, 1 to 19 passes and 1 to 20 is refused.
    if (n < seTo->value()) {
        AskUser(QStringLiteral("Layer to must be less than the number of layers in the models, i.e. ")
                    + QString::number(n),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        seTo->setFocus();
        return false;
    }
    return true;
}

bool TfrmThemesClusterView::StartClustering()
{
    if (!CheckLayerRange())
        return false;
    TClusterParams p;
    // An empty name stands for no map, and in the same way for no region below.
    p.AMap = chMap->isChecked() ? cbMap->currentText() : QString();
    p.AModels = cbModels->currentText();
    p.AFenceRegion = cbRegion->currentIndex() > 0 ? cbRegion->currentText() : QString();
    p.ANoClusters = seClusters->value();
    p.AMaxIterations = seIterations->value();
    // Both ends are copied even when all layers are used and the range was not checked;
    // AUseAllLayers tells the receiver which setting counts.
    p.AFromLayer = seFrom->value();
    p.AToLayer = seTo->value();
    p.Alog = chLogarithmic->isChecked();
    p.ARandomize = chRandomize->isChecked();
    p.AUseAllLayers = rbAllLayers->isChecked();
    p.WriteResultCSV = chkWriteResultFile->isChecked();
    // Calling an empty std::function would throw, so without a callback nothing is run and the
    // result is still true.
    if (FOnExecuteClustering)
        FOnExecuteClustering(p);
    return true;
}
