/*
 * Flattens read results to text so that a whole read compares in one EXPECT_EQ: rows become a set,
 * which drops their order, while line groups stay a list, where the order of keys and positions
 * counts.
 */
#pragma once
// What the 1D model read tests compare: the model rows of a data set as
// text, and the line groups as "key:pos,pos,...".
#include "ODVFixture.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetODV.h"
#include "qmTypes.h"

#include <set>

namespace odvtest {

// Rows with equal text fold into one entry, so a repeated row shows only in RecordCount. The
// cursor is left at Eof.
inline std::set<QString> GerdaRows(TDataSet *ARows, const QString &AValue = QStringLiteral("RHO"))
{
    std::set<QString> rows;
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        rows.insert(
            odvfixture::RowText(ARows->FieldByName("MODEL").AsInteger(), ARows->FieldByName("POSITION").AsInteger(),
                                ARows->FieldByName("XUTM").AsFloat(), ARows->FieldByName("YUTM").AsFloat(),
                                ARows->FieldByName("ELEVATION").AsFloat(), ARows->FieldByName("LAYER").AsInteger(),
                                ARows->FieldByName("DEPTOP").AsFloat(), ARows->FieldByName("DEPBOTTOM").AsFloat(),
                                ARows->FieldByName(AValue).AsFloat()));
    return rows;
}

inline QStringList GroupText(const TekODVGroups &AGroups)
{
    QStringList out;
    for (const QString &k : AGroups.Keys) {
        QStringList pos;
        // Find must return a list for each entry of Keys, as the result is used unchecked.
        const TqmCoords *c = AGroups.Find(k);
        for (int i = 0; i < c->Count(); ++i)
            pos << QString::number(qint64((*c)[i]->Value()));
        out << k + ":" + pos.join(',');
    }
    return out;
}

} // namespace odvtest
