// The cloud table-of-contents record read from a TOC answer, the query kinds
// of its text, the grid-info string and the shrinking of an extent to the
// node limit of a grid entry.
#include "dataset/kvClientDataSet.h"
#include "kvNbServerMethods.h"
#include "kvNbTOCRecord.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <thread>

namespace {

using Q = TekNbQueryType;

TEST(NbQueryTypes, TextGivesTheKindsItNames)
{
    struct TCase
    {
        const char *Text;
        TekNbQueryTypes Want;
    } cases[] = {
        {"0;3", {Q::qtHardCoded, Q::qtEditPermission}},
        {"1;x;2", {Q::qtUserWhere, Q::qtUserUnlimited}},
        {"", {Q::qtHardCoded, Q::qtUserWhere, Q::qtUserUnlimited}},
        {"4;-1;7", {}},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(QueryTypesFromText(QString::fromLatin1(c.Text)), c.Want) << c.Text;
}

// A TOC answer of one row with the required columns (and the optional ones given).
std::unique_ptr<TClientDataSet> NbTocRow(bool ADateCreated, bool ADateTime, bool ADropDescription = false)
{
    auto d = std::make_unique<TClientDataSet>();
    const QStringList texts = {"DataType",     "DataName",    "SrcDriverName", "SrcHostName",
                               "SrcDirectory", "SrcDatabase", "SrcSchema",     "SrcDecimalSep",
                               "SrcUserName",  "SrcPassword", "QueryTypes",    "Info"};
    for (const QString &t : texts)
        d->AddFieldDef(t, TFieldType::ftWideString);
    if (!ADropDescription)
        d->AddFieldDef("Description", TFieldType::ftWideString);
    for (const char *i : {"DataVersion", "SrcPort", "EPSG", "MaxLimit"})
        d->AddFieldDef(QString::fromLatin1(i), TFieldType::ftInteger);
    for (const char *f : {"MinX", "MaxX", "MinY", "MaxY", "MinZ", "MaxZ", "SpaceX", "SpaceY", "SpaceZ"})
        d->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    if (ADateTime)
        d->AddFieldDef("DateTime", TFieldType::ftDateTime);
    if (ADateCreated)
        d->AddFieldDef("DateCreated", TFieldType::ftDateTime);
    d->CreateDataSet();
    d->Append();
    d->SetAsString("DataType", "Grid2D");
    d->SetAsString("DataName", "Terrain");
    d->SetAsInteger("DataVersion", 2);
    d->SetAsString("SrcDriverName", "File");
    d->SetAsString("QueryTypes", "0;3");
    d->SetAsString("Info", "NodesX=10;NodesY=20");
    d->SetAsInteger("MaxLimit", 5000);
    d->SetAsFloat("SpaceX", 25);
    d->SetAsFloat("SpaceY", 50);
    if (ADateTime)
        d->SetAsDateTime("DateTime", QDateTime(QDate(2020, 1, 2), QTime(3, 4)));
    if (ADateCreated)
        d->SetAsDateTime("DateCreated", QDateTime(QDate(2021, 5, 6), QTime(7, 8)));
    d->Post();
    d->First();
    return d;
}

TEST(NbTOCRecord, ReadsTheRowAndTheDateFromEitherColumn)
{
    struct TCase
    {
        bool Created, Time;
        QDateTime Want;
    } cases[] = {
        {false, true, QDateTime(QDate(2020, 1, 2), QTime(3, 4))},
        {true, false, QDateTime(QDate(2021, 5, 6), QTime(7, 8))},
        {true, true, QDateTime(QDate(2021, 5, 6), QTime(7, 8))}, // DateCreated wins
        {false, false, QDateTime()},
    };
    for (const TCase &c : cases) {
        auto d = NbTocRow(c.Created, c.Time);
        auto r = TOCRecordFromDataset(d.get());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->DateTime, c.Want);
        EXPECT_EQ(r->DataName, QStringLiteral("Terrain"));
        EXPECT_EQ(r->DataVersion, 2);
        EXPECT_EQ(r->MaxLimit, 5000);
        EXPECT_EQ(r->OwnerSession, -1); // optional column absent: the default stays
        EXPECT_EQ(r->QueryTypes, (TekNbQueryTypes{Q::qtHardCoded, Q::qtEditPermission}));
        EXPECT_EQ(r->SpaceX, 0); // spacings only on request
        ReadTOCSpacings(d.get(), *r);
        EXPECT_EQ(r->SpaceX, 25);
        EXPECT_EQ(r->SpaceY, 50);
    }
    EXPECT_FALSE(TOCRecordFromDataset(nullptr));
    // A required column missing is the dataset's field-not-found error.
    auto missing = NbTocRow(false, true, true);
    EXPECT_THROW(TOCRecordFromDataset(missing.get()), kv::EKvError);
}

TEST(NbGridInfo, ReadsUntilTheFirstValueThatDoesNotRead)
{
    struct TCase
    {
        const char *Text;
        int NX, NY, NZ;
        double SX;
    } cases[] = {
        {"NodesX=201;NodesY=151;SpaceX=25;SpaceY=25;MinVal=-12.5;MaxVal=88.2", 201, 151, 1, 25},
        {"NodesX=10;NodesY=abc;SpaceX=5", 10, 0, 1, 0},
        {"nodesx=10", 0, 0, 1, 0},
        {"SpaceX=2.5;Bogus=1;NodesZ=4;NodesX", 0, 0, 4, 2.5},
        {"", 0, 0, 1, 0},
    };
    for (const TCase &c : cases) {
        TekNbGridInfo g;
        g.ReadInfo(QString::fromLatin1(c.Text));
        EXPECT_EQ(g.NodesX, c.NX) << c.Text;
        EXPECT_EQ(g.NodesY, c.NY) << c.Text;
        EXPECT_EQ(g.NodesZ, c.NZ) << c.Text;
        EXPECT_DOUBLE_EQ(g.SpaceX, c.SX) << c.Text;
    }
    TekNbGridInfo g;
    g.ReadInfo("NodesX=201;NodesY=151;SpaceX=25;SpaceY=10;MinVal=-12.5;MaxVal=88.2");
    EXPECT_DOUBLE_EQ(g.Width(), 5000);
    EXPECT_DOUBLE_EQ(g.Height(), 1500);
    EXPECT_DOUBLE_EQ(g.MinVal, -12.5);
}

TEST(NbFitExtent, ShrinksUntilTheNodesAreWithinTheLimit)
{
    const QString info = QStringLiteral("NodesX=1001;NodesY=1001;SpaceX=10;SpaceY=10");
    struct TCase
    {
        const char *What;
        int Limit;
        QString Info;
        bool Reduced;
    } cases[] = {
        {"no limit", 0, info, false},
        {"no spacings", 100, QStringLiteral("NodesX=10;NodesY=10"), false},
        {"within the limit", 2000000, info, false},
        {"over the limit", 10000, info, true},
    };
    for (const TCase &c : cases) {
        kvtest::TAnswers answers;
        TqmExtent e(0, 10000, 0, 10000);
        bool reduced = false;
        FitExtentToGridNodeLimit(e, c.Limit, c.Info, false, reduced);
        EXPECT_EQ(reduced, c.Reduced) << c.What;
        if (!c.Reduced) {
            EXPECT_EQ(e.MinX(), 0) << c.What;
            EXPECT_EQ(e.MaxX(), 10000) << c.What;
            EXPECT_TRUE(answers.Texts.isEmpty()) << c.What;
            continue;
        }
        // Shrunk from all sides, around the same middle, within the limit.
        EXPECT_NEAR(e.MidX(), 5000, 1e-6);
        EXPECT_NEAR(e.MidY(), 5000, 1e-6);
        const double nx = std::nearbyint(e.Width() / 10 + 1), ny = std::nearbyint(e.Height() / 10 + 1);
        EXPECT_LE(nx * ny, c.Limit);
        EXPECT_GT(e.Width(), 0);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith("The max limit for loading the grid has been reached"));
    }
    // A 3D grid without a Z spacing is not fitted.
    TqmExtent e(0, 10000, 0, 10000);
    bool reduced = true;
    FitExtentToGridNodeLimit(e, 10, info, true, reduced);
    EXPECT_FALSE(reduced);
    EXPECT_EQ(e.MaxX(), 10000);
}

// An extent huge against the grid's spacing (a stored spacing of 1e-300
// under an ordinary scene, or a scene of 0..2.3e77 under an ordinary grid)
// was shrunk step by step with steps too small to count: the fit never ended.
// It ends within the limit (or with no area left) and says so once; an
// ordinary fit still ends where the steps would have ended.
TEST(NbFitExtent, EndsWithinTheLimitHoweverHugeTheExtentIsAgainstTheSpacing)
{
    struct TCase
    {
        const char *What;
        TqmExtent Extent;
        const char *Info;
        int Limit;
    } cases[] = {
        {"a spacing of 1e-300", TqmExtent(499000, 521000, 6099000, 6121000),
         "NodesX=3;NodesY=3;SpaceX=1e-300;SpaceY=1e-300", 1000000},
        {"a scene of 0..2.3e77", TqmExtent(0, 2.3e77, 0, 2.3e77), "NodesX=41;NodesY=31;SpaceX=500;SpaceY=500", 1000000},
        {"a spacing of 1e-300 under a scene of 0..2.3e77", TqmExtent(0, 2.3e77, 0, 2.3e77),
         "NodesX=3;NodesY=3;SpaceX=1e-300;SpaceY=1e-300", 1000000},
        {"a scene around 0 of +-1e300", TqmExtent(-1e300, 1e300, -1e300, 1e300),
         "NodesX=3;NodesY=3;SpaceX=1e-300;SpaceY=1e-300", 100},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        struct TResult
        {
            TqmExtent Extent;
            bool Reduced = false;
            QStringList Texts;
        };
        // The fit runs where the dataset reads it, on a thread of its own; a
        // fit that never ends is left there and fails the case.
        auto done = std::make_shared<std::promise<TResult>>();
        std::future<TResult> result = done->get_future();
        std::thread fit([done, extent = c.Extent, info = QString::fromLatin1(c.Info), limit = c.Limit]() mutable {
            kvtest::TAnswers answers;
            TResult r;
            FitExtentToGridNodeLimit(extent, limit, info, false, r.Reduced);
            r.Extent = extent;
            r.Texts = answers.Texts;
            done->set_value(r);
        });
        if (result.wait_for(std::chrono::seconds(120 * kvtest::timeFactor())) != std::future_status::ready) {
            fit.detach();
            ADD_FAILURE() << "the fit does not end";
            continue;
        }
        fit.join();
        const TResult r = result.get();
        EXPECT_TRUE(r.Reduced);
        ASSERT_EQ(r.Texts.size(), 1);
        EXPECT_TRUE(r.Texts[0].startsWith("The max limit for loading the grid has been reached"));
        TekNbGridInfo g;
        g.ReadInfo(QString::fromLatin1(c.Info));
        const TqmExtent &e = r.Extent;
        ASSERT_TRUE(std::isfinite(e.MinX()) && std::isfinite(e.MaxX()) && std::isfinite(e.MinY())
                    && std::isfinite(e.MaxY()));
        // Within the extent asked, around its middle.
        EXPECT_GE(e.MinX(), c.Extent.MinX());
        EXPECT_LE(e.MaxX(), c.Extent.MaxX());
        EXPECT_NEAR(e.MidX(), c.Extent.MidX(), c.Extent.Width() * 1e-12);
        if (e.Width() > 0 && e.Height() > 0)
            EXPECT_LE(std::nearbyint(e.Width() / g.SpaceX + 1) * std::nearbyint(e.Height() / g.SpaceY + 1), c.Limit);
    }
    // The spacing around 0 leaves room for a fitted extent with nodes in it.
    kvtest::TAnswers answers;
    TqmExtent e(-1e300, 1e300, -1e300, 1e300);
    bool reduced = false;
    FitExtentToGridNodeLimit(e, 100, QStringLiteral("NodesX=3;NodesY=3;SpaceX=1e-300;SpaceY=1e-300"), false, reduced);
    EXPECT_GT(e.Width(), 0);
    EXPECT_GE(std::nearbyint(e.Width() / 1e-300 + 1), 2);
}

// The fit ends where taking the steps one by one ends: at the first step
// (k = 0, 1, 2, ...; each side moved by W f k(k+1)/2 in all) whose nodes are
// within the limit.
TEST(NbFitExtent, EndsAtTheFirstStepWithinTheLimit)
{
    for (const int limit : {1, 4, 100, 10000, 250000, 1000000}) {
        SCOPED_TRACE(limit);
        kvtest::TAnswers answers;
        const TqmExtent asked(500000, 520000, 6100000, 6130000);
        TqmExtent e = asked;
        bool reduced = false;
        const QString info = QStringLiteral("NodesX=2001;NodesY=3001;SpaceX=10;SpaceY=10");
        FitExtentToGridNodeLimit(e, limit, info, false, reduced);
        ASSERT_TRUE(reduced);
        // The steps one by one (f = SpaceY / H: fewer nodes in X than in Y).
        const double w = asked.Width(), h = asked.Height(), f = 10 / h;
        TqmExtent stepped = asked;
        for (int k = 0;; ++k) {
            stepped.SetMinX(stepped.MinX() + w * f * k);
            stepped.SetMaxX(stepped.MaxX() - w * f * k);
            stepped.SetMinY(stepped.MinY() + h * f * k);
            stepped.SetMaxY(stepped.MaxY() - h * f * k);
            if (!(stepped.Width() > 0) || !(stepped.Height() > 0)
                || std::nearbyint(stepped.Width() / 10 + 1) * std::nearbyint(stepped.Height() / 10 + 1) <= limit)
                break;
        }
        EXPECT_NEAR(e.MinX(), stepped.MinX(), 1e-6);
        EXPECT_NEAR(e.MaxX(), stepped.MaxX(), 1e-6);
        EXPECT_NEAR(e.MinY(), stepped.MinY(), 1e-6);
        EXPECT_NEAR(e.MaxY(), stepped.MaxY(), 1e-6);
        EXPECT_EQ(answers.Texts.size(), 1);
    }
}

// The rows of an answer read both ways the client reads them: whole, and
// while it arrives (fed in pieces of APiece bytes).
std::unique_ptr<TClientDataSet> ReadWhole(const QByteArray &AJson)
{
    const QJsonObject reply = QJsonDocument::fromJson(AJson).object();
    EXPECT_FALSE(reply.isEmpty());
    return NbRowsOfReply(reply);
}

std::unique_ptr<TClientDataSet> ReadArriving(const QByteArray &AJson, qsizetype APiece = 7)
{
    TNbRowsReader reader;
    for (qsizetype at = 0; at < AJson.size(); at += APiece)
        reader.Feed(AJson.constData() + at, std::min(APiece, AJson.size() - at));
    return reader.Finish();
}

const struct
{
    const char *Name;
    std::unique_ptr<TClientDataSet> (*Read)(const QByteArray &);
} Readers[] = {{"whole", ReadWhole}, {"while it arrives", [](const QByteArray &A) { return ReadArriving(A); }}};

// Whole numbers of a rows answer outside their field's range, or no numbers,
// are refused with the field's name; the edges of the range read as sent,
// all 64 bits of them.
TEST(NbRowsOfReply, RefusesWholeNumbersOutsideTheirFieldsRange)
{
    struct TCase
    {
        const char *Type;
        const char *Value; // JSON
        bool Reads;
        qint64 Want;
        // Qt's reader of the whole answer rounds the text to a double and
        // keeps that as the whole number it is: only the text, which the
        // reader of an arriving answer has, tells.
        bool ArrivingOnly = false;
    } cases[] = {
        {"largeint", "9007199254740992", true, 9007199254740992LL},
        {"largeint", "9007199254740993", true, 9007199254740993LL},
        {"largeint", "-9007199254740995", true, -9007199254740995LL},
        {"largeint", "9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {"largeint", "9223372036854775806", true, std::numeric_limits<qint64>::max() - 1},
        {"largeint", "-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"largeint", "-9223372036854775807", true, std::numeric_limits<qint64>::min() + 1},
        {"largeint", "1e3", true, 1000},
        {"largeint", "9223372036854775808", false, 0},
        {"largeint", "-9223372036854775809", false, 0, true},
        {"largeint", "18446744073709551616", false, 0},
        {"largeint", "1e300", false, 0},
        {"largeint", "-1e19", false, 0},
        {"largeint", "2.5", false, 0},
        {"largeint", "\"12\"", false, 0},
        {"integer", "2147483647", true, 2147483647},
        {"integer", "-2147483648", true, -2147483647 - 1},
        {"integer", "2147483648", false, 0},
        {"integer", "-2147483649", false, 0},
        {"integer", "9223372036854775807", false, 0},
        {"integer", "-1e300", false, 0},
    };
    for (const auto &reader : Readers) {
        for (const TCase &c : cases) {
            if (c.ArrivingOnly && reader.Read == ReadWhole)
                continue;
            SCOPED_TRACE(std::string(reader.Name) + ": " + c.Type + " " + c.Value);
            const QByteArray json =
                QByteArray("{\"fields\":[{\"name\":\"ID\",\"type\":\"string\"},{\"name\":\"BOREHOLENO\","
                           "\"type\":\"")
                + c.Type + "\"}],\"rows\":[[\"a\"," + c.Value + "]],\"complete\":true}";
            try {
                const std::unique_ptr<TClientDataSet> rows = reader.Read(json);
                ASSERT_TRUE(c.Reads) << "not refused";
                ASSERT_EQ(rows->RecordCount(), 1);
                EXPECT_EQ(rows->AsLargeInt(1), c.Want);
            } catch (const ENbTransportError &e) {
                EXPECT_FALSE(c.Reads) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QLatin1String("\"BOREHOLENO\""))) << e.Message().toStdString();
            }
        }
    }
}

// An answer of 10,000 fields (of every type) is read, each value in its
// field; one of them whose names hold two that differ only in case is
// refused, as a table cannot have two fields of one name.
TEST(NbRowsOfReply, AnAnswerOfTenThousandFieldsIsReadWhole)
{
    constexpr int Fields = 10000;
    const char *const types[] = {"string", "integer", "largeint", "float", "boolean", "datetime"};
    QByteArray fields = "{\"fields\":[", row = "[", second = "[";
    for (int i = 0; i < Fields; ++i) {
        const char *type = types[i % 6];
        fields += QByteArray(i ? "," : "") + "{\"name\":\"F" + QByteArray::number(i) + "\",\"type\":\"" + type + "\"}";
        QByteArray value;
        switch (i % 6) {
        case 0: value = "\"t" + QByteArray::number(i) + '"'; break;
        case 1: value = QByteArray::number(i - 5000); break;
        case 2: value = QByteArray::number(qint64(i) * 1000003); break;
        case 3: value = QByteArray::number(i + 0.25); break;
        case 4: value = i % 4 == 0 ? "true" : "false"; break;
        default: value = "\"2024-01-02T03:04:05.006\""; break;
        }
        row += QByteArray(i ? "," : "") + value;
        second += QByteArray(i ? "," : "") + "null";
    }
    const QByteArray json = fields + "],\"rows\":[" + row + "],\n" + second + "]],\"complete\":true}";
    for (const auto &reader : Readers) {
        SCOPED_TRACE(reader.Name);
        const std::unique_ptr<TClientDataSet> rows = reader.Read(json);
        ASSERT_EQ(rows->FieldCount(), Fields);
        ASSERT_EQ(rows->RecordCount(), 2);
        EXPECT_EQ(rows->FindFieldIndex(QStringLiteral("f9999")), 9999);
        rows->First();
        for (int i = 0; i < Fields; ++i) {
            SCOPED_TRACE(i);
            switch (i % 6) {
            case 0: ASSERT_EQ(rows->AsString(i), QStringLiteral("t%1").arg(i)); break;
            case 1: ASSERT_EQ(rows->AsInteger(i), i - 5000); break;
            case 2: ASSERT_EQ(rows->AsLargeInt(i), qint64(i) * 1000003); break;
            case 3: ASSERT_EQ(rows->AsFloat(i), i + 0.25); break;
            case 4: ASSERT_EQ(rows->AsBoolean(i), i % 4 == 0); break;
            default: ASSERT_EQ(rows->AsDateTime(i), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))); break;
            }
        }
        rows->Next();
        for (int i = 0; i < Fields; ++i)
            ASSERT_TRUE(rows->IsNull(i)) << i;
    }
    // Two of the 10,000 names differ only in case: refused, as a table of
    // two fields of one name.
    QByteArray twice = json;
    twice.replace("{\"name\":\"F9999\"", "{\"name\":\"f0\"");
    for (const auto &reader : Readers) {
        SCOPED_TRACE(reader.Name);
        try {
            reader.Read(twice);
            ADD_FAILURE() << "not refused";
        } catch (const kv::EKvError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("Duplicate field name 'f0'"))) << e.Message().toStdString();
        }
    }
}

} // namespace
