#pragma once
// The editor form of a map object: its name, how cameras and light sources
// appear on the map and what a click on the map does to the current camera,
// the background colour and the scale bar. Not modal; frees itself when
// closed. OK and Apply store, Close leaves the map as it is.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class TekKvMap;

class TfKvMapEditorProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvMapEditorProperties(TekKvMap *AKvMap, QWidget *AOwner = nullptr);
    ~TfKvMapEditorProperties() override;

    QLineEdit *leName = nullptr;
    QDoubleSpinBox *seCamerasScale = nullptr;
    QCheckBox *cbCamerasMoveOnClick = nullptr;
    QCheckBox *cbCamerasAnimate = nullptr;
    QCheckBox *cbCamerasVisible = nullptr;
    QDoubleSpinBox *seLightSourcesScale = nullptr;
    QCheckBox *cbLightSourcesVisible = nullptr;
    QCheckBox *cbShowScale = nullptr;
    QPushButton *bBackColor = nullptr;
    QFrame *pBackColor = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;

    void InitControls();
    void ReadControls();
    QColor BackColor() const;
    void SetBackColor(const QColor &AColor);

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void EnableControls();
    void bBackColorClick();

    TekKvMap *FKvMap;
    bool FInitializing = false;
    bool FCaptionsShown = false;
};

// The map's editor form, parented to its map window.
TfKvMapEditorProperties *CreateMapEditorProperties(TekKvMap *AKvMap);
