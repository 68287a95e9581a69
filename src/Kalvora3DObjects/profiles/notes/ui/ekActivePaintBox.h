#pragma once
// The notes drawing surface: an ordered list of drawing objects over the
// picture of a profile chart (object 0, the background), drawn, selected,
// moved and resized with the mouse, and rendered into the result picture.
#include "ekAnnotationPaintObjs.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <functional>

class QMenu;

enum tMode { tmBrowse = 0, tmPaint = 1 };
enum tMouseMode { mmNone, mmPosit, mmSize };

// Paints one object with its corners shifted by the offsets.
void PaintObjectXY(QPainter &APainter, const tPaintObject &AObject, int AOffsetX = 0, int AOffsetY = 0);
// The font of a text object.
QFont PaintObjectFont(const tPaintObject &AObject);
// Text objects: the second corner follows the text's size in its font.
void UpdateTextExtent(tPaintObject &AObject);

class tActivePaintBox : public QWidget
{
    Q_OBJECT
public:
    explicit tActivePaintBox(QWidget *AParent = nullptr);

    TActivePaintObjects &Data() { return FData; }
    std::vector<std::unique_ptr<tPaintObject>> &Objects() { return FData.Objects(); }
    tMode Mode() const { return FMode; }
    void SetMode(tMode AMode);
    tPaintTyp NewTyp = ptRect;
    bool BackToBrowse = true;
    bool Readonly = false;
    bool ShowLines() const { return FData.ShowLines(); }
    void SetShowLines(bool AValue);
    tPaintObject *SelectedObj() const { return FSelected; }
    void SetSelectedObj(tPaintObject *AObject);
    QMenu *ItemPopupMenu = nullptr;
    // The font given to new text objects.
    QFont NewFont = QFont(QStringLiteral("Arial"), 10);

    std::function<void()> OnChangeMode;
    std::function<void(tPaintObject *)> OnSelectedItem;
    std::function<void(tPaintObject *)> OnNewPaint;
    std::function<void(int, int, int, int)> OnObjPosition;
    std::function<void()> OnChangeDraw;
    std::function<void(int, int)> OnMouseAt;

    // The chart picture as object 0, the back colour white, the list otherwise empty.
    void SetupBackground(const QImage &AProfileBitmap, int APixelWidth, int APixelHeight);
    // Object 0 removed, the other objects rendered on the back colour.
    QImage CreateResultBitmap();
    // Every object but the selection marks, on the back colour.
    QImage SaveToBmp() const;
    void DeleteSelected();
    void SelBringToFront();
    void SelSendToBack();
    // The extension becomes ".apo"; returns the name written.
    QString SaveToFile(const QString &AFile);
    void LoadFromFile(const QString &AFile);

    // Topmost object under the point (the background never); nullptr when none.
    tPaintObject *HitTest(const QPoint &APoint) const;
    // The handle of the selected object under the point; -1 when none.
    int HandleAt(const QPoint &APoint) const;

    // ---- the mouse, as the widget's events call them ----
    void DoMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, const QPoint &APoint);
    void DoMouseMove(Qt::KeyboardModifiers AShift, const QPoint &APoint);
    void DoMouseUp(Qt::KeyboardModifiers AShift, const QPoint &APoint);

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    void PaintAll(QPainter &APainter, bool AMarks) const;
    void PaintGuides(QPainter &APainter, const QRect &ABox) const;
    QPoint Constrained(const QPoint &AFrom, const QPoint &ATo, Qt::KeyboardModifiers AShift, bool ALine) const;
    void ReportPosition();

    TActivePaintObjects FData;
    tMode FMode = tmBrowse;
    tPaintObject *FSelected = nullptr;
    tMouseMode FMouseMode = mmNone;
    int FHandle = -1;
    bool FButtonDown = false;
    QPoint FStart, FLast;
    bool FRubber = false;
    QImage FProfileBitmap;
};
