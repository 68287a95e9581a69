#pragma once
// The probe-log forms of the toolbox: the well editor of an INF or NFO probe
// log, and the import of probe logs into a borehole and a geophysics database.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class QAction;
class TSqlConnection;
class TekProbeLogImport;

// "GeoProbe INF File" / "GeoProbe NFO File": the probe log's files and its well data.
class TfToolboxProbeEditor : public QDialog
{
    Q_OBJECT
public:
    TfToolboxProbeEditor(TekToolboxItemProbe *AItem, QWidget *AParent = nullptr);
    ~TfToolboxProbeEditor() override;
    QLineEdit *eFileName = nullptr, *eBoreholeID = nullptr, *eBoreholeName = nullptr;
    QDoubleSpinBox *eX = nullptr, *eY = nullptr, *eElevation = nullptr;
    // The panes of the files, in order (INF: .inf, .dat, .gas; NFO: .nfo, .mip).
    QList<QPlainTextEdit *> Panes;
    void OKClick();

private:
    TekToolboxItemProbe *FItem;
};

class TfToolboxINFEditor : public TfToolboxProbeEditor
{
    Q_OBJECT
public:
    explicit TfToolboxINFEditor(TekToolboxItemINF *AItem, QWidget *AParent = nullptr)
        : TfToolboxProbeEditor(AItem, AParent)
    {
    }
};

class TfToolboxNFOEditor : public TfToolboxProbeEditor
{
    Q_OBJECT
public:
    explicit TfToolboxNFOEditor(TekToolboxItemNFO *AItem, QWidget *AParent = nullptr)
        : TfToolboxProbeEditor(AItem, AParent)
    {
    }
};

// "Import GeoProbe Data": the probe logs of ItemsINF (or ItemsNFO) into the
// borehole ("Jupiter") and log ("Gerda") databases, each a file or a server
// address.
class TfKalvoraToolBoxProbeImport : public QDialog
{
    Q_OBJECT
public:
    TfKalvoraToolBoxProbeImport(bool ANfo, QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxProbeImport() override;

    // The items to import (not owning), filled by the caller before exec().
    TekToolboxItems Items{false};

    QTableWidget *sgItems = nullptr;
    QLineEdit *eJupiterPath = nullptr, *eGerdaPath = nullptr, *eProjectName = nullptr, *eProjectNote = nullptr;
    QComboBox *cbProjectIdent = nullptr;
    QPushButton *bImport = nullptr, *bCancel = nullptr;
    QAction *aEdit = nullptr;

    int exec() override;
    void ImportClick();
    void RefillGrid();
    void RefreshProjects();
    void RefreshProjectText();

private:
    void UpdateEdit();
    void OpenDatabases();
    void CloseDatabases();
    bool Validate();

    bool FNfo;
    std::unique_ptr<TSqlConnection> FJupiter, FGerda;
    QTimer *FTimer = nullptr;
};

class TfKalvoraToolBoxINFImport : public TfKalvoraToolBoxProbeImport
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxINFImport(QWidget *AParent = nullptr) : TfKalvoraToolBoxProbeImport(false, AParent) {}
};

class TfKalvoraToolBoxNFOImport : public TfKalvoraToolBoxProbeImport
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxNFOImport(QWidget *AParent = nullptr) : TfKalvoraToolBoxProbeImport(true, AParent) {}
};
