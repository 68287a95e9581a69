#pragma once
// The user's steps in a form's dataset picker: "Select..." choosing a dataset
// in the Dataset Manager, "Edit..." renaming the chosen one in its dialog.
#include "kvDatasetFrames.h"
#include "kvDatasetManagerEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Plays the user in the next modal dialog of type T that opens.
template <typename T> void DpfAnswerNext(std::function<void(T &)> AAnswer, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [AAnswer, ATries] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            AAnswer(*d);
            return;
        }
        if (ATries > 0)
            DpfAnswerNext<T>(AAnswer, ATries - 1);
        else
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " opened";
    });
}

// "Select..." and the dataset chosen in the Dataset Manager; true when the
// manager offered the picker's type only (its type filter fixed).
inline bool DpfSelect(TfrKalvoraDataset *APicker, const QString &ADatasetName)
{
    bool onlyItsType = false;
    DpfAnswerNext<TfKalvoraDatasetManagerEditor>([&](TfKalvoraDatasetManagerEditor &d) {
        onlyItsType = !d.cbType->isEnabled();
        d.LocateDatasetName(ADatasetName);
        d.OKClick();
    });
    APicker->bSelect->click();
    return onlyItsType;
}

// "Edit..." and the chosen dataset renamed in its dialog.
inline void DpfRename(TfrKalvoraDataset *APicker, const QString &ANewName)
{
    DpfAnswerNext<TfDatasetEditor>([ANewName](TfDatasetEditor &d) {
        d.eName->setText(ANewName);
        d.OKClick();
    });
    APicker->bEdit->click();
}
