#pragma once
// A PostgreSQL connection of a test as a database source of the given
// subtype, by default with the Oracle dialect (the form of the statements
// PostgreSQL runs).
#include "kvSource.h"
#include "kvSqlConnection.h"

#include <memory>

class TPgTestSource : public TekKvSourceDatabase
{
public:
    explicit TPgTestSource(TekKvSourceSubType ASub, TekKvSourceType AType = TekKvSourceType::stOracle)
    {
        FSourceType = AType;
        FSourceSubType = ASub;
    }
    TSqlConnection *MainConnection() const override { return &Conn; }
    std::unique_ptr<TSqlQuery> GetQuery() override { return Conn.NewQuery(); }
    bool GetOpen() override { return Conn.Connected(); }
    void SetOpen(bool) override {}
    bool GetOnLine() override { return Conn.Connected(); }
    mutable TSqlConnection Conn;
};
