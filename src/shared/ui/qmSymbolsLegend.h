/*
 * Declares two widgets that each work on a TqmSymbolsChart: the legend window exposes one as a
 * member, and the settings dialog is handed one through SetSymbolsChart. Each widget keeps a
 * TqmRegistry object of its own. A single handler can take part in closing the legend.
 */
#pragma once
// Legend window of a symbol list (always on top, one line per symbol) and the
// dialog that chooses which parts of a symbol make up each line.
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class QPushButton;
class QScrollArea;
class TqmRegistry;
class TqmSymbols;
class TqmSymbolsChart;

class TfSymbolsLegend : public QWidget
{
    Q_OBJECT
public:
    // The action is passed by reference, so the handler answers by changing it.
    enum class TCloseAction { caNone, caHide, caFree, caMinimize };
    using TCloseEvent = std::function<void(QObject *sender, TCloseAction &action)>;

    // The window frees itself when closed.
    explicit TfSymbolsLegend(QWidget *AOwner = nullptr);
    // Defined out of line because unique_ptr needs the complete TqmRegistry type to delete it, and
    // this header only declares its name.
    ~TfSymbolsLegend() override;

    TqmSymbols *Symbols() const;
    void SetSymbols(TqmSymbols *ASymbols);
    void UpdateLegend();
    // Replaces the earlier handler: there is one slot, not a list.
    void SetOnBeforeClose(TCloseEvent AValue) { FOnBeforeClose = std::move(AValue); }

    QString SettingsKey() const;
    void ReadLegendFields();
    void WriteLegendFields();

    QScrollArea *ScrollBox = nullptr;
    TqmSymbolsChart *cSymbolsChart = nullptr;
    QMenu *PopupMenu = nullptr;

    void ExportClick();
    void PrintClick();
    void SettingsClick();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    TCloseEvent FOnBeforeClose;
};

class TfSymbolsLegendSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfSymbolsLegendSettings(QWidget *AOwner = nullptr);
    ~TfSymbolsLegendSettings() override;

    TqmSymbolsChart *SymbolsChart() const { return FSymbolsChart; }
    // Only stores the pointer; the check boxes are not refreshed here.
    void SetSymbolsChart(TqmSymbolsChart *AValue) { FSymbolsChart = AValue; }

    QCheckBox *cbValue = nullptr;
    QCheckBox *cbCode = nullptr;
    QCheckBox *cbText = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;

    void ShowFields();
    void bApplyClick();
    void bOKClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    std::unique_ptr<TqmRegistry> FRegistry;
    TqmSymbolsChart *FSymbolsChart = nullptr;
};
