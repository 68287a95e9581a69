#pragma once
// "ODV Data Chart Settings": what the data chart of a 1D model shows.
#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class TekKvODVDataChart;

class TfKvODVChartSettingsEditor : public QDialog
{
public:
    explicit TfKvODVChartSettingsEditor(QWidget *AOwner = nullptr);
    ~TfKvODVChartSettingsEditor() override;

    TekKvODVDataChart *ODVDataChart() const { return FChart; }
    void SetODVDataChart(TekKvODVDataChart *AValue) { FChart = AValue; }
    // Fired after the settings are written.
    std::function<void()> OnApply;

    void ShowSettings();
    void ApplySettings();
    // Opens the "Axis Settings Editor" on the chart's axis settings.
    void bAxesSettingsClick();

    QCheckBox *cbMeasured = nullptr;
    QCheckBox *cbForward = nullptr;
    QCheckBox *cbErrors = nullptr;
    QCheckBox *cbProportional = nullptr;
    QPushButton *bAxesSettings = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;
    QPushButton *bOK = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void UpdateErrors();
    TekKvODVDataChart *FChart = nullptr;
};
