// Signs: one sign per row of a measurement table (rows without position are
// skipped and counted), the cache that carries them to the next run and is
// kept when a read fails, poles and plates under the vertical scale, the
// visible distance and the information box.
#include "DecorationFixture.h"

#include "../../graphs/GraphsFixture.h"
#include "kvCacheManager.h"
#include "kvFormatSettings.h"
#include "kvSigns.h"

#include <tuple>
#include <vector>

using decorationfixture::TDecorationTest;

namespace {

class SignsTest : public TDecorationTest
{
protected:
    void SetUp() override
    {
        TDecorationTest::SetUp();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        SetKalvoraSourceManager(&FSources);
        SetKalvoraDatasetManager(&FDatasets);
        FDatasets.CacheManager()->SetCacheFolder(FTempRoot.path());
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        TDecorationTest::TearDown();
    }
    TekKvSigns *AddSigns()
    {
        auto *s = Add<TekKvSigns>();
        s->CacheManager()->SetCacheFolder(FTempRoot.path());
        return s;
    }
    QString Db() const { return FTempRoot.filePath(QStringLiteral("meas.sqlite")); }

    TekKalvoraSourceManager FSources;
    TekKalvoraDatasetManager FDatasets;
};

} // namespace

TEST_F(SignsTest, ASignPerPositionedRowCarriedByTheCache)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_TRUE(graphsfixture::Make(Db(), FSources, FDatasets));
    TekKvSigns *o = AddSigns();
    o->SetDatasetName(QStringLiteral("Meas"));
    o->FieldNameText = QStringLiteral("id");
    ASSERT_TRUE(o->RefreshData()) << FMessages.join(QLatin1Char('|')).toStdString();
    const QStringList want = graphsfixture::Sqlite(
        Db(), QStringLiteral("SELECT count(*) FROM MEAS WHERE x IS NOT NULL AND y IS NOT NULL AND z IS NOT NULL "
                             "AND id IS NOT NULL;"));
    ASSERT_EQ(want.size(), 1);
    EXPECT_EQ(o->SignCount(), want[0].toInt());
    EXPECT_EQ(o->SkippedRows(), 0);
    TekKvSign *w3 = nullptr;
    for (int i = 0; i < o->SignCount(); ++i)
        if (o->Sign(i)->Text() == QLatin1String("W3"))
            w3 = o->Sign(i);
    ASSERT_NE(w3, nullptr);
    EXPECT_DOUBLE_EQ(w3->Easting(), 1800);
    EXPECT_FLOAT_EQ(w3->OrigElevation, 15.5f);

    // Another run: the cache brings the same signs back.
    std::vector<std::tuple<QString, double, float>> before;
    for (int i = 0; i < o->SignCount(); ++i)
        before.emplace_back(o->Sign(i)->Text(), o->Sign(i)->Northing(), o->Sign(i)->OrigElevation);
    o->Clear();
    ASSERT_EQ(o->SignCount(), 0);
    o->CacheManager()->SetVersionRead(1);
    o->LoadCache();
    ASSERT_EQ(o->SignCount(), int(before.size()));
    for (int i = 0; i < o->SignCount(); ++i)
        EXPECT_EQ(std::make_tuple(o->Sign(i)->Text(), o->Sign(i)->Northing(), o->Sign(i)->OrigElevation),
                  before[size_t(i)]);
    EXPECT_EQ(XmlOf(ReloadCopy(o)), XmlOf(o));

    // A text field the data lack: the message, and the signs and their cache stay.
    const QByteArray cache =
        kvtest::readFile(o->CacheManager()->GetCacheFile(TekKvSigns::CacheFileName(), false)->FileNameFull());
    o->FieldNameText = QStringLiteral("label");
    FMessages.clear();
    EXPECT_FALSE(o->RefreshData());
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Field: \"label\" is not found in dataset: \"Meas\"")}));
    EXPECT_EQ(o->SignCount(), want[0].toInt());
    EXPECT_EQ(kvtest::readFile(o->CacheManager()->GetCacheFile(TekKvSigns::CacheFileName(), false)->FileNameFull()),
              cache);

    // Rows without a text are skipped and counted, the others still become signs.
    o->FieldNameText = QStringLiteral("cond");
    ASSERT_TRUE(o->RefreshData());
    const QString positioned = QStringLiteral("x IS NOT NULL AND y IS NOT NULL AND z IS NOT NULL");
    const QStringList withText = graphsfixture::Sqlite(
        Db(), QStringLiteral("SELECT count(*) FROM MEAS WHERE %1 AND cond IS NOT NULL;").arg(positioned));
    const QStringList without = graphsfixture::Sqlite(
        Db(), QStringLiteral("SELECT count(*) FROM MEAS WHERE %1 AND cond IS NULL;").arg(positioned));
    EXPECT_EQ(o->SignCount(), withText[0].toInt());
    EXPECT_EQ(o->SkippedRows(), without[0].toInt());
    EXPECT_GT(o->SkippedRows(), 0);
}

// The pole reaches the pole height times the vertical scale and the plate's
// lower edge sits on it, the plate keeping its size; the sign is drawn only
// nearer than the visible distance.
TEST_F(SignsTest, PolePlateAndVisibleDistance)
{
    TekKvSigns *o = AddSigns();
    auto *s = new TekKvSign(o);
    o->AddChild(s);
    s->SetText(QStringLiteral("Well 7"));
    s->SetEasting(567000);
    s->SetNorthing(6210000);
    for (double vs : {1.0, 3.0}) {
        ProjectSettings()->SetVerticalScale(vs);
        o->UpdateCommonSettings();
        const TGLCylinder *pole = s->Pole();
        EXPECT_NEAR(pole->Position().y() + pole->Height() / 2, 50 * vs, 1e-6);
        EXPECT_NEAR(pole->Position().y() - pole->Height() / 2, 0, 1e-6);
        const TekGLPlane *plate = s->Plate();
        EXPECT_NEAR(plate->Position().y() - plate->Height() / 2, 50 * vs, 1e-6);
        EXPECT_GT(plate->Width(), 0);
    }
    o->SignBackVisible = false;
    o->UpdateCommonSettings();
    EXPECT_DOUBLE_EQ(s->Plate()->Width(), 0) << "no background: a plate of width 0";

    const osg::Vec3d at = s->AbsolutePosition();
    EXPECT_FALSE(s->DetermineFrame(at + osg::Vec3d(5000, 0, 0)));
    EXPECT_TRUE(s->DetermineFrame(at + osg::Vec3d(4999, 0, 0)));

    o->SetDisplayName(QStringLiteral("Wells"));
    s->SetEasting(512.34);
    s->SetNorthing(987.61);
    // The position in the number format of the user's settings.
    for (const auto &[separator, want] : {std::pair{QLatin1Char('.'), "Wells\r\rX: 512.3\rY: 987.6"},
                                          std::pair{QLatin1Char(','), "Wells\r\rX: 512,3\rY: 987,6"}}) {
        TScopedDecimalSeparator format(separator);
        FMessages.clear();
        static_cast<IekKvMouseObjectEvents *>(s->Plate())->MouseShowInfo();
        EXPECT_EQ(FMessages, QStringList({QString::fromLatin1(want)}));
    }
}
