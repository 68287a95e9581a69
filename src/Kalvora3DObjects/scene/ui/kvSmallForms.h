#pragma once
// Small forms other parts of the program open: the statistics of a point
// list ("XYZ Statistics"), the value slider settings ("Slider Settings"), the
// multi-fill blend settings ("Multi Blend Settings") and the snap settings
// frame ("Snap Settings").
#include "kvObjectInterfaces.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <vector>

class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TqmCoords;
class TqmCustomChart;

// ---------------------------------------------------------------- statistics

// The frequency table of a value list: bins of equal width starting at the
// minimum; every value is counted once (the maximum in the last bin).
struct TKvHistogram
{
    double BinWidth = 0;
    std::vector<double> Centers; // middle of each bin
    std::vector<int> Counts;     // values per bin
    std::vector<int> Cumulative; // running total of Counts
};

// Bin width 3.5 x standard deviation / n^(1/3); as many bins as needed to reach
// the maximum. No values: no bins. No spread (one value, or all equal): one
// bin at the value holding every value.
TKvHistogram ComputeHistogram(const std::vector<double> &AValues, double AMin, double AMax, double AStdDev);

// Number text in the general form with 8 significant digits, program-wide separator.
QString FloatToStrGeneral8(double AValue);

class TfKalvoraStatisticsCoords : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraStatisticsCoords(QWidget *parent = nullptr);
    ~TfKalvoraStatisticsCoords() override;

    // The points (not owned); set before showing.
    TqmCoords *Coords() const { return FCoords; }
    void SetCoords(TqmCoords *AValue) { FCoords = AValue; }

    double DataSum() const { return FDataSum; }
    double DataMin() const { return FDataMin; }
    double DataMax() const { return FDataMax; }
    double DataMean() const { return FDataMean; }
    double DataStdDev() const { return FDataStdDev; }
    double DataSampVar() const { return FDataSampVar; }
    const TKvHistogram &Histogram() const { return FHistogram; }

    // Computes the figures and fills the three pages (done once, on the first show).
    void FillForm();
    // Redraws the scatter plot for the checked radio button.
    void DrawScatter();
    // Print preview of the chart of the page shown.
    void PrintChart();

    QTabWidget *pcPages;
    QPlainTextEdit *mSummary;
    TqmCustomChart *chFrequency, *chScatter;
    QRadioButton *rbXY, *rbXVal, *rbYVal, *rbZVal;
    QPushButton *bClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void DrawHistogram();

    TqmCoords *FCoords = nullptr;
    bool FFilled = false;
    double FDataSum = 0, FDataMin = 0, FDataMax = 0, FDataMean = 0, FDataStdDev = 0, FDataSampVar = 0;
    TKvHistogram FHistogram;
};

// ---------------------------------------------------------------- value slider

class TFrmKalvoraValueSliderFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmKalvoraValueSliderFrame(QWidget *parent = nullptr);

    void Initialize(int AMin, int AMax, double AIncrement);
    // The slider limits rounded to whole numbers, the increment as entered.
    void GetValues(int &AMin, int &AMax, double &AIncrement) const;

    QGroupBox *gbSettings;
    QDoubleSpinBox *seMax, *seMin, *seInc;
};

class TfrmKalvoraValueSliderForm : public QDialog
{
    Q_OBJECT
public:
    TfrmKalvoraValueSliderForm(QWidget *AOwner, int AMin, int AMax, double AIncrement);
    ~TfrmKalvoraValueSliderForm() override;

    int Min() const { return FMin; }
    int Max() const { return FMax; }
    double Increment() const { return FIncrement; }

    TFrmKalvoraValueSliderFrame *Frame;
    QPushButton *bOK, *bCancel;

public slots:
    void bOKClick();

private:
    int FMin = 0;
    int FMax = 0;
    double FIncrement = 0;
};

// ---------------------------------------------------------------- multi blend

class TTFrmMultiBlendSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TTFrmMultiBlendSettings(QWidget *parent = nullptr);

    // Sample factor (truncated), block size and buffer percentage.
    void GetSettings(int &ASampleFactor, double &ABlock, double &ABufferPercentage) const;

    QDoubleSpinBox *seBlock, *seBuffer;
    QSpinBox *seFactor;
    QPushButton *bOK;
};

// ---------------------------------------------------------------- snap settings

class TfrInterpretationSettings : public QWidget
{
    Q_OBJECT
public:
    explicit TfrInterpretationSettings(QWidget *parent = nullptr);

    // The object whose snap settings are shown (not owned; it outlives the frame).
    IekKvSnappable *Dataset() const { return FDataset; }

    // Keeps the object and shows its snap settings.
    void InitControls(IekKvSnappable *ADataset);
    // Writes both entries back to the object kept (nothing without one).
    void ReadControls();
    // The two entries, without touching any object.
    void ReadSettings(double &ASnapSTD, QString &ASnapPrefix) const;

    QGroupBox *gbSnap;
    QDoubleSpinBox *seSnapSTD;
    QLineEdit *leSnapPrefix;

private:
    IekKvSnappable *FDataset = nullptr;
};
