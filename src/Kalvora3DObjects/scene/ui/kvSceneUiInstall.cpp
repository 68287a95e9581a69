// The scene's user-interface side of what model code asks of the windows
// (kvSceneUi.h), installed in every program that links the scene's
// user-interface library.
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvKalvoraManagerTree.h"
#include "kvObject.h"
#include "kvSceneUi.h"
#include "kvSubObjectPlaneForms.h"
#include "kvUserQuestion.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace {
class TekKvSceneWidgets final : public IekKvSceneUi
{
public:
    TekKvObject *EditedObject() override { return KalvoraEditor()->EditedObject(); }
    void ObjectDeleting(TekKvObject *AKvObject) override { KalvoraEditor()->ObjectDeleting(AKvObject); }

    void InitProgress(QProgressBar *ABar, int AMin, int AMax) override
    {
        ABar->setRange(AMin, AMax);
        ABar->setValue(0);
        ABar->setVisible(true);
    }
    void ResetProgress(QProgressBar *ABar) override
    {
        ABar->setRange(0, 100);
        ABar->setValue(0);
        ABar->setVisible(false);
    }
    void IncProgress(QProgressBar *ABar) override
    {
        if (ABar->value() < ABar->maximum())
            ABar->setValue(ABar->value() + 1);
    }
    bool ProgressFull(QProgressBar *ABar) override { return ABar->value() >= ABar->maximum(); }
    void ShowStatusText(QStatusBar *AStatusBar, QLabel *APanel, const QString &AText) override
    {
        if (APanel->text() != AText) {
            APanel->setText(AText);
            AStatusBar->repaint();
        }
    }

    void RunStartupExtentMove(const TqmExtent &AExtent) override { ::RunStartupExtentMove(AExtent); }

    void ShowRefreshErrorsBox(const QString &AText, const std::function<void()> &AShowErrors) override
    {
        const QString platform = QGuiApplication::platformName();
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || platform == QLatin1String("offscreen")
            || platform == QLatin1String("minimal")) {
            AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return;
        }
        QMessageBox box(QMessageBox::Information, QString(), AText, QMessageBox::Ok);
        auto *errors = new QPushButton(QStringLiteral("Show Error List!"));
        errors->setMinimumWidth(200);
        box.addButton(errors, QMessageBox::ActionRole);
        // The error list opens on top of the box, which stays open.
        errors->disconnect();
        QObject::connect(errors, &QAbstractButton::clicked, AShowErrors);
        box.setDefaultButton(errors);
        box.exec();
    }

    void SelectInObjectManager(TekKvObject *AKvObject) override
    {
        if (TekKvNode *node = AKvObject ? AKvObject->TreeNode() : nullptr)
            node->SelectInOnObjectManager();
    }
};

struct TInstall
{
    TekKvSceneWidgets Ui;
    TInstall()
    {
        SetSceneUi(&Ui);
        InstallSubObjectPlaneForms();
    }
    ~TInstall()
    {
        if (SceneUi() == &Ui)
            SetSceneUi(nullptr);
    }
} gInstall;
} // namespace
