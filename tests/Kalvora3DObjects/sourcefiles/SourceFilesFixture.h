#pragma once
// A private conversion folder and password key per test.
#include "TestAnswers.h"
#include "kvConvertedFiles.h"
#include "kvSourcePassword.h"
#include "kvSqlConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvtest {

class SourceFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        const QString conv = FDir.filePath("conv");
        QDir().mkpath(conv);
        kv::sources::SetConversionDirFn([conv] { return conv; });
        kv::sources::SetPasswordKeyDir(FDir.filePath("keys"));
    }
    void TearDown() override { kv::sources::SetConversionDirFn({}); }

    QString path(const QString &AName) const { return FDir.filePath(AName); }
    QString write(const QString &AName, const QByteArray &AText) const
    {
        const QString p = FDir.filePath(AName);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AText);
        return p;
    }
    // All rows of a statement on an SQLite file, each row its values as text
    // ("<null>" for a null).
    static std::vector<QStringList> rows(const QString &ADatabase, const QString &ASQL)
    {
        TSqlConnection c;
        c.SetDatabaseName(ADatabase);
        c.SetReadOnly(true);
        c.Open();
        auto q = c.OpenQuery(ASQL);
        std::vector<QStringList> out;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList r;
            for (int i = 0; i < q->FieldCount(); ++i)
                r << (q->IsNull(i) ? QStringLiteral("<null>") : q->AsString(i));
            out.push_back(r);
        }
        return out;
    }

    QTemporaryDir FDir;
};

} // namespace kvtest
