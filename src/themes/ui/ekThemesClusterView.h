#pragma once
// The "Cluster 1D Models" dialog: the models object, the number of clusters,
// the layers used as attributes, an optional region and map, and on its
// "Advanced" page the passes, random starts, logarithms and the CSV export.
// It stays open after "Cluster"; "Cluster and Close" closes it.
#include "ekThemesClusterModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TfrmThemesClusterView : public QDialog
{
    Q_OBJECT
public:
    TfrmThemesClusterView(QWidget *AOwner, TOnExecuteClustering AOnExecuteClustering);
    ~TfrmThemesClusterView() override;

    // The layer range check and the run; false when the check refused it.
    bool StartClustering();

    QTabWidget *Pages = nullptr;
    QComboBox *cbModels = nullptr;
    QSpinBox *seClusters = nullptr;
    QRadioButton *rbAllLayers = nullptr;
    QRadioButton *rbLayerRange = nullptr;
    QLabel *lFrom = nullptr;
    QLabel *lTo = nullptr;
    QSpinBox *seFrom = nullptr;
    QSpinBox *seTo = nullptr;
    QComboBox *cbRegion = nullptr;
    QCheckBox *chMap = nullptr;
    QComboBox *cbMap = nullptr;
    QSpinBox *seIterations = nullptr;
    QCheckBox *chRandomize = nullptr;
    QCheckBox *chLogarithmic = nullptr;
    QCheckBox *chkWriteResultFile = nullptr;
    QPushButton *bCluster = nullptr;
    QPushButton *bClusterClose = nullptr;

private:
    void UpdateEnabledStates();
    bool CheckLayerRange();

    TOnExecuteClustering FOnExecuteClustering;
};
