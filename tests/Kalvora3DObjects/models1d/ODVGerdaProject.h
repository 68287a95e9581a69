#pragma once
// The geophysics fixture in an SQLite file, a GERDA source "Gerda" on it and
// a 1D-model dataset "Models" of every data type, as the 1D-model tests use
// them.
#include "ODVFixture.h"

#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace odvfixture {

// Opens AConn on AFile, loads the fixture and adds the source and the
// dataset to the managers; the managers become the program's. The dataset,
// or null after a reported failure.
inline TekKvDatasetODV *AddGerdaModels(TSqlConnection &AConn, const QString &AFile, TekKalvoraSourceManager &ASources,
                                       TekKalvoraDatasetManager &ADatasets)
{
    AConn.SetDatabaseName(AFile);
    AConn.Open();
    QString err;
    if (!Load(AConn.Database(), Engine::SQLite, &err)) {
        ADD_FAILURE() << err.toStdString();
        return nullptr;
    }
    SetKalvoraSourceManager(&ASources);
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName("Gerda");
    access->SetSourceSubType(TekKvSourceSubType::sstAccessGerda);
    access->SetSource(AFile);
    ASources.Add(std::move(access));
    auto ds = std::make_unique<TekKvDatasetODV>();
    ds->SetDatasetName("Models");
    ds->SetSourceName("Gerda");
    ds->DataType = "(all)";
    TekKvDatasetODV *dataset = ds.get();
    ADatasets.Add(std::move(ds));
    SetKalvoraDatasetManager(&ADatasets);
    return dataset;
}

} // namespace odvfixture
