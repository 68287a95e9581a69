#pragma once
// "Simple Objects": the editor of a simple-objects object, the only place
// where its root and its geometries change. The form shows geographic axes
// (X east, Y north, Z up) for the scene axes of the geometries (X east, Y up,
// Z south). "Add Simple Geometry" asks for the kind and name of a geometry.
#include "kvColor.h"

#include <QDialog>
#include <QDomDocument>
#include <QDomElement>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class TGLMaterial;
class TekKvSimpleObject;
class TekKvSimpleObjects;

class TfKvSimpleObjectTypeEditor : public QDialog
{
public:
    explicit TfKvSimpleObjectTypeEditor(QWidget *AOwner = nullptr);
    QString ObjectType() const;
    // Selects the entry equal to the value, the first entry otherwise.
    void SetObjectType(const QString &AValue);
    QString ObjectName() const;
    void SetObjectName(const QString &AValue);

    QComboBox *cboObjectType = nullptr;
    QLineEdit *eObjectName = nullptr;
    QPushButton *bOK = nullptr, *bCancel = nullptr;
};

class TfKvSimpleObjectsEditor : public QDialog
{
public:
    explicit TfKvSimpleObjectsEditor(QWidget *AOwner = nullptr);
    ~TfKvSimpleObjectsEditor() override;

    TekKvSimpleObjects *KvSimpleObjects() const { return FKvSimpleObjects; }
    void SetKvSimpleObjects(TekKvSimpleObjects *AValue);

    void InitControls();
    void ReadControls();
    void FillObjectsGrid();
    TekKvSimpleObject *SelectedObject() const;
    void SelectRow(int ARow);
    void InitObjectControls();
    void ReadObjectControls();
    void UpdateActions();

    void AddObject();
    void EditObject();
    void DeleteObject();
    void OKClick();
    void ApplyClick();

    QTabWidget *pcMain = nullptr;
    // Root.
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seEasting = nullptr, *seNorthing = nullptr, *seElevation = nullptr;
    QDoubleSpinBox *seRootScale = nullptr, *seRootScaleX = nullptr, *seRootScaleY = nullptr, *seRootScaleZ = nullptr;
    QDoubleSpinBox *seRootRotateX = nullptr, *seRootRotateY = nullptr, *seRootRotateZ = nullptr;
    QFrame *pRootColor = nullptr;
    QPushButton *bRootColor = nullptr, *bRootAdvanced = nullptr;
    QDoubleSpinBox *seRootAlpha = nullptr;
    QCheckBox *cbVisibleOnProfile = nullptr;
    // Geometries.
    QTableWidget *sgObjects = nullptr;
    QPushButton *bObjectsAdd = nullptr, *bObjectsEdit = nullptr, *bObjectsDelete = nullptr;
    QCheckBox *cbObjectVisible = nullptr;
    QDoubleSpinBox *sePositionX = nullptr, *sePositionY = nullptr, *sePositionZ = nullptr;
    QDoubleSpinBox *seObjectScale = nullptr, *seScaleX = nullptr, *seScaleY = nullptr, *seScaleZ = nullptr;
    QDoubleSpinBox *seRotateX = nullptr, *seRotateY = nullptr, *seRotateZ = nullptr;
    QStackedWidget *pcSettings = nullptr;
    QFrame *pObjectColor = nullptr;
    QPushButton *bObjectColor = nullptr, *bObjectAdvanced = nullptr;
    QDoubleSpinBox *seObjectAlpha = nullptr;
    QPushButton *bApply = nullptr, *bClose = nullptr, *bOK = nullptr;

    // The field of a kind setting on the shown settings page (by its XML
    // name), nullptr when the kind has none of that name.
    QWidget *SettingField(const QString &AKind, const QString &AXmlName) const;

private:
    struct TSettingField
    {
        QString XmlName;
        int Type; // 0 float, 1 whole number, 2 part flag, 3 cap combo
        QWidget *Edit;
    };
    void BuildSettingsPages();
    void SetPanel(QFrame *APanel, TColor AColor);
    TColor Panel(const QFrame *APanel) const;
    void RootColorClick();
    void ObjectColorClick();
    void RootAdvancedClick();
    void ObjectAdvancedClick();

    TekKvSimpleObjects *FKvSimpleObjects = nullptr;
    bool FRootAlphaChanged = false;
    bool FRootColorChanged = false;
    bool FFilling = false;
    std::unique_ptr<TGLMaterial> FTempMaterial;
    std::map<QString, std::vector<TSettingField>> FSettings;
    std::map<QString, int> FSettingsPage;
};
