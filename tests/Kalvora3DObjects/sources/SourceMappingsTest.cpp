// Driver names, file extensions, open-dialog filters and time-step lists.
#include "dataset/kvClientDataSet.h"
#include "kvFormatSettings.h"
#include "kvSourceMappings.h"

#include <gtest/gtest.h>

namespace {

using T = TekKvSourceType;
using S = TekKvSourceSubType;

TEST(SourceMappings, DriverNamesAndExtensions)
{
    EXPECT_EQ(NbDriverNameToSourceType("mssql9"), T::stNbMSSQL);
    EXPECT_EQ(NbDriverNameToSourceType("SQLite"), T::stNb);
    EXPECT_EQ(NbDriverNameToSourceSubType("{PostgreSQL Unicode}", "Jupiter"), S::sstNbFileGRD);
    EXPECT_EQ(NbDriverNameToSourceSubType("{postgresql unicode}", "portal"), S::sstNbPostGreSQL);
    EXPECT_EQ(NbDriverNameToSourceSubType("Access", "interpretation"), S::sstNbAccessInterpretation);
    EXPECT_EQ(NbDriverNameToSourceSubType("Firebird", "Gerda"), S::sstNbFirebirdGerda);
    EXPECT_EQ(NbDriverNameToSourceSubType("File", "Grid3D"), S::sstNbFileGRD3);
    EXPECT_EQ(NbDriverNameToSourceSubType("Oracle", "Model"), S::sstNbOracle);
    EXPECT_EQ(DatasetTypeToNbDataType(TekKvDatasetType::dstTDV), "Gerda");
    EXPECT_EQ(DatasetTypeToNbDataType(TekKvDatasetType::dstTabular), "");
    const std::vector<std::pair<const char *, S>> files = {
        {"model.LAS", S::sstLasFile_ASCII},  {"terrain", S::sstFileGRD},        {"notes.doc", S::sstFileGRD},
        {"a/b.c/x.sgy", S::sstFileSegy_SGY}, {"dir.grd3/plain", S::sstFileGRD}, {"w.wel", S::sstPFSWEL}};
    for (const auto &[name, st] : files)
        EXPECT_EQ(FileNameToSourceSubType(name), st) << name;
}

TEST(SourceMappings, FileFilters)
{
    EXPECT_EQ(SourceTypeFileFilter(T::stFile, {S::sstFileGRD}, true), "Surfer Grid (*.grd)|*.grd|");
    EXPECT_EQ(SourceTypeFileFilter(T::stFile, {S::sstFileASC, S::sstFileGRD}, true),
              "All formats (*.grd, *.asc)|*.grd;*.asc|Surfer Grid (*.grd)|*.grd|ArcInfo ASCII Grid (*.asc)|*.asc|");
    EXPECT_EQ(SourceTypeFileFilter(T::stAccess, {S::sstAccess, S::sstAccessJupiter}, true),
              "Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|Jupiter Access Database (*.mdb; *.accdb)|*.mdb;*.accdb|");
    EXPECT_EQ(SourceTypeFileFilter(T::stGeoSoft, {}, true), "GeoSoft xyz File (*.xyz)|*.xyz|");
    EXPECT_EQ(SourceTypeFileFilter(T::stOracle, DefaultSourceSubTypeSet(), true), "");
}

TEST(TimeSteps, FromTableSkipsBadRowsButCountsThem)
{
    TClientDataSet ds;
    ds.SetFieldDefs({{"FileName", TFieldType::ftString},
                     {"Year", TFieldType::ftInteger},
                     {"Month", TFieldType::ftInteger},
                     {"Day", TFieldType::ftInteger},
                     {"Hour", TFieldType::ftInteger},
                     {"Minute", TFieldType::ftInteger},
                     {"Second", TFieldType::ftInteger},
                     {"MilliSecond", TFieldType::ftInteger},
                     {"Text", TFieldType::ftString}});
    ds.CreateDataSet();
    auto add = [&](QVariant file, int y, int m, int d, QVariant text) {
        ds.Append();
        ds.SetValue("FileName", file);
        ds.SetValue("Year", y);
        ds.SetValue("Month", m);
        ds.SetValue("Day", d);
        ds.SetValue("Text", text);
        ds.Post();
    };
    add("a.grd", 2001, 1, 1, "first");
    add("b.grd", 2001, 2, 1, QVariant());
    add("c.grd", 2001, 0, 1, "bad month");
    add("d.grd", 2001, 4, 1, "fourth");
    TekGridTimeStepList list;
    TimeStepListFromDataSet(list, &ds);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->Text, "");
    EXPECT_EQ(list[2]->StepIndex, 3);
    TimeStepListFromDataSet(list, false, 1, 2, &ds);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Filename, "b.grd");
}

TEST(TimeSteps, FromDfsAxis)
{
    TekGridTimeStepList list;
    // The step's date and time in the program's format, as the other step lists show them: no time zone.
    TFormatSettings format;
    format.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    format.LongTimeFormat = QStringLiteral("HH.mm.ss");
    const TScopedFormatSettings scoped(format);
    TimeStepListFromDFS(list, false, 10, 12, {"2001-01-01", "00:00:00", 3600, 48});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->StepIndex, 10);
    EXPECT_EQ(list[2]->DateTime, QDateTime(QDate(2001, 1, 1), QTime(12, 0)));
    EXPECT_EQ(list[0]->Text, "Step: 10;  2001/01/01 10.00.00");
    EXPECT_EQ(list[2]->Text, "Step: 12;  2001/01/01 12.00.00");
    EXPECT_THROW(TimeStepListFromDFS(list, {"2001-13-01", "", 60, 2}), EConvertError);
}

} // namespace
