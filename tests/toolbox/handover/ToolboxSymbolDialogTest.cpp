// "Symbol Dialog": the preselected symbol, OK giving the chosen value, Close
// and an unknown value leaving the value as it was.
#include "kvUserQuestion.h"
#include "qmSymbolDialog.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// Each case opens a fresh dialog on the same three symbols and compares three things: the index
// found preselected, the result of exec() and the value left in SymbolValue.
TEST(ToolboxSymbolDialog, PreselectsByValueAndOnlyOkChangesIt)
{
    TqmSymbols symbols;
    for (const int v : {3, 7, 11}) {
        auto *s = new TqmSymbol();
        s->SetValue(v);
        symbols.Add(s);
    }
    struct Case
    {
        const char *What;
        int Start, Pick;
        bool Ok;
        int ExpectedIndex, Result;
    } cases[] = {
        {"OK on another symbol", 7, 2, true, 1, 11},
        {"Close", 7, 0, false, 1, 7},
        {"a value no symbol has", 5, -1, false, -1, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TfSymbolDialog dlg;
        dlg.Symbols = &symbols;
        dlg.SymbolValue = c.Start;
        // currentIndex() gives -1 for no selection, so -2 shows that the timer never ran.
        int preselected = -2;
        // Queued before exec(), which blocks; it fires inside the dialog's loop. In the first case
        // value 7 is found at index 1 and picking index 2 gives 11.
        QTimer::singleShot(0, &dlg, [&] {
            preselected = dlg.cbSymbol->currentIndex();
            if (c.Pick >= 0)
                dlg.cbSymbol->setCurrentIndex(c.Pick);
            dlg.findChild<QPushButton *>(c.Ok ? "bOK" : "bClose")->click();
        });
        EXPECT_EQ(dlg.exec(), c.Ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(preselected, c.ExpectedIndex);
        EXPECT_EQ(dlg.SymbolValue, c.Result);
    }
}
