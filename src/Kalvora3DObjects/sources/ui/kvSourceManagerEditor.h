#pragma once
// "Source Manager": the project's data sources in a grid, filtered by type;
// sources are located (added), edited and deleted here, their online state
// re-checked and relative paths made permanent. In manager mode
// (ShowCloseButton) it only browses; in select mode the caller reads Source
// after OK.
//
// While the dialog is open the sources answer their online state from what
// they last found (the online-check setting is off for the sources);
// "Update Online" checks them all once, the server sources in parallel.
#include "kvSource.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QTableWidget;

class TfKalvoraSourceManagerEditor : public QDialog
{
    Q_OBJECT
public:
    // AManager: the sources shown (default: the program's source manager).
    explicit TfKalvoraSourceManagerEditor(TekKalvoraSourceManager *AManager = nullptr, QWidget *parent = nullptr);
    ~TfKalvoraSourceManagerEditor() override;

    const TekKvSourceTypeSet &SourceTypeSet() const { return FSourceTypeSet; }
    void SetSourceTypeSet(const TekKvSourceTypeSet &ASet) { FSourceTypeSet = ASet; }
    const TekKvSourceSubTypeSet &SourceSubTypeSet() const { return FSourceSubTypeSet; }
    void SetSourceSubTypeSet(const TekKvSourceSubTypeSet &ASet) { FSourceSubTypeSet = ASet; }
    // The kind of the dataset a source is chosen for (dstNone: none); a
    // cloud source located here serves that kind of data.
    TekKvDatasetType DatasetType() const { return FDatasetType; }
    void SetDatasetType(TekKvDatasetType AType) { FDatasetType = AType; }
    QString PreSelectName() const { return FPreSelectName; }
    void SetPreSelectName(const QString &AName) { FPreSelectName = AName; }
    bool ShowCloseButton() const { return FShowCloseButton; }
    // True: OK is hidden and Cancel reads "Close".
    void SetShowCloseButton(bool AValue);

    // Several rows may be chosen (select mode); GetSources reads them.
    bool AllowMultiSelect() const { return FAllowMultiSelect; }
    void SetAllowMultiSelect(bool AValue);

    // The source of the current row; nullptr when no data row is current.
    TekKvSource *Source() const;
    // Fills AList with the sources of all selected rows, in row order (with
    // one row allowed: the current row's source).
    void GetSources(QList<TekKvSource *> &AList) const;
    QString SourceName() const;

    // The type the filter list shows (stNone: all types).
    TekKvSourceType Filter() const { return FSourceType; }
    void SetFilter(TekKvSourceType AType);
    // The types the filter list offers after "(All Types)", in its order.
    QList<TekKvSourceType> FilterTypes() const;

    void FillSourcesGrid();
    void UpdateActions();
    // Makes the row of a source current (nothing when it is not listed).
    void SelectSource(const TekKvSource *ASource);

    QComboBox *cboSourceType;
    QTableWidget *sgSources;
    QPushButton *bLocate, *bUpdateOnline, *bActions, *bOK, *bCancel;
    QMenu *pmActions;
    QAction *aEdit, *aDelete, *aDeleteAllUnused, *aMakePermanent, *aLocateSource;
    QAction *aDeleteWithDatasetsAndObjects, *aUsedBy, *aMoveUp, *aMoveDown, *aCreateSource, *aConvertToSpatiaLite;

    enum Column { colNo, colType, colSubType, colUsed, colOnline, colSource, colCount };

public slots:
    void aEditExecute();
    void aDeleteExecute();
    void aDeleteAllUnusedExecute();
    void aMakePermanentExecute();
    void aLocateSourceExecute();
    void bUpdateOnlineClick();
    void aDeleteWithDatasetsAndObjectsExecute();
    void aUsedByExecute();
    void aMoveExecute(int AStep);
    void aCreateSourceExecute();
    void aConvertToSpatiaLiteExecute();
    void bOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillFilterList();
    bool Listed(TekKvSource *ASource) const;
    // The location of a new source of the filter type (file dialogs); false
    // when the user gave none.
    bool SelectNewSourceLocation(QString &ALocation, TekKvSourceSubType &ASubType);
    TekKvSource *LocateSource();

    TekKalvoraSourceManager *FManager;
    TekKvSourceTypeSet FSourceTypeSet;
    TekKvSourceSubTypeSet FSourceSubTypeSet;
    QString FPreSelectName;
    TekKvDatasetType FDatasetType = TekKvDatasetType::dstNone;
    bool FShowCloseButton = false;
    bool FAllowMultiSelect = false;
    TekKvSourceType FSourceType = TekKvSourceType::stNone;
    bool FShown = false;
    std::function<bool()> FSavedCheckOnline;
};

// Installs the source dialogs: the Source Manager of the source manager and
// the edit dialog of every source class this program has. Programs call it
// once at start-up.
void InstallSourceDialogs();

// The icon of a source type in the Source Manager's first column (a null
// pixmap for the types that have none).
QPixmap SourceTypeIcon(TekKvSourceType AType);
