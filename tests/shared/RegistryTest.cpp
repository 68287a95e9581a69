// Registry settings: typed values round trip under the root key, wrong-type
// reads raise, 64-bit integers keep all bits, fonts, form placement, column
// widths and action shortcuts.
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QDialog>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
const QString kRegistryTestRoot = QStringLiteral("Software\\Ekor\\RegistryTest");
}

TEST(RegistryTest, TypedValuesRoundTripAndDefaults)
{
    TqmRegistry reg(kRegistryTestRoot);
    const QString key = "\\GeneralSettings";
    reg.SetValue(key, "Int", 42);
    reg.SetValue(key, "Big", std::int64_t(4294967297LL));
    reg.SetValue(key, "Text", QString::fromUtf8("Æble"));
    reg.SetValue(key, "Literal", "plain");
    reg.SetValue(key, "Float", 0.1);
    reg.SetValue(key, "Flag", true);

    TqmRegistry other(kRegistryTestRoot); // a second store sees the writes at once
    EXPECT_EQ(other.GetValue(key, "Int", 0), 42);
    EXPECT_EQ(other.GetValue(key, "Big", std::int64_t(0)), 4294967297LL);
    EXPECT_EQ(other.GetValue(key, "Text", QString()), QString::fromUtf8("Æble"));
    EXPECT_EQ(other.GetValue(key, "Literal", ""), "plain");
    EXPECT_EQ(other.GetValue(key, "Float", 0.0), 0.1);
    EXPECT_TRUE(other.GetValue(key, "Flag", false));
    EXPECT_TRUE(other.KeyGood());
    // Missing values and keys give the default.
    EXPECT_EQ(other.GetValue(key, "Missing", 7), 7);
    EXPECT_EQ(other.GetValue("\\NoKey", "Int", std::int64_t(-5)), -5);
    EXPECT_FALSE(other.KeyGood());
    // qint64 callers reach the 64-bit forms too.
    other.SetValue(key, "QBig", qint64(-8589934593LL));
    EXPECT_EQ(other.GetValue(key, "QBig", qint64(0)), -8589934593LL);
    // A value stored by the 32-bit form reads through the 64-bit one.
    EXPECT_EQ(other.GetValue(key, "Int", std::int64_t(0)), 42);
}

TEST(RegistryTest, WrongTypeReadRaisesTheDataTypeMessage)
{
    TqmRegistry reg(kRegistryTestRoot);
    reg.SetValue("\\Types", "AnInt", 5);
    reg.SetValue("\\Types", "AText", QString("x"));
    try {
        reg.GetValue("\\Types", "AnInt", 1.5);
        FAIL() << "no exception";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'AnInt'");
    }
    EXPECT_THROW(reg.GetValue("\\Types", "AText", 0), ERegistryException);
    EXPECT_THROW(reg.GetValue("\\Types", "AnInt", QString()), ERegistryException);
    // The key was closed: the store still works.
    EXPECT_EQ(reg.GetValue("\\Types", "AnInt", 0), 5);
}

TEST(RegistryTest, FormKeysAndFonts)
{
    QWidget a;
    a.setObjectName("fTextEditor");
    QWidget b;
    b.setObjectName("fTextEditor_1");
    EXPECT_EQ(TqmRegistry::GetFormKeyName(&a), "\\fTextEditor");
    EXPECT_EQ(TqmRegistry::GetFormKeyName(&b), "\\fTextEditor");
    EXPECT_EQ(TqmRegistry::GetFormKeyName(nullptr), "\\");

    TqmRegistry reg(kRegistryTestRoot);
    reg.SetValue(&a, "Choice", 3);
    EXPECT_EQ(reg.GetValue(&b, "Choice", 0), 3);

    QFont f("DejaVu Sans", 13);
    f.setBold(true);
    f.setStrikeOut(true);
    reg.SetValue(&a, "LegendFont", f, TColor(0x0000FF));
    QFont g("Courier", 8);
    g.setItalic(true);
    TColor colour = 0;
    reg.GetValue(&b, "LegendFont", g, &colour);
    EXPECT_EQ(g.family(), "DejaVu Sans");
    EXPECT_EQ(g.pointSize(), 13);
    EXPECT_TRUE(g.bold());
    EXPECT_FALSE(g.italic());
    EXPECT_TRUE(g.strikeOut());
    EXPECT_EQ(colour, 0x0000FF);

    // A font from an empty key keeps name and size, and loses its style.
    QFont h("Courier", 9);
    h.setBold(true);
    h.setUnderline(true);
    reg.GetValue("\\Empty", "Font", h);
    EXPECT_EQ(h.family(), "Courier");
    EXPECT_EQ(h.pointSize(), 9);
    EXPECT_FALSE(h.bold());
    EXPECT_FALSE(h.underline());
}

TEST(RegistryTest, ColumnWidthsOnlyForTableViews)
{
    TqmRegistry reg(kRegistryTestRoot);
    QTableWidget six(1, 6);
    for (int i = 0; i < 6; ++i)
        six.setColumnWidth(i, 40 + i);
    reg.SetColWidths("\\Grid", &six);
    QTableWidget four(1, 4);
    reg.GetColWidths("\\Grid", &four);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four.columnWidth(i), 40 + i);
    QWidget notAGrid;
    try {
        reg.SetColWidths("\\Grid", &notAGrid);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "TqmRegistry.SetColWidths: Unsupported grid type");
    }
    reg.GetColWidths("\\NoSuchGrid", &notAGrid); // key does not open: nothing raised
}

TEST(RegistryTest, ActionShortcutsOfFlaggedActionsOnly)
{
    TqmRegistry reg(kRegistryTestRoot);
    QAction save;
    save.setObjectName("acSave");
    save.setShortcut(QKeySequence("Ctrl+S"));
    SetActionTag(&save, kActionTagShortcutEditable);
    QAction open;
    open.setObjectName("acOpen");
    open.setShortcut(QKeySequence("Ctrl+O"));
    reg.SetActionShortcuts("\\Shortcuts", {&save, &open});
    EXPECT_EQ(reg.GetValue("\\Shortcuts", "Action_acSave", ""), "Ctrl+S");
    EXPECT_EQ(reg.GetValue("\\Shortcuts", "Action_acOpen", "none"), "none");

    reg.SetValue("\\Shortcuts", "Action_acSave", "Ctrl+Shift+F2");
    save.setShortcut(QKeySequence());
    reg.GetActionShortcuts("\\Shortcuts", {&save, &open});
    EXPECT_EQ(save.shortcut(), QKeySequence("Ctrl+Shift+F2"));
    reg.SetValue("\\Shortcuts", "Action_acSave", "");
    reg.GetActionShortcuts("\\Shortcuts", {&save});
    EXPECT_TRUE(save.shortcut().isEmpty());

    // No flagged action: nothing written, not even the key.
    reg.SetActionShortcuts("\\NoFlags", {&open});
    EXPECT_EQ(reg.GetValue("\\NoFlags", "Action_acOpen", "x"), "x");
    EXPECT_FALSE(reg.KeyGood());
}

TEST(RegistryTest, FormPlacement)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect m = screen->geometry();
    TqmRegistry reg(kRegistryTestRoot);

    // Never stored: centred on the first monitor at the designed size.
    QWidget fresh;
    fresh.setObjectName("fFresh");
    fresh.resize(200, 100);
    reg.GetValue(&fresh);
    EXPECT_EQ(fresh.pos(), QPoint(m.left() + m.width() / 2 - 100, m.top() + m.height() / 2 - 50));

    // Stored normal bounds come back.
    reg.SetValue("\\fForm", "FormLeft", 10);
    reg.SetValue("\\fForm", "FormTop", 20);
    reg.SetValue("\\fForm", "FormWidth", 300);
    reg.SetValue("\\fForm", "FormHeight", 150);
    QWidget form;
    form.setObjectName("fForm");
    reg.GetValue(&form);
    EXPECT_EQ(form.geometry().size(), QSize(300, 150));
    EXPECT_EQ(form.pos(), QPoint(10, 20));

    // A fixed-size dialog gets the position only.
    QDialog dlg;
    dlg.setObjectName("fForm_2");
    dlg.setFixedSize(120, 80);
    reg.GetValue(&dlg);
    EXPECT_EQ(dlg.size(), QSize(120, 80));
    EXPECT_EQ(dlg.pos(), QPoint(10, 20));

    // Beyond the right edge: moved left until it fits.
    reg.SetValue("\\fForm", "FormLeft", m.right() - 100);
    reg.GetValue(&form);
    EXPECT_EQ(form.x() + form.width(), m.left() + m.width());

    // Stored minimised: opens normal.
    QWidget w;
    w.setObjectName("fStateForm");
    w.move(30, 40);
    w.resize(220, 110);
    w.setWindowState(Qt::WindowMinimized);
    reg.SetValue(&w);
    QWidget w2;
    w2.setObjectName("fStateForm");
    reg.GetValue(&w2);
    EXPECT_FALSE(w2.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(w2.size(), QSize(220, 110));

    // Stored maximised: maximised, bounds not applied.
    QWidget w3;
    w3.setObjectName("fMaxForm");
    w3.resize(250, 120);
    w3.setWindowState(Qt::WindowMaximized);
    reg.SetValue(&w3);
    QWidget w4;
    w4.setObjectName("fMaxForm");
    w4.resize(90, 60);
    reg.GetValue(&w4);
    EXPECT_TRUE(w4.windowState() & Qt::WindowMaximized);
}
