#pragma once
// The "Export to Files" wizard: the view (a modal page wizard to pick the
// output folder, the area, and the surfaces, 3D grids and point objects with
// a format for each kind) and the controller that makes the model, hands its
// lists to the view and connects the view's export slots to the model.
#include "kvFileExportModel.h"

#include <QDialog>

#include <functional>

#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TekKalvoraManager;
class TekWizardControl;
class TfrKalvoraExtent;

class TfFileExportView : public QDialog
{
    Q_OBJECT
public:
    TfFileExportView(QWidget *AOwner, const TFileExportLines &AGrids2D, const TFileExportLines &AGrids3D,
                     const TFileExportLines &APoints);
    ~TfFileExportView() override;

    // The export slots; an empty slot exports nothing of that kind.
    TExportGridsCallBack OnExport2DGrids;
    TExportGridsCallBack OnExport3DGrids;
    TExportPointsCallBack OnExportPoints;

    enum TPage { pgWelcome, pgOutputFolder, pgArea, pg2DGrids, pg3DGrids, pgPoints, pgFinish };

    TekWizardControl *Wizard = nullptr;
    QPlainTextEdit *mWelcome = nullptr;
    QLineEdit *eOutputFolder = nullptr;
    QToolButton *bBrowseFolder = nullptr;
    QRadioButton *rbSceneExtent = nullptr;
    QRadioButton *rbOtherExtent = nullptr;
    TfrKalvoraExtent *frExtent = nullptr;
    QComboBox *cbGrid2DFormat = nullptr;
    QListWidget *clGrids2D = nullptr;
    QComboBox *cbGrid3DFormat = nullptr;
    QListWidget *clGrids3D = nullptr;
    QComboBox *cbPointFormat = nullptr;
    QListWidget *clPoints = nullptr;
    QListWidget *lbStatus = nullptr;
    QPushButton *bOpenTargetFolder = nullptr;
    QPushButton *bCheckAll = nullptr;
    QPushButton *bUncheckAll = nullptr;
    // The wizard control's own "To &Start Page", "To &Last Page" and "&Help".
    QPushButton *bToStart = nullptr;
    QPushButton *bToLast = nullptr;
    QPushButton *bHelp = nullptr;

    TGridExportFileFormat Grid2DFormat() const;
    TGridExportFileFormat Grid3DFormat() const;
    TPointExportFileFormat PointFormat() const;
    // The checked lines of a list, in list order.
    TFileExportLines CheckedLines(const QListWidget *AList) const;

    void FinishClick();
    // Every closing asks "Close the Export to Files wizard?"; closes only on Yes.
    void done(int AResult) override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    void ActivePageChanged(int APage);
    bool OutputFolderNext();
    void Status(const QString &ALine);
    void CheckAll(bool AChecked);
    QListWidget *PageList(int APage) const;
    bool AskClose();

    TFileExportLines FLines2D, FLines3D, FLinesPoints;
    bool FClosing = false;
};

class TFileExportController
{
public:
    // Raises "KalvoraManager not assigned" without an object manager.
    TFileExportController(QWidget *AOwner, TekKalvoraManager *AKalvoraManager);
    ~TFileExportController();
    TFileExportController(const TFileExportController &) = delete;
    TFileExportController &operator=(const TFileExportController &) = delete;

    TFileExportModel *Model() const { return FModel.get(); }
    TfFileExportView *View() const { return FView.get(); }
    int ShowModal();

private:
    std::unique_ptr<TFileExportModel> FModel;
    std::unique_ptr<TfFileExportView> FView;
};
