#pragma once
// The editor every plain group object opens: name, visibility, remark and
// sorting of its children.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TekKvObject;

class TfKvObjectEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvObjectEditor(QWidget *AParent = nullptr);
    ~TfKvObjectEditor() override;

    TekKvObject *KvObject() const { return FKvObject; }
    // Binds the object and fills the controls.
    void SetKvObject(TekKvObject *AValue);
    void bApplyClick();
    void bSortClick();

    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QPlainTextEdit *mRemark = nullptr;
    QPushButton *bSort = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;

private:
    TekKvObject *FKvObject = nullptr;
};

// Plain group objects open this editor from now on.
void RegisterGroupObjectEditor();
