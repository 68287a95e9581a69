#pragma once
// Small stay-on-top window showing one colour scale as an upright bar. While
// it is shown it holds the scale's update handler, so every change of the
// scale redraws it at once. The window frees itself when closed.
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TqmColorBar;
class TqmColorScale;
class TqmRegistry;

class TfColorScaleLegend : public QWidget
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *sender)>;

    explicit TfColorScaleLegend(QWidget *AOwner = nullptr);
    ~TfColorScaleLegend() override;

    TqmColorScale *ColorScale() const;
    void SetColorScale(TqmColorScale *AScale);
    TqmColorBar *ColorBar() const { return FColorBar; }
    const TNotifyEvent &OnBeforeClose() const { return FOnBeforeClose; }
    void SetOnBeforeClose(TNotifyEvent AHandler) { FOnBeforeClose = std::move(AHandler); }

    // "\" + program file name without extension + "\" + the form's name.
    QString GetRegistryKeyName() const;

    QMenu *pumChart = nullptr;
    QAction *aExport = nullptr;
    QAction *aPrint = nullptr;
    QAction *aChartEdit = nullptr;
    QAction *aShowHideScaleName = nullptr;

    void ColorScaleUpdated();
    void aExportExecute();
    void aPrintExecute();
    void aChartEditExecute();
    void aShowHideScaleNameExecute();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    TqmColorBar *FColorBar = nullptr;
    TNotifyEvent FOnBeforeClose;
};
