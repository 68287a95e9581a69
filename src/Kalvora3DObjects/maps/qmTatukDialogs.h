#pragma once
// The coordinate-system choices of the map window and of the dialogs that ask
// for an EPSG code.
#include "kvGis.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QWidget;

// "Coordinate System": the EPSG codes PROJ knows, each with its name; the
// filter narrows the list by code or by words of the name, and a code may
// be typed as well.
class TfEpsgSelectDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TfEpsgSelectDialog(QWidget *AParent = nullptr, int AInitial = 0);
    int Code() const;
    void SetCode(int ACode);
    void SetFilter(const QString &AText);
    // The rows shown (code and name), for the caller's checks.
    int VisibleCount() const;

    QLineEdit *eFilter;
    QTreeWidget *lvCodes;
    QSpinBox *seCode;
    QLabel *lName;

private:
    void ApplyFilter();
    void CodeChanged();
    bool FSyncing = false;
};

class TTatukUtils
{
public:
    // Asks for a coordinate system; its EPSG code, 0 when cancelled.
    static int Tatuk_SelectCS_Epsg(QWidget *AParent = nullptr, int AInitial = 0);
};

// Asks for the viewer's coordinate system and sets it. Layers without a system
// of their own may take it too (a Yes/No question lists them). Result: 0
// cancelled, 1 projected, 2 geographic, 3 other (unknown to PROJ).
int Tatuk_SelectCS_Viewer(TkvGisViewer *AViewer, QWidget *AParent = nullptr);
