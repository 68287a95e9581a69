// The XML node layer: the node operations, loading and saving.
#include "kvXmlNode.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(XmlNode, NodeOperations)
{
    QDomElement root;
    QDomDocument doc = kv::xml::newDocument(QStringLiteral("Root"), &root);
    QDomElement a1 = kv::xml::appendChild(root, QStringLiteral("A"));
    kv::xml::setText(a1, QStringLiteral("one"));
    QDomElement b = kv::xml::appendChild(root, QStringLiteral("B"));
    QDomElement a2 = kv::xml::appendChild(root, QStringLiteral("A"));
    kv::xml::setText(a2, QStringLiteral("two"));
    EXPECT_EQ(kv::xml::childCount(root), 3);
    EXPECT_EQ(kv::xml::text(kv::xml::findChild(root, QStringLiteral("A"))), QStringLiteral("one"));
    EXPECT_EQ(kv::xml::child(root, 2).tagName(), QStringLiteral("A"));
    EXPECT_TRUE(kv::xml::child(root, 3).isNull());
    EXPECT_TRUE(kv::xml::findChild(root, QStringLiteral("a")).isNull()); // exact names
    bool has = true;
    kv::xml::text(b, &has);
    EXPECT_FALSE(has);
    kv::xml::setText(a1, QStringLiteral("changed"));
    EXPECT_EQ(kv::xml::text(a1), QStringLiteral("changed"));
    // Null elements answer "nothing there".
    QDomElement null;
    EXPECT_TRUE(kv::xml::appendChild(null, QStringLiteral("X")).isNull());
    EXPECT_EQ(kv::xml::childCount(null), 0);
    kv::xml::text(null, &has);
    EXPECT_FALSE(has);
}

TEST(XmlNode, BlankValuesSurviveSaveAndLoad)
{
    QTemporaryDir tmp;
    QDomElement root;
    QDomDocument doc = kv::xml::newDocument(QStringLiteral("Root"), &root);
    const QString values[] = {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral(" a "),
                              QStringLiteral("x\r\ny"), QStringLiteral("<&>]]>")};
    for (const QString &v : values) {
        QDomElement e = kv::xml::appendChild(root, QStringLiteral("V"));
        kv::xml::setText(e, v);
    }
    QDomElement list = kv::xml::appendChild(root, QStringLiteral("List"));
    kv::xml::appendChild(list, QStringLiteral("Item"));
    const QString path = tmp.filePath(QStringLiteral("d.xml"));
    ASSERT_TRUE(kv::xml::saveDocument(doc, path));
    EXPECT_TRUE(QFile(path).open(QIODevice::ReadOnly));

    QDomDocument back;
    QString err;
    ASSERT_TRUE(kv::xml::loadDocument(back, path, &err)) << err.toStdString();
    const QDomElement r = back.documentElement();
    ASSERT_EQ(kv::xml::childCount(r), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kv::xml::text(kv::xml::child(r, i)), values[i]) << i;
    // Indentation between elements is no content.
    const QDomElement l = kv::xml::findChild(r, QStringLiteral("List"));
    EXPECT_EQ(l.childNodes().size(), 1);
    EXPECT_EQ(kv::xml::text(l), QString());
}

TEST(XmlNode, ParsesForeignFilesAndReportsErrors)
{
    QDomDocument doc;
    ASSERT_TRUE(kv::xml::parseDocument(
        "<?xml version=\"1.0\"?>\n<Root a=\"1\">\n  <Sep> </Sep>\n  <!-- c -->\n  <N>1&amp;2</N>\n</Root>", doc));
    const QDomElement r = doc.documentElement();
    EXPECT_EQ(r.attribute(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(kv::xml::text(kv::xml::findChild(r, QStringLiteral("Sep"))), QStringLiteral(" "));
    EXPECT_EQ(kv::xml::text(kv::xml::findChild(r, QStringLiteral("N"))), QStringLiteral("1&2"));
    QString err;
    EXPECT_FALSE(kv::xml::parseDocument("<Root><A></Root>", doc, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(kv::xml::parseDocument("", doc, &err));
    EXPECT_FALSE(kv::xml::loadDocument(doc, QStringLiteral("/no/such/file.xml"), &err));
}

TEST(XmlNode, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("keep.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Old/>");
    f.close();
    QDomDocument doc = kv::xml::newDocument(QStringLiteral("New"));
    EXPECT_FALSE(kv::xml::saveDocument(doc, tmp.filePath(QStringLiteral("no/dir/x.xml"))));
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool saved = kv::xml::saveDocument(doc, path);
    QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!saved) { // (root ignores folder permissions)
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("<Old/>"));
    }
}
