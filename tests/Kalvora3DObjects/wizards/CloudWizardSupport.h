#pragma once
// The Add Data wizard's cloud pages driven for the tests of the cloud data
// service: Start with the cloud option, the server page and the cloud source
// dialog with the selection of one served entry.
#include "CloudServiceFixture.h"
#include "WizardSupport.h"

#include "kvNbDialogs.h"
#include "kvODVModels.h"
#include "qmRegistry.h"

#include "TestUtils.h"

#include <QHeaderView>
#include <QTableWidget>

#include <functional>

namespace cloudtest {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

// "model/pos|E|N|elev|top/bottom/rho,..." of every model of AModels, sorted:
// two objects with equal rows hold the same models and layers.
inline QStringList ModelRows(TekKvODVModels *AModels)
{
    QStringList rows;
    for (int i = 0; i < AModels->StackCount(); ++i) {
        TekKvODVModel *m = AModels->Model(i);
        QStringList layers;
        for (int l = 0; l < m->CylinderLayerInfos()->Count(); ++l)
            layers << QStringLiteral("%1/%2/%3")
                          .arg(m->Layer(l)->Top, 0, 'f', 3)
                          .arg(m->Layer(l)->Bottom, 0, 'f', 3)
                          .arg(double(m->Layer(l)->Rho), 0, 'g', 6);
        rows << QStringLiteral("%1/%2|%3|%4|%5|%6")
                    .arg(m->ModelID)
                    .arg(m->ModelPOS)
                    .arg(m->Easting(), 0, 'f', 2)
                    .arg(m->Northing(), 0, 'f', 2)
                    .arg(m->Elevation(), 0, 'f', 2)
                    .arg(layers.join(QLatin1Char(',')));
    }
    rows.sort();
    return rows;
}

// Runs AStep on the modal dialog of type T once it shows (the cloud dialogs
// talk to the service first, so the dialog comes after a few event loops).
template <typename T> void CloudOnDialog(std::function<void(T *)> AStep, int ATriesLeft = 500)
{
    QTimer::singleShot(20, [AStep, ATriesLeft] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<T *>(w); d && d->isVisible() && QApplication::activeModalWidget() == d) {
                AStep(d);
                return;
            }
        if (ATriesLeft > 0)
            CloudOnDialog<T>(AStep, ATriesLeft - 1);
        else
            ADD_FAILURE() << "no dialog opened";
    });
}

class CloudWizardBase : public wizardtest::ProjectFixture
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_CLOUD_SERVICE();
        ProjectFixture::SetUp();
        // The dialog's server, as a user of the team set it once.
        ProgramRegistry()->SetValue(QStringLiteral("\\fKalvoraSourceNimboraEditor"), QStringLiteral("NbHost"),
                                    cloudtest::service().Host);
        ProgramRegistry()->SetValue(QStringLiteral("\\fKalvoraSourceNimboraEditor"), QStringLiteral("NbPort"),
                                    cloudtest::service().Port);
    }

    // Welcome, Start with the cloud option, the server page and the cloud
    // source dialog with its selection of the entry named AEntry.
    void ToCloudEntry(W &AWizard, const QString &AEntry)
    {
        Driver d(AWizard);
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceStart);
        d.Click("rbNimbora");
        ASSERT_TRUE(d.Next()) << AWizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpSourceNimbora);
        // Next without a server is refused.
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(AWizard.LastMessage(), QStringLiteral("Select Nimbora Server"));
        bool picked = false;
        CloudOnDialog<TfKalvoraSourceNimboraEditor>([&](TfKalvoraSourceNimboraEditor *AEditor) {
            EXPECT_EQ(AEditor->cboHostName->currentText(), cloudtest::service().Host);
            EXPECT_FALSE(AEditor->ePassword->isVisible());
            CloudOnDialog<TfNbClientSelect>([&](TfNbClientSelect *ASelect) {
                QTableWidget *grid = ASelect->DBGrid;
                int nameColumn = -1;
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (grid->horizontalHeaderItem(c)->text() == QLatin1String("Name"))
                        nameColumn = c;
                ASSERT_GE(nameColumn, 0);
                for (int r = 0; r < grid->rowCount(); ++r)
                    if (grid->item(r, nameColumn)->text() == AEntry) {
                        grid->selectRow(r);
                        picked = true;
                    }
                ASSERT_TRUE(picked) << "no entry " << AEntry.toStdString();
                ASSERT_TRUE(ASelect->findChild<QPushButton *>(QStringLiteral("bOK")));
                ASelect->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
            });
            AEditor->bSelect->click();
            EXPECT_EQ(AEditor->eDataName->text(), AEntry);
            AEditor->bOK->click();
        });
        d.Click("bNimboraLocate");
        ASSERT_TRUE(picked);
        EXPECT_EQ(d.Child<QLineEdit>("eNbDataName")->text(), AEntry);
        ASSERT_TRUE(d.Next()) << AWizard.LastMessage().toStdString() << answers.Texts.join('\n').toStdString();
    }

    kvtest::TAnswers answers;
};

} // namespace cloudtest
